// The moves of the 3D finishing against the surface the cutter's drop
// describes: between its points no move may cut deeper than 0.01 mm,
// measured across the move in its vertical plane. The drop the moves are
// measured against is the exact one of tests/cam/DropTestSupport.h, worked
// out per triangle without the cutter classes.

#include "cam/drop/AdapDropCutter.h"
#include "core/entities/QVStl.h"

#include "tests/cam/DropTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace kbtest;

namespace finish_gouge_test {

using TMesh = std::vector<TTri>;

void Quad(TMesh& m, const float (&a)[3], const float (&b)[3], const float (&c)[3], const float (&d)[3])
{
    m.push_back(MakeTri(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]));
    m.push_back(MakeTri(a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]));
}

// The rectangle x0..x1, y0..y1 at height z.
void Plate(TMesh& m, float x0, float y0, float x1, float y1, float z)
{
    Quad(m, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

// A box with vertical walls standing on z0, without its bottom.
void Box(TMesh& m, float x0, float y0, float x1, float y1, float z0, float z1)
{
    Plate(m, x0, y0, x1, y1, z1);
    Quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    Quad(m, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1});
    Quad(m, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1});
    Quad(m, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
}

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

TMesh HemisphereOnPlate()
{
    TMesh m;
    const int around = 24, up = 8;
    const float r = 8.0f;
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
    Plate(m, -15, -15, 15, 15, 0);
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

// The deepest any move of the list cuts into the surface the tool's exact
// drop describes, across the move in its vertical plane, tried every
// 0.02 mm along each move; where names the place.
double DeepestCut(const TDatiUtFresa& tool, const TMesh& mesh, const std::vector<TCLPoint>& points, double level,
                  std::string& where)
{
    double deepest = -1.0;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const TCLPoint& a = points[k];
        const TCLPoint& b = points[k + 1];
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, dz = double(b.Z) - a.Z;
        const double l = std::hypot(dx, dy);
        if (l == 0.0)
            continue; // straight up or down: nothing lies in its way
        const double cosine = l / std::hypot(l, dz);
        const int n = std::max(1, static_cast<int>(std::ceil(l / 0.02)));
        for (int i = 0; i <= n; ++i) {
            const double u = double(i) / n;
            const double x = a.X + u * dx, y = a.Y + u * dy, z = a.Z + u * dz;
            const double depth = (ExactDrop(tool, mesh, x, y, level) - z) * cosine;
            if (depth > deepest) {
                deepest = depth;
                std::ostringstream s;
                s << "at " << x << ", " << y << " on the move " << a.X << "," << a.Y << "," << a.Z << " - " << b.X
                  << "," << b.Y << "," << b.Z;
                where = s.str();
            }
        }
    }
    return deepest;
}

// The points of one raster line from (x0, y) to (x1, y) at the level.
std::vector<TCLPoint> Sampled(const TMesh& mesh, const TDatiUtFresa& tool, double resolution, float y, float level,
                              float x0 = -14, float x1 = 14)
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
    path.AddLine(TLine({x0, y}, level, {x1, y}));
    op.SetPath(&path);
    EXPECT_TRUE(op.RunPath());
    std::vector<TCLPoint> points = op.CLList();
    op.SetSTL(nullptr);
    return points;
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
