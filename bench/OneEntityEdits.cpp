// One entity edited in the program's window, with its layer's node in the
// entity tree collapsed and expanded, on drawings of 100,000 and 1,000,000
// lines (or the sizes the arguments give), each beside a drawing of 1,000
// lines measured in the same run: an operation on one entity should cost
// the same on any drawing.
//
// Each drawing is a DXF of lines opened through the File/Open command
// (TFileCommands::OpenGeo) in the program started as main starts it
// (bench/ProgramWindow.h), then the open's panel closed by its Done button,
// which gives the window back to the user (the tree is disabled while the
// panel is up), and the tree's tab brought to the front. Nearly all lines lie on one layer, L1, as in a
// drawing a user brings from another program; a line in fifty lies on L0
// or L2, so that L1's node has a layer node before and after it. For lines
// of L1 from the middle of the drawing, one after the other, each round
// times:
// - with L1 collapsed (the tree scrolled to its top):
//   PlainFrame: three repaints of the view with nothing changed, whose
//   median is the reference of the frames below;
//   CommandDelete: the delete command's end on a selection of the line
//   (TMyCancella, as the pick and window selections hand it over; the pick
//   itself is measured by bench_ObjectIndex);
//   CommandUndo: the undo button (TToolbarCommands::sbtUndoClick), which
//   brings it back;
// - Expand: a click on L1's arrow (the first round's apart as
//   ExpandFirst: the first expand the user meets);
// - with L1 expanded, the line's row scrolled into sight:
//   TreeDelete: a right click on the line's row and the popup's Delete
//   (TTreeCommands::TreeGeoContextPopup, mnuGeoDeleteClick);
//   TreeUndo: the undo button;
//   CommandDelete and CommandUndo as above;
//   TreeSelect: a click on the line's row (the row made current, then
//   TGeoTreeView::itemClicked: the properties panel shows the line, the
//   view draws it as the dragged object, the tree's own click handler
//   runs);
//   PlainFrame as above;
// - Collapse: a click on L1's arrow, its row scrolled into sight first.
// Each operation's work is timed, then its frame: the window's events
// processed, which paints what the operation left to paint (the tree's rows
// in sight, the view's frame, the panels). Each is given as wall time and
// the main thread's CPU time (under a software OpenGL the wall time of a
// frame holds the renderer's own threads, and swings with the machine's
// load). "total" is the work and its frame; "over" that less the frame of
// the plain repaint in the same round (the median of three), and on the
// PlainFrame rows half the spread (quartiles) of the plain frames, the
// noise the other rows' "over" stands on; "ratio" the work's wall time over
// the 1,000-line drawing's.
// Aims (a row that misses one is marked "!"): Expand and Collapse at most
// 50 ms in total; each delete, undo and select at most 1 ms of work and at
// most 5 ms over the plain repaint.
// There is no redo in the program; a delete after an undo is the next
// operation's.
//
// Needs a display with OpenGL and the program's data folder (the build's
// bin/): run it under
//   xvfb-run -a -s "-screen 0 1280x800x24" build-rel/bin/bench_OneEntityEdits [lines...]
// (Plain main, not Google Benchmark: the operations follow each other on
// one drawing, each undoing what the one before did.)

#include "app/FileCommands.h"
#include "app/mainwin/ToolbarCommands.h"
#include "app/mainwin/TreeCommands.h"
#include "app/toolwin/frmToolWin.h"
#include "bench/CpuClock.h"
#include "bench/ProgramWindow.h"
#include "cad/edit/MyCancella.h"
#include "cad/program/QV_00Prog.h"
#include "cad/states/QV_50SelectObjectsParam.h"
#include "cad/ui/SceneViewer.h"
#include "core/model/QV_01Cmp2D.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QTabWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int ReferenceDrawing = 1000;
constexpr int Rounds = 15;
constexpr int PlainFramesPerRound = 3;
constexpr int ArrowClickMs = 50;
constexpr double EditWorkMs = 1.0;
constexpr double EditOverPlainMs = 5.0;

// The operations in the order printed, each under the states it is timed
// in.
constexpr std::array<const char*, 9> OperationNames{"ExpandFirst", "Expand",     "Collapse",
                                                    "CommandDelete", "CommandUndo", "TreeDelete",
                                                    "TreeUndo",    "TreeSelect", "PlainFrame"};

using kbbench::ThreadCpuMs;

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Half the distance between the first and the third quartile.
double HalfSpread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : (values[values.size() * 3 / 4] - values[values.size() / 4]) / 2;
}

// One operation's times (ms): its work, then the frame that shows it; and
// the work plus the frame less the plain repaint's frame of its round (of
// the plain repaints' medians: half the spread of their frames).
struct TCost {
    double Work = 0;
    double WorkCpu = 0;
    double Frame = 0;
    double FrameCpu = 0;
    double OverPlain = 0;
    double OverPlainCpu = 0;
};

// The median of each time apart.
TCost MedianCost(std::span<const TCost> costs)
{
    auto median = [&](double TCost::* field) {
        std::vector<double> values;
        for (const TCost& cost : costs)
            values.push_back(cost.*field);
        return Median(values);
    };
    return TCost{median(&TCost::Work),     median(&TCost::WorkCpu),   median(&TCost::Frame),
                 median(&TCost::FrameCpu), median(&TCost::OverPlain), median(&TCost::OverPlainCpu)};
}

// Medians of each operation's times, by "<state>/<operation>" (state
// "collapsed", "expanded" or "arrow" for the clicks that switch them); empty when the window could not be
// shown or the drawing did not open whole.
using TCosts = std::map<std::string, TCost>;

// Line i sits in cell i of a grid 1000 cells wide, on layer L1 except each
// hundredth line on L0 and the fiftieth after it on L2; the layer table
// names four layers (the import puts entities of layers it does not know on
// the current one).
int LayerOfLine(int i)
{
    return i % 100 == 0 ? 0 : i % 100 == 50 ? 2 : 1;
}

std::string LayerName(int layer)
{
    return std::string{'L', static_cast<char>('0' + layer)};
}

void WriteLines(const std::string& fileName, int count)
{
    std::ofstream file(fileName, std::ios::binary);
    kbbench::TDxfWriter w(file);
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    for (int layer = 0; layer < 4; ++layer) {
        w.Pair(0, "LAYER");
        w.Pair(2, LayerName(layer));
        w.Pair(70, "0");
        w.Pair(62, "7");
        w.Pair(6, "CONTINUOUS");
    }
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    w.GridLines(count, [](int i) { return LayerName(LayerOfLine(i)); });
    w.Pair(0, "ENDSEC");
    w.Pair(0, "EOF");
}

class TEditBench {
public:
    TEditBench(TProgram& program, TGeoTreeView& tree) : m_Program(program), m_Tree(tree) {}

    // Times the operation, then its frame; the work's and the frame's
    // times are kept under the name, and the work plus its frame less the
    // last plain frame's.
    void Timed(const std::string& name, const std::function<void()>& operation)
    {
        TCost cost;
        const double wall = WallMs();
        const double cpu = ThreadCpuMs();
        operation();
        const double frameWall = WallMs();
        const double frameCpu = ThreadCpuMs();
        QCoreApplication::processEvents();
        cost.Work = frameWall - wall;
        cost.WorkCpu = frameCpu - cpu;
        cost.Frame = WallMs() - frameWall;
        cost.FrameCpu = ThreadCpuMs() - frameCpu;
        cost.OverPlain = cost.Work + cost.Frame - m_PlainFrame.Frame;
        cost.OverPlainCpu = cost.WorkCpu + cost.FrameCpu - m_PlainFrame.FrameCpu;
        m_Samples[name].push_back(cost);
    }

    // Repaints of the view with nothing changed; the median of these is the
    // reference of the frames until the next call.
    void PlainFrames(const std::string& state)
    {
        QCoreApplication::processEvents();
        const std::string name = state + "/PlainFrame";
        for (int i = 0; i < PlainFramesPerRound; ++i)
            Timed(name, [&] { m_Program.MainWindow().GraphicView().update(); });
        const std::vector<TCost>& plain = m_Samples[name];
        m_PlainFrame = MedianCost(std::span(plain).last(PlainFramesPerRound));
    }

    // A left click on the arrow of the node's row, which must be in sight.
    void ClickArrow(const TGeoTreeItem& node)
    {
        const QRect row = m_Tree.visualItemRect(node);
        const int indent = m_Tree.style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, &m_Tree);
        QTest::mouseClick(m_Tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.x() - indent / 2, row.center().y()));
    }

    // A left click on the node's row (current on the press, itemClicked on
    // the release), which must be in sight.
    void ClickRow(const TGeoTreeItem& node)
    {
        QTest::mouseClick(m_Tree.viewport(), Qt::LeftButton, Qt::NoModifier, m_Tree.visualItemRect(node).center());
    }

    void RightClickRow(const TGeoTreeItem& node)
    {
        m_Program.MainWindow().TreeCommands().TreeGeoContextPopup(m_Tree.visualItemRect(node).center(), false);
    }

    TCosts Medians() const
    {
        TCosts medians;
        for (const auto& [name, costs] : m_Samples) {
            TCost& median = medians[name] = MedianCost(costs);
            if (name.ends_with("/PlainFrame")) {
                std::vector<double> frames;
                std::vector<double> cpu;
                for (const TCost& cost : costs) {
                    frames.push_back(cost.Frame);
                    cpu.push_back(cost.FrameCpu);
                }
                median.OverPlain = HalfSpread(frames);
                median.OverPlainCpu = HalfSpread(cpu);
            }
        }
        return medians;
    }

private:
    TProgram& m_Program;
    TGeoTreeView& m_Tree;
    TCost m_PlainFrame;
    std::map<std::string, std::vector<TCost>> m_Samples;
};

// The rounds on a drawing of count lines, in a program of its own.
TCosts TimeEdits(const std::filesystem::path& folder, int count)
{
    const std::string file = (folder / ("lines-" + std::to_string(count) + ".dxf")).string();
    WriteLines(file, count);
    const std::unique_ptr<TProgram> started = kbbench::StartProgramWindow(folder / "config");
    if (!started)
        return {};
    TProgram& program = *started;
    TfrmMain& window = program.MainWindow();
    TQV_01Cmp2D& document = program.Document();
    auto* tree = dynamic_cast<TGeoTreeView*>(document.TreeGeo());
    window.FileCommands().OpenGeo(file, false);
    // The open's panel closed with its Done button, which gives the window
    // back to the user.
    QCoreApplication::processEvents();
    auto* done = window.ToolWin().findChild<QAbstractButton*>(QStringLiteral("sbtOpenDone"));
    if (!done)
        return {};
    done->click();
    // The tree's tab in front, where the user picks the entity.
    QTabWidget& tabs = window.GeoCncTabs();
    for (int i = 0; tree && i < tabs.count(); ++i) {
        if (tabs.widget(i)->isAncestorOf(tree))
            tabs.setCurrentIndex(i);
    }
    QCoreApplication::processEvents();
    if (!tree || !tree->isVisible() || !tree->isEnabled() || document.ObjectsCount() != count ||
        kbbench::EntityNodes(*tree) != count)
        return {};
    tree->expandItem(tree->Root());

    TEditBench bench(program, *tree);
    auto node = [&](int32_t id) { return tree->Item(document.GetObject(id)->TreeNode()); };
    auto commandDelete = [&](const std::string& state, int32_t id) {
        auto selection = std::make_unique<TQV_50SelectObjectsParam>(5, 0, nullptr, nullptr);
        selection->Select(*document.GetObject(id));
        bench.Timed(state + "/CommandDelete", [&] {
            program.Prg().StartOperation(StateClassOf<TMyCancella>(), std::move(selection));
        });
        const bool deleted = document.GetObject(id) == nullptr;
        bench.Timed(state + "/CommandUndo", [&] { window.ToolbarCommands().sbtUndoClick(); });
        return deleted;
    };
    for (int round = 0; round < Rounds; ++round) {
        // Lines of L1 from the middle on: the objects read in order have
        // the IDs 0, 1, 2...
        int32_t id = count / 2 + round;
        while (LayerOfLine(id) != 1)
            ++id;
        const TGeoTreeItem layer = node(id).parent();

        tree->collapseItem(layer);
        tree->scrollToItem(tree->Root());
        bench.PlainFrames("collapsed");
        if (!commandDelete("collapsed", id)) {
            std::fprintf(stderr, "the delete command did not delete the line\n");
            return {};
        }

        bench.Timed(round == 0 ? "arrow/ExpandFirst" : "arrow/Expand", [&] { bench.ClickArrow(layer); });
        if (!layer.isExpanded()) {
            std::fprintf(stderr, "the click on the arrow did not expand the layer\n");
            return {};
        }

        tree->scrollToItem(node(id));
        bench.PlainFrames("expanded");
        bench.Timed("expanded/TreeDelete", [&] {
            bench.RightClickRow(node(id));
            window.TreeCommands().mnuGeoDeleteClick();
        });
        if (document.GetObject(id)) {
            std::fprintf(stderr, "the tree's popup did not delete the line\n");
            return {};
        }
        bench.Timed("expanded/TreeUndo", [&] { window.ToolbarCommands().sbtUndoClick(); });
        tree->scrollToItem(node(id));
        QCoreApplication::processEvents();
        if (!commandDelete("expanded", id)) {
            std::fprintf(stderr, "the delete command did not delete the line\n");
            return {};
        }
        tree->scrollToItem(node(id));
        QCoreApplication::processEvents();
        bench.Timed("expanded/TreeSelect", [&] { bench.ClickRow(node(id)); });
        if (tree->currentItem() != node(id)) {
            std::fprintf(stderr, "the click on the line's row did not select it\n");
            return {};
        }

        tree->scrollToItem(layer);
        QCoreApplication::processEvents();
        bench.Timed("arrow/Collapse", [&] { bench.ClickArrow(layer); });
        if (layer.isExpanded()) {
            std::fprintf(stderr, "the click on the arrow did not collapse the layer\n");
            return {};
        }
        if (document.ObjectsCount() != count || kbbench::EntityNodes(*tree) != count) {
            std::fprintf(stderr, "round %d did not leave the drawing whole\n", round);
            return {};
        }
    }
    return bench.Medians();
}

// A row per operation: the work and its frame (wall, then CPU), both
// together, the edits' excess over the plain repaint, the work's ratio to
// the reference drawing's; a row that misses its aim is marked "!".
void PrintCosts(int count, const TCosts& costs, const TCosts& reference)
{
    std::printf("\n%d lines: medians of %d rounds, ms; ratio of the work to %d lines'\n", count, Rounds,
                ReferenceDrawing);
    std::printf("%-10s %-14s %8s %8s %8s %8s %8s %8s %8s %8s %6s\n", "state", "operation", "work", "cpu", "frame",
                "cpu", "total", "cpu", "over", "cpu", "ratio");
    for (const char* state : {"arrow", "collapsed", "expanded"}) {
        for (const char* operation : OperationNames) {
            const std::string name = std::string(state) + "/" + operation;
            const auto found = costs.find(name);
            const auto ref = reference.find(name);
            if (found == costs.end() || ref == reference.end())
                continue;
            const TCost& c = found->second;
            const double total = c.Work + c.Frame;
            const bool arrow = std::string(state) == "arrow";
            const bool plain = std::string(operation) == "PlainFrame";
            char overPlain[32] = "";
            if (plain)
                std::snprintf(overPlain, sizeof overPlain, "+-%6.3f +-%6.3f", c.OverPlain, c.OverPlainCpu);
            else if (!arrow)
                std::snprintf(overPlain, sizeof overPlain, "%8.3f %8.3f", c.OverPlain, c.OverPlainCpu);
            const bool missed = arrow ? total > ArrowClickMs
                                      : !plain && (c.Work > EditWorkMs || c.OverPlain > EditOverPlainMs);
            std::printf("%-10s %-14s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %17s %6.2f%s\n", state, operation, c.Work,
                        c.WorkCpu, c.Frame, c.FrameCpu, total, c.WorkCpu + c.FrameCpu, overPlain,
                        ref->second.Work > 0 ? c.Work / ref->second.Work : 0.0, missed ? " !" : "");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    UseSceneSurfaceFormat();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(ReferenceDrawing, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {100000, 1000000};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kb-edit-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "config");
    const TCosts reference = TimeEdits(folder, ReferenceDrawing);
    std::vector<TCosts> measured;
    for (const int count : sizes)
        measured.push_back(reference.empty() ? TCosts() : TimeEdits(folder, count));
    std::filesystem::remove_all(folder);
    if (reference.empty() || std::any_of(measured.begin(), measured.end(), [](const TCosts& c) { return c.empty(); })) {
        std::fprintf(stderr, "the window was not shown or a drawing did not open whole (no display?)\n");
        return 1;
    }
    PrintCosts(ReferenceDrawing, reference, reference);
    for (size_t i = 0; i < sizes.size(); ++i)
        PrintCosts(sizes[i], measured[i], reference);
    std::printf("\n(aims: Expand and Collapse at most %d ms in total; each delete, undo and select at most %.0f ms "
                "of work and at most %.0f ms over the plain repaint)\n",
                ArrowClickMs, EditWorkMs, EditOverPlainMs);
    return 0;
}
