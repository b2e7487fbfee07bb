// Lead-ins and lead-outs of contours keep the tool out of the part: on
// inside and outside contours of parts with passages from the tool's width
// to 1 mm wider, corners and islands, by every offset method, with line and
// arc leads from no length to the tool's diameter, with and without holding
// tabs, in millimetres and in inches, the tool centre keeps the radius
// (less the chain tolerance and half the last written digit) from every
// drawn chain, measured by the test's own geometry. A lead that fits stays
// as asked; one that does not keeps its direction and is made as long as
// fits.

#include "cam/ops/OperationServices.h"
#include "core/settings/AppConfig.h"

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

double Length(const TVector2D& a, const TVector2D& b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

TVector2D Along(const TVector2D& p, const TVector2D& d, double length)
{
    return {p.X + d.X * length, p.Y + d.Y * length};
}

// The direction of travel at the start or the end of a move.
TVector2D Tangent(const TCutSeg& m, bool atEnd)
{
    TVector2D d{m.B.X - m.A.X, m.B.Y - m.A.Y};
    if (m.Kind != 0) {
        const TVector2D& p = atEnd ? m.B : m.A;
        const TVector2D r{p.X - m.C.X, p.Y - m.C.Y};
        d = m.Kind > 0 ? TVector2D{-r.Y, r.X} : TVector2D{r.Y, -r.X};
    }
    const double l = std::hypot(d.X, d.Y);
    return {d.X / l, d.Y / l};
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

    // How near the tool centre may come to a wall: the radius and the
    // allowance (mm) less the chain tolerance and half the last digit
    // written.
    double Least(double allowance = 0.0) const
    {
        return (kTool / 2 + allowance) * m_U - m_Config.ChainTol - 0.5 * std::pow(10.0, -m_Config.CoordDecimals());
    }

    // Every point of the toolpath (looked at every 0.02 mm, along the arcs)
    // keeps the least distance from every drawn chain.
    void ExpectClear(const std::vector<TCutLoop>& drawn, const TOpManagerField& op, double allowance = 0.0) const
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
        EXPECT_GE(nearest, Least(allowance)) << "at " << at.X << " " << at.Y;
    }

    // The lead at the start (in) or the end of the first curve, against the
    // same curve made without leads: none, or on the compensation side,
    // joining the pass where it starts or ends: a line perpendicular to it,
    // or a quarter circle meeting it tangentially, as long as asked or
    // shorter; a shortened line lead is as long as fits (0.01 mm more would
    // take the tool nearer a wall than the radius less the chain tolerance).
    void ExpectLead(const TOpManagerField& plain, const TOpManagerField& op, int side, int kind, double asked,
                    bool in) const
    {
        SCOPED_TRACE(in ? "lead-in" : "lead-out");
        const std::vector<TCutSeg> pass = PathOf(*plain.Toolpaths.front());
        const std::vector<TCutSeg> moves = PathOf(*op.Toolpaths.front());
        const TVector2D joint = in ? pass.front().A : pass.back().B;
        const TVector2D t = Tangent(in ? pass.front() : pass.back(), !in);
        const TVector2D n = side > 0 ? TVector2D{-t.Y, t.X} : TVector2D{t.Y, -t.X};
        const TCutSeg& lead = in ? moves.front() : moves.back();
        const TVector2D free = in ? lead.A : lead.B;
        const TVector2D joined = in ? lead.B : lead.A;
        const double tiny = 1e-9;
        const double clearance = kTool / 2 * m_U - m_Config.ChainTol;
        // The least distance from the walls along the line lead from the
        // joint, between the two lengths.
        const auto nearest = [&](double from, double to) {
            double d = 1e300;
            for (int k = 0; k <= 20; ++k)
                d = std::min(d, WallDistance(m_Drawn, Along(joint, n, from + (to - from) * k / 20)));
            return d;
        };
        if (Length(free, joint) < tiny) {
            // No lead fits at all.
            if (kind == 1) {
                EXPECT_LT(nearest(0.0, 0.01 * m_U), clearance);
            }
            return;
        }
        EXPECT_LT(Length(joined, joint), tiny);
        if (kind == 1) {
            EXPECT_EQ(lead.Kind, 0);
            const double length = Length(free, joint);
            EXPECT_LT(Length(free, Along(joint, n, length)), tiny);
            EXPECT_LE(length, asked * m_U + tiny);
            if (length < asked * m_U - tiny) {
                EXPECT_LT(nearest(length, length + 0.01 * m_U), clearance) << "shortened to " << length;
            }
            return;
        }
        EXPECT_EQ(lead.Kind, side);
        const double radius = Length(lead.C, joint);
        EXPECT_LE(radius, asked * m_U + tiny);
        EXPECT_LT(Length(lead.C, Along(joint, n, radius)), tiny);
        EXPECT_LT(Length(free, Along(lead.C, t, in ? -radius : radius)), tiny);
    }

    TAppConfig m_Config{std::string()};
    double m_U = 1.0;
    std::vector<TCutLoop> m_Drawn;
};

TEST_F(LeadClearanceTest, LeadsKeepTheToolOutOfThePart)
{
    const std::vector<TPart> parts = Parts();
    for (const TUnit& unit : kUnits) {
        Use(unit);
        for (const TPart& part : parts) {
            const std::vector<TCutLoop> drawn = Scaled(part.Loops, m_U);
            m_Drawn = drawn;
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
                                } else if (!tabs) {
                                    ExpectLead(*plain, *op, side, kind, length, true);
                                    ExpectLead(*plain, *op, side, kind, length, false);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}


// Other roads to a lead at the neck: the chains run the other way, the pass
// starts mid-segment, a rough and a finish pass with stock left on the
// wall (the leads keep the stock too).
TEST_F(LeadClearanceTest, LeadsKeepClearWithReversedChainsMidSegmentStartsAndStock)
{
    struct TCase {
        const char* Name;
        bool Reversed, MidSegment;
        double Stock; // mm
    };
    const TCase cases[] = {{"reversed", true, false, 0.0},
                           {"mid-segment", false, true, 0.0},
                           {"rough and finish, stock 0.3", false, false, 0.3}};
    for (const TUnit& unit : kUnits) {
        Use(unit);
        for (const double w : {kTool, kTool + 0.5}) {
            m_Drawn = Scaled(Neck(w, 1.0), m_U);
            for (const TCase& c : cases) {
                for (const int method : {0, 2}) {
                    for (const int side : {1, -1}) {
                        for (const int kind : {1, 2}) {
                            for (const double length : {2.5, kTool}) {
                                SCOPED_TRACE(std::string(unit.Name) + ", neck " + std::to_string(w) + ", " + c.Name +
                                             ", method " + std::to_string(method) + ", side " + std::to_string(side) +
                                             (kind == 1 ? ", line " : ", arc ") + std::to_string(length));
                                auto op = Contour(m_Drawn, method, side, {kind, length, false});
                                TParametriOperazione& p = *op->Parameters;
                                op->Chains.DirectionReversed = c.Reversed;
                                p.LeadAtMidSegment = c.MidSegment;
                                p.StockXY = c.Stock * m_U;
                                if (c.Stock > 0) {
                                    p.FinishCount = 1;
                                    p.FinishSize = 0.5 * m_U;
                                }
                                if (Calculate(*op))
                                    ExpectClear(m_Drawn, *op, c.Stock);
                                else
                                    EXPECT_EQ(Notifier.Messages().size(), 1u);
                            }
                        }
                    }
                }
            }
        }
    }
}

// Two chambers joined by a neck exactly as wide as the tool, a line lead of
// 2.5: where the pass starts at the neck, its lead would run into the
// neck's wall; it is made shorter, in both units, by both per-chain methods.
TEST_F(LeadClearanceTest, ALeadAtANeckAsWideAsTheToolIsShortened)
{
    int shortened = 0;
    for (const TUnit& unit : kUnits) {
        Use(unit);
        m_Drawn = Scaled(Neck(kTool, 1.0), m_U);
        for (const int method : {0, 2}) {
            SCOPED_TRACE(std::string(unit.Name) + ", method " + std::to_string(method));
            auto plain = Contour(m_Drawn, method, 1, {1, 0.0, false});
            auto op = Contour(m_Drawn, method, 1, {1, 2.5, false});
            ASSERT_TRUE(Calculate(*plain));
            ASSERT_TRUE(Calculate(*op));
            ExpectClear(m_Drawn, *op);
            ExpectLead(*plain, *op, 1, 1, 2.5, true);
            const TCutSeg lead = PathOf(*op->Toolpaths.front()).front();
            if (lead.Kind == 0 && Length(lead.A, lead.B) < 2.5 * m_U - 1e-6)
                ++shortened;
        }
    }
    // The millimetre pass starts at the neck (the inch one elsewhere).
    EXPECT_GE(shortened, 1);
}

// An open chain bent back on itself closer than the tool's width: the pass
// beside its first leg starts nearer its last one than the tool's radius,
// where no lead keeps the tool out of the part and the pass itself would
// cut into it. With a lead asked or without, clipping each chain leaves
// the chain out and names it once with the tool's diameter, and the plate
// beside it is cut; the own engine keeps of the pass what keeps its
// distance. Either way the toolpath keeps clear of both chains. (A lead
// asked used to refuse the whole contour.)
TEST_F(LeadClearanceTest, APassThatStartsInTheWallLeavesItsChainOutWithOrWithoutLeads)
{
    for (const TUnit& unit : kUnits) {
        Use(unit);
        SCOPED_TRACE(unit.Name);
        const double u = m_U;
        const std::vector<TVector2D> hook{
            {60 * u, 0}, {60 * u, 10 * u}, {70 * u, 10 * u}, {70 * u, 2 * u}, {61 * u, 2 * u}};
        std::vector<TCutLoop> drawn = Scaled(Plate(), u);
        drawn.push_back({});
        for (size_t k = 1; k < hook.size(); ++k)
            drawn.back().push_back(Line(hook[k - 1], hook[k]));
        const std::string named = LangFormat(LangText(LangKeys::String::ChainsTooNarrow),
                                             {"2", unit.Millimetres ? "6" : "0.23622"});
        for (const int method : {0, 2}) {
            std::vector<std::string> withoutLeads;
            for (const double length : {0.0, 1.0}) {
                SCOPED_TRACE("method " + std::to_string(method) + ", leads " + std::to_string(length));
                auto op = Contour({}, method, -1, {1, length, false});
                op->Chains.AddChain(ChainOf(drawn.front()));
                op->Chains.AddChain(ChainThrough({hook[0], hook[1], hook[2], hook[3], hook[4]}, false));
                ASSERT_TRUE(Calculate(*op));
                std::vector<std::string> said;
                for (const auto& message : Notifier.Messages())
                    said.push_back(message.Text);
                if (method == 0) {
                    EXPECT_EQ(said, std::vector<std::string>{named});
                } else {
                    EXPECT_TRUE(said.empty() || said == std::vector<std::string>{named});
                }
                if (length == 0.0)
                    withoutLeads = said;
                EXPECT_EQ(said, withoutLeads);
                ExpectClear(drawn, *op);
            }
        }
    }
    // The own engine's refusal of a passage is said once as well (in mm the
    // cross of arms as wide as the tool is one).
    Use(kUnits[0]);
    auto op = Contour(Cross(kTool), 2, 1, {1, 0.0, false});
    EXPECT_FALSE(Calculate(*op));
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangFormat(LangText(LangKeys::String::EngineChainRefused), {"1"}));
}

// A post that writes its coordinates to the given last digit, in force
// while it lives.
class TDigitPost : public TPostInfo {
public:
    explicit TDigitPost(double digit) : m_Digit(digit), m_Previous(SetPostInfo(this)) {}
    ~TDigitPost() override { SetPostInfo(m_Previous); }
    bool OmitZ() const override { return false; }
    bool LPJPost() const override { return false; }
    double HomeX() const override { return 0.0; }
    double HomeZ() const override { return 0.0; }
    std::string PostName() const override { return "digits"; }
    double LastDigit() const override { return m_Digit; }

private:
    double m_Digit;
    TPostInfo* m_Previous;
};

// Under a post that writes three decimals in millimetres and four in
// inches, a line or arc lead asked shorter than the last digit would go
// nowhere as written (an arc read as a full circle): the pass is cut as
// without it. Twice the digit long, it is made as asked.
TEST_F(LeadClearanceTest, ALeadShorterThanTheLastWrittenDigitIsLeftOut)
{
    for (const TUnit& unit : kUnits) {
        Use(unit);
        const double digit = unit.Millimetres ? 0.001 : 0.0001;
        const TDigitPost post(digit);
        m_Drawn = Scaled(Plate(), m_U);
        for (const int method : {0, 2}) {
            auto plain = Contour(m_Drawn, method, -1, {1, 0.0, false});
            ASSERT_TRUE(Calculate(*plain));
            const std::vector<TCutSeg> pass = PathOf(*plain->Toolpaths.front());
            for (const int kind : {1, 2}) {
                for (const double digits : {0.4, 0.99, 2.0}) {
                    SCOPED_TRACE(std::string(unit.Name) + ", method " + std::to_string(method) +
                                 (kind == 1 ? ", line " : ", arc ") + std::to_string(digits) + " digits");
                    // Lengths in the unit: the contour's helper takes mm.
                    auto op = Contour(m_Drawn, method, -1, {kind, digits * digit / m_U, false});
                    ASSERT_TRUE(Calculate(*op));
                    const std::vector<TCutSeg> moves = PathOf(*op->Toolpaths.front());
                    if (digits < 1) {
                        EXPECT_EQ(moves.size(), pass.size());
                        EXPECT_LT(Length(moves.front().A, pass.front().A), 1e-12);
                        EXPECT_LT(Length(moves.back().B, pass.back().B), 1e-12);
                        continue;
                    }
                    ASSERT_EQ(moves.size(), pass.size() + 2);
                    const double along = kind == 1 ? 1.0 : std::sqrt(2.0);
                    EXPECT_NEAR(Length(moves.front().A, moves.front().B), along * digits * digit, 1e-9);
                    EXPECT_NEAR(Length(moves.back().A, moves.back().B), along * digits * digit, 1e-9);
                }
            }
        }
    }
}

} // namespace lead_clearance_test
