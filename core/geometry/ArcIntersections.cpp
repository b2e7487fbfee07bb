#include "core/geometry/ArcIntersections.h"

#include "core/entities/Arco2D.h"
#include "core/geometry/Geometry.h"
#include "core/entities/Line2D.h"
#include "core/geometry/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// One meeting point as each of the two entities sees it: the same point for
// a crossing; for a touch accepted by the tolerance, the point of each
// entity's own curve (a line's foot point, an arc's point on its circle).
struct TMeeting {
    TVector2D OnFirst, OnSecond;
};

TVector2D Midpoint(const TVector2D& a, const TVector2D& b) { return TVector2D{(a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0}; }

// A circle taken as an arc that starts and ends at one point: it has no
// ends, so a meeting at that point is a meeting like any other.
bool IsClosedArc(const TArcInfo2D& arc)
{
    return arc.Sweep > kTwoPi / 2.0 && IsSameVector2D(arc.StartPoint, arc.EndPoint);
}

bool IsArcEnd(const TArcInfo2D& arc, const TVector2D& p)
{
    return !IsClosedArc(arc) && (IsSameVector2D(p, arc.StartPoint) || IsSameVector2D(p, arc.EndPoint));
}

// The line through p1 and p2 (apart) as p1 + t U (U of unit length, N its
// left normal) against a circle's centre: the centre lies S to the left of
// the line, and its foot on the line is Foot.
struct TLineFrame {
    double Length;
    TVector2D U, N;
    double S;
    TVector2D Foot;
};

TLineFrame LineFrame(const TVector2D& p1, const TVector2D& p2, const TVector2D& centre)
{
    const TVector2D d = SubtractVectors2D(p2, p1);
    const double length = std::hypot(d.X, d.Y);
    const TVector2D u{d.X / length, d.Y / length};
    const TVector2D w = SubtractVectors2D(centre, p1);
    const double t0 = DotProduct2D(w, u);
    return {length, u, {-u.Y, u.X}, CrossProduct2D(u, w), AddVectors2D(p1, ScaleVector2D(u, t0))};
}

} // namespace

bool IsOnArc(const TArcInfo2D& arc, const TVector2D& h)
{
    return CrossProduct2D(SubtractVectors2D(h, arc.StartPoint), SubtractVectors2D(arc.EndPoint, arc.StartPoint)) >=
           0.0;
}

void IntersectLineWithArc(const TVector2D& p1, const TVector2D& p2, const TArcInfo2D& arc, bool segmentOnly,
                          std::vector<TVector2D>& list)
{
    if (p1.X == p2.X && p1.Y == p2.Y)
        return; // no line to follow
    const TLineFrame frame = LineFrame(p1, p2, arc.Centre);
    const double length = frame.Length;
    const TVector2D& u = frame.U;
    const TVector2D& n = frame.N;
    const double s = frame.S;
    const TVector2D& foot = frame.Foot;
    const double r = arc.Radius;
    const double distance = std::fabs(s);

    TMeeting candidates[2];
    int count = 0;
    if (std::fabs(distance - r) <= SystemTol()) {
        // A touch: the line keeps its foot point, the arc the point of its
        // circle nearest to the line.
        const TVector2D towardsLine = ScaleVector2D(n, s > 0.0 ? -r : r);
        candidates[count++] = TMeeting{foot, AddVectors2D(arc.Centre, towardsLine)};
    } else if (distance < r) {
        // The half chord from the two factors, which keep their digits when
        // the line passes close to the centre or close to the circle.
        const double h = std::sqrt((r - distance) * (r + distance));
        const TVector2D a = AddVectors2D(foot, ScaleVector2D(u, h));
        const TVector2D b = SubtractVectors2D(foot, ScaleVector2D(u, h));
        candidates[count++] = TMeeting{a, a};
        candidates[count++] = TMeeting{b, b};
    }
    for (int i = 0; i < count; ++i) {
        const TMeeting& c = candidates[i];
        if (!IsOnArc(arc, c.OnSecond))
            continue;
        if (!segmentOnly) {
            list.push_back(c.OnFirst);
            continue;
        }
        // Along the line from P1. A crossing within the tolerance of an end
        // is that end: which side of it the rounding put the computed point
        // must not decide whether a line drawn to the circle meets it.
        const double t = DotProduct2D(SubtractVectors2D(c.OnFirst, p1), u);
        const double tol = SystemTol();
        if (t < -tol || t > length + tol)
            continue;
        if (std::fabs(t) <= tol && std::fabs(t) <= std::fabs(length - t))
            list.push_back(p1);
        else if (std::fabs(length - t) <= tol)
            list.push_back(p2);
        else
            list.push_back(c.OnFirst);
    }
}

namespace {

// One place where a segment comes within the tolerance of a circle: about a
// crossing, on the crossing's own side of the centre's foot along the line
// (Side +1 or -1), or about the touch of a near tangent (Side 0, the only
// place).
struct TNearPlace {
    TMeeting Crossing;
    double Side = 0.0;
};

} // namespace

void MeetSegmentArc(const TVector2D& p1, const TVector2D& p2, const TArcInfo2D& arc,
                    std::vector<TSegmentArcMeeting>& meetings)
{
    if (p1.X == p2.X && p1.Y == p2.Y)
        return; // no line to follow
    const TLineFrame frame = LineFrame(p1, p2, arc.Centre);
    const double length = frame.Length;
    const TVector2D& u = frame.U;
    const TVector2D& n = frame.N;
    const double s = frame.S;
    const TVector2D& foot = frame.Foot;
    const double r = arc.Radius;
    const double distance = std::fabs(s);
    const double tol = SystemTol();

    // Within the tolerance of the circle the line is either about its touch
    // (nearer the circle than the tolerance all along that stretch) or about
    // each of two crossings, the two stretches apart on either side of the
    // foot.
    TNearPlace places[2];
    int count = 0;
    if (distance > r + tol) {
        return;
    } else if (distance >= r - tol) {
        const TVector2D towardsLine = ScaleVector2D(n, s > 0.0 ? -r : r);
        places[count++] = TNearPlace{TMeeting{foot, AddVectors2D(arc.Centre, towardsLine)}, 0.0};
    } else {
        const double h = std::sqrt((r - distance) * (r + distance));
        const TVector2D a = AddVectors2D(foot, ScaleVector2D(u, h));
        const TVector2D b = SubtractVectors2D(foot, ScaleVector2D(u, h));
        places[count++] = TNearPlace{TMeeting{a, a}, 1.0};
        places[count++] = TNearPlace{TMeeting{b, b}, -1.0};
    }

    const bool closed = IsClosedArc(arc);
    const auto nearArcEnd = [&](const TVector2D& q) {
        return !closed && (DistanceVector2D(q, arc.StartPoint) <= tol || DistanceVector2D(q, arc.EndPoint) <= tol);
    };
    for (int i = 0; i < count; ++i) {
        const TNearPlace& place = places[i];
        const auto inPlace = [&](const TVector2D& p, double gap) {
            return gap <= tol &&
                   (place.Side == 0.0 || place.Side * DotProduct2D(SubtractVectors2D(p, arc.Centre), u) > 0.0);
        };
        std::vector<TVector2D> lineEnds, arcEnds;
        for (const TVector2D& e : {p1, p2})
            if (inPlace(e, std::fabs(DistanceVector2D(e, arc.Centre) - r)))
                lineEnds.push_back(e);
        if (!closed)
            for (const TVector2D& e : {arc.StartPoint, arc.EndPoint})
                if (inPlace(e, std::fabs(DotProduct2D(SubtractVectors2D(e, p1), n))))
                    arcEnds.push_back(e);
        if (!lineEnds.empty() && !arcEnds.empty())
            continue; // the two end there together
        if (!lineEnds.empty()) {
            // The segment ends on the arc: the arc is cut at its point
            // nearest that end.
            for (const TVector2D& e : lineEnds) {
                const TVector2D radial = SubtractVectors2D(e, arc.Centre);
                const double k = std::hypot(radial.X, radial.Y);
                if (k == 0.0)
                    continue;
                const TVector2D q = AddVectors2D(arc.Centre, ScaleVector2D(radial, r / k));
                if (IsOnArc(arc, q) && !nearArcEnd(q))
                    meetings.push_back(TSegmentArcMeeting{e, q, false, true});
            }
            continue;
        }
        if (!arcEnds.empty()) {
            // The arc ends on the segment: the segment is cut at its point
            // nearest that end.
            for (const TVector2D& e : arcEnds) {
                const double t = DotProduct2D(SubtractVectors2D(e, p1), u);
                if (t < 0.0 || t > length)
                    continue;
                const TVector2D f = AddVectors2D(p1, ScaleVector2D(u, t));
                if (DistanceVector2D(f, p1) > tol && DistanceVector2D(f, p2) > tol)
                    meetings.push_back(TSegmentArcMeeting{f, e, true, false});
            }
            continue;
        }
        // No end near: the crossing or the touch itself, when both reach it.
        const TMeeting& c = place.Crossing;
        const double t = DotProduct2D(SubtractVectors2D(c.OnFirst, p1), u);
        if (t >= 0.0 && t <= length && IsOnArc(arc, c.OnSecond))
            meetings.push_back(TSegmentArcMeeting{c.OnFirst, c.OnSecond, true, true});
    }
}

void IntersectCircles(const TArcInfo2D& arc1, const TArcInfo2D& arc2, bool arcsOnly, std::vector<TVector2D>& list)
{
    const TVector2D c = SubtractVectors2D(arc2.Centre, arc1.Centre); // C2 relative to C1
    const double r1 = arc1.Radius;
    const double r2 = arc2.Radius;
    const double d = std::hypot(c.X, c.Y);
    const double tol = SystemTol();
    const double outer = r1 + r2;
    const double inner = std::fabs(r1 - r2);

    // Tangency and coincidence are judged on lengths: the centre distance
    // against the sum and against the difference of the radii.
    TMeeting candidates[2];
    int count = 0;
    if (d > 0.0 && std::fabs(d - outer) <= tol) {
        const TVector2D u{c.X / d, c.Y / d};
        candidates[count++] = TMeeting{AddVectors2D(arc1.Centre, ScaleVector2D(u, r1)),
                                       SubtractVectors2D(arc2.Centre, ScaleVector2D(u, r2))};
    } else if (std::fabs(d - inner) <= tol) {
        // Radii equal within the tolerance as well: the circles coincide,
        // and no single point stands for where they meet.
        if (inner <= tol || d == 0.0)
            return;
        const TVector2D u{c.X / d, c.Y / d};
        const double side = r1 > r2 ? 1.0 : -1.0; // the smaller circle touches the larger from inside
        candidates[count++] = TMeeting{AddVectors2D(arc1.Centre, ScaleVector2D(u, side * r1)),
                                       AddVectors2D(arc2.Centre, ScaleVector2D(u, side * r2))};
    } else if (d > outer || d < inner || d == 0.0) {
        return;
    } else {
        // Along the centre line x from C1, across it h: r1^2 - x^2 taken as
        // a product of two factors keeps h's digits near tangency.
        const TVector2D u{c.X / d, c.Y / d};
        const TVector2D v{-u.Y, u.X};
        const double x = (d + (r1 - r2) * (r1 + r2) / d) / 2.0;
        const double h = std::sqrt(std::max(0.0, (r1 - x) * (r1 + x)));
        const TVector2D foot = AddVectors2D(arc1.Centre, ScaleVector2D(u, x));
        const TVector2D a = AddVectors2D(foot, ScaleVector2D(v, h));
        const TVector2D b = SubtractVectors2D(foot, ScaleVector2D(v, h));
        candidates[count++] = TMeeting{a, a};
        candidates[count++] = TMeeting{b, b};
    }

    for (int i = 0; i < count; ++i) {
        const TMeeting& m = candidates[i];
        if (arcsOnly) {
            if (!IsOnArc(arc1, m.OnFirst) || !IsOnArc(arc2, m.OnSecond))
                continue;
            if (IsArcEnd(arc1, m.OnFirst) || IsArcEnd(arc2, m.OnSecond))
                continue;
        }
        list.push_back(Midpoint(m.OnFirst, m.OnSecond));
    }
}

namespace {

// Control points 0 and 1 of the object in drawing coordinates; false when a
// damaged record left it without them.
bool LineEnds(const TPrimitive2D& object, TVector2D& p1, TVector2D& p2)
{
    if (object.Points().Count() < 2)
        return false;
    p1 = ObjectPointToDrawing(object.Points().Get(0), object);
    p2 = ObjectPointToDrawing(object.Points().Get(1), object);
    return true;
}

} // namespace

void IntersectSegmentArc(const TLine2D& line, const TArco2D& arc, std::vector<TVector2D>& list)
{
    TVector2D p1, p2;
    if (LineEnds(line, p1, p2))
        IntersectLineWithArc(p1, p2, arc.GetArcInfo(), true, list);
}

void IntersectLineArc(const TPrimitive2D& object, const TArco2D& arc, std::vector<TVector2D>& list)
{
    TVector2D p1, p2;
    if (LineEnds(object, p1, p2))
        IntersectLineWithArc(p1, p2, arc.GetArcInfo(), false, list);
}

void IntersectArcArc(const TArco2D& arc1, const TArco2D& arc2, std::vector<TVector2D>& list)
{
    IntersectCircles(arc1.GetArcInfo(), arc2.GetArcInfo(), true, list);
}

void IntersectCircleCircle(const TArco2D& arc1, const TArco2D& arc2, std::vector<TVector2D>& list)
{
    IntersectCircles(arc1.GetArcInfo(), arc2.GetArcInfo(), false, list);
}

int IntersectSegmentsXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double& x, double& y)
{
    const TVector2D p1{x1, y1}, p2{x2, y2}, p3{x3, y3}, p4{x4, y4};
    if (IsSameVector2D(p1, p3) || IsSameVector2D(p2, p3) || IsSameVector2D(p1, p4) || IsSameVector2D(p2, p4))
        return 0;
    if (std::max(x1, x2) < std::min(x3, x4) || std::max(x3, x4) < std::min(x1, x2))
        return 0;
    if (std::max(y1, y2) < std::min(y3, y4) || std::max(y3, y4) < std::min(y1, y2))
        return 0;

    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = x3 - x4, by = y3 - y4;
    const double cx = x1 - x3, cy = y1 - y3;
    const double f = ay * bx - ax * by;
    const double d = by * cx - bx * cy; // f times the parameter along segment 1
    const double e = ax * cy - ay * cx; // f times the parameter along segment 2
    if (f > 0.0) {
        if (d < 0.0 || d > f || e < 0.0 || e > f)
            return 0;
    } else {
        // For f = 0 only exactly collinear segments pass.
        if (d > 0.0 || d < f || e > 0.0 || e < f)
            return 0;
    }
    if (IsDifferentValue(0.0, f)) {
        x = x1 + d / f * ax;
        y = y1 + d / f * ay;
        return 1;
    }
    // Parallel within the tolerance and overlapping: report a point of the
    // overlap, an end point of segment 2 that lies on segment 1, or else
    // segment 1's own start (segment 1 then lies within segment 2). An end
    // point of segment 2 beyond segment 1 is not a crossing.
    TVector2D q = p1;
    if (IsProjectionOnSegment(p1, p2, p3))
        q = p3;
    else if (IsProjectionOnSegment(p1, p2, p4))
        q = p4;
    x = q.X;
    y = q.Y;
    return 1;
}

std::optional<TVector2D> IntersectSegments(const TVector2D& p1, const TVector2D& p2, const TVector2D& p3,
                                           const TVector2D& p4)
{
    TVector2D q;
    if (IntersectSegmentsXY(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, q.X, q.Y) == 1)
        return q;
    return std::nullopt;
}

int CrossSegmentsXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double& x, double& y)
{
    return IntersectSegmentsXY(x1, y1, x2, y2, x3, y3, x4, y4, x, y);
}

std::optional<TVector2D> CrossSegments(const TVector2D& p1, const TVector2D& p2, const TVector2D& p3,
                                       const TVector2D& p4)
{
    return IntersectSegments(p1, p2, p3, p4);
}
