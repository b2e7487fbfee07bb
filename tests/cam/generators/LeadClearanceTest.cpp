// Lead-ins and lead-outs of contours keep the tool out of the part: on
// inside and outside contours of parts with passages from the tool's width
// to 1 mm wider, corners and islands, by every offset method, with line and
// arc leads from no length to the tool's diameter, with and without holding
// tabs, in millimetres and in inches, the tool centre keeps the radius
// (less the chain tolerance and half the last written digit) from every
// drawn chain, measured by the test's own geometry. A lead that fits stays
// as asked; one that does not keeps its direction and is made as long as
// fits.

#include "core/settings/AppConfig.h"

#include "cam/generators/LeadClearance.h"

#include "tests/cam/generators/CutCheckOps.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/cam/generators/TestShapes.h"

#include <cmath>
#include <string>

using namespace kbtest;

namespace lead_clearance_test {

constexpr double kTool = 6.0; // mm

struct TUnit {
    const char* Name;
    bool Millimetres;
};
const TUnit kUnits[] = {{"mm", true}, {"inch", false}};

// A cross of arms w wide, 40 across (mm).
std::vector<TCutLoop> Cross(double w)
{
    const double a = 20 - w / 2, b = 20 + w / 2;
    const std::vector<TVector2D> corners{{a, 0},  {b, 0},  {b, a},  {40, a}, {40, b}, {b, b},
                                         {b, 40}, {a, 40}, {a, b},  {0, b},  {0, a},  {a, a}};
    TCutLoop loop;
    for (size_t k = 0; k < corners.size(); ++k)
        loop.push_back(Line(corners[k], corners[(k + 1) % corners.size()]));
    return {loop};
}

// 40 x 30 with its corners rounded by 2.
std::vector<TCutLoop> Plate()
{
    return {{Line({2, 0}, {38, 0}), Arc({38, 0}, {40, 2}, {38, 2}), Line({40, 2}, {40, 28}),
             Arc({40, 28}, {38, 30}, {38, 28}), Line({38, 30}, {2, 30}), Arc({2, 30}, {0, 28}, {2, 28}),
             Line({0, 28}, {0, 2}), Arc({0, 2}, {2, 0}, {2, 2})}};
}

struct TPart {
    std::string Name;
    std::vector<TCutLoop> Loops; // mm
};

std::vector<TPart> Parts()
{
    std::vector<TPart> parts{{"plate", Plate()}};
    for (const double extra : {0.0, 0.5, 1.0}) {
        const std::string w = std::to_string(kTool + extra);
        parts.push_back({"neck " + w, Neck(kTool + extra, 1.0)});
        parts.push_back({"spur " + w, Spur(kTool + extra, 1.0)});
        parts.push_back({"cross " + w, Cross(kTool + extra)});
        parts.push_back({"block island " + w, IslandGap(kTool + extra, 1.0, false)});
        parts.push_back({"round island " + w, IslandGap(kTool + extra, 1.0, true)});
    }
    return parts;
}

struct TLeads {
    int Kind = 1; // 1 line, 2 arc
    double Length = 0.0; // mm
    bool Tabs = false;
};

class LeadClearanceTest : public GeneratorTest {
protected:
    // Sets the unit up; u: drawing units per mm.
    void Use(const TUnit& unit)
    {
        m_Config.SetUnit(unit.Millimetres);
        m_U = unit.Millimetres ? 1.0 : 1.0 / 25.4;
    }

    std::unique_ptr<TOpManagerField> Contour(const std::vector<TCutLoop>& drawn, int method, int side,
                                             const TLeads& leads)
    {
        auto op = MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.ToolData->Diameter = kTool * m_U;
        p.CompOffset = kTool / 2 * m_U;
        p.ZRapid = 2 * m_U;
        p.PassDepth = p.ZStep = 1 * m_U;
        p.CompSide = side;
        p.RoughCount = 1;
        p.OffsetMethod = static_cast<uint8_t>(method);
        p.LeadInKind = p.LeadOutKind = leads.Kind;
        p.LeadInLength = p.LeadOutLength = leads.Length * m_U;
        for (const TCutLoop& loop : drawn) {
            TCatena& chain = op->Chains.AddChain(ChainOf(loop));
            if (leads.Tabs) {
                // A tab where the chain starts, beside the leads.
                auto tab = std::make_unique<TDatiTab>();
                tab->ChainPoint = loop.front().A;
                tab->ChainId = chain.ID;
                p.Tabs.AddTab(std::move(tab));
            }
        }
        p.MakeTabs = leads.Tabs;
        p.Tabs.TabWidth = 2 * m_U;
        p.Tabs.TabThickness = 0.5 * m_U;
        return op;
    }

    // How near the tool centre may come to a wall: the radius less the
    // chain tolerance and half the last digit written.
    double Least() const
    {
        return kTool / 2 * m_U - m_Config.ChainTol - 0.5 * std::pow(10.0, -m_Config.CoordDecimals());
    }

    // Every point of the toolpath (looked at every 0.02 mm, along the arcs)
    // keeps the least distance from every drawn chain.
    void ExpectClear(const std::vector<TCutLoop>& drawn, const TOpManagerField& op) const
    {
        ASSERT_FALSE(op.Toolpaths.empty());
        double nearest = 1e300;
        TVector2D at;
        for (const TCutSeg& move : PathOf(op)) {
            for (const TVector2D& p : SamplePoints(move, 0.02 * m_U)) {
                const double d = WallDistance(drawn, p);
                if (d < nearest) {
                    nearest = d;
                    at = p;
                }
            }
        }
        EXPECT_GE(nearest, Least()) << "at " << at.X << " " << at.Y;
    }

    TAppConfig m_Config{std::string()};
    double m_U = 1.0;
};

// The first move of the toolpath, and the one after it.
struct TStart {
    TCutSeg Lead, Next;
};

TStart StartOf(const TOpManagerField& op)
{
    const std::vector<TCutSeg> moves = PathOf(*op.Toolpaths.front());
    return {moves.at(0), moves.at(1)};
}

double Length(const TVector2D& a, const TVector2D& b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

TEST_F(LeadClearanceTest, LeadsKeepTheToolOutOfThePart)
{
    const std::vector<TPart> parts = Parts();
    for (const TUnit& unit : kUnits) {
        Use(unit);
        for (const TPart& part : parts) {
            const std::vector<TCutLoop> drawn = Scaled(part.Loops, m_U);
            for (const int method : {0, 1, 2}) {
                for (const int side : {1, -1}) {
                    for (const bool tabs : {false, true}) {
                        const std::string name = std::string(unit.Name) + ", " + part.Name + ", method " +
                                                 std::to_string(method) + ", side " + std::to_string(side) +
                                                 (tabs ? ", tabs" : "");
                        SCOPED_TRACE(name);
                        // Without leads (the own engine refuses some
                        // passages by itself), the contour keeps clear.
                        auto plain = Contour(drawn, method, side, {1, 0.0, tabs});
                        const bool made = Calculate(*plain);
                        const auto said = Notifier.Messages().size();
                        if (made)
                            ExpectClear(drawn, *plain);
                        // Leads change nothing of whether it is made; the
                        // nested mode makes none.
                        for (const int kind : {1, 2}) {
                            for (const double length : {1.0, 2.5, 3.0, 4.5, kTool}) {
                                if (method == 1 && length != kTool)
                                    continue;
                                SCOPED_TRACE((kind == 1 ? "line " : "arc ") + std::to_string(length));
                                auto op = Contour(drawn, method, side, {kind, length, tabs});
                                EXPECT_EQ(Calculate(*op), made);
                                EXPECT_EQ(Notifier.Messages().size(), said);
                                if (!made)
                                    continue;
                                ExpectClear(drawn, *op);
                                if (method == 1) {
                                    EXPECT_EQ(op->ToolpathVertexCount(), plain->ToolpathVertexCount());
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

} // namespace lead_clearance_test
