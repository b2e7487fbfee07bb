/*
 * Builds the circle's flattened outline from its two control points and hands it to the scene.
 * GetCircle turns the stored centre and point on the circle into a centre and a radius.
 * PopulateProfile, ProfileBox and ProfilePointsWithoutProfile all produce their points through
 * CirclePoint, using the same per-thread sweep table. Because of this, the box a bounds update
 * computes matches the profile built later point for point. The scene builders read the profile
 * inside a TProfilePointsUse and push each point as a polygon or line node, through the model
 * transform when the circle has one.
 */
#include "core/entities/Cerchio2D.h"

#include "core/entities/Arco2D.h"
#include "core/entities/Ellipse2D.h"
#include "core/entities/Frame2D.h"
#include "core/geometry/AngledCurve.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/SweepTable.h"
#include "core/model/Layers.h"

#include <array>
#include <cmath>

namespace {

// Alpha of the filled polygon of a display circle (not pickable).
constexpr float DisplayCircleAlpha = 0.1f;

TVector3D NodeOf(const TPoint2D& p, bool transformed, const TMatrix4& m)
{
    // Without a transform the point is used as it is at Z = 0. Otherwise it goes through the 4x4
    // matrix with W = 1.
    if (!transformed)
        return TVector3D{p.X, p.Y, 0.0};
    const TPoint3D q = m.TransformPoint3D(TPoint3D{p.X, p.Y, 0.0, 1.0});
    return TVector3D{q.X, q.Y, q.Z};
}

} // namespace

TCerchio2D::TCerchio2D(int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle)
    : TCurve2D(id, 2, kDefaultSegments)
{
    const std::array<TPoint2D, 2> points{centre, pointOnCircle};
    // The points are added without events and the set is then fixed at two, so UpdateBounds runs
    // once with both points in place.
    AddPointsQuietly(points);
    Points().SetGrowable(false);
    UpdateBounds();
}

TCerchio2D::TCerchio2D(int32_t id, const TPoint2D& centre, const TPoint2D& pointOnCircle, uint32_t colour,
                       uint8_t lineWidth, const TMatrix4& transform)
    : TCurve2D(id, 2, kDefaultSegments, colour, lineWidth, transform)
{
    const std::array<TPoint2D, 2> points{centre, pointOnCircle};
    AddPointsQuietly(points);
    Points().SetGrowable(false);
    UpdateBounds();
}

TCerchio2D::TCerchio2D(TStream& stream, std::string_view signature) : TCurve2D(stream, signature)
{
    // The base constructor has read the points, so the profile and the box can only be built now.
    UpdateBounds();
}

std::unique_ptr<TGraphicObject> TCerchio2D::CreateFromStream(TStream& stream, std::string_view signature)
{
    return std::make_unique<TCerchio2D>(stream, signature);
}

TCerchio2D::TCerchio2D(const TCerchio2D& source, TCloneTag tag) : TCurve2D(source, tag) {}

std::unique_ptr<TGraphicObject> TCerchio2D::CloneObject() const
{
    return std::unique_ptr<TGraphicObject>(new TCerchio2D(*this, TCloneTag{}));
}

std::unique_ptr<TGraphicObject> TFilledCerchio2D::CreateFromStream(TStream& stream, std::string_view signature)
{
    return std::make_unique<TFilledCerchio2D>(stream, signature);
}

TFilledCerchio2D::TFilledCerchio2D(const TFilledCerchio2D& source, TCloneTag tag) : TCerchio2D(source, tag) {}

std::unique_ptr<TGraphicObject> TFilledCerchio2D::CloneObject() const
{
    return std::unique_ptr<TGraphicObject>(new TFilledCerchio2D(*this, TCloneTag{}));
}

void TCerchio2D::GetCircle(TPoint2D& centre, double& radius) const
{
    centre = Point2D(0.0, 0.0);
    radius = 0.0;
    // A circle missing either point reports centre (0, 0) and radius 0 instead of reading past the
    // set.
    if (Points().Count() < 2)
        return;
    const TPoint2D c = CartesianPoint2D(Points().Get(0));
    centre = Point2D(c.X, c.Y);
    // The radius is the planar distance from the centre to the point on the circle: centre (1, 1)
    // and point (4, 5) give 5.
    radius = DistanceXY(c, CartesianPoint2D(Points().Get(1)));
}

namespace {

// The cosines and sines of the profile angles k x 2 pi / n of one segment
// count, kept per thread (TSweepTable): the circles of a drawing mostly
// share their segment count, and their profile points differ only in
// centre and radius. Null while n has not been asked for twice in a row.
const TSweepTable* CircleTurn(int n)
{
    thread_local TSweepTable table;
    // Start 0 and step 2 pi / n are the same arguments that CirclePoint's fallback passes to
    // SweepAngle.
    return table.Find(0.0, kTwoPi / n, n, false);
}

// Profile point k of n of the circle about c with radius r: clockwise from
// angle 0, the first and the last point exactly (cx + r, cy). The turn,
// when given, is that of n.
TPoint2D CirclePoint(const TPoint2D& c, double r, int n, int k, const TSweepTable* turn)
{
    // The end points are set exactly rather than through cos and sin, so the profile closes with
    // the first point identical to the last.
    if (k == 0 || k == n)
        return Point2D(c.X + r, c.Y);
    if (turn)
        return Point2D(c.X + r * turn->Cos(k), c.Y - r * turn->Sin(k));
    const double angle = SweepAngle(0.0, kTwoPi / n, k, false);
    return Point2D(c.X + r * std::cos(angle), c.Y - r * std::sin(angle));
}

} // namespace

TRect2D TCerchio2D::PopulateProfile()
{
    const int n = Segments();
    // Returning EmptyBox before PrepareProfile leaves the use count untouched.
    if (n <= 0 || Points().Count() < 2)
        return EmptyBox();
    TPoint2D c;
    double r = 0.0;
    GetCircle(c, r);
    // An owed build skips the read-out, because ProfileBox already sent it at the bounds update.
    if (TLiveReadoutSink* readout = ActiveLiveReadout(); readout && !BuildingOwedProfile())
        readout->ShowCircleInfo(Points().Get(0), Points().Get(1), r);

    // Adds one use. Capacity n + 1 holds every point without the set growing.
    TPointsSet2D& profile = PrepareProfile(n + 1);
    const TSweepTable* turn = CircleTurn(n);
    for (int k = 0; k <= n; ++k)
        profile.Add(CirclePoint(c, r, n, k, turn));
    return TransformRect2D(profile.GetBounds(), GetModelTransform());
}

std::optional<TCurve2D::TProfileBox> TCerchio2D::ProfileBox()
{
    const int n = Segments();
    // Reports "no profile" rather than nullopt, so the bounds update still need not build one.
    if (n <= 0 || Points().Count() < 2)
        return TProfileBox{EmptyBox(), false};
    TPoint2D c;
    double r = 0.0;
    GetCircle(c, r);
    // Non-finite values return nullopt, which makes the curve build its profile on every bounds
    // update instead.
    if (!std::isfinite(c.X) || !std::isfinite(c.Y) || !std::isfinite(r))
        return std::nullopt;
    if (TLiveReadoutSink* readout = ActiveLiveReadout())
        readout->ShowCircleInfo(Points().Get(0), Points().Get(1), r);
    const TSweepTable* turn = CircleTurn(n);
    // Samples exactly the points PopulateProfile would add, so the box equals the one it would
    // return.
    const TRect2D box = SampledSweepBox(n, 0.0, kTwoPi / n, [&](int k) { return CirclePoint(c, r, n, k, turn); });
    return TProfileBox{TransformRect2D(box, GetModelTransform()), true};
}

bool TCerchio2D::ProfilePointsWithoutProfile(std::vector<TPoint2D>& points)
{
    points.clear();
    const int n = Segments();
    // An empty list with true matches PopulateProfile building no profile in this case.
    if (n <= 0 || Points().Count() < 2)
        return true;
    TPoint2D c;
    double r = 0.0;
    GetCircle(c, r);
    points.reserve(static_cast<size_t>(n) + 1);
    const TSweepTable* turn = CircleTurn(n);
    for (int k = 0; k <= n; ++k)
        points.push_back(CirclePoint(c, r, n, k, turn));
    return true;
}

void TCerchio2D::Draw()
{
    SetSceneNode(AddCurveLines(TargetGroup(TSceneGroup::Entity)));
}

void TCerchio2D::DrawSelected()
{
    SetSceneNode(AddCurveLines(TargetGroup(TSceneGroup::Selection)));
}

void TCerchio2D::Assign(const TGraphicObject& source)
{
    if (&source == this)
        return;
    TCurve2D::Assign(source);
    // Only these classes supply control points 0 and 1. From any other source only the curve part
    // is copied and the points stay as they are.
    if (dynamic_cast<const TEllipse2D*>(&source) || dynamic_cast<const TFrame2D*>(&source) ||
        dynamic_cast<const TArco2D*>(&source) || dynamic_cast<const TCerchio2D*>(&source)) {
        // Events are switched off for the copy and the previous setting is restored afterwards, so
        // a set that already had them off keeps them off. A single bounds update follows.
        const bool was = Points().DisableEvents();
        Points().SetDisableEvents(true);
        CopyPointsRange(Points(), static_cast<const TPrimitive2D&>(source).Points(), 0, 1);
        Points().SetDisableEvents(was);
    }
    // The set stays at two points whatever the source was.
    Points().SetGrowable(false);
    UpdateBounds();
}

TSceneNodeId TCerchio2D::BuildSceneObjectIn(TSceneNodeId group)
{
    TSceneBuilder* scene = ViewServices().Scene;
    if (!scene)
        return NoSceneNode;
    // use brackets the profile for the rest of the method, so a curve whose profile is not kept
    // still has one while its points are read.
    TProfilePointsUse use(*this);
    if (!HasProfile())
        return NoSceneNode;
    TScenePolygon polygon;
    // Pickable circles take the layer's pen colour, opaque. Display circles take their own colour
    // at alpha 0.1.
    polygon.Color = Pickable() ? SceneColorFromWinColor(PenLayer().Pen().Color, 1.0f)
                               : SceneColorFromWinColor(OwnColor(), DisplayCircleAlpha);
    const bool transformed = HasTransform();
    const TMatrix4 m = GetModelTransform();
    for (const TPoint2D& p : ProfilePoints().Points())
        polygon.Nodes.push_back(NodeOf(p, transformed, m));
    // The polygon's id is also stored as the entity's scene node.
    const TSceneNodeId node = scene->AddPolygon(group, polygon);
    SetSceneNode(node);
    return node;
}

void AddCurveNodesToLines(TCerchio2D& circle, TSceneLines& lines)
{
    // Same bracket as in BuildSceneObjectIn, held while the points are appended.
    TProfilePointsUse use(circle);
    if (!circle.HasProfile())
        return;
    const bool transformed = circle.HasTransform();
    const TMatrix4 m = circle.GetModelTransform();
    for (const TPoint2D& p : circle.ProfilePoints().Points())
        lines.Nodes.push_back(NodeOf(p, transformed, m));
}
