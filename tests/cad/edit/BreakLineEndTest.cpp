// Break where a line ends on a circle or an arc. Ten thousand lines whose
// end lies exactly on the curve (integer Pythagorean points scaled by
// powers of two, so the test knows the end is on it), at every angle about
// the centre and from every side, centres up to 100,000 from the origin,
// radii from 0.5 to 20,000, with the millimetre and the inch tolerance.
// Each line is broken as drawn; one in five also with its end moved along
// it by half the tolerance (still on the circle within the tolerance), and
// with its end short of the circle by one and a half tolerances (off it).
// A second sweep puts the end off the other curve by a part of the
// tolerance, measured as its distance from that curve, at angles down to
// half a degree: a line's end off a circle or an arc, an arc's end off a
// line.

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

// How one end meets the other curve in the second sweep.
enum class TEnding { LineOnCircle, LineOnArc, ArcOnLine };

// One case of the second sweep, and what the break must leave, worked out
// by the test from the shapes it drew.
struct TNearCase {
    TEnding Ending = TEnding::LineOnCircle;
    TVector2D Centre;
    double Radius = 0, StartAngle = 0, EndAngle = 0; // the arc's (0, 0 for the circle)
    TVector2D P1, P2;                                // the line
    bool LineFirst = false;
    // Expected: nothing broken, or the line cut at LineCut (when set) and
    // the curve cut at CurveCut.
    bool Broken = false, CutsLine = false, CutsCurve = false;
    TLD LineCut, CurveCut;
    std::string Text;
};

TLD Unit(LD angle) { return {std::cos(angle), std::sin(angle)}; }
TLD Plus(TLD p, TLD d, LD k) { return {p.X + k * d.X, p.Y + k * d.Y}; }
TVector2D D(TLD p) { return {static_cast<double>(p.X), static_cast<double>(p.Y)}; }

// The crossing of the line through p along u with the circle nearest to p.
TLD NearCrossing(TLD p, TLD u, TLD centre, LD r)
{
    const LD b = u.X * (p.X - centre.X) + u.Y * (p.Y - centre.Y);
    const LD q = Dist(p, centre) * Dist(p, centre) - r * r;
    const LD root = std::sqrt(std::max<LD>(0, b * b - q));
    const LD t1 = -b - root, t2 = -b + root;
    return Plus(p, u, std::fabs(t1) < std::fabs(t2) ? t1 : t2);
}

// k: the end's distance from the other curve in tolerances, positive on the
// side the rest of that end's entity lies (short of the other curve),
// negative past it (so the two cross).
TNearCase MakeNearCase(TSweepRandom& random, TEnding ending, double k, double tol)
{
    TNearCase c;
    c.Ending = ending;
    const LD alpha = random.Uniform(0.5, 90) * kPiL / 180;
    const LD sinA = std::sin(alpha);
    // A radius large enough that the pieces near the meeting keep clear of
    // the line's second crossing with the circle.
    const double least = std::max(0.5, 20 * tol / static_cast<double>(sinA * sinA));
    c.Radius = std::exp(random.Uniform(std::log(least), std::log(20000.0)));
    c.Centre = {random.Uniform(-1e5, 1e5), random.Uniform(-1e5, 1e5)};
    const LD r = c.Radius;
    const TLD centre = L(c.Centre);
    const LD phi = random.Uniform(0, 2 * std::numbers::pi);
    const TLD out = Unit(phi);
    const LD side = random.Below(2) == 1 ? 1 : -1;
    const LD off = static_cast<LD>(k) * tol;
    const LD reach = std::min<LD>(r * sinA, r); // the second crossing lies twice as far
    if (ending != TEnding::ArcOnLine) {
        // From outside (side 1) or from inside, at alpha to the tangent.
        const TLD along = Unit(phi + (random.Below(2) == 1 ? kPiL / 2 : -kPiL / 2));
        const TLD dir{std::cos(alpha) * along.X + side * sinA * out.X, std::cos(alpha) * along.Y + side * sinA * out.Y};
        const TLD e = Plus(centre, out, r + side * off);
        const TLD o = Plus(e, dir, static_cast<LD>(random.Uniform(0.3, 0.9)) * reach);
        const bool endFirst = random.Below(2) == 1;
        c.P1 = D(endFirst ? e : o);
        c.P2 = D(endFirst ? o : e);
        if (ending == TEnding::LineOnArc) {
            c.StartAngle = static_cast<double>(phi) - random.Uniform(0.3, 2.8);
            c.EndAngle = static_cast<double>(phi) + random.Uniform(0.3, 2.8);
        }
        c.Broken = std::fabs(k) < 1 || k < 0;
        c.CutsLine = std::fabs(k) >= 1 && k < 0;
        c.CutsCurve = c.Broken;
        c.CurveCut = c.CutsLine ? NearCrossing(e, dir, centre, r) : Plus(centre, out, r);
        c.LineCut = c.CurveCut;
    } else {
        // The arc comes to its end A along t; the line crosses t at alpha
        // and passes off A by |off|.
        const bool atEnd = random.Below(2) == 1;
        const double span = random.Uniform(0.3, 2.8);
        c.StartAngle = static_cast<double>(phi) - (atEnd ? span : 0.0);
        c.EndAngle = static_cast<double>(phi) + (atEnd ? 0.0 : span);
        const TLD a = Plus(centre, out, r);
        const TLD t = Unit(phi + (atEnd ? kPiL / 2 : -kPiL / 2));
        const TLD u = Unit(std::atan2(t.Y, t.X) + side * alpha);
        TLD n{-u.Y, u.X};
        if (n.X * t.X + n.Y * t.Y < 0)
            n = {-n.X, -n.Y};
        // Positive k: A short of the line.
        const TLD foot = Plus(a, n, off);
        c.P1 = D(Plus(foot, u, -static_cast<LD>(random.Uniform(0.3, 0.9)) * reach));
        c.P2 = D(Plus(foot, u, static_cast<LD>(random.Uniform(0.3, 0.9)) * reach));
        c.Broken = std::fabs(k) < 1 || k < 0;
        c.CutsLine = c.Broken;
        c.CutsCurve = std::fabs(k) >= 1 && k < 0;
        c.LineCut = std::fabs(k) < 1 ? foot : NearCrossing(foot, u, centre, r);
        c.CurveCut = std::fabs(k) < 1 ? a : c.LineCut; // an end of its own, or the crossing
    }
    c.LineFirst = random.Below(2) == 1;
    std::ostringstream s;
    s.precision(17);
    s << "ending " << static_cast<int>(ending) << " k " << k << " angle " << static_cast<double>(alpha * 180 / kPiL)
      << " side " << static_cast<double>(side) << " centre " << c.Centre.X << ", " << c.Centre.Y << " r "
      << c.Radius << " angles " << c.StartAngle << ", " << c.EndAngle << " line " << c.P1.X << ", " << c.P1.Y
      << " to " << c.P2.X << ", " << c.P2.Y;
    c.Text = s.str();
    return c;
}

struct BreakLineEnd : ::testing::Test, kbtest::TEntityEditRig {
    ~BreakLineEnd() override { BindTolerances(nullptr, nullptr, nullptr); }

    // Breaks the pair of the second sweep as drawn; the first fault found,
    // or empty.
    std::string RunNear(const TNearCase& c, double tol)
    {
        Doc.DeleteAllObjects();
        Journal.Clear();
        const TPoint2D centre = Point2D(c.Centre.X, c.Centre.Y);
        const TPoint2D radiusPoint = Point2D(c.Centre.X + c.Radius, c.Centre.Y);
        const bool circle = c.Ending == TEnding::LineOnCircle;
        TObject2D* curve = nullptr;
        if (circle)
            curve = Add(std::make_unique<TCerchio2D>(-1, centre, radiusPoint));
        else
            curve = Add(std::make_unique<TArco2D>(-1, centre, radiusPoint, c.StartAngle, c.EndAngle));
        TObject2D* line = Add(std::make_unique<TLine2D>(-1, Point2D(c.P1.X, c.P1.Y), Point2D(c.P2.X, c.P2.Y)));
        HandOver<TQV2D_Break>(c.LineFirst ? std::vector<TObject2D*>{line, curve}
                                          : std::vector<TObject2D*>{curve, line});
        if (!c.Broken)
            return Journal.Steps().empty() && Objects().size() == 2 ? "" : "broken though nothing meets";
        if (Journal.Steps().size() != 1)
            return "not broken";

        const LD eps = tol / 100;
        const TLD middle = L(c.Centre);
        const LD r = c.Radius;
        // The curve's own piece ends: the circle's angle-0 point, the arc's ends.
        std::vector<TLD> own;
        if (circle)
            own.push_back({middle.X + r, middle.Y});
        else
            for (const double a : {c.StartAngle, c.EndAngle})
                own.push_back(Plus(middle, Unit(a), r));
        const LD sweep = circle ? 2 * kPiL : std::fmod(c.EndAngle - c.StartAngle + 4 * kPiL, 2 * kPiL);
        std::vector<TLD> arcEnds, lineEnds;
        LD sweeps = 0;
        size_t arcs = 0, lines = 0;
        const TLD p1 = L(c.P1), p2 = L(c.P2);
        const auto offLine = [&](TLD p) {
            return std::fabs((p2.X - p1.X) * (p.Y - p1.Y) - (p2.Y - p1.Y) * (p.X - p1.X)) / Dist(p1, p2);
        };
        for (TObject2D* o : Objects()) {
            if (const auto* arc = dynamic_cast<TArco2D*>(o)) {
                ++arcs;
                const TArcInfo2D i = arc->GetArcInfo();
                if (Dist(L(i.Centre), middle) > eps || std::fabs(i.Radius - r) > eps)
                    return "an arc piece of another circle";
                for (const TLD end : {L(i.StartPoint), L(i.EndPoint)}) {
                    if (std::fabs(Dist(end, middle) - r) > eps)
                        return "an arc piece ends off the circle";
                    arcEnds.push_back(end);
                }
                if (i.Sweep * r <= tol)
                    return "an arc stub";
                sweeps += i.Sweep;
            } else if (const auto* l = dynamic_cast<TLine2D*>(o)) {
                ++lines;
                const TLD a = L(l->Points().Get(0)), b = L(l->Points().Get(1));
                if (offLine(a) > eps || offLine(b) > eps)
                    return "a line piece off the line";
                if (Dist(a, b) <= tol)
                    return "a line stub";
                lineEnds.push_back(a);
                lineEnds.push_back(b);
            }
        }
        if (arcs != (c.CutsCurve ? 2u : 1u) || lines != (c.CutsLine ? 2u : 1u))
            return std::to_string(arcs) + " arc pieces and " + std::to_string(lines) + " line pieces";
        const auto count = [eps](TLD p, const std::vector<TLD>& points) {
            return std::count_if(points.begin(), points.end(), [&](TLD q) { return Dist(p, q) <= eps; });
        };
        std::vector<TLD> allowed = own;
        if (c.CutsCurve) {
            if (count(c.CurveCut, arcEnds) != 2)
                return "the curve is not cut at its point nearest the end";
            allowed.push_back(c.CurveCut);
        }
        for (const TLD& end : arcEnds)
            if (count(end, allowed) == 0)
                return "the curve is cut elsewhere";
        if (std::fabs(sweeps - sweep) > 1e-9)
            return "the pieces do not sweep the curve";
        for (const TLD& end : {p1, p2})
            if (std::none_of(lineEnds.begin(), lineEnds.end(), [&](TLD q) { return q.X == end.X && q.Y == end.Y; }))
                return "the line lost an end";
        if (c.CutsLine && count(c.LineCut, lineEnds) != 2)
            return "the line is not cut where expected";
        return {};
    }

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

// A line's end off a circle or an arc, or an arc's end off a line, by 0,
// 0.5 and 0.9 tolerances on either side, at angles from half a degree to a
// right angle, radii to 20,000 and positions to 100,000, in both units. The
// end stays as drawn and the other curve is cut at its point nearest the
// end, with no stub; 1.1 tolerances short cuts nothing, 1.1 past is a
// crossing cut on both. Every piece is checked against the shapes drawn:
// arcs on the circle, ends at the expected cuts, the count of pieces.
TEST_F(BreakLineEnd, AnEndWithinTheToleranceCutsTheOtherCurveAtItsNearestPointWhateverTheAngle)
{
    constexpr int kCasesEach = 100;
    for (const bool millimetres : {true, false}) {
        // The tolerance the settings hold for the unit, as the program reads it.
        Config.SetUnit(millimetres);
        const double tol = SystemTol();
        ASSERT_EQ(tol, UnitDefaults(millimetres).SystemTol);
        TSweepRandom random;
        int faults = 0, checked = 0;
        std::string firstFaults;
        for (const TEnding ending : {TEnding::LineOnCircle, TEnding::LineOnArc, TEnding::ArcOnLine}) {
            for (const double k : {0.0, 0.5, -0.5, 0.9, -0.9, 1.1, -1.1}) {
                for (int i = 0; i < kCasesEach; ++i) {
                    TNearCase c;
                    do {
                        c = MakeNearCase(random, ending, k, tol);
                        // A cut a hair from the circle's angle-0 point is drawn again.
                    } while (ending == TEnding::LineOnCircle &&
                             Dist(c.CurveCut, {c.Centre.X + c.Radius, c.Centre.Y}) < 10 * tol);
                    const std::string fault = RunNear(c, tol);
                    ++checked;
                    if (!fault.empty() && ++faults <= 5)
                        firstFaults += fault + ": " + c.Text + "\n";
                }
            }
        }
        EXPECT_EQ(faults, 0) << (millimetres ? "mm" : "inch") << ", of " << checked << "\n" << firstFaults;
    }
}

// A large circle cut a short arc from its angle-0 point, on either side of
// it: each piece is as long as the line's end puts it, though its angle is
// well under the tolerance read as radians.
TEST_F(BreakLineEnd, ALargeCircleIsCutAShortArcFromItsAngleZeroPoint)
{
    for (const bool millimetres : {true, false}) {
        Config.SetUnit(millimetres);
        const double tol = SystemTol();
        const double r = 20000;
        const TVector2D centre{-60000, 90000};
        for (const double arcLength : {1.0, -1.0, 100 * tol, -100 * tol}) {
            SCOPED_TRACE(std::to_string(arcLength) + (millimetres ? " mm" : " inch"));
            Doc.DeleteAllObjects();
            Journal.Clear();
            const double a = arcLength / r;
            const TVector2D end{centre.X + r * std::cos(a), centre.Y + r * std::sin(a)};
            TObject2D* circle = Add(std::make_unique<TCerchio2D>(-1, Point2D(centre.X, centre.Y),
                                                                 Point2D(centre.X + r, centre.Y)));
            TObject2D* line = Add(std::make_unique<TLine2D>(
                -1, Point2D(end.X, end.Y), Point2D(end.X + 50 * std::cos(a), end.Y + 50 * std::sin(a))));
            HandOver<TQV2D_Break>({line, circle});
            ASSERT_EQ(Journal.Steps().size(), 1u);
            std::vector<LD> lengths;
            for (TObject2D* o : Objects())
                if (const auto* arc = dynamic_cast<TArco2D*>(o)) {
                    const TArcInfo2D i = arc->GetArcInfo();
                    EXPECT_NEAR(i.Radius, r, tol / 100);
                    lengths.push_back(static_cast<LD>(i.Sweep) * r);
                }
            ASSERT_EQ(lengths.size(), 2u);
            std::sort(lengths.begin(), lengths.end());
            EXPECT_NEAR(static_cast<double>(lengths[0]), std::fabs(arcLength), tol / 100);
            EXPECT_NEAR(static_cast<double>(lengths[1]), 2 * std::numbers::pi * r - std::fabs(arcLength), tol / 100);
        }
    }
}

// A line passing a circle within the tolerance of its tangent, on either
// side, is cut once, at the touch, and the circle once, at its point nearest
// the line; a line that stops within the touch is not cut and cuts the
// circle at its end's nearest point.
TEST_F(BreakLineEnd, ANearTangentLineIsCutOnceAtTheTouch)
{
    for (const bool millimetres : {true, false}) {
        Config.SetUnit(millimetres);
        const double tol = SystemTol();
        for (const double r : {1.0, 20000.0}) {
            for (const double k : {-0.9, -0.5, 0.0, 0.5, 0.9}) {
                for (const bool stops : {false, true}) {
                    SCOPED_TRACE(std::to_string(r) + " off " + std::to_string(k) + (stops ? " stops" : "") +
                                 (millimetres ? " mm" : " inch"));
                    Doc.DeleteAllObjects();
                    Journal.Clear();
                    const TVector2D centre{70000, -90000};
                    const double y = centre.Y + r + k * tol;
                    // Stopping 0.05 tolerances farther out than the touch.
                    const double endX = stops ? centre.X + std::sqrt(0.1 * r * tol) : centre.X + 2 * r;
                    TObject2D* circle = Add(std::make_unique<TCerchio2D>(-1, Point2D(centre.X, centre.Y),
                                                                         Point2D(centre.X + r, centre.Y)));
                    TObject2D* line =
                        Add(std::make_unique<TLine2D>(-1, Point2D(centre.X - 2 * r, y), Point2D(endX, y)));
                    HandOver<TQV2D_Break>({circle, line});
                    ASSERT_EQ(Journal.Steps().size(), 1u);
                    std::vector<TLD> arcEnds, lineEnds;
                    for (TObject2D* o : Objects()) {
                        if (const auto* arc = dynamic_cast<TArco2D*>(o)) {
                            const TArcInfo2D i = arc->GetArcInfo();
                            EXPECT_NEAR(i.Radius, r, tol / 100);
                            arcEnds.push_back(L(i.StartPoint));
                            arcEnds.push_back(L(i.EndPoint));
                        } else if (const auto* l = dynamic_cast<TLine2D*>(o)) {
                            lineEnds.push_back(L(l->Points().Get(0)));
                            lineEnds.push_back(L(l->Points().Get(1)));
                        }
                    }
                    ASSERT_EQ(arcEnds.size(), 4u);
                    ASSERT_EQ(lineEnds.size(), stops ? 2u : 4u);
                    // The circle's cut: its point nearest the touch, or the end.
                    const TLD at = stops ? TLD{endX, y} : TLD{centre.X, y};
                    const LD d = Dist(at, L(centre));
                    const TLD cut{centre.X + (at.X - centre.X) * r / d, centre.Y + (at.Y - centre.Y) * r / d};
                    const auto near = [&](TLD p, const std::vector<TLD>& points) {
                        return std::count_if(points.begin(), points.end(),
                                             [&](TLD q) { return Dist(p, q) <= tol / 100; });
                    };
                    EXPECT_EQ(near(cut, arcEnds), 2);
                    EXPECT_EQ(near({centre.X + r, centre.Y}, arcEnds), 2);
                    if (!stops) {
                        EXPECT_EQ(near({centre.X, y}, lineEnds), 2);
                    }
                }
            }
        }
    }
}

} // namespace break_line_end_test
