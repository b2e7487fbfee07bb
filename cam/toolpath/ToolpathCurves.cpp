/*
 * Implements the 3D toolpath curve and the list tools built on it. The curve methods store, copy,
 * reverse, split, extend and join vertices, and read and write the stream record. LoadFromStream
 * wraps LoadBody so that a failed read leaves the curve empty. The segment measures
 * (SegmentLength, SegmentPartLength, PointOnSegment) feed WalkBack and WalkForward, and ApplyTab
 * uses both walks to rebuild a curve's vertex vector around a tab. List functions move or swap
 * owned pointers to reorder or link curves, and LeavesFinely lowers the shared AreaTolerance only
 * for the span of one area test.
 */
#include "cam/toolpath/ToolpathCurves.h"

#include "cam/curves/AArco.h"
#include "cam/curves/Area.h"
#include "cam/params/ParametriOperazione.h"
#include "core/entities/CurveToEntities.h"
#include "core/file/Stream.h"
#include "core/geometry/ArcGeometry.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Matrix4.h"
#include "core/geometry/Tolerance.h"
#include "core/model/CADSysException.h"
#include "core/model/GraphicObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Raised for every rejected record: bad counts found in LoadBody, and read errors turned into this
// exception by the catch blocks.
const char* const kInvalidStream = "LoadFromStream: Invalid stream.";
// Starting "best" distance; any real distance below it replaces it, so a search that finds nothing
// keeps its default index.
constexpr double kFar = 100000000.0;

TVector2D XY(const TVector3D& p)
{
    return {p.X, p.Y};
}

TVector3D AtZ(const TVector2D& p, double z)
{
    return {p.X, p.Y, z};
}

// The arc of segment s (vertex s an arc) in its own direction.
TAArco SegmentArc(const TCurva3d& c, int32_t s)
{
    // Needs s >= 1: the arc starts at the previous vertex's end, while its centre and kind live on
    // vertex s.
    const TAVertice3d& from = c.Vertices[static_cast<size_t>(s - 1)];
    const TAVertice3d& to = c.Vertices[static_cast<size_t>(s)];
    return TAArco::CreateFrom3D(from.EndPoint, to.EndPoint, to.Centre, to.Kind > 0, 0);
}

const TAVertice3d& At(const TCurva3d& c, int32_t i)
{
    return c.Vertices[static_cast<size_t>(i)];
}

int Level(const TCurva3d& c)
{
    // The cast to uint16_t stops a negative Tag from sign-extending, so the level is 0..255; Tag
    // 0x0301 gives level 3.
    return static_cast<uint16_t>(c.Tag) >> 8;
}

bool IsIsland(const TCurva3d& c)
{
    // Tag 0x0301 is an island (low byte 1) at level 3.
    return (c.Tag & 0xFF) == 1;
}

// Whether the shape (a ramp's slot, a helix's circle) does not lie wholly in
// the area, with the arcs of both chorded at a tenth of the chain
// tolerance. At the chain tolerance the chords of a round island lie inside
// it by up to the tolerance, and so do those of the shape's own round ends:
// an entry let through could come that much nearer the island than the
// tool radius. The places test at the chain tolerance first, which refuses
// most of them at less cost, and then here.
bool LeavesFinely(const TArea& shape, const TArea& area)
{
    // Saved is set before the constructor body runs, and the destructor restores it even if Leaves
    // throws. A chain tolerance of 0.01 becomes 0.001 during the test.
    struct TFine {
        double Saved = AreaTolerance;
        TFine() { AreaTolerance = 0.1 * Saved; }
        ~TFine() { AreaTolerance = Saved; }
    } fine;
    return shape.Leaves(area);
}

TVector2D FirstPoint(const TCurva3d& c, const TVector2D& fallback)
{
    // The fallback lets ordering keep the current point unchanged past an empty curve.
    return c.Vertices.empty() ? fallback : XY(c.Vertices.front().EndPoint);
}

TVector2D LastPoint(const TCurva3d& c, const TVector2D& fallback)
{
    return c.Vertices.empty() ? fallback : XY(c.Vertices.back().EndPoint);
}

TAVertice3d Raised(TAVertice3d v, double z)
{
    v.EndPoint.Z = z;
    v.Centre.Z = z;
    return v;
}

} // namespace

// --- TCurva3d ---------------------------------------------------------------

int32_t TCurva3d::AddVertex(const TAVertice3d& vertex)
{
    Vertices.push_back(vertex);
    return static_cast<int32_t>(Vertices.size()) - 1;
}

void TCurva3d::Clear()
{
    Vertices.clear();
    // Tag, ID, CompCode and Reversed keep their values; LoadBody resets the unstored ones itself.
    Closed = 0;
}

void TCurva3d::FromMachiningCurve(const TACurva& curve, double z)
{
    Vertices.clear();
    Vertices.reserve(curve.Vertices.size());
    for (const TAVertice& v : curve.Vertices) {
        TAVertice3d v3;
        // AssignFrom2D lifts each 2D vertex, end point and centre, to height z.
        v3.AssignFrom2D(v, z);
        Vertices.push_back(v3);
    }
    Closed = curve.Closed;
    Tag = curve.Tag;
    ID = curve.ID;
    CompCode = curve.CompCode;
}

void TCurva3d::Assign(const TCurva3d& other)
{
    CopyWithZOffset(other, 0.0);
}

void TCurva3d::CopyWithZOffset(const TCurva3d& other, double dz)
{
    // The vertices are copied before Vertices is replaced, so copying a curve onto itself (with or
    // without dz) still works.
    std::vector<TAVertice3d> copies = other.Vertices;
    for (TAVertice3d& v : copies) {
        v.EndPoint.Z += dz;
        v.Centre.Z += dz;
    }
    Vertices = std::move(copies);
    Closed = other.Closed;
    Tag = other.Tag;
    ID = other.ID;
    CompCode = other.CompCode;
}

double TCurva3d::Length() const
{
    double total = 0.0;
    // Segment s ends at vertex s, so a curve with 0 or 1 vertices has length 0.
    for (int32_t s = 1; s < VertexCount(); ++s)
        total += SegmentLength(*this, s);
    return total;
}

bool TCurva3d::IsClosedWithLength() const
{
    // A closed curve of one vertex, or of zero-length segments only, does not count.
    return Closed != 0 && Length() > 0.0;
}

void TCurva3d::Reverse()
{
    const size_t n = Vertices.size();
    std::vector<TAVertice3d> reversed;
    reversed.reserve(n);
    for (size_t i = n; i-- > 0;) {
        // The old last vertex becomes the new start and keeps CreateAt's defaults, since no
        // segment leads into it.
        TAVertice3d v = TAVertice3d::CreateAt(Vertices[i].EndPoint);
        v.Attribute = Vertices[i].Attribute;
        if (i + 1 < n) {
            // In reverse order the segment ending at old vertex i is old segment i + 1 run
            // backwards. So for P0, P1 (kind 1, centre C) the result is P1 (line), P0 (kind -1,
            // centre C).
            v.Kind = -Vertices[i + 1].Kind;
            v.Centre = Vertices[i + 1].Centre;
        }
        reversed.push_back(v);
    }
    Vertices = std::move(reversed);
    // Closed, Tag and ID are unchanged; only Reversed toggles between 0 and 1.
    Reversed = Reversed ? 0 : 1;
}

TCurva3d::TSplit TCurva3d::Split(int32_t index)
{
    if (index < 0 || index >= VertexCount())
        throw ECADOutOfBound("TCurva3d.Split: index out of range.");
    TSplit parts{std::make_unique<TCurvaNci3d>(), std::make_unique<TCurvaNci3d>()};
    // One past index. With 5 vertices and index 2, First gets 0, 1, 2 and Second gets a line start
    // at vertex 2's point, then 3, 4. Vertex 2's point is in both parts.
    const auto cut = Vertices.begin() + index + 1;
    parts.First->Vertices.assign(Vertices.begin(), cut);
    parts.Second->Vertices.push_back(TAVertice3d::CreateAt(Vertices[static_cast<size_t>(index)].EndPoint));
    parts.Second->Vertices.insert(parts.Second->Vertices.end(), cut, Vertices.end());
    // Resets Closed too, so the source is left as an empty open curve.
    Clear();
    return parts;
}

void TCurva3d::InsertPoint(int32_t& index, const TVector3D& point)
{
    const double tol = SystemTol();
    // An out-of-range index changes nothing.
    if (index < 0 || index >= VertexCount())
        return;
    if (IsSameVector2DTol(XY(At(*this, index).EndPoint), XY(point), tol))
        return;
    if (index + 1 < VertexCount() && IsSameVector2DTol(XY(At(*this, index + 1).EndPoint), XY(point), tol)) {
        ++index;
        return;
    }
    TAVertice3d v = TAVertice3d::CreateAt(point);
    // When index is the last vertex, the point is appended as a line vertex. When the next segment
    // is a line, the new vertex stays a line.
    if (index + 1 < VertexCount() && At(*this, index + 1).Kind != 0) {
        v.Kind = At(*this, index + 1).Kind;
        v.Centre = At(*this, index + 1).Centre;
    }
    // The next vertex keeps its own arc data, so it becomes the second half of the split arc on
    // the same circle.
    Vertices.insert(Vertices.begin() + index + 1, v);
    ++index;
}

bool TCurva3d::AppendIfContinuous(std::unique_ptr<TCurvaNci3d>& other)
{
    if (!other || Vertices.empty() || other->Vertices.empty())
        return false;
    const TVector3D& a = Vertices.back().EndPoint;
    const TVector3D& b = other->Vertices.front().EndPoint;
    const double tol = SystemTol();
    // The check is per axis (a box of side 2 x tol), not a Euclidean distance.
    if (std::fabs(a.X - b.X) > tol || std::fabs(a.Y - b.Y) > tol || std::fabs(a.Z - b.Z) > tol)
        return false;
    // Skips the other's first vertex because it coincides with this curve's end. The other's
    // Closed, Tag and Code are discarded.
    Vertices.insert(Vertices.end(), other->Vertices.begin() + 1, other->Vertices.end());
    other.reset();
    return true;
}

bool TCurva3d::AppendIfLinkInside(std::unique_ptr<TACurva>& curve, const TArea& area, double halfWidth)
{
    if (!curve || Vertices.empty() || curve->Vertices.empty())
        return false;
    // Only the XY end of this curve is tested; the appended vertices all go in at Z 0, whatever
    // this curve's last Z is.
    if (area.SlotLeaves(XY(Vertices.back().EndPoint), curve->Vertices.front().EndPoint, halfWidth))
        return false;
    for (const TAVertice& v : curve->Vertices) {
        TAVertice3d v3;
        v3.AssignFrom2D(v, 0.0);
        Vertices.push_back(v3);
    }
    curve.reset();
    return true;
}

void TCurva3d::SaveToStream(TStream& stream) const
{
    // The count is stored minus one, so an empty curve writes -1.
    WriteInt32(stream, VertexCount() - 1);
    WriteUInt8(stream, Closed);
    WriteInt16(stream, Tag);
    WriteInt32(stream, ID);
    for (const TAVertice3d& v : Vertices)
        v.SaveToStream(stream);
}

void TCurva3d::LoadFromStream(TStream& stream, std::string_view version)
{
    try {
        // Any EStreamReadError from a read inside LoadBody becomes ECADFileNotValid, after the
        // partial vertices are dropped.
        LoadBody(stream, version);
    } catch (const EStreamReadError&) {
        Clear();
        throw ECADFileNotValid(kInvalidStream);
    }
}

void TCurva3d::LoadBody(TStream& stream, std::string_view version)
{
    Clear();
    // These fields are not in the record, so they are reset here rather than left from earlier
    // use.
    CompCode = 0;
    Reversed = 0;
    const int32_t countMinusOne = ReadInt32(stream);
    // -1 is the only negative count allowed: it means no vertices.
    if (countMinusOne < -1)
        throw ECADFileNotValid(kInvalidStream);
    Closed = ReadUInt8(stream);
    // Records from versions ordered before "QV-001" have no Tag or ID; those fields then keep what
    // the object already held, since Clear does not reset them.
    if (!SignatureLess(version, "QV-001")) {
        Tag = ReadInt16(stream);
        ID = ReadInt32(stream);
    }
    // Widened to int64 so that a count of INT32_MAX plus one does not overflow.
    const int64_t count = int64_t{countMinusOne} + 1;
    // Checked before the reserve, so a huge count in a short stream cannot trigger a large
    // allocation.
    if (!stream.CanHold(count, TAVertice3d::kRecordSize)) {
        Clear();
        throw ECADFileNotValid(kInvalidStream);
    }
    Vertices.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        Vertices.push_back(TAVertice3d::CreateFromStream(stream));
        // A curve is always followed by more data.
        if (stream.Position() >= stream.Size()) {
            Clear();
            throw ECADFileNotValid(kInvalidStream);
        }
    }
}

void TCurvaNci3d::SaveToStream(TStream& stream) const
{
    TCurva3d::SaveToStream(stream);
    // Code follows the base record directly.
    WriteInt32(stream, Code);
}

void TCurvaNci3d::LoadFromStream(TStream& stream, std::string_view version)
{
    try {
        // LoadBody is called rather than the base LoadFromStream, so a read error on Code is
        // caught by this handler as well.
        LoadBody(stream, version);
        Code = ReadInt32(stream);
    } catch (const EStreamReadError&) {
        Clear();
        throw ECADFileNotValid(kInvalidStream);
    }
}

TAVertice Vertex3dTo2d(const TAVertice3d& vertex)
{
    // The Z of both the end point and the centre is dropped.
    return TAVertice::CreateFull(vertex.Kind, XY(vertex.EndPoint), XY(vertex.Centre), vertex.Attribute);
}

// --- Geometry on a curve ------------------------------------------------------

TCurvePointRecord NearestPointOnCurve(const TCurva3d& curve, const TVector2D& point)
{
    TCurvePointRecord best;
    best.Distance = kFar;
    for (int32_t s = 1; s < curve.VertexCount(); ++s) {
        const TVector2D start = XY(At(curve, s - 1).EndPoint);
        const TAVertice3d& v = At(curve, s);
        TVector2D q;
        // A line keeps Kind 0; arcs are split by direction.
        if (v.Kind == 0)
            q = ClosestPointOnSegment(start, XY(v.EndPoint), point);
        else if (v.Kind > 0)
            q = ClosestPointOnArc(XY(v.Centre), start, XY(v.EndPoint), point);
        else
            q = ClosestPointOnArc(XY(v.Centre), XY(v.EndPoint), start, point);
        const double d = DistanceVector2D(q, point);
        // Strict comparison: on a tie the earlier segment is kept.
        if (d < best.Distance)
            best = {d, q, s};
    }
    return best;
}

double SegmentLength(const TCurva3d& curve, int32_t segment)
{
    const TAVertice3d& to = At(curve, segment);
    // Z is ignored for both lines and arcs.
    if (to.Kind == 0)
        return DistanceVector2D(XY(At(curve, segment - 1).EndPoint), XY(to.EndPoint));
    return SegmentArc(curve, segment).Length();
}

double SegmentPartLength(const TCurva3d& curve, int32_t segment, bool fromStart, const TVector2D& point)
{
    const TAVertice3d& to = At(curve, segment);
    const TVector2D start = XY(At(curve, segment - 1).EndPoint);
    if (to.Kind == 0)
        return DistanceVector2D(point, fromStart ? start : XY(to.EndPoint));
    const bool ccw = to.Kind > 0;
    // Builds the sub-arc on the same centre and direction, from the start to the point or from the
    // point to the end. The point is taken as lying on the arc.
    const TAArco part = fromStart ? TAArco::Create(start, point, XY(to.Centre), ccw, 0)
                                  : TAArco::Create(point, XY(to.EndPoint), XY(to.Centre), ccw, 0);
    return part.Length();
}

TVector2D PointOnSegment(const TCurva3d& curve, int32_t segment, bool fromStart, double distance)
{
    const TAVertice3d& to = At(curve, segment);
    const TVector2D start = XY(At(curve, segment - 1).EndPoint);
    const TVector2D end = XY(to.EndPoint);
    if (to.Kind == 0)
        return fromStart ? PointTowards(end, start, distance) : PointTowards(start, end, distance);
    const TAArco arc = SegmentArc(curve, segment);
    const double length = arc.Length();
    // A degenerate arc returns the chosen end instead of dividing by zero.
    if (length <= 0.0)
        return fromStart ? start : end;
    // For an arc of length 10 and distance 2.5, t is 0.25: fromStart uses fraction 0.25, otherwise
    // 0.75 (2.5 before the end). Distances beyond the arc clamp to its ends.
    const double t = std::clamp(distance / length, 0.0, 1.0);
    return arc.PointAt(fromStart ? t : 1.0 - t);
}

TTabWalk WalkBack(const TCurva3d& curve, const TCurvePointRecord& tab, double width)
{
    const double half = width * 0.5;
    const int32_t last = curve.VertexCount() - 1;
    // Starts from the part of the tab's segment behind the found point.
    TTabWalk walk{tab.Index, SegmentPartLength(curve, tab.Index, true, tab.Point), false};
    // Adds whole earlier segments until half the width is covered. Example: the tab point is 2
    // past the start of segment 3, width 10, and segment 2 has length 4. The sum becomes 6, so the
    // result is Segment 2, Distance 1: the tab starts 1 past segment 2's start.
    while (walk.Distance < half) {
        if (walk.Segment == 1) {
            if (!curve.Closed)
                return {1, 0.0, walk.Wrapped};
            walk.Segment = last;
            walk.Wrapped = true;
        } else {
            --walk.Segment;
        }
        walk.Distance += SegmentLength(curve, walk.Segment);
    }
    walk.Distance -= half;
    return walk;
}

TTabWalk WalkForward(const TCurva3d& curve, const TCurvePointRecord& tab, double width)
{
    const double half = width * 0.5;
    const int32_t last = curve.VertexCount() - 1;
    // Mirrors WalkBack, counting the part of the tab's segment ahead of the point and measuring
    // the result back from a segment's end.
    TTabWalk walk{tab.Index, SegmentPartLength(curve, tab.Index, false, tab.Point), false};
    while (walk.Distance < half) {
        if (walk.Segment == last) {
            if (!curve.Closed)
                return {last, 0.0, walk.Wrapped};
            walk.Segment = 1;
            walk.Wrapped = true;
        } else {
            ++walk.Segment;
        }
        walk.Distance += SegmentLength(curve, walk.Segment);
    }
    walk.Distance -= half;
    return walk;
}

// --- Lists ----------------------------------------------------------------------

void CurvesFromMachiningCurves(TListaDiCurve3d& target, const TListaDiCurve& curves)
{
    for (const auto& c : curves.Items) {
        // Each new curve is owned by the target; the 2D list is only read.
        auto curve = std::make_unique<TCurvaNci3d>();
        curve->FromMachiningCurve(*c, 0.0);
        target.push_back(std::move(curve));
    }
}

void ClearCurveList(TListaDiCurve3d& list)
{
    list.clear();
}

void MoveCurves(TListaDiCurve3d& target, TListaDiCurve3d& source)
{
    // After the moves the source holds null pointers, so it must be cleared.
    for (auto& c : source)
        target.push_back(std::move(c));
    source.clear();
}

void LinkCurves(TListaDiCurve3d& target, TListaDiCurve& curves, const TArea& area, const TParametriOperazione& params,
                const TRingLeads& fitLeads)
{
    // Without a target end, the first ring is not rotated and keeps its own start.
    bool haveCurrent = !target.empty() && !target.back()->Vertices.empty();
    TVector2D current = haveCurrent ? XY(target.back()->Vertices.back().EndPoint) : TVector2D{};
    const TLeadInOutParams leads{params.CompSide, params.LeadInKind, params.LeadInLength, params.LeadOutKind,
                                 params.LeadOutLength};
    for (auto& item : curves.Items) {
        // Ownership leaves the list item; null items are skipped and removed by ClearCurves at the
        // end.
        std::unique_ptr<TACurva> ring = std::move(item);
        if (!ring)
            continue;
        if (haveCurrent)
            ring->StartAtNearestSegment(current);
        if (params.LeadAtMidSegment)
            ring->StartAtFirstMidpoint();
        if (!ring->Vertices.empty()) {
            // The current point is the ring's end before leads are added, so the next ring is
            // chosen from the end without the lead-out.
            current = ring->Vertices.back().EndPoint;
            haveCurrent = true;
        }
        // A fresh copy for each ring, so one ring's shortened leads do not carry over to the next.
        TLeadInOutParams ringLeads = leads;
        if (fitLeads)
            fitLeads(*ring, ringLeads);
        ring->AddLeadInOut(ringLeads);
        // On success the ring is reset and the loop moves on; on failure it still holds the ring,
        // which becomes a new curve.
        if (params.KeepToolDown && !target.empty() && target.back()->AppendIfLinkInside(ring, area, params.CompOffset))
            continue;
        auto curve = std::make_unique<TCurvaNci3d>();
        curve->FromMachiningCurve(*ring, 0.0);
        target.push_back(std::move(curve));
    }
    curves.ClearCurves();
}

void OrderByLevel(TListaDiCurve3d& list, const TVector2D& start)
{
    int highest = 0;
    for (const auto& c : list)
        highest = std::max(highest, Level(*c));
    TVector2D current = start;
    const size_t n = list.size();
    // Level-0 curves are never visited, so they never move.
    for (int level = highest; level >= 1; --level) {
        for (size_t i = 0; i < n; ++i) {
            if (Level(*list[i]) != level)
                continue;
            double best = kFar;
            size_t bestIndex = i;
            // A selection sort confined to the contiguous run of this level starting at i. Curves
            // of the same level separated by other levels are never mixed. Empty curves are not
            // candidates; if none qualifies, bestIndex stays i and the swap does nothing.
            for (size_t j = i; j < n && Level(*list[j]) == level; ++j) {
                if (list[j]->Vertices.empty())
                    continue;
                const double d = DistanceVector2D(FirstPoint(*list[j], current), current);
                if (d < best) {
                    best = d;
                    bestIndex = j;
                }
            }
            std::swap(list[i], list[bestIndex]);
            // The next choice is measured from the end of the curve just placed.
            current = LastPoint(*list[i], current);
        }
    }
}

void OrderIslandsFirst(TListaDiCurve3d& list, const TVector2D& start, bool islandsFirst)
{
    TListaDiCurve3d islands;
    TListaDiCurve3d rest;
    for (auto& c : list)
        (IsIsland(*c) ? islands : rest).push_back(std::move(c));
    list.clear();
    if (islandsFirst) {
        TVector2D current = start;
        if (!islands.empty()) {
            OrderByLevel(islands, start);
            // The rest are ordered from where the last island ends.
            current = LastPoint(*islands.back(), start);
        }
        OrderByLevel(rest, current);
        MoveCurves(list, islands);
        MoveCurves(list, rest);
    } else {
        OrderByLevel(rest, start);
        if (!islands.empty())
            OrderByLevel(islands, rest.empty() ? start : LastPoint(*rest.back(), start));
        MoveCurves(list, rest);
        MoveCurves(list, islands);
    }
}

void ApplyTab(TListaDiCurve3d& list, int32_t index, const TCurvePointRecord& found, bool full, double tabZ,
              double width)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    TCurvaNci3d& curve = *list[static_cast<size_t>(index)];
    const int32_t last = curve.VertexCount() - 1;
    // Rejects curves with fewer than two vertices and out-of-range segments, such as Index 0 from
    // a search that found nothing.
    if (last < 1 || found.Index < 1 || found.Index > last)
        return;
    std::vector<TAVertice3d>& v = curve.Vertices;

    // A closed curve that the tab covers whole: nothing is left to cut.
    if (curve.Closed && curve.Length() <= width) {
        if (full)
            list.erase(list.begin() + index);
        else
            for (TAVertice3d& vertex : v)
                vertex = Raised(vertex, tabZ);
        return;
    }

    const TTabWalk back = WalkBack(curve, found, width);
    const TTabWalk forward = WalkForward(curve, found, width);
    const int32_t sa = back.Segment;
    const int32_t sb = forward.Segment;
    const size_t a = static_cast<size_t>(sa);
    const size_t b = static_cast<size_t>(sb);

    // The new end of the cut-short segment sa keeps that segment's arc data. It is placed at Z 0,
    // not the curve's Z.
    TAVertice3d tabStart = TAVertice3d::CreateAt(AtZ(PointOnSegment(curve, sa, true, back.Distance), 0.0));
    if (v[a].Kind != 0) {
        tabStart.Kind = v[a].Kind;
        tabStart.Centre = {v[a].Centre.X, v[a].Centre.Y, 0.0};
    }
    // The point where the tool comes back down; later vertex sb finishes segment sb from here.
    TAVertice3d tabEnd = TAVertice3d::CreateAt(AtZ(PointOnSegment(curve, sb, false, forward.Distance), 0.0));
    TAVertice3d tabStartUp = Raised(tabStart, tabZ);
    // A vertical line straight up from tabStart.
    tabStartUp.Kind = 0;
    tabStartUp.Centre = {};
    TAVertice3d tabEndUp = Raised(tabEnd, tabZ);
    // Ends the raised part of segment sb, so it takes that segment's arc data at tabZ.
    if (v[b].Kind != 0) {
        tabEndUp.Kind = v[b].Kind;
        tabEndUp.Centre = {v[b].Centre.X, v[b].Centre.Y, tabZ};
    }

    const bool wraps = back.Wrapped || forward.Wrapped;
    std::vector<TAVertice3d> out;
    // For a tab inside one segment s, sa == sb == s and no whole vertex is raised: the path goes
    // tabStart, up, across to tabEndUp, down to tabEnd, then on to v[s].
    if (!wraps) {
        if (full) {
            auto rest = std::make_unique<TCurvaNci3d>();
            // The second part starts at the tab's far edge; the first keeps v[0..sa-1] and ends at
            // tabStart.
            rest->Vertices.push_back(tabEnd);
            rest->Vertices.insert(rest->Vertices.end(), v.begin() + sb, v.end());
            v.erase(v.begin() + sa, v.end());
            v.push_back(tabStart);
            list.insert(list.begin() + index + 1, std::move(rest));
            return;
        }
        out.assign(v.begin(), v.begin() + sa);
        out.push_back(tabStart);
        out.push_back(tabStartUp);
        for (size_t i = a; i < b; ++i)
            out.push_back(Raised(v[i], tabZ));
        out.push_back(tabEndUp);
        out.push_back(tabEnd);
        out.insert(out.end(), v.begin() + sb, v.end());
        v = std::move(out);
        return;
    }

    // Over the start of a closed curve: the tab runs from A on segment sa
    // (near the end) through the start to B on segment sb (near the start).
    if (full) {
        out.push_back(tabEnd);
        out.insert(out.end(), v.begin() + sb, v.begin() + sa);
        out.push_back(tabStart);
    } else {
        // The start vertex has no incoming segment, so a plain raised point stands in for it.
        out.push_back(Raised(TAVertice3d::CreateAt(v[0].EndPoint), tabZ));
        for (size_t i = 1; i < b; ++i)
            out.push_back(Raised(v[i], tabZ));
        out.push_back(tabEndUp);
        out.push_back(tabEnd);
        out.insert(out.end(), v.begin() + sb, v.begin() + sa);
        out.push_back(tabStart);
        out.push_back(tabStartUp);
        for (size_t i = a; i < v.size(); ++i)
            out.push_back(Raised(v[i], tabZ));
    }
    v = std::move(out);
}

TRampPlace FindRampStart(const TCurva3d& curve, double halfWidth, double length, const TArea& area)
{
    TRampPlace place;
    for (int32_t i = 1; i < curve.VertexCount(); ++i) {
        const TAVertice3d& from = At(curve, i - 1);
        const TAVertice3d& to = At(curve, i);
        const TVector2D start = XY(from.EndPoint);
        // The ramp runs along the segment's chord; on an arc that ends where
        // it starts, along its start direction.
        TVector2D d{to.EndPoint.X - start.X, to.EndPoint.Y - start.Y};
        if (std::hypot(d.X, d.Y) <= SystemTol())
            d = StartTangent3d(from, to);
        const double norm = std::hypot(d.X, d.Y);
        // A segment that gives no direction either way is passed over.
        if (norm <= 0.0)
            continue;
        // The slot the ramp's legs sweep, back and forth between its ends.
        const TVector2D end{start.X + d.X / norm * length, start.Y + d.Y / norm * length};
        if (area.SlotLeaves(start, end, halfWidth) || LeavesFinely(TArea::CreateSlot(start, end, halfWidth), area))
            continue;
        place.Found = true;
        place.Start = from.EndPoint;
        place.Index = i - 1;
        // Direction (0, 1) gives pi / 2.
        place.Angle = std::atan2(d.Y, d.X);
        return place;
    }
    return place;
}

THelixPlace FindHelixPlace(TCurva3d& curve, bool onSegments, const TArea& area, double offset, double helixRadius)
{
    THelixPlace place;
    // With helixRadius 2, the test point is 2.2 along the segment.
    const double back = 1.1 * helixRadius;
    for (int32_t k = 0; k < curve.VertexCount(); ++k) {
        // The last vertex has no segment after it, so its own end point is tested.
        const bool onSegment = onSegments && k + 1 < curve.VertexCount();
        TVector2D test;
        if (!onSegment) {
            test = XY(At(curve, k).EndPoint);
        } else if (At(curve, k + 1).Kind == 0) {
            test = PointTowards(XY(At(curve, k).EndPoint), XY(At(curve, k + 1).EndPoint), back);
        } else {
            const double length = SegmentLength(curve, k + 1);
            // The cap keeps the point on the arc. With back 2.2 and an arc of length 1.5, the
            // arc's start is used.
            test = PointOnSegment(curve, k + 1, false, std::min(back, length));
        }
        if (area.CircleLeaves(test, offset, helixRadius) ||
            LeavesFinely(TAreaCerchio(test, offset + helixRadius), area))
            continue;
        place.Found = true;
        place.Point = AtZ(test, 0.0);
        place.Index = k;
        if (onSegment)
            curve.InsertPoint(place.Index, place.Point);
        return place;
    }
    return place;
}

std::unique_ptr<TCurvaNci3d> TranslatedCopy(const TCurvaNci3d& curve, double dx, double dy)
{
    if (curve.Vertices.empty())
        return nullptr;
    // The copy constructor carries every field, Code included.
    auto copy = std::make_unique<TCurvaNci3d>(curve);
    for (TAVertice3d& v : copy->Vertices) {
        v.EndPoint.X += dx;
        v.EndPoint.Y += dy;
        // Line vertices' centres are left unshifted.
        if (v.Kind != 0) {
            v.Centre.X += dx;
            v.Centre.Y += dy;
        }
    }
    return copy;
}

void CurveToDrawing(const TCurva3d& curve, TQV_01Cmp2D& document)
{
    if (curve.VertexCount() < 2)
        return;
    // Entities are built from the XY form; Z is reapplied per entity below.
    std::vector<TAVertice> flat;
    flat.reserve(curve.Vertices.size());
    for (const TAVertice3d& v : curve.Vertices)
        flat.push_back(Vertex3dTo2d(v));
    int32_t lines = 0;
    int32_t arcs = 0;
    const double tol = SystemTol();
    CurveToEntities(flat, document, false, lines, arcs, {}, [&curve, tol](TObject2D& entity, size_t vertex) {
        // The callback gets the index of the segment's end vertex; vertex - 1 is its start, whose
        // Z lifts the whole entity. Heights within tolerance of 0 are left unmoved.
        const double z = curve.Vertices[vertex - 1].EndPoint.Z;
        if (std::fabs(z) > tol) {
            entity.Transform(TMatrix4::CreateTranslation(0.0, 0.0, z));
            entity.ApplyTransform();
        }
    });
}
