// What the replay of the editor's text says of what it does not follow:
// relative arc centres with an offset left out, the lines it could not read
// or follow (once, at the end of a play or of a step run), the unit,
// distance-mode and lathe X-mode words it does not obey and the cutter
// compensation it does not apply (once, before it draws), and nothing at
// all for a program it reads whole: every posted program of the fixtures.

#include "cam/ops/OpManager.h"
#include "core/settings/LangKeys.h"
#include "nc/writer/ProgramGeneration.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/nc/sim/TextSimulationFixture.h"
#include "tests/nc/writer/GoldenDocuments.h"
#include "tests/nc/writer/ProgramText.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kbtest {
namespace replaynotes {

namespace fs = std::filesystem;

using kbtest::programtext::Lines;

std::string SkippedNotice(int count, int lineNumber, const std::string& text)
{
    return LangFormat(LangText(LangKeys::String::ReplaySkippedLines),
                      {std::to_string(count), std::to_string(lineNumber), text});
}

class TextReplayNotes : public TTextSimFixture {
protected:
    TextReplayNotes()
    {
        Notifier.OnMessage = [this](const TRecordingNotifier::TMessage&) {
            StripsAtMessage.push_back(Strips().size());
        };
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : Notifier.Messages())
            texts.push_back(m.Text);
        return texts;
    }

    TRecordingNotifier Notifier;
    // How many strips were drawn when each message showed.
    std::vector<size_t> StripsAtMessage;
};

// G2 X0 Y6 I0 J3, G1 X10 Y6, G2 X20 Y6 I5: the last arc's centre is its
// start plus (5, 0), as a control reads the J left out.
TEST_F(TextReplayNotes, RelativeArcOffsetLeftOutIsZero)
{
    struct TCase {
        const char* Post;
        bool Millimetres;
        std::vector<std::string> Lines;
        double StartX, StartY, OffsetX, OffsetY; // in the vertex's axes
    };
    const std::vector<std::string> mill = {"G0 X0 Y0 Z1", "G2 X0 Y6 I0 J3", "G1 X10 Y6", "G2 X20 Y6 I5"};
    const TCase cases[] = {
        {"GRBL_mm", true, mill, 10, 6, 5, 0},
        {"Mach2-3_inch", false, mill, 10, 6, 5, 0},
        {"Laser_GRBL_mm", true, mill, 10, 6, 5, 0},
        {"GRBL_mm", true, {"G0 X0 Y0", "G3 X4 Y4 I2 J2", "G1 X10 Y6", "G3 X10 Y12 J3"}, 10, 6, 0, 3},
        // The lathe: the vertex is (Z, X / 2), the centre (start + K, start + I).
        {"Lathe_ISO_mm", true, {"G0 X0 Z0", "G2 X8 Z-4 I2 K-2", "G1 X20 Z-10", "G3 X30 Z-15 I5"}, -10, 10, 0, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Post) + " " + c.Lines.back());
        UsePost(c.Post, c.Millimetres);
        Text.Lines = c.Lines;
        StepAll();
        const TAVertice3d& v = Sim.LastPosition();
        ASSERT_NE(v.Kind, 0);
        const double cx = c.StartX + c.OffsetX, cy = c.StartY + c.OffsetY;
        EXPECT_NEAR(v.Centre.X, cx, 1e-9);
        EXPECT_NEAR(v.Centre.Y, cy, 1e-9);
        // A true arc: its start and end on one circle about the centre.
        const double r = std::hypot(c.OffsetX, c.OffsetY);
        EXPECT_NEAR(std::hypot(v.EndPoint.X - cx, v.EndPoint.Y - cy), r, 1e-6);
        const auto strips = Strips();
        ASSERT_FALSE(strips.empty());
        for (const TVector3D& p : strips.back().Nodes)
            EXPECT_NEAR(std::hypot(p.X - cx, p.Y - cy), r, 1e-3);
        EXPECT_TRUE(Notifier.Messages().empty());
        Sim.EndTextSimulation();
    }
}

// An ISO-like arc with neither centre nor radius draws nothing and is told
// of as a skipped line, as is a radius arc back to its start (no centre);
// a feed word alone under an arc code moves nothing.
TEST_F(TextReplayNotes, ArcWithoutCentreOrRadiusDrawsNothing)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G0 X0 Y0 Z1", "G1 X10 Y0 F100", "G2 X20 Y0", "G2 X20 Y0 I5", "G2 X20 Y0 R3", "F200"};
    Text.Caret = 0;
    for (int i = 0; i < 3; ++i)
        Sim.StepText(Text);
    EXPECT_EQ(Sim.LastPosition().Kind, 0);
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 10.0) << "the arc without centre was drawn";
    Sim.StepText(Text);
    EXPECT_EQ(Sim.LastPosition().Kind, -1);
    const size_t strips = Strips().size();
    Sim.StepText(Text);
    Sim.StepText(Text);
    EXPECT_EQ(Strips().size(), strips) << "an arc was drawn";
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(2, 3, "G2 X20 Y0")});
}

// A radius arc that ends where it starts, either sign, Z changing or not,
// has no centre: it draws nothing and is told of as a skipped line; a fresh
// preparation forgets the lines noted so far.
TEST_F(TextReplayNotes, RadiusArcBackToItsStartIsSkippedAndReported)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G1 X5 Y5", "G2 X5 Y5 R3", "G1 X6 Y5", "G3 X6 Y5 R-3 Z-1"};
    StepAll();
    EXPECT_EQ(Sim.LastPosition().Kind, 0);
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 6.0);
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(2, 2, "G2 X5 Y5 R3")});
    for (const TSceneLines* strip : Drawn<TSceneLines>())
        for (const TVector3D& p : strip->Nodes)
            EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));

    Text.Caret = 0;
    Sim.StepText(Text);
    Sim.StepText(Text);
    EXPECT_EQ(Sim.TextNotes().SkippedCount(), 1);
    Sim.PrepareText();
    EXPECT_EQ(Sim.TextNotes().SkippedCount(), 0);
}

// The lines it could not read, told once when a play ends: how many, and
// the first; a stopped play tells nothing yet, the play that goes on to the
// end tells all; the next play tells again.
TEST_F(TextReplayNotes, PlayTellsTheSkippedLinesWhenItEnds)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G21 G90",          "G0 X0 Y0 Z5", "g1 x10", "G1 X10 Y0 Z-1 F100", "G1 X+20",
                  "(a comment #1 x+1)", "#1=5",        "",       "M5",                  "G1 X20"};
    const std::string notice = SkippedNotice(3, 3, "g1 x10");
    Sim.PlayText(Text);
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 20.0);
    EXPECT_EQ(Texts(), std::vector<std::string>{notice});
    EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Warning);

    Notifier.Clear();
    Clock.OnPump = [this] {
        if (Sim.TextLineIndex() == 6)
            Sim.Stop();
    };
    Sim.PlayText(Text);
    ASSERT_EQ(Sim.TextLineIndex(), 6);
    EXPECT_TRUE(Notifier.Messages().empty()) << "stopped, not ended";
    Clock.OnPump = nullptr;
    Sim.PlayText(Text);
    EXPECT_EQ(Texts(), std::vector<std::string>{notice});
    Sim.PlayText(Text);
    EXPECT_EQ(Texts(), (std::vector<std::string>{notice, notice}));
}

// A step run tells of its skipped lines when it steps through the last
// line, each line once however often it was stepped; a rewind starts anew.
TEST_F(TextReplayNotes, StepRunTellsAtItsLastLine)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G0 X0 Y0 Z5", "G1 X1 Y+1", "G1 X2 Y2", "G1 X3 Y3 (to Y3) Y4"};
    Text.Caret = 0;
    Sim.StepText(Text);
    Sim.StepText(Text);
    Text.Caret = 1;
    Sim.StepText(Text);
    Sim.StepText(Text);
    EXPECT_TRUE(Notifier.Messages().empty());
    Sim.StepText(Text);
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(2, 2, "G1 X1 Y+1")});

    Notifier.Clear();
    Text.Caret = 3;
    Sim.StepText(Text);
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(1, 4, "G1 X3 Y3 (to Y3) Y4")});
    Notifier.Clear();
    Text.Caret = 1;
    Sim.StepText(Text);
    Sim.RewindText(Text);
    StepAll();
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(2, 2, "G1 X1 Y+1")});

    // A text that ends with a line end: the blank line after the last one
    // is not waited for.
    Notifier.Clear();
    Text.Lines.push_back("");
    Text.Lines.push_back(" ");
    Sim.RewindText(Text);
    for (int i = 0; i < 4; ++i)
        Sim.StepText(Text);
    EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(2, 2, "G1 X1 Y+1")});
    Sim.StepText(Text);
    EXPECT_EQ(Notifier.Messages().size(), 1u);
}

// A unit, distance-mode or lathe X-mode word other than the reader's, and
// the words that turn cutter compensation on (G41, G42, G41.1, G42.1 and the
// post's own, each code once, as first written), are named once, before
// anything is drawn; words that agree, G40, words in comments (";"
// comments of the ISO-like dialects among them), or of another dialect say
// nothing.
TEST_F(TextReplayNotes, ModeWordsAreNamedBeforeItDraws)
{
    using namespace LangKeys::String;
    struct TCase {
        const char* Post;
        bool Millimetres;
        bool Incremental; // the post's distance mode
        const char* Text;
        std::vector<std::pair<std::string_view, const char*>> Notes; // key and word, in order
        bool RadiusLathe = false; // the lathe post's X is a radius
    };
    const TCase cases[] = {
        {"GRBL_mm", true, false, "G20 G17 G90\nG0 X1 Y1 Z0.2\nG1 X2", {{ReplayInchWord, "G20"}}},
        {"GRBL_mm", true, false, "G0 X1 Y1\nG20\nG1 X2", {{ReplayInchWord, "G20"}}},
        {"GRBL_mm", true, false, "G21 G91\nG1 X1 Y1", {{ReplayIncrementalWord, "G91"}}},
        {"GRBL_mm", true, false, "G91 G20\nG1 X1", {{ReplayInchWord, "G20"}, {ReplayIncrementalWord, "G91"}}},
        {"Mach2-3_mm", true, false, "N10 G020\nN20 G1 X1", {{ReplayInchWord, "G020"}}},
        {"GRBL_inch", false, false, "G21 G90\nG1 X1", {{ReplayMillimetreWord, "G21"}}},
        {"Lathe_ISO_mm", true, false, "N10 G18 G20\nN20 G1 X1 Z1", {{ReplayInchWord, "G20"}}},
        {"GRBL_mm", true, true, "G90\nG1 X1", {{ReplayAbsoluteWord, "G90"}}},
        {"XIL_mm", true, false, "N10 G70 G17 G90\nN20 G1 X1", {{ReplayInchWord, "G70"}}},
        {"HEI_mm", true, false, "0 BEGIN PGM P.H INCH\n1 L X1 Y1 F100", {{ReplayInchWord, "INCH"}}},
        // The lathe's X mode against the post's: the shipped one writes
        // diameters.
        {"Lathe_ISO_mm", true, false, "N10 G18 G8\nN20 G1 X10 Z-1\nN30 G8", {{ReplayRadiusWord, "G8"}}},
        {"Lathe_ISO_mm", true, false, "N10 G18 G21 G08 G20\nN20 G1 X10 Z-1",
         {{ReplayInchWord, "G20"}, {ReplayRadiusWord, "G08"}}},
        {"Lathe_ISO_mm", true, false, "N10 G18 G7\nN20 G1 X10 Z-1", {{ReplayDiameterWord, "G7"}}, true},
        {"Lathe_ISO_mm", true, false, "G7\nG1 X10 Z-1\nG8", {{ReplayDiameterWord, "G7"}}, true},
        // Silent.
        {"GRBL_mm", true, false, "G21 G17 G90 G90.1 G91.1\nG1 X1", {}},
        {"GRBL_mm", true, false, "(G20 G91)\nG1 X1 (G20)", {}},
        {"GRBL_inch", false, false, "G20 G90\nG1 X1", {}},
        {"GRBL_mm", true, true, "G91\nG1 X1", {}},
        {"XIL_mm", true, false, "N10 G71 G20 G90\nN20 G1 X1", {}},
        {"HEI_mm", true, false, "0 BEGIN PGM P.H MM\n1 L X1 Y1 F100\n2 END PGM P.H MM", {}},
        // ";" comments in the ISO-like dialects.
        {"GRBL_mm", true, false, "G90\nG1 X1\n; G91 would be wrong here", {}},
        {"Mach2-3_inch", false, false, "G20 G90\nG1 X1 ; not G21 nor G91", {}},
        {"Laser_GRBL_mm", true, false, "G21;G20\nG1 X1", {}},
        {"Lathe_ISO_mm", true, false, "N10 G18 G7 ; G8 G20\nN20 G1 X10 Z-1", {}},
        {"Lathe_ISO_mm", true, false, "N10 G18 G8 ; G7\nN20 G1 X10 Z-1", {}, true},
        // G7 and G8 are no modes of a mill.
        {"GRBL_mm", true, false, "G8\nG1 X1", {}},
        // After the program's end nothing runs.
        {"GRBL_mm", true, false, "G1 X1\nM30\nG20 G91 G41\n(G21)", {}},
        {"GRBL_mm", true, false, "G1 X1\n(end) M2\nG20", {}},
        {"GRBL_mm", true, false, "G1 X1\n(M2)\nG20", {{ReplayInchWord, "G20"}}},
        // Cutter compensation, after the modes.
        {"Mach2-3_mm", true, false, "G0 X0 Y0\nG41 D1 G1 X10\nG40 G1 X20\nG41 X30", {{ReplayCompensationWords, "G41"}}},
        {"GRBL_mm", true, false, "G42 X1\nG41.1 D6 X2\nG042 X3\nG42.1 X3\nG41.10 X4\nG41D1 X5",
         {{ReplayCompensationWords, "G42, G41.1, G42.1, G41"}}},
        {"Mach2-3_inch", false, false, "G041 G1 X1\nG41 X2", {{ReplayCompensationWords, "G041"}}},
        {"Mach2-3_mm", true, false, "G20 G42 X1", {{ReplayInchWord, "G20"}, {ReplayCompensationWords, "G42"}}},
        {"Laser_GRBL_mm", true, false, "G41 G1 X1 S100", {{ReplayCompensationWords, "G41"}}},
        {"Lathe_ISO_mm", true, false, "N10 G18\nN20 G42 G1 X10 Z-1", {{ReplayCompensationWords, "G42"}}},
        {"XIL_mm", true, false, "N10 G71 G17 G40 G90\nN20 G42 X1", {{ReplayCompensationWords, "G42"}}},
        // The HEI post's own words.
        {"HEI_mm", true, false, "0 BEGIN PGM P.H MM\n1 L X1 Y1 RL F100\n2 L X2 R0\n3 L X3 RR\n4 L X4 RL",
         {{ReplayCompensationWords, "RL, RR"}}},
        // Silent: cancelled, in comments, codes next to them.
        {"Mach2-3_mm", true, false, "G40 G1 X1\n(G41 D1)\nG1 X2 ; G42", {}},
        {"Mach2-3_mm", true, false, "G1 X1\nG4 P0.41\nG43 H1 X2\nG1 X41", {}},
        {"HEI_mm", true, false, "0 BEGIN PGM P.H MM\n1 L X1 Y1 R0 F100\n2 ;RL RR\n3 L X2", {}},
    };
    for (const bool step : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(step ? "step " : "play ") + c.Post + ": " + c.Text);
            Sim.EndTextSimulation(); // the drawing of the case before goes
            UsePost(c.Post, c.Millimetres);
            GCodeWriter().IncrementalMode = c.Incremental;
            if (c.RadiusLathe)
                GCodeWriter().XDiameterMode = false;
            Text.Lines = Lines(c.Text);
            Notifier.Clear();
            StripsAtMessage.clear();
            if (step)
                StepAll();
            else
                Sim.PlayText(Text);
            EXPECT_FALSE(Strips().empty()) << "the text was drawn";
            if (c.Notes.empty()) {
                EXPECT_TRUE(Notifier.Messages().empty()) << Texts().front();
                continue;
            }
            std::string expected;
            for (const auto& [key, word] : c.Notes)
                expected += (expected.empty() ? "" : "\r\n") + LangFormat(LangText(key), {word});
            ASSERT_EQ(Texts(), std::vector<std::string>{expected});
            EXPECT_EQ(StripsAtMessage, std::vector<size_t>{0}) << "told after drawing";
        }
    }
    // Once a run: a stopped play goes on without telling again.
    UsePost("GRBL_mm");
    Text.Lines = {"G20", "G0 X1 Y1", "G1 X2", "G1 X3"};
    Notifier.Clear();
    Clock.OnPump = [this] {
        if (Sim.TextLineIndex() == 2)
            Sim.Stop();
    };
    Sim.PlayText(Text);
    Clock.OnPump = nullptr;
    Sim.PlayText(Text);
    EXPECT_EQ(Notifier.Messages().size(), 1u);
}

// Through the replay as the editor runs it, in the ISO-like posts: a ";"
// comment is no code, and a line holding only a comment is never told of;
// a line with what moves the machine but the reader does not read (polar
// words, a repeat count, a letter without its number, a number cut short)
// is told of. The drawing stays where the machine goes: no node beyond the
// reach of the program's own moves, as the test reads them.
TEST_F(TextReplayNotes, CommentsAreSilentAndWordsItDoesNotReadAreTold)
{
    using namespace std::string_literals;
    struct TCase {
        const char* Post;
        bool Millimetres;
        std::vector<std::string> Lines;
        int Skipped;      // lines told of
        int FirstSkipped; // 1-based; 0 for none
        double Reach;     // the largest |X| or |Y| of a node drawn
    };
    const std::vector<std::string> lift = {"G0 X20 Y10 Z5", "G1 Z-1 F100", "G0 Z5 ; lift, next X40", "G0 X0 Y0"};
    const TCase cases[] = {
        {"GRBL_mm", true, lift, 0, 0, 20},
        {"Mach2-3_inch", false, lift, 0, 0, 20},
        {"Laser_GRBL_mm", true, lift, 0, 0, 20},
        {"GRBL_mm", true, {"; [RS274NGC]", "; G91 would be wrong here", "G0 X20 Y10 Z5", "(#1) ; X40 @5"}, 0, 0, 20},
        // The lathe: the vertex is (Z, X / 2).
        {"Lathe_ISO_mm", true, {"N10 G0 X40 Z5", "N20 G1 Z-1 F0.1 ; back to X80"}, 0, 0, 20},
        // Polar words.
        {"GRBL_mm", true, {"G0 X20 Y10 Z5", "G1 @10 ^45 F100", "G1 ^30"}, 2, 2, 20},
        // A repeat count on a cycle and on a move.
        {"Mach2-3_mm", true, {"G0 X0 Y0 Z5", "G81 X10 Y10 Z-3 R2 L5", "X20 L2", "G80"}, 2, 2, 20},
        {"Laser_GRBL_mm", true, {"G0 X0 Y0", "G1 X10 Y10 F100 L3"}, 1, 2, 10},
        // A letter without its number or with one cut short: the reader
        // keeps the last value, the machine would not.
        {"GRBL_mm", true, {"G0 X20 Y10 Z5", "G1 XY5 F100", "G1 XF100 Y5", "G1 Xabc Y5", "G1 Xinf Y5"}, 4, 2, 20},
        {"GRBL_mm", true, {"G0 X20 Y10 Z5", "G1 X1\0" "0 Y10 F100"s}, 1, 2, 20},
        {"Mach2-3_inch", false, {"G0 X20 Y10 Z5", "G1 X1\0" "5 Y10 F10"s}, 1, 2, 20},
        {"Lathe_ISO_mm", true, {"N10 G0 X40 Z5", "N20 G1 XZ-1 F0.1"}, 1, 2, 20},
        // Kept as they were: no number at all, numbers that do not read.
        {"GRBL_mm", true, {"G0 X20 Y10 Z5", "G1 X Y5", "G1 X--", "G1 X1.2.3"}, 3, 2, 20},
    };
    for (const bool step : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(step ? "step " : "play ") + c.Post + ": " + c.Lines[1]);
            Sim.EndTextSimulation();
            UsePost(c.Post, c.Millimetres);
            Text.Lines = c.Lines;
            Notifier.Clear();
            if (step)
                StepAll();
            else
                Sim.PlayText(Text);
            const auto strips = Strips();
            EXPECT_FALSE(strips.empty()) << "the text was drawn";
            for (const TSceneLines& strip : strips)
                for (const TVector3D& p : strip.Nodes) {
                    EXPECT_LE(std::fabs(p.X), c.Reach + 1e-9);
                    EXPECT_LE(std::fabs(p.Y), c.Reach + 1e-9);
                }
            if (c.Skipped == 0) {
                EXPECT_TRUE(Notifier.Messages().empty()) << Texts().front();
                continue;
            }
            const auto first = static_cast<size_t>(c.FirstSkipped - 1);
            EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(c.Skipped, c.FirstSkipped, c.Lines[first])});
        }
    }
}

// A line with a motion or coordinate-system code the replay does not follow,
// or with an axis word under such a motion, is told of and draws nothing:
// no node at a point its words name (the machine's target, or its place in
// another coordinate system), the previous motion not carried on with it,
// and the next move drawn from where the tool was last drawn.
TEST_F(TextReplayNotes, CodesItDoesNotFollowAreToldAndDrawNothing)
{
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
        int Skipped;
        int FirstSkipped;             // 1-based
        std::vector<TVector3D> Never; // no node here
        TVector3D End;                // where the drawing ends
    };
    const TCase cases[] = {
        {"probing", {"G0 X10 Y5 Z2", "G38.2 Z-5 F50", "Z-6", "G0 Z5"}, 2, 2, {{10, 5, -5}, {10, 5, -6}}, {10, 5, 5}},
        {"rigid tapping",
         {"G0 X0 Y0 Z5", "G33.1 X10 Y10 Z-8 K1.25", "G0 Z5", "G0 X20 Y0", "G33.1 Z-8 K1.25", "G0 X30"},
         2,
         2,
         {{10, 10, -8}, {10, 10, 5}, {20, 0, -8}},
         {30, 0, 5}},
        {"boring", {"G0 X0 Y0 Z5", "G89 X10 Y0 Z-5 R2 P1", "X20", "G80", "G0 X30"}, 2, 2,
         {{10, 0, -5}, {10, 0, 2}, {20, 0, -5}, {20, 0, 5}}, {30, 0, 5}},
        {"an unknown code", {"G1 X10 Y0 Z-1 F100", "G100 X20", "G1 Y5"}, 1, 2, {{20, 0, -1}}, {10, 5, -1}},
        {"a new origin after a feed", {"G1 X10 Y4 Z-1 F100", "G92 X0 Y0", "G1 X12"}, 1, 2, {{0, 0, -1}}, {12, 4, -1}},
        {"offsets", {"G0 X5 Y5 Z2", "G10 L20 P1 X0 Y0", "G52 X8", "G0 X20"}, 2, 2, {{0, 0, 2}, {8, 5, 2}}, {20, 5, 2}},
        {"machine coordinates", {"G0 X10 Y10 Z2", "G53 G0 Z0", "G53 X0 Y0", "G1 Z-1 F100"}, 2, 2,
         {{10, 10, 0}, {0, 0, 2}}, {10, 10, -1}},
    };
    for (const bool step : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(step ? "step " : "play ") + c.Name);
            Sim.EndTextSimulation();
            UsePost("GRBL_mm");
            Text.Lines = c.Lines;
            Notifier.Clear();
            if (step)
                StepAll();
            else
                Sim.PlayText(Text);
            const auto first = static_cast<size_t>(c.FirstSkipped - 1);
            EXPECT_EQ(Texts(), std::vector<std::string>{SkippedNotice(c.Skipped, c.FirstSkipped, c.Lines[first])});
            const auto strips = Strips();
            EXPECT_FALSE(strips.empty());
            for (const TSceneLines& strip : strips)
                for (const TVector3D& p : strip.Nodes)
                    for (const TVector3D& never : c.Never)
                        EXPECT_GT(std::hypot(p.X - never.X, p.Y - never.Y, p.Z - never.Z), 1e-9)
                            << p.X << " " << p.Y << " " << p.Z;
            const TVector3D end = Sim.LastPosition().EndPoint;
            EXPECT_EQ(end.X, c.End.X);
            EXPECT_EQ(end.Y, c.End.Y);
            EXPECT_EQ(end.Z, c.End.Z);
        }
    }
}

// A contour the program posts with cutter compensation on, through a post
// that writes its compensation words, names them before it is drawn; with
// compensation off, or through a post that writes none (the shipped one),
// the program replays without a word.
TEST_F(TextReplayNotes, PostedCompensationIsNamedBeforeItIsDrawn)
{
    struct TCase {
        bool Compensation;
        bool PostWritesIt;
        const char* Word; // named; nullptr for silence
    };
    const TCase cases[] = {{true, true, "G42"}, {false, true, nullptr}, {true, false, nullptr}};
    TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Compensation ? "on" : "off") + (c.PostWritesIt ? ", written" : ", not written"));
        TIniFile ini(PostFileName(KB_DATA_SOURCE_DIR, "Mach2-3_mm"));
        if (c.PostWritesIt) {
            ini.WriteString("BeforeFirstFeedMove", "1", "[n][ccomp] D1");
            ini.WriteString("AfterLastFeedMove", "1", "[n][ccomp_cancel]");
        }
        GCodeWriter().LoadFromIni(ini, "Mach2-3_mm", true);

        auto op = MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.CompSide = -1;
        p.EmitG41G42 = c.Compensation;
        p.RoughCount = 1;
        p.ZDepth = -2;
        p.PassDepth = 2;
        op->Chains.AddChain(Square(0, 0, 20));
        TRecordingWorkMonitor monitor;
        ASSERT_TRUE(CalculateOperation2D(*op, &monitor));
        TOpManager manager;
        manager.AddOperation(std::move(op));
        GCodeWriter().SetFileName(dir.File("part.nc"));
        WriteProgram(manager, false);
        const std::string program = ReadFileText(dir.File("part.nc"));
        EXPECT_EQ(program.find("G42") != std::string::npos, c.Word != nullptr) << program;

        Sim.EndTextSimulation();
        Sim.PrepareText();
        Text.Lines = Lines(program);
        Notifier.Clear();
        StripsAtMessage.clear();
        Sim.PlayText(Text);
        EXPECT_EQ(Sim.TextLineIndex(), 0) << "played to the end";
        EXPECT_FALSE(Strips().empty());
        if (!c.Word) {
            EXPECT_TRUE(Notifier.Messages().empty()) << Texts().front();
            continue;
        }
        EXPECT_EQ(Texts(),
                  std::vector<std::string>{LangFormat(LangText(LangKeys::String::ReplayCompensationWords), {c.Word})});
        EXPECT_EQ(StripsAtMessage, std::vector<size_t>{0}) << "told after drawing";
    }
}

// Every program the shipped posts write, as the fixtures keep them, replays
// without a word: the posted programs, their frames and the post tests.
TEST_F(TextReplayNotes, EveryPostedProgramReplaysSilently)
{
    struct TFolder {
        const char* Name;
        bool WrittenInMillimetres; // false: in the unit of the post
    };
    const TFolder folders[] = {{"program", false}, {"frame", false}, {"posttest", true}};
    for (const TFolder& folder : folders) {
        int played = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(KB_FIXTURES_DIR) / "nc" / folder.Name)) {
            const std::string stem = entry.path().stem().string();
            const TGoldenPost* post = nullptr;
            for (const TGoldenPost& p : kGoldenPosts)
                if (stem == p.Name || stem.rfind(std::string(p.Name) + "-", 0) == 0)
                    post = &p;
            if (!post)
                continue;
            SCOPED_TRACE(entry.path().string());
            UsePost(post->Name, folder.WrittenInMillimetres || post->Millimetres);
            Text.Lines = Lines(ReadFileText(entry.path().string()));
            ASSERT_GT(Text.Lines.size(), 3u);
            Notifier.Clear();
            Sim.PlayText(Text);
            EXPECT_EQ(Sim.TextLineIndex(), 0) << "played to the end";
            EXPECT_TRUE(Notifier.Messages().empty()) << Texts().front();
            ++played;
        }
        EXPECT_GT(played, 0) << folder.Name;
    }
}

} // namespace replaynotes
} // namespace kbtest
