// Where the memory of a large drawing goes: 1,000,000 plain lines on one
// layer, read from a DXF file generated here.
//
// - Program: the program started with the file as a user starts it
//   (`kestrabel file.dxf`, settings in a scratch folder), left until it has
//   settled (its CPU time still for SettledMs), its resident size read from
//   /proc; beside it the program started without a file, the two in turn.
//   Per line: (resident with the file - resident without) / lines. Peak:
//   the child's highest resident size with the file less the resident size
//   without, per line; it includes the open's passing memory.
// - Parts: in this process the program's window is started the same way
//   and the file opened through File/Open (TFileCommands::OpenGeo); once the
//   frame holding the whole drawing is on the screen and the program has
//   settled, each holder says what it holds (capacity included), and the
//   growth of the resident size since before the open is split into:
//   entities (the entities' pool), ID index (the object list's nodes and its
//   ID index), pick index (built by the first pick unless the open built
//   it: shown after the open and after one pick), tree (the entity tree's
//   nodes), scene arrays (the batches' vertices, indices, id table and
//   member lists; the GL driver's copy of the vertex and index buffers is
//   not seen from here and falls in the rest), undo (the journal), the
//   pools' slack (pages of the pools in memory but not handed out), the
//   heap's slack (free pages the C heap kept in memory: what malloc_trim
//   then hands back) and the rest (the GL driver, Qt, and whatever the
//   parts do not see). The open's main-thread CPU time and wall time are
//   printed beside it.
//
// Needs a display with OpenGL and the program built beside it: run it under
//   xvfb-run -a -s "-screen 0 1280x800x24" build-rel/bin/bench_MemoryPerEntity [rounds [lines]]
// (Plain main, not Google Benchmark: a memory figure, the child processes
// alternating within each round.)

#include "app/FileCommands.h"
#include "bench/ChildProcess.h"
#include "bench/CpuClock.h"
#include "bench/ProgramWindow.h"
#include "cad/scene/QVScene.h"
#include "cad/ui/SceneViewer.h"
#include "core/entities/Line2D.h"
#include "core/file/UndoRedo.h"
#include "core/geometry/EntityMemory.h"
#include "core/model/QV_01Cmp2D.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int DefaultRounds = 3;
constexpr int DefaultLines = 1000000;
// A child has settled once its CPU time has not grown for this long.
constexpr int SettledMs = 2000;
constexpr int PollMs = 100;
constexpr int ChildTimeoutMs = 300000;

// Lines on layer 0, in the bench's grid.
void WriteLines(const std::string& fileName, int lines)
{
    std::ofstream file(fileName, std::ios::binary);
    kbbench::TDxfWriter w(file);
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    w.GridLines(lines, [](int) { return "0"; });
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
}

// A field of /proc/<pid>/status in bytes (its kB figure), -1 when absent.
double StatusBytes(const std::string& pid, const char* key)
{
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return std::atof(line.c_str() + std::string_view(key).size()) * 1024.0;
    return -1;
}

// The process's user and system CPU time in clock ticks; -1 when gone.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the command: state is field 3; utime and stime 14 and 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size() && fields.size() < 13) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space - at));
        at = space == std::string::npos ? stat.size() : space + 1;
    }
    return fields.size() == 13 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : -1;
}

struct TSettled {
    double Resident = 0;
    double Peak = 0;
    double Seconds = 0;
};

// Starts the program (with the file when given), waits until it has
// settled, reads its sizes and ends it.
std::optional<TSettled> RunSettled(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                   const fs::path& log)
{
    const pid_t pid = kbbench::SpawnChild(KB_PROGRAM, args, env, -1, log);
    if (pid < 0)
        return std::nullopt;
    const Clock::time_point start = Clock::now();
    long lastTicks = -1;
    Clock::time_point still = start;
    std::optional<TSettled> settled;
    while (Clock::now() - start < std::chrono::milliseconds(ChildTimeoutMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        const long ticks = CpuTicks(pid);
        if (ticks < 0)
            break;
        const Clock::time_point now = Clock::now();
        if (ticks != lastTicks) {
            lastTicks = ticks;
            still = now;
        } else if (now - still >= std::chrono::milliseconds(SettledMs)) {
            const std::string id = std::to_string(pid);
            settled = TSettled{StatusBytes(id, "VmRSS:"), StatusBytes(id, "VmHWM:"),
                               std::chrono::duration<double>(still - start).count()};
            break;
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!settled)
        std::fprintf(stderr, "the program did not settle (its messages: %s)\n", log.c_str());
    return settled;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintSeries(const char* name, const std::vector<double>& values)
{
    std::printf("%-34s median %6.1f  min %6.1f  max %6.1f  (", name, Median(values),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    for (size_t i = 0; i < values.size(); ++i)
        std::printf("%s%.1f", i ? ", " : "", values[i]);
    std::printf(")\n");
}

bool MeasurePrograms(const fs::path& folder, const std::string& file, int lines, int rounds)
{
    const std::vector<std::string> env = kbbench::ChildEnvironment(folder / "child", false);
    const fs::path log = folder / "child-stderr.txt";
    // Untimed: the settings folder made, the files in the page cache.
    if (!RunSettled({}, env, log))
        return false;
    std::vector<double> empty, perLine, peakPerLine, settleSeconds;
    for (int round = 0; round < rounds; ++round) {
        const std::optional<TSettled> without = RunSettled({}, env, log);
        const std::optional<TSettled> with = without ? RunSettled({file}, env, log) : std::nullopt;
        if (!with)
            return false;
        empty.push_back(without->Resident / 1e6);
        perLine.push_back((with->Resident - without->Resident) / lines);
        peakPerLine.push_back((with->Peak - without->Resident) / lines);
        settleSeconds.push_back(with->Seconds);
        std::printf("round %d: empty program %.0f MB, with the drawing %.0f MB (peak %.0f MB): %.1f bytes a line\n",
                    round + 1, without->Resident / 1e6, with->Resident / 1e6, with->Peak / 1e6, perLine.back());
        std::fflush(stdout);
    }
    std::printf("\nProgram started with %d lines, after it settled (%d rounds):\n", lines, rounds);
    PrintSeries("empty program, MB", empty);
    PrintSeries("resident, bytes a line", perLine);
    PrintSeries("peak during the open, bytes a line", peakPerLine);
    PrintSeries("open settled after, s", settleSeconds);
    std::printf("aim: at most 350 bytes a line\n\n");
    return true;
}

// --- the parts, measured in this process ---

struct TSnapshot {
    double Resident = 0;
    TBlockPool::TUsage Entities;
    TBlockPool::TUsage ListNodes;
};

TSnapshot Snapshot()
{
    return {StatusBytes("self", "VmRSS:"), EntityMemoryUsage(), ListNodeMemoryUsage()};
}

using kbbench::ThreadCpuMs;

void ProcessEventsFor(int ms)
{
    QEventLoop waiting;
    QTimer::singleShot(ms, &waiting, &QEventLoop::quit);
    waiting.exec();
}

bool OpenComplete(TProgram& program, int lines)
{
    TOsgSceneBuilder& scene = program.Scene().SceneBuilder();
    const auto* tree = dynamic_cast<const TGeoTreeView*>(program.Document().TreeGeo());
    return program.Document().ObjectsCount() == lines &&
           scene.ObjectsIn(scene.Group(TSceneGroup::Entity)) == static_cast<size_t>(lines) && tree;
}

size_t UndoBytes()
{
    TUndoRedo* journal = UndoJournal();
    return journal ? journal->JournalStream().Data().capacity() + journal->Steps().capacity() * sizeof(TUndoObj) : 0;
}

bool MeasureParts(const fs::path& folder, const std::string& file, int lines)
{
    const std::unique_ptr<TProgram> started = kbbench::StartProgramWindow(folder / "config");
    if (!started) {
        std::fprintf(stderr, "the window was not shown (no display?)\n");
        return false;
    }
    TProgram& program = *started;
    TSceneViewer& view = program.MainWindow().GraphicView();
    ProcessEventsFor(SettledMs);
    const TSnapshot before = Snapshot();
    const size_t undoBefore = UndoBytes();
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak from here

    bool complete = false;
    QEventLoop waiting;
    const QMetaObject::Connection swapped = QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] {
        if (!complete && OpenComplete(program, lines)) {
            complete = true;
            waiting.quit();
        }
    });
    const double cpuStart = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    program.MainWindow().FileCommands().OpenGeo(file, false);
    if (!complete) {
        QTimer::singleShot(ChildTimeoutMs, &waiting, &QEventLoop::quit);
        waiting.exec();
    }
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = ThreadCpuMs() - cpuStart;
    QObject::disconnect(swapped);
    if (!complete) {
        std::fprintf(stderr, "no frame showed the opened drawing\n");
        return false;
    }
    ProcessEventsFor(SettledMs);
    const double peak = StatusBytes("self", "VmHWM:");
    const TSnapshot after = Snapshot();

    TQV_01Cmp2D& document = program.Document();
    const auto* tree = dynamic_cast<const TGeoTreeView*>(document.TreeGeo());
    const double n = lines;
    const double grown = after.Resident - before.Resident;
    const double entities = static_cast<double>(after.Entities.InUse + after.Entities.Large) -
                            static_cast<double>(before.Entities.InUse + before.Entities.Large);
    const double idIndex = static_cast<double>(after.ListNodes.InUse + after.ListNodes.Large) -
                           static_cast<double>(before.ListNodes.InUse + before.ListNodes.Large) +
                           static_cast<double>(document.Objects().IndexBytes());
    const double pick = static_cast<double>(document.PickIndex().HeldBytes());
    const double treeBytes = tree ? static_cast<double>(tree->HeldBytes()) : 0.0;
    const double scene = static_cast<double>(program.Scene().SceneBuilder().BatchBytes());
    const double undo = static_cast<double>(UndoBytes()) - static_cast<double>(undoBefore);
    const auto slack = [](const TBlockPool::TUsage& u) {
        return static_cast<double>(u.Resident) - static_cast<double>(u.InUse);
    };
    const double poolSlack = slack(after.Entities) + slack(after.ListNodes) - slack(before.Entities) -
                             slack(before.ListNodes);
    // The heap's free pages still in memory: what handing them back frees
    // (the open ends by handing back what it left; this is what came after).
    malloc_trim(0);
    const double heapSlack = after.Resident - StatusBytes("self", "VmRSS:");
    const double seen = entities + idIndex + pick + treeBytes + scene + undo + poolSlack + heapSlack;

    std::printf("Parts, %d lines opened in this process through File/Open (bytes a line):\n", lines);
    const auto row = [&](const char* name, double bytes) {
        std::printf("  %-46s %7.1f\n", name, bytes / n);
    };
    row("entities (the entities' pool)", entities);
    std::printf("    one line: object %zu bytes, its two points %zu bytes (before the pool's rounding)\n",
                sizeof(TLine2D), 2 * sizeof(TPoint2D));
    row("ID index (list nodes and the ID index)", idIndex);
    row("pick index (as the open leaves it)", pick);
    row("tree (nodes, id slots, layers' id lists)", treeBytes);
    row("scene arrays (vertices, indices, id table, members)", scene);
    row("undo (the journal's growth)", undo);
    row("pools' slack (resident, not handed out)", poolSlack);
    row("heap's slack (free pages the heap kept in memory)", heapSlack);
    row("rest (GL driver's buffers, Qt, not seen)", grown - seen);
    row("resident growth", grown);
    row("peak during the open, over before it", peak - before.Resident);
    std::printf("  the open: main-thread CPU %.0f ms, wall %.0f ms\n", cpuMs, wallMs);

    // The first pick builds the pick index unless the open did.
    std::vector<TObject2D*> candidates;
    const TRect2D extent = document.Objects().Head() ? static_cast<TObject2D*>(document.Objects().Head())->Box()
                                                      : TRect2D{};
    document.PickIndex().Candidates(extent.FirstEdge, 1.0, candidates);
    const TSnapshot picked = Snapshot();
    row("pick index after the first pick", static_cast<double>(document.PickIndex().HeldBytes()));
    row("resident growth after the first pick", picked.Resident - before.Resident);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    UseSceneSurfaceFormat();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;
    const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultLines;
    const fs::path folder = fs::temp_directory_path() / ("kb-memory-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "config");
    const std::string file = (folder / "lines.dxf").string();
    WriteLines(file, lines);
    bool ok = MeasurePrograms(folder, file, lines, rounds);
    ok = ok && MeasureParts(folder, file, lines);
    std::error_code ec;
    if (ok)
        fs::remove_all(folder, ec);
    return ok ? 0 : 1;
}
