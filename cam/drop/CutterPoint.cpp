/*
 * Implements the point tests and the lifts of the drop cutter. Geometry is taken as projection,
 * containment in a segment or a triangle, and XY distances and feet, with the delicate tests done
 * in double on single-precision coordinates. A cutter location moves through LiftZ alone. The two
 * LiftIf helpers run a containment test first, so a location rises only for a contact on the edge
 * or inside the facet that is also higher than it.
 */
#include "cam/drop/CutterPoint.h"

#include "core/geometry/Tri.h"

#include <cassert>
#include <cmath>

float TCutterPoint::Coord(int index) const
{
    assert(index >= 0 && index <= 2);
    return index == 0 ? X : (index == 1 ? Y : Z);
}

void TCutterPoint::ProjectOntoEdge(const TCutterPoint& p1, const TCutterPoint& p2)
{
    const float dx = p2.X - p1.X;
    const float dy = p2.Y - p1.Y;
    // Taking t from the longer XY component keeps the divisor large. For example, with p1 (0,0,0),
    // p2 (4,1,2) and X 2, |dx| 4 beats |dy| 1, so t = 0.5 and Z = 1.
    const float t = std::fabs(dx) > std::fabs(dy) ? (X - p1.X) / dx : (Y - p1.Y) / dy;
    Z = p1.Z + t * (p2.Z - p1.Z);
}

bool TCutterPoint::IsInsideEdge(const TCutterPoint& p1, const TCutterPoint& p2) const
{
    const double ex = double(p2.X) - p1.X, ey = double(p2.Y) - p1.Y, ez = double(p2.Z) - p1.Z;
    const double len2 = ex * ex + ey * ey + ez * ez;
    if (!(len2 > 0.0))
        return false;
    // t is the foot's position along p1-p2: 0 at p1 and 1 at p2. Both ends count as inside.
    const double t = ((double(X) - p1.X) * ex + (double(Y) - p1.Y) * ey + (double(Z) - p1.Z) * ez) / len2;
    return t >= 0.0 && t <= 1.0;
}

bool TCutterPoint::IsInFacet(const TTri& tri) const
{
    return IsInFacet(tri, X, Y, Z);
}

bool TCutterPoint::IsInFacet(const TTri& tri, double x, double y, double z)
{
    // Decided in double on the single-precision points: in single precision
    // the differences of the products cancel on a long thin triangle, and a
    // point well inside it could read as outside (or one outside as inside).
    const double u0[3] = {double(tri.C[0]) - tri.A[0], double(tri.C[1]) - tri.A[1], double(tri.C[2]) - tri.A[2]};
    const double u1[3] = {double(tri.B[0]) - tri.A[0], double(tri.B[1]) - tri.A[1], double(tri.B[2]) - tri.A[2]};
    const double u2[3] = {x - tri.A[0], y - tri.A[1], z - tri.A[2]};
    const auto dot = [](const double (&a)[3], const double (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double d00 = dot(u0, u0), d01 = dot(u0, u1), d02 = dot(u0, u2), d11 = dot(u1, u1), d12 = dot(u1, u2);
    // den is |u0 x u1| squared, that is four times the triangle's area squared, so it is zero only
    // for collinear edges.
    const double den = d00 * d11 - d01 * d01;
    // A degenerate triangle has no inside (the division would give NaN or
    // infinities, whose comparisons happen to be false; say it plainly).
    if (!(den != 0.0) || !std::isfinite(den))
        return false;
    // The dot products solve for the point's projection onto the plane, so its height off the
    // plane is ignored. For A (0,0,0), B (1,0,0), C (0,1,0) and the point (0.25,0.25,5), den = 1
    // and beta = gamma = 0.25, whose sum 0.5 < 1, so it is inside.
    const double beta = (d11 * d02 - d01 * d12) / den;
    const double gamma = (d00 * d12 - d01 * d02) / den;
    return beta > 0.0 && gamma > 0.0 && beta + gamma < 1.0;
}

float TCutterPoint::XYDistanceToLine(const TCutterPoint& p1, const TCutterPoint& p2) const
{
    const float dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const float len = std::hypot(dx, dy);
    if (len == 0.0f)
        return -1.0f;
    // The 2D cross product divided by the length gives the perpendicular distance. For p1 (0,0),
    // p2 (2,0) and the point (1,3), this is |(1)(0) - (3)(2)| / 2 = 3.
    return std::fabs((X - p1.X) * dy - (Y - p1.Y) * dx) / len;
}

TCutterPoint TCutterPoint::XYClosestPoint(const TCutterPoint& p1, const TCutterPoint& p2) const
{
    const float dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const float len2 = dx * dx + dy * dy;
    if (len2 == 0.0f)
        return TCutterPoint();
    // t is not clamped, so the foot may lie beyond either end of the segment.
    const float t = ((X - p1.X) * dx + (Y - p1.Y) * dy) / len2;
    return TCutterPoint(p1.X + t * dx, p1.Y + t * dy, 0.0f);
}

TCutterPoint TCutterPoint::ClosestPoint(const TCutterPoint& p1, const TCutterPoint& p2) const
{
    const float dx = p2.X - p1.X, dy = p2.Y - p1.Y, dz = p2.Z - p1.Z;
    const float len2 = dx * dx + dy * dy + dz * dz;
    if (len2 == 0.0f)
        return p1;
    const float t = ((X - p1.X) * dx + (Y - p1.Y) * dy + (Z - p1.Z) * dz) / len2;
    return TCutterPoint(p1.X + t * dx, p1.Y + t * dy, p1.Z + t * dz);
}

bool TCLPoint::LiftZ(const TCutterPoint& contact, float z)
{
    // Written as !(z > Z) so that a NaN z is refused too.
    if (!(z > Z))
        return false;
    Z = z;
    // The kind is always reset to none; a caller that knows the kind must set it after the lift.
    Contact = TCCPoint(contact.X, contact.Y, contact.Z, kContactNone);
    return true;
}

bool TCLPoint::LiftIfInsideEdge(const TCutterPoint& contact, const TCutterPoint& p1, const TCutterPoint& p2, float z)
{
    return contact.IsInsideEdge(p1, p2) && LiftZ(contact, z);
}

bool TCLPoint::LiftIfInFacet(const TCutterPoint& contact, const TTri& triangle, float z)
{
    return contact.IsInFacet(triangle) && LiftZ(contact, z);
}

bool TCLPoint::Below(const TTri& triangle) const
{
    // A location exactly at the triangle's top is not below it.
    return Z < triangle.Box.Max[2];
}
