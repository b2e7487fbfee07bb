#pragma once
// Intersections of segments, lines, arcs and circles, for the break, fillet
// and trim commands, and the segment crossing test of the machining side's
// offset loop removal.
//
// Arcs are taken in drawing coordinates as TArcInfo2D records (the entity
// forms read them through TArco2D::GetArcInfo), each the counter-clockwise
// arc from its start point to its end point. Found points are appended to a
// list of the caller's; what the list already holds is left alone, so the
// results of several calls can be gathered in one list. Nothing raises.

#include "core/geometry/ArcGeometry.h"
#include "core/geometry/Points.h"

#include <optional>
#include <vector>

class TArco2D;
class TLine2D;
class TPrimitive2D;

// The on-arc test of a point H of the arc's circle: H lies on the arc when it
// is on the right of the directed chord from start point to end point, or on
// it (no tolerance). Every point passes for a full circle (start = end).
bool IsOnArc(const TArcInfo2D& arc, const TVector2D& h);

// Points where the line through P1 and P2 meets the arc: a secant gives up
// to two, in the order (+h, -h) along the line's direction, each on the line
// and on the circle to rounding. A line whose distance from the centre is
// the radius within the system tolerance touches: one point, the foot of
// the centre on the line (the arc's own point lies on the same ray from the
// centre, at its radius, and decides the on-arc test). With segmentOnly, a
// point counts only when it lies on the closed segment P1-P2 or within the
// system tolerance beyond one of its ends; a point within the tolerance of
// an end is given as that end itself, so a line drawn to the circle meets
// it at its end point whichever side of the end rounding put the crossing
// (the tolerance is measured along the line here; MeetSegmentArc, below,
// judges an end by its distance from the other curve).
// Equal P1 and P2 define no line: nothing.
void IntersectLineWithArc(const TVector2D& p1, const TVector2D& p2, const TArcInfo2D& arc, bool segmentOnly,
                          std::vector<TVector2D>& list);

// Where a segment and an arc meet, as each of them is cut: for a crossing
// both points are the crossing; for an end of one lying within the system
// tolerance of the other, that end stays as it is and the other is cut at
// its point nearest the end.
struct TSegmentArcMeeting {
    TVector2D OnLine, OnArc;
    bool CutsLine = true; // false: OnLine is an end of the segment
    bool CutsArc = true;  // false: OnArc is an end of the arc
};

// The meetings of the segment P1-P2 and the arc, judged by distance: each
// place where the line passes within the system tolerance of the circle
// (about a crossing, or about the touch of a near tangent) is one meeting.
// When an end of the segment lies in that place (its distance from the
// circle within the tolerance, whatever the angle), the arc is cut at its
// point nearest the end and the segment is not cut there; when an end of the
// arc lies in it (its distance from the line within the tolerance), the
// segment is cut at its point nearest that end and the arc is not; when ends
// of both lie in it, or the cut would fall within the tolerance of an end of
// the curve cut, the two only meet end to end: nothing. Otherwise the
// crossing (or the touch, as in IntersectLineWithArc) counts when it lies on
// the segment and on the arc. A closed arc has no ends. Equal P1 and P2:
// nothing.
void MeetSegmentArc(const TVector2D& p1, const TVector2D& p2, const TArcInfo2D& arc,
                    std::vector<TSegmentArcMeeting>& meetings);

// Points where the circles of the two arcs meet. Tangency is judged on
// lengths: a centre distance equal to the sum or to the difference of the
// radii within the system tolerance is a touch, one point halfway between
// the two circles' own points on the centre line (each caller takes its
// arc's point on the same ray from that arc's centre). Circles whose centre
// distance and radius difference both lie within the tolerance coincide:
// nothing. Otherwise two crossings, each on both circles to rounding, or
// none. With arcsOnly a point counts only when it lies on both arcs and is
// not one of their end points (within the system tolerance): arcs that
// merely share an end point do not intersect. A closed arc (start point =
// end point, a full turn), which stands for a circle, has no ends.
void IntersectCircles(const TArcInfo2D& arc1, const TArcInfo2D& arc2, bool arcsOnly, std::vector<TVector2D>& list);

// The entity forms, in drawing coordinates (control points through the
// model transform, arcs through TArco2D::GetArcInfo).
// The segment between the line's control points 0 and 1 and the arc.
void IntersectSegmentArc(const TLine2D& line, const TArco2D& arc, std::vector<TVector2D>& list);
// The infinite line through the object's control points 0 and 1 and the arc.
void IntersectLineArc(const TPrimitive2D& object, const TArco2D& arc, std::vector<TVector2D>& list);
// The two arcs, their end points excluded.
void IntersectArcArc(const TArco2D& arc1, const TArco2D& arc2, std::vector<TVector2D>& list);
// The full circles of the two arcs.
void IntersectCircleCircle(const TArco2D& arc1, const TArco2D& arc2, std::vector<TVector2D>& list);

// Crossing point of the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4):
// returns 1 and sets (x, y), or 0 and leaves them. Segments that share an end
// point (within the system tolerance) do not cross; the bounding boxes must
// overlap (touching counts); the crossing must lie on both closed segments.
// Segments parallel within the system tolerance that overlap give a point of
// the overlap: (x3, y3) when it projects onto the first segment, else
// (x4, y4) when that does, else (x1, y1).
int IntersectSegmentsXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double& x, double& y);
// IntersectSegmentsXY of the segments P1-P2 and P3-P4.
std::optional<TVector2D> IntersectSegments(const TVector2D& p1, const TVector2D& p2, const TVector2D& p3,
                                           const TVector2D& p4);
// Second names of the two, under which the offset loop removal calls them.
int CrossSegmentsXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double& x, double& y);
std::optional<TVector2D> CrossSegments(const TVector2D& p1, const TVector2D& p2, const TVector2D& p3,
                                       const TVector2D& p4);
