/*
 * Gives 3D entities a base that owns their control points, each with X, Y, Z and W. Points come
 * from a stream record (four doubles each, then a growable flag), from a clone, or start empty.
 * The constructors then bind the set's change callback to UpdateBounds, finding the entity from
 * the set's address. Bounds are the points' box through the model transform. Scene colour comes
 * from the layer pen or the entity's own colour, and scene points go through the model transform.
 */
#include "core/entities/Primitive3D.h"

#include "core/model/CADSysException.h"
#include "core/geometry/Geometry.h"
#include "core/model/Layers.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"

#include <cassert>
#include <cstddef>

namespace {

// Bytes of one stored control point: X, Y, Z, W.
constexpr int64_t ControlPointRecordSize = 32;

} // namespace

TPrimitive3D::TPrimitive3D(int32_t id, int n) : TObject3D(id), m_Points(n)
{
    BindPoints();
}

TPrimitive3D::TPrimitive3D(TStream& stream, std::string_view signature) : TObject3D(stream, signature), m_Points(0)
{
    const uint16_t n = ReadUInt16(stream);
    // Example: n = 2 needs 64 bytes left in the stream before capacity is reserved.
    if (!stream.CanHold(n, ControlPointRecordSize))
        throw ECADFileNotValid("TPrimitive3D.CreateFromStream: Invalid number of control points.");
    m_Points.EnsureCapacity(n);
    for (int i = 0; i < n; ++i) {
        TPoint3D p;
        p.X = ReadDouble(stream);
        p.Y = ReadDouble(stream);
        p.Z = ReadDouble(stream);
        p.W = ReadDouble(stream);
        m_Points.Put(i, p);
    }
    m_Points.SetGrowable(ReadUInt8(stream) != 0);
    BindPoints();
}

// The capacity equals the source's count. Points are placed with Put, so no callback fires before
// BindPoints.
TPrimitive3D::TPrimitive3D(const TPrimitive3D& source, TCloneTag tag)
    : TObject3D(source, tag), m_Points(source.m_Points.Count())
{
    const auto points = source.m_Points.Points();
    for (size_t i = 0; i < points.size(); ++i)
        m_Points.Put(static_cast<int>(i), points[i]);
    m_Points.SetGrowable(source.m_Points.Growable());
    BindPoints();
}

TPrimitive3D::~TPrimitive3D()
{
    // The set goes first; its callback must not reach a half-destroyed entity.
    m_Points.SetOnChange(nullptr);
}

std::unique_ptr<TPointsSet3D> TPrimitive3D::CreatePointsSet(int capacity)
{
    return std::make_unique<TPointsSet3D>(capacity);
}

TPrimitive3D& TPrimitive3D::OwnerOf(TPointsSet3D& points)
{
    // The set lies at the same place in every entity (no virtual base comes
    // between), so that its address leads back to the entity.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t offset = offsetof(TPrimitive3D, m_Points);
#pragma GCC diagnostic pop
    return *reinterpret_cast<TPrimitive3D*>(reinterpret_cast<char*>(&points) - offset);
}

void TPrimitive3D::BindPoints()
{
    assert(&OwnerOf(m_Points) == this);
    // The callback is captureless, so it reaches the entity through OwnerOf.
    m_Points.SetOnChange(+[](TPointsSet3D& points) { OwnerOf(points).UpdateBounds(); });
}

void TPrimitive3D::ComputeBounds()
{
    if (m_Points.Count() == 0) {
        // An empty set yields a default-constructed box.
        SetBox3D(TBox3D{});
        return;
    }
    SetBox3D(TransformBox3D(m_Points.GetBounds(), GetModelTransform()));
}

// The field order matches the stream constructor.
void TPrimitive3D::SaveToStream(TStream& stream)
{
    TObject2D::SaveToStream(stream);
    WriteUInt16(stream, static_cast<uint16_t>(m_Points.Count()));
    for (const TPoint3D& p : m_Points.Points()) {
        WriteDouble(stream, p.X);
        WriteDouble(stream, p.Y);
        WriteDouble(stream, p.Z);
        WriteDouble(stream, p.W);
    }
    WriteUInt8(stream, m_Points.Growable() ? 1 : 0);
}

void TPrimitive3D::Assign(const TGraphicObject& /*source*/) {}

void TPrimitive3D::DrawOnCanvas(TCanvas2D& /*canvas*/, bool /*showControlPoints*/) {}

// The colour is returned in its stored form, with no scene conversion.
uint32_t TPrimitive3D::SceneColor() const
{
    if (!Pickable())
        return OwnColor();
    if (const TQV_01Cmp* document = Owner())
        return document->Layers().GetLayer(Layer()).Pen().Color;
    return TQV_20Layers::Defaults().GetLayer(Layer()).Pen().Color;
}

TVector3D TPrimitive3D::ScenePoint(const TPoint3D& p) const
{
    if (!HasTransform())
        return TVector3D{p.X, p.Y, p.Z};
    // The stored point is passed as it is, weight included.
    const TPoint3D q = GetModelTransform().TransformPoint3D(p);
    return TVector3D{q.X, q.Y, q.Z};
}
