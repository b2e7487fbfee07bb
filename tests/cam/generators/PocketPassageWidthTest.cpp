// Passages within a hair of the tool's width, measured from outside over a
// table of widths: a straight slot, a ring groove and a round pocket, in a
// drawing in millimetres and one in inches, pocketed in rings and in
// zig-zag, with and without a finishing ring. From the tool's width up the
// passage is cut in at most two runs a level, the tool centre keeps the
// radius from the walls within the chain tolerance and half the last
// written digit, and no more is left than in the same drawing 0.01 mm
// wider; a hair narrower it is cut as at the tool's width or not entered,
// and 0.003 mm narrower never.

#include "cam/generators/Tasca.h"
#include "core/settings/AppConfig.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/cam/generators/TestShapes.h"

#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>

using namespace kbtest;

namespace pocket_passage_width_test {

// A drawing's unit with the tool of the case.
struct TUnitCase {
    const char* Name;
    bool Millimetres;
    double MmPerUnit;
    double Tool;
    // The chain tolerance and half the last digit the post writes.
    double Allowance;
};

const TUnitCase kUnits[] = {
    {"mm", true, 1.0, 6.0, 0.0025 + 0.0005},
    {"inch", false, 25.4, 0.25, 0.0001 + 0.00005},
};

struct TShape {
    const char* Name;
    std::vector<TCutLoop> (*Part)(double w, double u);
    // The passage, away from where it opens into a chamber.
    bool (*InPassage)(const TVector2D& p, double u);
};

const TShape kShapes[] = {{"slot", PassageSlot, [](const TVector2D&, double) { return true; }},
                          {"groove", Groove, [](const TVector2D&, double) { return true; }},
                          {"round pocket", RoundPocket, [](const TVector2D&, double) { return true; }},
                          {"neck", Neck, [](const TVector2D& p, double u) { return p.X > 22 * u && p.X < 28 * u; }},
                          {"spur", Spur, [](const TVector2D& p, double u) { return p.X > 22 * u && p.X < 28 * u; }}};

struct TStrategy {
    const char* Name;
    int PocketType;
    double Angle;
};

const TStrategy kStrategies[] = {{"rings", 1, 0}, {"zig-zag", 0, 0}, {"zig-zag 30", 0, 30}};

// The widths over the tool's, in mm (0.015 and 0.02: either side of where a
// neck in inches stops being cut as a passage and is cut by the bands).
const double kWidths[] = {-0.003, -0.0025, -0.001, 0,     0.0005, 0.001, 0.002,
                          0.0025, 0.003,   0.004, 0.005, 0.01,   0.015, 0.02, 0.05};

// What the program cuts, read from its toolpath: per level (the lowest Z
// of a run, in thousandths) the runs below the stock top (from a plunge to
// the retract after it), and the moves at the lowest level.
struct TCuts {
    // A run counts at every level it cuts at.
    std::map<long, int> RunsPerLevel;
    std::vector<TCutSeg> Bottom;
    int Runs = 0;
};

TCuts CutsOf(const TOpManagerField& op, const TShape& shape, double u)
{
    constexpr double kTop = -1e-9;
    double lowest = 0.0;
    for (const auto& curve : op.Toolpaths) {
        for (const TAVertice3d& v : curve->Vertices)
            lowest = std::min(lowest, v.EndPoint.Z);
    }
    TCuts cuts;
    for (const auto& curve : op.Toolpaths) {
        std::set<long> levels;
        bool inRun = false;
        const auto& v = curve->Vertices;
        for (size_t i = 0; i < v.size(); ++i) {
            const double z = v[i].EndPoint.Z;
            const bool below = z < kTop;
            // A level of the passage is cut by a move along it through the passage.
            if (below && i > 0 && std::fabs(v[i - 1].EndPoint.Z - z) < 1e-9) {
                const TCutSeg move{{v[i - 1].EndPoint.X, v[i - 1].EndPoint.Y},
                                   {v[i].EndPoint.X, v[i].EndPoint.Y},
                                   {v[i].Centre.X, v[i].Centre.Y},
                                   v[i].Kind};
                for (const TVector2D& p : SamplePoints(move, 0.5 * u)) {
                    if (shape.InPassage(p, u))
                        levels.insert(std::lround(z * 1000));
                }
            }
            inRun = inRun || below;
            if (inRun && (!below || i + 1 == v.size())) {
                for (long level : levels)
                    ++cuts.RunsPerLevel[level];
                ++cuts.Runs;
                levels.clear();
                inRun = false;
            }
            if (i > 0 && std::fabs(z - lowest) < 1e-9 && std::fabs(v[i - 1].EndPoint.Z - lowest) < 1e-9) {
                const TAVertice3d& a = v[i - 1];
                cuts.Bottom.push_back({{a.EndPoint.X, a.EndPoint.Y},
                                       {v[i].EndPoint.X, v[i].EndPoint.Y},
                                       {v[i].Centre.X, v[i].Centre.Y},
                                       v[i].Kind});
            }
        }
    }
    return cuts;
}

// The material left on the walls at the lowest level: along every wall,
// sampled at the spacing, how far the nearest tool disc of the bottom moves
// stays from it (no more than the width), times the step; and the length
// of the walls.
struct TWallMeasure {
    double Left = 0.0;
    double Length = 0.0;
};

TWallMeasure MaterialLeft(const std::vector<TCutLoop>& part, const std::vector<TCutSeg>& bottom, double r, double w,
                          double spacing)
{
    TWallMeasure measure;
    for (const TCutLoop& loop : part) {
        for (const TCutSeg& wall : loop) {
            const std::vector<TVector2D> points = SamplePoints(wall, spacing);
            for (size_t i = 1; i < points.size(); ++i) {
                const double step = std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
                double nearest = 1e300;
                for (const TCutSeg& move : bottom)
                    nearest = std::min(nearest, Distance(points[i], move));
                measure.Left += std::clamp(nearest - r, 0.0, w) * step;
                measure.Length += step;
            }
        }
    }
    return measure;
}

class PocketPassageWidthTest : public GeneratorTest {
protected:
    std::unique_ptr<TOpManagerField> Run(const TUnitCase& unit, const std::vector<TCutLoop>& part,
                                         const TStrategy& strategy, int finish)
    {
        auto op = MakeOperation(OpKind::Pocket);
        TParametriOperazione& p = *op->Parameters;
        const double u = 1.0 / unit.MmPerUnit;
        p.ToolData->Diameter = unit.Tool;
        p.CompOffset = unit.Tool / 2;
        p.ZRapid = 2 * u;
        p.PocketType = strategy.PocketType;
        p.Angle = strategy.Angle;
        p.StepOverPercent = 60;
        p.FinishCount = finish;
        p.FinishSize = 0.5 * u;
        p.PassDepth = p.ZStep = 1 * u;
        p.PassCount = 2;
        for (const TCutLoop& loop : part)
            op->Chains.AddChain(ChainOf(loop));
        Calculate(*op);
        return op;
    }
};

TEST_F(PocketPassageWidthTest, WidthsAroundTheToolsAreCutInOnePieceWithinTheRadius)
{
    for (const TUnitCase& unit : kUnits) {
        TAppConfig config{std::string()};
        config.SetUnit(unit.Millimetres);
        const double u = 1.0 / unit.MmPerUnit;
        const double r = unit.Tool / 2;
        // The levels cut, in thousandths of the drawing's unit.
        const std::set<long> levels{std::lround(-1000 * u), std::lround(-2000 * u)};
        for (const TShape& shape : kShapes) {
            for (const TStrategy& strategy : kStrategies) {
                for (int finish : {0, 1}) {
                    for (double delta : kWidths) {
                        const double w = unit.Tool + delta * u;
                        SCOPED_TRACE(std::string(unit.Name) + ", " + shape.Name + ", " + strategy.Name
                                     + (finish ? ", finishing ring" : "") + ", width " + std::to_string(w));
                        const auto part = shape.Part(w, u);
                        const auto op = Run(unit, part, strategy, finish);
                        const TCuts cuts = CutsOf(*op, shape, u);
                        const TClearance clearance = CheckClearance(part, PathOf(*op), 0.05 * u);
                        EXPECT_GE(clearance.MinWallDistance, r - unit.Allowance)
                            << "at " << clearance.Nearest.X << " " << clearance.Nearest.Y;
                        EXPECT_EQ(clearance.PointsOutside, 0);
                        if (delta <= -0.003) {
                            EXPECT_TRUE(cuts.RunsPerLevel.empty());
                            continue;
                        }
                        for (const auto& [level, count] : cuts.RunsPerLevel)
                            EXPECT_LE(count, 2) << "at Z " << level / 1000.0;
                        if (delta < 0)
                            continue;
                        std::set<long> cut;
                        for (const auto& [level, count] : cuts.RunsPerLevel)
                            cut.insert(level);
                        EXPECT_EQ(cut, levels);
                        // No more left on the walls than in the drawing 0.01 mm
                        // wider, within a hair of half a thousandth of a mm.
                        const double wider = w + 0.01 * u;
                        const auto widerPart = shape.Part(wider, u);
                        const double spacing = 0.25 * u;
                        const TWallMeasure left = MaterialLeft(part, cuts.Bottom, r, w, spacing);
                        const TWallMeasure widerLeft =
                            MaterialLeft(widerPart, CutsOf(*Run(unit, widerPart, strategy, finish), shape, u).Bottom, r, wider,
                                         spacing);
                        EXPECT_LE(left.Left, widerLeft.Left + 0.0005 * u * left.Length)
                            << "left " << left.Left << ", wider " << widerLeft.Left;
                    }
                }
            }
        }
    }
}

} // namespace pocket_passage_width_test
