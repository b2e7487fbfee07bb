// Break, Trim and Fillet where circles and lines cross or touch: at the
// angle-0 point of a circle and at its other quarter points, touching from
// outside and from inside, centres a hair apart, a line just inside, on and
// just outside a tangent; at unit size, far from the origin and a hundred
// times smaller. Every result is measured against the meeting points this
// test works out itself in extended precision.

#include "cad/edit/QV2D_Break.h"
#include "cad/edit/QV2D_Fillet.h"
#include "cad/edit/QV2D_Trim.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Line2D.h"
#include "core/geometry/Tolerance.h"
#include "tests/cad/EntityEditRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace circle_meetings_test {

namespace {

using LD = long double;
constexpr LD kTwoPiL = 2 * std::numbers::pi_v<long double>;

struct TLD {
    LD X = 0, Y = 0;
};

TLD L(const TVector2D& v) { return {v.X, v.Y}; }
LD Dist(TLD a, TLD b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// One place where the two entities meet, as each of them holds it (First on
// the first circle, Second on the second circle or the line): the same point
// for a crossing; for a touch the tolerance accepts, each entity's own point
// (a line's foot point, a circle's point on the centre line or below the
// line).
struct TMeet {
    TLD First, Second;
};

// The second entity: a circle, or a line through two points.
struct TCase {
    const char* Name;
    double X1, Y1, R1; // the first circle
    bool Line;
    double X2, Y2, R2;  // the second circle, or
    double AX, AY, BX, BY; // the line's ends
    double PickAngle1, PickAngle2; // degrees about each circle's centre; the line's pick at BX, BY's side
};

// The scale, the shift and the system tolerance of a family of cases (the
// inch setting's tolerance: the same numbers read as inches).
struct TPlace {
    const char* Name;
    double Scale, ShiftX, Tol;
};

struct TPlaced {
    TVector2D C1, C2, A, B;
    double R1, R2;
    bool Line;
};

TPlaced Place(const TCase& c, const TPlace& p)
{
    const auto at = [&](double x, double y) { return TVector2D{x * p.Scale + p.ShiftX, y * p.Scale}; };
    return TPlaced{at(c.X1, c.Y1), at(c.X2, c.Y2), at(c.AX, c.AY), at(c.BX, c.BY), c.R1 * p.Scale, c.R2 * p.Scale,
                   c.Line};
}

// Where the entities meet, in extended precision from the doubles the
// entities hold, with the documented tolerance rule: centre distance against
// the sum and the difference of the radii (a line: its distance from the
// centre against the radius).
std::vector<TMeet> TrueMeetings(const TPlaced& g, double tol)
{
    const TLD c1 = L(g.C1);
    const LD r1 = g.R1;
    std::vector<TMeet> out;
    if (g.Line) {
        const TLD a = L(g.A), b = L(g.B);
        const LD len = Dist(a, b);
        const TLD u{(b.X - a.X) / len, (b.Y - a.Y) / len};
        const LD t = (c1.X - a.X) * u.X + (c1.Y - a.Y) * u.Y;
        const TLD foot{a.X + t * u.X, a.Y + t * u.Y};
        const LD s = Dist(foot, c1);
        if (std::fabs(s - r1) <= tol) {
            const TLD onCircle{c1.X + (foot.X - c1.X) * r1 / s, c1.Y + (foot.Y - c1.Y) * r1 / s};
            out.push_back({onCircle, foot});
        } else if (s < r1) {
            const LD h = std::sqrt(r1 * r1 - s * s);
            for (const LD k : {h, -h}) {
                const TLD p{foot.X + k * u.X, foot.Y + k * u.Y};
                out.push_back({p, p});
            }
        }
        return out;
    }
    const TLD c2 = L(g.C2);
    const LD r2 = g.R2;
    const LD d = Dist(c1, c2);
    const TLD u{(c2.X - c1.X) / d, (c2.Y - c1.Y) / d};
    const auto along = [](TLD c, TLD dir, LD k) { return TLD{c.X + k * dir.X, c.Y + k * dir.Y}; };
    if (std::fabs(d - (r1 + r2)) <= tol) {
        out.push_back({along(c1, u, r1), along(c2, u, -r2)});
    } else if (std::fabs(d - std::fabs(r1 - r2)) <= tol) {
        if (std::fabs(r1 - r2) > tol) {
            const LD side = r1 > r2 ? 1 : -1;
            out.push_back({along(c1, u, side * r1), along(c2, u, side * r2)});
        }
    } else if (d < r1 + r2 && d > std::fabs(r1 - r2)) {
        const LD x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
        const LD h = std::sqrt(r1 * r1 - x * x);
        const TLD v{-u.Y, u.X};
        for (const LD k : {h, -h}) {
            const TLD p{c1.X + x * u.X + k * v.X, c1.Y + x * u.Y + k * v.Y};
            out.push_back({p, p});
        }
    }
    return out;
}

// The mm cases (the second circle or line listed after the first circle).
const TCase kCases[] = {
    // Crossings on quarter points of either circle.
    {"crossing at 0 and 90 deg of the first", 0, 0, 5, false, 5, 5, 5, 0, 0, 0, 0, 45, 225},
    {"crossing at 180 and 270 deg of the first", 0, 0, 5, false, -5, -5, 5, 0, 0, 0, 0, 225, 45},
    {"crossing at 0 and 270 deg of the second", 0, 0, 5, false, -5, 5, 5, 0, 0, 0, 0, 135, 315},
    // Touching from outside at each quarter point of the first circle.
    {"touching outside at 0 deg", 0, 0, 5, false, 10, 0, 5, 0, 0, 0, 0, 90, 90},
    {"touching outside at 90 deg", 0, 0, 5, false, 0, 10, 5, 0, 0, 0, 0, 180, 180},
    {"touching outside at 180 deg", 0, 0, 5, false, -10, 0, 5, 0, 0, 0, 0, 90, 90},
    {"touching outside at 270 deg", 0, 0, 5, false, 0, -10, 5, 0, 0, 0, 0, 0, 0},
    // Touching from inside, at the angle-0 point of both and at 180 deg.
    {"touching inside at 0 deg", 0, 0, 5, false, 2, 0, 3, 0, 0, 0, 0, 90, 90},
    {"touching inside at 180 deg", 0, 0, 5, false, -2, 0, 3, 0, 0, 0, 0, 90, 90},
    {"smaller first, touching inside", 0, 0, 3, false, -2, 0, 5, 0, 0, 0, 0, 90, 90},
    // Equal circles with centres a hair apart.
    {"centres 0.00005 apart", 0, 0, 5, false, 0.00005, 0, 5, 0, 0, 0, 0, 60, 120},
    {"centres 0.0002 apart", 0, 0, 5, false, 0.0002, 0, 5, 0, 0, 0, 0, 60, 120},
    {"centres 0.001 apart", 0, 0, 5, false, 0.001, 0, 5, 0, 0, 0, 0, 60, 120},
    {"centres 0.009 apart", 0, 0, 5, false, 0.009, 0, 5, 0, 0, 0, 0, 60, 120},
    {"centres 0.1 apart", 0, 0, 5, false, 0.1, 0, 5, 0, 0, 0, 0, 60, 120},
    // A line just inside, on and just outside a tangent, above the circle
    // and at its angle-0 point.
    {"line 0.001 inside the top", 0, 0, 5, true, 0, 0, 0, -10, 4.999, 10, 4.999, 120, 0},
    {"line 0.00005 inside the top", 0, 0, 5, true, 0, 0, 0, -10, 4.99995, 10, 4.99995, 120, 0},
    {"line on the top", 0, 0, 5, true, 0, 0, 0, -10, 5, 10, 5, 120, 0},
    {"line 0.00005 outside the top", 0, 0, 5, true, 0, 0, 0, -10, 5.00005, 10, 5.00005, 120, 0},
    {"line 0.001 outside the top", 0, 0, 5, true, 0, 0, 0, -10, 5.001, 10, 5.001, 120, 0},
    {"line 0.00005 inside the angle-0 point", 0, 0, 5, true, 0, 0, 0, 4.99995, -10, 4.99995, 10, 150, 0},
    {"line on the angle-0 point", 0, 0, 5, true, 0, 0, 0, 5, -10, 5, 10, 150, 0},
    {"line 0.00005 outside the angle-0 point", 0, 0, 5, true, 0, 0, 0, 5.00005, -10, 5.00005, 10, 150, 0},
};

const TPlace kPlaces[] = {{"unit size", 1, 0, 1e-4},
                          {"at X 100,000", 1, 100000, 1e-4},
                          {"at 0.01 scale", 0.01, 0, 1e-4},
                          {"unit size in inches", 1, 0, 5e-6}};

struct TArcRead {
    TLD Centre, Start, End;
    LD Radius, Sweep;
};

TArcRead Read(const TArco2D& arc)
{
    const TArcInfo2D i = arc.GetArcInfo();
    return {L(i.Centre), L(i.StartPoint), L(i.EndPoint), static_cast<LD>(i.Radius), static_cast<LD>(i.Sweep)};
}

struct CircleMeetings : ::testing::Test, kbtest::TEntityEditRig {
    ~CircleMeetings() override { BindTolerances(nullptr, nullptr, nullptr); }
    // The place's tolerance becomes the system tolerance.
    double Use(const TPlace& place)
    {
        m_Tol = place.Tol;
        BindTolerances(&m_Tol, nullptr, nullptr);
        return SystemTol();
    }
    double m_Tol = 1e-4;
    // The first circle, then the second circle or the line.
    std::vector<TObject2D*> Build(const TPlaced& g)
    {
        Doc.DeleteAllObjects();
        Journal.Clear();
        std::vector<TObject2D*> objects;
        objects.push_back(Add(std::make_unique<TCerchio2D>(-1, Point2D(g.C1.X, g.C1.Y),
                                                           Point2D(g.C1.X + g.R1, g.C1.Y))));
        if (g.Line)
            objects.push_back(Add(std::make_unique<TLine2D>(-1, Point2D(g.A.X, g.A.Y), Point2D(g.B.X, g.B.Y))));
        else
            objects.push_back(Add(std::make_unique<TCerchio2D>(-1, Point2D(g.C2.X, g.C2.Y),
                                                               Point2D(g.C2.X + g.R2, g.C2.Y))));
        return objects;
    }
    std::vector<TArco2D*> ArcsAbout(const TVector2D& centre)
    {
        std::vector<TArco2D*> arcs;
        for (TObject2D* o : Objects())
            if (auto* a = dynamic_cast<TArco2D*>(o); a && Dist(L(a->GetArcInfo().Centre), L(centre)) < 1e-12 + 1e-15 * std::fabs(centre.X))
                arcs.push_back(a);
        return arcs;
    }
};

// Whether p is within eps of one of the points.
bool NearOneOf(TLD p, const std::vector<TLD>& points, LD eps)
{
    return std::any_of(points.begin(), points.end(), [&](TLD q) { return Dist(p, q) <= eps; });
}

TLD PickOn(TVector2D c, double r, double degrees)
{
    const LD a = degrees * std::numbers::pi_v<long double> / 180;
    return {c.X + r * std::cos(a), c.Y + r * std::sin(a)};
}

TPoint2D ToPoint(TLD p) { return Point2D(static_cast<double>(p.X), static_cast<double>(p.Y)); }

} // namespace

// Break cuts each entity exactly where the two meet: every piece keeps its
// circle (or line), and the pieces' ends are the meeting points as this
// test computes them, plus the circle's angle-0 point where a circle's
// closed form begins.
TEST_F(CircleMeetings, BreakCutsBothEntitiesAtEveryMeetingPoint)
{
    for (const TPlace& place : kPlaces) {
        const double tol = Use(place);
        for (const TCase& c : kCases) {
            SCOPED_TRACE(std::string(place.Name) + ", " + c.Name);
            const TPlaced g = Place(c, place);
            const std::vector<TMeet> meets = TrueMeetings(g, tol);
            const LD eps = 1e-9L * std::max(g.R1, g.R2);
            const std::vector<TObject2D*> objects = Build(g);
            HandOver<TQV2D_Break>(objects);
            if (meets.empty()) {
                EXPECT_TRUE(Journal.Steps().empty());
                EXPECT_EQ(Objects().size(), 2u);
                continue;
            }
            ASSERT_EQ(Journal.Steps().size(), 1u);
            std::vector<TLD> onFirst, onSecond;
            for (const TMeet& m : meets) {
                onFirst.push_back(m.First);
                onSecond.push_back(m.Second);
            }
            // Each circle: pieces about its centre at its radius, a full turn
            // together, their ends at meeting points or at the angle-0 point.
            const auto checkCircle = [&](TVector2D centre, double r, std::vector<TLD> cuts) {
                const std::vector<TArco2D*> pieces = ArcsAbout(centre);
                ASSERT_FALSE(pieces.empty());
                LD sweep = 0;
                std::vector<TLD> ends;
                for (TArco2D* piece : pieces) {
                    const TArcRead a = Read(*piece);
                    EXPECT_NEAR(static_cast<double>(a.Radius), r, static_cast<double>(eps));
                    EXPECT_NEAR(static_cast<double>(Dist(a.Start, L(centre))), r, static_cast<double>(eps));
                    EXPECT_NEAR(static_cast<double>(Dist(a.End, L(centre))), r, static_cast<double>(eps));
                    sweep += a.Sweep;
                    ends.push_back(a.Start);
                    ends.push_back(a.End);
                }
                EXPECT_NEAR(static_cast<double>(sweep), static_cast<double>(kTwoPiL), 1e-9);
                std::vector<TLD> allowed = cuts;
                allowed.push_back({centre.X + r, centre.Y});
                for (const TLD& e : ends)
                    EXPECT_TRUE(NearOneOf(e, allowed, eps)) << "piece end " << static_cast<double>(e.X) << ", "
                                                            << static_cast<double>(e.Y);
                for (const TLD& cut : cuts)
                    EXPECT_TRUE(NearOneOf(cut, ends, eps)) << "no piece ends at " << static_cast<double>(cut.X)
                                                           << ", " << static_cast<double>(cut.Y);
            };
            checkCircle(g.C1, g.R1, onFirst);
            if (!g.Line) {
                checkCircle(g.C2, g.R2, onSecond);
                continue;
            }
            // The line: pieces end to end from A to B through the meeting
            // points on the line.
            std::vector<TLD> ends;
            size_t lines = 0;
            for (TObject2D* o : Objects()) {
                if (auto* l = dynamic_cast<TLine2D*>(o)) {
                    ++lines;
                    ends.push_back({l->Points().Get(0).X, l->Points().Get(0).Y});
                    ends.push_back({l->Points().Get(1).X, l->Points().Get(1).Y});
                }
            }
            EXPECT_EQ(lines, meets.size() + 1);
            std::vector<TLD> allowed = onSecond;
            allowed.push_back(L(g.A));
            allowed.push_back(L(g.B));
            for (const TLD& e : ends)
                EXPECT_TRUE(NearOneOf(e, allowed, eps));
            for (const TLD& cut : onSecond)
                EXPECT_TRUE(NearOneOf(cut, ends, eps));
        }
    }
}

// Trim ends both entities at one meeting point: each arc keeps its centre
// and radius (a touch is taken on each arc's own circle, the line's foot on
// the line), and pairs that do not meet record no step.
TEST_F(CircleMeetings, TrimEndsBothAtOneMeetingPointAndKeepsEachRadius)
{
    for (const TPlace& place : kPlaces) {
        const double tol = Use(place);
        for (const TCase& c : kCases) {
            SCOPED_TRACE(std::string(place.Name) + ", " + c.Name);
            const TPlaced g = Place(c, place);
            const std::vector<TMeet> meets = TrueMeetings(g, tol);
            const LD eps = 1e-9L * std::max(g.R1, g.R2);
            std::vector<TObject2D*> objects = Build(g);
            const TPickPair picks{ToPoint(PickOn(g.C1, g.R1, c.PickAngle1)),
                                  g.Line ? Point2D(g.B.X, g.B.Y) : ToPoint(PickOn(g.C2, g.R2, c.PickAngle2))};
            ASSERT_TRUE(TrimPair(Doc, objects[0], objects[1], picks));
            if (meets.empty()) {
                EXPECT_TRUE(Journal.Steps().empty());
                continue;
            }
            ASSERT_EQ(Journal.Steps().size(), 1u);
            const std::vector<TArco2D*> first = ArcsAbout(g.C1);
            ASSERT_EQ(first.size(), 1u);
            const TArcRead a1 = Read(*first[0]);
            EXPECT_NEAR(static_cast<double>(a1.Radius), g.R1, static_cast<double>(eps));
            EXPECT_NEAR(static_cast<double>(Dist(a1.Start, L(g.C1))), g.R1, static_cast<double>(eps));
            EXPECT_NEAR(static_cast<double>(Dist(a1.End, L(g.C1))), g.R1, static_cast<double>(eps));
            bool found = false;
            for (const TMeet& m : meets) {
                const bool firstEnds = Dist(a1.Start, m.First) <= eps || Dist(a1.End, m.First) <= eps;
                bool secondEnds = false;
                if (g.Line) {
                    const std::vector<TObject2D*> all = Objects();
                    const auto it = std::find_if(all.begin(), all.end(),
                                                 [](TObject2D* o) { return dynamic_cast<TLine2D*>(o) != nullptr; });
                    ASSERT_NE(it, all.end());
                    const auto* line = static_cast<const TLine2D*>(*it);
                    const TLD p{line->Points().Get(0).X, line->Points().Get(0).Y};
                    const TLD q{line->Points().Get(1).X, line->Points().Get(1).Y};
                    secondEnds = Dist(p, m.Second) <= eps || Dist(q, m.Second) <= eps;
                } else {
                    const std::vector<TArco2D*> second = ArcsAbout(g.C2);
                    ASSERT_EQ(second.size(), 1u);
                    const TArcRead a2 = Read(*second[0]);
                    EXPECT_NEAR(static_cast<double>(a2.Radius), g.R2, static_cast<double>(eps));
                    EXPECT_NEAR(static_cast<double>(Dist(a2.Start, L(g.C2))), g.R2, static_cast<double>(eps));
                    secondEnds = Dist(a2.Start, m.Second) <= eps || Dist(a2.End, m.Second) <= eps;
                }
                found = found || (firstEnds && secondEnds);
            }
            EXPECT_TRUE(found) << "both entities end at one meeting point";
        }
    }
}

// A fillet touches both entities: its centre lies at the fillet radius from
// the line, or at the sum or difference of the radii from each circle's
// centre, and its ends lie on the two entities.
TEST_F(CircleMeetings, FilletTouchesBothEntities)
{
    for (const TPlace& place : kPlaces) {
        const double tol = Use(place);
        for (const TCase& c : kCases) {
            SCOPED_TRACE(std::string(place.Name) + ", " + c.Name);
            const TPlaced g = Place(c, place);
            const double rf = 1.0 * place.Scale;
            const LD eps = 1e-9L * std::max({g.R1, g.R2, rf});
            std::vector<TObject2D*> objects = Build(g);
            const TPickPair picks{ToPoint(PickOn(g.C1, g.R1, c.PickAngle1)),
                                  g.Line ? Point2D(g.B.X, g.B.Y) : ToPoint(PickOn(g.C2, g.R2, c.PickAngle2))};
            FilletRadius = rf;
            ASSERT_TRUE(FilletPair(Doc, objects[0], objects[1], picks, false));
            // Circles that coincide within the tolerance have no fillet.
            const LD d = Dist(L(g.C1), L(g.C2));
            if (!g.Line && std::fabs(d - std::fabs(g.R1 - g.R2)) <= tol && std::fabs(g.R1 - g.R2) <= tol) {
                EXPECT_TRUE(Journal.Steps().empty());
                continue;
            }
            ASSERT_EQ(Journal.Steps().size(), 1u);
            const auto* fillet = dynamic_cast<TArco2D*>(Objects().back());
            ASSERT_NE(fillet, nullptr);
            const TArcRead f = Read(*fillet);
            EXPECT_NEAR(static_cast<double>(f.Radius), rf, static_cast<double>(eps));
            const auto touchesCircle = [&](TVector2D centre, double r) {
                const LD k = Dist(f.Centre, L(centre));
                return std::fabs(k - (r + rf)) <= eps || std::fabs(k - std::fabs(r - rf)) <= eps;
            };
            const auto onCircle = [&](TLD p, TVector2D centre, double r) {
                return std::fabs(Dist(p, L(centre)) - r) <= eps;
            };
            EXPECT_TRUE(touchesCircle(g.C1, g.R1));
            EXPECT_TRUE(onCircle(f.Start, g.C1, g.R1) || onCircle(f.End, g.C1, g.R1));
            if (g.Line) {
                const TLD a = L(g.A), b = L(g.B);
                const auto fromLine = [&](TLD p) {
                    return std::fabs((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / Dist(a, b);
                };
                EXPECT_NEAR(static_cast<double>(fromLine(f.Centre)), rf, static_cast<double>(eps));
                EXPECT_TRUE(fromLine(f.Start) <= eps || fromLine(f.End) <= eps);
            } else {
                EXPECT_TRUE(touchesCircle(g.C2, g.R2));
                EXPECT_TRUE(onCircle(f.Start, g.C2, g.R2) || onCircle(f.End, g.C2, g.R2));
            }
            // The trimmed circles keep their radius.
            for (TArco2D* arc : ArcsAbout(g.C1))
                EXPECT_NEAR(static_cast<double>(Read(*arc).Radius), g.R1, static_cast<double>(eps));
        }
    }
}

} // namespace circle_meetings_test
