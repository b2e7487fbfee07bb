#include "cam/drop/MillCutter.h"

#include "cam/drop/Ellisse.h"
#include "cam/tools/DatiUtBase.h"
#include "core/model/CADSysException.h"
#include "core/geometry/Tolerance.h"
#include "core/geometry/Tri.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Z of the frame's edge line at u (the edge has a u length).
double FrameZAt(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2, double u)
{
    return p1.Z + (u - p1.U) / (p2.U - p1.U) * (p2.Z - p1.Z);
}

// The u of the 3D foot of the frame point (u, d, z) on the edge's line (the
// edge has a u length).
double FootOnFrameEdge(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2, double u, double z)
{
    const double du = p2.U - p1.U, dz = p2.Z - p1.Z;
    return p1.U + ((u - p1.U) * du + (z - p1.Z) * dz) / (du * du + dz * dz) * du;
}

bool DiffersXY(const float (&a)[3], const float (&b)[3])
{
    const double tol = SystemTol();
    return std::fabs(a[0] - b[0]) > tol || std::fabs(a[1] - b[1]) > tol;
}

// Below this the XY part of a facet's unit normal gives it no uphill
// direction: the facet is level (a ratio, the same in every unit).
constexpr double kLevelNormal = 1e-12;

// A facet's plane worked out in double from its single-precision corners.
// The contacts on it are found in double too: rounded to singles, a
// contact that lies just inside the facet, by less than the rounding of its
// coordinates, could read as outside while its neighbour edge is just out
// of the cutter's reach, and neither would hold the cutter.
struct TFacetPlane {
    explicit TFacetPlane(const TTri& t) : A{t.A[0], t.A[1], t.A[2]}
    {
        const double u[3] = {double(t.B[0]) - A[0], double(t.B[1]) - A[1], double(t.B[2]) - A[2]};
        const double v[3] = {double(t.C[0]) - A[0], double(t.C[1]) - A[1], double(t.C[2]) - A[2]};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0.0) || !std::isfinite(length))
            return;
        const double up = n[2] < 0.0 ? -1.0 / length : 1.0 / length;
        for (int i = 0; i < 3; ++i)
            N[i] = n[i] * up;
        XY = std::hypot(N[0], N[1]);
    }
    // The plane's height over (x, y); the facet must not be vertical.
    double ZAt(double x, double y) const { return A[2] - (N[0] * (x - A[0]) + N[1] * (y - A[1])) / N[2]; }

    double A[3];
    double N[3] = {0.0, 0.0, 0.0}; // unit, pointing up; 0 for a degenerate facet
    double XY = 0.0;               // length of the normal's XY part
};

// Lifts cl to tipZ when the contact (x, y) on the plane lies strictly
// inside the facet.
bool LiftOnFacet(TCLPoint& cl, const TTri& t, const TFacetPlane& plane, double x, double y, double tipZ)
{
    const double z = plane.ZAt(x, y);
    if (!TCutterPoint::IsInFacet(t, x, y, z))
        return false;
    return cl.LiftZ(TCCPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), kContactFacet),
                    static_cast<float>(tipZ));
}

} // namespace

void DropOnHighestFirst(const TMillCutter& cutter, const std::vector<const TTri*>& triangles, TCLPoint& cl)
{
    // Above what the single precision of a drop can add to the height it
    // works out.
    constexpr double kDropRounding = 1e-5;
    const double r = cutter.Radius();
    const double x = cl.X, y = cl.Y;
    for (const TTri* t : triangles) {
        if (!cl.Below(*t))
            break;
        const double ex = std::max({0.0, double(t->Box.Min[0]) - x, x - double(t->Box.Max[0])});
        const double ey = std::max({0.0, double(t->Box.Min[1]) - y, y - double(t->Box.Max[1])});
        const double reach2 = ex * ex + ey * ey;
        if (reach2 > r * r || t->Box.Max[2] - cutter.Height(std::sqrt(reach2)) + kDropRounding <= cl.Z)
            continue;
        cutter.DropOnTriangle(cl, *t);
    }
}

bool TMillCutter::Overlaps(const TCLPoint& cl, const TTri& t) const
{
    const double minX = cl.X - m_Radius, maxX = cl.X + m_Radius;
    const double minY = cl.Y - m_Radius, maxY = cl.Y + m_Radius;
    return !(minX > t.Box.Max[0] || maxX < t.Box.Min[0] || minY > t.Box.Max[1] || maxY < t.Box.Min[1]);
}

bool TMillCutter::DropOnTriangle(TCLPoint& cl, const TTri& t) const
{
    if (!cl.Below(t))
        return false;
    if (FacetDrop(cl, t))
        return true;
    bool lifted = VertexDrop(cl, t);
    if (cl.Below(t))
        lifted = EdgeDrop(cl, t) || lifted;
    return lifted;
}

bool TMillCutter::VertexDrop(TCLPoint& cl, const TTri& t) const
{
    bool lifted = false;
    for (const float(*q)[3] : {&t.A, &t.B, &t.C}) {
        const double d = std::hypot(static_cast<double>(cl.X) - (*q)[0], static_cast<double>(cl.Y) - (*q)[1]);
        if (d <= m_Radius) {
            const TCCPoint contact((*q)[0], (*q)[1], (*q)[2], kContactVertex);
            lifted = cl.LiftZ(contact, static_cast<float>((*q)[2] - Height(d))) || lifted;
        }
    }
    return lifted;
}

bool TMillCutter::EdgeDrop(TCLPoint& cl, const TTri& t) const
{
    bool lifted = false;
    const float(*edges[3][2])[3] = {{&t.A, &t.B}, {&t.B, &t.C}, {&t.C, &t.A}};
    for (const auto& edge : edges) {
        const float(&a)[3] = *edge[0];
        const float(&b)[3] = *edge[1];
        if (!DiffersXY(a, b))
            continue;
        // Whether the edge is within reach, and whether the contact lies on
        // it, are decided in double, as the facet's contacts and the
        // vertices' reach are: between them no location may fall through a
        // gap of the rounding, nor be held by an edge a rounded contact only
        // seems to touch. The frame keeps the distance, so the profile is
        // read where the reach was decided, never beyond it.
        const double ex = double(b[0]) - a[0], ey = double(b[1]) - a[1];
        const double len = std::hypot(ex, ey);
        const double vx = ex / len, vy = ey / len;
        const double px = double(cl.X) - a[0], py = double(cl.Y) - a[1];
        const double d = std::fabs(px * vy - py * vx);
        if (d > m_Radius)
            continue;
        // The foot of the location on the edge's line, and the ends from it.
        const double along = px * vx + py * vy;
        const TEdgeDropResult r = EdgeDropInFrame({-along, d, a[2]}, {len - along, d, b[2]});
        const double s = (along + r.U) / len; // the contact's place from a (0) to b (1)
        if (!(s >= 0.0 && s <= 1.0))
            continue;
        const TCCPoint contact(static_cast<float>(a[0] + s * ex), static_cast<float>(a[1] + s * ey),
                               static_cast<float>(a[2] + s * (double(b[2]) - a[2])), kContactEdge);
        lifted = cl.LiftZ(contact, static_cast<float>(r.Z)) || lifted;
    }
    return lifted;
}

bool TMillCutter::FacetDrop(TCLPoint& cl, const TTri& t) const
{
    return FacetDropByNormal(cl, t);
}

bool TMillCutter::FacetDropByNormal(TCLPoint& cl, const TTri& t) const
{
    if (std::fabs(t.NormalUp[2]) <= SystemTol())
        return false; // a vertical facet: its edges and vertices hold the cutter
    const TFacetPlane plane(t);
    if (!(plane.N[2] > 0.0))
        return false;
    // A level facet holds the tip at its own height under the location;
    // one that rises however little is met where the cutter's profile
    // touches the plane, uphill of the location.
    if (plane.XY <= kLevelNormal)
        return LiftOnFacet(cl, t, plane, cl.X, cl.Y, plane.ZAt(cl.X, cl.Y));
    // The torus's lengths in double (the corner radius along the normal,
    // the ring's radius across it): the contact of a flat end lies at the
    // radius itself, as far out as the edges' reach.
    const double n = m_CornerRadius, xy = m_Radius - m_CornerRadius;
    const double mx = plane.N[0] / plane.XY, my = plane.N[1] / plane.XY;
    const double x = cl.X - (n * plane.N[0] + xy * mx);
    const double y = cl.Y - (n * plane.N[1] + xy * my);
    return LiftOnFacet(cl, t, plane, x, y, plane.ZAt(x, y) + n * plane.N[2] - n);
}

// ---- flat -----------------------------------------------------------------

TCutterPiatto::TCutterPiatto(double radius, double length) : TMillCutter(radius, 0.0, length) {}

TEdgeDropResult TCutterPiatto::EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const
{
    // The bottom disc meets the edge's vertical plane in the chord u = -s..s;
    // the end of the chord that lies higher on the edge holds the cutter.
    const double s = std::sqrt(std::max(0.0, m_Radius * m_Radius - p1.D * p1.D));
    const double zPlus = FrameZAt(p1, p2, s);
    const double zMinus = FrameZAt(p1, p2, -s);
    if (zPlus > zMinus)
        return {s, zPlus};
    return {-s, zMinus};
}

double TCutterPiatto::Height(double) const
{
    return 0.0;
}

double TCutterPiatto::Width(double) const
{
    return m_Radius;
}

// ---- bull nose ------------------------------------------------------------

TCutterToroidale::TCutterToroidale(double radius, double cornerRadius, double length)
    : TMillCutter(radius, cornerRadius, length), m_R1(radius - cornerRadius)
{
}

TEdgeDropResult TCutterToroidale::EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const
{
    // A level edge holds the corner at the foot of the location, where the
    // profile is lowest.
    const double c = m_CornerRadius;
    if (std::fabs(p1.Z - p2.Z) <= SystemTol())
        return {0.0, FrameZAt(p1, p2, 0.0) - Height(p1.D)};
    // The cylinder of radius c about the edge, cut at the height of the
    // corner centres, is an ellipse of semi-axes c / |sin theta| along the
    // edge and c across it; the ring of corner centres touches it.
    const double theta = std::atan((p2.Z - p1.Z) / (p2.U - p1.U));
    TEllisse e(p1.D, std::fabs(c / std::sin(theta)), c, m_R1);
    e.Solve();
    e.ChooseHigher(p1, p2);
    return {FootOnFrameEdge(p1, p2, e.PointX(*e.Chosen), e.CentreZ), e.CentreZ - c};
}

double TCutterToroidale::Height(double r) const
{
    // At the rim (r - r1) may pass c by the rounding of r1 = R - c.
    const double c = m_CornerRadius;
    if (r <= m_R1)
        return 0.0;
    if (r >= m_Radius)
        return c;
    return c - std::sqrt(std::max(0.0, c * c - (r - m_R1) * (r - m_R1)));
}

double TCutterToroidale::Width(double h) const
{
    const double c = m_CornerRadius;
    if (h >= c)
        return m_Radius;
    if (h <= 0.0)
        return m_R1;
    return std::sqrt(c * c - (c - h) * (c - h)) + m_R1;
}

// ---- ball -----------------------------------------------------------------

TCutterSferico::TCutterSferico(double radius, double length) : TMillCutter(radius, radius, length) {}

TEdgeDropResult TCutterSferico::EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const
{
    // The sphere's slice in the edge's vertical plane is a circle of radius
    // s about u 0; it rests on the edge line at the line's upward normal.
    const double s = std::sqrt(std::max(0.0, m_Radius * m_Radius - p1.D * p1.D));
    double n1 = p2.Z - p1.Z, n2 = -(p2.U - p1.U);
    const double len = std::hypot(n1, n2);
    n1 /= len;
    n2 /= len;
    if (n2 < 0.0) {
        n1 = -n1;
        n2 = -n2;
    }
    const double u = -s * n1;
    return {u, FrameZAt(p1, p2, u) + s * n2 - m_Radius};
}

double TCutterSferico::Height(double r) const
{
    return m_Radius - std::sqrt(std::max(0.0, m_Radius * m_Radius - r * r));
}

double TCutterSferico::Width(double h) const
{
    if (h >= m_Radius)
        return m_Radius;
    if (h <= 0.0)
        return 0.0;
    return std::sqrt(m_Radius * m_Radius - (m_Radius - h) * (m_Radius - h));
}

// ---- cone -----------------------------------------------------------------

TCutterConico::TCutterConico(double radius, double angleDeg, double length, double tipRadius)
    : TMillCutter(radius, 0.0, 0.0), m_Alpha(static_cast<float>(angleDeg * std::numbers::pi / 180.0)),
      m_TanAlpha(std::tan(static_cast<double>(m_Alpha))), m_TipRadius(tipRadius),
      m_ConeHeight((radius - tipRadius) / m_TanAlpha)
{
    m_Length = m_ConeHeight + length;
}

bool TCutterConico::FacetDrop(TCLPoint& cl, const TTri& t) const
{
    if (std::fabs(t.NormalUp[2]) <= SystemTol())
        return false;
    const TFacetPlane plane(t);
    if (!(plane.N[2] > 0.0))
        return false;
    if (plane.XY <= kLevelNormal)
        return LiftOnFacet(cl, t, plane, cl.X, cl.Y, plane.ZAt(cl.X, cl.Y));
    const double mx = plane.N[0] / plane.XY, my = plane.N[1] / plane.XY;
    // Only the cone's support point for the plane is a contact: the uphill
    // edge of the tip for a plane no steeper than the flank (the point
    // itself for a pointed cone), the rim for a steeper one. The other
    // point lies inside the plane's half-space, and a lift from it would be
    // too low while it still ends the drop on this triangle (the edges,
    // which hold the real contact when the support point is outside the
    // facet, are not tried after a facet lift).
    const double slope = plane.XY / plane.N[2];
    const double flankSlope = m_ConeHeight / (m_Radius - m_TipRadius);
    if (slope <= flankSlope) {
        const double x = cl.X - m_TipRadius * mx, y = cl.Y - m_TipRadius * my;
        return LiftOnFacet(cl, t, plane, x, y, plane.ZAt(x, y));
    }
    const double x = cl.X - m_Radius * mx, y = cl.Y - m_Radius * my;
    return LiftOnFacet(cl, t, plane, x, y, plane.ZAt(x, y) - m_ConeHeight);
}

TEdgeDropResult TCutterConico::EdgeDropInFrame(const TEdgeFramePoint& p1, const TEdgeFramePoint& p2) const
{
    // The cutter's slice in the edge's vertical plane, at distance d from
    // the axis, rests on the edge line where z(u) - Height(sqrt(u^2 + d^2))
    // is largest: a concave function of u, whose largest value lies at the
    // flank's tangent point, at the end of the flat tip's chord or at the
    // rim, whichever of them lies on the slice and is highest.
    const double d = p1.D;
    const double R = m_Radius;
    const double tanA = m_TanAlpha;
    const double k = (p2.Z - p1.Z) / (p2.U - p1.U);
    const double L = std::sqrt(std::max(0.0, R * R - d * d));
    const double sign = k > 0.0 ? 1.0 : (k < 0.0 ? -1.0 : 0.0);
    const auto lift = [&](double u) { return k * u - Height(std::hypot(u, d)); };
    double best = sign * L;
    const auto consider = [&](double u) {
        if (std::fabs(u) <= L && lift(u) > lift(best))
            best = u;
    };
    if (d < m_TipRadius)
        consider(sign * std::sqrt(m_TipRadius * m_TipRadius - d * d));
    const double kt = std::fabs(k) * tanA;
    if (kt < 1.0) {
        const double u = sign * d * kt / std::sqrt(1.0 - kt * kt);
        if (std::hypot(u, d) >= m_TipRadius)
            consider(u);
    }
    return {best, FrameZAt(p1, p2, best) - Height(std::hypot(best, d))};
}

double TCutterConico::Height(double r) const
{
    if (r <= m_TipRadius)
        return 0.0;
    return r >= m_Radius ? m_ConeHeight : (r - m_TipRadius) / m_TanAlpha;
}

double TCutterConico::Width(double h) const
{
    if (h >= m_ConeHeight)
        return m_Radius;
    return m_TipRadius + std::max(0.0, h) * m_TanAlpha;
}

// ---- factory --------------------------------------------------------------

std::optional<std::string> MillCutterRefusal(const TDatiUtFresa& tool)
{
    const double r = tool.Diameter / 2.0;
    if (!(r > 0.0) || !std::isfinite(r))
        return LangFormat(LangText(LangKeys::String::ToolNoDiameter), {tool.ToolName, FormatCoord(tool.Diameter)});
    const double tol = SystemTol();
    switch (tool.ToolType) {
    case kToolFlat:
    case kToolSferico:
        return std::nullopt;
    case kToolToro:
        // A corner wider than the cutter has no shape (its ring of centres
        // would have a negative radius).
        if (std::isnan(tool.CornerRadius) || tool.CornerRadius > r + tol)
            return LangFormat(LangText(LangKeys::String::CutterBadCorner),
                              {tool.ToolName, FormatCoord(tool.CornerRadius), FormatCoord(r)});
        return std::nullopt;
    case kToolConico:
        if (!(tool.ToolAngle > 0.0 && tool.ToolAngle < 90.0))
            return LangFormat(LangText(LangKeys::String::CutterBadAngle),
                              {tool.ToolName, FormatCoord(tool.ToolAngle)});
        if (!(tool.TipDiameter >= 0.0 && tool.TipDiameter < tool.Diameter - tol))
            return LangFormat(LangText(LangKeys::String::CutterBadTip),
                              {tool.ToolName, FormatCoord(tool.TipDiameter), FormatCoord(tool.Diameter)});
        return std::nullopt;
    default:
        return LangFormat(LangText(LangKeys::String::CutterNoShape), {tool.ToolName, MillToolTypeName(tool.ToolType)});
    }
}

std::unique_ptr<TMillCutter> CreateMillCutter(const TDatiUtFresa& tool)
{
    if (const std::optional<std::string> refusal = MillCutterRefusal(tool))
        throw ECADSysException("TMillCutter.Create: the tool has no cutter shape. " + *refusal);
    const double r = tool.Diameter / 2.0;
    const double length = std::isfinite(tool.ToolLength) ? static_cast<double>(tool.ToolLength) : 0.0;
    const double tol = SystemTol();
    switch (tool.ToolType) {
    case kToolToro: {
        // A corner radius of 0 is a flat end mill and one of the full radius
        // a ball: the torus formulas divide by both.
        const double c = tool.CornerRadius;
        if (c <= tol)
            return std::make_unique<TCutterPiatto>(r, length);
        if (c >= r - tol)
            return std::make_unique<TCutterSferico>(r, length);
        return std::make_unique<TCutterToroidale>(r, c, length);
    }
    case kToolSferico:
        return std::make_unique<TCutterSferico>(r, length);
    case kToolConico:
        return std::make_unique<TCutterConico>(r, tool.ToolAngle, length, tool.TipDiameter / 2.0);
    default:
        return std::make_unique<TCutterPiatto>(r, length);
    }
}
