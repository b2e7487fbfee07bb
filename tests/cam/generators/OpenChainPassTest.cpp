// The passes of open chains keep their distance from the chain: a contour
// of an open chain, by clipping each chain and by the own engine, with
// and without leads, in millimetres and in inches, either runs the tool
// centre no nearer the chain than the tool's radius (less the chain
// tolerance and half the last written digit, measured by the test's own
// geometry), or leaves the chain out and names it with the tool's diameter
// in the one warning, the other chains cut. A lead never turns a contour
// into a refusal.

#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using namespace kbtest;

namespace open_chain_pass_test {

struct TUnit {
    const char* Name;
    bool Millimetres;
    const char* Tool; // the 6 mm tool's diameter as the warning writes it
};
const TUnit kUnits[] = {{"mm", true, "6"}, {"inch", false, "0.23622"}};

// The segments of an open chain through the points (mm), and the chain.
TCutLoop Polyline(const std::vector<TVector2D>& points, double u)
{
    TCutLoop segments;
    for (size_t k = 1; k < points.size(); ++k)
        segments.push_back(Line({points[k - 1].X * u, points[k - 1].Y * u}, {points[k].X * u, points[k].Y * u}));
    return segments;
}

std::unique_ptr<TCatena> OpenChainOf(const TCutLoop& segments)
{
    auto chain = ChainOf(segments);
    chain->Closed = 0;
    return chain;
}

struct TLeads {
    const char* Name;
    int Kind;      // 1 line, 2 arc
    double Length; // mm; 0 none
};
const TLeads kLeads[] = {{"no leads", 1, 0.0}, {"line leads 1", 1, 1.0}, {"arc leads 3", 2, 3.0}};

class OpenChainPassTest : public GeneratorTest {
protected:
    void Use(const TUnit& unit)
    {
        m_Config.SetUnit(unit.Millimetres);
        m_U = unit.Millimetres ? 1.0 : 1.0 / 25.4;
    }

    // A contour of the chains with a tool of the diameter (mm), one pass at
    // the radius and the stock.
    std::unique_ptr<TOpManagerField> Contour(const std::vector<TCutLoop>& chains, int method, int side,
                                             const TLeads& leads, double tool = 6.0, double stock = 0.0)
    {
        auto op = MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.ToolData->Diameter = tool * m_U;
        p.CompOffset = tool / 2 * m_U;
        p.StockXY = stock * m_U;
        p.ZRapid = 2 * m_U;
        p.PassDepth = p.ZStep = 1 * m_U;
        p.CompSide = side;
        p.RoughCount = 1;
        p.OffsetMethod = static_cast<uint8_t>(method);
        p.LeadInKind = p.LeadOutKind = leads.Kind;
        p.LeadInLength = p.LeadOutLength = leads.Length * m_U;
        for (const TCutLoop& chain : chains)
            op->Chains.AddChain(OpenChainOf(chain));
        return op;
    }

    // The least and the greatest distance of the toolpath's points (every
    // 0.005 mm along its moves) from the walls.
    std::pair<double, double> Distances(const std::vector<TCutLoop>& walls, const std::vector<TCutSeg>& path) const
    {
        double least = 1e300, most = 0.0;
        for (const TCutSeg& move : path)
            for (const TVector2D& p : SamplePoints(move, 0.005 * m_U)) {
                const double d = WallDistance(walls, p);
                least = std::min(least, d);
                most = std::max(most, d);
            }
        return {least, most};
    }

    // How near the tool centre may come to a chain: the radius and the
    // stock (mm) less the chain tolerance and half the last written digit.
    double Least(double tool = 6.0, double stock = 0.0) const
    {
        return (tool / 2 + stock) * m_U - m_Config.ChainTol - 0.5 * std::pow(10.0, -m_Config.CoordDecimals());
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& message : Notifier.Messages())
            texts.push_back(message.Text);
        return texts;
    }

    static std::vector<std::string> Named(const char* chains, const char* tool)
    {
        return {LangFormat(LangText(LangKeys::String::ChainsTooNarrow), {chains, tool})};
    }

    TAppConfig m_Config{std::string()};
    double m_U = 1.0;
};

// An open U, 30 long, its legs w apart, contoured inside (and outside) with
// a 6 mm tool. Inside, narrower than the tool less twice the chain
// tolerance, no pass keeps its distance from both legs: the chain is named
// and nothing is cut (the pass used to run onto the far leg, a full radius
// into it). Just under the tool's width the pass keeps its distance or the
// chain is named; wide enough it is cut, and with stock to leave that no
// longer fits it is named again. Leads change nothing of it.
TEST_F(OpenChainPassTest, AnOpenUTheToolDoesNotFitInsideIsNamedAndNeverCutInto)
{
    enum EOutcome { NamedOnly, Either, CutOnly };
    struct TCase {
        double Width;
        int Side;
        double Stock;
        EOutcome Outcome;
    };
    const TCase cases[] = {{5.99, 1, 0.0, NamedOnly},  {5.995, 1, 0.0, Either}, {5.999, 1, 0.0, Either},
                           {6.0, 1, 0.0, Either},  {6.5, 1, 0.0, CutOnly},      {6.5, 1, 0.3, NamedOnly},
                           {5.99, -1, 0.0, CutOnly},   {6.5, -1, 0.3, CutOnly}};
    for (const TUnit& unit : kUnits) {
        Use(unit);
        for (const TCase& c : cases) {
            const std::vector<TCutLoop> u{Polyline({{0, 0}, {30, 0}, {30, c.Width}, {0, c.Width}}, m_U)};
            for (const int method : {0, 2}) {
                bool firstMade = false;
                for (const TLeads& leads : kLeads) {
                    SCOPED_TRACE(std::string(unit.Name) + ", width " + std::to_string(c.Width) + ", side " +
                                 std::to_string(c.Side) + ", stock " + std::to_string(c.Stock) + ", method " +
                                 std::to_string(method) + ", " + leads.Name);
                    auto op = Contour(u, method, c.Side, leads, 6.0, c.Stock);
                    const bool made = Calculate(*op);
                    if (c.Outcome != Either) {
                        EXPECT_EQ(made, c.Outcome == CutOnly);
                    }
                    // Leads change nothing of whether the chain is cut.
                    if (&leads == &kLeads[0])
                        firstMade = made;
                    EXPECT_EQ(made, firstMade);
                    if (!made) {
                        EXPECT_EQ(Messages(), Named("1", unit.Tool));
                        EXPECT_TRUE(op->Toolpaths.empty());
                        continue;
                    }
                    EXPECT_TRUE(Messages().empty());
                    ASSERT_FALSE(op->Toolpaths.empty());
                    EXPECT_GE(Distances(u, PathOf(*op)).first, Least(6.0, c.Stock));
                }
            }
        }
    }
}

// Open chains whose passes keep their distance, a line and an L on either
// side, by both per-chain methods, with and without leads: cut without a
// word; the pass (the path without its leads) runs at the tool's radius
// from the chain, and the leads keep at least that much from it.
TEST_F(OpenChainPassTest, OpenChainsWhosePassesKeepTheirDistanceAreCutSilently)
{
    const std::vector<std::vector<TVector2D>> shapes{{{0, 0}, {40, 0}}, {{0, 0}, {40, 0}, {40, 30}}};
    for (const TUnit& unit : kUnits) {
        Use(unit);
        for (const auto& points : shapes) {
            const std::vector<TCutLoop> chain{Polyline(points, m_U)};
            for (const int method : {0, 2}) {
                for (const int side : {1, -1}) {
                    for (const TLeads& leads : kLeads) {
                        SCOPED_TRACE(std::string(unit.Name) + ", " + std::to_string(points.size() - 1) +
                                     " segment(s), method " + std::to_string(method) + ", side " +
                                     std::to_string(side) + ", " + leads.Name);
                        auto op = Contour(chain, method, side, leads);
                        ASSERT_TRUE(Calculate(*op));
                        EXPECT_TRUE(Messages().empty());
                        ASSERT_EQ(op->Toolpaths.size(), 1u);
                        std::vector<TCutSeg> path = PathOf(*op);
                        EXPECT_GE(Distances(chain, path).first, Least());
                        if (leads.Length > 0) {
                            ASSERT_GE(path.size(), 3u);
                            path = std::vector<TCutSeg>(path.begin() + 1, path.end() - 1);
                        }
                        const auto [least, most] = Distances(chain, path);
                        EXPECT_GE(least, Least());
                        EXPECT_LE(most, 3 * m_U + 0.001 * m_U);
                    }
                }
            }
        }
    }
}

// A chevron (0,0)-(1,1)-(2,0) contoured on its open side with a 3 mm tool:
// the pass beside either leg starts nearer the other one than the radius.
// With line or arc leads as without any, the chevron is named with the
// tool and a line beside it is cut; alone, nothing is calculated, with that
// one warning. (A lead that did not fit used to refuse the whole contour.)
TEST_F(OpenChainPassTest, AChainWhosePassStartsInTheWallIsNamedWithOrWithoutLeads)
{
    for (const TUnit& unit : kUnits) {
        Use(unit);
        const std::vector<TCutLoop> chevron{Polyline({{0, 0}, {1, 1}, {2, 0}}, m_U)};
        const std::vector<TCutLoop> both{chevron[0], Polyline({{10, -20}, {50, -20}}, m_U)};
        const char* const tool = unit.Millimetres ? "3" : "0.11811";
        for (const int method : {0, 2}) {
            for (const TLeads& leads : kLeads) {
                SCOPED_TRACE(std::string(unit.Name) + ", method " + std::to_string(method) + ", " + leads.Name);
                auto alone = Contour(chevron, method, -1, leads, 3.0);
                EXPECT_FALSE(Calculate(*alone));
                EXPECT_EQ(Messages(), Named("1", tool));
                EXPECT_TRUE(alone->Toolpaths.empty());

                auto op = Contour(both, method, -1, leads, 3.0);
                ASSERT_TRUE(Calculate(*op));
                EXPECT_EQ(Messages(), Named("1", tool));
                // All of the toolpath runs beside the line, none at the
                // chevron.
                const auto [least, most] = Distances({both[1]}, PathOf(*op));
                EXPECT_GE(least, Least(3.0));
                EXPECT_LE(most, (1.5 + (leads.Kind == 2 ? 2 : 1) * leads.Length) * m_U + 1e-6);
                EXPECT_GE(Distances({chevron}, PathOf(*op)).first, 10 * m_U);
            }
        }
    }
}

} // namespace open_chain_pass_test
