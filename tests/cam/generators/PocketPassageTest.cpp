// Passages exactly one tool wide, measured from outside: each is cut at
// every level as one cut, leaves no more than the same drawing 0.01 wider,
// and the tool centre keeps the radius from the walls; a passage a little
// narrower than the tool is not entered (a groove that is nothing else is
// named as a chain the tool does not fit inside).

#include "cam/generators/Tasca.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/LangKeys.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kbtest;

namespace pocket_passage_test {

// The tool diameter.
constexpr double kPassageTool = 6.0;

// Two circles about the origin, R20 and R26 at the width of the tool.
std::vector<TCutLoop> Groove(double extra)
{
    return {CircleLoop(0, 0, 26 + extra / 2), CircleLoop(0, 0, 20 - extra / 2)};
}

// 40 long, as wide as the tool.
std::vector<TCutLoop> Slot(double extra)
{
    const double h = kPassageTool + extra;
    return {{Line({0, 0}, {40, 0}), Line({40, 0}, {40, h}), Line({40, h}, {0, h}), Line({0, h}, {0, 0})}};
}

// Two 20 x 20 chambers 10 apart, joined at mid-height by a neck as wide as
// the tool.
std::vector<TCutLoop> Neck(double extra)
{
    const double lo = 10 - kPassageTool / 2 - extra / 2, hi = 10 + kPassageTool / 2 + extra / 2;
    const std::vector<TVector2D> corners{{0, 0},   {20, 0},  {20, lo}, {30, lo}, {30, 0},  {50, 0},
                                         {50, 20}, {30, 20}, {30, hi}, {20, hi}, {20, 20}, {0, 20}};
    TCutLoop loop;
    for (size_t k = 0; k < corners.size(); ++k)
        loop.push_back(Line(corners[k], corners[(k + 1) % corners.size()]));
    return {loop};
}

// A round pocket as wide as the tool.
std::vector<TCutLoop> Hole(double extra)
{
    return {CircleLoop(0, 0, kPassageTool / 2 + extra / 2)};
}

struct TPassageCase {
    const char* Name;
    std::vector<TCutLoop> (*Part)(double extra);
    // The middle of the passage, away from where it opens into a chamber.
    bool (*InPassage)(const TVector2D& p);
    double Cell;
};

const TPassageCase kPassageCases[] = {
    {"R20 / R26 groove", Groove, [](const TVector2D&) { return true; }, 0.1},
    {"40 x 6 slot", Slot, [](const TVector2D&) { return true; }, 0.04},
    {"neck", Neck, [](const TVector2D& p) { return p.X > 22 && p.X < 28; }, 0.1},
    {"round pocket", Hole, [](const TVector2D&) { return true; }, 0.02},
};

struct TPassageStrategy {
    const char* Name;
    int PocketType;
    double Angle;
};

const TPassageStrategy kPassageStrategies[] = {
    {"rings", 1, 0}, {"zig-zag 0", 0, 0}, {"zig-zag 30", 0, 30}, {"zig-zag 90", 0, 90}, {"zig-zag 135", 0, 135}};

const char* const kPassageEntries[] = {"plunge", "ramp", "helix"};

// The centres of the tool in a passage of its own width lie on a line: the
// check takes them this much nearer the walls.
constexpr double kPassageCentreSlack = 0.1;

// Per Z level (the lowest Z of a curve, in microns), the cuts whose moves
// pass through the middle of the passage: each curve of the toolpath is cut
// from a plunge (or an entry) to a retract.
std::map<long, int> CutsThroughPassage(const TOpManagerField& op, const TPassageCase& c)
{
    std::map<long, int> cuts;
    for (const auto& curve : op.Toolpaths) {
        double z = 1e300;
        for (const TAVertice3d& v : curve->Vertices)
            z = std::min(z, v.EndPoint.Z);
        bool through = false;
        for (const TCutSeg& move : PathOf(*curve)) {
            for (const TVector2D& p : SamplePoints(move, 0.5))
                through = through || c.InPassage(p);
        }
        cuts[std::lround(z * 1000)] += through ? 1 : 0;
    }
    return cuts;
}

} // namespace pocket_passage_test

using namespace pocket_passage_test;

class PocketPassageTest : public GeneratorTest {
protected:
    std::unique_ptr<TOpManagerField> Run(const std::vector<TCutLoop>& part, const TPassageStrategy& strategy, int finish,
                                         int entry)
    {
        auto op = MakeOperation(OpKind::Pocket);
        TParametriOperazione& p = *op->Parameters;
        p.PocketType = strategy.PocketType;
        p.Angle = strategy.Angle;
        p.StepOverPercent = 60;
        p.FinishCount = finish;
        p.FinishSize = 0.5;
        p.PocketEntry = entry;
        p.ZStep = 1;
        p.PassCount = 2;
        for (const TCutLoop& loop : part)
            op->Chains.AddChain(ChainOf(loop));
        // A pocket that is all passage, narrower than the tool, gives
        // nothing and names its outline.
        if (!Calculate(*op)) {
            EXPECT_EQ(op->ToolpathVertexCount(), 0);
            std::vector<std::string> texts;
            for (const auto& message : Notifier.Messages())
                texts.push_back(message.Text);
            EXPECT_EQ(texts, std::vector<std::string>{
                                 LangFormat(LangText(LangKeys::String::ChainsTooNarrow), {"1", "6"})});
        }
        return op;
    }

    TCutReport Measure(const std::vector<TCutLoop>& part, const TOpManagerField& op, double cell)
    {
        TCutCheck check;
        check.Radius = kPassageTool / 2;
        check.CentreSlack = kPassageCentreSlack;
        check.Cell = cell;
        return CheckCut(part, PathOf(op), check);
    }

    // Every strategy, with and without a finishing ring, with every entry,
    // on the case's part made the extra wider: the tool centre keeps the
    // radius from the walls, and the check is made on the operation.
    void ForEachRun(const TPassageCase& c, double extra,
                    const std::function<void(const TOpManagerField&, const TPassageStrategy&, int finish, int entry)>& check)
    {
        const std::vector<TCutLoop> part = c.Part(extra);
        for (const TPassageStrategy& strategy : kPassageStrategies) {
            for (int finish : {0, 1}) {
                for (int entry : {0, 1, 2}) {
                    SCOPED_TRACE(std::string(c.Name) + ", " + strategy.Name + ", " + kPassageEntries[entry] +
                                 (finish ? ", finishing ring" : ""));
                    const auto op = Run(part, strategy, finish, entry);
                    const TClearance clearance = CheckClearance(part, PathOf(*op));
                    EXPECT_GE(clearance.MinWallDistance, kPassageTool / 2 - ChainTol())
                        << "at " << clearance.Nearest.X << " " << clearance.Nearest.Y;
                    EXPECT_EQ(clearance.PointsOutside, 0);
                    check(*op, strategy, finish, entry);
                }
            }
        }
    }
};

TEST_F(PocketPassageTest, APassageOneToolWideIsOneCutPerLevelAndLeavesNoMoreThanAWiderOne)
{
    for (const TPassageCase& c : kPassageCases) {
        const std::vector<TCutLoop> part = c.Part(0);
        const std::vector<TCutLoop> wider = c.Part(0.01);
        ForEachRun(c, 0, [&](const TOpManagerField& op, const TPassageStrategy& strategy, int finish, int entry) {
            EXPECT_EQ(CutsThroughPassage(op, c), (std::map<long, int>{{-2000, 1}, {-1000, 1}}));
            if (entry != 0)
                return;
            const TCutReport left = Measure(part, op, c.Cell);
            const TCutReport wide = Measure(wider, *Run(wider, strategy, finish, entry), c.Cell);
            EXPECT_GT(left.ReachableArea, 0.0);
            // Within what the cells make of a path that differs a little
            // (the wider pocket's own passes).
            EXPECT_LE(left.UncutArea, wide.UncutArea + 2e-4 * wide.ReachableArea)
                << "largest piece at " << left.LargestUncutAt.X << " " << left.LargestUncutAt.Y;
        });
    }
}

TEST_F(PocketPassageTest, APassageALittleNarrowerThanTheToolIsNotEntered)
{
    for (const TPassageCase& c : kPassageCases) {
        ForEachRun(c, -0.005, [&](const TOpManagerField& op, const TPassageStrategy&, int, int) {
            for (const auto& [level, count] : CutsThroughPassage(op, c))
                EXPECT_EQ(count, 0) << "at Z " << level / 1000.0;
        });
    }
}
