// One SVG path of many points against the same points as separate paths:
// the file is read (expat, the path data into the renderer's storage) and
// imported into a drawing, as File/Open does. A long attribute must not be
// scanned again at every block the parser is given: the one path should
// cost at most twice the separate ones. The headline prints both processor
// times and their ratio for 300,000 points; the Google benchmark runs that
// follow repeat them at several sizes.

#include "bench/CpuClock.h"
#include "core/model/QV_01Cmp2D.h"
#include "io/svg/SvgImport.h"
#include "io/svg/SvgParser.h"
#include "io/svg/SvgPathRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Point(int i)
{
    return std::to_string(i % 1000) + "." + std::to_string(i % 7) + " " + std::to_string(i / 1000) + ".5";
}

// points points as one path, or as paths of two points each.
std::string Document(int points, bool onePath)
{
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    if (onePath) {
        text += "<path d=\"M" + Point(0);
        for (int i = 1; i < points; ++i)
            text += " L" + Point(i);
        text += "\"/>\n";
    } else {
        for (int i = 0; i + 1 < points; i += 2)
            text += "<path d=\"M" + Point(i) + " L" + Point(i + 1) + "\"/>\n";
    }
    return text + "</svg>\n";
}

void ReadAndImport(const std::string& document)
{
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.parse_buffer(document);
    TQV_01Cmp2D drawing;
    const TSvgImportResult result = ImportSvgPaths(drawing, renderer);
    benchmark::DoNotOptimize(result.Polylines);
}

double MedianCpuMs(const std::string& document, int runs)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double start = kbbench::ThreadCpuMs();
        ReadAndImport(document);
        times.push_back(kbbench::ThreadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_SvgPoints(benchmark::State& state)
{
    const std::string document = Document(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        ReadAndImport(document);
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_SvgPoints)
    ->ArgNames({"points", "onePath"})
    ->Args({50000, 1})
    ->Args({50000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({300000, 1})
    ->Args({300000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    constexpr int points = 300000;
    const double one = MedianCpuMs(Document(points, true), 3);
    const double separate = MedianCpuMs(Document(points, false), 3);
    std::printf("%d points: one path %.1f ms, separate paths %.1f ms of processor time; ratio %.2f (at most 2)\n",
                points, one, separate, one / separate);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
