// Where the tool does not fit: closed chains of a pocket or an inside
// contour that the tool cannot enter give no toolpath, and the calculation
// says so once, naming them with the tool's diameter, in millimetres and
// in inches; the other chains keep their toolpaths, and chains the tool
// fits stay silent. And the pocket's step over whose passes would lie too
// close together to be cut apart is refused before the run, named with the
// least it may be for the tool; above it the zig-zag makes every pass.

#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace kbtest;

namespace tool_fit_test {

using namespace LangKeys::String;

// A drawing's unit: millimetres per unit and how near the wall the tool
// centre may come (the chain tolerance and half the last written digit),
// in mm.
struct TUnit {
    const char* Name;
    bool Millimetres;
    double MmPerUnit;
    double AllowanceMm;
};

const TUnit kMm{"mm", true, 1.0, 0.0025 + 0.0005};
const TUnit kInch{"inch", false, 25.4, 0.00254 + 0.00127};

// How an operation of the tables cuts: its kind and the parameters beyond
// the tool.
struct TWay {
    std::string Name;
    int Kind;
    std::function<void(TParametriOperazione&, double u)> Set;
};

TWay PocketWay(int type, int finish)
{
    return {std::string(type ? "rings" : "zig-zag") + (finish ? ", finishing ring" : ""), OpKind::Pocket,
            [type, finish](TParametriOperazione& p, double u) {
                p.PocketType = type;
                p.StepOverPercent = 60;
                p.FinishCount = finish;
                p.FinishSize = 0.5 * u;
            }};
}

TWay ContourWay(int method, int side = 1)
{
    const char* const names[] = {"clip each chain", "nested areas", "own engine"};
    return {std::string(side > 0 ? "contour in, " : "contour out, ") + names[method], OpKind::Contour,
            [method, side](TParametriOperazione& p, double) {
                p.CompSide = side;
                p.RoughCount = 1;
                p.OffsetMethod = static_cast<uint8_t>(method);
            }};
}

// The pockets and inside contours of the tables.
std::vector<TWay> FitWays()
{
    std::vector<TWay> ways;
    for (const int type : {1, 0})
        for (const int finish : {0, 1})
            ways.push_back(PocketWay(type, finish));
    for (const int method : {0, 1, 2})
        ways.push_back(ContourWay(method));
    return ways;
}

class ToolFitTest : public GeneratorTest {
protected:
    // An operation of the way with a tool of the diameter (drawing units),
    // the given number of Z levels of 1 mm, and the loops as its chains.
    std::unique_ptr<TOpManagerField> Operation(const TWay& way, double tool, int levels, double u,
                                               const std::vector<TCutLoop>& loops)
    {
        auto op = MakeOperation(way.Kind);
        TParametriOperazione& p = *op->Parameters;
        p.ToolData->ToolName = "Flat";
        p.ToolData->Diameter = tool;
        p.CompOffset = tool / 2;
        p.ZRapid = 2 * u;
        p.PassDepth = p.ZStep = 1 * u;
        p.PassCount = levels;
        p.ZDepth = -levels * u;
        way.Set(p, u);
        for (const TCutLoop& loop : loops)
            op->Chains.AddChain(ChainOf(loop));
        return op;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& message : Notifier.Messages())
            texts.push_back(message.Text);
        return texts;
    }
};

std::string Uncut(const char* chains, const char* diameter)
{
    return LangFormat(LangText(ChainsTooNarrow), {chains, diameter});
}

// Every point of the path, sampled along its moves.
std::vector<TVector2D> PathPoints(const TOpManagerField& op, double spacing)
{
    std::vector<TVector2D> points;
    for (const TCutSeg& move : PathOf(op)) {
        const std::vector<TVector2D> along = SamplePoints(move, spacing);
        points.insert(points.end(), along.begin(), along.end());
    }
    return points;
}

} // namespace tool_fit_test

using namespace tool_fit_test;

// A round pocket 0.001 or 0.003 mm narrower than the tool, as a pocket
// (rings and zig-zag, with and without a finishing ring, one and three Z
// levels) and as an inside contour (each offset method): nothing is cut,
// one warning names the chain and the tool, and with nothing else to cut
// the calculation ends without a toolpath. 0.05 mm wider than the tool it
// is cut, without a word, and the tool centre keeps its radius from the
// wall.
TEST_F(ToolFitTest, ARoundPocketNarrowerThanTheToolIsNamedAndAWiderOneIsCutSilently)
{
    struct TTool {
        const TUnit* Unit;
        double Diameter; // in the unit
        const char* Shown;
    };
    const TTool tools[] = {{&kMm, 1, "1"},          {&kMm, 3, "3"},         {&kMm, 3.175, "3.175"},
                           {&kMm, 6, "6"},          {&kInch, 0.0625, "0.0625"}, {&kInch, 0.125, "0.125"},
                           {&kInch, 0.25, "0.25"}};
    const std::vector<TWay> ways = FitWays();
    for (const TTool& tool : tools) {
        TAppConfig config{std::string()};
        config.SetUnit(tool.Unit->Millimetres);
        const double u = 1.0 / tool.Unit->MmPerUnit;
        for (const double widerMm : {-0.003, -0.001, 0.05}) {
            const double radius = tool.Diameter / 2 + widerMm * u / 2;
            const std::vector<TCutLoop> part{CircleLoop(0, 0, radius)};
            for (const TWay& way : ways) {
                for (const int levels : {1, 3}) {
                    SCOPED_TRACE(std::string(tool.Unit->Name) + ", tool " + tool.Shown + ", " +
                                 std::to_string(widerMm) + " mm wider, " + way.Name + ", " + std::to_string(levels) +
                                 " levels");
                    auto op = Operation(way, tool.Diameter, levels, u, part);
                    const bool done = Calculate(*op);
                    const double allowance = tool.Unit->AllowanceMm * u;
                    // The own engine keeps the tool the chain tolerance
                    // from the wall, so it may cut a pocket that much
                    // narrower than the tool, centred.
                    const bool engine = way.Kind == OpKind::Contour && op->Parameters->OffsetMethod == 2;
                    if (widerMm < 0 && !(engine && done && Messages().empty())) {
                        EXPECT_FALSE(done);
                        EXPECT_EQ(Messages(), std::vector<std::string>{Uncut("1", tool.Shown)});
                        EXPECT_EQ(op->ToolpathVertexCount(), 0);
                        continue;
                    }
                    EXPECT_TRUE(done);
                    EXPECT_TRUE(Messages().empty());
                    ASSERT_GT(op->ToolpathVertexCount(), 0);
                    EXPECT_GE(CheckClearance(part, PathOf(*op), 0.01 * u).MinWallDistance,
                              tool.Diameter / 2 - allowance);
                }
            }
        }
    }
}

// Four chains side by side, a square and a round pocket the 6 mm tool fits
// and two round ones 0.003 and 0.005 mm narrower (beyond the chain
// tolerance the own engine keeps from the wall): the one warning names the
// two narrow ones, the calculation succeeds, and the toolpath runs in the
// square and the wide circle only, each of them cut.
TEST_F(ToolFitTest, OnlyTheChainsTheToolDoesNotFitAreNamedAndTheOthersAreCut)
{
    for (const TUnit* unit : {&kMm, &kInch}) {
        TAppConfig config{std::string()};
        config.SetUnit(unit->Millimetres);
        const double u = 1.0 / unit->MmPerUnit;
        const double tool = 6 * u;
        const double r = tool / 2;
        const TCutLoop square{Line({0, 0}, {20 * u, 0}), Line({20 * u, 0}, {20 * u, 20 * u}),
                              Line({20 * u, 20 * u}, {0, 20 * u}), Line({0, 20 * u}, {0, 0})};
        // Centre and radius of the circles: the second and the fourth are
        // narrower than the tool.
        const TVector2D centres[] = {{40 * u, 10 * u}, {60 * u, 10 * u}, {80 * u, 10 * u}};
        const double radii[] = {r - 0.0015 * u, r + 0.025 * u, r - 0.0025 * u};
        std::vector<TCutLoop> part{square};
        for (int i = 0; i < 3; ++i)
            part.push_back(CircleLoop(centres[i].X, centres[i].Y, radii[i]));
        for (const TWay& way : FitWays()) {
            SCOPED_TRACE(std::string(unit->Name) + ", " + way.Name);
            auto op = Operation(way, tool, 2, u, part);
            EXPECT_TRUE(Calculate(*op));
            EXPECT_EQ(Messages(), std::vector<std::string>{Uncut("2, 4", unit->Millimetres ? "6" : "0.23622")});
            int inSquare = 0, inWide = 0, elsewhere = 0;
            for (const TVector2D& p : PathPoints(*op, 0.05 * u)) {
                const double slack = unit->AllowanceMm * u;
                if (p.X >= r - slack && p.X <= 20 * u - r + slack && p.Y >= r - slack && p.Y <= 20 * u - r + slack)
                    ++inSquare;
                else if (std::hypot(p.X - centres[1].X, p.Y - centres[1].Y) <= radii[1] - r + slack)
                    ++inWide;
                else
                    ++elsewhere;
            }
            EXPECT_GT(inSquare, 0);
            EXPECT_GT(inWide, 0);
            EXPECT_EQ(elsewhere, 0);
        }
    }
}

// The region a chain bounds is its inside less the chains within it: an
// outline whose island leaves the tool no room, a narrow chain inside an
// island while the pocket around the island is cut, a narrow hole of an
// outside contour on nested areas. An outside contour per chain cuts round
// every chain and stays silent, and so does a pocket the user broke off.
TEST_F(ToolFitTest, TheRegionsOfNestedChainsAreNamedEachOnItsOwn)
{
    const auto square = [](double x0, double y0, double side) {
        return TCutLoop{Line({x0, y0}, {x0 + side, y0}), Line({x0 + side, y0}, {x0 + side, y0 + side}),
                        Line({x0 + side, y0 + side}, {x0, y0 + side}), Line({x0, y0 + side}, {x0, y0})};
    };
    struct TCase {
        const char* Name;
        TWay Way;
        std::vector<TCutLoop> Part;
        std::string Message; // empty: silent
        bool Done;
    };
    const TCase cases[] = {
        {"island leaves no room", PocketWay(1, 0), {square(0, 0, 6.5), CircleLoop(3.25, 3.25, 0.5)}, Uncut("1", "6"),
         false},
        {"island leaves no room, zig-zag", PocketWay(0, 1), {square(0, 0, 6.5), CircleLoop(3.25, 3.25, 0.5)},
         Uncut("1", "6"), false},
        {"narrow chain in an island", PocketWay(1, 0),
         {square(0, 0, 40), square(10, 10, 20), CircleLoop(20, 20, 2.9995)}, Uncut("3", "6"), true},
        {"narrow chain in an island, zig-zag", PocketWay(0, 1),
         {square(0, 0, 40), square(10, 10, 20), CircleLoop(20, 20, 2.9995)}, Uncut("3", "6"), true},
        {"narrow hole, nested areas", ContourWay(1, -1),
         {square(0, 0, 40), CircleLoop(10, 10, 2.9995), CircleLoop(30, 30, 3.025)}, Uncut("2", "6"), true},
        {"narrow hole, nested areas, inside", ContourWay(1, 1),
         {square(0, 0, 40), CircleLoop(10, 10, 2.9995), CircleLoop(30, 30, 3.025)}, "", true},
        {"narrow circle, outside per chain", ContourWay(0, -1), {CircleLoop(10, 10, 2.9995)}, "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto op = Operation(c.Way, 6, 1, 1, c.Part);
        EXPECT_EQ(Calculate(*op), c.Done);
        EXPECT_EQ(Messages(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
        EXPECT_EQ(op->ToolpathVertexCount() > 0, c.Done);
    }
    // Broken off at once: the zig-zag of a square keeps going after the
    // break, with nothing cut; the break is told, not a narrow chain.
    auto op = Operation(PocketWay(0, 0), 6, 1, 1, {square(0, 0, 40)});
    Calculate(*op, true);
    ASSERT_FALSE(Messages().empty());
    for (const std::string& text : Messages())
        EXPECT_EQ(text.find(LangText(ChainsTooNarrow).substr(0, 20)), std::string::npos) << text;
}

// A step over whose step, 2 x the tool's offset x the step over / 100, is
// at or below the least of its pocket type is refused before the run, named
// with the least it may be for the tool, written apart from it; just above
// it the pocket is cut. The least step of the rings is the tolerance, that
// of the zig-zag 0.02 mm, the least its bands tell apart. Tools in each
// unit's own sizes, with that unit's tolerance.
TEST_F(ToolFitTest, APocketStepOverAtOrBelowItsTypesLeastIsRefusedByName)
{
    struct TCase {
        const TUnit* Unit;
        int Type; // 1 rings, 0 zig-zag
        double Tool;
        double Tolerance; // of the unit's settings
        double Share;     // of the type's least step over; 0 for the value itself
        double Value;
        const char* Shown;
        const char* Least; // empty: calculated
    };
    const TCase cases[] = {
        {&kMm, 1, 6, 1e-4, 1, 0, "0.0017", "0.0017"},
        {&kMm, 1, 6, 1e-4, 1 - 1e-6, 0, "0.001666665", "0.001666667"},
        {&kMm, 1, 6, 1e-4, 0.5, 0, "0.00083", "0.00167"},
        {&kMm, 1, 6, 1e-4, 0, 0, "0", "0.0017"},
        {&kMm, 1, 6, 1e-4, 0, -5, "-5", "0.0017"},
        {&kMm, 1, 3.175, 1e-4, 1, 0, "0.0031", "0.0031"},
        {&kMm, 1, 6, 1e-4, 1 + 1e-6, 0, "", ""},
        {&kMm, 1, 3.175, 1e-4, 1 + 1e-6, 0, "", ""},
        {&kInch, 1, 0.25, 5e-6, 1, 0, "0.002", "0.002"},
        {&kInch, 1, 0.25, 5e-6, 1 - 1e-6, 0, "0.001999998", "0.002"},
        {&kInch, 1, 0.0625, 5e-6, 0.5, 0, "0.004", "0.008"},
        {&kInch, 1, 0.0625, 5e-6, 0, 0, "0", "0.008"},
        {&kInch, 1, 0.25, 5e-6, 1 + 1e-6, 0, "", ""},
        {&kInch, 1, 0.0625, 5e-6, 1 + 1e-6, 0, "", ""},
        {&kMm, 0, 6, 1e-4, 1, 0, "0.33", "0.33"},
        {&kMm, 0, 6, 1e-4, 1 - 1e-6, 0, "0.333333", "0.3333333"},
        {&kMm, 0, 6, 1e-4, 0.5, 0, "0.17", "0.33"},
        {&kMm, 0, 6, 1e-4, 0, 0, "0", "0.33"},
        {&kMm, 0, 6, 1e-4, 0, -5, "-5", "0.33"},
        {&kMm, 0, 6, 1e-4, 0, 0.2, "0.2", "0.33"},
        {&kMm, 0, 0.1, 1e-4, 0, 2.5, "2.5", "20"},
        {&kMm, 0, 3.175, 1e-4, 1, 0, "0.63", "0.63"},
        {&kMm, 0, 3.175, 1e-4, 1 - 1e-6, 0, "0.6299206", "0.6299213"},
        {&kMm, 0, 6, 1e-4, 1 + 1e-6, 0, "", ""},
        {&kMm, 0, 3.175, 1e-4, 1 + 1e-6, 0, "", ""},
        {&kInch, 0, 0.25, 5e-6, 1, 0, "0.31", "0.31"},
        {&kInch, 0, 0.25, 5e-6, 1 - 1e-6, 0, "0.31496", "0.314961"},
        {&kInch, 0, 0.0625, 5e-6, 0.5, 0, "0.63", "1.26"},
        {&kInch, 0, 0.0625, 5e-6, 0, 0, "0", "1.3"},
        {&kInch, 0, 0.25, 5e-6, 1 + 1e-6, 0, "", ""},
        {&kInch, 0, 0.0625, 5e-6, 1 + 1e-6, 0, "", ""},
    };
    for (const TCase& c : cases) {
        TAppConfig config{std::string()};
        config.SetUnit(c.Unit->Millimetres);
        ASSERT_EQ(config.SystemTol, c.Tolerance);
        const double u = 1.0 / c.Unit->MmPerUnit;
        const double leastStep = c.Type ? c.Tolerance : 0.02 / c.Unit->MmPerUnit;
        const double least = leastStep * 100 / c.Tool;
        const double value = c.Share != 0 ? least * c.Share : c.Value;
        // At the rings' least the step is the tolerance itself.
        if (c.Type == 1 && c.Share == 1) {
            ASSERT_EQ(c.Tool * value / 100, c.Tolerance);
        }
        SCOPED_TRACE(std::string(c.Unit->Name) + ", tool " + std::to_string(c.Tool) + ", step over " +
                     std::to_string(value) + (c.Type ? ", rings" : ", zig-zag"));
        // A round pocket 0.01 mm wider than the tool: few passes even at the
        // finest step.
        auto op = Operation(PocketWay(c.Type, 0), c.Tool, 1, u, {CircleLoop(0, 0, c.Tool / 2 + 0.005 * u)});
        op->Parameters->StepOverPercent = value;
        op->Toolpaths.push_back(std::make_unique<TCurvaNci3d>());
        const bool done = Calculate(*op);
        if (*c.Least) {
            EXPECT_FALSE(done);
            EXPECT_EQ(Messages(), std::vector<std::string>{LangFormat(LangText(PocStepOverTooSmall), {c.Shown, c.Least})});
            EXPECT_TRUE(op->Toolpaths.empty());
            continue;
        }
        EXPECT_TRUE(done);
        EXPECT_TRUE(Messages().empty());
        EXPECT_GT(op->ToolpathVertexCount(), 0);
    }
}

// The zig-zag pocket of a strip 10 x 1 mm with a tool of 0.1 mm, in each
// unit, at steps around 0.02 mm, the least its bands tell apart (20 % of
// the tool): at or below it the step over is refused by name before the
// run; above it every pass the strip needs is made, from one side of the
// tool centre's room to the other, none farther from the next than the
// step. (Below it the bands' lines read as one and passes were lost
// without a word.)
TEST_F(ToolFitTest, AZigZagPocketMakesEveryPassAboveTheLeastStepAndIsRefusedAtOrBelowIt)
{
    struct TCase {
        double StepMm;
        const char* Shown; // empty: calculated
        const char* Least;
    };
    const TCase cases[] = {{0.001, "1", "20"},    {0.002, "2", "20"}, {0.003, "3", "20"}, {0.0199, "19.9", "20"},
                           {0.02, "20", "20"},    {0.0201, "", ""},   {0.025, "", ""},    {0.05, "", ""}};
    for (const TUnit* unit : {&kMm, &kInch}) {
        TAppConfig config{std::string()};
        config.SetUnit(unit->Millimetres);
        const double u = 1.0 / unit->MmPerUnit;
        const double tool = 0.1 * u;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(unit->Name) + ", step " + std::to_string(c.StepMm) + " mm");
            const TCutLoop strip{Line({0, 0}, {10 * u, 0}), Line({10 * u, 0}, {10 * u, 1 * u}),
                                 Line({10 * u, 1 * u}, {0, 1 * u}), Line({0, 1 * u}, {0, 0})};
            auto op = Operation(PocketWay(0, 0), tool, 1, u, {strip});
            op->Parameters->StepOverPercent = c.StepMm / unit->MmPerUnit * 100 / tool;
            const bool done = Calculate(*op);
            if (*c.Shown) {
                EXPECT_FALSE(done);
                EXPECT_EQ(Messages(),
                          std::vector<std::string>{LangFormat(LangText(PocStepOverTooSmall), {c.Shown, c.Least})});
                EXPECT_TRUE(op->Toolpaths.empty());
                continue;
            }
            ASSERT_TRUE(done);
            EXPECT_TRUE(Messages().empty());
            // The passes: moves along X across the room, 10 - 0.1 mm long,
            // at their distinct heights in mm.
            std::vector<double> ys;
            for (const TCutSeg& move : PathOf(*op)) {
                if (move.Kind == 0 && std::fabs(move.A.Y - move.B.Y) / u < 1e-6 &&
                    std::fabs(move.A.X - move.B.X) / u > 9.9 - 1e-3)
                    ys.push_back(move.A.Y / u);
            }
            std::sort(ys.begin(), ys.end());
            ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return b - a < 1e-6; }), ys.end());
            // The room of the tool centre runs from 0.05 to 0.95 mm: its two
            // sides and a pass within every step between them.
            const size_t needed = static_cast<size_t>(std::ceil(0.9 / c.StepMm - 1e-9)) + 1;
            EXPECT_EQ(ys.size(), needed);
            ASSERT_FALSE(ys.empty());
            EXPECT_NEAR(ys.front(), 0.05, 1e-5);
            EXPECT_NEAR(ys.back(), 0.95, 1e-5);
            for (size_t i = 1; i < ys.size(); ++i)
                ASSERT_LE(ys[i] - ys[i - 1], c.StepMm + 1e-5) << "between " << ys[i - 1] << " and " << ys[i];
        }
    }
}
