/*
 * Offsets each curve of an area on its own, using exact lines and arcs. FromCurve turns the curve
 * into bulge segments, and RawOffset moves each segment by the distance. At each corner, Join
 * either meets two neighbours at a miter point, snaps one onto the other, or bridges them with an
 * arc about the source corner. AssemblePieces then cuts the joined list at its crossings and walks
 * it from segment to segment by ChooseBranch's turn rule; it closes a strand where the walk
 * returns onto it and keeps the strands that KeepsDistance accepts as curves of the result.
 * SegmentGap and TouchesOrCrossesItself reuse the same crossing and nearest-point helpers to
 * measure a curve against itself.
 */
#include "cam/offset/NcAutoPoly.h"

#include "cam/curves/Area.h"
#include "cam/progress/UserBreak_ProgBar.h"
#include "core/geometry/ArcIntersections.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/AppConfig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFullTurn = 2.0 * std::numbers::pi;
// How much nearer than the distance a kept strand may come to the source (mm).
constexpr double kDistanceSlackMm = 0.01;

// Angle in [0, 2 pi).
double Positive(double angle)
{
    // std::fmod keeps the sign of its first argument, so a negative remainder is lifted by one
    // turn: -pi/2 gives 3 pi/2.
    angle = std::fmod(angle, kFullTurn);
    return angle < 0.0 ? angle + kFullTurn : angle;
}

double PolarAngle(const TVector2D& p, const TVector2D& centre)
{
    return std::atan2(p.Y - centre.Y, p.X - centre.X);
}

// The sweep from angle a to angle b in the direction, in [0, 2 pi).
double SweepBetween(double a, double b, bool counterClockwise)
{
    // Example: from a = 350 degrees to b = 10 degrees, counter-clockwise gives b - a = -340,
    // lifted to 20; clockwise gives a - b = 340. Equal angles give 0.
    return Positive(counterClockwise ? b - a : a - b);
}

// The bulge of an arc of the sweep, signed by the direction.
double BulgeOf(double sweep, bool counterClockwise)
{
    // A sweep of pi gives tan(pi/4) = 1, a half circle; a quarter turn gives about 0.414.
    const double b = std::tan(sweep / 4.0);
    return counterClockwise ? b : -b;
}

// The arc as the intersection routines take it: counter-clockwise from
// start to end.
TArcInfo2D ArcInfo(const TNcAutoPoly& s)
{
    TArcInfo2D arc;
    // A clockwise arc (negative bulge) covers the same points as the counter-clockwise arc from
    // its end to its start, so its ends are swapped; Sweep is unsigned either way.
    arc.StartPoint = s.Bulge > 0.0 ? s.StartPoint : s.EndPoint;
    arc.EndPoint = s.Bulge > 0.0 ? s.EndPoint : s.StartPoint;
    arc.Centre = s.Centre();
    arc.Radius = DistanceVector2D(arc.StartPoint, arc.Centre);
    arc.StartAngle = PolarAngle(arc.StartPoint, arc.Centre);
    arc.EndAngle = PolarAngle(arc.EndPoint, arc.Centre);
    arc.Sweep = s.Sweep();
    return arc;
}

// Where two lines cross: inside segment a (strictly) and on segment b.
// Parallel and collinear lines never cross.
void CrossLines(const TNcAutoPoly& a, const TNcAutoPoly& b, std::vector<TVector2D>& points)
{
    const TVector2D r = SubtractVectors2D(a.EndPoint, a.StartPoint);
    const TVector2D s = SubtractVectors2D(b.EndPoint, b.StartPoint);
    // Zero only when the directions are exactly parallel; nearly parallel lines still reach the
    // division.
    const double denominator = CrossProduct2D(r, s);
    if (denominator == 0.0)
        return;
    const TVector2D qp = SubtractVectors2D(b.StartPoint, a.StartPoint);
    // Solves a.Start + t r = b.Start + u s by cross products: t is the fraction along a, u the
    // fraction along b.
    const double t = CrossProduct2D(qp, s) / denominator;
    const double u = CrossProduct2D(qp, r) / denominator;
    // t is open at both ends, so a crossing at an end point of a is never reported, while u is
    // closed and takes b's end points.
    if (t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0)
        points.push_back({a.StartPoint.X + t * r.X, a.StartPoint.Y + t * r.Y});
}

// The crossing points of two segments, each once.
std::vector<TVector2D> Crossings(const TNcAutoPoly& a, const TNcAutoPoly& b)
{
    std::vector<TVector2D> points;
    if (!a.IsArc() && !b.IsArc()) {
        CrossLines(a, b, points);
    } else if (!a.IsArc()) {
        // A line of zero length has no direction for the line-arc test, so it yields no crossing.
        if (!IsSameVector2D(a.StartPoint, a.EndPoint))
            IntersectLineWithArc(a.StartPoint, a.EndPoint, ArcInfo(b), true, points);
    } else if (!b.IsArc()) {
        if (!IsSameVector2D(b.StartPoint, b.EndPoint))
            IntersectLineWithArc(b.StartPoint, b.EndPoint, ArcInfo(a), true, points);
    } else {
        IntersectCircles(ArcInfo(a), ArcInfo(b), true, points);
    }
    // A crossing within the tolerance of one already kept is dropped, so a point found twice
    // counts once.
    std::vector<TVector2D> unique;
    for (const TVector2D& p : points)
        if (std::none_of(unique.begin(), unique.end(), [&](const TVector2D& q) { return IsSameVector2D(p, q); }))
            unique.push_back(p);
    return unique;
}

bool Inside(const TNcAutoPoly& s, const TVector2D& x)
{
    // Excludes only the two end points, within the tolerance; the callers pass crossing points
    // that already lie on the segment.
    return !IsSameVector2D(x, s.StartPoint) && !IsSameVector2D(x, s.EndPoint);
}

// The two parts of the segment cut at X (inside it): the first keeps the
// start, the second the end. An arc part takes its sweep in the arc's own
// direction, so a part of more than half a turn stays that part.
std::pair<TNcAutoPoly, TNcAutoPoly> SplitAt(const TNcAutoPoly& s, const TVector2D& x)
{
    TNcAutoPoly first{s.StartPoint, x, 0.0};
    TNcAutoPoly second{x, s.EndPoint, 0.0};
    // A line part keeps bulge 0; an arc part's sweep comes from polar angles about the unchanged
    // centre. Example: a counter-clockwise arc from 0 to 270 degrees (bulge about 2.414) cut at
    // 180 gives parts of 180 and 90 degrees, bulges 1 and about 0.414.
    if (s.IsArc()) {
        const bool ccw = s.Bulge > 0.0;
        const TVector2D c = s.Centre();
        const double a0 = PolarAngle(s.StartPoint, c);
        const double ax = PolarAngle(x, c);
        const double a1 = PolarAngle(s.EndPoint, c);
        first.Bulge = BulgeOf(SweepBetween(a0, ax, ccw), ccw);
        second.Bulge = BulgeOf(SweepBetween(ax, a1, ccw), ccw);
    }
    return {first, second};
}

// The miter point at corner K of the offsets of two lines with directions
// u and v.
TVector2D MiterPoint(const TVector2D& k, const TVector2D& u, const TVector2D& v, double d)
{
    const double a1 = std::atan2(u.Y, u.X);
    const double a2 = std::atan2(v.Y, v.X);
    // o is the turn from v back to u, reduced to (-pi, pi]; the miter lies at angle r from u's
    // direction.
    double o = a1 - a2;
    while (o > kPi)
        o -= kFullTurn;
    while (o <= -kPi)
        o += kFullTurn;
    // Example: u = (1, 0), v = (0, 1), a left quarter turn: o = -pi/2, r = 3 pi/4, l = d sqrt 2,
    // and the point is K + (-d, d), where the left offsets y = d and x = -d meet. Straight on, o =
    // 0 and r = pi/2 give K plus d along the left normal.
    double r = (kPi - o) / 2.0;
    // Near a full reversal (o within about 0.08 rad of pi), sin r tends to zero and l would grow
    // without limit; r = pi/2 then puts the point d along u's left normal.
    if (std::fabs(std::sin(r)) < 0.04)
        r = kPi / 2.0;
    const double l = d / std::sin(r);
    return {k.X + std::cos(a1 + r) * l, k.Y + std::sin(a1 + r) * l};
}

// Joins the offsets P (ending at E) and N (starting at S) of two source
// segments meeting at corner K; a join arc, when one is needed, is stored
// in join.
bool Join(TNcAutoPoly& p, TNcAutoPoly& n, const TNcAutoPoly& sourceP, const TNcAutoPoly& sourceN, double d,
          TNcAutoPoly& join)
{
    // K is the shared source corner; E and S are the offset ends that meet there, each |d| from K
    // when the source pieces have length.
    const TVector2D k = sourceN.StartPoint;
    const TVector2D e = p.EndPoint;
    const TVector2D s = n.StartPoint;
    // turn stays 0 when E lies on K, when d is 0, when d is positive and IsRightTurn(K, E, S) is
    // false, or when d is negative and it is true.
    int turn = 0;
    if (!IsSameVector2D(e, k)) {
        const bool right = IsRightTurn(k, e, s);
        if (d > 0.0 && right)
            turn = -1;
        else if (d < 0.0 && !right)
            turn = 1;
    }
    const bool bothLines = !sourceP.IsArc() && !sourceN.IsArc();
    // A gap is an end-to-end distance above the chain tolerance.
    const bool gap = DistanceVector2D(e, s) > ChainTol();
    if (turn != 0) {
        const TVector2D ek = SubtractVectors2D(e, k);
        const TVector2D sk = SubtractVectors2D(s, k);
        const double lengths = VectorLength2D(ek) * VectorLength2D(sk);
        // theta is the angle at K between KE and KS, clamped before acos against rounding just
        // past plus or minus 1; it equals the sweep of an arc about K from E to S.
        const double theta =
            lengths > 0.0 ? std::acos(std::clamp(DotProduct2D(ek, sk) / lengths, -1.0, 1.0)) : 0.0;
        // Two lines meet at their miter point when their ends already touch or the angle at K is
        // at most one degree; both ends move there and no join is returned.
        if (bothLines && (!gap || theta <= kPi / 180.0)) {
            const TVector2D m = MiterPoint(k, SubtractVectors2D(sourceP.EndPoint, sourceP.StartPoint),
                                           SubtractVectors2D(sourceN.EndPoint, sourceN.StartPoint), d);
            p.EndPoint = m;
            n.StartPoint = m;
            return false;
        }
        if (gap) {
            // An arc about K from E to S. Example: a right-angle corner gives theta = pi/2 and
            // bulge tan(pi/8), about 0.414, signed by turn (positive for counter-clockwise).
            join = {e, s, std::tan(theta / 4.0) * turn};
            return true;
        }
        // No gap, but at least one source arc: N's start is snapped onto P's end, so the walk
        // finds N where P ends.
        n.StartPoint = e;
        return false;
    }
    // Without a turn, touching ends are made to coincide; ends a gap apart stay apart.
    if (!gap)
        n.StartPoint = e;
    return false;
}

// The direction angle of travel at the end of T.
double EndAngle(const TNcAutoPoly& t)
{
    const TVector2D v = t.EndDirection();
    return std::atan2(v.Y, v.X);
}

// The candidates among items (indices) that start at T's end, chosen by the
// turn rule; false when there is none.
template <typename TRange>
bool ChooseBranch(const TNcAutoPoly& t, const TRange& items, double d, std::vector<TAngoloAssociato>& candidates,
                  size_t& chosen)
{
    candidates.clear();
    // Angle is filled in below; Segment holds the candidate's index in items.
    for (size_t i = 0; i < items.size(); ++i)
        if (IsSameVector2D(items[i].StartPoint, t.EndPoint))
            candidates.push_back({0.0, i});
    if (candidates.empty())
        return false;
    if (candidates.size() == 1) {
        chosen = 0;
        return true;
    }
    // With the incoming direction at angle a, each candidate is measured as its own start angle
    // plus (pi - a), so straight on gives pi. Example: heading east (a = 0), a branch north gives
    // 3 pi/2 and a branch south gives pi/2.
    const double a = EndAngle(t);
    for (TAngoloAssociato& c : candidates) {
        const TVector2D v = items[c.Segment].StartDirection();
        c.Angle = NormalizeAngle(std::atan2(v.Y, v.X) + (kPi - a));
    }
    chosen = 0;
    // The largest angle wins for a positive distance and the smallest for a negative one; the
    // comparison is strict, so a tie keeps the earlier candidate.
    for (size_t i = 1; i < candidates.size(); ++i) {
        const bool better = d > 0.0 ? candidates[i].Angle > candidates[chosen].Angle
                                    : candidates[i].Angle < candidates[chosen].Angle;
        if (better)
            chosen = i;
    }
    return true;
}

// Whether both end points of the strand's first segment keep the distance
// from every source segment.
bool KeepsDistance(const std::vector<TNcAutoPoly>& strand, const TNcLista& source, double d)
{
    // The slack is converted from mm into the program's units. Example: d = 5 mm gives 4.99 mm. A
    // distance under the slack makes the bound negative, and every strand passes.
    const double least = std::fabs(d) - AppConfig().FromMm(kDistanceSlackMm);
    // Only the first segment's two ends are tested, each against the nearest point of every source
    // segment; the rest of the strand is not measured.
    for (const TVector2D& p : {strand.front().StartPoint, strand.front().EndPoint})
        for (const TNcAutoPoly& s : source.Items)
            if (DistanceVector2D(p, s.NearestPoint(p)) < least)
                return false;
    return true;
}

// A strand that has shrunk to a point (arcs offset onto their centre) is
// no path.
bool HasLength(const std::vector<TNcAutoPoly>& strand)
{
    return std::any_of(strand.begin(), strand.end(),
                       [](const TNcAutoPoly& s) { return !IsSameVector2D(s.StartPoint, s.EndPoint); });
}

} // namespace

// ---- segment ----------------------------------------------------------------

TVector2D TNcAutoPoly::Centre() const
{
    const double b = Bulge;
    // Example: start (0, 0), end (2, 0), bulge tan(pi/8), about 0.414 (a counter-clockwise
    // quarter): k = 1 and the centre is (1, 1). Bulge 1 gives k = 0, the chord's midpoint. Bulge 0
    // divides by zero, so this is for arcs only.
    const double k = (1.0 / b - b) / 2.0;
    return {(StartPoint.X + EndPoint.X - (EndPoint.Y - StartPoint.Y) * k) / 2.0,
            (StartPoint.Y + EndPoint.Y + (EndPoint.X - StartPoint.X) * k) / 2.0};
}

double TNcAutoPoly::Radius() const
{
    return DistanceVector2D(StartPoint, Centre());
}

double TNcAutoPoly::Sweep() const
{
    // Example: bulge 1 gives pi; magnitudes above 1 give more than half a turn.
    return 4.0 * std::atan(std::fabs(Bulge));
}

TVector2D TNcAutoPoly::StartDirection() const
{
    if (!IsArc())
        return SubtractVectors2D(EndPoint, StartPoint);
    const TVector2D r = SubtractVectors2D(StartPoint, Centre());
    // The radius vector is turned +90 degrees for counter-clockwise travel and -90 for clockwise;
    // its length is the radius, which ChooseBranch ignores since it only takes atan2.
    return Bulge > 0.0 ? TVector2D{-r.Y, r.X} : TVector2D{r.Y, -r.X};
}

TVector2D TNcAutoPoly::EndDirection() const
{
    if (!IsArc())
        return SubtractVectors2D(EndPoint, StartPoint);
    const TVector2D r = SubtractVectors2D(EndPoint, Centre());
    return Bulge > 0.0 ? TVector2D{-r.Y, r.X} : TVector2D{r.Y, -r.X};
}

TNcAutoPoly TNcAutoPoly::Offset(double distance) const
{
    TNcAutoPoly o = *this;
    if (!IsArc()) {
        const TVector2D v = SubtractVectors2D(EndPoint, StartPoint);
        const double length = VectorLength2D(v);
        // A zero-length line has no normal and is returned unmoved.
        if (length == 0.0)
            return o;
        const TVector2D n{-v.Y / length * distance, v.X / length * distance};
        o.StartPoint = AddVectors2D(StartPoint, n);
        o.EndPoint = AddVectors2D(EndPoint, n);
        return o;
    }
    const TVector2D c = Centre();
    const double r = Radius();
    if (r == 0.0)
        return o;
    // On a counter-clockwise arc the left side is towards the centre, so a positive distance
    // shrinks the radius: radius 10 offset by 3 becomes 7, and a clockwise arc becomes 13. Scaling
    // both ends about the centre keeps their angles, so the kept bulge gives the same centre. A
    // distance equal to the radius puts both ends on the centre.
    const double move = Bulge > 0.0 ? -distance : distance;
    const auto radial = [&](const TVector2D& p) {
        return TVector2D{p.X + (p.X - c.X) / r * move, p.Y + (p.Y - c.Y) / r * move};
    };
    o.StartPoint = radial(StartPoint);
    o.EndPoint = radial(EndPoint);
    return o;
}

TVector2D TNcAutoPoly::NearestPoint(const TVector2D& p) const
{
    if (!IsArc())
        return ClosestPointOnSegment(StartPoint, EndPoint, p);
    const TVector2D c = Centre();
    return ClosestPointOnArcDir(c, StartPoint, EndPoint, p, DistanceVector2D(StartPoint, c), Bulge > 0.0 ? 1 : -1);
}

double SegmentGap(const TNcAutoPoly& a, const TNcAutoPoly& b)
{
    if (!Crossings(a, b).empty())
        return 0.0;
    // The least distance lies at an end point of one of the two, or, for an
    // arc, at its point nearest to the other's line or centre.
    const auto from = [](const TNcAutoPoly& s, const TVector2D& p) { return DistanceVector2D(p, s.NearestPoint(p)); };
    double gap = std::min({from(b, a.StartPoint), from(b, a.EndPoint), from(a, b.StartPoint), from(a, b.EndPoint)});
    // Example: an arc of radius 3 about the origin over its upper half, and a line along y = 5.
    // The foot is (0, 5) and the circle point towards it is (0, 3), giving a gap of 2, where the
    // arc's end points are 5 from the line.
    for (const auto& [arc, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (!arc->IsArc())
            continue;
        const TVector2D c = arc->Centre();
        // For a line, this is the foot of the perpendicular from the arc's centre onto its
        // infinite line; for an arc, its centre. Both circle points on that direction are tried,
        // each pulled onto the arc by NearestPoint.
        TVector2D foot = other->IsArc() ? other->Centre() : other->StartPoint;
        if (!other->IsArc())
            FootOnLineXY(other->StartPoint.X, other->StartPoint.Y, other->EndPoint.X, other->EndPoint.Y, c.X, c.Y,
                         foot.X, foot.Y);
        const TVector2D towards = SubtractVectors2D(foot, c);
        const double length = VectorLength2D(towards);
        // A foot on the centre gives no direction, so only the end-point distances count.
        if (length == 0.0)
            continue;
        const double r = arc->Radius();
        for (double side : {1.0, -1.0}) {
            const TVector2D onCircle{c.X + side * towards.X / length * r, c.Y + side * towards.Y / length * r};
            gap = std::min(gap, from(*other, arc->NearestPoint(onCircle)));
        }
    }
    return gap;
}

bool TouchesOrCrossesItself(const TACurva& curve, double tol)
{
    const std::vector<TNcAutoPoly> segments = TNcLista::FromCurve(curve).Items;
    const size_t n = segments.size();
    if (n < 3)
        return false;
    // When closed, the first and last segments count as neighbours too.
    const bool closed = IsSameVector2D(segments.front().StartPoint, segments.back().EndPoint);
    std::vector<std::array<double, 4>> boxes; // x low, x high, y low, y high
    for (const TNcAutoPoly& s : segments) {
        std::array<double, 4> box{std::min(s.StartPoint.X, s.EndPoint.X), std::max(s.StartPoint.X, s.EndPoint.X),
                                  std::min(s.StartPoint.Y, s.EndPoint.Y), std::max(s.StartPoint.Y, s.EndPoint.Y)};
        // An arc's box is widened to its whole circle, so the box always holds the arc.
        if (s.IsArc()) {
            const TVector2D c = s.Centre();
            const double r = s.Radius();
            box = {std::min(box[0], c.X - r), std::max(box[1], c.X + r), std::min(box[2], c.Y - r),
                   std::max(box[3], c.Y + r)};
        }
        boxes.push_back(box);
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const auto& p = boxes[i];
            const auto& q = boxes[j];
            // Boxes more than tol apart on either axis cannot hold points within tol of each
            // other.
            if (p[0] > q[1] + tol || q[0] > p[1] + tol || p[2] > q[3] + tol || q[2] > p[3] + tol)
                continue;
            const bool next = j == i + 1;
            const bool wrap = closed && i == 0 && j == n - 1;
            if (!next && !wrap) {
                if (SegmentGap(segments[i], segments[j]) < tol)
                    return true;
                continue;
            }
            // Neighbours meet at their common end: they touch elsewhere only
            // where one folds back onto the other or they cross again.
            const TNcAutoPoly& first = next ? segments[i] : segments[j];
            const TNcAutoPoly& second = next ? segments[j] : segments[i];
            const TVector2D& joint = first.EndPoint;
            const auto far = [&](const TVector2D& p) { return DistanceVector2D(p, joint) > tol; };
            // Example: a line from (0, 0) to (10, 0) followed by one back to (5, 0): the second's
            // end lies 5 from the joint and on the first, so the curve folds back. Points within
            // tol of the joint are skipped, since neighbours always meet there.
            if (far(first.StartPoint) && DistanceVector2D(first.StartPoint, second.NearestPoint(first.StartPoint)) < tol)
                return true;
            if (far(second.EndPoint) && DistanceVector2D(second.EndPoint, first.NearestPoint(second.EndPoint)) < tol)
                return true;
            for (const TVector2D& x : Crossings(first, second))
                if (far(x))
                    return true;
        }
    }
    return false;
}

// ---- list -------------------------------------------------------------------

TNcLista TNcLista::FromCurve(const TACurva& curve)
{
    TNcLista list;
    const auto& v = curve.Vertices;
    // Each segment runs from the previous vertex's end point to this one's. No segment is added
    // from the last vertex back to the first, so a list is closed only when the curve's last
    // vertex repeats its first point.
    for (size_t i = 1; i < v.size(); ++i) {
        const TVector2D& start = v[i - 1].EndPoint;
        if (IsSameVector2D(start, v[i].EndPoint))
            continue;
        double bulge = 0.0;
        // Kind 0 is a line; a positive kind builds a counter-clockwise arc about the vertex's
        // centre and a negative one a clockwise arc, and the bulge takes that sign.
        if (v[i].Kind != 0) {
            const TAArco arc = TAArco::Create(start, v[i].EndPoint, v[i].Centre, v[i].Kind > 0, 0);
            bulge = std::tan(arc.SweepAngle() / 4.0) * (v[i].Kind > 0 ? 1.0 : -1.0);
        }
        list.Items.push_back({start, v[i].EndPoint, bulge});
    }
    return list;
}

bool TNcLista::IsClosed() const
{
    return !Items.empty() && IsSameVector2D(Items.front().StartPoint, Items.back().EndPoint);
}

void TNcLista::RawOffset(TNcLista& target, double distance) const
{
    target.Items.clear();
    if (Items.empty())
        return;
    target.Items.push_back(Items[0].Offset(distance));
    // Where each source segment's offset sits in the target.
    std::vector<size_t> at{0};
    for (size_t i = 1; i < Items.size(); ++i) {
        TNcAutoPoly next = Items[i].Offset(distance);
        TNcAutoPoly join;
        // Join works on the previous offset in place, since a miter or snap moves its end; a
        // returned join arc goes between the two offsets, so the target keeps source order.
        if (Join(target.Items.back(), next, Items[i - 1], Items[i], distance, join))
            target.Items.push_back(join);
        target.Items.push_back(next);
        at.push_back(target.Items.size() - 1);
    }
    // The closing join meets the last offset and the first, and Join may move the first offset's
    // start; the arc is appended at the end, running from the last offset back to it. A single
    // segment gets no closing join.
    if (Items.size() > 1 && IsClosed()) {
        TNcAutoPoly join;
        if (Join(target.Items[at.back()], target.Items[0], Items.back(), Items.front(), distance, join))
            target.Items.push_back(join);
    }
}

bool TNcLista::SplitAtIntersections(const TOffsetStep& step)
{
    for (size_t i = 0; i < Items.size(); ++i) {
        // done is the outer index and total the list's current size, which grows as cuts insert
        // segments.
        if (step && step(static_cast<int>(Items.size()), static_cast<int>(i)))
            return false;
        for (size_t j = i + 1; j < Items.size(); ++j) {
            // These are copies, since the cuts below overwrite Items and insert into it.
            const TNcAutoPoly a = Items[i];
            const TNcAutoPoly b = Items[j];
            // Segments whose boxes are apart cannot meet.
            const double ra = a.IsArc() ? a.Radius() : 0.0;
            // A line's box spans its end points (radius 0 at its start); an arc's box spans its
            // whole circle, so the test skips only pairs that cannot meet.
            const double rb = b.IsArc() ? b.Radius() : 0.0;
            const TVector2D ca = a.IsArc() ? a.Centre() : a.StartPoint;
            const TVector2D cb = b.IsArc() ? b.Centre() : b.StartPoint;
            const auto low = [](double p, double q, double c, double r) { return std::min(std::min(p, q), c - r); };
            const auto high = [](double p, double q, double c, double r) { return std::max(std::max(p, q), c + r); };
            const double tol = SystemTol();
            if (low(a.StartPoint.X, a.EndPoint.X, ca.X, ra) > high(b.StartPoint.X, b.EndPoint.X, cb.X, rb) + tol
                || low(b.StartPoint.X, b.EndPoint.X, cb.X, rb) > high(a.StartPoint.X, a.EndPoint.X, ca.X, ra) + tol
                || low(a.StartPoint.Y, a.EndPoint.Y, ca.Y, ra) > high(b.StartPoint.Y, b.EndPoint.Y, cb.Y, rb) + tol
                || low(b.StartPoint.Y, b.EndPoint.Y, cb.Y, rb) > high(a.StartPoint.Y, a.EndPoint.Y, ca.Y, ra) + tol)
                continue;
            // The first crossing that lies inside at least one of the two:
            // one at both segments' own end points changes nothing.
            for (const TVector2D& x : Crossings(a, b)) {
                const bool cutA = Inside(a, x);
                const bool cutB = Inside(b, x);
                if (!cutA && !cutB)
                    continue;
                // b is cut before a because b lies after a: inserting b's second part leaves index
                // i valid, and a's insertion then shifts b's parts by one. Example: a at 2
                // crossing b at 5 inside both leaves a1, a2, b1, b2 at 2, 3, 6, 7.
                if (cutB) {
                    const auto [b1, b2] = SplitAt(b, x);
                    Items[j] = b1;
                    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(j) + 1, b2);
                }
                if (cutA) {
                    const auto [a1, a2] = SplitAt(a, x);
                    Items[i] = a1;
                    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(i) + 1, a2);
                }
                // Compare segment i again from its next neighbour on: the
                // pair may cross once more.
                j = i;
                // Only the first useful crossing is taken. The loop's increment then restarts at i
                // + 1, so the shortened segment i is compared again with every later one;
                // crossings that fell into a's second part are found when the outer loop reaches
                // it.
                break;
            }
        }
    }
    return true;
}

bool TNcLista::FindNextIndex(const TNcAutoPoly& segment, double distance, size_t& index) const
{
    std::vector<TAngoloAssociato> candidates;
    size_t chosen = 0;
    if (!ChooseBranch(segment, Items, distance, candidates, chosen))
        return false;
    index = candidates[chosen].Segment;
    return true;
}

bool TNcLista::FindNext(const TNcAutoPoly& segment, bool remove, TNcAutoPoly& next, double distance)
{
    std::vector<TAngoloAssociato> candidates;
    size_t chosen = 0;
    if (!ChooseBranch(segment, Items, distance, candidates, chosen))
        return false;
    next = Items[candidates[chosen].Segment];
    if (!remove)
        return true;
    // A single candidate is removed without any angle test.
    if (candidates.size() == 1) {
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(candidates[0].Segment));
        return true;
    }
    // Every branch but one that runs straight back along T goes; the ones
    // not chosen are dropped with it.
    std::vector<size_t> gone;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (i == chosen || !IsSameValue(std::cos(candidates[i].Angle), 1.0))
            gone.push_back(candidates[i].Segment);
    // Indices are sorted from high to low, so each erase leaves the ones still to erase in place:
    // 7 is removed before 3.
    std::sort(gone.rbegin(), gone.rend());
    for (size_t index : gone)
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool TNcLista::AssemblePieces(TArea& target, const TNcLista& source, double distance, const TOffsetStep& step)
{
    // A stop during the cut leaves this list cut in part and target untouched.
    if (!SplitAtIntersections(step))
        return false;
    if (Items.empty())
        return true;
    std::vector<std::vector<TNcAutoPoly>> accepted;
    TNcAutoPoly current = Items.front();
    Items.erase(Items.begin());
    // A list of one segment becomes one strand without KeepsDistance.
    if (Items.empty()) {
        accepted.push_back({current});
    } else {
        // total is the number of segments left after the first was taken; done counts those
        // removed since.
        const int total = static_cast<int>(Items.size());
        std::vector<TNcAutoPoly> strand;
        // Closes the strand with the current segment, cut back to where it
        // meets the strand, and keeps it when it passes the distance test.
        const auto finish = [&] {
            TNcLista pieces;
            pieces.Items = strand;
            size_t meets = 0;
            const bool loop = pieces.FindNextIndex(current, distance, meets);
            strand.push_back(current);
            // When current ends on the strand, the strand is cut in front of the segment it meets,
            // leaving a closed loop; otherwise it stays whole as an open strand. Example: strand
            // A, B, C, D, with current E ending at C's start, gives meets 2 and the loop C, D, E.
            if (loop)
                strand.erase(strand.begin(), strand.begin() + static_cast<std::ptrdiff_t>(meets));
            if (KeepsDistance(strand, source, distance))
                accepted.push_back(strand);
            strand.clear();
        };
        while (true) {
            if (step && step(total, total - static_cast<int>(Items.size())))
                return false;
            TNcAutoPoly next;
            if (FindNext(current, true, next, distance)) {
                size_t meets = 0;
                TNcLista pieces;
                pieces.Items = strand;
                // The strand is finished before current is appended when current's end reaches a
                // start inside it; the walk then starts a new strand from next.
                if (!strand.empty() && pieces.FindNextIndex(current, distance, meets))
                    finish();
                else
                    strand.push_back(current);
                current = next;
                continue;
            }
            // With no continuation, the strand so far is finished with current as its last
            // segment, and the walk resumes at the first segment left.
            if (!strand.empty())
                finish();
            if (Items.empty())
                break;
            current = Items.front();
            Items.erase(Items.begin());
        }
    }
    for (const auto& strand : accepted)
        if (HasLength(strand))
            target.AddCurve(std::make_unique<TACurva>(PiecesToCurve(strand)));
    return true;
}

TACurva PiecesToCurve(const std::vector<TNcAutoPoly>& strand)
{
    TACurva curve;
    if (strand.empty())
        return curve;
    // The first vertex only places the start; its kind is 0.
    curve.AddVertex(TAVertice::CreateAt(strand.front().StartPoint, 0));
    for (const TNcAutoPoly& s : strand) {
        if (IsSameValue(s.Bulge, 0.0))
            curve.AddVertex(TAVertice::CreateAt(s.EndPoint, 0));
        else
            curve.AddVertex(TAVertice::CreateFull(s.Bulge > 0.0 ? 1 : -1, s.EndPoint, s.Centre(), 0));
    }
    // A strand that the walk cut into a loop ends where it starts and is marked closed.
    curve.Closed = IsSameVector2D(strand.back().EndPoint, strand.front().StartPoint) ? 1 : 0;
    return curve;
}

bool OffsetWithEngine(TArea& area, double distance, const TOffsetStep& step)
{
    // Each curve of the area is offset and walked alone; the offsets of different curves are never
    // cut against each other here.
    TArea result(AreaTolerance);
    for (const auto& curve : area.Curves) {
        const TNcLista source = TNcLista::FromCurve(*curve);
        TNcLista raw;
        source.RawOffset(raw, distance);
        if (!raw.AssemblePieces(result, source, distance, step)) {
            area.Clear();
            return false;
        }
    }
    // The swap moves the offsets into the area; the old curves go with result when it leaves
    // scope.
    std::swap(area.Curves, result.Curves);
    return true;
}

bool OffsetWithEngine(TArea& area, double distance, TUserBreak_ProgBar& progress)
{
    // The progress bar is captured by reference and used only during this call.
    return OffsetWithEngine(area, distance, [&progress](int total, int done) {
        return progress.StepProgress(total, done);
    });
}
