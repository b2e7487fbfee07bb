// Break where a line ends on a circle or an arc. Ten thousand lines whose
// end lies exactly on the curve (integer Pythagorean points scaled by
// powers of two, so the test knows the end is on it), at every angle about
// the centre and from every side, centres up to 100,000 from the origin,
// radii from 0.5 to 20,000, with the millimetre and the inch tolerance.
// Each line is broken as drawn; one in five also with its end moved along
// it by half the tolerance (still on the circle within the tolerance), and
// with its end short of the circle by one and a half tolerances (off it).

#include "cad/edit/QV2D_Break.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Line2D.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/AppConfig.h"
#include "tests/cad/EntityEditRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace break_line_end_test {

namespace {

using LD = long double;
constexpr LD kPiL = std::numbers::pi_v<long double>;

struct TLD {
    LD X = 0, Y = 0;
};

TLD L(const TVector2D& v) { return {v.X, v.Y}; }
TLD L(const TPoint2D& p) { return {p.X, p.Y}; }
LD Dist(TLD a, TLD b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// A fixed generator: the same sweep with every compiler and library.
class TSweepRandom {
public:
    uint64_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        return m_State;
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t m_State = 0x9E3779B97F4A7C15ull;
};

// (a, b) with a^2 + b^2 = c^2: the primitive triples up to m = 30 in all
// eight octants, and the four axis directions.
struct TDirection {
    int A, B, C;
};

std::vector<TDirection> Directions()
{
    std::vector<TDirection> d{{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1}};
    for (int m = 2; m <= 30; ++m)
        for (int n = 1; n < m; ++n) {
            if ((m - n) % 2 == 0 || std::gcd(m, n) != 1)
                continue;
            const int a = m * m - n * n, b = 2 * m * n, c = m * m + n * n;
            for (const int sa : {1, -1})
                for (const int sb : {1, -1}) {
                    d.push_back({sa * a, sb * b, c});
                    d.push_back({sa * b, sb * a, c});
                }
        }
    return d;
}

// How the line meets the circle at the end E the test put on it: it comes
// from outside and stops at E, or starts at E and stops inside, or crosses
// the circle and leaves it again at a far crossing.
enum class TRoute { FromOutside, Inside, Across };
// The end as broken: on E, moved half the tolerance along the line (into or
// out of the circle), or short of the circle by 1.5 tolerances.
enum class TEndAt { OnCircle, Within, Short };

struct TCase {
    TVector2D Centre;
    double Radius = 0;
    bool IsArc = false;
    double StartAngle = 0, EndAngle = 0; // the arc's, counter-clockwise
    TVector2D End, Other;                // the line's end at the circle, its other end
    bool EndFirst = false;               // End is the line's control point 0
    bool LineFirst = false;              // the line is picked first
    TRoute Route = TRoute::Inside;
    TEndAt EndAt = TEndAt::OnCircle;
};

std::string Describe(const TCase& c)
{
    std::ostringstream s;
    s.precision(17);
    s << (c.IsArc ? "arc" : "circle") << " centre " << c.Centre.X << ", " << c.Centre.Y << " r " << c.Radius;
    if (c.IsArc)
        s << " angles " << c.StartAngle << " to " << c.EndAngle;
    s << "; line end " << c.End.X << ", " << c.End.Y << " other " << c.Other.X << ", " << c.Other.Y << " route "
      << static_cast<int>(c.Route) << " end " << static_cast<int>(c.EndAt);
    return s.str();
}

// The angle of p about the centre, counter-clockwise from the arc's start,
// in [0, 2 pi).
LD AlongArc(const TCase& c, TLD p)
{
    LD a = std::atan2(p.Y - c.Centre.Y, p.X - c.Centre.X) - c.StartAngle;
    while (a < 0)
        a += 2 * kPiL;
    while (a >= 2 * kPiL)
        a -= 2 * kPiL;
    return a;
}

LD ArcSweepOf(const TCase& c)
{
    return c.IsArc ? AlongArc(c, {c.Centre.X + std::cos(static_cast<LD>(c.EndAngle)),
                                  c.Centre.Y + std::sin(static_cast<LD>(c.EndAngle))})
                   : 2 * kPiL;
}

TLD OnCircleAt(const TCase& c, LD angle)
{
    return {c.Centre.X + c.Radius * std::cos(angle), c.Centre.Y + c.Radius * std::sin(angle)};
}

// What the break must give, worked out from the stored doubles: the points
// where the circle is cut, the points where the line is cut, and the piece
// ends the circle may have besides (its angle-0 point, the arc's ends).
struct TExpected {
    std::vector<TLD> CircleCuts, LineCuts, OtherArcEnds;
    bool Valid = true; // false: a crossing too near an arc end to judge
};

TExpected Expect(const TCase& c, double tol)
{
    TExpected e;
    const TLD end = L(c.End), other = L(c.Other), centre = L(c.Centre);
    const LD length = Dist(end, other);
    const TLD u{(other.X - end.X) / length, (other.Y - end.Y) / length};
    // |end + t u - centre|^2 = r^2: t^2 + 2 p t + q = 0.
    const LD p = u.X * (end.X - centre.X) + u.Y * (end.Y - centre.Y);
    const LD q = Dist(end, centre) * Dist(end, centre) - static_cast<LD>(c.Radius) * c.Radius;
    const LD root = std::sqrt(std::max<LD>(0, p * p - q));
    const LD t1 = -p - root, t2 = -p + root;
    const LD far = std::fabs(t1) < std::fabs(t2) ? t2 : t1; // the crossing away from the end
    if (c.IsArc) {
        e.OtherArcEnds.push_back(OnCircleAt(c, c.StartAngle));
        e.OtherArcEnds.push_back(OnCircleAt(c, c.EndAngle));
    } else {
        e.OtherArcEnds.push_back({centre.X + c.Radius, centre.Y});
    }
    // A cut a hair from an end of the curve (its angle-0 point for a
    // circle) would be judged by the hair: such cases are drawn again.
    const auto onArc = [&](TLD x) {
        for (const TLD& end : e.OtherArcEnds)
            if (Dist(x, end) > 0 && Dist(x, end) < 10 * tol)
                e.Valid = false;
        return !c.IsArc || AlongArc(c, x) <= ArcSweepOf(c);
    };
    if (c.EndAt != TEndAt::Short) {
        // Cut at the line's own end, which the circle takes at its angle.
        const LD k = c.Radius / Dist(end, centre);
        const TLD cut{centre.X + (end.X - centre.X) * k, centre.Y + (end.Y - centre.Y) * k};
        if (onArc(cut))
            e.CircleCuts.push_back(cut);
    }
    if (c.Route == TRoute::Across) {
        const TLD f{end.X + far * u.X, end.Y + far * u.Y};
        if (onArc(f)) {
            e.CircleCuts.push_back(f);
            e.LineCuts.push_back(f);
        }
    }
    return e;
}

// One random line ending on a circle or an arc of the unit's sweep.
TCase MakeCase(TSweepRandom& random, const std::vector<TDirection>& directions, TEndAt endAt, double tol)
{
    TCase c;
    const TDirection d = directions[static_cast<size_t>(random.Below(static_cast<int>(directions.size())))];
    // A power-of-two scale keeps every coordinate exact.
    double scale = 0, radius = 0;
    int k = 0;
    do {
        scale = std::ldexp(1.0, -random.Below(11));
        k = 1 + random.Below(4);
        radius = k * d.C * scale;
    } while (radius < 0.5 || radius > 20000);
    c.Radius = radius;
    c.Centre = {std::ldexp(std::round(random.Uniform(-1e5, 1e5) * 1024), -10),
                std::ldexp(std::round(random.Uniform(-1e5, 1e5) * 1024), -10)};
    const TVector2D e{c.Centre.X + k * d.A * scale, c.Centre.Y + k * d.B * scale};
    const double phi = std::atan2(static_cast<double>(d.B), static_cast<double>(d.A));
    c.IsArc = random.Below(2) == 1;
    if (c.IsArc) {
        c.StartAngle = phi - random.Uniform(0.3, 2.8);
        c.EndAngle = phi + random.Uniform(0.3, 2.8);
    }
    // The line leaves E at up to 80 degrees from the normal, outwards for a
    // line from outside, inwards otherwise.
    c.Route = static_cast<TRoute>(random.Below(3));
    const double beta = random.Uniform(-80, 80) * std::numbers::pi / 180;
    const double normal = c.Route == TRoute::FromOutside ? phi : phi + std::numbers::pi;
    const TVector2D w{std::cos(normal + beta), std::sin(normal + beta)};
    const double chord = 2 * radius * std::cos(beta);
    double length = 0;
    switch (c.Route) {
    case TRoute::FromOutside: length = random.Uniform(0.1, 2) * radius; break;
    case TRoute::Inside: length = random.Uniform(0.1, 0.9) * chord; break;
    case TRoute::Across: length = random.Uniform(1.1, 2) * chord; break;
    }
    c.Other = {e.X + length * w.X, e.Y + length * w.Y};
    c.EndAt = endAt;
    c.End = e;
    if (endAt == TEndAt::Within) {
        const double move = random.Below(2) == 1 ? 0.5 * tol : -0.5 * tol;
        c.End = {e.X + move * w.X, e.Y + move * w.Y};
    } else if (endAt == TEndAt::Short) {
        // Along the line, far enough that the end is 1.5 tolerances from the circle too.
        const double move = 1.5 * tol / std::cos(beta);
        c.End = {e.X + move * w.X, e.Y + move * w.Y};
    }
    c.EndFirst = random.Below(2) == 1;
    c.LineFirst = random.Below(2) == 1;
    return c;
}

struct BreakLineEnd : ::testing::Test, kbtest::TEntityEditRig {
    ~BreakLineEnd() override { BindTolerances(nullptr, nullptr, nullptr); }

    // Breaks the case's pair; the first fault found, or empty.
    std::string Run(const TCase& c, const TExpected& e, double tol)
    {
        Doc.DeleteAllObjects();
        Journal.Clear();
        const TPoint2D centre = Point2D(c.Centre.X, c.Centre.Y);
        const TPoint2D radiusPoint = Point2D(c.Centre.X + c.Radius, c.Centre.Y);
        TObject2D* curve = c.IsArc
                               ? static_cast<TObject2D*>(Add(std::make_unique<TArco2D>(
                                     -1, centre, radiusPoint, c.StartAngle, c.EndAngle)))
                               : Add(std::make_unique<TCerchio2D>(-1, centre, radiusPoint));
        const TPoint2D a = Point2D(c.End.X, c.End.Y), b = Point2D(c.Other.X, c.Other.Y);
        TObject2D* line = Add(c.EndFirst ? std::make_unique<TLine2D>(-1, a, b) : std::make_unique<TLine2D>(-1, b, a));
        HandOver<TQV2D_Break>(c.LineFirst ? std::vector<TObject2D*>{line, curve}
                                          : std::vector<TObject2D*>{curve, line});
        if (e.CircleCuts.empty()) {
            if (!Journal.Steps().empty() || Objects().size() != 2)
                return "broken though the line does not meet the curve";
            return {};
        }
        if (Journal.Steps().size() != 1)
            return "not broken";
        const LD eps = tol / 100;
        std::vector<TLD> arcEnds, lineEnds;
        LD sweep = 0;
        size_t lines = 0;
        for (TObject2D* o : Objects()) {
            if (const auto* arc = dynamic_cast<TArco2D*>(o)) {
                const TArcInfo2D i = arc->GetArcInfo();
                if (Dist(L(i.Centre), L(c.Centre)) > eps || std::fabs(i.Radius - c.Radius) > eps)
                    return "an arc piece off the circle";
                arcEnds.push_back(L(i.StartPoint));
                arcEnds.push_back(L(i.EndPoint));
                sweep += i.Sweep;
            } else if (const auto* l = dynamic_cast<TLine2D*>(o)) {
                ++lines;
                lineEnds.push_back(L(l->Points().Get(0)));
                lineEnds.push_back(L(l->Points().Get(1)));
            }
        }
        const auto near = [eps](TLD p, const std::vector<TLD>& points) {
            return std::any_of(points.begin(), points.end(), [&](TLD q) { return Dist(p, q) <= eps; });
        };
        for (const TLD& cut : e.CircleCuts)
            if (!near(cut, arcEnds))
                return "the curve is not cut at " + std::to_string(static_cast<double>(cut.X)) + ", " +
                       std::to_string(static_cast<double>(cut.Y));
        std::vector<TLD> allowed = e.CircleCuts;
        allowed.insert(allowed.end(), e.OtherArcEnds.begin(), e.OtherArcEnds.end());
        for (const TLD& end : arcEnds)
            if (!near(end, allowed))
                return "the curve is cut elsewhere, at " + std::to_string(static_cast<double>(end.X)) + ", " +
                       std::to_string(static_cast<double>(end.Y));
        if (std::fabs(sweep - ArcSweepOf(c)) > 1e-9)
            return "the pieces do not sweep the curve";
        // The line: one piece more than its crossings, its own two ends kept
        // exactly.
        if (lines != e.LineCuts.size() + 1)
            return std::to_string(lines) + " line pieces";
        for (const TLD& end : {L(c.End), L(c.Other)})
            if (std::none_of(lineEnds.begin(), lineEnds.end(), [&](TLD q) { return q.X == end.X && q.Y == end.Y; }))
                return "the line lost its end " + std::to_string(static_cast<double>(end.X));
        for (const TLD& cut : e.LineCuts)
            if (!near(cut, lineEnds))
                return "the line is not cut at its crossing";
        return {};
    }
};

} // namespace

// Five thousand lines a unit end on the circle; every fifth is broken
// again with its end moved by half the tolerance, and with it short.
TEST_F(BreakLineEnd, ACurveIsCutWhereALineEndsOnItAndNotWhereItEndsShort)
{
    const std::vector<TDirection> directions = Directions();
    constexpr int kLinesPerUnit = 5000;
    constexpr int kMovedEvery = 5;
    const char* const endNames[] = {"on the curve", "half the tolerance along", "short"};
    for (const bool millimetres : {true, false}) {
        double tol = UnitDefaults(millimetres).SystemTol;
        BindTolerances(&tol, nullptr, nullptr);
        TSweepRandom random;
        int checked[3] = {}, faults[3] = {};
        std::string firstFaults;
        for (int n = 0; n < kLinesPerUnit; ++n) {
            for (const TEndAt endAt : {TEndAt::OnCircle, TEndAt::Within, TEndAt::Short}) {
                if (endAt != TEndAt::OnCircle && n % kMovedEvery != 0)
                    continue;
                TCase c;
                TExpected e;
                do {
                    c = MakeCase(random, directions, endAt, tol);
                    e = Expect(c, tol);
                } while (!e.Valid);
                const std::string fault = Run(c, e, tol);
                const auto k = static_cast<size_t>(endAt);
                ++checked[k];
                if (fault.empty())
                    continue;
                if (++faults[k] <= 3)
                    firstFaults += std::string(endNames[k]) + ": " + fault + ": " + Describe(c) + "\n";
            }
        }
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(faults[k], 0) << (millimetres ? "mm, " : "inch, ") << endNames[k] << ", of " << checked[k];
        EXPECT_TRUE(firstFaults.empty()) << firstFaults;
    }
}

} // namespace break_line_end_test
