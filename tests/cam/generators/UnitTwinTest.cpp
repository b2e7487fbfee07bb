// The same parts drawn in millimetres and in inches at the same size, cut
// with tools of the same size and with tolerances of the same size,
// measured from outside: contours in and out (nested areas and the own
// engine) and pockets in rings and zig-zag, with and without a finishing
// ring, with plunge, ramp and helix entries, give the same cuts per Z level
// and the same refusals; the contours lie within 0.003 mm of each other;
// the pockets' tool centre keeps the radius from every wall within the
// chain tolerance and half the last written digit of the unit. The parts:
// the standing shapes of the pocket tests, the passages a hair off the
// tool's width, and an island a hair off the tool's width above a wall.
// And, with each unit's own settings, a round pocket from the tool's size
// to 0.05 mm wider is cut in both units, up to its wall.

#include "core/settings/AppConfig.h"
#include "core/settings/NumberText.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/cam/generators/TestShapes.h"

#include <functional>
#include <map>
#include <string>

using namespace kbtest;

namespace unit_twin_test {

// A drawing's unit: millimetres per unit, its chain tolerance, and that
// with half the last digit the post writes (how near a wall the centre may
// come), in mm.
struct TUnit {
    const char* Name;
    bool Millimetres;
    double MmPerUnit;
    double ChainTolMm;
    double AllowanceMm;
};

const TUnit kMm{"mm", true, 1.0, 0.0025, 0.0025 + 0.0005};
const TUnit kInch{"inch", false, 25.4, 0.00254, 0.00254 + 0.00127};

// A part in millimetres and the tool's diameter.
struct TTwinPart {
    std::string Name;
    std::vector<TCutLoop> Part;
    double Tool;
};

std::vector<TTwinPart> TwinParts()
{
    std::vector<TTwinPart> parts{{"round-ended slot", RoundEndedSlot(), 6},
                                 {"round bottom", RoundBottom(), 3},
                                 {"star", Star(), 3},
                                 {"round with islands", RoundWithIslands(), 6},
                                 {"notched rectangle", NotchedRectangle(), 6},
                                 {"comb", Comb(), 6}};
    const std::pair<const char*, std::vector<TCutLoop> (*)(double, double)> passages[] = {
        {"slot", PassageSlot}, {"groove", Groove}, {"round pocket", RoundPocket}, {"neck", Neck}, {"spur", Spur}};
    for (const auto& [name, shape] : passages) {
        for (double delta : {0.0, 0.01})
            parts.push_back({std::string(name) + " +" + std::to_string(delta), shape(6 + delta, 1.0), 6});
    }
    // Either side of twice the tool radius, away from the band margin
    // (0.002 mm) and from exactly the tool's width.
    for (const bool round : {true, false}) {
        for (double delta : {-0.005, -0.0035, 0.001, 0.01, 0.05}) {
            parts.push_back({std::string(round ? "round" : "block") + " island " + std::to_string(delta),
                             IslandGap(6.35 + delta, 1.0, round), 6.35});
        }
    }
    return parts;
}

// An operation of the table: its name and its parameters beyond the
// tool, two levels of 1 mm and the chains.
struct TTwinOp {
    const char* Name;
    int Kind;
    std::function<void(TParametriOperazione&, double u)> Set;
};

std::vector<TTwinOp> TwinOps()
{
    std::vector<TTwinOp> ops;
    const char* const contours[2][2] = {{"contour in, nested areas", "contour out, nested areas"},
                                        {"contour in, own engine", "contour out, own engine"}};
    for (const int method : {1, 2}) {
        for (const int side : {1, -1}) {
            ops.push_back({contours[method - 1][side > 0 ? 0 : 1], OpKind::Contour,
                           [method, side](TParametriOperazione& p, double) {
                               p.CompSide = side;
                               p.RoughCount = 1;
                               p.OffsetMethod = static_cast<uint8_t>(method);
                           }});
        }
    }
    const struct {
        const char* Name;
        int Type;
        double Angle;
        int Finish;
        int Entry;
    } pockets[] = {{"rings", 1, 0, 0, 0},
                   {"rings, finishing ring", 1, 0, 1, 0},
                   {"zig-zag", 0, 0, 0, 0},
                   {"zig-zag 30, finishing ring", 0, 30, 1, 0},
                   {"rings, ramps", 1, 0, 0, 1},
                   {"zig-zag, helices", 0, 0, 0, 2}};
    for (const auto& pocket : pockets) {
        ops.push_back({pocket.Name, OpKind::Pocket, [pocket](TParametriOperazione& p, double u) {
                           p.PocketType = pocket.Type;
                           p.Angle = pocket.Angle;
                           p.StepOverPercent = 60;
                           p.FinishCount = pocket.Finish;
                           p.FinishSize = 0.5 * u;
                           p.PocketEntry = pocket.Entry;
                       }});
    }
    return ops;
}

// What a run gave: its result and messages, its curves per Z level (each
// curve is cut from one plunge, its level its lowest Z, in micrometres)
// and its moves in millimetres.
struct TTwinRun {
    bool Done = false;
    // The tool's diameter in the messages (the chains it does not fit
    // inside) stands as "<tool>": it is written in the drawing's unit.
    std::vector<std::string> Messages;
    std::map<long, int> CurvesPerLevel;
    std::vector<TCutSeg> Moves;
    TClearance Clearance;
};

// How far the farthest point of the moves (taken every spacing) lies from
// the other moves.
double FarthestFrom(const std::vector<TCutSeg>& moves, const std::vector<TCutSeg>& others, double spacing)
{
    double farthest = 0.0;
    for (const TCutSeg& move : moves) {
        for (const TVector2D& p : SamplePoints(move, spacing)) {
            double nearest = 1e300;
            for (const TCutSeg& other : others)
                nearest = std::min(nearest, Distance(p, other));
            farthest = std::max(farthest, nearest);
        }
    }
    return farthest;
}

class UnitTwinTest : public GeneratorTest {
protected:
    TTwinRun Run(const TUnit& unit, const TTwinPart& part, const TTwinOp& op)
    {
        TAppConfig config{std::string()};
        config.SetUnit(unit.Millimetres);
        const double u = 1.0 / unit.MmPerUnit;
        // The settings' tolerances of the same size as the millimetre ones
        // (the inch chain tolerance, 0.0001", is 1.6 % coarser, which moves
        // a chord's sag by 0.00004 mm: enough for a link or an entry that
        // just touches a wall to go the other way): what is compared is the
        // unit.
        config.ChainTol = kMm.ChainTolMm * u;
        config.SystemTol = 1e-4 * u;
        auto operation = MakeOperation(op.Kind);
        TParametriOperazione& p = *operation->Parameters;
        p.ToolData->Diameter = part.Tool * u;
        p.CompOffset = part.Tool / 2 * u;
        p.ZRapid = 2 * u;
        p.PassDepth = p.ZStep = 1 * u;
        p.PassCount = 2;
        op.Set(p, u);
        const std::vector<TCutLoop> drawn = Scaled(part.Part, u);
        for (const TCutLoop& loop : drawn)
            operation->Chains.AddChain(ChainOf(loop));
        TTwinRun run;
        run.Done = Calculate(*operation);
        const std::string tool = " " + FormatToolSize(p.ToolData->Diameter) + " ";
        for (const auto& message : Notifier.Messages()) {
            std::string text = message.Text;
            if (const size_t at = text.find(tool); at != std::string::npos)
                text.replace(at, tool.size(), " <tool> ");
            run.Messages.push_back(text);
        }
        for (const auto& curve : operation->Toolpaths) {
            double lowest = 0.0;
            for (const TAVertice3d& v : curve->Vertices)
                lowest = std::min(lowest, v.EndPoint.Z);
            ++run.CurvesPerLevel[std::lround(lowest / u * 1000)];
        }
        run.Clearance = CheckClearance(drawn, PathOf(*operation), 0.05 * u);
        run.Moves = Scaled({PathOf(*operation)}, 1.0 / u).front();
        return run;
    }
};

TEST_F(UnitTwinTest, InchesCutAsMillimetres)
{
    const std::vector<TTwinOp> ops = TwinOps();
    for (const TTwinPart& part : TwinParts()) {
        for (const TTwinOp& op : ops) {
            SCOPED_TRACE(part.Name + ", " + op.Name);
            const TTwinRun mm = Run(kMm, part, op);
            const TTwinRun inch = Run(kInch, part, op);
            EXPECT_EQ(mm.Done, inch.Done);
            EXPECT_EQ(mm.Messages, inch.Messages);
            EXPECT_EQ(mm.CurvesPerLevel, inch.CurvesPerLevel);
            // A contour keeps the radius from its own chain only.
            for (const auto* run : {&mm, &inch}) {
                const TUnit& unit = run == &mm ? kMm : kInch;
                SCOPED_TRACE(unit.Name);
                if (op.Kind != OpKind::Pocket || run->Moves.empty())
                    continue;
                EXPECT_GE(run->Clearance.MinWallDistance * unit.MmPerUnit, part.Tool / 2 - unit.AllowanceMm)
                    << "at " << run->Clearance.Nearest.X << " " << run->Clearance.Nearest.Y;
                EXPECT_EQ(run->Clearance.PointsOutside, 0);
            }
            if (op.Kind == OpKind::Contour && !mm.Moves.empty() && !inch.Moves.empty()) {
                EXPECT_LE(FarthestFrom(mm.Moves, inch.Moves, 0.1), 0.003);
                EXPECT_LE(FarthestFrom(inch.Moves, mm.Moves, 0.1), 0.003);
            }
        }
    }
}

TEST_F(UnitTwinTest, ARoundPocketFromTheToolsSizeUpIsCutToItsWall)
{
    // Tools in each unit's own sizes; the pocket as wide as the tool and up
    // to 0.05 mm wider.
    const std::pair<const TUnit*, std::vector<double>> tools[] = {{&kMm, {1, 2, 3, 3.175, 6}},
                                                                  {&kInch, {0.0625, 0.1, 0.125, 0.1875, 0.25}}};
    for (const auto& [unit, diameters] : tools) {
        TAppConfig config{std::string()};
        config.SetUnit(unit->Millimetres);
        const double u = 1.0 / unit->MmPerUnit;
        for (const double d : diameters) {
            for (const double extra : {0.0, 0.0005, 0.001, 0.005, 0.01, 0.05}) {
                for (const int type : {1, 0}) {
                    for (const int finish : {0, 1}) {
                        SCOPED_TRACE(std::string(unit->Name) + ", tool " + std::to_string(d) + ", " +
                                     std::to_string(extra) + " mm wider, " + (type ? "rings" : "zig-zag") +
                                     (finish ? ", finishing ring" : ""));
                        auto op = MakeOperation(OpKind::Pocket);
                        TParametriOperazione& p = *op->Parameters;
                        p.ToolData->Diameter = d;
                        p.CompOffset = d / 2;
                        p.ZRapid = 2 * u;
                        p.PassDepth = p.ZStep = 1 * u;
                        p.PassCount = 2;
                        p.PocketType = type;
                        p.StepOverPercent = 60;
                        p.FinishCount = finish;
                        p.FinishSize = 0.5 * u;
                        const double radius = d / 2 + extra * u / 2;
                        const std::vector<TCutLoop> part{CircleLoop(0, 0, radius)};
                        op->Chains.AddChain(ChainOf(part.front()));
                        EXPECT_TRUE(Calculate(*op));
                        EXPECT_TRUE(Notifier.Messages().empty());
                        std::map<long, int> levels;
                        for (const auto& curve : op->Toolpaths) {
                            double lowest = 0.0;
                            for (const TAVertice3d& v : curve->Vertices)
                                lowest = std::min(lowest, v.EndPoint.Z);
                            ++levels[std::lround(lowest / u * 1000)];
                        }
                        EXPECT_EQ(levels.size(), 2u);
                        const std::vector<TCutSeg> path = PathOf(*op);
                        const double allowance = unit->AllowanceMm * u;
                        EXPECT_GE(CheckClearance(part, path, 0.01 * u).MinWallDistance, d / 2 - allowance);
                        // Every point of the wall within reach of a tool disc
                        // along the path: the pass and the wall are both
                        // chords within the chain tolerance.
                        if (!path.empty()) {
                            EXPECT_LE(FarthestFrom(part.front(), path, 0.01 * u), d / 2 + allowance + unit->ChainTolMm * u);
                        }
                    }
                }
            }
        }
    }
}

} // namespace unit_twin_test
