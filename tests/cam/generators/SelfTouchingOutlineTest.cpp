// Outlines that touch or cross themselves, offset by each contour method:
// a hexagon with a triangular hole joined at one of its corners (one chain
// as the chain builder joins the drawn lines), a bowtie, and two circles
// touching at a point run as one chain. The tool centre is measured here
// against the outline as the even-odd rule fills it: never nearer than the
// offset less the chain tolerance, never on the part's side.

#include "cam/chains/EntXCatena.h"
#include "cam/curves/Area.h"
#include "cam/generators/Contorno.h"
#include "cam/offset/NcAutoPoly.h"
#include "cam/offset/OutlineClearance.h"
#include "core/entities/Line2D.h"
#include "core/geometry/Tolerance.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/cam/ChainTestSupport.h"
#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace SelfTouchingOutlineTest {

using namespace kbtest;

const char* const kMethods[] = {"Clip each chain", "Nested areas", "Offset engine"};

TCutLoop LoopThrough(const std::vector<TVector2D>& points)
{
    TCutLoop loop;
    for (size_t i = 0; i < points.size(); ++i)
        loop.push_back(Line(points[i], points[(i + 1) % points.size()]));
    return loop;
}

double LengthOf(const std::vector<TCutSeg>& path)
{
    double length = 0;
    for (const TCutSeg& s : path) {
        const std::vector<TVector2D> points = SamplePoints(s, 0.01);
        for (size_t i = 1; i < points.size(); ++i)
            length += std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
    }
    return length;
}

struct TShape {
    const char* Name;
    TCutLoop Outline; // in the order the chain runs
    bool Drawn;       // drawn as lines and chained by the chain builder
    double Tool;
};

class SelfTouchingOutline : public GeneratorTest {
protected:
    // The contour of the shape on one side by one method, calculated; false
    // when Calculate refused.
    bool Contour(const TShape& shape, int side, int method, std::unique_ptr<TOpManagerField>& op)
    {
        op = MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.CompSide = static_cast<int8_t>(side);
        p.CompOffset = shape.Tool / 2;
        p.ToolData->Diameter = shape.Tool;
        p.RoughCount = 1;
        p.OffsetMethod = static_cast<uint8_t>(method);
        p.EmitG41G42 = true;
        if (shape.Drawn) {
            TQV_01Cmp2D doc;
            for (const TCutSeg& s : shape.Outline)
                doc.AddObject(-1, std::make_unique<TLine2D>(-1, TPoint2D{s.A.X, s.A.Y, 1}, TPoint2D{s.B.X, s.B.Y, 1}));
            TTuttoInCatena all(doc, op->Chains);
        } else {
            op->Chains.AddChain(ChainOf(shape.Outline));
        }
        return Calculate(*op);
    }

    TFakeChainContext Context;
};

// Outside (the part is the fill) and inside (the part is all around it), by
// every method: a toolpath whose centre keeps the tool radius less the
// chain tolerance from the outline, on the waste's side; the engine cuts as
// the clipping library does (the same length of path), without the
// compensation codes it never emits.
TEST_F(SelfTouchingOutline, NoMethodCutsIntoThePart)
{
    const double h = 17.320508075688775; // the hexagon's half height
    const TShape shapes[] = {
        {"hexagon with a hole at its corner",
         LoopThrough({{20, 0}, {40, 0}, {50, h}, {40, 2 * h}, {20, 2 * h}, {10, h}, {26, h - 7}, {26, h + 7}, {10, h}}),
         true, 3},
        {"bowtie", LoopThrough({{0, 0}, {20, 20}, {20, 0}, {0, 20}}), true, 6},
        {"two circles touching, the second run the other way",
         {Arc({20, 0}, {0, 0}, {10, 0}), Arc({0, 0}, {20, 0}, {10, 0}), Arc({20, 0}, {40, 0}, {30, 0}, -1),
          Arc({40, 0}, {20, 0}, {30, 0}, -1)},
         false, 3},
        {"two circles touching, both run one way",
         {Arc({20, 0}, {0, 0}, {10, 0}), Arc({0, 0}, {20, 0}, {10, 0}), Arc({20, 0}, {40, 0}, {30, 0}),
          Arc({40, 0}, {20, 0}, {30, 0})},
         false, 3},
    };
    // Far around the shapes: outside, the part is the fill and the waste
    // lies between it and this frame.
    const TCutLoop frame = LoopThrough({{-500, -500}, {500, -500}, {500, 500}, {-500, 500}});
    for (const TShape& shape : shapes) {
        for (int side : {-1, 1}) {
            double clipped = 0;
            for (int method : {0, 1, 2}) {
                SCOPED_TRACE(std::string(shape.Name) + (side < 0 ? ", outside, " : ", inside, ") + kMethods[method]);
                std::unique_ptr<TOpManagerField> op;
                const bool calculated = Contour(shape, side, method, op);
                ASSERT_EQ(op->Chains.Count(), 1);
                EXPECT_EQ(op->Chains[0].Count(), static_cast<int>(shape.Outline.size()) + 1);
                ASSERT_TRUE(calculated) << (Notifier.Messages().empty() ? "" : Notifier.Messages()[0].Text);
                EXPECT_TRUE(Notifier.Messages().empty());
                const std::vector<TCutSeg> path = PathOf(*op);
                ASSERT_FALSE(path.empty());
                std::vector<TCutLoop> waste{shape.Outline};
                if (side < 0)
                    waste.push_back(frame);
                const TClearance clearance = CheckClearance(waste, path);
                const double r = shape.Tool / 2;
                EXPECT_GE(clearance.MinWallDistance, r - ChainTol())
                    << "at " << clearance.Nearest.X << ", " << clearance.Nearest.Y;
                EXPECT_EQ(clearance.PointsOutside, 0);
                if (method == 0)
                    clipped = LengthOf(path);
                if (method == 2) {
                    EXPECT_NEAR(LengthOf(path), clipped, 0.01 * clipped);
                    // As the engine's offsets, with no compensation code.
                    for (const auto& curve : op->Toolpaths)
                        EXPECT_EQ(curve->CompCode, 0);
                }
            }
        }
    }
}

// Simple outlines keep the engine's exact offsets: a square of side 10
// offset by 1 inward is the square of side 8; outward, the square of side
// 12 with its corners rounded (four quarter arcs of radius 1).
TEST_F(SelfTouchingOutline, SimpleOutlinesKeepTheEnginesOffsets)
{
    const TShape square{"square", LoopThrough({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), false, 2};
    std::unique_ptr<TOpManagerField> op;
    ASSERT_TRUE(Contour(square, 1, 2, op));
    ASSERT_EQ(op->Toolpaths.size(), 1u);
    const TCurvaNci3d& inner = *op->Toolpaths[0];
    ASSERT_EQ(inner.Vertices.size(), 5u);
    for (const TAVertice3d& v : inner.Vertices) {
        EXPECT_EQ(v.Kind, 0);
        EXPECT_TRUE(std::fabs(v.EndPoint.X - 1) < 1e-9 || std::fabs(v.EndPoint.X - 9) < 1e-9) << v.EndPoint.X;
        EXPECT_TRUE(std::fabs(v.EndPoint.Y - 1) < 1e-9 || std::fabs(v.EndPoint.Y - 9) < 1e-9) << v.EndPoint.Y;
    }
    ASSERT_TRUE(Contour(square, -1, 2, op));
    ASSERT_EQ(op->Toolpaths.size(), 1u);
    int arcs = 0;
    for (const TAVertice3d& v : op->Toolpaths[0]->Vertices) {
        EXPECT_LE(std::max(std::fabs(v.EndPoint.X - 5), std::fabs(v.EndPoint.Y - 5)), 6 + 1e-9);
        if (v.Kind != 0) {
            ++arcs;
            EXPECT_NEAR(std::hypot(v.EndPoint.X - v.Centre.X, v.EndPoint.Y - v.Centre.Y), 1.0, 1e-9);
        }
    }
    EXPECT_EQ(arcs, 4);
}

// Which closed outlines touch or cross themselves, within the chain
// tolerance: none of the simple ones, each of the others.
TEST(OutlineSelfTouch, TheOutlinesThatComeBackToThemselves)
{
    const double tol = ChainTol();
    struct TCase {
        const char* Name;
        TCutLoop Outline;
        bool Touches;
    };
    const TCase cases[] = {
        {"square", LoopThrough({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), false},
        {"circle", CircleLoop(5, 5, 5), false},
        {"slot of two half circles",
         {Line({0, 0}, {10, 0}), Arc({10, 0}, {10, 2}, {10, 1}), Line({10, 2}, {0, 2}), Arc({0, 2}, {0, 0}, {0, 1})},
         false},
        {"C whose tips stay 0.01 apart", LoopThrough({{0, 0}, {10, 0}, {10, 4}, {2, 4}, {2, 4.01}, {10, 4.01}, {10, 10}, {0, 10}}),
         false},
        {"C whose tips touch", LoopThrough({{0, 0}, {10, 0}, {10, 4}, {2, 4}, {2, 4 + tol / 2}, {10, 4 + tol / 2}, {10, 10}, {0, 10}}),
         true},
        {"bowtie", LoopThrough({{0, 0}, {20, 20}, {20, 0}, {0, 20}}), true},
        {"square with a hole at its corner", LoopThrough({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 2}, {2, 5}, {0, 0}}),
         true},
        {"square with a spike folded back on a side", LoopThrough({{0, 0}, {10, 0}, {10, 10}, {10, 5}, {10, 10}, {0, 10}}),
         true},
        {"two circles touching",
         {Arc({20, 0}, {0, 0}, {10, 0}), Arc({0, 0}, {20, 0}, {10, 0}), Arc({20, 0}, {40, 0}, {30, 0}),
          Arc({40, 0}, {20, 0}, {30, 0})},
         true},
        {"a circle touching the square's side inside it",
         {Line({0, 0}, {20, 0}), Line({20, 0}, {20, 20}), Line({20, 20}, {0, 20}), Line({0, 20}, {0, 10}),
          Arc({0, 10}, {10, 10}, {5, 10}, -1), Arc({10, 10}, {0, 10}, {5, 10}, -1), Line({0, 10}, {0, 0})},
         true},
        // An arc hanging from the top side down to the bottom one: at
        // (10, 0) it touches it inside both, or stays 0.19 above.
        {"an arc touching a side away from both's ends",
         {Line({0, 0}, {20, 0}), Arc({20, 0}, {20, 10}, {20, 5}), Line({20, 10}, {12, 10}),
          Arc({12, 10}, {8, 10}, {10, 5.2}, -1), Line({8, 10}, {0, 10}), Line({0, 10}, {0, 0})},
         true},
        {"an arc hanging 0.19 above a side",
         {Line({0, 0}, {20, 0}), Arc({20, 0}, {20, 10}, {20, 5}), Line({20, 10}, {12, 10}),
          Arc({12, 10}, {8, 10}, {10, 5.3}, -1), Line({8, 10}, {0, 10}), Line({0, 10}, {0, 0})},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TouchesOrCrossesItself(*ChainOf(c.Outline), tol), c.Touches);
    }
}

// The clearance check against a square of side 10 (cells of the even-odd
// fill), for offsets built here: the rounded square 1 outside and the
// square 1 inside keep 1 on their sides and on no other; a loop 0.5 from a
// side does not keep 1.
TEST(OutlineSelfTouch, TheClearanceCheckReadsSideAndDistance)
{
    const auto area = [](const TCutLoop& loop) {
        TArea a(0.0025);
        a.AddCurve(ChainOf(loop));
        return a;
    };
    const std::unique_ptr<TCatena> square = ChainOf(LoopThrough({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    const TArea outside = area({Line({0, -1}, {10, -1}), Arc({10, -1}, {11, 0}, {10, 0}), Line({11, 0}, {11, 10}),
                                Arc({11, 10}, {10, 11}, {10, 10}), Line({10, 11}, {0, 11}), Arc({0, 11}, {-1, 10}, {0, 10}),
                                Line({-1, 10}, {-1, 0}), Arc({-1, 0}, {0, -1}, {0, 0})});
    const TArea inside = area(LoopThrough({{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
    const TArea near = area(LoopThrough({{0.5, 0.5}, {9, 1}, {9, 9}, {1, 9}}));
    const double clearance = 1 - ChainTol();
    EXPECT_TRUE(KeepsClearOfOutline(outside, *square, clearance, false));
    EXPECT_FALSE(KeepsClearOfOutline(outside, *square, clearance, true));
    EXPECT_TRUE(KeepsClearOfOutline(inside, *square, clearance, true));
    EXPECT_FALSE(KeepsClearOfOutline(inside, *square, clearance, false));
    EXPECT_FALSE(KeepsClearOfOutline(near, *square, clearance, true));
    EXPECT_TRUE(KeepsClearOfOutline(near, *square, 0.5 - ChainTol(), true));
}

} // namespace SelfTouchingOutlineTest
