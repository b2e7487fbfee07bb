// The leads of a contour on many chains: a grid of round holes (radius 4,
// 20 apart) contoured outside with a 6 mm tool, chain by chain, with line
// leads of 2, arc leads of 3, or none. Every iteration runs the contour
// with and without the leads by turns, so that both meet the same load;
// the closing lines print, for 1,000 and 10,000 holes, the fastest run's
// CPU and wall time with leads over those without, and a sum of the
// toolpath's coordinates (equal sums from one build to the next: the same
// toolpath).

#include "bench/CpuClock.h"
#include "cam/generators/Contorno.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "cam/tools/DatiUtBase.h"
#include "core/settings/AppConfig.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

std::unique_ptr<TCatena> Circle(double cx, double cy, double r)
{
    auto c = std::make_unique<TCatena>();
    c->AddVertex(TAVertice::CreateAt({cx + r, cy}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {cx - r, cy}, {cx, cy}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {cx + r, cy}, {cx, cy}, 0));
    c->Closed = 1;
    return c;
}

// kind 0: no leads, 1: line leads of 2, 2: arc leads of 3.
std::unique_ptr<TOpManagerField> HoleGrid(int holes, int kind)
{
    auto op = std::make_unique<TOpManagerField>(OpKind::Contour);
    op->Parameters = std::make_unique<TParametriOperazione>(0);
    TParametriOperazione& p = *op->Parameters;
    p.ToolData->Diameter = 6;
    p.CompOffset = 3;
    p.PassCount = 1;
    p.PassDepth = 1;
    p.StepCountX = 1;
    p.StepCountY = 1;
    p.CompSide = -1;
    p.RoughCount = 1;
    p.OffsetMethod = 0;
    p.LeadInKind = p.LeadOutKind = kind;
    p.LeadInLength = p.LeadOutLength = kind == 1 ? 2.0 : kind == 2 ? 3.0 : 0.0;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    for (int k = 0; k < holes; ++k)
        op->Chains.AddChain(Circle(20.0 * (k % side), 20.0 * (k / side), 4.0));
    return op;
}

struct TTimes {
    double Cpu = 1e300, Wall = 1e300;
    double Sum = 0.0;
    size_t Vertices = 0;
};
// By holes, lead kind.
std::map<std::pair<int, int>, TTimes>& Times()
{
    static std::map<std::pair<int, int>, TTimes> times;
    return times;
}

double WallMs()
{
    return kbbench::CpuClockMs(CLOCK_MONOTONIC);
}

void Run(int holes, int kind)
{
    auto op = HoleGrid(holes, kind);
    const double cpu = kbbench::ThreadCpuMs(), wall = WallMs();
    TContorno contour(*op);
    contour.Calculate();
    TTimes& t = Times()[{holes, kind}];
    t.Cpu = std::min(t.Cpu, kbbench::ThreadCpuMs() - cpu);
    t.Wall = std::min(t.Wall, WallMs() - wall);
    t.Sum = 0.0;
    t.Vertices = 0;
    for (const auto& curve : op->Toolpaths)
        for (const TAVertice3d& v : curve->Vertices) {
            t.Sum += v.EndPoint.X + 2 * v.EndPoint.Y + 3 * v.EndPoint.Z + v.Centre.X + v.Centre.Y + v.Kind;
            ++t.Vertices;
        }
}

// Arguments: holes, lead kind (1 line, 2 arc). Each iteration runs the
// contour with the leads and without them, in turns first.
void BM_ContourHoleGridLeads(benchmark::State& state)
{
    const int holes = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    TAppConfig config{std::string()};
    bool leadsFirst = true;
    for (auto _ : state) {
        for (const bool leads : {leadsFirst, !leadsFirst})
            Run(holes, leads ? kind : 0);
        leadsFirst = !leadsFirst;
    }
    const TTimes& with = Times()[{holes, kind}];
    const TTimes& without = Times()[{holes, 0}];
    state.counters["with/without CPU"] = with.Cpu / without.Cpu;
    state.counters["vertices"] = static_cast<double>(with.Vertices);
}
BENCHMARK(BM_ContourHoleGridLeads)
    ->ArgsProduct({{1000, 10000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [key, with] : Times()) {
        const auto [holes, kind] = key;
        if (kind == 0)
            continue;
        const TTimes& without = Times()[{holes, 0}];
        char sums[64];
        std::snprintf(sums, sizeof sums, "%.6f", with.Sum);
        std::cout << holes << " holes, " << (kind == 1 ? "line leads 2" : "arc leads 3") << ": " << with.Cpu
                  << " / " << without.Cpu << " ms CPU = " << with.Cpu / without.Cpu << "x, " << with.Wall << " / "
                  << without.Wall << " ms wall = " << with.Wall / without.Wall << "x (limit 1.3x); "
                  << with.Vertices << " vertices, coordinate sum " << sums << "\n";
    }
    return 0;
}
