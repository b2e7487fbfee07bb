// A drilling drills each distinct point once: the holes are compared with
// the points the test drew, each wanted once, in the order first met.

#include "cam/chains/EntXCatena.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/geometry/Tolerance.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/cam/ChainTestSupport.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <functional>
#include <numbers>
#include <vector>

namespace DrillingTest {

using namespace kbtest;

// Gives each test a document of 2D entities and a fake chain context for building drilling chains.
class DrillingTest : public GeneratorTest {
public:
    void AddCircle(TVector2D c, double r)
    {
        Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, TPoint2D{c.X, c.Y, 1}, TPoint2D{c.X + r, c.Y, 1}));
    }
    // An arc that closes into a full circle.
    void AddClosedArc(TVector2D c, double r)
    {
        const double a = std::numbers::pi / 3;
        Doc.AddObject(-1, std::make_unique<TArco2D>(-1, TPoint2D{c.X, c.Y, 1}, TPoint2D{c.X + r, c.Y, 1}, a, a));
    }

    TFakeChainContext Context;
    TQV_01Cmp2D Doc;
};

using THoles = std::vector<std::vector<TVector2D>>; // curve by curve

// Each case builds its chains, drills them with cycles 0 and 2, and checks the number of curves,
// the curve code, every hole's XY to 1e-12 and its Z at ZDepth.
TEST_F(DrillingTest, EachDistinctPointIsDrilledOnce)
{
    const double tol = SystemTol();
    struct TCase {
        const char* Name;
        std::function<void(DrillingTest&, TOpManagerField&)> Chains;
        THoles Holes;
    };
    // In the closed chain, the last point repeats the first, so only three holes are wanted.
    const TCase cases[] = {
        {"a closed chain ends where it starts",
         [](DrillingTest&, TOpManagerField& op) { op.Chains.AddChain(ChainThrough({{0, 0}, {40, 0}, {40, 30}})); },
         {{{0, 0}, {40, 0}, {40, 30}}}},
        {"concentric circles and a closed arc about them",
         [tol](DrillingTest& t, TOpManagerField& op) {
             t.AddCircle({10, 10}, 2);
             t.AddCircle({30, 10}, 2);
             t.AddCircle({10, 10}, 4);
             t.AddClosedArc({10, 10}, 3);
             // This centre lies about 0.71 tolerance from (30, 10), so it merges into that hole,
             // which keeps the first point met.
             t.AddCircle({30 + 0.5 * tol, 10 - 0.5 * tol}, 1);
             TTuttoInCatena::CreatePoints(t.Doc, op.Chains, TDrillFilter{}, kChainArcs | kChainCircles);
         },
         {{{10, 10}, {30, 10}}}},
        {"a point of an earlier chain; a chain with none left makes no curve",
         [](DrillingTest&, TOpManagerField& op) {
             op.Chains.AddChain(ChainThrough({{0, 0}, {5, 0}}, false));
             // (5, 0) is already drilled, so this chain adds only (10, 0); the next chain has
             // nothing new and so makes no curve.
             op.Chains.AddChain(ChainThrough({{5, 0}, {10, 0}, {5, 0}}, false));
             op.Chains.AddChain(ChainThrough({{0, 0}, {10, 0}}, false));
             op.Chains.AddChain(ChainThrough({{20, 0}}, false));
         },
         {{{0, 0}, {5, 0}}, {{10, 0}}, {{20, 0}}}},
        {"one and a half tolerances apart: two holes",
         [tol](DrillingTest&, TOpManagerField& op) {
             // Points 1.5 tolerances apart stay separate: three holes.
             op.Chains.AddChain(ChainThrough({{0, 0}, {1.5 * tol, 0}, {1.5 * tol, 1.5 * tol}}, false));
         },
         {{{0, 0}, {1.5 * tol, 0}, {1.5 * tol, 1.5 * tol}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The document is cleared before each case and after each cycle, so entities added by the
        // case do not pile up across runs.
        Doc.DeleteAllObjects();
        for (int cycle : {0, 2}) {
            auto op = MakeOperation(OpKind::Drilling);
            op->Parameters->ZRapid = 2;
            op->Parameters->ZDepth = -3;
            op->Parameters->CycleType = cycle;
            op->Parameters->StockXY = 1;
            c.Chains(*this, *op);
            ASSERT_TRUE(Calculate(*op));
            ASSERT_EQ(op->Toolpaths.size(), c.Holes.size());
            for (size_t k = 0; k < c.Holes.size(); ++k) {
                const TCurvaNci3d& curve = *op->Toolpaths[k];
                // The expected code is 81 for cycle 0 and 83 for cycle 2.
                EXPECT_EQ(curve.Code, 81 + cycle);
                ASSERT_EQ(curve.Vertices.size(), c.Holes[k].size()) << "curve " << k;
                for (size_t h = 0; h < c.Holes[k].size(); ++h) {
                    const TVector3D& at = curve.Vertices[h].EndPoint;
                    EXPECT_NEAR(at.X, c.Holes[k][h].X, 1e-12) << k << "/" << h;
                    EXPECT_NEAR(at.Y, c.Holes[k][h].Y, 1e-12) << k << "/" << h;
                    EXPECT_EQ(at.Z, -3.0);
                }
            }
            Doc.DeleteAllObjects();
        }
    }
}

} // namespace DrillingTest
