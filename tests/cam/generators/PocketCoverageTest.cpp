// What the parallel pocket cuts, measured from outside: the share of the
// reachable region no tool disc covers, every band piece with its pass, and
// the tool centre never nearer a wall than its radius.

#include "cam/generators/Tasca.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/cam/generators/TestShapes.h"

#include <numbers>
#include <string>

using namespace kbtest;

namespace {

struct TShapeCase {
    std::string Name;
    std::vector<TCutLoop> Part;
    double Diameter;
    double StepOverPercent;
    double Cell;
    // The most left on the walls without a finishing ring at any of the
    // angles, in percent of the reachable region (the passes climb one
    // wall per band): what was left before the walls along the passes were
    // followed, so that following them never leaves more.
    double MostUncut;
};

std::vector<TShapeCase> Shapes()
{
    return {{"slot", RoundEndedSlot(), 6, 60, 0.05, 6.0},
            {"round bottom", RoundBottom(), 3, 60, 0.03, 4.3},
            {"star", Star(), 3, 60, 0.06, 5.0},
            {"islands", RoundWithIslands(), 6, 60, 0.1, 2.9},
            {"circle", {CircleLoop(0, 0, 20)}, 6, 50, 0.06, 2.1}};
}

// Walls that lie along the passes at one of the angles where no other
// band's pass runs along them; steps 3 and 1.5. The pieces left are
// bounded instead of the share.
std::vector<TShapeCase> StraightWalls()
{
    return {{"notched rectangle", NotchedRectangle(), 6, 50, 0.1, 100},
            {"notched rectangle, 3 mm", NotchedRectangle(), 3, 50, 0.08, 100},
            {"comb", Comb(), 6, 50, 0.1, 100}};
}

const double kAngles[] = {0, 30, 90, 135};

} // namespace

class PocketCoverageTest : public GeneratorTest {
protected:
    // The parallel pocket of the shape at the angle; the report of the check.
    TCutReport Run(const TShapeCase& shape, double angle, int finishCount)
    {
        auto op = MakeOperation(OpKind::Pocket);
        TParametriOperazione& p = *op->Parameters;
        p.PocketType = 0;
        p.ToolData->Diameter = shape.Diameter;
        p.CompOffset = shape.Diameter / 2;
        p.StepOverPercent = shape.StepOverPercent;
        p.Angle = angle;
        p.FinishCount = finishCount;
        p.FinishSize = 0.5;
        for (const TCutLoop& loop : shape.Part)
            op->Chains.AddChain(ChainOf(loop));
        EXPECT_TRUE(Calculate(*op));
        TCutCheck check;
        check.Radius = p.CompOffset;
        check.Cell = shape.Cell;
        check.Angle = angle;
        check.Step = finishCount == 0 ? 2 * p.CompOffset * p.StepOverPercent / 100 : 0.0;
        return CheckCut(shape.Part, PathOf(*op), check);
    }
};

TEST(PocketCoverageCheck, MeasuresKnownAreas)
{
    // A 20 x 20 square and a tool of radius 3: the tool reaches all but
    // four corners of 9 - 9 pi / 4 each. A ring at the radius leaves the
    // middle square of side 8 uncut and keeps exactly the radius.
    const std::vector<TCutLoop> square{{Line({0, 0}, {20, 0}), Line({20, 0}, {20, 20}), Line({20, 20}, {0, 20}),
                                        Line({0, 20}, {0, 0})}};
    TCutCheck check;
    check.Cell = 0.04;
    const double reachable = 400 - 4 * (9 - 9 * std::numbers::pi / 4);
    const TCutReport none = CheckCut(square, {}, check);
    // Less an edge of at most a cell and the allowance along the walls.
    EXPECT_LE(none.ReachableArea, reachable);
    EXPECT_GE(none.ReachableArea, reachable - 80 * (check.Cell + 0.005));
    EXPECT_NEAR(none.UncutArea, none.ReachableArea, 1e-9);
    const std::vector<TCutSeg> ring{Line({3, 3}, {17, 3}), Line({17, 3}, {17, 17}), Line({17, 17}, {3, 17}),
                                    Line({3, 17}, {3, 3})};
    const TCutReport r = CheckCut(square, ring, check);
    EXPECT_NEAR(r.UncutArea, 64, 0.5);
    EXPECT_NEAR(r.LargestUncutPiece, r.UncutArea, 1e-9);
    EXPECT_NEAR(r.LargestUncutAt.X, 10, 0.05);
    EXPECT_NEAR(r.LargestUncutAt.Y, 10, 0.05);
    EXPECT_NEAR(r.MinWallDistance, 3, 1e-9);
    EXPECT_EQ(r.PointsOutside, 0);
    // A pass across the middle leaves two pieces of 8 x 1.
    std::vector<TCutSeg> split = ring;
    split.push_back(Line({3, 10}, {17, 10}));
    const TCutReport two = CheckCut(square, split, check);
    EXPECT_NEAR(two.UncutArea, 16, 0.4);
    EXPECT_NEAR(two.LargestUncutPiece, 8, 0.2);
    // Half the ring outside the square, and an arc through a wall.
    const TCutReport out = CheckCut(square, {Line({-1, 10}, {1, 10}), Arc({10, 18}, {10, 22}, {10, 20}, -1)}, check);
    EXPECT_NEAR(out.MinWallDistance, 0, 1e-9);
    EXPECT_GT(out.PointsOutside, 0);
}

TEST_F(PocketCoverageTest, WithAFinishingRingEverythingReachableIsCut)
{
    std::vector<TShapeCase> shapes = Shapes();
    for (TShapeCase& shape : StraightWalls())
        shapes.push_back(std::move(shape));
    // Too narrow for the passes at the finishing ring's distance: the ring
    // alone cuts it.
    shapes.push_back({"R2 circle", {CircleLoop(0, 0, 2)}, 3, 50, 0.01, 0});
    shapes.push_back({"40 x 4 slot", NarrowSlot(), 3, 50, 0.04, 0});
    for (const TShapeCase& shape : shapes) {
        for (double angle : kAngles) {
            SCOPED_TRACE(shape.Name + " at " + std::to_string(angle));
            const TCutReport r = Run(shape, angle, 1);
            EXPECT_GT(r.ReachableArea, 0.0);
            EXPECT_LE(r.UncutPercent(), 0.01);
            EXPECT_GE(r.MinWallDistance, shape.Diameter / 2 - 0.001)
                << "at " << r.NearestToWall.X << " " << r.NearestToWall.Y;
            EXPECT_EQ(r.PointsOutside, 0);
        }
    }
}

TEST_F(PocketCoverageTest, WithoutOneEveryBandPieceGetsItsPass)
{
    for (const TShapeCase& shape : Shapes()) {
        for (double angle : kAngles) {
            SCOPED_TRACE(shape.Name + " at " + std::to_string(angle));
            const TCutReport r = Run(shape, angle, 0);
            EXPECT_GT(r.Pieces, 0);
            EXPECT_EQ(r.PiecesWithoutPass, 0) << "at " << r.PieceWithoutPass.X << " " << r.PieceWithoutPass.Y;
            EXPECT_GE(r.MinWallDistance, shape.Diameter / 2 - 0.001)
                << "at " << r.NearestToWall.X << " " << r.NearestToWall.Y;
            EXPECT_EQ(r.PointsOutside, 0);
            EXPECT_LE(r.UncutPercent(), shape.MostUncut);
        }
    }
}

TEST_F(PocketCoverageTest, WithoutOneNoStripIsLeftAlongAWall)
{
    // The top wall's offset on a band line with only the notch's tip above
    // it, a tooth's wall inside a band: the strips follow them. What is
    // left are cusps, each smaller than a square of the step.
    for (const TShapeCase& shape : StraightWalls()) {
        const double step = shape.Diameter * shape.StepOverPercent / 100;
        for (double angle : kAngles) {
            SCOPED_TRACE(shape.Name + " at " + std::to_string(angle));
            const TCutReport r = Run(shape, angle, 0);
            EXPECT_GT(r.ReachableArea, 0.0);
            EXPECT_LE(r.LargestUncutPiece, step * step)
                << "at " << r.LargestUncutAt.X << " " << r.LargestUncutAt.Y;
            EXPECT_GE(r.MinWallDistance, shape.Diameter / 2 - 0.001)
                << "at " << r.NearestToWall.X << " " << r.NearestToWall.Y;
            EXPECT_EQ(r.PointsOutside, 0);
        }
    }
}
