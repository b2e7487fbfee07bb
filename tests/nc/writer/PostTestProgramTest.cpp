/*
 * Checks WritePostTestProgram, which writes the current post's test program into an output folder:
 * a drilling cycle when its first argument is true, a contour when false. Each test copies a
 * shipped post file into a scratch configuration folder's "pst" subfolder and selects it through
 * AppConfig. Before each call the writer's output name is set, and afterwards it is checked, so
 * writing the test program must leave it unchanged. The previous post choice is restored at the
 * end.
 */
#include "nc/writer/PostTest.h"

#include "core/settings/AppConfig.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/nc/writer/GoldenDocuments.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path)
{
    // Binary mode keeps any carriage returns the post writes, so the searches see the text exactly
    // as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PostTestProgram, WritesTheCycleOrTheContourAndKeepsTheOutputName)
{
    // The process id in the folder name keeps test processes running side by side from sharing one
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("posttest-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pst");
    fs::copy_file(fs::path(KB_DATA_SOURCE_DIR) / "pst" / "Mach2-3_mm.pst", dir / "pst" / "Mach2-3_mm.pst");
    const std::string previousPost = AppConfig().Pst();
    AppConfig().SetPst("Mach2-3_mm");
    GCodeWriter().SetFileName("/somewhere/last.nc");

    // The cycle program is expected as test.nc in the output folder and must contain the G81
    // drilling cycle.
    const std::string drilling = WritePostTestProgram(true, dir.string(), dir.string());
    ASSERT_EQ(drilling, (dir / "test.nc").string());
    EXPECT_NE(Slurp(drilling).find("G81"), std::string::npos) << Slurp(drilling);
    EXPECT_EQ(GCodeWriter().OutputFileName(), "/somewhere/last.nc");

    // The contour program must have no G81, but a counter-clockwise arc (G3) and the point X10 Y5.
    const std::string contour = WritePostTestProgram(false, dir.string(), dir.string());
    ASSERT_FALSE(contour.empty());
    const std::string text = Slurp(contour);
    EXPECT_EQ(text.find("G81"), std::string::npos);
    EXPECT_NE(text.find("G3"), std::string::npos) << text;
    EXPECT_NE(text.find("X10.000 Y5.000"), std::string::npos) << text;
    EXPECT_EQ(GCodeWriter().OutputFileName(), "/somewhere/last.nc");

    AppConfig().SetPst(previousPost);
    fs::remove_all(dir);
}

// The test program of every shipped post, both modes, against the files in
// tests/fixtures/nc/posttest (KB_UPDATE_GOLDENS=1 writes them anew).
TEST(PostTestProgram, EveryShippedPostWritesItsGoldenTestPrograms)
{
    // With KB_UPDATE_GOLDENS set, each fixture is first overwritten with the fresh output, so the
    // comparison below then always passes.
    const bool update = std::getenv("KB_UPDATE_GOLDENS") != nullptr;
    const std::string previousPost = AppConfig().Pst();
    kbtest::TRecordingNotifier notifier; // the scratch folder has no tool library
    for (const kbtest::TGoldenPost& post : kbtest::kGoldenPosts) {
        const std::string name = post.Name;
        for (const bool cycle : {true, false}) {
            SCOPED_TRACE(name + (cycle ? " cycle" : " contour"));
            kbtest::TTempDir dir;
            const fs::path config(dir.File("config"));
            fs::create_directories(config / "pst");
            fs::copy_file(fs::path(KB_DATA_SOURCE_DIR) / "pst" / (name + ".pst"), config / "pst" / (name + ".pst"));
            AppConfig().SetPst(name);
            GCodeWriter().SetFileName("/somewhere/last.nc");
            const std::string written = WritePostTestProgram(cycle, config.string(), dir.File(""));
            EXPECT_EQ(GCodeWriter().OutputFileName(), "/somewhere/last.nc");
            ASSERT_FALSE(written.empty());
            // The fixture takes the written file's extension, so a post with its own extension
            // gets a matching golden file.
            const std::string golden = std::string(KB_FIXTURES_DIR) + "/nc/posttest/" + name +
                                       (cycle ? "-cycle" : "-contour") + fs::path(written).extension().string();
            if (update) {
                fs::create_directories(fs::path(golden).parent_path());
                kbtest::WriteFileText(golden, kbtest::ReadFileText(written));
            }
            EXPECT_EQ(kbtest::ReadFileText(written), kbtest::ReadFileText(golden));
        }
    }
    AppConfig().SetPst(previousPost);
}

} // namespace
