/*
 * Tests the G-code writer: expanding post template lines, escaping user texts inside comments,
 * spindle codes per tool kind, number, feed, arc and block words, modal memory, the program frame
 * (begin, tool change, end), saving and the tables of variable names. Each test builds a fresh
 * writer from a post text with LoadedWriter, often gives it a TTestOperation as its current
 * operation, and compares the strings or program lines it produces. The Writer fixture supplies a
 * temporary directory and a config rooted in it.
 */
#include "nc/writer/ScriveGCode.h"

#include "core/settings/AppConfig.h"
#include "platform/AsciiText.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kbtest::LoadedWriter;
using kbtest::TTestOperation;

// Settings in millimetres for the coordinate texts ([tool_info], [tr]).
class Writer : public ::testing::Test {
protected:
    // m_Config is built from m_Dir's path in the initialiser list, which works only because m_Dir
    // is declared first; members initialise in declaration order.
    Writer() : m_Config(m_Dir.Path().string()) { m_Config.SetUnit(true); }

    kbtest::TTempDir m_Dir;
    TAppConfig m_Config;
};

// Block numbers on with prefix N, starting at 10 and stepping by 10, so the first numbered line
// reads N10 and the next N20.
const char* const kNumbered = "[Block Numbering]\nOutputSeq=1\nPref=N\nSeqStart=10\nSeqInc=10\n";

// Template lines expanded as a section at (0, 0, 0), as the first lines of a
// program; every expected line exact, blanks counted.
TEST_F(Writer, ExpandsTemplateLines)
{
    // GasOn defaults to false, so only the "gas on" case sets it; the other fields are the post
    // text, the template lines and the exact lines expected.
    const struct {
        const char* Name;
        std::string Pst;
        TPstLines Lines;
        TPstLines Expected;
        bool GasOn = false;
    } cases[] = {
        {"numbered", kNumbered, {"[n][gcode][x][y]"}, {"N10 G0 X0.000 Y0.000"}},
        {"numbered, trailing zeros off", std::string(kNumbered) + "[Default]\nDelZero=1\n", {"[n][gcode][x][y]"},
         {"N10 G0 X0. Y0."}},
        {"not numbered", "", {"[n][gcode][x][y]"}, {"G0 X0.000 Y0.000"}},
        {"an empty line takes no number", kNumbered, {"[n][coolant_on]", "[n]M30"}, {"N10 M30"}},
        {"separator after a comment opener only", "", {"([postname])", "(PROGRAM [postname])"},
         {"(MILL)", "(PROGRAM  MILL)"}},
        {"gas off drops the rest", "", {"[if_gason][gas_value]", "M7 [if_gason] M8"}, {"M7 "}},
        {"gas on", "", {"[if_gason][gas_value]", "M7 [if_gason] M8"}, {"P2.5", "M7  M8"}, true},
        {"other names are written as themselves", "", {"[G90]", "[X]", "G0 [x]", "[]M5"}, {"G90", "X0.000", "G0  X0.000", "M5"}},
        {"[n] to the front, [N] in place", kNumbered, {"[gcode][N]", "M3[n]", " M5[n]"}, {"G0 N10", "N20 M3", "N30 M5"}},
        {"no pair of brackets: copied", "", {"G0 [x", "[x] [y", "a]b[x]", "[x"}, {"G0 [x", "X0.000 [y", "a]b[x]", "[x"}},
        {"a name before a lone ]", "", {"M0 x]"}, {"M0 x"}},
        {"modal axis words", "[Default]\nXYZModal=1\n", {"[x]", "[x][y]", "[f_xrapid]"}, {"X0.000", "Y0.000", "X0.000"}},
        {"modal feed", "", {"[feed]", "[feed]", "[feedplunge]"}, {"F100.0", "F50.0"}},
        {"feeds keep their zeros", "[Default]\nDelZero=1\n", {"[feed]"}, {"F100.0"}},
        {"tool format 1.2", "[Tool]\nFormat=1.2\n", {"[tool] M6", "[offlen]"}, {"T01 M6", "H1"}},
        {"tool texts", "", {"[tool_info]", "M0([toolname])", "[tr] [speed]"}, {"(TLDIA=6)", "M0(ENDMILL)", "6  S12000"}},
        {"rapid moves", "[Default]\nGModal=1\n", {"[gcode][zrapid]", "[rapid_xy]", "[gcode]"},
         {"G0 Z5.000", "X0.000 Y0.000", "G1"}},
        {"program names", "", {"[postname] [progname] [progn] [mm_inch][units]"}, {"MILL  PART.NC  O0001  MM"}},
        {"cycle words", "", {"[g98g99][depth][ref_height][peck_increment][pitch]"}, {"G99 Z-1.000 R5.000 Q0.500 F1.250"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new writer per case, so modal memory and block numbers never carry over from one case
        // to the next.
        TScriveGCode w = LoadedWriter(c.Pst);
        // The file name part.nc is what [progname] later writes as PART.NC.
        w.SetFileName((m_Dir.Path() / "part.nc").string());
        TTestOperation op;
        op.Tool->GasOn = c.GasOn;
        // The gas value 2.5 is what the "gas on" case writes as P2.5.
        op.Tool->GasValue = 2.5f;
        w.SetCurrentOperation(&op);
        // Resetting the output state and marking the first move puts the writer where it stands
        // when a program starts, so [x] and [y] are written even when modal.
        w.ResetOutputState();
        w.FirstMove = true;
        TPstLines out;
        // The section is expanded at a vertex at the origin, which is why every axis word reads
        // 0.000.
        w.ExpandSection(out, c.Lines, true, TAVertice3d::Create());
        EXPECT_EQ(out, c.Expected);
    }
}

// No text of the user's (tool name, operation comment, program and post
// file names) can close the comment it is written into or open another:
// every character that starts a delimiter, and every line break, becomes a
// blank. A delimiter that starts with a blank, or is longer than one
// character, is found as well; an empty delimiter marks nothing.
TEST_F(Writer, UserTextsCannotOpenOrCloseTheirComment)
{
    // Each Text serves at once as the tool name, the operation comment and the program and post
    // file names; Pst only changes the comment delimiters.
    const struct {
        std::string Pst;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"", "Pocket T2 D4 () pocket", "Pocket T2 D4    pocket"},
        {"", "flat (6mm) cutter", "flat  6mm  cutter"},
        {"", "two\r\nlines", "two  lines"},
        {"[Default]\nStartComment=\" (\"\nEndComment=)\n", "a (b) c", "a (b  c"},
        {"[Default]\nStartComment=((\nEndComment=\n", "a(((b", "a  (b"},
        {"[Default]\nStartComment=;\nEndComment=\n", "x;y\nG0 Z-9", "x y G0 Z-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The text is also handed to LoadedWriter, and [postname] reads it back upper-cased below.
        TScriveGCode w = LoadedWriter(c.Pst, c.Text);
        w.SetFileName((m_Dir.Path() / c.Text).string());
        TTestOperation op;
        op.Tool->ToolName = c.Text;
        op.Text = c.Text;
        w.SetCurrentOperation(&op);
        // The tool, program and post names come out upper-cased, while op_comment keeps its case
        // and is wrapped in the writer's own delimiters.
        const std::string upper = AsciiUpperCopy(c.Expected);
        EXPECT_EQ(w.VariableValue("toolname"), upper);
        EXPECT_EQ(w.VariableValue("op_comment"), w.StartComment + c.Expected + w.EndComment);
        EXPECT_EQ(w.VariableValue("progname"), upper);
        EXPECT_EQ(w.VariableValue("postname"), upper);
    }
}

TEST_F(Writer, SpindleOnFollowsTheToolsChoice)
{
    // One writer serves every case; each SetCurrentOperation makes SPINDLE_ON follow the new
    // tool's kind and choice.
    TScriveGCode w = LoadedWriter("");
    const struct {
        // Captureless lambdas convert to this plain function pointer, so each case can build a new
        // tool of its own class.
        std::unique_ptr<TDatiUtBase> (*Make)();
        int32_t Choice;
        const char* Code;
    } cases[] = {
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtFresa); }, 0, "M3"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtFresa); }, 1, "M4"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtFresa); }, 2, ""},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtTornio); }, 0, ""},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtTornio); }, 1, "M3"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtTornio); }, 2, "M3"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtTornio); }, 3, "M4"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiUtTornio); }, 4, "M4"},
        {[] { return std::unique_ptr<TDatiUtBase>(new TDatiLaser); }, 0, "M3"},
    };
    for (const auto& c : cases) {
        TTestOperation op(1, c.Make());
        op.Tool->SpindleChoice = c.Choice;
        w.SetCurrentOperation(&op);
        // The tool kind and choice are printed so a failing row can be told apart.
        EXPECT_EQ(w.VariableValue("SPINDLE_ON"), c.Code) << static_cast<int>(op.Tool->Kind()) << " " << c.Choice;
    }
}

TEST_F(Writer, NumberWords)
{
    // With DelZero trailing zeros go: 12 becomes "Y12.", and -0.0001 rounds to zero and is written
    // without a sign.
    TScriveGCode w = LoadedWriter("[Default]\nDelZero=1\n");
    EXPECT_EQ(w.XWord(12.5), "X12.5");
    EXPECT_EQ(w.YWord(12), "Y12.");
    EXPECT_EQ(w.ZWord(-0.0001), "Z0.");
    // Set directly after loading; "%1.0f" writes 10 without a decimal point.
    w.AxisFormat = "%1.0f";
    EXPECT_EQ(w.IWord(10), "I10");

    // Rapid feeds: the rapid word with its separator, or nothing; the feed
    // memory stays as it was.
    w = LoadedWriter("");
    EXPECT_EQ(w.FeedWord(100), "F100.0");
    // -2 asks for a rapid feed; with no Rapid word in the post nothing is written, and the memory
    // still holds 100, so the next F100 is dropped too.
    EXPECT_EQ(w.FeedWord(-2), "");
    EXPECT_EQ(w.FeedWord(100), "");
    // Spaces=0 removes the blank that otherwise goes in front of the rapid word.
    w = LoadedWriter("[Feed]\nRapid=FMAX\n[Default]\nSpaces=0\n");
    EXPECT_EQ(w.FeedWord(-2), "FMAX");
    w = LoadedWriter("[Feed]\nRapid=FMAX\n");
    EXPECT_EQ(w.FeedWord(-2), " FMAX");

    // Incremental: each move of +10 writes its step; no step, no word.
    w = LoadedWriter("[Default]\nIncremental_mode=1\nXYZModal=1\n");
    // Starting from zero: X10 writes a step of 10, X20 another step of 10, and a second X20 is a
    // step of 0, which writes nothing.
    w.ResetOutputState();
    EXPECT_EQ(w.XWord(10), "X10.000");
    EXPECT_EQ(w.XWord(20), "X10.000");
    EXPECT_EQ(w.XWord(20), "");

    // Scales, the lathe diameter and the tool number.
    w = LoadedWriter("[X Axis]\nScale=2\nX_Mode=Diameter\n[Z Axis]\nScale=0.5\n[Tool]\nFormat=1.2\n");
    // X scale 2 turns 1 into 2.000, diameter mode doubles that to 4.000, and the Z scale 0.5 turns
    // the cycle value 3 into 1.500.
    EXPECT_EQ(w.XWord(1), "X2.000");
    EXPECT_EQ(w.LatheXWord(1), "X4.000");
    EXPECT_EQ(w.CycleWord("Q", w.AxisFormat, 3), "Q1.500");
    // Writing a tool word records the tool in LastTool.
    EXPECT_EQ(w.ToolWord(1), "T01");
    EXPECT_EQ(w.LastTool, 1);

    // Block numbers: consumed only when asked for, not wrapped at SeqMax.
    w = LoadedWriter("[Block Numbering]\nOutputSeq=1\nSeqStart=998\nSeqMax=999\n");
    // SeqMax 999 does not wrap the count: 998, 999, then 1000.
    EXPECT_EQ(w.BlockNumber(), "N998");
    EXPECT_EQ(w.BlockNumber(), "N999");
    EXPECT_EQ(w.BlockNumber(), "N1000");
}

// The same feed again follows a format changed in between, and the modal
// memory still decides whether it is written.
TEST_F(Writer, ARepeatedFeedFollowsItsFormat)
{
    // FModal=0 writes the same feed every time.
    TScriveGCode w = LoadedWriter("[Default]\nFModal=0\n");
    EXPECT_EQ(w.FeedWord(100), "F100.0");
    EXPECT_EQ(w.FeedWord(100), "F100.0");
    w.FeedFormat = "%1.2f";
    EXPECT_EQ(w.FeedWord(100), "F100.00");
    // An integer conversion cannot format the double feed, so the writer throws EPstFormatError.
    w.FeedFormat = "%1.2d";
    EXPECT_THROW(w.FeedWord(100), EPstFormatError);
    w.FeedFormat = "%1.0f";
    // Turned modal, the first F100 is written and the repeat is not, until ResetModal clears the
    // memory.
    w.FModal = true;
    EXPECT_EQ(w.FeedWord(100), "F100");
    EXPECT_EQ(w.FeedWord(100), "");
    w.ResetModal();
    EXPECT_EQ(w.FeedWord(100), "F100");
}

TEST_F(Writer, ModalMemoryAndItsReset)
{
    // Only the Tool_change section is given, so BeginProgram adds no lines and X5.000 is the first
    // line.
    TScriveGCode w = LoadedWriter("[Default]\nXYZModal=1\nGModal=1\n[Tool_change]\n1=[tool]\n2=[gcode][x]\n");
    TTestOperation first(1), second(2);
    first.AddCurve({{5, 0, 0}});
    second.AddCurve({{5, 0, 0}});
    ASSERT_TRUE(w.BeginProgram(first));
    w.AddLine(w.XWord(5));
    w.AddLine(w.XWord(5)); // same X: nothing
    // Tool 2 differs from tool 1, so the section is written; its modal reset makes G0 and X5.000
    // appear again.
    w.ToolChange(second);  // modal reset: the X word again
    EXPECT_EQ(w.ProgramLines, (TPstLines{"X5.000", "T2", "G0 X5.000"}));
    // G0 was the last motion code, so with GModal a rapid repeats nothing while a linear move
    // writes G1.
    EXPECT_EQ(w.GCodeWord(gcRapid), "");
    EXPECT_EQ(w.GCodeWord(gcLinear), "G1");
}

TEST_F(Writer, ArcWords)
{
    TScriveGCode w = LoadedWriter("[ArcDef]\nArcCenter=2\n");
    w.LastPosition = TAVertice3d::CreateAt({10, 0, 0});
    const TAVertice3d quarter = TAVertice3d::CreateFull(1, {0, 10, 0}, {0, 0, 0}, 0);
    EXPECT_EQ(w.ArcWords(quarter), "I-10.000 J0.000");
    w.ArcOutput = 2;
    EXPECT_EQ(w.ArcWords(quarter), "R10.000");
    // The opposite direction between the same points is the three-quarter arc, written with a
    // negative R.
    EXPECT_EQ(w.ArcWords(TAVertice3d::CreateFull(-1, {0, 10, 0}, {0, 0, 0}, 0)), "R-10.000"); // three quarters
    // A plain vertex is no arc and gets no arc words.
    EXPECT_EQ(w.ArcWords(TAVertice3d::CreateAt({1, 1, 0})), "");
}

// --- Program frame ---

TEST_F(Writer, BeginProgramNeedsAVertex)
{
    TScriveGCode w = LoadedWriter("[Start_of_file]\n1=[x][y]\n");
    // The old lines are cleared even when the program cannot begin, as LastLineIndex of -1 shows.
    w.ProgramLines = {"old program"};
    TTestOperation none;
    EXPECT_FALSE(w.BeginProgram(none));
    TTestOperation emptyCurves;
    emptyCurves.AddCurve({}).AddCurve({});
    EXPECT_FALSE(w.BeginProgram(emptyCurves));
    EXPECT_EQ(w.LastLineIndex(), -1);

    TTestOperation firstEmpty;
    // The empty first curve is skipped; [x][y] take the first vertex (3, 4) of the second curve.
    firstEmpty.AddCurve({}).AddCurve({{3, 4, -1}, {5, 4, -1}});
    EXPECT_TRUE(w.BeginProgram(firstEmpty));
    EXPECT_EQ(w.ProgramLines, (TPstLines{"X3.000 Y4.000"}));
    // LastTool comes from the operation although no [tool] was written.
    EXPECT_EQ(w.LastTool, 1);
}

TEST_F(Writer, ToolChangeOnlyForANewToolAndRepeatedWithoutTool)
{
    const struct {
        const char* ToolChange;
        TPstLines Expected;
    } cases[] = {
        {"1=[tool] M6\n", {"T2 M6", "T1 M6"}},
        {"1=M0\n", {"M0", "M0"}}, // [tool] never written: LastTool stays 1
    };
    for (const auto& c : cases) {
        TScriveGCode w = LoadedWriter(std::string("[Tool_change]\n") + c.ToolChange);
        // With the tool word: t1again matches LastTool 1 and writes nothing, t2 writes T2 M6,
        // t2again nothing, and back writes T1 M6.
        TTestOperation t1(1), t1again(1), t2(2), t2again(2), back(1);
        t1.AddCurve({{0, 0, 0}});
        ASSERT_TRUE(w.BeginProgram(t1));
        for (const TTestOperation* op : {&t1again, &t2, &t2again, &back})
            w.ToolChange(*op);
        EXPECT_EQ(w.ProgramLines, c.Expected) << c.ToolChange;
    }
}

TEST_F(Writer, EndProgramAtTheOriginWithoutToolpath)
{
    TScriveGCode w = LoadedWriter("[End_of_file]\n1=[x][y]\n2=M30\n");
    TTestOperation first, last;
    first.AddCurve({{7, 8, 0}});
    ASSERT_TRUE(w.BeginProgram(first));
    w.EndProgram(last);
    // The last operation has no toolpath, so End_of_file moves to the origin.
    EXPECT_EQ(w.ProgramLines, (TPstLines{"X0.000 Y0.000", "M30"}));
    // EndProgram appends rather than restarts: ending with first adds its vertex (7, 8) at index 2
    // and another M30.
    w.EndProgram(first);
    EXPECT_EQ(w.ProgramLines.back(), "M30");
    EXPECT_EQ(w.ProgramLines[2], "X7.000 Y8.000");
}

TEST_F(Writer, SavesCrLfLinesAndKeepsTheOldFileOnFailure)
{
    TScriveGCode w = LoadedWriter("");
    w.AddLine("G0 X1");
    w.AddLine("");
    w.AddLine("M30");
    const std::string file = m_Dir.File("out.nc");
    w.SetFileName(file);
    w.SaveProgram();
    // The empty line is dropped and each line ends in CRLF.
    EXPECT_EQ(kbtest::ReadFileText(file), "G0 X1\r\nM30\r\n");
    EXPECT_EQ(w.OutputFileName(), file);

    // The program on disk is read-only: the error reaches the caller and
    // the program written before is whole.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    w.AddLine("M2");
    EXPECT_THROW(w.SaveProgram(), EGCodeSaveError);
    // Write permission is restored only after the failed save has been checked.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(kbtest::ReadFileText(file), "G0 X1\r\nM30\r\n");

    // An empty file name fails the same way.
    w.SetFileName("");
    EXPECT_THROW(w.SaveProgram(), EGCodeSaveError);
}

// A line that cannot be expanded (no operation to read, a format set after
// loading that cannot be applied) is written as nothing; the others go on.
TEST_F(Writer, FailingLinesWriteNothing)
{
    TScriveGCode w = LoadedWriter("");
    TPstLines out;
    // [tool] and [if_gason] need an operation and there is none, so those lines vanish while M30
    // stays.
    w.ExpandSection(out, {"[tool]", "M30", "[if_gason]M7"}, true, TAVertice3d::Create());
    EXPECT_EQ(out, (TPstLines{"M30"}));
    // "%s" cannot format a number, so a line with an axis word fails, while a line without one is
    // unaffected.
    w.AxisFormat = "%s";
    EXPECT_EQ(w.ExpandLine("G0 [x]"), "");
    EXPECT_EQ(w.ExpandLine("G0"), "G0");
}

TEST(WriterTables, VariableNamesAndHelp)
{
    EXPECT_EQ(TScriveGCode::VariableIndex("N"), 0);
    // Index 0 is N and the last index G98G99; z is no variable.
    EXPECT_EQ(TScriveGCode::VariableIndex("G98G99"), TScriveGCode::kVariableCount - 1);
    EXPECT_EQ(TScriveGCode::VariableIndex("z"), std::nullopt);
    // Every help line names a variable, but for [z] and [a].
    for (const char* help : TScriveGCode::VariableHelp) {
        const std::string line = help;
        // Takes the name between the help line's opening '[' and its first ']'.
        const std::string name = line.substr(1, line.find(']') - 1);
        EXPECT_TRUE(TScriveGCode::VariableIndex(name) || name == "z" || name == "a") << line;
    }
}

} // namespace
