#include "core/geometry/ArcIntersections.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace arc_intersections_test {

namespace {

constexpr double kPi = 3.141592653589793;

class ArcIntersections : public ::testing::Test {
protected:
    void SetUp() override { BindTolerances(&m_SystemTol, nullptr, nullptr); }
    void TearDown() override { BindTolerances(nullptr, nullptr, nullptr); }
    double m_SystemTol = 1e-4;
};

TVector2D V(double x, double y) { return {x, y}; }

// The system tolerance (millimetres, then inches, the same numbers read as
// inches) and a shift along X of the cases.
struct TRun {
    double Tol, Shift;
};
constexpr TRun kRuns[] = {{1e-4, 0.0}, {1e-4, 100000.0}, {5e-6, 0.0}, {5e-6, 100000.0}};

// The counter-clockwise arc about c of radius r from angle a1 to a2.
TArcInfo2D Arc(TVector2D c, double r, double a1, double a2)
{
    TArcInfo2D a;
    a.Centre = c;
    a.Radius = r;
    a.StartAngle = a1;
    a.EndAngle = a2;
    a.StartPoint = V(c.X + r * std::cos(a1), c.Y + r * std::sin(a1));
    a.EndPoint = V(c.X + r * std::cos(a2), c.Y + r * std::sin(a2));
    return a;
}

TArcInfo2D Circle(TVector2D c, double r) { return Arc(c, r, 0, 0); }

void ExpectPoints(const std::vector<TVector2D>& got, const std::vector<TVector2D>& expected, double tol = 1e-9)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].X, expected[i].X, tol) << "point " << i;
        EXPECT_NEAR(got[i].Y, expected[i].Y, tol) << "point " << i;
    }
}

} // namespace

TEST_F(ArcIntersections, OnArcTestIsTheRightSideOfTheChord)
{
    const TArcInfo2D upper = Arc(V(0, 0), 10, 0, kPi);
    EXPECT_TRUE(IsOnArc(upper, V(0, 10)));
    EXPECT_FALSE(IsOnArc(upper, V(0, -10)));
    // More than half a turn: three quarters from 0 to 3 pi / 2.
    const TArcInfo2D major = Arc(V(0, 0), 10, 0, 1.5 * kPi);
    EXPECT_TRUE(IsOnArc(major, V(-10, 0)));
    EXPECT_TRUE(IsOnArc(major, V(0, 10)));
    EXPECT_FALSE(IsOnArc(major, V(7.07, -7.07)));
    // A full circle takes every point.
    EXPECT_TRUE(IsOnArc(Circle(V(0, 0), 10), V(3, -9.5)));
}

TEST_F(ArcIntersections, LineAndArc)
{
    const TArcInfo2D upper = Arc(V(0, 0), 10, 0, kPi);
    struct TCase {
        const char* name;
        TVector2D p1, p2;
        bool segmentOnly;
        std::vector<TVector2D> expected;
    };
    const TCase cases[] = {
        // The segment's end point counts: the projection test is inclusive.
        {"segment ends on the arc", V(0, 6), V(8, 6), true, {V(8, 6)}},
        // A crossing within the tolerance of an end, on either side of it,
        // is that end; one more than the tolerance away is not on the segment.
        {"ending 0.00005 short of the arc", V(0, 6), V(7.99995, 6), true, {V(7.99995, 6)}},
        {"ending 0.00005 beyond the arc", V(0, 6), V(8.00005, 6), true, {V(8.00005, 6)}},
        {"starting 0.00005 short of the arc", V(7.99995, 6), V(20, 6), true, {V(7.99995, 6)}},
        {"ending 0.00015 short of the arc", V(0, 6), V(7.99985, 6), true, {}},
        {"secant segment", V(-20, 6), V(20, 6), true, {V(8, 6), V(-8, 6)}},
        {"secant, only one side on the arc", V(6, -20), V(6, 20), true, {V(6, 8)}},
        {"reversed direction keeps the order along the line", V(20, 6), V(-20, 6), true, {V(-8, 6), V(8, 6)}},
        {"tangent", V(-5, 10), V(5, 10), true, {V(0, 10)}},
        {"tangent within the tolerance", V(-5, 10.00005), V(5, 10.00005), true, {V(0, 10.00005)}},
        {"just missing", V(-5, 10.001), V(5, 10.001), true, {}},
        {"short segment inside the circle", V(-2, 6), V(2, 6), true, {}},
        {"the same as an infinite line", V(-2, 6), V(2, 6), false, {V(8, 6), V(-8, 6)}},
        {"below the arc", V(-20, -6), V(20, -6), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVector2D> list;
        IntersectLineWithArc(c.p1, c.p2, upper, c.segmentOnly, list);
        ExpectPoints(list, c.expected);
    }
    // Results are appended to what the list holds.
    std::vector<TVector2D> list{V(99, 99)};
    IntersectLineWithArc(V(0, 6), V(8, 6), Arc(V(5, 5), 10, 0, kPi), false, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].X, 99.0);
}

// An end of a segment, or of an arc, lying off the other curve by a part of
// the tolerance, the curves meeting at angles from half a degree to a right
// angle, coming from either side, in both units and 100,000 from the origin.
// The end within the tolerance cuts only the other curve, at that curve's
// point nearest the end; 1.1 tolerances short cuts nothing; 1.1 tolerances
// beyond is a crossing, cut on both where the test's own line and circle
// meet.
TEST_F(ArcIntersections, AnEndWithinTheToleranceOfTheOtherCurveCutsItAtItsNearestPoint)
{
    const double r = 10, phi = 1.2; // the meeting point's angle about the centre
    for (const auto& [unitTol, shift] : kRuns) {
        m_SystemTol = unitTol;
        const double tol = unitTol;
        const TVector2D c = V(shift, -shift / 3);
        const TVector2D out = V(std::cos(phi), std::sin(phi)), along = V(-out.Y, out.X);
        const auto at = [](TVector2D p, TVector2D d, double k) { return V(p.X + k * d.X, p.Y + k * d.Y); };
        const TVector2D onCircle = at(c, out, r);
        const double eps = 1e-9 * (1 + shift);
        const auto offCircle = [&](TVector2D p) { return std::fabs(std::hypot(p.X - c.X, p.Y - c.Y) - r); };
        for (const double degrees : {0.5, 1.0, 5.0, 30.0, 60.0, 90.0}) {
            const double alpha = degrees * kPi / 180;
            const double reach = std::min(5.0, r * std::sin(alpha)); // short of a second crossing
            for (const double side : {1.0, -1.0}) {
                for (const double k : {0.0, 0.5, -0.5, 0.9, -0.9, 1.1, -1.1}) {
                    SCOPED_TRACE("tol " + std::to_string(tol) + " shift " + std::to_string(shift) + " angle " +
                                 std::to_string(degrees) + " side " + std::to_string(side) + " off " +
                                 std::to_string(k));
                    const double off = k * tol; // > 0: on the side the other part comes from
                    // A segment ending at E, off the circle by |off|, coming
                    // from outside (side 1) or inside at alpha to the tangent.
                    const TVector2D e = at(c, out, r + side * off);
                    const TVector2D dir = V(std::cos(alpha) * along.X + side * std::sin(alpha) * out.X,
                                            std::cos(alpha) * along.Y + side * std::sin(alpha) * out.Y);
                    const TVector2D o = at(e, dir, reach);
                    for (const bool endFirst : {true, false}) {
                        std::vector<TSegmentArcMeeting> m;
                        MeetSegmentArc(endFirst ? e : o, endFirst ? o : e, Arc(c, r, 0, kPi), m);
                        if (std::fabs(k) < 1) {
                            ASSERT_EQ(m.size(), 1u);
                            EXPECT_FALSE(m[0].CutsLine);
                            EXPECT_TRUE(m[0].CutsArc);
                            EXPECT_TRUE(m[0].OnLine.X == e.X && m[0].OnLine.Y == e.Y);
                            EXPECT_NEAR(m[0].OnArc.X, onCircle.X, eps);
                            EXPECT_NEAR(m[0].OnArc.Y, onCircle.Y, eps);
                        } else if (k > 0) {
                            EXPECT_TRUE(m.empty());
                        } else {
                            // The crossing: on the circle and on the line,
                            // farther than the tolerance from E.
                            ASSERT_EQ(m.size(), 1u);
                            EXPECT_TRUE(m[0].CutsLine && m[0].CutsArc);
                            const TVector2D x = m[0].OnLine;
                            EXPECT_LE(offCircle(x), eps);
                            EXPECT_LE(std::fabs(CrossProduct2D(dir, SubtractVectors2D(x, e))), eps);
                            EXPECT_GT(std::hypot(x.X - e.X, x.Y - e.Y), tol);
                        }
                    }
                    // An arc ending at the circle's point, coming to it in the
                    // direction T (ending counter-clockwise, or starting), and
                    // a segment at alpha to T passing off its end by |off|:
                    // off > 0, the arc's end lies beyond the line.
                    for (const bool arcEnd : {true, false}) {
                        const TArcInfo2D arc = arcEnd ? Arc(c, r, phi - 1, phi) : Arc(c, r, phi, phi + 1);
                        const TVector2D a = arcEnd ? arc.EndPoint : arc.StartPoint;
                        const TVector2D t = arcEnd ? along : V(-along.X, -along.Y);
                        const TVector2D u = V(std::cos(alpha) * t.X - side * std::sin(alpha) * t.Y,
                                              std::cos(alpha) * t.Y + side * std::sin(alpha) * t.X);
                        TVector2D n = V(-u.Y, u.X);
                        if (DotProduct2D(n, t) < 0)
                            n = V(-n.X, -n.Y);
                        const TVector2D foot = at(a, n, -off);
                        std::vector<TSegmentArcMeeting> m;
                        MeetSegmentArc(at(foot, u, -reach), at(foot, u, reach), arc, m);
                        if (std::fabs(k) < 1) {
                            ASSERT_EQ(m.size(), 1u);
                            EXPECT_TRUE(m[0].CutsLine);
                            EXPECT_FALSE(m[0].CutsArc);
                            EXPECT_TRUE(m[0].OnArc.X == a.X && m[0].OnArc.Y == a.Y);
                            EXPECT_NEAR(m[0].OnLine.X, foot.X, eps);
                            EXPECT_NEAR(m[0].OnLine.Y, foot.Y, eps);
                        } else if (k < 0) {
                            EXPECT_TRUE(m.empty());
                        } else {
                            ASSERT_EQ(m.size(), 1u);
                            EXPECT_TRUE(m[0].CutsLine && m[0].CutsArc);
                            const TVector2D x = m[0].OnArc;
                            EXPECT_LE(offCircle(x), eps);
                            EXPECT_LE(std::fabs(CrossProduct2D(u, SubtractVectors2D(x, foot))), eps);
                            EXPECT_GT(std::hypot(x.X - a.X, x.Y - a.Y), tol);
                        }
                    }
                }
            }
        }
    }
}

// Where the segment and the arc end together, nothing is cut; a line that
// passes a near tangent is cut once at the touch, and once at its end's
// nearest point when it stops within the touch.
TEST_F(ArcIntersections, SegmentArcMeetingsAtSharedEndsAndNearTangents)
{
    for (const auto& [unitTol, shift] : kRuns) {
        m_SystemTol = unitTol;
        const double tol = unitTol;
        SCOPED_TRACE("tol " + std::to_string(tol) + " shift " + std::to_string(shift));
        const TVector2D c = V(shift, 0);
        const TArcInfo2D upper = Arc(c, 10, 0, kPi);
        std::vector<TSegmentArcMeeting> m;
        // Ending on the arc's end, at a right angle and at half a degree,
        // and half a tolerance off it.
        for (const double degrees : {90.0, 0.5}) {
            const double a = degrees * kPi / 180;
            const TVector2D end = V(c.X + 10 + 0.5 * tol, 0.5 * tol);
            m.clear();
            MeetSegmentArc(V(end.X + 3 * std::sin(a), end.Y - 3 * std::cos(a)), end, upper, m);
            EXPECT_TRUE(m.empty()) << degrees;
        }
        // A tangent at the top within the tolerance either way.
        for (const double off : {0.9 * tol, 0.0, -0.9 * tol}) {
            m.clear();
            MeetSegmentArc(V(c.X - 4, 10 + off), V(c.X + 4, 10 + off), upper, m);
            ASSERT_EQ(m.size(), 1u);
            EXPECT_TRUE(m[0].CutsLine && m[0].CutsArc);
            EXPECT_NEAR(m[0].OnLine.X, c.X, 1e-9 * (1 + shift));
            EXPECT_DOUBLE_EQ(m[0].OnLine.Y, 10 + off);
            EXPECT_NEAR(m[0].OnArc.Y, 10, 1e-12);
            // Stopping a little past the touch: one cut, at its end.
            m.clear();
            const TVector2D end = V(c.X + std::sqrt(10 * 0.1 * tol), 10 + off); // 0.05 tol farther out
            MeetSegmentArc(V(c.X - 4, 10 + off), end, upper, m);
            ASSERT_EQ(m.size(), 1u);
            EXPECT_FALSE(m[0].CutsLine);
            EXPECT_TRUE(m[0].OnLine.X == end.X && m[0].OnLine.Y == end.Y);
            EXPECT_NEAR(std::hypot(m[0].OnArc.X - c.X, m[0].OnArc.Y), 10, 1e-9);
            EXPECT_NEAR(std::atan2(m[0].OnArc.Y, m[0].OnArc.X - c.X), std::atan2(end.Y, end.X - c.X), 1e-12);
        }
        // Across the whole circle: two crossings; equal ends: nothing.
        m.clear();
        MeetSegmentArc(V(c.X - 20, 6), V(c.X + 20, 6), upper, m);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_NEAR(m[0].OnLine.X, c.X + 8, 1e-9 * (1 + shift));
        EXPECT_NEAR(m[1].OnLine.X, c.X - 8, 1e-9 * (1 + shift));
        m.clear();
        MeetSegmentArc(V(c.X, 10), V(c.X, 10), upper, m);
        EXPECT_TRUE(m.empty());
    }
}

TEST_F(ArcIntersections, CirclesAndArcs)
{
    struct TCase {
        const char* name;
        TArcInfo2D a, b;
        bool arcsOnly;
        std::vector<TVector2D> expected;
    };
    const TCase cases[] = {
        {"secant", Circle(V(0, 0), 5), Circle(V(8, 0), 5), false, {V(4, 3), V(4, -3)}},
        {"secant, turned", Circle(V(1, 1), 5), Circle(V(1, 9), 5), false, {V(-2, 5), V(4, 5)}},
        {"touching from outside", Circle(V(0, 0), 10), Circle(V(15, 0), 5), false, {V(10, 0)}},
        // Tangency holds within the tolerance from either side.
        {"touching from outside, just apart", Circle(V(0, 0), 10), Circle(V(15.000001, 0), 5), false,
         {V(10.0000007, 0)}},
        {"touching from inside", Circle(V(0, 0), 10), Circle(V(5, 0), 5), false, {V(10, 0)}},
        {"touching from inside, smaller first", Circle(V(0, 0), 5), Circle(V(-5, 0), 10), false, {V(5, 0)}},
        {"apart", Circle(V(0, 0), 5), Circle(V(20, 0), 5), false, {}},
        {"one inside the other", Circle(V(0, 0), 10), Circle(V(1, 0), 2), false, {}},
        {"coincident", Circle(V(3, 4), 5), Circle(V(3, 4), 5), false, {}},
        {"concentric", Circle(V(3, 4), 5), Circle(V(3, 4), 7), false, {}},
        // Arcs: the upper halves meet at (4, 3) only.
        {"arcs keep points on both", Arc(V(0, 0), 5, 0, kPi), Arc(V(8, 0), 5, 0, kPi), true, {V(4, 3)}},
        {"arcs on other halves", Arc(V(0, 0), 5, 0, kPi), Arc(V(8, 0), 5, kPi, 0), true, {}},
        // A shared end point is not an intersection of the arcs, but is one of
        // their circles.
        {"arcs sharing an end point", Arc(V(0, 0), 5, 0, std::atan2(3, 4)), Arc(V(8, 0), 5, std::atan2(3, -4), kPi),
         true, {}},
        {"their circles", Arc(V(0, 0), 5, 0, std::atan2(3, 4)), Arc(V(8, 0), 5, std::atan2(3, -4), kPi), false,
         {V(4, 3), V(4, -3)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVector2D> list;
        IntersectCircles(c.a, c.b, c.arcsOnly, list);
        ExpectPoints(list, c.expected, 1e-6);
    }
}

// Circles a hair from tangency or coincidence, small and far from the
// origin: every crossing lies on both circles within 1e-9 of the larger
// radius, and a touch (the centre distance equal to the sum or the
// difference of the radii within the tolerance) gives one point on the
// centre line within the tolerance of both circles. The expected points are
// worked out here in extended precision.
TEST_F(ArcIntersections, CrossingsLieOnBothCirclesAndTouchesAreJudgedOnLengths)
{
    using LD = long double;
    struct TCase {
        const char* name;
        double dx, dy, r1, r2;
    };
    const TCase cases[] = {
        {"crossing at quarter points", 5, 5, 5, 5},
        {"touching outside", 10, 0, 5, 5},
        {"overlapping by 0.00005 (a touch)", 0, 9.99995, 5, 5},
        {"overlapping by 0.0002 (crossings)", 0, 9.9998, 5, 5},
        {"apart by 0.00005 (a touch)", -10.00005, 0, 5, 5},
        {"apart by 0.0002 (nothing)", -10.0002, 0, 5, 5},
        {"touching inside", 2, 0, 5, 3},
        {"touching inside, smaller first", -2, 0, 3, 5},
        {"centres 0.00005 apart (coincident)", 0.00005, 0, 5, 5},
        {"centres 0.0002 apart", 0.0002, 0, 5, 5},
        {"centres 0.009 apart", 0.009, 0.0001, 5, 5},
        {"centres 0.1 apart", 0.1, 0, 5, 5},
        {"small circles crossing", 0.008, 0, 0.005, 0.005},
        {"small circles, one inside crossing", 0.003, 0.001, 0.005, 0.004},
    };
    for (const auto& [unitTol, shift] : kRuns) {
        m_SystemTol = unitTol;
        const double tol = m_SystemTol;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shift != 0 ? " at X 100,000" : "") + " tolerance " +
                         std::to_string(unitTol));
            const TVector2D c1 = V(shift, -3), c2 = V(shift + c.dx, -3 + c.dy);
            const LD dxl = static_cast<LD>(c2.X) - c1.X, dyl = static_cast<LD>(c2.Y) - c1.Y;
            const LD d = std::hypot(dxl, dyl), r1 = c.r1, r2 = c.r2;
            // 1e-9 of the larger radius, or what the coordinates can hold
            // where a small circle lies far out.
            const LD eps = std::max(1e-9L * std::max(r1, r2), 4 * 2.2e-16L * (std::fabs(shift) + 10));
            std::vector<TVector2D> got;
            IntersectCircles(Circle(c1, c.r1), Circle(c2, c.r2), false, got);
            const auto off = [&](const TVector2D& p, const TVector2D& centre, LD r) {
                return std::fabs(std::hypot(static_cast<LD>(p.X) - centre.X, static_cast<LD>(p.Y) - centre.Y) - r);
            };
            if (std::fabs(d - (r1 + r2)) <= tol ||
                (std::fabs(d - std::fabs(r1 - r2)) <= tol && std::fabs(r1 - r2) > tol)) {
                ASSERT_EQ(got.size(), 1u);
                EXPECT_LE(static_cast<double>(off(got[0], c1, r1)), tol);
                EXPECT_LE(static_cast<double>(off(got[0], c2, r2)), tol);
                // On the centre line.
                const LD across = (dxl * (got[0].Y - c1.Y) - dyl * (got[0].X - c1.X)) / d;
                EXPECT_LE(static_cast<double>(std::fabs(across)), static_cast<double>(eps));
            } else if (d < r1 + r2 && d > std::fabs(r1 - r2) && std::fabs(d - std::fabs(r1 - r2)) > tol) {
                ASSERT_EQ(got.size(), 2u);
                const LD x = (d * d + r1 * r1 - r2 * r2) / (2 * d), h = std::sqrt(r1 * r1 - x * x);
                for (size_t i = 0; i < 2; ++i) {
                    EXPECT_LE(static_cast<double>(off(got[i], c1, r1)), static_cast<double>(eps)) << i;
                    EXPECT_LE(static_cast<double>(off(got[i], c2, r2)), static_cast<double>(eps)) << i;
                    // The true point on the same side of the centre line.
                    const LD side = i == 0 ? h : -h;
                    const LD tx = c1.X + (x * dxl - side * dyl) / d, ty = c1.Y + (x * dyl + side * dxl) / d;
                    EXPECT_LE(static_cast<double>(std::hypot(got[i].X - tx, got[i].Y - ty)), static_cast<double>(eps))
                        << i;
                }
            } else {
                EXPECT_TRUE(got.empty());
            }
        }
    }
}

// A circle's closed arc has no ends: the circles meet at its angle-0 point
// as anywhere else; a real arc still leaves out what meets it at its ends.
TEST_F(ArcIntersections, ClosedArcsMeetAtTheirAngleZeroPoint)
{
    const auto closed = [](TVector2D c, double r) {
        TArcInfo2D a = Circle(c, r);
        a.Sweep = 2 * kPi;
        return a;
    };
    struct TCase {
        const char* name;
        TArcInfo2D a, b;
        std::vector<TVector2D> expected;
    };
    const TCase cases[] = {
        {"crossing at the first's angle-0 point", closed(V(0, 0), 5), closed(V(5, 5), 5), {V(0, 5), V(5, 0)}},
        {"crossing at the second's angle-0 point", closed(V(5, 5), 5), closed(V(0, 0), 5), {V(5, 0), V(0, 5)}},
        {"touching at the first's angle-0 point", closed(V(0, 0), 5), closed(V(10, 0), 5), {V(5, 0)}},
        {"touching inside at both angle-0 points", closed(V(0, 0), 5), closed(V(2, 0), 3), {V(5, 0)}},
        {"touching at 90 degrees", closed(V(0, 0), 5), closed(V(0, 10), 5), {V(0, 5)}},
        {"an arc ending at the touch", Arc(V(0, 0), 5, -kPi / 2, 0), closed(V(10, 0), 5), {}},
        {"an arc starting at a crossing", Arc(V(0, 0), 5, 0, kPi), closed(V(5, 5), 5), {V(0, 5)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TVector2D> list;
        IntersectCircles(c.a, c.b, true, list);
        ExpectPoints(list, c.expected, 1e-12);
    }
}

// A line at a distance from the centre within the tolerance of the radius
// touches: the point is the centre's foot on the line, on the same ray from
// the centre as the circle's point. Farther in, the two crossings lie on the
// line and on the circle to rounding, near the centre and far from it.
TEST_F(ArcIntersections, LinesNearATangentTouchAtTheFootOrCrossOnBoth)
{
    for (const auto& [unitTol, shift] : kRuns) {
        m_SystemTol = unitTol;
        const double tol = m_SystemTol;
        for (const double scale : {1.0, 0.01}) {
            for (const double delta : {0.001, 0.0002, 0.00005, 0.0, -0.00005, -0.0002}) {
                SCOPED_TRACE("delta " + std::to_string(delta) + " scale " + std::to_string(scale) + " shift " +
                             std::to_string(shift));
                const double r = 5 * scale;
                const TVector2D c = V(shift, 7);
                // A slanted line at distance r - delta from the centre.
                const double a = 0.3, s = r - delta;
                const TVector2D n = V(std::cos(a), std::sin(a)), u = V(-n.Y, n.X);
                const TVector2D p1 = V(c.X + s * n.X - 20 * u.X, c.Y + s * n.Y - 20 * u.Y);
                const TVector2D p2 = V(c.X + s * n.X + 20 * u.X, c.Y + s * n.Y + 20 * u.Y);
                std::vector<TVector2D> list;
                IntersectLineWithArc(p1, p2, Circle(c, r), false, list);
                const auto fromCentre = [&](const TVector2D& p) { return std::hypot(p.X - c.X, p.Y - c.Y); };
                const auto fromLine = [&](const TVector2D& p) {
                    return std::fabs(CrossProduct2D(SubtractVectors2D(p2, p1), SubtractVectors2D(p, p1))) /
                           std::hypot(p2.X - p1.X, p2.Y - p1.Y);
                };
                const double eps = 1e-9 * 5;
                if (std::fabs(delta) <= tol) {
                    ASSERT_EQ(list.size(), 1u);
                    EXPECT_LE(fromLine(list[0]), eps);
                    EXPECT_NEAR(fromCentre(list[0]), s, eps);
                } else if (delta > 0) {
                    ASSERT_EQ(list.size(), 2u);
                    for (const TVector2D& p : list) {
                        EXPECT_LE(fromLine(p), eps);
                        EXPECT_NEAR(fromCentre(p), r, eps);
                    }
                } else {
                    EXPECT_TRUE(list.empty());
                }
            }
        }
    }
}

TEST_F(ArcIntersections, SegmentCrossing)
{
    struct TCase {
        const char* name;
        TVector2D p1, p2, p3, p4;
        bool crosses;
        TVector2D q;
    };
    const TCase cases[] = {
        {"diagonals", V(0, 0), V(2, 2), V(0, 2), V(2, 0), true, V(1, 1)},
        {"shared end point", V(0, 0), V(1, 0), V(1, 0), V(2, 1), false, {}},
        {"shared end point within the tolerance", V(0, 0), V(1, 0), V(2, 1), V(1.00005, 0), false, {}},
        {"T junction", V(0, 0), V(2, 0), V(1, 0), V(1, 5), true, V(1, 0)},
        {"lines cross beyond the segments", V(0, 0), V(1, 1), V(3, 0), V(2, 1), false, {}},
        {"boxes overlap, no crossing", V(0, 0), V(4, 4), V(3, 0), V(4, 2), false, {}},
        {"parallel", V(0, 0), V(4, 0), V(0, 1), V(4, 1), false, {}},
        {"collinear overlap", V(0, 0), V(2, 0), V(1, 0), V(3, 0), true, V(1, 0)},
        // The overlap is (1, 0)-(2, 0); (3, 0) lies beyond the first segment.
        {"collinear overlap, reversed", V(0, 0), V(2, 0), V(3, 0), V(1, 0), true, V(1, 0)},
        {"collinear, first inside second", V(1, 0), V(2, 0), V(0, 0), V(3, 0), true, V(1, 0)},
        {"collinear apart", V(0, 0), V(1, 0), V(2, 0), V(3, 0), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TVector2D> q = IntersectSegments(c.p1, c.p2, c.p3, c.p4);
        ASSERT_EQ(q.has_value(), c.crosses);
        if (q) {
            EXPECT_NEAR(q->X, c.q.X, 1e-12);
            EXPECT_NEAR(q->Y, c.q.Y, 1e-12);
        }
        double x = -7, y = -7;
        EXPECT_EQ(CrossSegmentsXY(c.p1.X, c.p1.Y, c.p2.X, c.p2.Y, c.p3.X, c.p3.Y, c.p4.X, c.p4.Y, x, y),
                  c.crosses ? 1 : 0);
        if (!c.crosses) {
            EXPECT_EQ(x, -7); // left alone
            EXPECT_EQ(y, -7);
        }
    }
}

}  // namespace arc_intersections_test
