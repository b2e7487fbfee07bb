// What the 3D finishing's check of the stretches between its points costs:
// a raster of X lines sampled by TAdapDropCutter (midpoint sampling and the
// check that no move cuts into the surface) against the midpoint sampling
// alone (largest step 20 x resolution, smallest the resolution, flatness
// cosine 0.999), written out here with the same point drop the checked run
// uses (TPointDropCutter::DropCL). Both on one thread, on a hemisphere R20
// on a plate (about 3,500 facets), on wavy surfaces of about 15,000 and
// 200,000 facets and on a flat plate the lines never leave, at resolutions
// 2, 1, 0.5, 0.25 and 0.1, with a ball of 6 mm; three runs of each, taken in
// turn so that a busy machine weighs on both alike. Reported: process CPU
// and wall seconds of each per run, and their ratios (the goal: at most 3),
// the points of each (on the flat plate the same), and the cutter locations
// the sampling itself dropped.

#include "bench/BenchTriangles.h"
#include "bench/CpuClock.h"
#include "cam/drop/AdapDropCutter.h"
#include "cam/tools/DatiUtBase.h"
#include "core/entities/QVStl.h"
#include "core/geometry/Tri.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>

namespace {

using kbbench::Tri;

// 72 x 24 facets of a dome R20 about the origin on a plate of 60 x 60.
TQVStl Hemisphere()
{
    TQVStl s;
    const int around = 72, up = 24;
    const auto at = [&](int i, int j, float (&p)[3]) {
        const double a = 2.0 * std::numbers::pi * i / around, b = 0.5 * std::numbers::pi * j / up;
        p[0] = static_cast<float>(20.0 * std::cos(b) * std::cos(a));
        p[1] = static_cast<float>(20.0 * std::cos(b) * std::sin(a));
        p[2] = static_cast<float>(20.0 * std::sin(b));
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < up; ++j) {
            float a[3], b[3], c[3], d[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, d);
            s.AddTriangle(Tri(a, b, c));
            if (j + 1 < up)
                s.AddTriangle(Tri(a, c, d));
        }
    const float p0[3] = {-30, -30, 0}, p1[3] = {30, -30, 0}, p2[3] = {30, 30, 0}, p3[3] = {-30, 30, 0};
    s.AddTriangle(Tri(p0, p1, p2));
    s.AddTriangle(Tri(p0, p2, p3));
    return s;
}

// 2 n^2 facets of waves over 100 x 100.
TQVStl Wavy(int n)
{
    TQVStl s;
    const float h = 100.0f / n;
    const auto z = [](float x, float y) { return 5.0f * std::sin(x * 0.2f) * std::cos(y * 0.15f) + 0.02f * x; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x0 = i * h, y0 = j * h, x1 = x0 + h, y1 = y0 + h;
            const float p00[3] = {x0, y0, z(x0, y0)}, p10[3] = {x1, y0, z(x1, y0)};
            const float p11[3] = {x1, y1, z(x1, y1)}, p01[3] = {x0, y1, z(x0, y1)};
            s.AddTriangle(Tri(p00, p10, p11));
            s.AddTriangle(Tri(p00, p11, p01));
        }
    return s;
}

// A flat plate of 100 x 100 in 2 n^2 facets.
TQVStl Plate(int n)
{
    TQVStl s;
    const float h = 100.0f / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x0 = i * h, y0 = j * h, x1 = x0 + h, y1 = y0 + h;
            const float p00[3] = {x0, y0, 0}, p10[3] = {x1, y0, 0}, p11[3] = {x1, y1, 0}, p01[3] = {x0, y1, 0};
            s.AddTriangle(Tri(p00, p10, p11));
            s.AddTriangle(Tri(p00, p11, p01));
        }
    return s;
}

const TQVStl& Surface(int which)
{
    static std::map<int, TQVStl> surfaces;
    auto found = surfaces.find(which);
    if (found == surfaces.end())
        found = surfaces.emplace(which, which == 0 ? Hemisphere() : which == 3 ? Plate(20) : Wavy(which == 1 ? 87 : 316))
                    .first;
    return found->second;
}

// X lines spacing apart over the surface's box widened by margin (a
// negative margin keeps them inside it), at a level below it.
TDropPath Raster(const TQVStl& s, double spacing, double margin)
{
    TDropPath path;
    const TBBox& box = s.Box();
    for (double y = box.Min[1] - std::min(margin, 0.0); y <= box.Max[1] + std::min(margin, 0.0); y += spacing)
        path.AddLine(TLine({box.Min[0] - margin, y}, -10.0f, {box.Max[0] + margin, y}));
    return path;
}

TDatiUtFresa Ball()
{
    TDatiUtFresa t;
    t.ToolType = 2;
    t.Diameter = 6.0;
    t.ToolLength = 20.0f;
    return t;
}

// The midpoint sampling without the check of the stretches.
struct TMidpointSampling {
    const TPointDropCutter& Drop;
    const TAdapDropCutter& Flatness;
    double Largest, Smallest;
    int64_t Points = 0;
    mutable int64_t Drops = 0;

    TCLPoint At(const TDropPath::TSpan& span, double t) const
    {
        float p[3];
        span.PointAt(t, p);
        TCLPoint cl(p[0], p[1], p[2]);
        // The point drop the checked run uses.
        Drop.DropCL(cl);
        ++Drops;
        return cl;
    }
    void Split(const TDropPath::TSpan& span, const TCLPoint& cs, const TCLPoint& ce, double ts, double te)
    {
        const double tm = 0.5 * (ts + te);
        const TCLPoint cm = At(span, tm);
        const double l = std::hypot(double(ce.X) - cs.X, double(ce.Y) - cs.Y);
        if (l <= Largest && (Flatness.IsFlat(cs, cm, ce) || l <= Smallest)) {
            ++Points;
            return;
        }
        Split(span, cs, cm, ts, tm);
        Split(span, cm, ce, tm, te);
    }
    void Run(const TDropPath& path)
    {
        for (size_t k = 0; k < path.SpanCount(); ++k) {
            const TCLPoint c0 = At(path.Span(k), 0.0), c1 = At(path.Span(k), 1.0);
            ++Points;
            Split(path.Span(k), c0, c1, 0.0, 1.0);
        }
    }
};

struct TTimes {
    double Cpu = 0.0, Wall = 0.0;
};

template <class F> TTimes Timed(F&& f)
{
    const double c0 = kbbench::ProcessCpuMs();
    const auto w0 = std::chrono::steady_clock::now();
    f();
    return {(kbbench::ProcessCpuMs() - c0) / 1e3,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count()};
}

// Arguments: the surface (0 hemisphere, 1 wavy 15k, 2 wavy 200k, 3 flat
// plate) and the resolution in hundredths.
void BM_StretchCheck(benchmark::State& state)
{
    const TQVStl& surface = Surface(static_cast<int>(state.range(0)));
    const double resolution = static_cast<double>(state.range(1)) / 100.0;
    const int which = static_cast<int>(state.range(0));
    // The lines over the plate end a tool's radius and more inside it.
    const TDropPath path = Raster(surface, which == 0 ? 1.0 : 2.0, which == 3 ? -5.0 : 3.0);
    TAdapDropCutter op;
    op.SetThreadCount(1);
    op.SetSTL(&surface);
    op.SetCutter(Ball());
    op.SetSampling(resolution);
    op.SetPath(&path);
    const auto& drop = *static_cast<const TPointDropCutter*>(op.SubOperation(0));
    TTimes checked, reference;
    int64_t points = 0, referencePoints = 0, drops = 0, referenceDrops = 0;
    for (auto _ : state) {
        const TTimes r = Timed([&] {
            TMidpointSampling sampling{drop, op, op.Sampling(), op.MinSampling()};
            sampling.Run(path);
            referencePoints = sampling.Points;
            referenceDrops = sampling.Drops;
        });
        const TTimes c = Timed([&] {
            op.RunPath();
            points = static_cast<int64_t>(op.CLList().size());
            drops = op.DropCount();
        });
        reference.Cpu += r.Cpu;
        reference.Wall += r.Wall;
        checked.Cpu += c.Cpu;
        checked.Wall += c.Wall;
        state.SetIterationTime(c.Wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(surface.Triangles().size());
    state.counters["cpu_s"] = checked.Cpu / n;
    state.counters["wall_s"] = checked.Wall / n;
    state.counters["ref_cpu_s"] = reference.Cpu / n;
    state.counters["ref_wall_s"] = reference.Wall / n;
    state.counters["cpu_ratio"] = checked.Cpu / reference.Cpu;
    state.counters["wall_ratio"] = checked.Wall / reference.Wall;
    state.counters["points"] = static_cast<double>(points);
    state.counters["ref_points"] = static_cast<double>(referencePoints);
    // Cutter locations of the sampling itself (the check's own drops apart).
    state.counters["drops"] = static_cast<double>(drops);
    state.counters["ref_drops"] = static_cast<double>(referenceDrops);
    op.SetPath(nullptr);
    op.SetSTL(nullptr);
}
BENCHMARK(BM_StretchCheck)
    ->ArgsProduct({{0, 1, 2, 3}, {200, 100, 50, 25, 10}})
    ->ArgNames({"surface", "res_x100"})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
