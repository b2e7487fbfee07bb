// The stock the replays leave, against a swept height grid worked out here:
// the tool's underside stamped densely along the machine's own motion
// (rapids, plunges, lines, arcs and helices, full turns for arcs ending
// where they start), for a table of programs and three tool shapes, through
// the play and through the solid run.

#include "nc/sim/Simulatore2D.h"
#include "nc/solid/NcVisu.h"
#include "nc/writer/ScriveGCode.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "tests/nc/sim/SimTestFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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

// The swept grid: heights over the model's cells and each cell's nearest
// distance to the tool's axis.
struct TSwept {
    std::vector<double> Height, Nearest;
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
    }
    void Stamp(const TVector3D& p)
    {
        const TNcVisuGrid& g = m_Grid;
        const double x = p.X - g.Origin().X, y = p.Y - g.Origin().Y, z = p.Z - g.Origin().Z, cell = g.CellSize();
        if (z >= g.SizeZ())
            return; // above the stock: cuts nothing
        const int i0 = std::max(0, int(std::floor((x - m_R) / cell))), i1 = std::min(g.Columns() - 1, int(std::ceil((x + m_R) / cell)));
        const int j0 = std::max(0, int(std::floor((y - m_R) / cell))), j1 = std::min(g.Rows() - 1, int(std::ceil((y + m_R) / cell)));
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                // A cell on the rim of the swept band lies up to a
                // stamp's sagitta beyond the stamps' rims.
                double d = std::hypot(i * cell - x, j * cell - y);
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
    // plane: each curve reached by a rapid at the rapid plane and a plunge,
    // left straight up; each hole of a cycle the same.
    const TSwept& Run(const TCase& c)
    {
        TVector3D at{0, 0, c.Rapid};
        for (const TCurve& curve : c.Curves) {
            for (size_t k = 0; k < curve.Steps.size(); ++k) {
                const TStep& s = curve.Steps[k];
                if (k == 0 || curve.Code != 0) {
                    const TVector3D above{s.P.X, s.P.Y, c.Rapid};
                    Straight({at.X, at.Y, c.Rapid}, above);
                    Straight(above, s.P);
                } else if (s.Kind == 0) {
                    Straight(at, s.P);
                } else {
                    Helix(at, s);
                }
                at = s.P;
            }
            at.Z = c.Rapid;
        }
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

class StockReplayTest : public ::testing::Test {
protected:
    StockReplayTest() : SimView(View.Scene)
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        GCodeWriter().RapidFeedrate = 2000.0;
        Window.Quality = 2; // 100 cells on the 30 mm side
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
    ~StockReplayTest() override { SetLanguageIni(nullptr); }

    std::unique_ptr<kbtest::TFakeSimOperation> Operation(const TCase& c, const TToolCase& tool)
    {
        auto op = std::make_unique<kbtest::TFakeSimOperation>(View.Scene, 1);
        op->Tool->ToolType = tool.Type;
        op->Tool->Diameter = c.Diameter;
        op->Tool->CornerRadius = tool.CornerRadius;
        op->Comp = c.Diameter / 2;
        op->Rapid = c.Rapid;
        op->Top = 0;
        for (const TCurve& curve : c.Curves) {
            TCurvaNci3d& added = op->AddCurve({}, curve.Code);
            for (const TStep& s : curve.Steps)
                added.AddVertex(s.Kind == 0 ? TAVertice3d::CreateAt(s.P)
                                            : TAVertice3d::CreateFull(s.Kind, s.P, {s.CX, s.CY, s.P.Z}, 0));
        }
        return op;
    }

    kbtest::TRecordingViewServices View;
    kbtest::TFakeSimView SimView;
    kbtest::TFakeSimWindow Window;
    kbtest::TFakeSimClock Clock;
};

} // namespace stockreplay

using stockreplay::StockReplayTest;

// Every case with every tool, on a stock of 30 x 30 x 5 (top at 0), through
// the play and through the solid run: where the tool's axis came within
// its radius less a cell, each height within what one cell's step of the
// tool and the path rise allow; the removed volume within 1 %.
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
                const double R = c.Diameter / 2, cell = grid.CellSize();
                stockreplay::TSweeper sweeper(grid, tool.Type, R, tool.CornerRadius);
                const stockreplay::TSwept& swept = sweeper.Run(c);
                double toolSlope = 0;
                for (double d = 0; d + 1e-3 <= R - cell; d += 1e-3)
                    toolSlope = std::max(toolSlope, (stockreplay::Rise(tool.Type, R, tool.CornerRadius, d + 1e-3) -
                                                     stockreplay::Rise(tool.Type, R, tool.CornerRadius, d)) / 1e-3);
                const double tolerance = (toolSlope + swept.Slope) * cell + 1e-6;
                std::vector<double> heights;
                double worst = 0;
                for (int i = 0; i < grid.Columns(); ++i)
                    for (int j = 0; j < grid.Rows(); ++j) {
                        const size_t n = size_t(i) * grid.Rows() + j;
                        heights.push_back(grid.Cell(i, j).Height);
                        if (swept.Nearest[n] <= R - cell)
                            worst = std::max(worst, std::fabs(heights.back() - swept.Height[n]));
                    }
                EXPECT_LE(worst, tolerance);
                const double removed = stockreplay::RemovedVolume(grid, heights);
                const double expected = stockreplay::RemovedVolume(grid, swept.Height);
                ASSERT_GT(expected, 0);
                EXPECT_NEAR(removed, expected, 0.01 * expected);
                Sim.Finish();
            }
        }
    }
}
