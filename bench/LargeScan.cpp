// Large scans: an A4 page (4,961 x 7,016 pixels) and an A3 page (7,016 x
// 9,921) scanned at 600 dpi in one bit per pixel, with a drawing of frames
// and discs, opened as File/Open reads a picture, shown (the bitmap entity,
// its scene image and the scene graph's texture image; the upload to the
// graphics card is not counted) and traced by the program's tracer (qvtr).
// Each page runs in a child process of its own, so that its peak memory
// (the child's maximum resident set) is its own; the processor and wall
// times of each step are printed. The Google benchmark that follows times
// the open of the A4 page in this process.

#include "app/PictureFile.h"
#include "cad/scene/OsgGeometry.h"
#include "core/entities/Bitmap2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "io/trace/Bmp2Vector.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

struct TPage {
    const char* Name;
    int Width, Height;
};
constexpr TPage Pages[] = {{"A4", 4961, 7016}, {"A3", 7016, 9921}};

// A 1-bit BMP (0 black, 1 white) with a frame every 400 pixels and a disc
// in each cell.
void WriteScan(const std::string& file, int width, int height)
{
    const uint32_t rowBytes = (uint32_t(width) + 31) / 32 * 4;
    std::ofstream out(file, std::ios::binary);
    const auto u16 = [&](uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); };
    const auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)); u16(uint16_t(v >> 16)); };
    out << "BM";
    u32(62 + rowBytes * uint32_t(height)), u32(0), u32(62);
    u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(1), u32(0), u32(rowBytes * uint32_t(height));
    u32(23622), u32(23622), u32(2), u32(0);
    u32(0x00000000), u32(0x00FFFFFF);
    std::vector<char> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = x % 400 - 200, cy = y % 400 - 200;
            const bool frame = x % 400 < 4 || y % 400 < 4;
            const bool disc = cx * cx + cy * cy < 120 * 120;
            const int bit = 7 - x % 8;
            if (frame || disc)
                row[size_t(x / 8)] = char(row[size_t(x / 8)] & ~(1 << bit));
            else
                row[size_t(x / 8)] = char(row[size_t(x / 8)] | (1 << bit));
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct TStep {
    double Cpu = 0, Wall = 0;
};

template <class F> TStep Timed(F&& f)
{
    const double cpu = CpuMs(), wall = WallMs();
    f();
    return {CpuMs() - cpu, WallMs() - wall};
}

// In the child: open, show and trace; the times of the three steps and the
// number of traced objects through the pipe.
void RunPage(const std::string& file, int fd)
{
    int argc = 1;
    char name[] = "bench_LargeScan";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TStep steps[3];
    TPictureFile picture;
    steps[0] = Timed([&] { picture = ReadPictureFile(file, true); });
    TQV_01Cmp2D document;
    TBitmap2D* bitmap = nullptr;
    steps[1] = Timed([&] {
        const double w = picture.Image.width() * 25.4 / 600, h = picture.Image.height() * 25.4 / 600;
        bitmap = document.AddObject(-1, std::make_unique<TBitmap2D>(-1, TPoint2D{0, 0, 1}, TPoint2D{w, h, 1},
                                                                    picture.Image));
        TOsgGeometryFactory factory;
        const osg::ref_ptr<osg::Geometry> plane = factory.MakePlane(bitmap->ScenePlane());
        benchmark::DoNotOptimize(plane.get());
    });
    double traced = 0;
    steps[2] = Timed([&] {
        TBmp2Vector vectorizer(document, *bitmap, picture.Image);
        vectorizer.ProgramFolder = KB_QVTR_DIR "/";
        vectorizer.TracerTimeoutMs = 600000;
        if (vectorizer.Vectorize() && vectorizer.TracedContainer())
            traced = 1;
    });
    double report[7] = {steps[0].Cpu, steps[0].Wall, steps[1].Cpu, steps[1].Wall, steps[2].Cpu, steps[2].Wall, traced};
    if (picture.Image.isNull())
        report[6] = -1;
    (void)!write(fd, report, sizeof report);
}

void BM_OpenA4(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("a4.bmp").toStdString();
    WriteScan(file, Pages[0].Width, Pages[0].Height);
    for (auto _ : state) {
        const TPictureFile picture = ReadPictureFile(file, true);
        benchmark::DoNotOptimize(picture.Image.width());
    }
}
BENCHMARK(BM_OpenA4)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    for (const TPage& page : Pages) {
        const std::string file = dir.filePath(QString::fromLatin1(page.Name) + ".bmp").toStdString();
        WriteScan(file, page.Width, page.Height);
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunPage(file, fds[1]);
            _exit(0);
        }
        close(fds[1]);
        double report[7] = {};
        const bool got = read(fds[0], report, sizeof report) == sizeof report;
        close(fds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!got || report[6] < 0) {
            std::printf("%s at 600 dpi: the child failed (status %d)\n", page.Name, status);
            continue;
        }
        std::printf("%s at 600 dpi, %d x %d pixels (%.1f megapixels): open %.0f ms (%.0f ms wall), show %.0f ms "
                    "(%.0f), trace %.0f ms (%.0f, %s); peak memory %.0f MiB\n",
                    page.Name, page.Width, page.Height, double(page.Width) * page.Height / 1e6, report[0], report[1],
                    report[2], report[3], report[4], report[5], report[6] > 0 ? "traced" : "NOT traced",
                    double(usage.ru_maxrss) / 1024.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
