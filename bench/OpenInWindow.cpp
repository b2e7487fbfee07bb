// Opening a large DXF drawing in the program's window, beside the DXF
// import alone, both in the same run on the same file, for three drawings
// generated here: 20,000, 100,000 and 1,000,000 entities of a mixed drawing
// (lines, arcs, circles and light-weight polylines on four layers) and
// 1,000,000 plain lines.
//
// - Window: the program started as main starts it (settings in a scratch
//   folder), the file opened through the File/Open command
//   (TFileCommands::OpenGeo), then events processed until the view's first
//   frame holding the whole drawing has reached the screen (its window's
//   buffers swapped) with a node for every entity in the tree. The frame is
//   the one the program draws by itself; the bench asks for none. Printed
//   step by step, main-thread CPU time beside wall time (and the CPU time
//   of all threads: the work the view's rebuild gives its worker threads
//   and the software renderer's threads): the open's own
//   steps (as TFileCommands::OnOpenStep names them), then the event loop's
//   frames and other events up to the frame that shows the drawing. The
//   window's own work is the whole less the import step and less that
//   last frame; its ratio to the import alone (CPU) is the figure to keep
//   at 1 or less.
// - FirstClick: in the same window, once the open has settled, a click on
//   an entity, from the press to the frame with its highlight on the
//   screen, main-thread CPU beside wall; then a later click on another
//   entity, the same way. The first used to build the pick index.
// - ImportOnly: ImportDXFFile into a document with no view and no tree.
// Both are timed after one import of the same file that is not timed: the
// first import in a process makes the memory pools' pages (fresh pages are
// dear and their cost scatters widely on a virtual machine), so timing the
// import first and the window after it compared a cold import with a warm
// open. Measured so, both find the pools as a second open does.
// - BareFrame: what drawing the opened drawing costs at the least, the
//   floor under Window's first frame: a bare OSG viewer in a QOpenGLWidget
//   of the program view's size, with its camera, draws copies of the
//   view's line chunks (the same vertices and line-strip runs, in vertex
//   buffers); timed from the request of its first frame to that frame on
//   the screen. Runs after Window, whose chunks it copies, with the memory
//   the program freed handed back to the system first, so that its frame
//   faults in fresh pages as the window's first frame does.
//
// - Rebuild: in the window, with the drawing opened, the view's entities
//   drawn again as a rebuild draws them (the Entity group emptied, then
//   RedrawObjects) serially and with workers (one, as many as a large
//   drawing gets on the processors this process may use, four), in
//   alternating rounds: the least and the median wall time, main-thread
//   CPU and CPU of all threads of each, and the ratio of each to the
//   serial one. Printed with the threads the program itself gives a
//   drawing of that size; the time kept is that of the program's choice.
//   Run it under taskset -c 0,1 as well for a machine of two processors.
//
// Needs a display with OpenGL and the program's data folder (the build's
// bin/): run it under
//   xvfb-run -a -s "-screen 0 1280x800x24" build-bench/bin/bench_OpenInWindow
// (--benchmark_filter=20k, 100k, 1M-mixed or 1M-lines for one drawing,
// --benchmark_filter='Rebuild/(20k|100k|1M-mixed)' for the rebuilds alone).

#include "app/FileCommands.h"
#include "app/toolwin/frmToolWin.h"
#include "app/mainwin/ToolbarCommands.h"
#include "bench/CpuClock.h"
#include "bench/ProgramWindow.h"
#include "cad/scene/QVScene.h"
#include "cad/ui/SceneViewer.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/ThreadedRedraw.h"
#include "core/settings/AppConfig.h"
#include "platform/Processors.h"
#include "io/dxf/DXFImportFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <osg/Geometry>
#include <osg/Group>
#include <osgViewer/Viewer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <time.h>

#include <malloc.h>
#include <unistd.h>

namespace {

struct TDrawing {
    const char* Name;
    int Count;
    bool LinesOnly;
    std::string File;
    double ImportMs = 0;
    double ImportCpuMs = 0;
    double OwnCpuMs = 0;
    double BareMs = 0;
    // First and later click: wall and main-thread CPU.
    double FirstClickMs = 0, FirstClickCpuMs = 0, LaterClickMs = 0, LaterClickCpuMs = 0;
};

std::filesystem::path g_Folder;
std::vector<TDrawing> g_Drawings;

// What BareFrame draws, taken from the window's view.
struct TBareScene {
    osg::ref_ptr<osg::Group> Root;
    osg::Matrixd View;
    osg::Matrixd Projection;
    int Width = 0;
    int Height = 0;
    size_t Vertices = 0;
};
TBareScene g_Bare;

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

using kbbench::ProcessCpuMs;
using kbbench::ThreadCpuMs;

// Wall and main-thread CPU time since it was made.
struct TStopwatch {
    std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
    double Cpu = ThreadCpuMs();
    std::pair<double, double> Lap()
    {
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs();
        const std::pair<double, double> lap{Milliseconds(wall - Wall), cpu - Cpu};
        Wall = wall;
        Cpu = cpu;
        return lap;
    }
};

// The application that times the view's frames: from the paint event that
// reaches the view (its own frame, then the window's other widgets, the
// composition and the buffer swap) to the swap. A frame may be painted
// from the event loop or at once inside a step (a repaint).
class TTimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    struct TFrame {
        double Ms;
        double CpuMs;
    };
    // Set while frames are timed.
    std::vector<TFrame>* Frames = nullptr;

    void WatchView(QOpenGLWidget& view)
    {
        m_View = &view;
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [this] {
            if (Frames && m_Paint)
                Frames->push_back(std::apply([](double ms, double cpu) { return TFrame{ms, cpu}; }, m_Paint->Lap()));
            m_Paint.reset();
        });
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver == m_View && event->type() == QEvent::Paint && !m_Paint)
            m_Paint.emplace();
        return QApplication::notify(receiver, event);
    }

private:
    QObject* m_View = nullptr;
    std::optional<TStopwatch> m_Paint;
};

TTimedApplication* g_App = nullptr;

// Entity i sits in cell i of a grid 400 cells wide (1000 for the lines),
// 10 units a cell.
void WriteDrawing(const TDrawing& drawing)
{
    std::ofstream file(drawing.File, std::ios::binary);
    kbbench::TDxfWriter w(file);
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    const int columns = drawing.LinesOnly ? 1000 : 400;
    for (int i = 0; i < drawing.Count; ++i) {
        const double x = (i % columns) * 10.0;
        const double y = (i / columns) * 10.0;
        const std::string layer = "L" + std::to_string(i % 4);
        switch (drawing.LinesOnly ? 0 : i % 4) {
        case 0:
            w.Pair(0, "LINE");
            w.Pair(8, layer);
            w.Pair(10, x);
            w.Pair(20, y);
            w.Pair(11, x + 8.0);
            w.Pair(21, y + 5.0);
            break;
        case 1:
            w.Pair(0, "ARC");
            w.Pair(8, layer);
            w.Pair(10, x + 5.0);
            w.Pair(20, y + 5.0);
            w.Pair(40, 4.0);
            w.Pair(50, 15.0);
            w.Pair(51, 200.0);
            break;
        case 2:
            w.Pair(0, "CIRCLE");
            w.Pair(8, layer);
            w.Pair(10, x + 5.0);
            w.Pair(20, y + 5.0);
            w.Pair(40, 3.0);
            break;
        default:
            w.Pair(0, "LWPOLYLINE");
            w.Pair(8, layer);
            w.Pair(90, "4");
            w.Pair(70, "1");
            for (const auto& [dx, dy, bulge] : {std::tuple{1.0, 1.0, 0.0}, std::tuple{9.0, 1.0, 0.4},
                                                std::tuple{9.0, 9.0, 0.0}, std::tuple{1.0, 9.0, 0.0}}) {
                w.Pair(10, x + dx);
                w.Pair(20, y + dy);
                if (bulge != 0.0)
                    w.Pair(42, bulge);
            }
            break;
        }
    }
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
}

// The entity nodes below the root's layer nodes, without walking them.
int EntityNodesUnderLayers(const TGeoTreeView& tree)
{
    const TGeoTreeItem root = tree.Root();
    int count = 0;
    for (int i = 0; i < root.childCount(); ++i)
        count += root.child(i).childCount();
    return count;
}

// Whether a frame drawn now shows the whole drawing and the tree is full.
bool OpenComplete(TProgram& program, int count)
{
    TOsgSceneBuilder& scene = program.Scene().SceneBuilder();
    const auto* tree = dynamic_cast<const TGeoTreeView*>(program.Document().TreeGeo());
    return program.Document().ObjectsCount() == count &&
           scene.ObjectsIn(scene.Group(TSceneGroup::Entity)) == static_cast<size_t>(count) && tree &&
           EntityNodesUnderLayers(*tree) == count;
}

// Deep copies of the view's entity chunks (vertices, colour, line-strip
// runs), so that nothing of the program's GL state comes along.
void KeepBareScene(TProgram& program)
{
    const TQVScene& scene = program.Scene();
    g_Bare = TBareScene{};
    g_Bare.Root = new osg::Group;
    osg::StateSet* state = g_Bare.Root->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    for (const osg::Geometry* chunk : scene.SceneBuilder().Chunks(TSceneGroup::Entity)) {
        osg::ref_ptr<osg::Geometry> copy = new osg::Geometry(*chunk, osg::CopyOp::DEEP_COPY_ALL);
        copy->setStateSet(nullptr);
        copy->setUseDisplayList(false);
        copy->setUseVertexBufferObjects(true);
        g_Bare.Vertices += copy->getVertexArray()->getNumElements();
        g_Bare.Root->addChild(copy);
    }
    g_Bare.View = scene.Camera().ViewMatrix();
    g_Bare.Projection = scene.Camera().ProjectionMatrix();
    g_Bare.Width = scene.ViewportWidth();
    g_Bare.Height = scene.ViewportHeight();
}

// An OSG viewer embedded in a QOpenGLWidget and nothing else.
class TBareView final : public QOpenGLWidget {
public:
    TBareView() : m_Viewer(new osgViewer::Viewer)
    {
        m_Viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
        osg::Camera* camera = m_Viewer->getCamera();
        camera->setCullingMode(camera->getCullingMode() & ~osg::CullSettings::SMALL_FEATURE_CULLING);
        camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    }
    void Show(osg::Node* scene) { m_Viewer->setSceneData(scene); }

protected:
    void initializeGL() override { m_Window = m_Viewer->setUpViewerAsEmbeddedInWindow(0, 0, width(), height()); }
    void paintGL() override
    {
        m_Window->setDefaultFboId(defaultFramebufferObject());
        osg::Camera* camera = m_Viewer->getCamera();
        camera->setViewport(0, 0, g_Bare.Width, g_Bare.Height);
        camera->setViewMatrix(g_Bare.View);
        camera->setProjectionMatrix(g_Bare.Projection);
        m_Viewer->frame();
    }

private:
    osg::ref_ptr<osgViewer::Viewer> m_Viewer;
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> m_Window;
};

void ImportOnly(benchmark::State& state, TDrawing& drawing)
{
    TAppConfig config("");
    for (auto _ : state) {
        TQV_01Cmp2D document;
        TStopwatch watch;
        const TDXFImportResult result = ImportDXFFile(document, drawing.File, config);
        std::tie(drawing.ImportMs, drawing.ImportCpuMs) = watch.Lap();
        state.SetIterationTime(drawing.ImportMs / 1000.0);
        state.counters["cpu_ms"] = drawing.ImportCpuMs;
        if (document.ObjectsCount() != drawing.Count)
            state.SkipWithError("the import did not read every entity");
        benchmark::DoNotOptimize(result.FileKind);
    }
}

// One line of the step table: wall and main-thread CPU, the view's frames,
// the CPU of all threads.
struct TStep {
    std::string Name;
    double Ms = 0;
    double CpuMs = 0;
    uint64_t Frames = 0;
    double AllCpuMs = 0;
};

void PrintSteps(const TDrawing& drawing, const std::vector<TStep>& steps)
{
    std::printf("%s: where the open's time goes (main-thread CPU beside wall; frames drawn by the view; the CPU "
                "of all threads, the renderer's included)\n",
                drawing.Name);
    double ms = 0;
    double cpu = 0;
    for (const TStep& step : steps) {
        std::printf("  %-26s %8.1f ms wall %8.1f ms CPU  %llu frames  %8.1f ms CPU all threads\n", step.Name.c_str(),
                    step.Ms, step.CpuMs, static_cast<unsigned long long>(step.Frames), step.AllCpuMs);
        ms += step.Ms;
        cpu += step.CpuMs;
    }
    std::printf("  %-26s %8.1f ms wall %8.1f ms CPU\n", "whole", ms, cpu);
}

// The window's centre pixel of a drawing point, in the main window's
// coordinates.
QPoint WindowPoint(TProgram& program, const TPoint2D& p)
{
    const TSceneViewer& view = program.MainWindow().GraphicView();
    const TIntPoint device = program.Scene().PointToScreen(p);
    const qreal ratio = view.devicePixelRatioF();
    const QPoint logical(static_cast<int>(std::lround(device.X / ratio)), static_cast<int>(std::lround(device.Y / ratio)));
    return view.mapTo(&program.MainWindow(), logical);
}

// A click at p, from the press to the next frame on the screen: wall and
// main-thread CPU, or nothing when no frame came or nothing was selected.
std::optional<std::pair<double, double>> TimedClick(TProgram& program, const TPoint2D& p)
{
    TSceneViewer& view = program.MainWindow().GraphicView();
    QWindow* window = program.MainWindow().windowHandle();
    const QPoint at = WindowPoint(program, p);
    QTest::mouseMove(window, at);
    QTest::qWait(50);
    std::optional<std::pair<double, double>> took;
    QEventLoop waiting;
    TStopwatch watch;
    const QMetaObject::Connection swapped = QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] {
        if (!took) {
            took = watch.Lap();
            waiting.quit();
        }
    });
    watch = TStopwatch{};
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    if (!took) {
        QTimer::singleShot(10000, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    QObject::disconnect(swapped);
    // The pick took in the index.
    if (program.Document().PickIndex().HeldBytes() == 0)
        return std::nullopt;
    return took;
}

// Events processed for a while, so that what the open left to the idle
// event loop is done, as it is when a user reaches for the mouse.
void Settle(int ms)
{
    QTest::qWait(ms);
}

// The program started in its window as main starts it; null, with the
// benchmark skipped, when no window could be shown.
std::unique_ptr<TProgram> StartOrSkip(benchmark::State& state)
{
    std::unique_ptr<TProgram> started = kbbench::StartProgramWindow(g_Folder / "config");
    if (!started)
        state.SkipWithError("the window was not shown (no display?)");
    return started;
}

void Window(benchmark::State& state, TDrawing& drawing)
{
    for (auto _ : state) {
        const std::unique_ptr<TProgram> started = StartOrSkip(state);
        if (!started)
            return;
        TProgram& program = *started;
        TSceneViewer& view = program.MainWindow().GraphicView();
        TFileCommands& files = program.MainWindow().FileCommands();
        std::vector<TStep> steps;
        std::vector<TTimedApplication::TFrame> timedFrames;
        g_App->WatchView(view);
        TStopwatch watch;
        uint64_t frames = view.FrameCount();
        double allCpu = ProcessCpuMs();
        const auto allCpuLap = [&] {
            const double now = ProcessCpuMs();
            return now - std::exchange(allCpu, now);
        };
        files.OnOpenStep = [&](const char* name) {
            const auto [ms, cpu] = watch.Lap();
            steps.push_back({name, ms, cpu, view.FrameCount() - frames, allCpuLap()});
            frames = view.FrameCount();
        };
        bool shown = false;
        QEventLoop waiting;
        const QMetaObject::Connection swapped = QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] {
            if (!shown && OpenComplete(program, drawing.Count)) {
                shown = true;
                waiting.quit();
            }
        });
        const uint64_t framesBefore = view.FrameCount();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ThreadCpuMs();
        g_App->Frames = &timedFrames;
        watch = TStopwatch{};
        allCpu = ProcessCpuMs();
        files.OpenGeo(drawing.File, false);
        files.OnOpenStep = nullptr;
        if (!shown) {
            QTimer::singleShot(60000, &waiting, &QEventLoop::quit);
            waiting.exec();
        }
        const auto [loopMs, loopCpu] = watch.Lap();
        const double wholeMs = Milliseconds(std::chrono::steady_clock::now() - start);
        const double wholeCpu = ThreadCpuMs() - startCpu;
        g_App->Frames = nullptr;
        QObject::disconnect(swapped);
        if (!shown || timedFrames.empty()) {
            state.SkipWithError("no frame showed the opened drawing");
            return;
        }
        if (loopMs > 0.05)
            steps.push_back({"event loop to the frame", loopMs, loopCpu, view.FrameCount() - frames, allCpuLap()});
        PrintSteps(drawing, steps);
        const TTimedApplication::TFrame last = timedFrames.back();
        for (size_t i = 0; i < timedFrames.size(); ++i)
            std::printf("  (frame %zu: %.1f ms wall %.1f ms CPU%s)\n", i + 1, timedFrames[i].Ms, timedFrames[i].CpuMs,
                        i + 1 == timedFrames.size() ? ", the frame of the drawing" : "");
        double importCpu = 0;
        for (const TStep& step : steps)
            if (step.Name == "import")
                importCpu = step.CpuMs;
        drawing.OwnCpuMs = wholeCpu - importCpu - last.CpuMs;
        std::printf("  the window's own work: %.1f ms CPU (whole %.1f, less the import %.1f and the frame %.1f)\n",
                    drawing.OwnCpuMs, wholeCpu, importCpu, last.CpuMs);
        state.SetIterationTime(wholeMs / 1000.0);
        state.counters["frames"] = static_cast<double>(view.FrameCount() - framesBefore);
        state.counters["cpu_ms"] = wholeCpu;
        state.counters["own_cpu_ms"] = drawing.OwnCpuMs;
        const auto* tree = dynamic_cast<const TGeoTreeView*>(program.Document().TreeGeo());
        if (program.Document().ObjectsCount() != drawing.Count || !tree ||
            kbbench::EntityNodes(*tree) != drawing.Count) {
            state.SkipWithError("the drawing or the tree is not complete");
            return;
        }
        KeepBareScene(program);

        // The first click after the open and a later one, each on an entity
        // of its own: the middle of line 0 (a row's first entity) and of
        // the first line of the next row.
        Settle(1000);
        // The open's page is closed, as after placing the drawing.
        if (auto* done = program.MainWindow().ToolWin().findChild<QAbstractButton*>(QStringLiteral("sbtOpenDone"))) {
            done->click();
            Settle(100);
        }
        // The Delete command picks the entities clicked (and highlights
        // them) until it is ended.
        if (!program.MainWindow().ToolbarCommands().Start("mnuDelete")) {
            state.SkipWithError("the Delete command did not start");
            return;
        }
        Settle(100);
        const int columns = drawing.LinesOnly ? 1000 : 400;
        const std::optional first = TimedClick(program, {4.0 + 10.0 * (columns / 2), 2.5 + 10.0 * 10, 1.0});
        Settle(300);
        const std::optional later = TimedClick(program, {4.0 + 10.0 * (columns / 2), 2.5 + 10.0 * 20, 1.0});
        if (!first || !later) {
            state.SkipWithError("a click selected nothing or drew no frame");
            return;
        }
        std::tie(drawing.FirstClickMs, drawing.FirstClickCpuMs) = *first;
        std::tie(drawing.LaterClickMs, drawing.LaterClickCpuMs) = *later;
    }
}

// One redraw of the view's entities: wall, main-thread CPU, CPU of all
// threads.
struct TRedrawTime {
    double Ms = 0;
    double CpuMs = 0;
    double AllCpuMs = 0;
};

TRedrawTime TimedRedraw(TProgram& program, const TThreadedRedraw& threads)
{
    TOsgSceneBuilder& scene = program.Scene().SceneBuilder();
    // What a rebuild starts from; the old nodes' memory is given back
    // before the clock starts, as a rebuild's first step frees it.
    scene.ClearGroup(scene.Group(TSceneGroup::Entity));
    malloc_trim(0);
    TStopwatch watch;
    const double allCpu = ProcessCpuMs();
    RedrawObjects(program.Document(), threads);
    const auto [ms, cpu] = watch.Lap();
    return {ms, cpu, ProcessCpuMs() - allCpu};
}

// The least and the median of each column.
void PrintRedraws(const char* name, std::vector<TRedrawTime> times, TRedrawTime& median)
{
    TRedrawTime least;
    for (double TRedrawTime::*column : {&TRedrawTime::Ms, &TRedrawTime::CpuMs, &TRedrawTime::AllCpuMs}) {
        std::vector<double> values;
        for (const TRedrawTime& t : times)
            values.push_back(t.*column);
        std::sort(values.begin(), values.end());
        least.*column = values.front();
        median.*column = values[values.size() / 2];
    }
    std::printf("  %-30s min %8.1f ms wall %8.1f ms CPU %8.1f ms CPU all threads; median %8.1f / %8.1f / %8.1f\n",
                name, least.Ms, least.CpuMs, least.AllCpuMs, median.Ms, median.CpuMs, median.AllCpuMs);
}

void Rebuild(benchmark::State& state, TDrawing& drawing)
{
    constexpr int Rounds = 5;
    for (auto _ : state) {
        const std::unique_ptr<TProgram> started = StartOrSkip(state);
        if (!started)
            return;
        TProgram& program = *started;
        program.MainWindow().FileCommands().OpenGeo(drawing.File, false);
        Settle(300);
        if (program.Document().ObjectsCount() != drawing.Count) {
            state.SkipWithError("the drawing was not opened whole");
            return;
        }
        const unsigned processors = UsableProcessors();
        const TThreadedRedraw chosen = ThreadedRedrawFor(static_cast<size_t>(drawing.Count), processors);
        // Serial first: the reference, timed in the same rounds as the
        // others. One worker; as many as a large drawing gets here; four
        // (what every machine of five processors or more got when the
        // count ignored the process's affinity).
        std::vector<unsigned> workers{0, 1, ThreadedRedrawFor(SIZE_MAX, processors).Workers, 4};
        std::sort(workers.begin() + 1, workers.end());
        workers.erase(std::unique(workers.begin() + 1, workers.end()), workers.end());
        workers.erase(std::remove(workers.begin() + 1, workers.end(), 0u), workers.end());
        std::vector<std::vector<TRedrawTime>> times(workers.size());
        for (int round = 0; round < Rounds; ++round) {
            for (size_t k = 0; k < workers.size(); ++k)
                times[k].push_back(TimedRedraw(program, TThreadedRedraw{workers[k]}));
        }
        std::printf("%s: the view's entities drawn again, %d rounds, on %u processors (the program draws this "
                    "drawing with %u workers)\n",
                    drawing.Name, Rounds, processors, chosen.Workers);
        std::vector<TRedrawTime> medians(workers.size());
        for (size_t k = 0; k < workers.size(); ++k) {
            char name[64];
            if (workers[k] == 0)
                std::snprintf(name, sizeof name, "serial");
            else
                std::snprintf(name, sizeof name, "%u workers, %u copying", workers[k],
                              CopyingThreads(TThreadedRedraw{workers[k]}));
            PrintRedraws(name, times[k], medians[k]);
        }
        for (size_t k = 1; k < workers.size(); ++k)
            std::printf("  %u workers / serial (medians): %.2f wall, %.2f CPU all threads\n", workers[k],
                        medians[k].Ms / medians[0].Ms, medians[k].AllCpuMs / medians[0].AllCpuMs);
        const size_t mine = static_cast<size_t>(
            std::find(workers.begin(), workers.end(), chosen.Workers) - workers.begin());
        state.SetIterationTime((mine < workers.size() ? medians[mine] : medians[0]).Ms / 1000.0);
        state.counters["serial_ms"] = medians[0].Ms;
        state.counters["workers"] = chosen.Workers;
    }
}

void BareFrame(benchmark::State& state, TDrawing& drawing)
{
    for (auto _ : state) {
        if (!g_Bare.Root) {
            state.SkipWithError("the window benchmark kept no scene");
            return;
        }
        TBareView view;
        view.resize(g_Bare.Width, g_Bare.Height);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            state.SkipWithError("the bare view was not shown");
            return;
        }
        QCoreApplication::processEvents();
        // The window's first frame of the drawing finds no freed memory for
        // the GL driver's new vertex buffers and working space: some 21,000
        // fresh pages, faulted in during the frame. This view comes after the
        // program's window is gone and would reuse what it freed; handed back
        // to the system first, the frame here is a first frame as well.
        malloc_trim(0);
        bool swapped = false;
        QEventLoop waiting;
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] {
            swapped = true;
            waiting.quit();
        });
        const auto start = std::chrono::steady_clock::now();
        view.Show(g_Bare.Root.get());
        view.update();
        QTimer::singleShot(60000, &waiting, &QEventLoop::quit);
        waiting.exec();
        if (!swapped) {
            state.SkipWithError("the bare view showed no frame");
            return;
        }
        drawing.BareMs = Milliseconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(drawing.BareMs / 1000.0);
        state.counters["vertices"] = static_cast<double>(g_Bare.Vertices);
        g_Bare = TBareScene{};
    }
}

} // namespace

int main(int argc, char** argv)
{
    UseSceneSurfaceFormat();
    TTimedApplication app(argc, argv);
    g_App = &app;
    std::setlocale(LC_NUMERIC, "C");
    g_Folder = std::filesystem::temp_directory_path() / ("kb-open-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_Folder / "config");
    g_Drawings = {{"20k", 20000, false, {}},
                  {"100k", 100000, false, {}},
                  {"1M-mixed", 1000000, false, {}},
                  {"1M-lines", 1000000, true, {}}};
    benchmark::Initialize(&argc, argv);
    for (TDrawing& drawing : g_Drawings) {
        const std::string name = drawing.Name;
        benchmark::RegisterBenchmark(("ImportOnly/" + name).c_str(), ImportOnly, std::ref(drawing))
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
        benchmark::RegisterBenchmark(("Window/" + name).c_str(), Window, std::ref(drawing))
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
        benchmark::RegisterBenchmark(("BareFrame/" + name).c_str(), BareFrame, std::ref(drawing))
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
        benchmark::RegisterBenchmark(("Rebuild/" + name).c_str(), Rebuild, std::ref(drawing))
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    }
    // Only the drawings some benchmark asks for are written (and warmed).
    std::vector<benchmark::BenchmarkReporter*> none;
    const std::string filter = benchmark::GetBenchmarkFilter();
    for (TDrawing& drawing : g_Drawings) {
        if (!filter.empty() && filter != "." && filter != "all" &&
            std::string(drawing.Name).find(filter) == std::string::npos &&
            filter.find(drawing.Name) == std::string::npos)
            continue;
        drawing.File = (g_Folder / (std::string(drawing.Name) + ".dxf")).string();
        WriteDrawing(drawing);
    }
    // One untimed import of the first drawing asked for warms the pools.
    for (TDrawing& drawing : g_Drawings)
        if (!drawing.File.empty()) {
            TAppConfig config("");
            TQV_01Cmp2D document;
            ImportDXFFile(document, drawing.File, config);
            break;
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const TDrawing& d : g_Drawings) {
        if (d.ImportCpuMs <= 0 || d.OwnCpuMs == 0)
            continue;
        std::printf("%s: the window's own work %.0f ms CPU (the open less the import and less the frame of the "
                    "drawing), import alone %.0f ms CPU (%.0f ms wall), ratio own / import = %.2f (aim <= 1)\n",
                    d.Name, d.OwnCpuMs, d.ImportCpuMs, d.ImportMs, d.OwnCpuMs / d.ImportCpuMs);
        if (d.BareMs > 0)
            std::printf("%s: floor of the frame: a bare OSG view drawing the same vertices once %.0f ms wall\n",
                        d.Name, d.BareMs);
        if (d.LaterClickCpuMs > 0)
            std::printf("%s: first click after the open %.1f ms CPU (%.1f ms wall), a later click %.1f ms CPU "
                        "(%.1f ms wall), ratio first / later = %.2f CPU (aim <= 2)\n",
                        d.Name, d.FirstClickCpuMs, d.FirstClickMs, d.LaterClickCpuMs, d.LaterClickMs,
                        d.FirstClickCpuMs / d.LaterClickCpuMs);
    }
    std::filesystem::remove_all(g_Folder);
    return 0;
}
