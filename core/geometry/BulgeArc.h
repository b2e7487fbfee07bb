#pragma once
// Arcs given by a polyline vertex's bulge (the tangent of a quarter of the
// arc's sweep; positive: counter-clockwise from the first point to the
// second), as imported polylines store them.

#include "core/geometry/Points.h"

#include <cstddef>
#include <optional>
#include <span>

struct TBulgeArc {
    TPoint2D Centre;
    double Radius = 0.0;
    // Radians in (-pi, pi]; the arc runs counter-clockwise from StartAngle
    // to EndAngle (for a negative bulge from the second point to the first).
    double StartAngle = 0.0;
    double EndAngle = 0.0;
    // 3 for a positive bulge, 2 for a negative one.
    int Direction = 0;
};

// The arc from p1 to p2 with the bulge; nothing when the bulge is 0 within
// the system tolerance (a straight segment) or not finite.
std::optional<TBulgeArc> BulgeToArc(const TPoint2D& p1, const TPoint2D& p2, double bulge);

// Appends the 51 points of the bulge arc from p1 to p2 to list: 50 points at
// equal angle steps of a 51st of the sweep from p1's end, then the far end
// exactly (so the last segment spans two steps). Appends nothing and returns
// false when BulgeToArc gives no arc.
bool BulgeArcToPoints(const TPoint2D& p1, const TPoint2D& p2, double bulge, TArrayOfPoint2d& list);

// A polyline vertex and the bulge of the segment that starts at it.
struct TBulgeVertex {
    double X = 0.0;
    double Y = 0.0;
    double Bulge = 0.0;
};

// Sets to 0 every bulge that BulgeToArc takes for a straight segment (0
// within the system tolerance, or not finite). The functions below take
// only a bulge of exactly 0 for straight, so that a polyline once
// straightened keeps its shape when the tolerance changes.
void StraightenFlatBulges(std::span<TBulgeVertex> vertices);
// Appends the points of the polyline through the vertices: the first
// vertex, then for each segment (with the closing one from the last vertex
// to the first when closed) the points BulgeArcToPoints gives for its bulge
// arc, or its end vertex when the bulge is 0. Nothing without vertices.
void AppendBulgePolyline(std::span<const TBulgeVertex> vertices, bool closed, TArrayOfPoint2d& list);
// The number of points AppendBulgePolyline appends.
size_t BulgePolylinePointCount(std::span<const TBulgeVertex> vertices, bool closed);
// The box TPointsSet2D::BoundsOf gives for those points (to the last bit),
// mostly without computing all of them.
TRect2D BulgePolylineBounds(std::span<const TBulgeVertex> vertices, bool closed);
