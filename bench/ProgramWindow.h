#pragma once
// What the benchmarks that time work in the program's real window share:
// the program started as main starts it (settings in a scratch folder, the
// build's data folder, no message boxes) and shown, a writer of the DXF
// drawings they open, and a count of the entity tree's entity nodes.
// The benchmark's target defines KB_DATA_DIR (bench/CMakeLists.txt).

#include "app/Program.h"
#include "app/frmMain.h"
#include "cad/ui/GeoTreeView.h"

#include <QCoreApplication>
#include <QtTest/QTest>

#include <charconv>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kbbench {

// The program on the settings of configFolder, its window shown and
// exposed; null when no window could be shown (no display).
inline std::unique_ptr<TProgram> StartProgramWindow(const std::filesystem::path& configFolder)
{
    TStartOptions options;
    options.ProgramFolder = KB_DATA_DIR;
    options.ConfigFolder = configFolder.string();
    options.InstallMessageBoxes = false;
    auto program = std::make_unique<TProgram>(options);
    program->Show();
    if (!QTest::qWaitForWindowExposed(&program->MainWindow()))
        return nullptr;
    QCoreApplication::processEvents();
    return program;
}

// Group codes and values of a DXF file, the numbers in fixed notation with
// four decimals.
class TDxfWriter {
public:
    explicit TDxfWriter(std::ostream& out) : m_Out(out) {}
    void Pair(int code, std::string_view value) { m_Out << code << '\n' << value << '\n'; }
    void Pair(int code, double value)
    {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr;
        Pair(code, std::string_view(buffer, static_cast<size_t>(end - buffer)));
    }

    // Line i of count: in cell i of a grid 1,000 cells wide, 10 units a
    // cell, on the layer layerOf(i) names.
    template <class LayerOf>
    void GridLines(int count, LayerOf layerOf)
    {
        for (int i = 0; i < count; ++i) {
            const double x = (i % 1000) * 10.0;
            const double y = (i / 1000) * 10.0;
            Pair(0, "LINE");
            Pair(8, layerOf(i));
            Pair(10, x);
            Pair(20, y);
            Pair(11, x + 8.0);
            Pair(21, y + 5.0);
        }
    }

private:
    std::ostream& m_Out;
};

// The entity nodes (level 2) of the tree.
inline int EntityNodes(const TGeoTreeView& tree)
{
    int count = 0;
    for (const TGeoTreeItem& node : tree.Items())
        count += TGeoTreeView::NodeLevel(node) == 2 ? 1 : 0;
    return count;
}

} // namespace kbbench
