// The stock the replays leave, against a swept height grid worked out here:
// the tool's underside stamped densely along the machine's own motion
// (rapids, plunges, lines, arcs and helices, full turns for arcs ending
// where they start), for a table of programs and three tool shapes, through
// the play and through the solid run; and for drilling cycles in the text
// of the G-code editor, whose motion the test reads from the text itself as
// a control runs a cycle, in millimetres and in inches.

#include "nc/sim/Simulatore2D.h"
#include "nc/sim/TextOperation.h"
#include "nc/solid/NcVisu.h"
#include "nc/writer/ScriveGCode.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "platform/IniFile.h"
#include "tests/nc/sim/SimTestFakes.h"
#include "tests/nc/sim/TextSimulationFixture.h"
#include "tests/nc/writer/ProgramText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace stockreplay {

// A vertex of the table's programs: a line to P, or an arc to P about C.
struct TStep {
    TVector3D P;
    int Kind = 0; // 0 line, 1 counter-clockwise, -1 clockwise
    double CX = 0, CY = 0;
};
struct TCurve {
    std::vector<TStep> Steps;
    int32_t Code = 0; // 81: a drilling cycle
};
struct TCase {
    const char* Name;
    std::vector<TCurve> Curves;
    double Rapid = 5;
    double Diameter = 6;
    double Retract = NAN; // the retract height when retract is on
};

TStep Line(double x, double y, double z) { return {{x, y, z}}; }
TStep Arc(int kind, double x, double y, double z, double cx, double cy) { return {{x, y, z}, kind, cx, cy}; }

// The square of a rounded rectangle's corners: lines and quarter arcs.
TCurve RoundedRectangle(double x0, double y0, double x1, double y1, double r, double z)
{
    return {{Line(x0 + r, y0, z), Line(x1 - r, y0, z), Arc(1, x1, y0 + r, z, x1 - r, y0 + r), Line(x1, y1 - r, z),
             Arc(1, x1 - r, y1, z, x1 - r, y1 - r), Line(x0 + r, y1, z), Arc(1, x0, y1 - r, z, x0 + r, y1 - r),
             Line(x0, y0 + r, z), Arc(1, x0 + r, y0, z, x0 + r, y0 + r)}};
}

TCurve Pocket(double z)
{
    TCurve c;
    for (double d = 12; d >= 0; d -= 4)
        for (auto [x, y] : {std::pair{15 - d, 15 - d}, {15 + d, 15 - d}, {15 + d, 15 + d}, {15 - d, 15 + d},
                            {15 - d, 15 - d + 4}})
            c.Steps.push_back(Line(x, y, z));
    return c;
}

std::vector<TCase> Cases()
{
    return {
        {"lines at several depths",
         {{{Line(3, 5, -1), Line(27, 5, -1)}}, {{Line(3, 12, -2.5), Line(27, 14, -2.5)}},
          {{Line(27, 20, -4), Line(3, 25, -0.5)}}}},
        {"arcs both ways", {{{Line(10, 12, -2), Arc(1, 20, 12, -2, 15, 12), Arc(-1, 10, 12, -3, 15, 12)}}}},
        {"full circles", {{{Line(20, 15, -2), Arc(1, 20, 15, -2, 15, 15)}}, {{Line(9, 9, -1), Arc(-1, 9, 9, -1, 6, 6)}}}},
        {"helices",
         {{{Line(20, 15, 0), Arc(-1, 20, 15, -1, 15, 15), Arc(-1, 20, 15, -2, 15, 15), Arc(-1, 20, 15, -3, 15, 15),
            Arc(-1, 10, 15, -4, 15, 15)}}}},
        {"a plunge below the bottom", {{{Line(15, 15, -7), Line(21, 15, -7)}}}},
        {"moves outside the stock", {{{Line(-10, -5, -2), Line(40, 10, -2), Line(15, 45, -3)}}}},
        {"a tool larger than the stock", {{{Line(15, 15, -1), Line(16, 15, -1.5)}}}, 5, 40},
        {"rapids through the stock", {{{Line(5, 5, -2), Line(10, 5, -2)}}, {{Line(25, 25, -2), Line(25, 20, -2)}}}, -1},
        {"a pocket", {Pocket(-2)}},
        {"a contour with arcs", {RoundedRectangle(4, 6, 26, 24, 4, -3)}},
        {"drilling", {{{Line(5, 25, -4), Line(10, 25, -4), Line(15, 25, -6)}, 81}}},
        // Its program crosses between the holes at the rapid plane, its R.
        {"drilling with the rapid plane in the stock",
         {{{Line(5, 5, -4), Line(15, 5, -4), Line(25, 12, -3)}, 81}, {{Line(25, 25, -4), Line(5, 25, -4)}, 81}},
         -1},
        {"drilling reached at the retract height", {{{Line(10, 15, -4), Line(20, 15, -4)}, 81}}, -1, 6, 5},
    };
}

struct TToolCase {
    const char* Name;
    int32_t Type;
    double CornerRadius;
};
const TToolCase kTools[] = {{"flat", 0, 0}, {"ball", 2, 0}, {"bull nose", 1, 1}};

// The underside's rise above the programmed point at distance d (within R).
double Rise(int32_t type, double R, double rc, double d)
{
    if (type == 2)
        return R - std::sqrt(std::max(0.0, R * R - d * d));
    if (type == 1) {
        const double e = std::max(0.0, d - (R - rc));
        return rc - std::sqrt(std::max(0.0, rc * rc - e * e));
    }
    return 0;
}

// The swept grid: heights over the model's cells, each cell's nearest
// distance to the tool's axis, and whether a cutting stamp came within two
// cells of the tool's rim (cells it never came near stay uncut).
struct TSwept {
    std::vector<double> Height, Nearest;
    std::vector<char> Reached;
    double Slope = 0; // the steepest rise of the path
};

class TSweeper {
public:
    TSweeper(const TNcVisuGrid& grid, int32_t type, double R, double rc)
        : m_Grid(grid), m_Type(type), m_R(R), m_Rc(rc), m_Step(grid.CellSize() / 3)
    {
        const size_t n = size_t(grid.Columns()) * grid.Rows();
        m_Swept.Height.assign(n, grid.SizeZ());
        m_Swept.Nearest.assign(n, 1e300);
        m_Swept.Reached.assign(n, 0);
    }
    void Stamp(const TVector3D& p)
    {
        const TNcVisuGrid& g = m_Grid;
        const double x = p.X - g.Origin().X, y = p.Y - g.Origin().Y, z = p.Z - g.Origin().Z, cell = g.CellSize();
        if (z >= g.SizeZ())
            return; // above the stock: cuts nothing
        const double reach = m_R + 2 * cell;
        const int i0 = std::max(0, int(std::floor((x - reach) / cell))), i1 = std::min(g.Columns() - 1, int(std::ceil((x + reach) / cell)));
        const int j0 = std::max(0, int(std::floor((y - reach) / cell))), j1 = std::min(g.Rows() - 1, int(std::ceil((y + reach) / cell)));
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                double d = std::hypot(i * cell - x, j * cell - y);
                if (d <= reach)
                    m_Swept.Reached[size_t(i) * g.Rows() + j] = 1;
                // A cell on the rim of the swept band lies up to a
                // stamp's sagitta beyond the stamps' rims.
                if (d > m_R + m_Step * m_Step / (8 * m_R) + 1e-9)
                    continue;
                d = std::min(d, m_R);
                const size_t n = size_t(i) * g.Rows() + j;
                m_Swept.Nearest[n] = std::min(m_Swept.Nearest[n], d);
                m_Swept.Height[n] = std::min(m_Swept.Height[n], z + Rise(m_Type, m_R, m_Rc, d));
            }
    }
    void Straight(const TVector3D& a, const TVector3D& b)
    {
        const double length = std::hypot(b.X - a.X, b.Y - a.Y, b.Z - a.Z);
        const int steps = std::max(1, int(std::ceil(length / m_Step)));
        if (std::hypot(b.X - a.X, b.Y - a.Y) > 0)
            m_Swept.Slope = std::max(m_Swept.Slope, std::fabs(b.Z - a.Z) / std::hypot(b.X - a.X, b.Y - a.Y));
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            Stamp({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), a.Z + t * (b.Z - a.Z)});
        }
    }
    // An arc as the machine runs it: the angle from start to end in the
    // arc's direction, a whole turn when the end is the start, Z in step.
    void Helix(const TVector3D& a, const TStep& s)
    {
        const double r = std::hypot(a.X - s.CX, a.Y - s.CY);
        const double a0 = std::atan2(a.Y - s.CY, a.X - s.CX), a1 = std::atan2(s.P.Y - s.CY, s.P.X - s.CX);
        double sweep = a1 - a0;
        if (std::hypot(s.P.X - a.X, s.P.Y - a.Y) < 1e-9)
            sweep = 0;
        if (s.Kind == 1 && sweep <= 0)
            sweep += 2 * M_PI;
        if (s.Kind == -1 && sweep >= 0)
            sweep -= 2 * M_PI;
        const double length = std::hypot(r * sweep, s.P.Z - a.Z);
        if (r * std::fabs(sweep) > 0)
            m_Swept.Slope = std::max(m_Swept.Slope, std::fabs(s.P.Z - a.Z) / (r * std::fabs(sweep)));
        const int steps = std::max(1, int(std::ceil(length / m_Step)));
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps, angle = a0 + t * sweep;
            Stamp({s.CX + r * std::cos(angle), s.CY + r * std::sin(angle), a.Z + t * (s.P.Z - a.Z)});
        }
    }
    // The whole program from the machine's start at (0, 0) at the rapid
    // plane: each curve reached by a rapid at the rapid plane (at the
    // retract height, then down to the rapid plane, when retract is on) and
    // a plunge, left straight up (to the retract height); each further hole
    // of a cycle reached across at the rapid plane and drilled the same.
    const TSwept& Run(const TCase& c)
    {
        const bool retract = !std::isnan(c.Retract);
        TVector3D at{0, 0, c.Rapid};
        for (const TCurve& curve : c.Curves) {
            for (size_t k = 0; k < curve.Steps.size(); ++k) {
                const TStep& s = curve.Steps[k];
                if (k == 0 || curve.Code != 0) {
                    const TVector3D above{s.P.X, s.P.Y, c.Rapid};
                    // Straight up from where the tool is cuts nothing new.
                    if (k == 0 && retract)
                        Path({{at.X, at.Y, c.Retract}, {s.P.X, s.P.Y, c.Retract}, above});
                    else
                        Straight({at.X, at.Y, c.Rapid}, above);
                    Straight(above, s.P);
                } else if (s.Kind == 0) {
                    Straight(at, s.P);
                } else {
                    Helix(at, s);
                }
                at = s.P;
            }
            at.Z = retract ? c.Retract : c.Rapid;
        }
        return m_Swept;
    }
    // Straight moves through the points in turn.
    const TSwept& Path(const std::vector<TVector3D>& points)
    {
        for (size_t k = 1; k < points.size(); ++k)
            Straight(points[k - 1], points[k]);
        return m_Swept;
    }

private:
    const TNcVisuGrid& m_Grid;
    int32_t m_Type;
    double m_R, m_Rc, m_Step;
    TSwept m_Swept;
};

double RemovedVolume(const TNcVisuGrid& g, const std::vector<double>& heights)
{
    double v = 0;
    for (double h : heights)
        v += g.SizeZ() - std::clamp(h, 0.0, g.SizeZ());
    return v * g.CellSize() * g.CellSize();
}

// The stock against the sweep: where the tool's axis came within its
// radius R less a cell, each height within what one cell's step of the
// tool and the path rise allow; no cut where no cutting stamp came within
// two cells of the tool's rim; the removed volume within 1 %.
void ExpectStockIsTheSweep(const TNcVisuGrid& grid, const TSwept& swept, const TToolCase& tool, double R)
{
    const double cell = grid.CellSize();
    double toolSlope = 0;
    const double step = R * 1e-4;
    for (double d = 0; d + step <= R - cell; d += step)
        toolSlope = std::max(toolSlope, (Rise(tool.Type, R, tool.CornerRadius, d + step) -
                                         Rise(tool.Type, R, tool.CornerRadius, d)) / step);
    const double tolerance = (toolSlope + swept.Slope) * cell + 1e-6;
    std::vector<double> heights;
    double worst = 0;
    int cutAway = 0;
    for (int i = 0; i < grid.Columns(); ++i)
        for (int j = 0; j < grid.Rows(); ++j) {
            const size_t n = size_t(i) * grid.Rows() + j;
            heights.push_back(grid.Cell(i, j).Height);
            if (swept.Nearest[n] <= R - cell)
                worst = std::max(worst, std::fabs(heights.back() - swept.Height[n]));
            if (!swept.Reached[n] && heights.back() < grid.SizeZ())
                ++cutAway;
        }
    EXPECT_LE(worst, tolerance);
    EXPECT_EQ(cutAway, 0) << "cells cut where the tool never came";
    const double removed = RemovedVolume(grid, heights);
    const double expected = RemovedVolume(grid, swept.Height);
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(removed, expected, 0.01 * expected);
}

// --- Drilling cycles in the editor's text ---------------------------------

// A program of the table: its lines in millimetres, the numbers of its X,
// Y, Z and R words scaled to the unit of the run (Scaled), the others as
// written.
struct TCycleProgram {
    const char* Name;
    std::vector<std::string> Lines;
};

std::vector<TCycleProgram> CyclePrograms()
{
    return {
        {"G81, neither G98 nor G99, R below the top",
         {"G0 Z5", "G0 X6 Y8", "G81 X6 Y8 Z-3 R-1 F100", "X15", "X24", "G80", "G0 Z5"}},
        {"G98 G82, R below the top",
         {"G0 Z5", "G0 X3 Y3", "G98 G82 X6 Y15 Z-3 R-1 P0.5 F100", "X15 Y16", "X24 Y15", "G80", "G0 Z5"}},
        {"G99 G81, R 2 then -1 then -3",
         {"G0 Z5", "G0 X6 Y8", "G99 G81 X6 Y8 Z-4 R2 F100", "X15 R-1", "X24 R-3", "G80", "G0 Z5"}},
        {"G99 G83, R above the top",
         {"G0 Z5", "G0 X6 Y22", "G99 G83 X6 Y22 Z-4 R1 Q1 F100", "X15", "X24 Z-2", "G80", "G0 Z5"}},
        {"G98 from below R, R changing, then G99",
         {"G0 Z5", "G0 X3 Y3", "G1 Z-0.5 F100", "G98 G81 X8 Y15 Z-3 R2", "X15 R-1", "G99 X22 R-2 Z-4",
          "Y24 R-1", "G80", "G0 Z5"}},
        {"G98 after G99 goes back to the initial level",
         {"G0 Z5", "G0 X6 Y8", "G99 G81 X6 Y8 Z-4 R-1 F100", "G98 X15", "X24", "G80", "G0 Z5"}},
        {"G98 after G99 in a second series, begun lower",
         {"G0 Z5", "G0 X6 Y22", "G99 G81 X6 Y22 Z-3 R-1 F100", "G80", "G0 Z-0.5", "G99 G81 X6 Y8 Z-3 R-2",
          "G98 X15", "X23.75 Y15.25", "G80", "G0 Z5"}},
        {"G73 peck drilling",
         {"G0 Z5", "G0 X3 Y3", "G98 G73 X6 Y8 Z-4 R1 Q1 F100", "X15", "G99 X24 R-1", "Y22", "G80", "G0 Z5"}},
    };
}

// The number at the start of text, read as a control reads it (whatever
// the locale); used: how many characters it took.
double NumberAt(std::string_view text, size_t& used)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    used = ec == std::errc() ? size_t(end - text.data()) : 0;
    return value;
}

// The line with every number of a position, depth, R or centre word scaled.
std::string Scaled(const std::string& line, double scale)
{
    std::string out;
    for (size_t k = 0; k < line.size();) {
        const char letter = line[k];
        out += line[k++];
        if (!std::strchr("XYZRIJK", letter))
            continue;
        size_t used = 0;
        const double value = NumberAt(std::string_view(line).substr(k), used);
        out += FormatFixed(value * scale, 6);
        k += used;
    }
    return out;
}

// The program's motion as a control runs it, from (0, 0, start), comments
// left out: G0 and G1 straight to their point; a cycle's hole (G73 and G81
// to G83, Z and R kept from line to line) goes straight up to R when below
// it, across at its height to above the hole, down to R and to Z, and back
// up under G98 (in force from the start) to the initial level, or to R
// under G99. The initial level is the height the tool stood at when the
// series began, the first hole after G80 or another motion (or R, where
// that first hole climbed to it); a G98 hole never stops below its R.
std::vector<TVector3D> MachinePath(const std::vector<std::string>& lines, double start)
{
    std::vector<TVector3D> path{{0, 0, start}};
    int motion = 0;
    bool toR = false;
    bool series = false;
    double cycleZ = 0, cycleR = 0, initial = 0;
    for (std::string line : lines) {
        for (size_t open; (open = line.find('(')) != std::string::npos;)
            line.erase(open, line.find(')', open) - open + 1);
        std::map<char, double> words;
        std::vector<int> codes;
        for (size_t k = 0; k < line.size(); ++k) {
            if (!std::isupper(static_cast<unsigned char>(line[k])))
                continue;
            size_t used = 0;
            const double value = NumberAt(std::string_view(line).substr(k + 1), used);
            if (line[k] == 'G')
                codes.push_back(int(value));
            else
                words[line[k]] = value;
            k += used;
        }
        for (int code : codes) {
            if (code == 98 || code == 99)
                toR = code == 99;
            else if (code <= 3 || code == 73 || (code >= 80 && code <= 89))
                motion = code;
        }
        const bool cycle = motion == 73 || (motion >= 81 && motion <= 83);
        series = series && cycle;
        TVector3D at = path.back();
        const auto word = [&](char letter, double kept) { return words.count(letter) ? words[letter] : kept; };
        const TVector3D to{word('X', at.X), word('Y', at.Y), word('Z', at.Z)};
        if (motion <= 1 && (words.count('X') || words.count('Y') || words.count('Z'))) {
            path.push_back(to);
        } else if (cycle && (words.count('X') || words.count('Y') || words.count('Z'))) {
            cycleZ = word('Z', cycleZ);
            cycleR = word('R', cycleR);
            if (at.Z < cycleR)
                path.push_back(at = {at.X, at.Y, cycleR});
            if (!series)
                initial = at.Z;
            series = true;
            const double across = at.Z;
            path.push_back({to.X, to.Y, across});
            path.push_back({to.X, to.Y, cycleR});
            path.push_back({to.X, to.Y, cycleZ});
            path.push_back({to.X, to.Y, toR ? cycleR : std::max(initial, cycleR)});
        }
    }
    return path;
}

class StockReplayTest : public ::testing::Test {
protected:
    StockReplayTest() : SimView(View.Scene)
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        GCodeWriter().RapidFeedrate = 2000.0;
        Window.Quality = 2; // 100 cells on the 30 mm side
    }
    ~StockReplayTest() override
    {
        if (m_SavedPost)
            static_cast<TPostProcessor&>(GCodeWriter()) = *m_SavedPost;
        SetLanguageIni(nullptr);
    }
    // A simulator as the program starts it: the machine at the origin.
    std::unique_ptr<TSimulatore2D> NewSimulator()
    {
        auto sim = std::make_unique<TSimulatore2D>();
        sim->SetWindow(&Window);
        sim->SetView(&SimView);
        sim->SetClock(&Clock);
        return sim;
    }

    std::unique_ptr<kbtest::TFakeSimOperation> Operation(const TCase& c, const TToolCase& tool)
    {
        auto op = std::make_unique<kbtest::TFakeSimOperation>(View.Scene, 1);
        op->Tool->ToolType = tool.Type;
        op->Tool->Diameter = c.Diameter;
        op->Tool->CornerRadius = tool.CornerRadius;
        op->Comp = c.Diameter / 2;
        op->Rapid = c.Rapid;
        op->Retract = !std::isnan(c.Retract);
        if (op->Retract)
            op->RetractHeight = c.Retract;
        op->Top = 0;
        for (const TCurve& curve : c.Curves) {
            TCurvaNci3d& added = op->AddCurve({}, curve.Code);
            for (const TStep& s : curve.Steps)
                added.AddVertex(s.Kind == 0 ? TAVertice3d::CreateAt(s.P)
                                            : TAVertice3d::CreateFull(s.Kind, s.P, {s.CX, s.CY, s.P.Z}, 0));
        }
        return op;
    }

    // The writer (whose post the replay reads with) takes the shipped post;
    // the post of before comes back with the test's end.
    void UsePost(const std::string& name, bool millimetres)
    {
        if (!m_SavedPost)
            m_SavedPost = std::make_unique<TPostProcessor>(GCodeWriter());
        GCodeWriter().LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, name)), name, millimetres);
    }
    // The text played as the editor plays it with the solid simulation:
    // once for the extents the stock is made from, then, the stock box
    // applied (origin X, Y, top Z, sizes X, Y, Z), from its start onto the
    // fresh stock.
    void PlayOntoStock(TSimulatore2D& sim, kbtest::TListText& text, const std::array<std::string, 6>& stock)
    {
        Window.SolidSim = true;
        sim.PrepareText();
        sim.PlayText(text);
        sim.CreateSolid();
        ASSERT_NE(sim.Solid(), nullptr);
        ASSERT_TRUE(sim.ApplyStock(stock));
        sim.RewindText(text);
        sim.PlayText(text);
    }
    // The text played onto the stock (PlayOntoStock) against the sweep of
    // the motion the test reads from the text after its first skip lines
    // (MachinePath, from height start), with a tool of the shape and radius
    // given, which the text's tool line sets.
    void ExpectTextLeavesTheMachinesStock(kbtest::TListText& text, size_t skip, double start,
                                          const std::array<std::string, 6>& stock, const TToolCase& tool, double R,
                                          double cornerRadius)
    {
        const auto sim = NewSimulator();
        TDatiUtFresa& record = sim->TextOperation().Tool();
        record.ToolType = tool.Type;
        record.CornerRadius = cornerRadius;
        PlayOntoStock(*sim, text, stock);
        ASSERT_NE(sim->Solid(), nullptr);
        const TNcVisuGrid& grid = sim->Solid()->Grid();
        TSweeper sweeper(grid, tool.Type, R, cornerRadius);
        const std::vector<std::string> lines(text.Lines.begin() + long(skip), text.Lines.end());
        ExpectStockIsTheSweep(grid, sweeper.Path(MachinePath(lines, start)), tool, R);
        sim->EndTextSimulation();
    }

    kbtest::TRecordingViewServices View;
    kbtest::TFakeSimView SimView;
    kbtest::TFakeSimWindow Window;
    kbtest::TFakeSimClock Clock;

private:
    std::unique_ptr<TPostProcessor> m_SavedPost;
};

} // namespace stockreplay

using stockreplay::StockReplayTest;

// Every case with every tool, on a stock of 30 x 30 x 5 (top at 0), through
// the play and through the solid run, against the sweep of its program.
TEST_F(StockReplayTest, TheStockIsWhatTheMachineLeaves)
{
    for (const stockreplay::TCase& c : stockreplay::Cases()) {
        for (const stockreplay::TToolCase& tool : stockreplay::kTools) {
            for (bool solidRun : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.Name << ", " << tool.Name << (solidRun ? ", solid run" : ", play"));
                auto op = Operation(c, tool);
                const auto sim = NewSimulator();
                TSimulatore2D& Sim = *sim;
                Window.SolidSim = true;
                Sim.SelectOperation(op.get());
                ASSERT_NE(Sim.Solid(), nullptr);
                ASSERT_TRUE(Sim.ApplyStock({"0", "0", "0", "30", "30", "5"}));
                if (solidRun)
                    Sim.RunSolid();
                else
                    Sim.Play();
                ASSERT_TRUE(Sim.Finished());
                const TNcVisuGrid& grid = Sim.Solid()->Grid();
                stockreplay::TSweeper sweeper(grid, tool.Type, c.Diameter / 2, tool.CornerRadius);
                stockreplay::ExpectStockIsTheSweep(grid, sweeper.Run(c), tool, c.Diameter / 2);
                Sim.Finish();
            }
        }
    }
}

// The editor's text of each cycle program, in millimetres and in inches,
// with each tool shape, on a stock of 30 x 30 x 5 (top at 0; 15/16 x 15/16
// x 5/32 in inches).
TEST_F(StockReplayTest, DrillingCyclesInTheTextLeaveWhatTheMachineLeaves)
{
    for (bool millimetres : {true, false}) {
        // Inches as binary fractions, which the reader's single precision
        // keeps whole: the cells on the tool's rim fall as in millimetres.
        const double scale = millimetres ? 1.0 : 1.0 / 32;
        UsePost(millimetres ? "Mach2-3_mm" : "Mach2-3_inch", millimetres);
        const auto size = [scale](double mm) { return FormatFixed(mm * scale, 6); };
        for (const stockreplay::TCycleProgram& program : stockreplay::CyclePrograms()) {
            kbtest::TListText text;
            text.Lines = {millimetres ? "G21 G90 G17" : "G20 G90 G17", "(TLDIA=" + size(6) + ")"};
            for (const std::string& line : program.Lines)
                text.Lines.push_back(stockreplay::Scaled(line, scale));
            for (const stockreplay::TToolCase& tool : stockreplay::kTools) {
                SCOPED_TRACE(testing::Message() << program.Name << ", " << tool.Name << (millimetres ? ", mm" : ", inch"));
                ExpectTextLeavesTheMachinesStock(text, 2, 5 * scale, {"0", "0", "0", size(30), size(30), size(5)},
                                                 tool, 3 * scale, tool.CornerRadius * scale);
            }
        }
    }
}

// The drilling of the program the post writes (R the rapid plane above the
// top, G99), as the fixture keeps it, in millimetres and in inches, on a
// stock around its holes. Its tool's radius is five cells at the usual
// quality, where the few cells exactly on the rim of a hole go either way
// with the single precision the replay reads in: the cells are a third.
TEST_F(StockReplayTest, ThePostedDrillingLeavesWhatTheMachineLeaves)
{
    Window.Quality = 6;
    struct TPosted {
        const char* Post;
        bool Millimetres;
        std::array<std::string, 6> Stock;
        double R;
    };
    const TPosted posted[] = {{"Mach2-3_mm", true, {"5", "35", "0", "30", "20", "6"}, 1.5},
                              {"Mach2-3_inch", false, {"0.2", "1.4", "0", "1.2", "0.8", "0.24"}, 0.06}};
    for (const TPosted& p : posted) {
        UsePost(p.Post, p.Millimetres);
        const std::string program = kbtest::ReadFileText(std::string(KB_FIXTURES_DIR) + "/nc/program/" + p.Post + ".nc");
        const size_t from = program.find("(Holes)"), to = program.find("(Threads)");
        ASSERT_LT(from, to);
        kbtest::TListText text;
        text.Lines = kbtest::programtext::Lines(program.substr(from, to - from));
        ASSERT_GT(text.Lines.size(), 10u);
        const stockreplay::TToolCase& flat = stockreplay::kTools[0]; // the text's tool
        SCOPED_TRACE(p.Post);
        ExpectTextLeavesTheMachinesStock(text, 0, 1, p.Stock, flat, p.R, 0);
    }
}

// Each tool line of the text cuts with its own tool: a slot 1 deep with a
// tool of 6, then one with a tool of 2, each as wide as its tool across its
// middle.
TEST_F(StockReplayTest, EachToolLineOfTheTextCutsWithItsTool)
{
    UsePost("Mach2-3_mm", true);
    kbtest::TListText text;
    text.Lines = {"G21 G90", "(TLDIA=6)", "G0 Z5", "G0 X5 Y8", "G1 Z-1 F100", "G1 X25", "G0 Z5",
                  "(TLDIA=2)", "G0 X5 Y22", "G1 Z-1", "G1 X25", "G0 Z5"};
    const auto sim = NewSimulator();
    PlayOntoStock(*sim, text, {"0", "0", "0", "30", "30", "5"});
    ASSERT_NE(sim->Solid(), nullptr);
    const TNcVisuGrid& grid = sim->Solid()->Grid();
    const int column = int(std::lround(15 / grid.CellSize()));
    for (auto [y, diameter] : {std::pair{8.0, 6.0}, std::pair{22.0, 2.0}}) {
        SCOPED_TRACE(diameter);
        int cut = 0;
        for (int j = 0; j < grid.Rows(); ++j)
            if (std::fabs(j * grid.CellSize() - y) < 5 && grid.Cell(column, j).Height < grid.SizeZ())
                ++cut;
        EXPECT_NEAR(cut * grid.CellSize(), diameter, grid.CellSize() + 1e-9);
        EXPECT_NEAR(grid.Cell(column, int(std::lround(y / grid.CellSize()))).Height, grid.SizeZ() - 1, 1e-9);
    }
}

// The editor's text onto the stock as the machine runs it, in millimetres
// and in inches, with each tool shape: a half circle about an absolute
// centre (G90.1), a half circle in ZX (G18) rising from a height above the
// stock, which the replay does not draw (the machine cuts nothing there
// either: its footprint is a level move at that height), a plunge where it
// ends, and after M30 a slot the machine never cuts. The settings are in
// the unit of the run (the arcs' chords keep to its tolerance).
TEST_F(StockReplayTest, TheTextsCentresPlanesAndEndLeaveWhatTheMachineLeaves)
{
    for (bool millimetres : {true, false}) {
        TAppConfig config("");
        config.SetUnit(millimetres);
        const double scale = millimetres ? 1.0 : 1.0 / 32;
        UsePost(millimetres ? "Mach2-3_mm" : "Mach2-3_inch", millimetres);
        const auto size = [scale](double mm) { return FormatFixed(mm * scale, 6); };
        kbtest::TListText text;
        text.Lines = {millimetres ? "G21 G90 G17" : "G20 G90 G17", "(TLDIA=" + size(6) + ")"};
        for (const char* line : {"G0 Z5", "G0 X5 Y8", "G1 Z-1 F100", "G90.1 G2 X15 Y8 I10 J8", "G0 Z1",
                                 "G18 G3 X25 Z1 I5 K0", "G17 G1 Z-1", "G1 Y22", "G0 Z5", "M30", "G0 X5 Y22",
                                 "G1 Z-1", "G1 X20"})
            text.Lines.push_back(stockreplay::Scaled(line, scale));
        const auto at = [scale](double x, double y, double z) { return TVector3D{x * scale, y * scale, z * scale}; };
        for (const stockreplay::TToolCase& tool : stockreplay::kTools) {
            SCOPED_TRACE(testing::Message() << tool.Name << (millimetres ? ", mm" : ", inch"));
            const auto sim = NewSimulator();
            TDatiUtFresa& record = sim->TextOperation().Tool();
            record.ToolType = tool.Type;
            record.CornerRadius = tool.CornerRadius * scale;
            PlayOntoStock(*sim, text, {"0", "0", "0", size(30), size(30), size(5)});
            ASSERT_NE(sim->Solid(), nullptr);
            const TNcVisuGrid& grid = sim->Solid()->Grid();
            const double R = 3 * scale;
            stockreplay::TSweeper sweeper(grid, tool.Type, R, tool.CornerRadius * scale);
            sweeper.Path({at(0, 0, 5), at(5, 8, 5), at(5, 8, -1)});
            // Clockwise about (10, 8): through (10, 13).
            sweeper.Helix(at(5, 8, -1), {at(15, 8, -1), -1, 10 * scale, 8 * scale});
            sweeper.Path({at(15, 8, -1), at(15, 8, 1), at(25, 8, 1), at(25, 8, -1), at(25, 22, -1)});
            stockreplay::ExpectStockIsTheSweep(grid, sweeper.Path({at(25, 22, -1), at(25, 22, 5)}), tool, R);
            sim->EndTextSimulation();
        }
    }
}
