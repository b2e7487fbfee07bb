/*
 * Implements the polyline and polygon entities on top of TOutline2D's point set. A polyline built
 * from bulge vertices does not flatten them at once. Instead the vertices and their box are kept
 * as owed points, and the bounds come from that box. Scene lines are drawn from a flattening that
 * readers produce side by side under a shared lock, until MakeOwedPoints fills the real set and
 * drops the owed data. Canvas drawing and picking work on the stored points. TPolygon2D reuses the
 * polyline's storage but draws a blended filled polygon and always reports PickNone.
 */
#include "core/entities/Polyline2D.h"

#include "core/geometry/Geometry.h"
#include "core/model/Layers.h"
#include "core/entities/Line2D.h"

#include <vector>

namespace {

// Opacity of a display polygon in its own colour.
constexpr float DisplayPolygonAlpha = 0.5f;

void DrawStrip(TCanvas2D& canvas, const TPointsSet2D& points, const TMatrix4& m)
{
    const TViewProjection* projection = ViewServices().Projection;
    // Fewer than two points give no segment, so nothing is drawn.
    if (!projection || points.Count() < 2)
        return;
    std::vector<TIntPoint> screen;
    screen.reserve(static_cast<size_t>(points.Count()));
    for (const TPoint2D& p : points.Points())
        screen.push_back(projection->PointToScreen(m.TransformPoint2D(p)));
    canvas.Polyline(screen);
}

} // namespace

// --- TPolyline2D -----------------------------------------------------------

TPolyline2D::TPolyline2D(int32_t id, std::span<const TPoint2D> points)
    : TOutline2D(id, static_cast<int>(points.size()))
{
    AddPointsQuietly(points);
    // Unlike a circle's fixed set, a polyline's set may grow after construction.
    Points().SetGrowable(true);
    UpdateBounds();
}

TPolyline2D::TPolyline2D(int32_t id, std::span<const TPoint2D> points, uint32_t colour, uint8_t lineWidth,
                         const TMatrix4& transform)
    : TOutline2D(id, static_cast<int>(points.size()), colour, lineWidth, transform)
{
    AddPointsQuietly(points);
    Points().SetGrowable(true);
    UpdateBounds();
}

TPolyline2D::TPolyline2D(int32_t id, std::span<const TBulgeVertex> vertices, bool closed)
    : TOutline2D(id, 0),
      m_Owed(new TOwedPoints{{vertices.begin(), vertices.end()}, closed, TRect2D{}})
{
    // Straight now stays straight when the tolerance changes before the build.
    StraightenFlatBulges(m_Owed->Vertices);
    // An empty vertex list leaves no owed data and no points. Otherwise the box is taken now, so
    // the bounds need no flattening.
    if (!vertices.empty()) {
        // The box comes from the straightened vertices, the same ones a later flattening uses.
        m_Owed->Box = BulgePolylineBounds(m_Owed->Vertices, closed);
        OwePoints();
    } else {
        m_Owed.reset();
    }
    UpdateBounds();
}

TPolyline2D::TPolyline2D(TStream& stream, std::string_view signature) : TOutline2D(stream, signature)
{
    UpdateBounds();
}

void TPolyline2D::ComputeBounds()
{
    if (PointsOwed()) {
        // A reader on another thread may build the points meanwhile.
        const std::shared_lock lock(OwedPointsMutex());
        // Rechecked under the lock: if the points were built after PointsOwed answered, the bounds
        // come from the points below.
        if (m_Owed) {
            // The owed box is in the polyline's own coordinates, hence the model transform.
            SetBox(TransformRect2D(m_Owed->Box, GetModelTransform()));
            return;
        }
    }
    TOutline2D::ComputeBounds();
}

void TPolyline2D::MakeOwedPoints(TPointsSet2D& points) const
{
    TArrayOfPoint2d flat;
    // Reserving the exact count avoids reallocation while the points are appended.
    flat.reserve(BulgePolylinePointCount(m_Owed->Vertices, m_Owed->Closed));
    AppendBulgePolyline(m_Owed->Vertices, m_Owed->Closed, flat);
    // As the constructor from points leaves the set: capacity the count.
    points.EnsureCapacity(static_cast<int>(flat.size()));
    points.AddPoints(flat);
    points.SetGrowable(true);
    // Dropping the owed data marks the points as built, so FlattenOwedPoints and ComputeBounds
    // then fall back to the set.
    m_Owed.reset();
}

std::unique_ptr<TGraphicObject> TPolyline2D::CreateFromStream(TStream& stream, std::string_view signature)
{
    return std::make_unique<TPolyline2D>(stream, signature);
}

TPolyline2D::TPolyline2D(const TPolyline2D& source, TCloneTag tag) : TOutline2D(source, tag) {}

std::unique_ptr<TGraphicObject> TPolyline2D::CloneObject() const
{
    return std::unique_ptr<TGraphicObject>(new TPolyline2D(*this, TCloneTag{}));
}

bool TPolyline2D::FlattenOwedPoints(TArrayOfPoint2d& points) const
{
    // The build drops m_Owed under the same lock; readers flatten side by
    // side (a redraw's threads).
    const std::shared_lock lock(OwedPointsMutex());
    // Returns false once the points are built, and the caller then reads the set.
    if (!m_Owed)
        return false;
    points.clear();
    AppendBulgePolyline(m_Owed->Vertices, m_Owed->Closed, points);
    return true;
}

TSceneNodeId TPolyline2D::BuildLinesIn(TSceneNodeId group)
{
    TSceneNodeId node = NoSceneNode;
    if (ViewServices().Scene) {
        // One buffer per thread, reused across calls, so parallel redraws neither share it nor
        // reallocate it on every call.
        thread_local TArrayOfPoint2d owed;
        // While the points are owed and still unbuilt, the lines come from a flattening, so
        // drawing builds no points.
        node = PointsOwed() && FlattenOwedPoints(owed) ? AddSceneLines(group, owed)
                                                       : AddSceneLines(group, Points().Points());
    }
    // NoSceneNode is stored as well when there is no scene.
    SetSceneNode(node);
    return node;
}

void TPolyline2D::Draw()
{
    BuildLinesIn(TargetGroup(TSceneGroup::Entity));
}

void TPolyline2D::DrawSelected()
{
    BuildLinesIn(TargetGroup(TSceneGroup::Selection));
}

void TPolyline2D::Assign(const TGraphicObject& source)
{
    if (&source == this)
        return;
    TOutline2D::Assign(source);
    const TPointsSet2D* from = nullptr;
    // Only lines and polylines supply points. Other sources copy just the outline part.
    if (const auto* line = dynamic_cast<const TLine2D*>(&source))
        from = &line->Points();
    else if (const auto* polyline = dynamic_cast<const TPolyline2D*>(&source))
        from = &polyline->Points();
    if (from) {
        // Made growable before copying, so the set can take more points than it currently holds.
        Points().SetGrowable(true);
        CopyPointsRange(Points(), *from, 0, from->Count() - 1);
    }
    UpdateBounds();
}

void TPolyline2D::DrawOnCanvas(TCanvas2D& canvas, bool showControlPoints)
{
    if (showControlPoints)
        TPrimitive2D::DrawOnCanvas(canvas, showControlPoints);
    DrawStrip(canvas, Points(), TMatrix4(GetModelTransform()));
}

void TPolyline2D::DrawOnCanvasTransformed(TCanvas2D& canvas, const TMatrix4& parentTransform)
{
    TMatrix4 m;
    // m combines the model transform with parentTransform, in that argument order.
    m.Multiply(GetModelTransform(), parentTransform);
    DrawStrip(canvas, Points(), m);
}

int32_t TPolyline2D::PickAt(const TPoint2D& point, double& distance, double aperture)
{
    return PickOutline(point, distance, aperture, Points().Points());
}

// --- TPolygon2D ------------------------------------------------------------

std::unique_ptr<TGraphicObject> TPolygon2D::CreateFromStream(TStream& stream, std::string_view signature)
{
    return std::make_unique<TPolygon2D>(stream, signature);
}

TPolygon2D::TPolygon2D(const TPolygon2D& source, TCloneTag tag) : TPolyline2D(source, tag) {}

std::unique_ptr<TGraphicObject> TPolygon2D::CloneObject() const
{
    return std::unique_ptr<TGraphicObject>(new TPolygon2D(*this, TCloneTag{}));
}

TSceneNodeId TPolygon2D::BuildSceneObjectIn(TSceneNodeId group)
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene)
        return NoSceneNode;
    TScenePolygon polygon;
    // Blended so that the colour's alpha shows through.
    polygon.Blended = true;
    // Pickable polygons take their pen layer's colour. Display polygons take their own colour at
    // alpha 0.5.
    polygon.Color = Pickable() ? LayerColorToVector(PenLayer())
                               : SceneColorFromWinColor(OwnColor(), DisplayPolygonAlpha);
    polygon.Nodes.reserve(static_cast<size_t>(Points().Count()));
    for (const TPoint2D& p : Points().Points())
        polygon.Nodes.push_back(ScenePoint(p));
    const TSceneNodeId node = scene->AddPolygon(group, polygon);
    SetSceneNode(node);
    return node;
}

void TPolygon2D::Draw()
{
    BuildSceneObjectIn(TargetGroup(TSceneGroup::Entity));
}

int32_t TPolygon2D::PickAt(const TPoint2D& /*point*/, double& distance, double /*aperture*/)
{
    // With the far distance and PickNone, the polygon never wins a pick.
    distance = PickFarDistance;
    return PickNone;
}
