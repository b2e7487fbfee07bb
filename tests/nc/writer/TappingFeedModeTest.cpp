// Tapping through the Mach2-3 posts: the cycle writes the thread pitch as
// its F word, which a controller reads as a feed per revolution only in
// G95. The programs are read back by a strict reader of this test: each
// block in the order of execution (feed mode, then F, then the motion), a
// feed move needs an F given since the last change of feed mode, and the
// feed mode in force is recorded with every feed move.

#include "cam/ops/OpKinds.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace TappingFeedMode {

// A feed move: a G1 to G3 block with axis words, or a block of a drilling
// cycle (G81 to G89) that drills.
struct TFeedMove {
    int Line = 0;  // 1-based
    int Code = 0;  // 1 to 3, or the cycle
    bool PerRevolution = false;
    std::optional<double> F; // none: no F since the feed mode was last changed
};

double Number(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        ADD_FAILURE() << "not a number: " << text;
    return value;
}

std::vector<TFeedMove> ReadFeedMoves(const std::string& text)
{
    static const std::regex word(R"(([A-Z])(-?[0-9]*\.?[0-9]+))");
    std::vector<TFeedMove> moves;
    bool perRevolution = false; // G94 is the controller's default
    std::optional<double> feed;
    int motion = 0, n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        ++n;
        line = std::regex_replace(line, std::regex(R"(\([^)]*\))"), " ");
        std::vector<int> codes;
        std::optional<double> f;
        bool axis = false;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            if (letter == 'G')
                codes.push_back(static_cast<int>(std::lround(value)));
            else if (letter == 'F')
                f = value;
            else if (letter == 'X' || letter == 'Y' || letter == 'Z')
                axis = true;
        }
        bool cycleStart = false;
        for (const int code : codes) {
            if ((code == 94 || code == 95) && (code == 95) != perRevolution) {
                perRevolution = code == 95;
                feed.reset();
            }
        }
        if (f)
            feed = f;
        for (const int code : codes) {
            if ((code >= 0 && code <= 3) || code == 80)
                motion = code;
            else if (code >= 81 && code <= 89)
                motion = code, cycleStart = true;
        }
        if ((motion >= 1 && motion <= 3 && axis) || (motion >= 81 && (axis || cycleStart)))
            moves.push_back({n, motion, perRevolution, feed});
    }
    return moves;
}

kbtest::TTestOperation Operation(int32_t tool, int32_t code, std::initializer_list<TVector3D> points)
{
    kbtest::TTestOperation op(tool);
    op.Tool->Feed = 800;
    op.Tool->PlungeFeed = 200;
    op.AddCurve(points);
    op.Curves.back().Code = code;
    return op;
}

// A tapping of two holes, then a contour or a drilling with another tool,
// through both Mach2-3 posts in both unit settings: the tap runs in feed
// per revolution at the pitch, and the next operation's first feed move is
// in feed per minute again at its own feed.
TEST(TappingFeedMode, TheTapFeedsPerRevolutionAtThePitchAndTheNextMovePerMinute)
{
    kbtest::TRecordingNotifier notifier;
    kbtest::TRecordingWorkMonitor monitor;
    kbtest::TTempDir dir;
    const struct {
        const char* Post;
        bool Millimetres;
        double Pitch;
        double Digit; // half a unit of the last written decimal
    } posts[] = {{"Mach2-3_mm", true, 1.25, 0.0005},
                 {"Mach2-3_inch", false, 0.05, 0.00005},
                 {"Mach2-3_mm", false, 0.0625, 0.00005},
                 {"Mach2-3_inch", true, 0.8, 0.0005}};
    for (const auto& p : posts) {
        for (const uint8_t next : {OpKind::Contour, OpKind::Drilling}) {
            SCOPED_TRACE(std::string(p.Post) + (p.Millimetres ? " in mm" : " in inch") +
                         (next == OpKind::Contour ? ", then a contour" : ", then a drilling"));
            TScriveGCode writer;
            writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, p.Post)), p.Post, p.Millimetres);
            writer.SetFileName(dir.File("tap.nc"));
            kbtest::TTestOperation tap = Operation(5, 83, {{25, 20, -4}, {40, 20, -4}});
            tap.Stock = p.Pitch;
            kbtest::TTestOperation after = next == OpKind::Contour ? Operation(6, 0, {{0, 0, -1}, {10, 0, -1}})
                                                                   : Operation(6, 81, {{10, 10, -3}});
            WriteProgram(writer, {{OpKind::Drilling, false, &tap}, {next, false, &after}}, false);
            ASSERT_TRUE(notifier.Messages().empty()) << notifier.Messages()[0].Text;
            const std::string text = kbtest::ReadFileText(dir.File("tap.nc"));
            const std::vector<TFeedMove> moves = ReadFeedMoves(text);
            SCOPED_TRACE(text);
            ASSERT_GE(moves.size(), 3u) << "two holes tapped, feed moves after them";
            for (size_t i = 0; i < moves.size(); ++i) {
                SCOPED_TRACE("line " + std::to_string(moves[i].Line));
                ASSERT_TRUE(moves[i].F) << "no feed given since the feed mode changed";
                EXPECT_EQ(moves[i].Code == 84, i < 2);
                EXPECT_EQ(moves[i].PerRevolution, i < 2);
                if (i < 2) {
                    EXPECT_NEAR(*moves[i].F, p.Pitch, p.Digit);
                }
            }
            // The plunge of the contour, the hole of the drilling.
            EXPECT_EQ(moves[2].Code, next == OpKind::Contour ? 1 : 81);
            EXPECT_NEAR(*moves[2].F, 200, 0.05);
        }
    }
}

} // namespace TappingFeedMode
