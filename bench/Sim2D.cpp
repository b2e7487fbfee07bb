// The 2D simulation on the program's scene builder: the whole-path display
// of a 100,000-vertex toolpath (lines only, arcs only, a line and an arc
// by turns, and such contours of ten moves between rapids) with the scene
// objects it leaves; the four displays built and then drawn in the scene
// widget, per drawn vertex, against the lines measured in the same
// run; a play at the fastest speed with its time per vertex over
// the first and the last tenth (a growing strip must not slow the play
// down); and a feed strip grown point by point by appending against
// replacing its content, measured side by side.
//
// WholePathFrame needs a display with OpenGL (it is skipped without one):
//   xvfb-run -a -s "-screen 0 1280x800x24" build-rel/bin/bench_Sim2D

#include "bench/BenchSimOperation.h"
#include "bench/CpuClock.h"
#include "cad/scene/OsgSceneBuilder.h"
#include "cad/scene/QVScene.h"
#include "cad/ui/SceneViewer.h"
#include "cam/toolpath/ToolpathCurves.h"
#include "cam/tools/DatiUtBase.h"
#include "core/settings/AppConfig.h"
#include "nc/sim/Simulatore2D.h"

#include <QApplication>
#include <QImage>
#include <QtTest/QTest>

#include <osg/Geometry>
#include <osg/Group>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kVertices = 100000;
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

// Wall and main-thread CPU time, in ms, since the stopwatch started.
class TStopwatch {
public:
    TStopwatch() : m_Wall(std::chrono::steady_clock::now()), m_Cpu(kbbench::ThreadCpuMs()) {}
    double WallMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Wall).count();
    }
    double CpuMs() const { return kbbench::ThreadCpuMs() - m_Cpu; }

private:
    std::chrono::steady_clock::time_point m_Wall;
    double m_Cpu;
};

class TBenchView final : public TSimView {
public:
    explicit TBenchView(TQVScene& scene) : m_Scene(scene) {}
    void ClearSceneGroup(TSceneNodeId group) override { m_Scene.ClearSceneGroup(group); }
    void ShowInfoText(const std::string&) override {}
    void ShowLaserDots(TSceneNodeId, double) override {}
    double PixelSize() const override { return m_Scene.PixelSize(); }
    void Repaint() override {}

private:
    TQVScene& m_Scene;
};

enum TPathKind { kLines, kArcs, kLinesAndArcs, kContours };

const char* KindName(int kind)
{
    const char* names[] = {"lines", "arcs", "lines and arcs", "contours"};
    return names[kind];
}

// A zigzag of lines, a chain of half circles of radius 1, or a line of
// length 1 and such a half circle by turns, as a contour in its own scene
// group; or contours of ten such moves, each reached by a rapid and a
// plunge and left by a rapid up.
std::unique_ptr<TBenchSimOperation> LongPath(TSceneBuilder& scene, int kind)
{
    auto op = std::make_unique<TBenchSimOperation>(1, 0, scene.CreateGroup(scene.Group(TSceneGroup::Stl), "op"));
    TCurvaNci3d* curve = &op->NewCurve();
    curve->AddVertex(TAVertice3d::CreateAt({0, 0, -1}));
    double x = 0;
    for (int i = 1; i < kVertices; ++i) {
        const int32_t turn = (kind == kArcs ? i : i / 2) % 2 ? 1 : -1;
        if (kind == kContours && i % 11 == 0) {
            x += 1;
            curve = &op->NewCurve();
            curve->AddVertex(TAVertice3d::CreateAt({x, 0, -1}));
        } else if (kind == kLines) {
            curve->AddVertex(TAVertice3d::CreateAt({0.1 * i, (i % 2) * 1.0, -1}));
        } else if ((kind == kLinesAndArcs || kind == kContours) && i % 2) {
            x += 1;
            curve->AddVertex(TAVertice3d::CreateAt({x, 0, -1}));
        } else {
            x += 2;
            curve->AddVertex(TAVertice3d::CreateFull(turn, {x, 0, -1}, {x - 1, 0, -1}, 0));
        }
    }
    return op;
}

struct TBench {
    TBench() : Config(""), Scene(Config), Services(TViewServices{&Scene.SceneBuilder(), &Scene, nullptr, nullptr}),
               View(Scene)
    {
        Sim.SetView(&View);
    }
    TAppConfig Config;
    TQVScene Scene;
    TViewServicesScope Services;
    TBenchView View;
    TSimulatore2D Sim;
};

void WholePath(benchmark::State& state)
{
    TBench b;
    const auto op = LongPath(b.Scene.SceneBuilder(), int(state.range(0)));
    for (auto _ : state)
        b.Sim.ShowWholePath(op.get(), true);
    state.counters["scene objects"] = double(b.Scene.SceneBuilder().ObjectsIn(op->Group));
    state.counters["vertices"] = kVertices;
    state.SetLabel(KindName(int(state.range(0))));
}

// What the renderer gets of a group: the vertices of its geometries.
size_t DrawnVertices(const TOsgSceneBuilder& builder, TSceneNodeId group)
{
    size_t n = 0;
    const osg::Group* g = builder.Node(group) ? builder.Node(group)->asGroup() : nullptr;
    for (unsigned i = 0; g && i < g->getNumChildren(); ++i)
        if (const osg::Geometry* geometry = g->getChild(i)->asGeometry(); geometry && geometry->getVertexArray())
            n += geometry->getVertexArray()->getNumElements();
    return n;
}

struct TFigures {
    double Objects = 0, Vertices = 0;
    double BuildWall = 1e300, BuildCpu = 1e300;           // ms, the least of the builds
    double FirstFrameWall = 0, FirstFrameCpu = 0;         // ms, the frame after the build
    double FrameWall = 1e300, FrameCpu = 1e300;           // ms, the least of the later frames
    double PerVertex(double ms) const { return ms * 1e6 / Vertices; } // ns
};

// The whole path built three times, shown in the scene widget zoomed to
// its extents, drawn once (what follows the build) and five times more.
bool DrawWholePath(int kind, TFigures& f)
{
    TBench b;
    const auto op = LongPath(b.Scene.SceneBuilder(), kind);
    for (int i = 0; i < 3; ++i) {
        b.Scene.SceneBuilder().ClearGroup(op->Group);
        const TStopwatch watch;
        b.Sim.ShowWholePath(op.get(), true);
        f.BuildWall = std::min(f.BuildWall, watch.WallMs());
        f.BuildCpu = std::min(f.BuildCpu, watch.CpuMs());
    }
    f.Objects = double(b.Scene.SceneBuilder().ObjectsIn(op->Group));
    f.Vertices = double(DrawnVertices(b.Scene.SceneBuilder(), op->Group));
    TSceneViewer viewer(b.Scene);
    viewer.resize(kViewWidth, kViewHeight);
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return false;
    const TSimBounds& box = b.Sim.Bounds();
    b.Scene.ZoomToBox(TBox3D{{box.MinX, box.MinY, box.MinZ, 1}, {box.MaxX, box.MaxY, box.MaxZ, 1}});
    auto frame = [&] {
        const QImage image = viewer.grabFramebuffer();
        benchmark::DoNotOptimize(image.constBits());
    };
    {
        const TStopwatch watch;
        frame();
        f.FirstFrameWall = watch.WallMs();
        f.FirstFrameCpu = watch.CpuMs();
    }
    for (int i = 0; i < 5; ++i) {
        const TStopwatch watch;
        frame();
        f.FrameWall = std::min(f.FrameWall, watch.WallMs());
        f.FrameCpu = std::min(f.FrameCpu, watch.CpuMs());
    }
    return true;
}

void WholePathFrame(benchmark::State& state)
{
    if (!QApplication::instance()) {
        state.SkipWithError("no display");
        return;
    }
    TFigures lines, arcs, mixed, contours;
    for (auto _ : state)
        if (!DrawWholePath(kLines, lines) || !DrawWholePath(kArcs, arcs) || !DrawWholePath(kLinesAndArcs, mixed) ||
            !DrawWholePath(kContours, contours)) {
            state.SkipWithError("the viewer was not shown");
            return;
        }
    std::printf("\nwhole path, %d moves        scene objects   drawn vertices   build ns/vertex (wall, cpu)"
                "   first frame ns/vertex (wall, cpu)   frame ns/vertex (wall, cpu)\n",
                kVertices);
    for (const auto& [name, f] : {std::pair{"lines          ", &lines}, std::pair{"arcs           ", &arcs},
                                  std::pair{"lines and arcs ", &mixed}, std::pair{"contours       ", &contours}})
        std::printf("  %s       %9.0f   %14.0f   %12.1f %8.1f   %18.1f %8.1f   %12.2f %8.2f\n", name, f->Objects,
                    f->Vertices, f->PerVertex(f->BuildWall), f->PerVertex(f->BuildCpu),
                    f->PerVertex(f->FirstFrameWall), f->PerVertex(f->FirstFrameCpu), f->PerVertex(f->FrameWall),
                    f->PerVertex(f->FrameCpu));
    auto ratio = [&](const TFigures& a, double TFigures::*ms) { return a.PerVertex(a.*ms) / lines.PerVertex(lines.*ms); };
    for (const auto& [name, f] :
         {std::pair{"arcs", &arcs}, std::pair{"lines and arcs", &mixed}, std::pair{"contours", &contours}})
        std::printf("  %s / lines per vertex: build %.2f (cpu %.2f), first frame %.2f (cpu %.2f), frame %.2f (cpu %.2f)\n",
                    name, ratio(*f, &TFigures::BuildWall), ratio(*f, &TFigures::BuildCpu),
                    ratio(*f, &TFigures::FirstFrameWall), ratio(*f, &TFigures::FirstFrameCpu),
                    ratio(*f, &TFigures::FrameWall), ratio(*f, &TFigures::FrameCpu));
    std::printf("\n");
    state.counters["arcs objects"] = arcs.Objects;
    state.counters["lines objects"] = lines.Objects;
    state.counters["mixed objects"] = mixed.Objects;
    state.counters["contours objects"] = contours.Objects;
    state.counters["frame mixed/lines"] = ratio(mixed, &TFigures::FrameWall);
    state.counters["build arcs/lines"] = ratio(arcs, &TFigures::BuildWall);
    state.counters["first frame arcs/lines"] = ratio(arcs, &TFigures::FirstFrameWall);
    state.counters["frame arcs/lines"] = ratio(arcs, &TFigures::FrameWall);
}

// Stamps the clock at every pump (each tenth vertex at speed 9).
class TStampClock final : public TSimClock {
public:
    uint64_t TickMs() override { return 0; }
    void Sleep(uint32_t) override {}
    void ProcessMessages() override { Stamps.push_back(std::chrono::steady_clock::now()); }
    std::vector<std::chrono::steady_clock::time_point> Stamps;
};

void PlaySpeed9(benchmark::State& state)
{
    double first = 0, last = 0;
    for (auto _ : state) {
        TBench b;
        TStampClock clock;
        b.Sim.SetClock(&clock);
        const auto op = LongPath(b.Scene.SceneBuilder(), kLines);
        b.Sim.SelectOperation(op.get());
        b.Sim.Play();
        const size_t n = clock.Stamps.size();
        const size_t tenth = n / 10;
        auto span = [&](size_t from, size_t to) {
            return std::chrono::duration<double, std::micro>(clock.Stamps[to] - clock.Stamps[from]).count() /
                   (double(to - from) * 10.0);
        };
        first = span(0, tenth);
        last = span(n - 1 - tenth, n - 1);
    }
    state.counters["first tenth us/vertex"] = first;
    state.counters["last tenth us/vertex"] = last;
    state.counters["last/first"] = last / first;
}

// One strip grown to range(0) points: appending, or replacing the whole
// content each time (what the builder offered before).
void StripGrowth(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool replace = state.range(1) != 0;
    for (auto _ : state) {
        TAppConfig config("");
        TQVScene scene(config);
        TOsgSceneBuilder& builder = scene.SceneBuilder();
        const TSceneNodeId group = builder.CreateGroup(builder.Group(TSceneGroup::Stl), "strip");
        TSceneLines lines;
        lines.Nodes = {{0, 0, 0}, {1, 0, 0}};
        const TSceneNodeId node = builder.AddLines(group, lines);
        for (int i = 2; i < n; ++i) {
            const TVector3D p{double(i), double(i % 2), 0};
            if (replace) {
                lines.Nodes.push_back(p);
                builder.UpdateLines(node, lines);
            } else {
                builder.AppendLines(node, {p});
            }
        }
    }
    state.SetLabel(replace ? "replace" : "append");
}

} // namespace

BENCHMARK(WholePath)->Arg(kLines)->Arg(kArcs)->Arg(kLinesAndArcs)->Arg(kContours)->Unit(benchmark::kMillisecond);
BENCHMARK(WholePathFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaySpeed9)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StripGrowth)->ArgsProduct({{2000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    // The widget needs a display; the other benchmarks run without one.
    std::unique_ptr<QApplication> app;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        UseSceneSurfaceFormat();
        app = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
