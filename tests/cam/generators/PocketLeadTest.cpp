// The leads of a pocket's rings keep the tool out of the walls: in a pocket
// narrow for the lead asked, a lead that would run into the opposite wall
// is made as long as fits, in millimetres and in inches, measured by the
// test's own geometry; a lead that fits stays as asked.

#include "core/settings/AppConfig.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/cam/generators/TestShapes.h"

#include <algorithm>
#include <cmath>

using namespace kbtest;

namespace {

class PocketLeadTest : public GeneratorTest {
protected:
    TAppConfig m_Config{std::string()};
};

// A 40 x 10 rectangle (mm): the rings of a 6 mm tool lie 4 apart across.
std::vector<TCutLoop> Strip()
{
    return {{Line({0, 0}, {40, 0}), Line({40, 0}, {40, 10}), Line({40, 10}, {0, 10}), Line({0, 10}, {0, 0})}};
}

} // namespace

TEST_F(PocketLeadTest, RingLeadsAreShortenedToKeepClearOfTheWalls)
{
    // The finishing ring (0.5) takes the leads; it runs 3 from the walls,
    // 4 across the strip.
    struct TCase {
        int Type;       // 0 zig-zag, 1 rings
        int Kind;       // 1 line, 2 arc
        double Length;  // mm
        bool Shortened; // the lead asked would come too near a wall
    };
    const TCase cases[] = {{0, 1, 5.0, true},  {0, 2, 5.0, true},  {1, 1, 6.0, true},
                           {1, 2, 6.0, true},  {0, 1, 3.0, false}, {1, 1, 3.0, false}};
    for (const bool mm : {true, false}) {
        m_Config.SetUnit(mm);
        const double u = mm ? 1.0 : 1.0 / 25.4;
        const std::vector<TCutLoop> drawn = Scaled(Strip(), u);
        // The radius less the chain tolerance and half the last digit.
        const double least = 3 * u - m_Config.ChainTol - 0.5 * std::pow(10.0, -m_Config.CoordDecimals());
        for (const TCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << (mm ? "mm" : "inch") << " type " << c.Type << " kind " << c.Kind
                                              << " length " << c.Length);
            auto op = MakeOperation(OpKind::Pocket);
            TParametriOperazione& p = *op->Parameters;
            p.ToolData->Diameter = 6 * u;
            p.CompOffset = 3 * u;
            p.ZRapid = 2 * u;
            p.PassDepth = 1 * u;
            p.StepOverPercent = 60;
            p.PocketType = c.Type;
            p.FinishCount = 1;
            p.FinishSize = 0.5 * u;
            p.CompSide = 1;
            p.LeadInKind = p.LeadOutKind = c.Kind;
            p.LeadInLength = p.LeadOutLength = c.Length * u;
            op->Chains.AddChain(ChainOf(drawn.front()));
            ASSERT_TRUE(Calculate(*op));
            ASSERT_FALSE(op->Toolpaths.empty());
            double nearest = 1e300;
            TVector2D at;
            for (const TCutSeg& move : PathOf(*op)) {
                for (const TVector2D& q : SamplePoints(move, 0.02 * u)) {
                    const double d = WallDistance(drawn, q);
                    if (d < nearest) {
                        nearest = d;
                        at = q;
                    }
                }
            }
            EXPECT_GE(nearest, least) << "at " << at.X << " " << at.Y;
            // The finishing ring's leads: as asked where they fit, else
            // one of them shorter.
            // The ring with leads has the most moves (the rough rings none).
            std::vector<TCutSeg> ring;
            for (const auto& curve : op->Toolpaths) {
                std::vector<TCutSeg> moves = PathOf(*curve);
                if (moves.size() > ring.size())
                    ring = std::move(moves);
            }
            ASSERT_GE(ring.size(), 6u);
            // A line's length, an arc's radius.
            const auto size = [&](const TCutSeg& lead, bool in) {
                const TVector2D& joint = in ? lead.B : lead.A;
                const TVector2D& other = c.Kind == 1 ? (in ? lead.A : lead.B) : lead.C;
                return std::hypot(joint.X - other.X, joint.Y - other.Y);
            };
            const double in = size(ring.front(), true);
            const double out = size(ring.back(), false);
            if (c.Shortened) {
                EXPECT_LT(std::min(in, out), c.Length * u - 1e-6);
                EXPECT_LE(std::max(in, out), c.Length * u + 1e-9);
            } else {
                EXPECT_NEAR(in, c.Length * u, 1e-9);
                EXPECT_NEAR(out, c.Length * u, 1e-9);
            }
        }
    }
}
