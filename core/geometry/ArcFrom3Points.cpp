#include "core/geometry/ArcFrom3Points.h"

#include "core/entities/Arco2D.h"
#include "core/geometry/Geometry.h"
#include "core/entities/Primitive2D.h"

#include <algorithm>
#include <cmath>

bool SetArcCenterFrom3Points(TPrimitive2D& arcOrCircle, const TPoint2D& p1, const TPoint2D& p2, const TPoint2D& p3,
                             TPoint2D& centre)
{
    // Circumcentre relative to P1: with b = P2 - P1 and c = P3 - P1 the centre
    // u solves 2 u.b = |b|^2 and 2 u.c = |c|^2. Exact for vertical and
    // horizontal sides alike (no stand-in slope for a vertical side), and the
    // determinant is 0 exactly when the points are aligned.
    const double bx = p2.X - p1.X, by = p2.Y - p1.Y;
    const double cx = p3.X - p1.X, cy = p3.Y - p1.Y;
    const double d = 2.0 * (bx * cy - by * cx);
    if (d == 0.0 || !std::isfinite(d))
        return false;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    centre = Point2D(p1.X + ux, p1.Y + uy);
    arcOrCircle.Points().SetPoint(0, centre);
    return true;
}

void SetArcRadiusFrom3Points(TPrimitive2D& arcOrCircle, const TPoint2D& p1, const TPoint2D& p2, const TPoint2D& p3)
{
    // The radius is measured from the centre already stored, so that the
    // circle passes through the three points about that very centre. A
    // radius of its own (the triangle's sides over its area) misses them on
    // a nearly straight arc, where the area is all cancellation. The mean of
    // the nearest and the farthest point halves what rounding leaves.
    const double turn = (p2.X - p1.X) * (p3.Y - p1.Y) - (p2.Y - p1.Y) * (p3.X - p1.X);
    if (turn == 0.0 || !std::isfinite(turn) || arcOrCircle.Points().Count() < 1)
        return; // aligned: no circle, and no centre was stored for it
    const TPoint2D c0 = CartesianPoint2D(arcOrCircle.Points().Get(0));
    double d[3] = {DistanceXY(c0, p1), DistanceXY(c0, p2), DistanceXY(c0, p3)};
    const auto [lo, hi] = std::minmax_element(d, d + 3);
    const double r = (*lo + *hi) / 2.0;
    if (!std::isfinite(r))
        return;
    arcOrCircle.Points().SetPoint(1, Point2D(c0.X + r, c0.Y));
}

void SetArcAnglesFrom3Points(TArco2D& arc, const TPoint2D& p1, const TPoint2D& p2, const TPoint2D& p3,
                             const TPoint2D& centre)
{
    const TVector2D u{p2.X - p1.X, p2.Y - p1.Y};
    const TVector2D v{p3.X - p1.X, p3.Y - p1.Y};
    // A clockwise turn: the arc runs from P3 to P1.
    const bool clockwise = CrossProduct2D(u, v) < 0.0;
    const TPoint2D first = Point2D(clockwise ? p3.X : p1.X, clockwise ? p3.Y : p1.Y);
    const TPoint2D last = Point2D(clockwise ? p1.X : p3.X, clockwise ? p1.Y : p3.Y);
    arc.SetStartAngle(std::atan2(first.Y - centre.Y, first.X - centre.X));
    arc.SetEndAngle(std::atan2(last.Y - centre.Y, last.X - centre.X));
    // The setters leave an end point alone when the angle field already
    // holds the value, and a new centre far off can keep the angle of an end
    // point of the circle before (both on one ray from the centre, to the
    // last bit): the ends are the first and the last point themselves.
    if (arc.Points().Count() >= 4) {
        arc.Points().SetPoint(2, first);
        arc.Points().SetPoint(3, last);
    }
}
