// The 2D generators on large inputs: the nested contour of a text of 500
// contours (250 letters, each an outline of lines and arcs with a round
// hole), and a pocket of 500 x 500 with ten round islands at step 1 in both
// strategies. Beside the pocket: its ring offsets as bare library calls on
// the integer paths of the chains' area (the generator's rings are the
// area offset at growing distances), the same through the areas without
// arc fitting (the clipping share) and with it (the arc-fitting share is
// the difference), and the band hatching with and without arc fitting.
// The contour of an outline of 2,000 lines with 50 round holes at offset 3,
// by nested areas and chain by chain, beside the bare library offsets of the
// same integer paths. A pocket of that outline and those holes with ramp
// and helix entries beside the same pocket without them. The closing lines
// print each generator's time over its bare offsets, and each pocket's with
// entries over its time without (see TRatioReporter for the options that
// steady them). Pockets of drawings without a passage about as wide as the
// tool, in millimetres and in inches, with the passage search on and off by
// turns: its cost, in CPU and wall time, and whether it leaves the toolpath
// as it is without it.

#include "cam/chains/EntXCatena.h"
#include "cam/generators/Contorno.h"
#include "cam/generators/Tasca.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "cam/tools/DatiUtBase.h"
#include "core/geometry/Tolerance.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "io/dxf/DXF2DImport.h"

#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kChainTol = 0.0025;

std::unique_ptr<TOpManagerField> Operation(int kind)
{
    auto op = std::make_unique<TOpManagerField>(kind);
    op->Parameters = std::make_unique<TParametriOperazione>(0);
    TParametriOperazione& p = *op->Parameters;
    p.ToolData->Diameter = 6;
    p.CompOffset = 3;
    p.PassCount = 1;
    p.PassDepth = 1;
    p.StepCountX = 1;
    p.StepCountY = 1;
    return op;
}

std::unique_ptr<TCatena> Circle(double cx, double cy, double r)
{
    auto c = std::make_unique<TCatena>();
    c->AddVertex(TAVertice::CreateAt({cx + r, cy}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {cx - r, cy}, {cx, cy}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {cx + r, cy}, {cx, cy}, 0));
    c->Closed = 1;
    return c;
}

// A rounded rectangle of w x h with corner radius r at (x, y).
std::unique_ptr<TCatena> RoundedRect(double x, double y, double w, double h, double r)
{
    auto c = std::make_unique<TCatena>();
    c->AddVertex(TAVertice::CreateAt({x + r, y}, 0));
    c->AddVertex(TAVertice::CreateAt({x + w - r, y}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {x + w, y + r}, {x + w - r, y + r}, 0));
    c->AddVertex(TAVertice::CreateAt({x + w, y + h - r}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {x + w - r, y + h}, {x + w - r, y + h - r}, 0));
    c->AddVertex(TAVertice::CreateAt({x + r, y + h}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {x, y + h - r}, {x + r, y + h - r}, 0));
    c->AddVertex(TAVertice::CreateAt({x, y + r}, 0));
    c->AddVertex(TAVertice::CreateFull(1, {x + r, y}, {x + r, y + r}, 0));
    c->Closed = 1;
    return c;
}

// A letter's outline: a rounded rectangle (corner radius 1.5) of 8 x 12 at (x, y).
std::unique_ptr<TCatena> Letter(double x, double y)
{
    return RoundedRect(x, y, 8, 12, 1.5);
}

void BM_NestedContourText(benchmark::State& state)
{
    size_t curves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto op = Operation(OpKind::Letters);
        TParametriOperazione& p = *op->Parameters;
        p.CompSide = -1;
        p.CompOffset = 0.5;
        p.RoughCount = 1;
        p.OffsetMethod = 1;
        for (int k = 0; k < 250; ++k) {
            const double x = (k % 25) * 12.0, y = (k / 25) * 16.0;
            op->Chains.AddChain(Letter(x, y));
            op->Chains.AddChain(Circle(x + 4, y + 6, 2));
        }
        state.ResumeTiming();
        TContorno contour(*op);
        contour.Calculate();
        curves = op->Toolpaths.size();
    }
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_NestedContourText)->Unit(benchmark::kMillisecond);

// 500 x 500, islands of radius 10; tool radius 3 at 100/6 %: step 1.
void AddPocketChains(TListaCatene& chains)
{
    auto outline = std::make_unique<TCatena>();
    for (const TVector2D& p : {TVector2D{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}})
        outline->AddVertex(TAVertice::CreateAt(p, 0));
    outline->Closed = 1;
    chains.AddChain(std::move(outline));
    for (int i = 0; i < 10; ++i)
        chains.AddChain(Circle(60.0 + 40.0 * i, 100.0 + 30.0 * i, 10.0));
}

// One pocket of the chains that add makes, of the strategy (0 zig-zag, 1
// rings), the step-over and the entry moves; the operation is made outside
// the timing. Returns it with its toolpath.
std::unique_ptr<TOpManagerField> TimedPocket(benchmark::State& state, void (*add)(TListaCatene&), int type,
                                             double stepOver, int entry)
{
    state.PauseTiming();
    auto op = Operation(OpKind::Pocket);
    TParametriOperazione& p = *op->Parameters;
    p.PocketType = type;
    p.StepOverPercent = stepOver;
    p.PocketEntry = entry;
    p.ZStep = 1;
    add(op->Chains);
    AreaTolerance = kChainTol;
    state.ResumeTiming();
    TTasca pocket(*op);
    if (type == 0)
        pocket.CalculateParallel();
    else
        pocket.CalculateOffset();
    return op;
}

void BM_Pocket(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    size_t vertices = 0;
    for (auto _ : state) {
        const auto op = TimedPocket(state, AddPocketChains, type, 100.0 / 6.0, 0);
        vertices = 0;
        for (const auto& c : op->Toolpaths)
            vertices += c->Vertices.size();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
// 0: parallel zig-zag, 1: offset rings.
BENCHMARK(BM_Pocket)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

TListaCatene& PocketChains()
{
    static TListaCatene chains;
    if (chains.Count() == 0)
        AddPocketChains(chains);
    return chains;
}

// The rings as the pocket makes them: the chains' area offset inward by 3,
// 4, 5, ... until nothing is left; arc fitting on (1) or off (0).
void BM_PocketRingsArea(benchmark::State& state)
{
    const uint8_t fit = static_cast<uint8_t>(state.range(0));
    int rings = 0;
    for (auto _ : state) {
        rings = 0;
        for (double x = 3;; x += 1, ++rings) {
            auto area = TBaseOperazione2D::AreaFromChains(PocketChains());
            area->FitArcsOnReturn = fit;
            area->OffsetClosed(-x);
            if (area->Curves.empty())
                break;
        }
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_PocketRingsArea)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same rings as bare library offsets of the chains' integer paths.
void BM_PocketRingsBare(benchmark::State& state)
{
    AreaTolerance = kChainTol;
    ClipperLib::Paths paths;
    TBaseOperazione2D::AreaFromChains(PocketChains())->ToClipperPaths(paths, false);
    ClipperLib::Paths normalised;
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, normalised, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    }
    int rings = 0;
    for (auto _ : state) {
        rings = 0;
        for (double x = 3;; x += 1, ++rings) {
            ClipperLib::ClipperOffset offset(x, OffsetJoinTolerance());
            offset.AddPaths(normalised, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, -x * 1e4);
            if (solution.empty())
                break;
        }
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_PocketRingsBare)->Unit(benchmark::kMillisecond);

// The parallel strategy's bands over the area at the finishing distance;
// arc fitting of the band pieces on (1) or off (0).
void BM_PocketBands(benchmark::State& state)
{
    const uint8_t fit = static_cast<uint8_t>(state.range(0));
    size_t strips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto area = TBaseOperazione2D::AreaFromChains(PocketChains());
        area->OffsetClosed(-3);
        area->FitArcsOnReturn = fit;
        state.ResumeTiming();
        TTasca pocket;
        pocket.HatchArea(*area, 1.0);
        strips = pocket.Strips().size();
    }
    state.counters["strips"] = static_cast<double>(strips);
}
BENCHMARK(BM_PocketBands)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The outline: 2,000 lines on a wavy circle of radius 200 (no run of them
// lies on one circle); the holes: 50 circles of radius 5 on two rings.
void AddOutlineWithHoles(TListaCatene& chains)
{
    constexpr int kSegments = 2000;
    auto outline = std::make_unique<TCatena>();
    for (int i = 0; i <= kSegments; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % kSegments) / kSegments;
        const double r = 200.0 + 4.0 * std::sin(37.0 * a);
        outline->AddVertex(TAVertice::CreateAt({r * std::cos(a), r * std::sin(a)}, 0));
    }
    outline->Closed = 1;
    chains.AddChain(std::move(outline));
    for (int i = 0; i < 50; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % 25) / 25;
        const double r = i < 25 ? 100.0 : 150.0;
        chains.AddChain(Circle(r * std::cos(a), r * std::sin(a), 5.0));
    }
}

// 0: chain by chain, 1: nested areas; the outside of the part, one pass.
void BM_ContourHoles(benchmark::State& state)
{
    const uint8_t method = static_cast<uint8_t>(state.range(0));
    size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto op = Operation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.CompSide = -1;
        p.RoughCount = 1;
        p.OffsetMethod = method;
        AddOutlineWithHoles(op->Chains);
        state.ResumeTiming();
        TContorno contour(*op);
        contour.Calculate();
        vertices = 0;
        for (const auto& c : op->Toolpaths)
            vertices += c->Vertices.size();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_ContourHoles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A pocket of the same outline and holes at step-over 60 %: without entry
// moves (0), with ramps (1) and with helices (2), as the rings (first
// argument 1) and the zig-zag (0). The entries' share is the difference to
// the pocket without them.
void BM_PocketEntries(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const int entry = static_cast<int>(state.range(1));
    size_t curves = 0;
    for (auto _ : state)
        curves = TimedPocket(state, AddOutlineWithHoles, type, 60, entry)->Toolpaths.size();
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_PocketEntries)->ArgsProduct({{1, 0}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Drawings without a passage about as wide as the tool: 0, the pocket of
// 500 x 500 with ten islands; 1, a sheet of 100 small pockets (rounded
// rectangles of 32 x 48 with a round island each, each a group of its own);
// 2, the shapes of the passage tests made 4 mm wider than the tool (a ring
// groove, a slot, a round pocket, two chambers joined by a neck); 3 and 4,
// two sample drawings (below); 5 to 8, a pocket of 1000 x 1000 with 10, 100,
// 300 and 1,000 round islands of radius 5 on a grid 30 apart.
void AddSmallPockets(TListaCatene& chains)
{
    const double w = 32, h = 48, r = 6;
    for (int k = 0; k < 100; ++k) {
        const double x = (k % 10) * 40.0, y = (k / 10) * 56.0;
        chains.AddChain(RoundedRect(x, y, w, h, r));
        chains.AddChain(Circle(x + w / 2, y + h / 2, 5));
    }
}

std::unique_ptr<TCatena> Polygon(const std::vector<TVector2D>& points)
{
    auto c = std::make_unique<TCatena>();
    for (const TVector2D& p : points)
        c->AddVertex(TAVertice::CreateAt(p, 0));
    c->AddVertex(TAVertice::CreateAt(points.front(), 0));
    c->Closed = 1;
    return c;
}

void AddWiderTestShapes(TListaCatene& chains)
{
    constexpr double kWidth = 10;
    chains.AddChain(Circle(0, 0, 20 + kWidth));
    chains.AddChain(Circle(0, 0, 20));
    chains.AddChain(Polygon({{40, 0}, {80, 0}, {80, kWidth}, {40, kWidth}}));
    chains.AddChain(Circle(100, 0, kWidth / 2));
    const double lo = 50 - kWidth / 2, hi = 50 + kWidth / 2;
    chains.AddChain(Polygon({{40, 40}, {60, 40}, {60, lo}, {70, lo}, {70, 40}, {90, 40}, {90, 60}, {70, 60},
                             {70, hi}, {60, hi}, {60, 60}, {40, 60}}));
}

// 3 and 4: drawings of the librecad-data package (Debian), every chain of
// the drawing pocketed as the chain page's "all" button picks them: an A3
// sheet frame with its title block, and a small symbol. The drawing is read
// once; a missing file leaves no chains (the benchmark says so).
const char* const kSampleDrawings[] = {"/usr/share/librecad/library/misc/a3.dxf",
                                       "/usr/share/librecad/library/elektro/power/pe25.dxf"};

template <int N> void AddSampleDrawing(TListaCatene& chains)
{
    static TQV_01Cmp2D* const document = [] {
        auto* doc = new TQV_01Cmp2D();
        if (std::filesystem::exists(kSampleDrawings[N])) {
            TDXF2DImport importer(kSampleDrawings[N], doc, false);
            importer.PolylinesAsContainers = false;
            importer.ReadIntoModel();
        }
        return doc;
    }();
    TTuttoInCatena all(*document, chains);
}

template <int N> void AddIslands(TListaCatene& chains)
{
    chains.AddChain(Polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
    for (int k = 0; k < N; ++k)
        chains.AddChain(Circle(20.0 + 30.0 * (k % 32), 20.0 + 30.0 * (k / 32), 5.0));
}

void (*const kPassageFree[])(TListaCatene&) = {AddPocketChains,     AddSmallPockets,     AddWiderTestShapes,
                                               AddSampleDrawing<0>, AddSampleDrawing<1>, AddIslands<10>,
                                               AddIslands<100>,     AddIslands<300>,     AddIslands<1000>};
const char* const kPassageFreeNames[] = {"500 x 500 with islands", "100 small pockets", "the test shapes wider",
                                         "a3.dxf",     "pe25.dxf",   "10 islands",
                                         "100 islands", "300 islands", "1,000 islands"};

// The chains scaled (a drawing in millimetres read as one in inches at the
// same size).
void ScaleChains(TListaCatene& chains, double factor)
{
    for (const auto& chain : chains.Items) {
        for (TAVertice& v : chain->Vertices) {
            v.EndPoint = {v.EndPoint.X * factor, v.EndPoint.Y * factor};
            v.Centre = {v.Centre.X * factor, v.Centre.Y * factor};
        }
    }
}

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The fastest run with the search on and off of each case, in CPU and wall
// seconds.
struct TSearchTimes {
    double On = 1e300, Off = 1e300, WallOn = 1e300, WallOff = 1e300;
    size_t VerticesOn = 0, VerticesOff = 0;
};
std::map<std::string, TSearchTimes>& SearchTimes()
{
    static std::map<std::string, TSearchTimes> times;
    return times;
}

// The pocket of a drawing without passages (first argument), in millimetres
// (second argument 0) or the same drawing in inches (1), as rings (1) and
// zig-zag (0), with no finishing ring (0) and one (1). Every iteration runs
// the pocket with the passage search on and off by turns (the first of the
// two alternating), so that both meet the same load; the search's cost is
// the ratio of the fastest runs, made below.
void BM_PocketPassageSearch(benchmark::State& state)
{
    const auto add = kPassageFree[state.range(0)];
    const bool inch = state.range(1) != 0;
    const int type = static_cast<int>(state.range(2));
    const int finish = static_cast<int>(state.range(3));
    if (state.range(0) >= 3 && state.range(0) <= 4 && !std::filesystem::exists(kSampleDrawings[state.range(0) - 3])) {
        state.SkipWithError("librecad-data is not installed");
        return;
    }
    TAppConfig config{std::string()};
    config.SetUnit(!inch);
    const double u = inch ? 1.0 / 25.4 : 1.0;
    TSearchTimes& times = SearchTimes()[std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)) + "/"
                                        + std::to_string(state.range(2)) + "/" + std::to_string(state.range(3))];
    bool searchFirst = true;
    for (auto _ : state) {
        for (const bool search : {searchFirst, !searchFirst}) {
            auto op = Operation(OpKind::Pocket);
            TParametriOperazione& p = *op->Parameters;
            p.ToolData->Diameter = 6 * u;
            p.CompOffset = 3 * u;
            p.PassDepth = p.ZStep = 1 * u;
            p.PocketType = type;
            p.StepOverPercent = 60;
            p.FinishCount = finish;
            p.FinishSize = 0.5 * u;
            add(op->Chains);
            if (inch)
                ScaleChains(op->Chains, u);
            AreaTolerance = ChainTol();
            const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID), wall = Seconds(CLOCK_MONOTONIC);
            TTasca pocket(*op);
            pocket.FindPassages = search;
            if (type == 0)
                pocket.CalculateParallel();
            else
                pocket.CalculateOffset();
            const double cpuTime = Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu, wallTime = Seconds(CLOCK_MONOTONIC) - wall;
            size_t vertices = 0;
            for (const auto& c : op->Toolpaths)
                vertices += c->Vertices.size();
            (search ? times.On : times.Off) = std::min(search ? times.On : times.Off, cpuTime);
            (search ? times.WallOn : times.WallOff) = std::min(search ? times.WallOn : times.WallOff, wallTime);
            (search ? times.VerticesOn : times.VerticesOff) = vertices;
        }
        searchFirst = !searchFirst;
    }
    state.counters["on/off CPU"] = times.On / times.Off;
    state.counters["vertices on"] = static_cast<double>(times.VerticesOn);
    state.counters["vertices off"] = static_cast<double>(times.VerticesOff);
}
BENCHMARK(BM_PocketPassageSearch)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The bare library offsets of the same integer paths at the same join
// tolerance: 0, one offset per chain (each of its own normalised path); 1,
// one offset of the normalised paths of all chains. The paths are made and
// normalised once, outside the timing.
void BM_ContourHolesBare(benchmark::State& state)
{
    const bool nested = state.range(0) != 0;
    TListaCatene chains;
    AddOutlineWithHoles(chains);
    // The generator's areas are made at the chain tolerance.
    AreaTolerance = ChainTol();
    const auto normalise = [](const ClipperLib::Paths& paths) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        return out;
    };
    std::vector<ClipperLib::Paths> inputs;
    ClipperLib::Paths all;
    TBaseOperazione2D::AreaFromChains(chains)->ToClipperPaths(all, false);
    if (nested) {
        inputs.push_back(normalise(all));
    } else {
        for (const ClipperLib::Path& path : all)
            inputs.push_back(normalise({path}));
    }
    const double joinTolerance = OffsetJoinTolerance();
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const ClipperLib::Paths& input : inputs) {
            ClipperLib::ClipperOffset offset(3.0, joinTolerance);
            offset.AddPaths(input, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, 3.0 * 1e4);
            for (const ClipperLib::Path& path : solution)
                points += path.size();
        }
    }
    state.counters["offsets"] = static_cast<double>(inputs.size());
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ContourHolesBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration for the closing ratios:
// every benchmark here runs on one thread, and on a loaded machine the CPU
// time scatters far less than the wall time. With repetitions the fastest
// one counts, as load only ever adds time (--benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true mixes the generators' runs
// with their references').
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Keep(Seconds, run.run_name.str(), run.GetAdjustedCPUTime() / unit);
            Keep(WallSeconds, run.run_name.str(), run.GetAdjustedRealTime() / unit);
        }
    }
    std::map<std::string, double> Seconds;
    // The same for the wall time.
    std::map<std::string, double> WallSeconds;

private:
    static void Keep(std::map<std::string, double>& times, const std::string& name, double seconds)
    {
        const auto [at, added] = times.emplace(name, seconds);
        if (!added)
            at->second = std::min(at->second, seconds);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout << "chain tolerance " << ChainTol() << ", join tolerance " << OffsetJoinTolerance() << " units\n";
    const auto ratio = [&](const char* what, const char* name, const char* reference, const char* against) {
        const auto a = reporter.Seconds.find(name);
        const auto b = reporter.Seconds.find(reference);
        if (a != reporter.Seconds.end() && b != reporter.Seconds.end())
            std::cout << what << ": " << a->second / b->second << "x " << against
                      << " (CPU time, fastest repetition)\n";
    };
    const char* const bare = "the bare offsets";
    ratio("contour chain by chain", "BM_ContourHoles/0", "BM_ContourHolesBare/0", bare);
    ratio("contour nested", "BM_ContourHoles/1", "BM_ContourHolesBare/1", bare);
    ratio("ring pocket", "BM_Pocket/1", "BM_PocketRingsBare", bare);
    const char* const plain = "the pocket without entries";
    ratio("ring pocket with ramps", "BM_PocketEntries/1/1", "BM_PocketEntries/1/0", plain);
    ratio("ring pocket with helices", "BM_PocketEntries/1/2", "BM_PocketEntries/1/0", plain);
    ratio("zig-zag pocket with ramps", "BM_PocketEntries/0/1", "BM_PocketEntries/0/0", plain);
    ratio("zig-zag pocket with helices", "BM_PocketEntries/0/2", "BM_PocketEntries/0/0", plain);
    // The passage search on drawings without passages: CPU and wall time
    // with it over those without, and whether the toolpaths have as many
    // vertices.
    for (const auto& [name, t] : SearchTimes()) {
        if (t.On >= 1e300 || t.Off >= 1e300)
            continue;
        int args[4] = {};
        if (std::sscanf(name.c_str(), "%d/%d/%d/%d", &args[0], &args[1], &args[2], &args[3]) != 4)
            continue;
        std::cout << "passage search, " << kPassageFreeNames[args[0]] << (args[1] ? " (inch)" : " (mm)") << ", "
                  << (args[2] ? "rings" : "zig-zag") << ", " << args[3] << " finishing ring(s): " << t.On / t.Off
                  << "x CPU (" << t.On * 1e3 << " / " << t.Off * 1e3 << " ms), " << t.WallOn / t.WallOff
                  << "x wall (limit 1.3x); vertices " << t.VerticesOn;
        if (t.VerticesOn == t.VerticesOff)
            std::cout << " as without\n";
        else
            std::cout << " against " << t.VerticesOff << " without\n";
    }
    return 0;
}
