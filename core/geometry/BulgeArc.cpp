#include "core/geometry/BulgeArc.h"

#include "core/geometry/AngledCurve.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/PointsSet.h"
#include "core/geometry/SweepTable.h"

#include <algorithm>

#include <cmath>

namespace {

// True when BulgeToArc gives an arc for the bulge. A damaged file may carry
// a bulge that is not finite: no arc then.
bool IsArcBulge(double bulge)
{
    return std::isfinite(bulge) && !IsSameCoord(bulge, 0.0);
}

// The arc of a finite bulge that is not 0, without the tolerance test.
TBulgeArc ArcOfBulge(const TPoint2D& p1, const TPoint2D& p2, double bulge)
{
    const double x = (1.0 / bulge - bulge) / 2.0;
    TBulgeArc arc;
    arc.Centre = MakePoint2D((p1.X + p2.X - (p2.Y - p1.Y) * x) / 2.0, (p1.Y + p2.Y + x * (p2.X - p1.X)) / 2.0);
    arc.Radius = std::hypot(p1.X - arc.Centre.X, p1.Y - arc.Centre.Y);
    const TVector2D c{arc.Centre.X, arc.Centre.Y};
    const TVector2D a{p1.X, p1.Y};
    const TVector2D b{p2.X, p2.Y};
    if (bulge > 0.0) {
        arc.Direction = 3;
        arc.StartAngle = AngleOf2PointsSigned(c, a);
        arc.EndAngle = AngleOf2PointsSigned(c, b);
    } else {
        arc.Direction = 2;
        arc.StartAngle = AngleOf2PointsSigned(c, b);
        arc.EndAngle = AngleOf2PointsSigned(c, a);
    }
    return arc;
}

} // namespace

std::optional<TBulgeArc> BulgeToArc(const TPoint2D& p1, const TPoint2D& p2, double bulge)
{
    if (!IsArcBulge(bulge))
        return std::nullopt;
    return ArcOfBulge(p1, p2, bulge);
}

namespace {

// The points BulgeArcToPoints appends, one at a time: Point(k) for
// k = 0 .. 50, each computed the same way as there.
class TBulgeArcSamples {
public:
    static constexpr int kLast = 50;

    TBulgeArcSamples(const TBulgeArc& arc, double bulge)
        : m_Arc(arc), m_Forward(bulge > 0.0), m_Start(arc.StartAngle), m_End(arc.EndAngle)
    {
        const double sweep = (m_Start < m_End) ? m_End - m_Start : m_End + kTwoPi - m_Start;
        m_Step = sweep / 51.0;
    }
    TPoint2D Point(int k) const
    {
        const double angle = k == kLast ? (m_Forward ? m_End : m_Start)
                                        : SweepAngle(m_Forward ? m_Start : m_End, m_Step, k, !m_Forward);
        return At(std::cos(angle), std::sin(angle));
    }
    // Point(0) .. Point(kLast) in order, each given to add; the cosines and
    // sines of a sweep the thread met just before come from its table.
    template <class TAdd> void EachPoint(TAdd add) const
    {
        const TSweepTable* table = KeptTable();
        for (int k = 0; k < kLast; ++k)
            add(table ? At(table->Cos(k), table->Sin(k)) : Point(k));
        add(Point(kLast));
    }
    // The angle of sample k for k < kLast grows by Step from FirstAngle
    // (mirrored, negated, for a negative bulge).
    double FirstAngle() const { return m_Forward ? m_Start : -m_End; }
    double Step() const { return m_Step; }

private:
    const TSweepTable* KeptTable() const
    {
        thread_local TSweepTable table;
        return table.Find(m_Forward ? m_Start : m_End, m_Step, kLast, !m_Forward);
    }
    TPoint2D At(double cosine, double sine) const
    {
        return MakePoint2D(m_Arc.Centre.X + m_Arc.Radius * cosine, m_Arc.Centre.Y + m_Arc.Radius * sine);
    }

    TBulgeArc m_Arc;
    bool m_Forward;
    double m_Start, m_End, m_Step = 0.0;
};

} // namespace

bool BulgeArcToPoints(const TPoint2D& p1, const TPoint2D& p2, double bulge, TArrayOfPoint2d& list)
{
    const std::optional<TBulgeArc> arc = BulgeToArc(p1, p2, bulge);
    if (!arc)
        return false;
    const TBulgeArcSamples samples(*arc, bulge);
    samples.EachPoint([&list](const TPoint2D& p) { list.push_back(p); });
    return true;
}

namespace {

TPoint2D VertexPoint(const TBulgeVertex& v)
{
    return MakePoint2D(v.X, v.Y);
}

void AppendBulgeSegment(const TBulgeVertex& from, const TBulgeVertex& to, TArrayOfPoint2d& list)
{
    if (from.Bulge == 0.0) {
        list.push_back(VertexPoint(to));
        return;
    }
    const TBulgeArcSamples samples(ArcOfBulge(VertexPoint(from), VertexPoint(to), from.Bulge), from.Bulge);
    samples.EachPoint([&list](const TPoint2D& p) { list.push_back(p); });
}

} // namespace

void AppendBulgePolyline(std::span<const TBulgeVertex> vertices, bool closed, TArrayOfPoint2d& list)
{
    if (vertices.empty())
        return;
    list.push_back(VertexPoint(vertices[0]));
    for (size_t i = 1; i < vertices.size(); ++i)
        AppendBulgeSegment(vertices[i - 1], vertices[i], list);
    if (closed)
        AppendBulgeSegment(vertices.back(), vertices[0], list);
}

void StraightenFlatBulges(std::span<TBulgeVertex> vertices)
{
    for (TBulgeVertex& v : vertices)
        if (!IsArcBulge(v.Bulge))
            v.Bulge = 0.0;
}

size_t BulgePolylinePointCount(std::span<const TBulgeVertex> vertices, bool closed)
{
    if (vertices.empty())
        return 0;
    size_t count = 1;
    const size_t segments = closed ? vertices.size() : vertices.size() - 1;
    for (size_t i = 0; i < segments; ++i)
        count += vertices[i].Bulge != 0.0 ? TBulgeArcSamples::kLast + 1 : 1;
    return count;
}

TRect2D BulgePolylineBounds(std::span<const TBulgeVertex> vertices, bool closed)
{
    // Coordinates and bulges of such a size keep every sample finite: no
    // NaN, whose place in the order of the points would matter.
    const auto moderate = [](double v) { return std::fabs(v) < 1e150; };
    const bool plain = std::all_of(vertices.begin(), vertices.end(), [&](const TBulgeVertex& v) {
        return moderate(v.X) && moderate(v.Y) && moderate(v.Bulge);
    });
    TRect2D box;
    if (plain && !vertices.empty()) {
        box.FirstEdge = VertexPoint(vertices[0]);
        box.SecondEdge = box.FirstEdge;
        const auto grow = [&box](const TPoint2D& low, const TPoint2D& high) {
            box.FirstEdge.X = std::min(box.FirstEdge.X, low.X);
            box.FirstEdge.Y = std::min(box.FirstEdge.Y, low.Y);
            box.SecondEdge.X = std::max(box.SecondEdge.X, high.X);
            box.SecondEdge.Y = std::max(box.SecondEdge.Y, high.Y);
        };
        const size_t segments = closed ? vertices.size() : vertices.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            const TBulgeVertex& from = vertices[i];
            const TPoint2D to = VertexPoint(vertices[(i + 1) % vertices.size()]);
            if (from.Bulge == 0.0) {
                grow(to, to);
                continue;
            }
            const TBulgeArcSamples samples(ArcOfBulge(VertexPoint(from), to, from.Bulge), from.Bulge);
            const TRect2D arcBox = SampledSweepBox(TBulgeArcSamples::kLast, samples.FirstAngle(), samples.Step(),
                                                   [&samples](int k) { return samples.Point(k); });
            grow(arcBox.FirstEdge, arcBox.SecondEdge);
        }
        // A zero may be +0 or -0, and which one the box keeps depends on the
        // order the points are met in: only the plain walk tells.
        const bool zero = box.FirstEdge.X == 0.0 || box.FirstEdge.Y == 0.0 || box.SecondEdge.X == 0.0 ||
                          box.SecondEdge.Y == 0.0;
        if (!zero)
            return box;
    }
    thread_local TArrayOfPoint2d points;
    points.clear();
    AppendBulgePolyline(vertices, closed, points);
    return TPointsSet2D::BoundsOf(points);
}
