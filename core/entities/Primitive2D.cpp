/*
 * Implements the control-point base of the 2D entities and the one pick handler they share. Points
 * arrive from the constructors: empty, read from a stream record, or copied from a clone source.
 * The set's change callback is then bound, so later edits recompute the box through UpdateBounds.
 * Descendants that owe their points have them built on first read, under one process-wide lock and
 * with events silenced. Drawing goes through the installed view services, taking the pen from the
 * owning document's layer or a default one. Picking tests control points in the handler and
 * outline segments in PickOutline.
 */
#include "core/entities/Primitive2D.h"

#include "core/model/CADSysException.h"
#include "core/geometry/Geometry.h"
#include "core/model/Layers.h"
#include "core/geometry/PickHelpers.h"
#include "core/geometry/PointsSetView.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace {

// Bytes of one stored control point: X, Y, W.
constexpr int64_t PointRecordSize = 24;
// Half the side of a control-point marker, in pixels.
constexpr int32_t MarkerHalfSize = 3;

} // namespace

// --- TPrimitive2DHandler ---------------------------------------------------

void TPrimitive2DHandler::DrawControlPoints(TObject2D& /*object*/, TCanvas2D& /*canvas*/) {}

// distance is both input and output: the caller's value is a ceiling that shrinks with each hit.
// Example: distance starts at 5, and points 0 and 1 lie at 2 and 4. Point 0 wins and sets distance
// to 2; point 1 then fails because 4 > 2.
int32_t TPrimitive2DHandler::PickAt(TObject2D& object, const TPoint2D& point, double& distance, double aperture)
{
    auto* primitive = dynamic_cast<TPrimitive2D*>(&object);
    if (!primitive)
        return PickNone;
    int32_t result = PickNone;
    const bool transformed = primitive->HasTransform();
    // Copied: the combined transform may live in the shared scratch matrix.
    const TMatrix4 m = primitive->GetModelTransform();
    const auto points = primitive->Points().Points();
    for (size_t j = 0; j < points.size(); ++j) {
        const TPoint2D p = transformed ? m.TransformPoint2D(points[j]) : points[j];
        double d = 0.0;
        if (PointNearPoint(point, p, d, aperture) && d <= distance) {
            result = static_cast<int32_t>(j);
            distance = d;
        }
    }
    return result;
}

// extent is only widened, never reset, so the caller seeds it with the rectangle it wants grown.
bool TPrimitive2DHandler::GrowByControlPoints(const TObject2D& object, TRect2D& extent) const
{
    const auto* primitive = dynamic_cast<const TPrimitive2D*>(&object);
    if (!primitive)
        return false;
    const bool transformed = primitive->HasTransform();
    // Copied: the combined transform may live in the shared scratch matrix.
    const TMatrix4 m = transformed ? primitive->GetModelTransform() : TMatrix4();
    for (const TPoint2D& point : primitive->Points().Points()) {
        const TPoint2D p = CartesianPoint2D(transformed ? m.TransformPoint2D(point) : point);
        extent.FirstEdge.X = std::min(extent.FirstEdge.X, p.X);
        extent.FirstEdge.Y = std::min(extent.FirstEdge.Y, p.Y);
        extent.SecondEdge.X = std::max(extent.SecondEdge.X, p.X);
        extent.SecondEdge.Y = std::max(extent.SecondEdge.Y, p.Y);
    }
    return true;
}

// A function-local static is initialised once, even when first reached from several threads.
TPrimitive2DHandler& SharedPrimitive2DHandler()
{
    // Never released: the handler serves every primitive for the whole run.
    static TPrimitive2DHandler* handler = new TPrimitive2DHandler();
    return *handler;
}

// --- TPrimitive2D ----------------------------------------------------------

TPrimitive2D::TPrimitive2D(int32_t id, int n) : TObject2D(id), m_Points(n)
{
    // The set is still empty here, so binding the callback triggers no bounds update.
    BindPoints();
}

TPrimitive2D::TPrimitive2D(int32_t id, int n, uint32_t colour, uint8_t lineWidth, const TMatrix4& transform)
    : TObject2D(id, transform, lineWidth, colour), m_Points(n)
{
    BindPoints();
}

// The count is checked against the bytes left before any allocation, so a damaged count cannot ask
// for a huge buffer. Example: n = 3 needs 72 bytes still in the stream.
TPrimitive2D::TPrimitive2D(TStream& stream, std::string_view signature) : TObject2D(stream, signature), m_Points(0)
{
    const uint16_t n = ReadUInt16(stream);
    if (!stream.CanHold(n, PointRecordSize))
        throw ECADFileNotValid("TPrimitive2D.CreateFromStream: Invalid number of control points.");
    m_Points.EnsureCapacity(n);
    for (int i = 0; i < n; ++i) {
        TPoint2D p;
        p.X = ReadDouble(stream);
        p.Y = ReadDouble(stream);
        p.W = ReadDouble(stream);
        // Put rather than Add: no callback runs per point, and none is bound yet anyway.
        m_Points.Put(i, p);
    }
    m_Points.SetGrowable(ReadUInt8(stream) != 0);
    BindPoints();
}

TPrimitive2D::TPrimitive2D(const TPrimitive2D& source, TCloneTag tag)
    : TObject2D(source, tag), m_Points(0)
{
    // source.Points() builds the source's owed points first, so the copy holds real points and its
    // owed flag stays false.
    m_Points.CopyFrom(source.Points());
    WatchPoints();
}

TPrimitive2D::~TPrimitive2D()
{
    // The set goes first; its callback must not reach a half-destroyed entity.
    m_Points.SetOnChange(nullptr);
}

std::unique_ptr<TPointsSet2D> TPrimitive2D::CreatePointsSet(int capacity)
{
    return std::make_unique<TPointsSet2D>(capacity);
}

void TPrimitive2D::BindPoints()
{
    WatchPoints();
}

TObject2DHandler* TPrimitive2D::ClassHandler() const
{
    return &SharedPrimitive2DHandler();
}

TPrimitive2D& TPrimitive2D::OwnerOf(TPointsSet2D& points)
{
    // The set lies at the same place in every entity (no virtual base comes
    // between), so that its address leads back to the entity.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t offset = offsetof(TPrimitive2D, m_Points);
#pragma GCC diagnostic pop
    return *reinterpret_cast<TPrimitive2D*>(reinterpret_cast<char*>(&points) - offset);
}

void TPrimitive2D::WatchPoints()
{
    assert(&OwnerOf(m_Points) == this);
    // The unary plus turns the captureless lambda into a plain function pointer; having no
    // capture, it reaches the entity through OwnerOf.
    m_Points.SetOnChange(+[](TPointsSet2D& points) { OwnerOf(points).UpdateBounds(); });
}

std::shared_mutex& TPrimitive2D::OwedPointsMutex()
{
    // Shared by every entity: a build is short and rarely contended.
    static std::shared_mutex mutex;
    return mutex;
}

// This is the slow half of a double check. BuildOwedPoints tested the flag with acquire; it is
// tested again under the exclusive lock, because another thread may have finished the build while
// this one waited.
void TPrimitive2D::BuildOwedPointsNow() const
{
    const std::lock_guard lock(OwedPointsMutex());
    if (!m_PointsOwed.load(std::memory_order_relaxed))
        return;
    // The set is the entity's own; only its owed contents are filled here.
    auto& points = const_cast<TPointsSet2D&>(m_Points);
    // With events off, filling the set does not run UpdateBounds, so the box the descendant stored
    // stays as it is.
    const bool disabled = points.DisableEvents();
    points.SetDisableEvents(true);
    try {
        MakeOwedPoints(points);
    } catch (...) {
        points.SetDisableEvents(disabled);
        // The flag stays true on failure, so the next read tries the build again.
        throw;
    }
    points.SetDisableEvents(disabled);
    // The release store pairs with the acquire load in BuildOwedPoints: a reader that sees false
    // also sees the filled set.
    m_PointsOwed.store(false, std::memory_order_release);
}

// The previous event state is restored rather than forced on, so a caller that already disabled
// events keeps them off. The caller runs UpdateBounds itself afterwards.
void TPrimitive2D::AddPointsQuietly(std::span<const TPoint2D> points)
{
    TPointsSet2D& set = Points();
    const bool disabled = set.DisableEvents();
    set.SetDisableEvents(true);
    try {
        set.AddPoints(points);
    } catch (...) {
        set.SetDisableEvents(disabled);
        throw;
    }
    set.SetDisableEvents(disabled);
}

// Example: one point (2, 3) without a transform gives the box (2, 3)-(2, 3).
void TPrimitive2D::ComputeBounds()
{
    const TPointsSet2D& points = Points();
    if (points.Count() == 0) {
        SetBox(MakeRect2D(0.0, 0.0, 0.0, 0.0));
        return;
    }
    SetBox(TransformRect2D(points.GetBounds(), GetModelTransform()));
}

// The field order is exactly the one the stream constructor reads.
void TPrimitive2D::SaveToStream(TStream& stream)
{
    TObject2D::SaveToStream(stream);
    const TPointsSet2D& points = Points();
    WriteUInt16(stream, static_cast<uint16_t>(points.Count()));
    for (const TPoint2D& p : points.Points()) {
        WriteDouble(stream, p.X);
        WriteDouble(stream, p.Y);
        WriteDouble(stream, p.W);
    }
    WriteUInt8(stream, points.Growable() ? 1 : 0);
}

void TPrimitive2D::Assign(const TGraphicObject& source)
{
    // Self-assignment would otherwise empty the points it is copying from.
    if (&source == this)
        return;
    TObject2D::Assign(source);
    if (dynamic_cast<const TPrimitive2D*>(&source))
        Points().Clear();
}

// The flag is ignored here, and the transform is applied even when it is the plain one. Example: a
// point projected to (100, 50) gets the frame (97, 47)-(103, 53).
void TPrimitive2D::DrawOnCanvas(TCanvas2D& canvas, bool /*showControlPoints*/)
{
    const TViewProjection* projection = ViewServices().Projection;
    if (!projection)
        return;
    const TMatrix4 m = GetModelTransform();
    for (const TPoint2D& p : Points().Points()) {
        const TIntPoint s = projection->PointToScreen(m.TransformPoint2D(p));
        canvas.FrameRect(s.X - MarkerHalfSize, s.Y - MarkerHalfSize, s.X + MarkerHalfSize, s.Y + MarkerHalfSize);
    }
}

TIntRect TPrimitive2D::GetScreenRect()
{
    return PointsScreenRect(Points());
}

const TQV_21Layer& TPrimitive2D::PenLayer() const
{
    if (const TQV_01Cmp* document = Owner())
        return document->Layers().GetLayer(Layer());
    return TQV_20Layers::Defaults().GetLayer(Layer());
}

TEntityPen TPrimitive2D::ScenePen() const
{
    // Display objects that are not pickable skip the layer lookup entirely.
    if (!Pickable())
        return TEntityPen{SceneColorFromWinColor(OwnColor(), 1.0f), static_cast<float>(OwnLineWidth())};
    const TLayerPen& pen = PenLayer().Pen();
    return TEntityPen{SceneColorFromWinColor(pen.Color, 1.0f), static_cast<float>(pen.Width)};
}

TVector3D TPrimitive2D::ScenePoint(const TPoint2D& p) const
{
    if (!HasTransform())
        return TVector3D{p.X, p.Y, 0.0};
    return ScenePointThrough(p, GetModelTransform());
}

TVector3D TPrimitive2D::ScenePointThrough(const TPoint2D& p, const TMatrix4& m)
{
    const TPoint3D q = m.TransformPoint3D(TPoint3D{p.X, p.Y, 0.0, 1.0});
    return TVector3D{q.X, q.Y, q.Z};
}

// The thread-local buffer lets worker threads draw at once without sharing it. Every field is set
// again on each call, so nothing carries over from the previous entity.
TSceneNodeId TPrimitive2D::AddSceneLines(TSceneNodeId group, std::span<const TPoint2D> points) const
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene)
        return NoSceneNode;
    const TEntityPen pen = ScenePen();
    // One set of lines for every call, its nodes' room kept: a rebuild of a
    // large drawing made and freed one array per entity.
    static thread_local TSceneLines lines;
    lines.Color = pen.Color;
    lines.LineWidth = pen.Width;
    lines.NodesVisible = false;
    lines.Nodes.clear();
    // Untransformed (as good as every entity of a read drawing), the points
    // are the nodes.
    if (!HasTransform())
        return scene->AddFlatLines(group, lines, points);
    lines.Nodes.reserve(points.size());
    const TMatrix4 m = GetModelTransform();
    for (const TPoint2D& p : points)
        lines.Nodes.push_back(ScenePointThrough(p, m));
    const TSceneNodeId node = scene->AddLines(group, lines);
    // The room of a long outline goes back at once.
    if (lines.Nodes.capacity() > 4096)
        std::vector<TVector3D>().swap(lines.Nodes);
    return node;
}

TSceneNodeId TPrimitive2D::TargetGroup(TSceneGroup group)
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene)
        return NoSceneNode;
    const TSceneNodeId id = scene->Group(group);
    // Setting the current target group is a side effect that later scene calls rely on.
    scene->SetCurrentTargetGroup(id);
    return id;
}

// The segment test runs only when the box pick lands inside; a control-point hit or a miss is
// returned unchanged. false makes the chain open. Afterwards distance never exceeds the aperture.
// Example: aperture 2 and best segment 0.7 give 0.7.
int32_t TPrimitive2D::PickOutline(const TPoint2D& point, double& distance, double aperture,
                                  std::span<const TPoint2D> chain)
{
    const int32_t result = TObject2D::PickAt(point, distance, aperture);
    if (result != PickInBox)
        return result;
    double best = PickFarDistance;
    const int hit = PickPolyline(chain, point, false, GetModelTransform(), aperture, best);
    distance = std::min(aperture, best);
    return hit == kPickEdge ? PickOnObject : PickInBox;
}
