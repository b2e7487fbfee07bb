// The moves of the 3D finishing against the surface the cutter's drop
// describes: no move may cut deeper than 0.01 mm into it, measured across
// the move in its vertical plane, and no point lie deeper, in drawings in
// millimetres and in inches alike. The drop the moves are measured against
// is the exact one of tests/cam/DropTestSupport.h, worked out per triangle
// in double without the cutter classes; along a move the drop onto one
// triangle less the move is concave where the triangle is within reach,
// so the deepest place of each move against each triangle is found by a
// search over that stretch rather than by samples that could step over a
// narrow top (DeepestCutFindsWhatDenseSamplesFind holds it to samples every
// 0.0005 mm).

#include "cam/drop/AdapDropCutter.h"
#include "core/entities/QVStl.h"
#include "core/geometry/Points.h"
#include "core/settings/AppConfig.h"

#include "tests/cam/DropTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace kbtest;

namespace finish_gouge_test {

using TMesh = std::vector<TTri>;

// A profile z(x) given at points, drawn along Y from y0 to y1.
void Extrude(TMesh& m, const std::vector<std::pair<float, float>>& profile, float y0, float y1)
{
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const auto [xa, za] = profile[i];
        const auto [xb, zb] = profile[i + 1];
        Quad(m, {xa, y0, za}, {xb, y0, zb}, {xb, y1, zb}, {xa, y1, za});
    }
}

// A height field over a square grid of n x n cells.
TMesh HeightField(float x0, float x1, int n, const std::function<float(float, float)>& z)
{
    TMesh m;
    const float h = (x1 - x0) / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float xa = x0 + i * h, ya = x0 + j * h, xb = xa + h, yb = ya + h;
            Quad(m, {xa, ya, z(xa, ya)}, {xb, ya, z(xb, ya)}, {xb, yb, z(xb, yb)}, {xa, yb, z(xa, yb)});
        }
    return m;
}

// A hemisphere of radius r about the origin, in around x up facets, on a
// plate reaching plate from the origin.
TMesh HemisphereOnPlate(float r = 8.0f, int around = 24, int up = 8, float plate = 15.0f)
{
    TMesh m;
    const auto at = [&](int i, int j, float (&p)[3]) {
        const double a = 2.0 * std::numbers::pi * i / around, b = 0.5 * std::numbers::pi * j / up;
        p[0] = static_cast<float>(r * std::cos(b) * std::cos(a));
        p[1] = static_cast<float>(r * std::cos(b) * std::sin(a));
        p[2] = static_cast<float>(r * std::sin(b));
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < up; ++j) {
            float a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            m.push_back(MakeTri(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]));
            if (j + 1 < up)
                m.push_back(MakeTri(a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]));
        }
    Plate(m, -plate, -plate, plate, plate, 0);
    return m;
}

TMesh Cone()
{
    TMesh m;
    const int around = 32;
    for (int i = 0; i < around; ++i) {
        const double a = 2.0 * std::numbers::pi * i / around, b = 2.0 * std::numbers::pi * (i + 1) / around;
        m.push_back(MakeTri(static_cast<float>(8 * std::cos(a)), static_cast<float>(8 * std::sin(a)), 0,
                            static_cast<float>(8 * std::cos(b)), static_cast<float>(8 * std::sin(b)), 0, 0, 0, 8));
    }
    Plate(m, -15, -15, 15, 15, 0);
    return m;
}

// A ridge along Y whose flanks meet at the given angle, 6 high.
TMesh Roof(double includedDeg)
{
    const float half = static_cast<float>(6.0 * std::tan(includedDeg * std::numbers::pi / 360.0));
    TMesh m;
    Extrude(m, {{-15, 0}, {-half, 0}, {0, 6}, {half, 0}, {15, 0}}, -15, 15);
    return m;
}

// A plate 3 thick with a square hole of 5 through it.
TMesh PlateWithHole()
{
    TMesh m;
    Plate(m, -15, -15, -2.5f, 15, 3);
    Plate(m, 2.5f, -15, 15, 15, 3);
    Plate(m, -2.5f, -15, 2.5f, -2.5f, 3);
    Plate(m, -2.5f, 2.5f, 2.5f, 15, 3);
    Quad(m, {-2.5f, -2.5f, 0}, {2.5f, -2.5f, 0}, {2.5f, -2.5f, 3}, {-2.5f, -2.5f, 3});
    Quad(m, {-2.5f, 2.5f, 0}, {2.5f, 2.5f, 0}, {2.5f, 2.5f, 3}, {-2.5f, 2.5f, 3});
    Quad(m, {-2.5f, -2.5f, 0}, {-2.5f, 2.5f, 0}, {-2.5f, 2.5f, 3}, {-2.5f, -2.5f, 3});
    Quad(m, {2.5f, -2.5f, 0}, {2.5f, 2.5f, 0}, {2.5f, 2.5f, 3}, {2.5f, -2.5f, 3});
    return m;
}

// A rib 0.5 wide and 2 high across the X lines, its near side at x.
TMesh Rib(float x)
{
    TMesh m;
    Plate(m, -15, -15, 15, 15, 0);
    Box(m, x, -10, x + 0.5f, 10, 0, 2);
    return m;
}

// XY distance from (x, y) to the triangle's shadow (0 inside it).
double DistanceToShadow(const TTri& t, double x, double y)
{
    const float(*v[3])[3] = {&t.A, &t.B, &t.C};
    double nearest = 1e300;
    int sides = 0;
    for (int e = 0; e < 3; ++e) {
        const float(&p)[3] = *v[e];
        const float(&q)[3] = *v[(e + 1) % 3];
        const double ex = double(q[0]) - p[0], ey = double(q[1]) - p[1], len2 = ex * ex + ey * ey;
        const double s = len2 > 0.0 ? std::clamp(((x - p[0]) * ex + (y - p[1]) * ey) / len2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(x - p[0] - s * ex, y - p[1] - s * ey));
        const double side = ex * (y - p[1]) - ey * (x - p[0]);
        sides += side > 0.0 ? 1 : (side < 0.0 ? -1 : 0);
    }
    return std::abs(sides) == 3 ? 0.0 : nearest;
}

// The largest value of a function concave on [lo, hi], and where.
template <class F> double ConcaveMaximum(double lo, double hi, const F& f, double& at)
{
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = lo, b = hi, c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 80 && b - a > 1e-10 * (hi - lo) + 1e-13; ++i) {
        if (fc < fd) {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        } else {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        }
    }
    double best = fc;
    at = c;
    for (const double u : {lo, hi, d}) {
        if (const double v = f(u); v > best) {
            best = v;
            at = u;
        }
    }
    return best;
}

// The deepest any move of the list cuts into the surface the tool's exact
// drop describes (or the level under it), across the move in its vertical
// plane, or -0.001 for moves that all stay clear by more; where names the
// place. Against each triangle: the part of the move within the tool's
// reach of it, then the deepest place there.
double DeepestCut(const TDatiUtFresa& tool, const TMesh& mesh, const std::vector<TCLPoint>& points, double level,
                  std::string& where)
{
    const double R = tool.Diameter / 2.0;
    double deepest = -0.001;
    where = "nowhere";
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const TCLPoint& a = points[k];
        const TCLPoint& b = points[k + 1];
        const double ax = a.X, ay = a.Y, az = a.Z;
        const double dx = double(b.X) - ax, dy = double(b.Y) - ay, dz = double(b.Z) - az;
        const double l = std::hypot(dx, dy);
        if (l == 0.0)
            continue; // straight up or down, between points of other moves
        const double cosine = l / std::hypot(l, dz);
        const double lowest = std::min(az, az + dz);
        const auto note = [&](double depth, double u) {
            if (depth <= deepest)
                return;
            deepest = depth;
            std::ostringstream s;
            s << "at " << ax + u * dx << ", " << ay + u * dy << " on the move " << a.X << "," << a.Y << "," << a.Z
              << " - " << b.X << "," << b.Y << "," << b.Z;
            where = s.str();
        };
        note((level - lowest) * cosine, az <= az + dz ? 0.0 : 1.0);
        for (const TTri& t : mesh) {
            if (std::min(ax, ax + dx) - R > t.Box.Max[0] || std::max(ax, ax + dx) + R < t.Box.Min[0] ||
                std::min(ay, ay + dy) - R > t.Box.Max[1] || std::max(ay, ay + dy) + R < t.Box.Min[1] ||
                (t.Box.Max[2] - lowest) * cosine <= deepest)
                continue;
            // The distance to the shadow is convex along the move: the part
            // within reach is one stretch about its nearest point.
            const auto away = [&](double u) { return DistanceToShadow(t, ax + u * dx, ay + u * dy); };
            double nearest = 0.0;
            if (-ConcaveMaximum(0.0, 1.0, [&](double u) { return -away(u); }, nearest) > R)
                continue;
            const auto edge = [&](double in, double out) {
                for (int i = 0; i < 45; ++i)
                    (away(0.5 * (in + out)) > R ? out : in) = 0.5 * (in + out);
                return in;
            };
            const double lo = away(0.0) > R ? edge(nearest, 0.0) : 0.0;
            const double hi = away(1.0) > R ? edge(nearest, 1.0) : 1.0;
            double u = 0.0;
            // First the triangle's top less the profile at its distance, as
            // concave and never below its drop.
            const auto topLess = [&](double v) {
                return t.Box.Max[2] - ProfileHeight(tool, std::min(R, away(v))) - (az + v * dz);
            };
            if (ConcaveMaximum(lo, hi, topLess, u) * cosine <= deepest)
                continue;
            const double depth = ConcaveMaximum(lo, hi, [&](double v) {
                return ExactDropOnTriangle(tool, t, ax + v * dx, ay + v * dy, -1e300) - (az + v * dz);
            }, u) * cosine;
            note(depth, u);
        }
    }
    return deepest;
}

// The points of one raster line from one point to the other at the level.
std::vector<TCLPoint> SampledLine(const TMesh& mesh, const TDatiUtFresa& tool, double resolution, TVector2D from,
                                  TVector2D to, float level)
{
    TQVStl surface;
    for (const TTri& t : mesh)
        surface.AddTriangle(t);
    TAdapDropCutter op;
    op.SetSTL(&surface);
    op.SetCutter(tool);
    op.SetSampling(resolution);
    op.SetThreadCount(1);
    TDropPath path;
    path.AddLine(TLine(from, level, to));
    op.SetPath(&path);
    EXPECT_TRUE(op.RunPath());
    std::vector<TCLPoint> points = op.CLList();
    op.SetSTL(nullptr);
    return points;
}

// The points of one raster line from (x0, y) to (x1, y) at the level.
std::vector<TCLPoint> Sampled(const TMesh& mesh, const TDatiUtFresa& tool, double resolution, float y, float level,
                              float x0 = -14, float x1 = 14)
{
    return SampledLine(mesh, tool, resolution, {x0, y}, {x1, y}, level);
}

// The mesh turned by deg about the origin and scaled about it.
TMesh Placed(const TMesh& mesh, double deg, double scale)
{
    const double c = std::cos(deg * std::numbers::pi / 180.0), s = std::sin(deg * std::numbers::pi / 180.0);
    const auto move = [&](const float(&p)[3], float(&q)[3]) {
        q[0] = static_cast<float>((c * p[0] - s * p[1]) * scale);
        q[1] = static_cast<float>((s * p[0] + c * p[1]) * scale);
        q[2] = static_cast<float>(p[2] * scale);
    };
    TMesh out;
    for (const TTri& t : mesh) {
        float a[3], b[3], d[3];
        move(t.A, a);
        move(t.B, b);
        move(t.C, d);
        out.push_back(MakeTri(a[0], a[1], a[2], b[0], b[1], b[2], d[0], d[1], d[2]));
    }
    return out;
}

TDatiUtFresa ScaledTool(TDatiUtFresa t, double scale)
{
    t.Diameter *= scale;
    t.CornerRadius *= scale;
    t.TipDiameter *= scale;
    t.ToolLength = static_cast<float>(t.ToolLength * scale);
    return t;
}

// Tall and thin features on a plate of 30 x 30, about the origin, their
// long side along X.
enum class EFeature { Pin, Rib, Knife, SharpCone, Fillet, Dome };

// Width w (the base of a knife ridge, the base diameter of a cone, the
// fillet's radius) and height h; ribs and ridges run 16 along X, a filleted
// box is 16 x 10 with its two long top edges rounded by 4 facets and its
// ends open; the dome is a hemisphere of radius h.
TMesh Feature(EFeature kind, float w, float h)
{
    TMesh m;
    Plate(m, -15, -15, 15, 15, 0);
    const float half = w / 2;
    switch (kind) {
    case EFeature::Pin:
        Box(m, -half, -half, half, half, 0, h);
        break;
    case EFeature::Rib:
        Box(m, -8, -half, 8, half, 0, h);
        break;
    case EFeature::Knife:
        Quad(m, {-8, -half, 0}, {8, -half, 0}, {8, 0, h}, {-8, 0, h});
        Quad(m, {-8, 0, h}, {8, 0, h}, {8, half, 0}, {-8, half, 0});
        m.push_back(MakeTri(-8, -half, 0, -8, half, 0, -8, 0, h));
        m.push_back(MakeTri(8, -half, 0, 8, half, 0, 8, 0, h));
        break;
    case EFeature::SharpCone:
        for (int i = 0; i < 24; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 24, b = 2.0 * std::numbers::pi * (i + 1) / 24;
            m.push_back(MakeTri(static_cast<float>(half * std::cos(a)), static_cast<float>(half * std::sin(a)), 0,
                                static_cast<float>(half * std::cos(b)), static_cast<float>(half * std::sin(b)), 0, 0,
                                0, h));
        }
        break;
    case EFeature::Fillet: {
        std::vector<std::pair<float, float>> profile{{-5, 0}};
        for (int i = 0; i <= 4; ++i) {
            const double a = 0.5 * std::numbers::pi * i / 4;
            profile.push_back({static_cast<float>(-5 + w - w * std::cos(a)), static_cast<float>(h - w + w * std::sin(a))});
        }
        for (int i = 4; i >= 0; --i) {
            const double a = 0.5 * std::numbers::pi * i / 4;
            profile.push_back({static_cast<float>(5 - w + w * std::cos(a)), static_cast<float>(h - w + w * std::sin(a))});
        }
        profile.push_back({5, 0});
        // Drawn along Y, turned to run along X.
        TMesh box;
        Extrude(box, profile, -8, 8);
        for (const TTri& t : Placed(box, -90, 1))
            m.push_back(t);
        break;
    }
    case EFeature::Dome:
        m = HemisphereOnPlate(h, 72, 24, 30);
        break;
    }
    return m;
}

std::string ToolText(const TDatiUtFresa& t)
{
    std::ostringstream s;
    s << "type " << t.ToolType << " diameter " << t.Diameter << " corner " << t.CornerRadius << " angle "
      << t.ToolAngle << " tip " << t.TipDiameter;
    return s.str();
}

} // namespace finish_gouge_test

using namespace finish_gouge_test;

// Each shape with tools and resolutions chosen so that every tool and every
// resolution meets the creases, walls and narrow features it could cut.
TEST(FinishGougeTest, NoMoveCutsIntoTheSurfaceBetweenItsPoints)
{
    const TDatiUtFresa flat = Mill(0, 6), ball6 = Mill(2, 6), ball3 = Mill(2, 3), bull = Mill(1, 6, 1),
                       cone = Mill(3, 6, 0, 30), tipped = TippedCone(30, 0.2), wideTip = TippedCone(45, 2);
    const TMesh hemisphere = HemisphereOnPlate(), box = [] {
        TMesh m;
        Plate(m, -15, -15, 15, 15, 0);
        Box(m, -5, -5, 5, 5, 0, 5);
        return m;
    }();
    const TMesh fin = [] {
        TMesh m;
        Plate(m, -15, -15, 15, 15, 0);
        Box(m, -0.15f, -10, 0.15f, 10, 0, 6);
        return m;
    }();
    const TMesh cone8 = Cone(), saddle = HeightField(-12, 12, 12, [](float x, float y) { return (x * x - y * y) / 30; });
    const TMesh roof30 = Roof(30), roof90 = Roof(90), hole = PlateWithHole();
    TMesh groove;
    Extrude(groove, {{-15, 0}, {-2, 0}, {0, -3}, {2, 0}, {15, 0}}, -15, 15);
    const struct {
        const char* Shape;
        const TMesh& Mesh;
        TDatiUtFresa Tool;
        double Resolution;
        float Y;
    } cases[] = {
        {"hemisphere", hemisphere, ball6, 0.25, 3.3f},
        {"hemisphere", hemisphere, ball3, 1, 6.1f},
        {"hemisphere", hemisphere, flat, 0.1, 0.7f},
        {"hemisphere", hemisphere, bull, 1, 7.7f},
        {"box", box, flat, 1, 0.0f},
        {"box", box, ball6, 0.25, 4.2f},
        {"box", box, cone, 0.25, 5.9f},
        {"fin", fin, flat, 1, 0.0f},
        {"fin", fin, ball3, 0.25, 0.0f},
        {"fin", fin, cone, 1, 3.0f},
        {"cone", cone8, ball6, 1, 0.4f},
        {"cone", cone8, flat, 0.25, 2.0f},
        {"cone", cone8, cone, 0.1, 0.0f},
        {"saddle", saddle, ball3, 1, 2.0f},
        {"saddle", saddle, bull, 0.25, -4.0f},
        {"roof 30", roof30, flat, 0.25, 0.0f},
        {"roof 30", roof30, ball6, 1, 0.0f},
        {"roof 90", roof90, cone, 1, 0.0f},
        {"roof 90", roof90, bull, 0.1, 0.0f},
        {"groove", groove, ball6, 1, 0.0f},
        {"groove", groove, cone, 0.25, 0.0f},
        {"groove", groove, tipped, 0.1, 0.0f},
        {"roof 90", roof90, wideTip, 0.25, 0.0f},
        {"hemisphere", hemisphere, tipped, 1, 2.0f},
        {"hole", hole, ball3, 1, 0.0f},
        {"hole", hole, flat, 0.1, 1.5f},
        {"hole", hole, bull, 0.25, 2.4f},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.Shape) + ", " + ToolText(c.Tool) + ", resolution " +
                                 std::to_string(c.Resolution) + ", y " + std::to_string(c.Y);
        const std::vector<TCLPoint> points = Sampled(c.Mesh, c.Tool, c.Resolution, c.Y, -5.0f);
        ASSERT_GT(points.size(), 2u) << name;
        std::string where;
        EXPECT_LE(DeepestCut(c.Tool, c.Mesh, points, -5.0, where), 0.01 + 1e-4) << name << " " << where;
    }
}

// A rib narrower than any step, at positions across one resolution step
// and beyond, with every tool: the line's points may all fall beside it.
TEST(FinishGougeTest, NarrowRibIsNeverCutAway)
{
    const TDatiUtFresa tools[] = {Mill(0, 6), Mill(2, 6), Mill(2, 3), Mill(1, 6, 1), Mill(3, 6, 0, 30)};
    const double resolutions[] = {1, 0.25, 0.1};
    int k = 0;
    for (const double resolution : resolutions)
        for (const TDatiUtFresa& tool : tools)
            for (int step = 0; step < 3; ++step, ++k) {
                // Positions spread over a whole largest step (20 resolutions).
                const float x = static_cast<float>(-2.0 + std::fmod(k * 0.37, 1.0) * 20.0 * resolution);
                const TMesh rib = Rib(x);
                const std::vector<TCLPoint> points = Sampled(rib, tool, resolution, 0.0f, -5.0f, -14, 14);
                std::string where;
                EXPECT_LE(DeepestCut(tool, rib, points, -5.0, where), 0.01 + 1e-4)
                    << ToolText(tool) << ", resolution " << resolution << ", rib at " << x << " " << where;
            }
}

// The points themselves stay on the drop: never below it, and above it
// only where a short stretch is lifted over what it could not follow.
TEST(FinishGougeTest, PointsLieOnTheDropOrAboveIt)
{
    const TMesh roof = Roof(90);
    const TDatiUtFresa tool = Mill(2, 6);
    const std::vector<TCLPoint> points = Sampled(roof, tool, 0.25, 0.0f, -5.0f);
    int onDrop = 0;
    for (const TCLPoint& p : points) {
        const double d = ExactDrop(tool, roof, p.X, p.Y, -5.0);
        EXPECT_GE(p.Z, d - 1e-4) << p.X;
        onDrop += std::fabs(p.Z - d) < 1e-4;
    }
    EXPECT_EQ(onDrop, static_cast<int>(points.size()));
}

// A pin 0.05 square and 5 high beside the line, so far off it that only the
// tool's rim reaches its top, over less than the distance between two
// points the check tries: the drop rises over it as a narrow bump that the
// moves must not clip, at positions across a whole step along the line.
TEST(FinishGougeTest, PinThatOnlyTheRimReachesIsNotClipped)
{
    const TDatiUtFresa tools[] = {Mill(2, 6), Mill(2, 3), Mill(1, 6, 1), Mill(0, 6)};
    const struct {
        double Resolution;
        float Inset; // how far the pin's near side lies within the tool's radius
    } cases[] = {{0.25, 0.001f}, {0.25, 0.01f}, {0.1, 0.05f}, {1, 0.001f}};
    for (const TDatiUtFresa& tool : tools)
        for (const auto& c : cases)
            for (int k = 0; k < 12; ++k) {
                const float x = -1.0f + 0.0191f * k;
                const float side = static_cast<float>(tool.Diameter / 2) - c.Inset;
                TMesh pin;
                Plate(pin, -15, -15, 15, 15, 0);
                Box(pin, x, side, x + 0.05f, side + 0.05f, 0, 5);
                const std::vector<TCLPoint> points = Sampled(pin, tool, c.Resolution, 0.0f, -5.0f);
                std::string where;
                EXPECT_LE(DeepestCut(tool, pin, points, -5.0, where), 0.01 + 1e-4)
                    << ToolText(tool) << ", resolution " << c.Resolution << ", inset " << c.Inset << ", pin at "
                    << x << " " << where;
            }
}

// Tall and thin features beside and under the raster line, met at several
// offsets across it (over the middle, over a flank, where only the tool's
// rim reaches), each case drawn in millimetres and again in inches at the
// same size with a tool of the same size: flat, ball, bull nose and cone
// cutters, resolutions 2 to 0.1, raster angles 0 to 90 and features turned
// against the raster, finishing and a roughing level under the top. No
// move cuts 0.01 mm into the surface and no point lies 0.001 mm below the
// exact drop. The
// first rows are shapes that inch drawings cut into before: a dome R20
// under a ball of 6, a fin under a ball of 1/4" at 0.04", a pin under a
// flat and a bull nose.
TEST(FinishGougeTest, TallAndThinFeaturesAreNotCutInEitherUnit)
{
    const TDatiUtFresa flat6 = Mill(0, 6), flat3 = Mill(0, 3), ball6 = Mill(2, 6), ball3 = Mill(2, 3),
                       ball12 = Mill(2, 12), quarter = Mill(2, 6.35), bull1 = Mill(1, 6, 1), bull25 = Mill(1, 6, 2.5),
                       cone60 = Mill(3, 6, 0, 30), cone90 = Mill(3, 6, 0, 45), tipped = TippedCone(30, 0.2);
    constexpr double kFinish = -5.0;
    // Where the line runs: its offset across the feature and how far its
    // points are moved along it.
    struct TPlace {
        double Offset, Along;
    };
    const struct {
        EFeature Kind;
        float W, H;
        const TDatiUtFresa& Tool;
        double Resolution;
        double Raster; // the raster's angle to X
        double Turn;   // the feature's long side against the raster
        double Level;
        std::vector<TPlace> Places; // none: over the middle, over a flank, where the rim reaches
    } rows[] = {
        {EFeature::Dome, 0, 20, ball6, 0.25, 0, 0, kFinish, {{3.3, 0.4}, {11.7, 1.9}}},
        {EFeature::Rib, 0.5, 5, quarter, 1.016, 90, 90, kFinish, {}},
        {EFeature::Pin, 1, 5, flat6, 1, 0, 0, kFinish, {}},
        {EFeature::Pin, 1, 5, bull1, 1, 30, 0, kFinish, {}},
        {EFeature::SharpCone, 0.5, 5, ball6, 1, 0, 0, kFinish, {}},
        {EFeature::SharpCone, 0.5, 5, ball6, 2, 45, 45, kFinish, {{0, 1.284}}},
        {EFeature::Knife, 0.5, 5, ball6, 1, 30, 45, kFinish, {}},
        {EFeature::Knife, 0.5, 5, ball12, 0.5, 0, 0, kFinish, {{6.247, 0.735}}},
        {EFeature::Rib, 0.5, 5, flat6, 2, 45, 90, kFinish, {}},
        {EFeature::Pin, 0.05, 5, bull25, 0.25, 0, 30, kFinish, {}},
        {EFeature::Pin, 0.05, 5, ball6, 1, 90, 7.5, kFinish, {{0, 11.548}}},
        {EFeature::Rib, 0.5, 5, ball12, 0.1, 30, 7.5, kFinish, {}},
        {EFeature::Knife, 0.5, 2, flat6, 0.25, 0, 7.5, kFinish, {}},
        {EFeature::Knife, 0.5, 2, cone60, 0.1, 45, 7.5, kFinish, {{0, 1.209}}},
        {EFeature::Rib, 0.02, 2, cone60, 1, 45, 90, kFinish, {}},
        {EFeature::Rib, 0.02, 2, cone60, 1, 30, 90, kFinish, {{0, 17.135}}},
        {EFeature::Rib, 0.05, 2, cone90, 0.1, 45, 0, kFinish, {{0.0004, 1.527}}},
        {EFeature::Fillet, 0.2, 3, flat3, 0.25, 90, 0, kFinish, {}},
        {EFeature::Fillet, 0.2, 0.7, cone60, 0.25, 45, 26.9, kFinish, {{7.9904, 0.092}}},
        {EFeature::SharpCone, 2, 2, cone90, 2, 30, 0, kFinish, {}},
        {EFeature::Pin, 0.02, 5, ball3, 2, 90, 7.5, kFinish, {}},
        {EFeature::Knife, 0.02, 0.1, cone90, 2, 45, 72.2, kFinish, {{1.4889, 2.937}}},
        {EFeature::Knife, 0.05, 0.5, tipped, 0.5, 45, 60, 0.48, {}},
        {EFeature::Rib, 2, 0.1, cone60, 0.1, 0, 45, 0.013, {}},
        {EFeature::Fillet, 1, 1.5, bull1, 1, 45, 45, 1.4, {}},
        {EFeature::Knife, 0.02, 0.1, cone60, 1, 45, 45, 0.071, {{2.9801, 2.3}}},
        {EFeature::Knife, 0.02, 0.1, cone60, 2, 30, 60.1, 0.048, {{2.9667, 0.947}}},
    };
    const char* names[] = {"pin", "rib", "knife ridge", "cone", "filleted box", "dome"};
    for (const bool millimetres : {true, false}) {
        TAppConfig config{std::string()};
        config.SetUnit(millimetres);
        const double scale = millimetres ? 1.0 : 1.0 / 25.4;
        int k = 0;
        for (const auto& row : rows) {
            const double R = row.Tool.Diameter / 2.0;
            std::vector<TPlace> places = row.Places;
            if (places.empty())
                for (const double offset : {0.0, 0.3 * row.W, R - 0.01, R + 0.5 * row.W - 0.003})
                    places.push_back({offset, std::fmod(0.618034 * k++, 1.0) * std::min(20.0 * row.Resolution, 3.0)});
            const TMesh mesh = Placed(Feature(row.Kind, row.W, row.H), row.Raster + row.Turn, scale);
            const TDatiUtFresa tool = ScaledTool(row.Tool, scale);
            const double c = std::cos(row.Raster * std::numbers::pi / 180.0);
            const double s = std::sin(row.Raster * std::numbers::pi / 180.0);
            const double reach = row.Kind == EFeature::Dome ? 28.0 : 11.0;
            for (const TPlace& place : places) {
                const double o = place.Offset, a = place.Along;
                const TVector2D from{(-s * o - c * (reach + a)) * scale, (c * o - s * (reach + a)) * scale};
                const TVector2D to{(-s * o + c * (reach - a)) * scale, (c * o + s * (reach - a)) * scale};
                const std::vector<TCLPoint> points = SampledLine(mesh, tool, row.Resolution * scale, from, to,
                                                                 static_cast<float>(row.Level * scale));
                // No point lies below the exact drop.
                for (const TCLPoint& p : points) {
                    const double below = (ExactDrop(tool, mesh, p.X, p.Y, row.Level * scale) - p.Z) / scale;
                    EXPECT_LE(below, 0.001) << (millimetres ? "mm: " : "inch: ") << names[static_cast<int>(row.Kind)]
                                            << ", " << ToolText(row.Tool) << ", raster " << row.Raster << ", turned "
                                            << row.Turn << ": the point " << p.X << ", " << p.Y << ", " << p.Z;
                }
                std::string where;
                const double deepest = DeepestCut(tool, mesh, points, row.Level * scale, where) / scale;
                EXPECT_LE(deepest, 0.01) << (millimetres ? "mm: " : "inch: ") << names[static_cast<int>(row.Kind)]
                                         << " " << row.W << " x " << row.H << ", " << ToolText(row.Tool)
                                         << ", resolution " << row.Resolution << ", raster " << row.Raster
                                         << ", turned " << row.Turn << ", level " << row.Level << ", offset " << o
                                         << ", along " << a << ": " << where;
            }
        }
    }
}

// The measure itself: on moves under a narrow top, the deepest place the
// search finds is at least as deep as the deepest of samples every 0.0005 mm
// along the move, and not deeper than samples so close can miss.
TEST(FinishGougeTest, DeepestCutFindsWhatDenseSamplesFind)
{
    const TDatiUtFresa tools[] = {Mill(0, 6), Mill(2, 6), Mill(1, 6, 1), Mill(3, 6, 0, 30)};
    const TMesh knife = Feature(EFeature::Knife, 0.05f, 0.5f);
    for (const TDatiUtFresa& tool : tools) {
        // Straight moves that pass under the ridge's top: across it at 60
        // degrees, and beside it past its end, where only the rim reaches.
        const std::vector<std::vector<TCLPoint>> moves = {
            {TCLPoint(-0.4f, -0.7f, 0.2f), TCLPoint(0.4f, 0.7f, 0.3f)},
            {TCLPoint(-8.8f, 2.9f, -2.0f), TCLPoint(-7.2f, 2.95f, -1.9f)},
        };
        for (const auto& move : moves) {
            std::string where;
            const double found = DeepestCut(tool, knife, move, -5.0, where);
            const TCLPoint& a = move[0];
            const TCLPoint& b = move[1];
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, dz = double(b.Z) - a.Z;
            const double l = std::hypot(dx, dy), cosine = l / std::hypot(l, dz);
            const int n = static_cast<int>(std::ceil(l / 0.0005));
            double sampled = -1e300;
            for (int i = 0; i <= n; ++i) {
                const double u = double(i) / n;
                sampled = std::max(sampled, (ExactDrop(tool, knife, a.X + u * dx, a.Y + u * dy, -5.0) -
                                             (a.Z + u * dz)) * cosine);
            }
            ASSERT_GT(sampled, 0.0) << ToolText(tool);
            EXPECT_GE(found, sampled - 1e-9) << ToolText(tool) << " " << where;
            // A sample lies within 0.00025 of the deepest place, where the
            // drop falls at most about twice as fast as the move advances.
            EXPECT_LE(found, sampled + 1e-3) << ToolText(tool) << " " << where;
        }
    }
}

// Locations about one radius from an edge: a ridge's top, where just
// beyond the reach the flank below the edge holds the tool at its rim by a
// contact inside the facet by less than the rounding of a single; the level
// top edge of a step, where the drop jumps from the step's height less the
// profile's at the radius down to the floor; and an edge that rises along
// the step's top. At the radius, within it and beyond it by 1e-7 to 1e-3
// and by one step of a single, each drop is the exact drop of the mesh and
// the location as the program holds them (single precision) within 0.001
// mm: along the edge and in line with its end, turned against the axes, near
// the origin and far from it, for every shape at radii that singles hold
// exactly and that they do not, in either unit.
TEST(FinishGougeTest, LocationAtTheReachOfAnEdgeGetsTheExactDrop)
{
    // The features' edges run along the turned X axis, at across (both sides).
    TMesh ramp;
    Plate(ramp, -15, -15, 15, 15, 0);
    Quad(ramp, {-8, -2, 0.5f}, {8, -2, 4.5f}, {8, 2, 4.5f}, {-8, 2, 0.5f});
    for (const float y : {-2.0f, 2.0f})
        Quad(ramp, {-8, y, 0}, {8, y, 0}, {8, y, 4.5f}, {-8, y, 0.5f});
    const struct {
        const char* Name;
        TMesh Mesh;
        double Across; // the edges' distance from the axis
    } features[] = {{"ridge top", Feature(EFeature::Knife, 0.5f, 2.0f), 0.0},
                    {"level edge of a step", Feature(EFeature::Rib, 4.0f, 2.0f), 2.0},
                    {"rising edge", ramp, 2.0}};
    const double radii[] = {3.0, 3.0 / 25.4, 1.5875, 0.1};
    const double beyond[] = {0, -1e-7, 1e-7, -1e-6, 1e-6, -1e-5, 1e-5, -1e-4, 1e-4, -1e-3, 1e-3};
    const struct {
        double Turn, Far;
    } places[] = {{0.0, 0.0}, {7.5, 90.0}, {-30.0, 0.0}};
    for (const bool millimetres : {true, false}) {
        const double scale = millimetres ? 1.0 : 1.0 / 25.4;
        for (const auto& feature : features) {
            for (const auto& place : places) {
                const double turn = place.Turn, far = place.Far;
                TMesh mesh = Placed(feature.Mesh, turn, 1);
                for (TTri& t : mesh) {
                    for (float* p : {t.A, t.B, t.C}) {
                        p[0] = static_cast<float>((p[0] + far) * scale);
                        p[1] = static_cast<float>((p[1] + 0.78 * far) * scale);
                        p[2] = static_cast<float>(p[2] * scale);
                    }
                    t.ComputeNormal();
                    t.UpNormal();
                    t.UpdateBox();
                }
                TQVStl surface;
                for (const TTri& t : mesh)
                    surface.AddTriangle(t);
                // Each location dropped as the raster's points are.
                TPointDropCutter op;
                op.SetSTL(&surface);
                const double c = std::cos(turn * std::numbers::pi / 180.0), s = std::sin(turn * std::numbers::pi / 180.0);
                for (const double radius : radii)
                    for (const TDatiUtFresa& shape : AllShapes()) {
                        const TDatiUtFresa tool = ScaledTool(shape, radius / 3.0 * scale);
                        op.SetCutter(tool);
                        // At -8, in line with the edges' ends, the ends' vertices lie at the same distance.
                        for (const double along : {-8.0, -6.8, 0.2, 4.6})
                            for (const double side : {-1.0, 1.0}) {
                                // The location at across (in the unit) from the axis, in single precision.
                                const auto at = [&](double across) {
                                    return TCLPoint(static_cast<float>((far + c * along) * scale - s * across),
                                                    static_cast<float>((0.78 * far + s * along) * scale + c * across),
                                                    static_cast<float>(-5 * scale));
                                };
                                std::vector<std::pair<TCLPoint, double>> locations;
                                const double edge = side * feature.Across * scale, r = tool.Diameter / 2.0;
                                for (const double e : beyond)
                                    locations.emplace_back(at(edge + side * (r + e)), e);
                                // One step of a single nearer the edge and one further.
                                const TCLPoint onRadius = at(edge + side * r);
                                for (const double towards : {-1.0, 1.0}) {
                                    const double ux = -s * side * towards, uy = c * side * towards;
                                    TCLPoint cl = onRadius;
                                    if (std::fabs(ux) > 1e-9)
                                        cl.X = std::nextafter(cl.X, ux > 0 ? HUGE_VALF : -HUGE_VALF);
                                    if (std::fabs(uy) > 1e-9)
                                        cl.Y = std::nextafter(cl.Y, uy > 0 ? HUGE_VALF : -HUGE_VALF);
                                    locations.emplace_back(cl, towards * 1e-30);
                                }
                                for (auto& [cl, e] : locations) {
                                    op.DropCL(cl);
                                    const double exact = ExactDrop(tool, mesh, cl.X, cl.Y, -5 * scale);
                                    EXPECT_NEAR(cl.Z / scale, exact / scale, 0.001)
                                        << (millimetres ? "mm: " : "inch: ") << feature.Name << ", "
                                        << ToolText(shape) << " at radius " << radius << ", turned " << turn
                                        << ", at " << far << ", along " << along << ", side " << side
                                        << ", beyond the radius by " << e << " (1e-30: one step of a single)";
                                }
                            }
                    }
                op.SetSTL(nullptr);
            }
        }
    }
}
