/*
 * Tests the loader of post-processor description files (".pst" ini files) and the number
 * formatting its programs use. The PostFolder fixture builds a temporary configuration folder with
 * a "pst" subfolder and a configuration that names the post; Load writes "test.pst" there, sets
 * the unit and calls LoadPst, which reads the post the configuration names. The tests check every
 * field read, the defaults, the notices for files that were not read or hold no post, and the
 * calls to the tool window's view around a load. FormatPstFloat, FormatPstInteger and
 * TPstFloatFormat are checked against a reference rounding worked out from each double's exact
 * decimal value. The ShippedPosts tests read the real posts and comment file under
 * KB_DATA_SOURCE_DIR.
 */
#include "nc/post/PostProcessor.h"

#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "platform/IniFile.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A configuration folder with a "pst" folder and settings published for the test.
class PostFolder : public ::testing::Test {
protected:
    // m_Config is built from m_Dir's path, which works only because m_Dir is declared first and so
    // is constructed first; reordering the two members would hand the configuration a folder not
    // yet made.
    PostFolder() : m_Config(m_Dir.Path().string())
    {
        // The posts folder must exist before WritePst, which writes into it without creating it.
        std::filesystem::create_directories(m_Dir.Path() / "pst");
        // Load always writes "test.pst", so the configuration names post "test" here; tests that
        // use other files call SetPst themselves.
        m_Config.SetPst("test");
    }
    void WritePst(const std::string& name, const std::string& text)
    {
        kbtest::WriteFileText((m_Dir.Path() / "pst" / name).string(), text);
    }
    // Each call overwrites the same "test.pst", so only the last text given is read. The unit is
    // set before loading because it decides whether the MM_ or the INCH_ keys of [Units] are read.
    TPostProcessor Load(const std::string& text, bool millimetres = true)
    {
        WritePst("test.pst", text);
        m_Config.Unit = millimetres;
        TPostProcessor post;
        // LoadPst takes the configuration folder, not the "pst" folder below it.
        post.LoadPst(m_Dir.Path().string());
        return post;
    }

    kbtest::TTempDir m_Dir;
    TAppConfig m_Config;
};

// Every key of the format, none at its default, CR LF line ends and blanks
// around keys and values as a hand-edited file has them.
const char* const kFullPst =
    "[Default]\r\n"
    "PstVersion=3\r\nXYZModal=1\r\nGModal=1\r\nG0Modal=0\r\nFModal=0\r\nDelZero=1\r\n"
    "Incremental_mode=1\r\nOmit_Z=1\r\nLPJ_Post=1\r\nSpaces=0\r\nFile_extension=TAP\r\n"
    "StartComment=;\r\nEndComment=!\r\nMaxLinesSection=3\r\nDialect=XIL\r\n"
    "[Block Numbering]\r\nOutputSeq=1\r\nPref=O\r\nSeqStart=10\r\nSeqInc=5\r\nSeqMax=0x100\r\n"
    "[Units]\r\nMM_FormatAxis=1.2\r\nMM_FormatF=1.0\r\nMM_GCode=G21\r\nMM_FormatDwell=1.3\r\n"
    "[X Axis]\r\nPref=U\r\nScale=2.5\r\nX_Mode=Diameter\r\n"
    "[Y Axis]\r\nPref=V\r\nScale=-1\r\n"
    "[Z Axis]\r\nPref=W\r\nScale=0.5\r\n"
    "[Rotary Axis]\r\nPref=A\r\nFormat=1.1\r\n"
    "[ArcDef]\r\nIPref=P\r\nJPref=Q\r\nKPref=E\r\nRPref=U\r\nXYModal=0\r\nArcOutput=2\r\nArcCenter=3\r\n"
    "[Tool]\r\nPref=TT\r\nFormat=1.2\r\nTofflen=L\r\n"
    "[Feed]\r\nPref=FF\r\nRapid=FMAX\r\nRapidFeedrate=5000.5\r\n"
    "[Dwell]\r\nPref=D\r\n[Gas]\r\nValuePref=GV\r\nDelayPref=GD\r\n"
    "[Power]\r\nPower1Pref=S1\r\nPower2Pref=S2\r\n"
    "[MCode]\r\nSpindleCW=M03\r\nSpindleCCW=M04\r\nSpindleOff=M05\r\nCoolantOn=M07\r\n"
    "CoolantOff=M09\r\nSpindleCWCoolOn=M103\r\nSpindleCCWCoolOn=M104\r\n"
    "[GCode]\r\nRapid=G00\r\nLinear=G01\r\nCircular_CW=G02\r\nCircular_CCW=G03\r\n"
    "XILSuffix_CW=CW\r\nXILSuffix_CCW=CCW\r\n"
    "[ShopBot]\r\nSBO_XYPref=J2\r\nSBO_XYZPref=J3\r\n"
    "[CComp]\r\nLeft=G141\r\nRight=G142\r\nNone=G140\r\nOffset=DD\r\n"
    "[Post Comment]\r\n1=First line\r\n2=Second line\r\n"
    "[Start_of_file]\r\n 1 = [n][postname] \r\n2=[mm_inch]\r\n"
    "[Tool_change]\r\n1=[tool] M6\r\n"
    "[End_of_file]\r\n1=M30\r\n"
    "[BeforeLaserRapidMove]\r\n1=L0\r\n[FirstLaserEngDotMove]\r\n1=L1\r\n[LaserEngDotMove]\r\n1=L2\r\n"
    "[FirstLaserEngDotGreyMove]\r\n1=L3\r\n[LaserEngDotGreyMove]\r\n1=L4\r\n"
    "[LaserEngGreyFeedMove]\r\n1=L5\r\n[LaserEngRapidMove]\r\n1=L6\r\n[LaserEngFeedMove]\r\n1=L7\r\n"
    "[BeforeFirstFeedMove]\r\n1=B1\r\n[AfterLastFeedMove]\r\n1=A4\r\n"
    "[Cycle]\r\nDepthPrefix=ZD\r\nRef_heightPrefix=RR\r\nRetract_heightPrefix=QR\r\n"
    "ReturnRPlane=G199\r\nReturnZPlane=G198\r\nPeck_incrementPrefix=QP\r\nPitchPrefix=FP\r\n"
    "[Cycle_1]\r\nExploded=0\r\nBeforeCycle_def=B\r\nCycle_def=D\r\nCycle_move=M\r\n"
    "Cycle_cancel=C\r\nAfterCycle_cancel=A\r\n"
    "[Cycle_3]\r\nExploded=0\r\nCycle_def=G84\r\n"
    "[HomePosition]\r\nX=12.5\r\nZ=-3\r\n";

TEST_F(PostFolder, ReadsEveryFieldOfAFile)
{
    const TPostProcessor p = Load(kFullPst);
    EXPECT_EQ(p.PostName, "test");
    EXPECT_EQ(p.PstVersion, 3);
    EXPECT_TRUE(p.OutputSeq);
    EXPECT_EQ(p.SeqPrefix, "O");
    EXPECT_EQ(p.SeqStart, 10);
    // The running block counter starts at SeqStart.
    EXPECT_EQ(p.SeqCounter, 10);
    EXPECT_EQ(p.SeqInc, 5);
    // "0x100" is read as a hexadecimal number, 256.
    EXPECT_EQ(p.SeqMax, 256); // hexadecimal
    EXPECT_EQ(p.UnitWord, "MM");
    // A format value such as "1.2" is stored as a float format "%1.2f"; the tool format becomes an
    // integer format "%1.2d" below.
    EXPECT_EQ(p.AxisFormat, "%1.2f");
    EXPECT_EQ(p.FeedFormat, "%1.0f");
    EXPECT_EQ(p.UnitGCode, "G21");
    EXPECT_EQ(p.DwellFormat, "%1.3f");
    EXPECT_EQ(p.XPref + p.YPref + p.ZPref, "UVW");
    EXPECT_DOUBLE_EQ(p.XScale, 2.5);
    EXPECT_DOUBLE_EQ(p.YScale, -1);
    EXPECT_DOUBLE_EQ(p.ZScale, 0.5);
    // ScaleActive is set because at least one axis scale differs from 1.
    EXPECT_TRUE(p.ScaleActive);
    EXPECT_TRUE(p.XDiameterMode);
    EXPECT_EQ(p.RotaryPref, "A");
    EXPECT_EQ(p.RotaryFormat, "%1.1f");
    EXPECT_EQ(p.IPref + p.JPref + p.KPref + p.RPref, "PQEU");
    EXPECT_FALSE(p.ArcXYModal);
    EXPECT_EQ(p.ArcOutput, 2);
    EXPECT_EQ(p.ArcCenter, 3);
    EXPECT_EQ(p.ToolPref, "TT");
    EXPECT_EQ(p.ToolFormat, "%1.2d");
    EXPECT_EQ(p.ToolOffsetPref, "L");
    EXPECT_EQ(p.FeedPref, "FF");
    EXPECT_EQ(p.RapidWord, "FMAX");
    EXPECT_TRUE(p.HasRapidWord);
    EXPECT_DOUBLE_EQ(p.RapidFeedrate, 5000.5);
    EXPECT_EQ(p.DwellPref, "D");
    EXPECT_EQ(p.GasValuePref + "," + p.GasDelayPref, "GV,GD");
    EXPECT_EQ(p.Power1Pref + "," + p.Power2Pref, "S1,S2");
    EXPECT_EQ(p.MCodes, (std::array<std::string, 7>{"M03", "M04", "M05", "M07", "M09", "M103", "M104"}));
    EXPECT_EQ(p.GCodes, (std::array<std::string, 4>{"G00", "G01", "G02", "G03"}));
    // GModal=1 sets all four entries, then G0Modal=0 clears the first, giving false, true, true,
    // true.
    EXPECT_EQ(p.GModal, (std::array<bool, 4>{false, true, true, true})); // G0Modal overrides GModal
    EXPECT_EQ(p.XILSuffixCW + "," + p.XILSuffixCCW, "CW,CCW");
    EXPECT_EQ(p.SBOXYPref + "," + p.SBOXYZPref, "J2,J3");
    EXPECT_TRUE(p.XYZModal);
    EXPECT_FALSE(p.FModal);
    EXPECT_TRUE(p.DelZero);
    EXPECT_TRUE(p.IncrementalMode);
    EXPECT_TRUE(p.OmitZ);
    EXPECT_TRUE(p.LPJPost);
    // Spaces=0 leaves no separator between words.
    EXPECT_EQ(p.Separator, "");
    // The extension "TAP" is stored lower case.
    EXPECT_EQ(p.FileExtension, "tap");
    EXPECT_EQ(p.StartComment + p.EndComment, ";!");
    EXPECT_EQ(p.CompLeft + "," + p.CompRight + "," + p.CompNone + "," + p.CompOffsetPref, "G141,G142,G140,DD");
    EXPECT_EQ(p.Dialect, PostDialect::XIL);
    EXPECT_EQ(p.PostComment, (TPstLines{"First line", "Second line"}));
    // The blanks around key " 1 " and value " [n][postname] " are trimmed.
    EXPECT_EQ(p.StartLines, (TPstLines{"[n][postname]", "[mm_inch]"}));
    EXPECT_EQ(p.ToolChangeLines, (TPstLines{"[tool] M6"}));
    EXPECT_EQ(p.EndLines, (TPstLines{"M30"}));
    // The eight laser sections of kFullPst, each holding "L" with its index, map in order to
    // LaserLines 0 to 7.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.LaserLines[i], (TPstLines{"L" + std::to_string(i)})) << i;
    EXPECT_EQ(p.FeedSections[fsBeforeFirstFeedMove], (TPstLines{"B1"}));
    EXPECT_EQ(p.FeedSections[fsAfterLastFeedMove], (TPstLines{"A4"}));
    // Only the two feed sections the file has are marked present.
    EXPECT_EQ(p.HasFeedSection, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(p.DepthPrefix + p.RefHeightPrefix + p.RetractHeightPrefix + p.PeckPrefix + p.PitchPrefix, "ZDRRQRQPFP");
    EXPECT_EQ(p.ReturnRPlane + p.ReturnZPlane, "G199G198");
    // [Cycle_1] fills the first template: BeforeCycle_def and Cycle_def join into the definition
    // lines, Cycle_cancel and AfterCycle_cancel into the cancel lines. [Cycle_2] is absent, so the
    // second template keeps its default, exploded and empty.
    EXPECT_FALSE(p.CycleTemplates[0].Exploded);
    EXPECT_EQ(p.CycleTemplates[0].DefinitionLines, (TPstLines{"B", "D"}));
    EXPECT_EQ(p.CycleTemplates[0].MoveLines, (TPstLines{"M"}));
    EXPECT_EQ(p.CycleTemplates[0].CancelLines, (TPstLines{"C", "A"}));
    EXPECT_TRUE(p.CycleTemplates[1].Exploded);
    EXPECT_TRUE(p.CycleTemplates[1].DefinitionLines.empty());
    EXPECT_FALSE(p.CycleTemplates[2].Exploded);
    EXPECT_EQ(p.CycleTemplates[2].DefinitionLines, (TPstLines{"G84"}));
    EXPECT_DOUBLE_EQ(p.HomeX, 12.5);
    EXPECT_DOUBLE_EQ(p.HomeZ, -3);
}

TEST_F(PostFolder, MissingFileGivesEveryDefault)
{
    // A post with no file: every field below keeps its millimetre default.
    m_Config.SetPst("no such post");
    m_Config.Unit = true;
    TPostProcessor p;
    p.LoadPst(m_Dir.Path().string());
    // The name is kept even though no file was found.
    EXPECT_EQ(p.PostName, "no such post");
    EXPECT_EQ(p.Dialect, PostDialect::ISO);
    EXPECT_EQ(p.GCodes, (std::array<std::string, 4>{"G0", "G1", "G2", "G3"}));
    EXPECT_EQ(p.GModal, (std::array<bool, 4>{}));
    EXPECT_EQ(p.MCodes, (std::array<std::string, 7>{"M3", "M4", "M5", "M8", "M9", "M13", "M14"}));
    EXPECT_FALSE(p.OutputSeq);
    EXPECT_EQ(p.SeqPrefix, "N");
    EXPECT_EQ(p.SeqStart, 1);
    EXPECT_EQ(p.SeqInc, 1);
    EXPECT_EQ(p.SeqMax, 999999);
    EXPECT_EQ(p.Separator, " ");
    EXPECT_EQ(p.FileExtension, "nc");
    EXPECT_EQ(p.PstVersion, 2);
    EXPECT_EQ(p.AxisFormat + p.FeedFormat + p.DwellFormat, "%1.3f%1.1f%1.1f");
    EXPECT_EQ(p.RotaryFormat + p.ToolFormat, "%1.3f%1.1d");
    EXPECT_EQ(p.XPref + p.YPref + p.ZPref + p.RotaryPref, "XYZC");
    EXPECT_EQ(p.IPref + p.JPref + p.KPref + p.RPref, "IJKR");
    EXPECT_TRUE(p.ArcXYModal);
    EXPECT_EQ(p.ArcOutput, 0);
    EXPECT_EQ(p.ArcCenter, 1);
    EXPECT_FALSE(p.ScaleActive);
    EXPECT_TRUE(p.FModal);
    EXPECT_FALSE(p.HasRapidWord);
    EXPECT_DOUBLE_EQ(p.RapidFeedrate, 2000.0);
    // Defaults read in order: tool T, tool offset H, feed F, dwell P.
    EXPECT_EQ(p.ToolPref + p.ToolOffsetPref + p.FeedPref + p.DwellPref, "THFP");
    EXPECT_EQ(p.GasValuePref + p.GasDelayPref + p.Power1Pref + p.Power2Pref, "PPSS");
    EXPECT_EQ(p.StartComment + p.EndComment, "()");
    EXPECT_EQ(p.CompLeft + p.CompRight + p.CompNone + p.CompOffsetPref, "G41G42G40D");
    EXPECT_EQ(p.DepthPrefix + p.RefHeightPrefix + p.RetractHeightPrefix + p.PeckPrefix + p.PitchPrefix, "ZRQQF");
    EXPECT_EQ(p.ReturnRPlane + p.ReturnZPlane, "G99G98");
    EXPECT_TRUE(p.StartLines.empty() && p.ToolChangeLines.empty() && p.EndLines.empty());
    for (const TCycleTemplate& c : p.CycleTemplates)
        EXPECT_TRUE(c.Exploded && c.DefinitionLines.empty() && c.MoveLines.empty() && c.CancelLines.empty());
    EXPECT_FALSE(p.XDiameterMode);
    EXPECT_DOUBLE_EQ(p.HomeX, 5.0);
    EXPECT_DOUBLE_EQ(p.HomeZ, 1.0);
}

// A post file that was not read gives every default (above) and is named,
// so that no program is written with it; so is one that was read but holds
// no post (none of the frame sections has a line): nothing, junk, NUL
// bytes, files of other kinds, a post cut before its frame. A file read is
// judged by the frame sections it holds lines in.
TEST_F(PostFolder, AFileThatWasNotReadOrHoldsNoPostIsNamed)
{
    // The notice texts come from the language file; it is loaded here and released at the end
    // because it is global state.
    SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
    // The shipped GRBL millimetre post is the base text that the cut cases shorten.
    const std::string grbl = kbtest::ReadFileText(PostFileName(KB_DATA_SOURCE_DIR, "GRBL_mm"));
    const std::vector<std::string> frame = {"Start_of_file", "Tool_change", "End_of_file"};
    // The shipped post cut before one of its sections, and the frame
    // sections that are then gone.
    const auto cut = [&grbl, &frame](const std::string& section) {
        // cut keeps the text before the given section's header and lists the frame sections whose
        // headers are at or after it. For example, cutting before [Tool_change] loses Tool_change
        // and End_of_file, which the assertion below checks.
        const size_t at = grbl.find("[" + section + "]");
        std::vector<std::string> gone;
        for (const std::string& f : frame)
            if (grbl.find("[" + f + "]") >= at)
                gone.push_back(f);
        return std::pair{grbl.substr(0, at), gone};
    };
    // A fixed seed gives the same megabyte of junk bytes on every run.
    std::mt19937 random(86);
    std::string junk(1 << 20, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    // A folder named "folder.pst" stands where the post's file would be.
    std::filesystem::create_directories(m_Dir.Path() / "pst" / "folder.pst");
    WritePst("locked.pst", grbl);
    std::filesystem::permissions(m_Dir.Path() / "pst" / "locked.pst", std::filesystem::perms::none);
    // Where the process can still open a file with no permissions, the locked case is an opened
    // file, so its expectation follows what the open actually did.
    const bool lockedIsReadable = static_cast<bool>(std::ifstream(m_Dir.Path() / "pst" / "locked.pst"));

    const std::vector<std::string> none;
    // Opened tells whether the loader can open the file; Lacked lists the frame sections the load
    // must report missing.
    struct TCase {
        std::string Name;
        std::optional<std::string> Text; // none: not written here
        bool Opened;
        std::vector<std::string> Lacked;
    };
    std::vector<TCase> cases = {
        {"read", grbl, true, none},
        {"empty", "", true, frame},
        {"junk", junk, true, frame},
        {"nul", std::string(4096, '\0'), true, frame},
        {"comments", kbtest::ReadFileText(std::string(KB_DATA_SOURCE_DIR) + "/pst/PstComment.txt"), true, frame},
        {"program", kbtest::ReadFileText(std::string(KB_FIXTURES_DIR) + "/nc/posttest/GRBL_mm-contour.nc"), true,
         frame},
        {"dwell", cut("Gas").first, true, frame},
        {"no such post", std::nullopt, false, none},
        {"folder", std::nullopt, false, none},
        {"locked", std::nullopt, lockedIsReadable, none},
    };
    // One case per frame section, cut just before its header; the dwell case cut at [Gas] comes
    // before every frame section and so lacks all three.
    for (const std::string& section : frame)
        cases.push_back({"before " + section, cut(section).first, true, cut(section).second});
    // The cut cases rely on this section order in the shipped post; the assertion stops the test
    // if it changes.
    ASSERT_EQ(cut("Tool_change").second, (std::vector<std::string>{"Tool_change", "End_of_file"}));

    // One loader serves every case, so each load must also clear what the previous case left.
    TPostProcessor p;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Text)
            WritePst(c.Name + ".pst", *c.Text);
        m_Config.SetPst(c.Name);
        p.LoadPst(m_Dir.Path().string());
        const std::string file = PostFileName(m_Dir.Path().string(), c.Name);
        // Only a file lacking all three frame sections holds no post; lacking one or two is a post
        // with sections missing.
        const bool holdsNoPost = c.Lacked.size() == frame.size();
        // UnreadFile names the file when it could not be opened or holds no post, and is empty
        // otherwise. For "before Tool_change" two sections are lacked, the post counts as read and
        // UnreadFile stays empty.
        EXPECT_EQ(p.UnreadFile, !c.Opened || holdsNoPost ? file : std::string());
        EXPECT_EQ(p.LackedSections, c.Lacked);
        // Said at start-up and at a pick: a post read that lacks a section,
        // by its file and the sections; a file missing or unreadable by its
        // file; nothing for one read whole, nor for a folder (the loader's
        // own warning names it).
        const std::string notice = p.PostFileNotice();
        // A notice is expected when a section is lacked, or when the file could not be opened and
        // is not the folder case.
        const bool said = !c.Lacked.empty() || (!c.Opened && c.Name != "folder");
        EXPECT_EQ(notice.empty(), !said) << notice;
        if (said) {
            EXPECT_NE(notice.find(file), std::string::npos) << notice;
        }
        for (const std::string& section : c.Lacked)
            EXPECT_NE(notice.find(section), std::string::npos) << notice;
        // A file that holds no post contributes no frame lines.
        if (holdsNoPost) {
            EXPECT_TRUE(p.StartLines.empty() && p.ToolChangeLines.empty() && p.EndLines.empty());
        }
    }
    // The owner's rights on the locked file are given back before the test ends.
    std::filesystem::permissions(m_Dir.Path() / "pst" / "locked.pst", std::filesystem::perms::owner_all);

    // A post built in memory is not judged.
    p.LoadFromIni(TIniFile(), "memory", true);
    EXPECT_TRUE(p.UnreadFile.empty());
    EXPECT_TRUE(p.LackedSections.empty());
    EXPECT_TRUE(p.PostFileNotice().empty());
    SetLanguageIni(nullptr);
}

// Every shipped post holds its whole frame: read, nothing lacked, nothing said.
TEST_F(PostFolder, EveryShippedPostHoldsItsFrame)
{
    // Each name the shipped data folder lists must load from its own file.
    for (const std::string& post : ListPostNames(KB_DATA_SOURCE_DIR)) {
        SCOPED_TRACE(post);
        m_Config.SetPst(post);
        TPostProcessor p;
        // LoadPst returns its warning text; empty means every format applied.
        EXPECT_EQ(p.LoadPst(KB_DATA_SOURCE_DIR), "");
        EXPECT_TRUE(p.UnreadFile.empty());
        EXPECT_TRUE(p.LackedSections.empty());
        EXPECT_EQ(p.PstFile, PostFileName(KB_DATA_SOURCE_DIR, post));
    }
}

// Only a ".pst" file directly in the posts folder, however the path reaches
// it, is the file its post loads from.
TEST_F(PostFolder, APostFileIsAPstFileOfThePostsFolder)
{
    const std::filesystem::path config = m_Dir.Path();
    std::filesystem::create_directories(config / "other");
    std::filesystem::create_directories(config / "pst" / "sub");
    // A symbolic link "link" points at the posts folder, so a path through it reaches the same
    // files.
    std::filesystem::create_directory_symlink(config / "pst", config / "link");
    const struct {
        std::string File;
        bool IsPost;
    } cases[] = {
        {(config / "pst" / "a.pst").string(), true},
        {(config / "pst" / "new name.pst").string(), true},
        {(config / "other" / ".." / "pst" / "a.pst").string(), true},
        {(config / "link" / "a.pst").string(), true},
        {(config / "other" / "a.pst").string(), false},
        {(config / "a.pst").string(), false},
        {(config / "pst" / "sub" / "a.pst").string(), false},
        {(config / "pst" / "a.PST").string(), false},
        {(config / "pst" / "a.txt").string(), false},
        {(config / "pst" / "a").string(), false},
    };
    // A path through ".." or through the link still counts, since the file lies directly in "pst";
    // a subfolder, another folder, the configuration folder itself, "PST" in capitals, another
    // extension or none do not.
    for (const auto& c : cases)
        EXPECT_EQ(IsPostFile(config.string(), c.File), c.IsPost) << c.File;
}

TEST_F(PostFolder, InchDefaultsAndUnitKeys)
{
    // The inch keys are read in inch; the millimetre keys are not.
    TPostProcessor p = Load("[Units]\nMM_FormatAxis=1.1\nMM_GCode=G21\nINCH_GCode=G20\n", false);
    EXPECT_EQ(p.UnitWord, "INCH");
    EXPECT_EQ(p.AxisFormat + p.FeedFormat + p.DwellFormat, "%1.4f%1.2f%1.2f");
    EXPECT_EQ(p.UnitGCode, "G20");
    // The inch axis format gives four decimals: 1.5 becomes "1.5000".
    EXPECT_EQ(FormatPstFloat(p.AxisFormat, 1.5), "1.5000");
    EXPECT_EQ(FormatPstFloat(p.FeedFormat, 20), "20.00");
}

TEST_F(PostFolder, ReloadForgetsThePreviousPost)
{
    TPostProcessor p;
    // Post "a" sets a dialect, a start line and a move line of [Cycle_2]; post "b" has no file.
    WritePst("a.pst", "[Default]\nDialect=HEI\n[Start_of_file]\n1=X\n[Cycle_2]\nCycle_move=M\n");
    m_Config.SetPst("a");
    p.LoadPst(m_Dir.Path().string());
    ASSERT_EQ(p.Dialect, PostDialect::HEI);
    m_Config.SetPst("b");
    p.LoadPst(m_Dir.Path().string());
    EXPECT_EQ(p.Dialect, PostDialect::ISO);
    EXPECT_TRUE(p.StartLines.empty());
    // [Cycle_2] is the second template; its move line must be gone after loading "b".
    EXPECT_TRUE(p.CycleTemplates[1].MoveLines.empty());
}

TEST_F(PostFolder, DialectIsComparedExactlyAndLatheWins)
{
    const struct {
        const char* Keys;
        uint8_t Dialect;
    } cases[] = {
        {"Dialect=ISO", PostDialect::ISO},    {"Dialect=iso", PostDialect::Other},
        {"Dialect=HEI", PostDialect::HEI},    {"Dialect=XIL", PostDialect::XIL},
        {"Dialect=SBO", PostDialect::SBO},    {"Dialect=LASER", PostDialect::LASER},
        {"Dialect=Unknown", PostDialect::Other}, {"Dialect=LASER\nMachineType=Lathe", PostDialect::Lathe},
        {"MachineType=lathe", PostDialect::ISO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(std::string("[Default]\n") + c.Keys + "\n").Dialect, c.Dialect) << c.Keys;
}

TEST_F(PostFolder, NumberedSectionsAndComments)
{
    const TPostProcessor p = Load("[Default]\nMaxLinesSection=20\n"
                                  "[Start_of_file]\n5=five\n1=one\n2=two\n21=never\n3=\n01=not a line number\n"
                                  "[Post Comment]\n1=a\n2=b\n4=d\n");
    // Lines of a numbered section come in key order and skip gaps: 4 is missing and 3 is empty,
    // yet 5 is read; 21 is above the limit of 20 and "01" is not a line number.
    EXPECT_EQ(p.StartLines, (TPstLines{"one", "two", "five"}));
    // The post comment stops at its first missing number: 1 and 2 are read, 4 is not.
    EXPECT_EQ(p.PostComment, (TPstLines{"a", "b"}));

    // A limit of zero or below gives no lines at all.
    EXPECT_TRUE(Load("[Default]\nMaxLinesSection=0\n[Start_of_file]\n1=one\n").StartLines.empty());
    EXPECT_TRUE(Load("[Default]\nMaxLinesSection=-4\n[End_of_file]\n1=one\n").EndLines.empty());
    // A huge limit costs nothing more than the keys that are there.
    EXPECT_EQ(Load("[Default]\nMaxLinesSection=2147483647\n[Tool_change]\n2147483647=last\n1=first\n")
                  .ToolChangeLines,
              (TPstLines{"first", "last"}));
}

TEST_F(PostFolder, ModalKeysAndScales)
{
    // GModal=0 clears all four, then G2-G3Modal=1 sets the two arc entries.
    TPostProcessor p = Load("[Default]\nGModal=0\nG2-G3Modal=1\n");
    EXPECT_EQ(p.GModal, (std::array<bool, 4>{false, false, true, true}));

    // Scales this close to 1 do not turn scaling on.
    p = Load("[X Axis]\nScale=1.00001\n[Y Axis]\nScale=0.99999\n");
    EXPECT_FALSE(p.ScaleActive);
    // Only the Y scale is given; X keeps 1.
    p = Load("[Y Axis]\nScale=2\n");
    EXPECT_TRUE(p.ScaleActive);
    EXPECT_DOUBLE_EQ(p.XScale, 1);
    EXPECT_DOUBLE_EQ(p.YScale, 2);
}

TEST_F(PostFolder, DamagedValuesGiveDefaults)
{
    const TPostProcessor p = Load("[Block Numbering]\nSeqStart=ten\nSeqInc=1,5\nOutputSeq=yes\n"
                                  "[X Axis]\nScale=2,5\n[Default]\nSpaces=\nPstVersion=99999999999999\n");
    // "ten", "1,5" and "yes" do not parse, so the defaults stay; "2,5" with a comma is no scale
    // either.
    EXPECT_EQ(p.SeqStart, 1);
    EXPECT_EQ(p.SeqInc, 1);
    EXPECT_FALSE(p.OutputSeq);
    EXPECT_DOUBLE_EQ(p.XScale, 1);
    // An empty Spaces value gives the default single blank.
    EXPECT_EQ(p.Separator, " ");
    // A version beyond int's range is not read and the default 2 stays.
    EXPECT_EQ(p.PstVersion, 2);

    // Bytes that are no ini file at all read as a file without keys.
    std::string junk = "\x7f" "ELF\x01\x02";
    static const char kBinary[] = "\0\0\xff[\n]=\r\r\n[Default\nDialect";
    // sizeof minus one drops only the closing NUL, and the length-taking string constructor keeps
    // the embedded NULs. The "\x7f" literal above is split so that E and F are not taken into its
    // hex escape.
    junk += std::string(kBinary, sizeof kBinary - 1);
    const TPostProcessor q = Load(junk);
    // None of those bytes forms a usable key, so the defaults remain.
    EXPECT_EQ(q.Dialect, PostDialect::ISO);
    EXPECT_EQ(q.GCodes[0], "G0");
}

// Records what the tool window would be asked to do.
struct FakeView : TPostLoadView {
    // The fake installs itself as the post load view and puts the previous view back when
    // destroyed.
    FakeView() { m_Previous = SetPostLoadView(this); }
    ~FakeView() override { SetPostLoadView(m_Previous); }
    void TranslateFromPostLanguage(const std::string& lngFileName) override { Calls.push_back("post:" + lngFileName); }
    void TranslateFromProgramLanguage() override { Calls.push_back("program"); }
    // Records the extension the loaded post shows; with ThrowOnInfo set it throws to test failure
    // during a load.
    void ShowPostInfo(const TPostProcessor& post) override
    {
        Calls.push_back("info:" + post.FileExtension);
        if (ThrowOnInfo)
            throw std::runtime_error("view failed");
    }
    std::vector<std::string> Calls;
    bool ThrowOnInfo = false;
    TPostLoadView* m_Previous;
};

TEST_F(PostFolder, PostLanguageFileTranslatesAndReverts)
{
    FakeView view;
    WritePst("own.pst", "[Default]\nFile_extension=cnc\n");
    // A language file named after the post, next to its ".pst", makes the load translate the tool
    // window from it before the post is shown.
    WritePst("own.lng", "[frmToolWin]\n");
    m_Config.SetPst("own");
    TPostProcessor p;
    p.LoadPst(m_Dir.Path().string());
    const std::string lng = (m_Dir.Path() / "pst" / "own.lng").string();
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"post:" + lng, "info:cnc"}));
    EXPECT_TRUE(m_Config.ToolWinPstTranslated);

    view.Calls.clear();
    // "plain" has no file and no language file, so the translation is reverted to the program's
    // language, and its default extension "nc" is shown.
    m_Config.SetPst("plain");
    p.LoadPst(m_Dir.Path().string());
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"program", "info:nc"}));
    EXPECT_FALSE(m_Config.ToolWinPstTranslated);

    view.Calls.clear();
    // The flag is already false, so a further load only shows the post.
    p.LoadPst(m_Dir.Path().string()); // nothing to revert any more
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"info:nc"}));
}

TEST_F(PostFolder, FailureWhileLoadingIsShownAndRaised)
{
    SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
    kbtest::TRecordingNotifier notifier;
    FakeView view;
    view.ThrowOnInfo = true;
    TPostProcessor p;
    // The post "test" has no file here; the exception thrown by the view passes out of LoadPst
    // after one plain message is shown.
    EXPECT_THROW(p.LoadPst(m_Dir.Path().string()), std::runtime_error);
    ASSERT_EQ(notifier.Messages().size(), 1u);
    EXPECT_EQ(notifier.Messages()[0].Kind, EMessageKind::Plain);
    EXPECT_EQ(notifier.Messages()[0].Text, LangText(LangKeys::String::PstLoadFailed));
    EXPECT_FALSE(notifier.Messages()[0].Text.empty());
    // Values set before the failure are kept.
    EXPECT_EQ(p.GCodes[0], "G0"); // what was read stays
    SetLanguageIni(nullptr);
}

// A format value the writer cannot apply would empty every line that writes
// a number: it does not convert, the default applies and the caller gets a
// warning that names the key.
TEST_F(PostFolder, FormatsThatCannotBeUsedGiveTheDefaultAndAWarning)
{
    SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
    // Four values fail: a string conversion with a stray percent, a second conversion after the
    // first, a bare letter, an integer format followed by more. ".2" applies as "%.2f" and is
    // kept.
    WritePst("test.pst", "[Units]\nMM_FormatAxis=1.3s%\nMM_FormatF=.2\nMM_FormatDwell=1.3f%1.3\n"
                         "[Rotary Axis]\nFormat=x\n[Tool]\nFormat=1.2d%1\n");
    m_Config.Unit = true;
    TPostProcessor p;
    const std::string warning = p.LoadPst(m_Dir.Path().string());
    EXPECT_EQ(p.AxisFormat, "%1.3f");
    EXPECT_EQ(p.FeedFormat, "%.2f"); // a format that applies stays as it is
    // A failing value falls back to that key's default; the millimetre dwell default is "%1.1f",
    // the tool default "%1.1d".
    EXPECT_EQ(p.DwellFormat, "%1.1f");
    EXPECT_EQ(p.RotaryFormat, "%1.3f");
    EXPECT_EQ(p.ToolFormat, "%1.1d");
    // Failing keys are listed as "[Section] Key" in the order they were read.
    EXPECT_EQ(p.BadFormatKeys, (std::vector<std::string>{"[Units] MM_FormatAxis", "[Units] MM_FormatDwell",
                                                          "[Rotary Axis] Format", "[Tool] Format"}));
    EXPECT_NE(warning.find("test"), std::string::npos);
    // The warning names the post and joins the failing keys with ", ".
    EXPECT_NE(warning.find("[Units] MM_FormatAxis, [Units] MM_FormatDwell"), std::string::npos);

    WritePst("test.pst", "[Units]\nMM_FormatAxis=1.4\n");
    // A clean file returns an empty warning and clears the list of the previous load.
    EXPECT_EQ(p.LoadPst(m_Dir.Path().string()), "");
    EXPECT_TRUE(p.BadFormatKeys.empty());
    SetLanguageIni(nullptr);
}

// Only the files the loader reads, "<name>.pst": "X.PST" is not the file
// of post "X", which the loader would look for in "X.pst".
TEST_F(PostFolder, ListsPostNamesSorted)
{
    // "X.PST" and "y.Pst" differ from ".pst" in case and are not listed; the ".lng", ".txt" files
    // and the "dir.pst" folder are not either.
    WritePst("X.PST", "");
    WritePst("y.Pst", "");
    WritePst("b.pst", "");
    WritePst("a.pst", "");
    WritePst("a.lng", "");
    WritePst("PstComment.txt", "");
    std::filesystem::create_directories(m_Dir.Path() / "pst" / "dir.pst");
    EXPECT_EQ(ListPostNames(m_Dir.Path().string()), (std::vector<std::string>{"a", "b"}));
    for (const std::string& name : ListPostNames(m_Dir.Path().string()))
        EXPECT_TRUE(std::filesystem::is_regular_file(PostFileName(m_Dir.Path().string(), name))) << name;
    // A posts folder that does not exist gives an empty list.
    EXPECT_TRUE(ListPostNames((m_Dir.Path() / "missing").string()).empty());
}

TEST(PstFormat, FormatsNumbersLikeTheDescriptionsExpect)
{
    const struct {
        const char* Format;
        double Value;
        const char* Text;
    } floats[] = {
        {"%1.3f", 12.5, "12.500"},     {"%1.3f", -2, "-2.000"},        {"%1.4f", -0.00001, "0.0000"},
        {"%1.3f", 0.0625, "0.063"},    {"%1.3f", -0.0625, "-0.063"},   {"%1.0f", 2.5, "3"},
        {"%1.2f", 9.999, "10.00"},     {"%8.2f", 3.14159, "    3.14"}, {"%-6.1f", 2, "2.0   "},
        {"%f", 1, "1.00"},             {"%.f", 7.4, "7"},              {"X%1.1fmm", 1, "X1.0mm"},
        {"%%%1.1F", 1, "%1.0"},        {"plain", 5, "plain"},          {"%1.3f", 1e20, "100000000000000000000.000"},
    };
    for (const auto& c : floats)
        EXPECT_EQ(FormatPstFloat(c.Format, c.Value), c.Text) << c.Format << " " << c.Value;

    const struct {
        const char* Format;
        int64_t Value;
        const char* Text;
    } ints[] = {{"%1.1d", 5, "5"}, {"%1.2d", 5, "05"}, {"%1.2d", 123, "123"}, {"%1.3d", -7, "-007"}, {"%4d", 7, "   7"}};
    for (const auto& c : ints)
        EXPECT_EQ(FormatPstInteger(c.Format, c.Value), c.Text) << c.Format;
}

// Sixteenths are exact in binary; every odd one is a true half at three
// decimals, rounded away from zero. The text is worked out in integers here.
TEST(PstFormat, HalvesRoundAwayFromZeroAcrossARange)
{
    TPstFloatFormat format;
    for (int k = -3000; k <= 3000; ++k) {
        // k/16 is k times 62.5 thousandths, so (|k|*125+1)/2 is the magnitude with the half
        // rounded up. For k = -3: (375+1)/2 = 188, text "-0.188"; for k = 1: 63, text "0.063".
        const int magnitude = (std::abs(k) * 125 + 1) / 2; // thousandths, halves up
        char expected[32];
        std::snprintf(expected, sizeof expected, "%s%d.%03d", k < 0 && magnitude ? "-" : "", magnitude / 1000,
                      magnitude % 1000);
        std::string text = "X";
        // Append adds to the text it is given, so the leading "X" must survive.
        format.Append(text, "%1.3f", k / 16.0);
        ASSERT_EQ(text, std::string("X") + expected) << k;
        ASSERT_EQ(FormatPstFloat("%1.3f", k / 16.0), expected) << k;
    }
}

// The text a format of precision decimals must give: the exact decimal
// expansion of the double (at most 1074 decimals) cut after the precision,
// the magnitude rounded up when the next digit is 5 or more (halves away from
// zero), no sign for a value that rounds to zero.
std::string ExactlyRounded(double value, int precision)
{
    // Room for up to 309 integer digits, the point and 1074 decimals.
    char buf[1500];
    // Fixed notation with 1074 decimals holds every double's decimal expansion in full, so the
    // digits here are exact, not already rounded.
    char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1074).ptr;
    const std::string exact(buf, end);
    const size_t point = exact.find('.');
    // The integer digits followed by the first precision decimals, with the point dropped.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(precision));
    // The digit after the kept ones decides; a carry turns trailing nines into zeros and may add a
    // leading 1. For 9.999 at two decimals: "999" becomes "000", then "1000", text "10.00".
    if (exact[point + 1 + static_cast<size_t>(precision)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(0, 1, '1');
        else
            ++digits[i - 1];
    }
    // The integer digit count is taken after the carry, which may have lengthened the digits.
    const size_t whole = digits.size() - static_cast<size_t>(precision);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    // signbit also catches -0.0, but any value that rounded to all zeros gets no sign.
    std::string text = (std::signbit(value) && !zero ? "-" : "") + digits.substr(0, whole);
    if (precision > 0)
        text += "." + digits.substr(whole);
    return text;
}

// Every precision over numbers of every size, the ones a program holds
// (thousandths), true halves, the doubles on either side of a half, and the
// edges where the digits no longer fit a 64-bit whole number.
TEST(PstFormat, NumbersAreRoundedFromTheirExactValue)
{
    std::vector<std::pair<double, int>> cases;
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 40000; ++i) {
        // Exponents from about 1e-25 to 1e22, any mantissa, either sign.
        const uint64_t exponent = 940 + random() % 170;
        // The mask keeps the sign bit and the mantissa and clears the exponent field, into which
        // the random biased exponent is then set; the precision drawn is 0 to 18.
        const uint64_t bits = (random() & 0x800fffffffffffffULL) | (exponent << 52);
        cases.emplace_back(std::bit_cast<double>(bits), static_cast<int>(random() % 19));
    }
    // Thousandths from -200 to 200 in steps of 0.007, at the precisions the posts use.
    for (int k = -200000; k <= 200000; k += 7)
        for (const int precision : {0, 1, 3, 4})
            cases.emplace_back(k / 1000.0, precision);
    for (int precision = 0; precision <= 18; ++precision) {
        const double unit = std::pow(10.0, -precision);
        for (const double k : {0.0, 1.0, 2.0, 12.0, 123456.0, -7.0}) {
            const double half = (k + 0.5) * unit;
            for (const double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half})
                cases.emplace_back(v, precision);
        }
        // odd / 2^(p+1) equals odd·5^(p+1) / 10^(p+1), whose last digit, at place p+1, is 5: a
        // true half at precision p. For p = 1: 0.25, 0.75 and so on.
        for (int odd = 1; odd < 64; odd += 2)
            cases.emplace_back(std::ldexp(odd, -(precision + 1)), precision);
    }
    // 2^53 is where doubles stop holding every integer; at precision 18 the digits of values near
    // 18.4467 lie around 2^64 = 18446744073709551616.
    const double twoTo53 = 0x1p53;
    for (const double v : {twoTo53, std::nextafter(twoTo53, 0.0), twoTo53 + 2, -twoTo53, 1e20, 1e15, 18.4, 18.5,
                           18.446744073709551, 18.446744073709552, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(), -0.0, 0.0, 0.5, -0.5, 1.5, 2.5})
        for (const int precision : {0, 1, 3, 6, 17, 18})
            cases.emplace_back(v, precision);

    // One format object is reused across every case, so a state left by one call must not change
    // the next.
    TPstFloatFormat format;
    for (const auto& [value, precision] : cases) {
        const std::string spec = "%1." + std::to_string(precision) + "f";
        std::string text;
        format.Append(text, spec, value);
        // Hexfloat prints the exact failing value.
        ASSERT_EQ(text, ExactlyRounded(value, precision)) << std::hexfloat << value << " " << spec;
    }
}

// One format object across format changes: each call applies the format it
// is given, a bad one raises every time and appends nothing.
TEST(PstFormat, AReusedFormatFollowsTheFormatGiven)
{
    TPstFloatFormat format;
    std::string text;
    format.Append(text, "%1.3f", 1.5);
    format.Append(text, "%1.1f", 1.25);
    EXPECT_THROW(format.Append(text, "%1.3d", 1), EPstFormatError);
    EXPECT_THROW(format.Append(text, "%1.3d", 1), EPstFormatError);
    format.Append(text, "[%5.2f]", -0.001);
    // "1.500" then "1.3" (1.25 rounds away from zero), the two refused calls add nothing, then
    // -0.001 rounds to zero without a sign and is padded to width 5.
    EXPECT_EQ(text, "1.5001.3[ 0.00]");
}

TEST(PstFormat, RefusesFormatsItCannotApply)
{
    // Refused: a non-float conversion, two conversions, a conversion letter missing or unknown, a
    // lone percent, width 1000, precision 19 (one past the 18 the rounding tests cover) and a star
    // width.
    for (const char* bad : {"%s%n", "%1.3d", "%1.3f%1.3f", "%1.3", "%", "%1000.1f", "%1.19f", "%*.1f", "%1.3x"})
        EXPECT_THROW(FormatPstFloat(bad, 1.0), EPstFormatError) << bad;
    for (const char* bad : {"%1.1f", "%d%d", "%s"})
        EXPECT_THROW(FormatPstInteger(bad, 1), EPstFormatError) << bad;
    // Infinity and NaN are refused rather than written.
    EXPECT_THROW(FormatPstFloat("%1.3f", std::numeric_limits<double>::infinity()), EPstFormatError);
    EXPECT_THROW(FormatPstFloat("%1.3f", std::numeric_limits<double>::quiet_NaN()), EPstFormatError);
}

// The descriptions the program ships: complete, current and usable as they are.
TEST(ShippedPosts, LoadCompleteAndFormatsApply)
{
    const struct {
        const char* Name;
        bool Millimetres;
        const char* UnitCode;
        // CannedCycles also stands for compensation and block numbers, which the Mach2-3 posts
        // have and the GRBL posts lack.
        bool CannedCycles; // Mach2-3; GRBL has neither cycles, nor compensation, nor block numbers
        double RapidFeedrate;
    } posts[] = {{"Mach2-3_mm", true, "G21", true, 5000}, {"Mach2-3_inch", false, "G20", true, 200},
                 {"GRBL_mm", true, "G21", false, 3000}, {"GRBL_inch", false, "G20", false, 120}};
    for (const auto& c : posts) {
        SCOPED_TRACE(c.Name);
        // LoadFromIni reads the file directly with the unit given, without going through the
        // configuration.
        const TIniFile ini(PostFileName(KB_DATA_SOURCE_DIR, c.Name));
        TPostProcessor p;
        p.LoadFromIni(ini, c.Name, c.Millimetres);
        EXPECT_EQ(p.PstVersion, 3);
        EXPECT_EQ(p.Dialect, PostDialect::ISO);
        EXPECT_EQ(p.UnitGCode, c.UnitCode);
        EXPECT_FALSE(p.PostComment.empty());
        EXPECT_TRUE(p.BadFormatKeys.empty());
        EXPECT_DOUBLE_EQ(p.RapidFeedrate, c.RapidFeedrate);
        EXPECT_EQ(p.OutputSeq, c.CannedCycles);
        EXPECT_EQ(p.CompLeft.empty() && p.CompRight.empty() && p.CompOffsetPref.empty(), !c.CannedCycles);
        // The start section calls the first tool; there is no tool change for it.
        const auto callsTool = [](const TPstLines& lines) {
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("[tool]") != std::string::npos; });
        };
        EXPECT_TRUE(callsTool(p.StartLines));
        EXPECT_TRUE(callsTool(p.ToolChangeLines));
        EXPECT_FALSE(p.EndLines.empty());
        // Every cycle template of a post without canned cycles is exploded and has no move lines;
        // with cycles, each has move lines.
        for (const TCycleTemplate& cycle : p.CycleTemplates) {
            EXPECT_EQ(cycle.Exploded, !c.CannedCycles);
            EXPECT_EQ(cycle.MoveLines.empty(), !c.CannedCycles);
        }
    }
    // Exactly these shipped posts, in sorted order.
    EXPECT_EQ(ListPostNames(KB_DATA_SOURCE_DIR),
              (std::vector<std::string>{"GRBL_inch", "GRBL_mm", "HEI_mm", "Laser_GRBL_mm", "Lathe_ISO_mm",
                                        "Mach2-3_inch", "Mach2-3_mm", "SBO_mm", "XIL_mm"}));
}

// An inch post differs from its millimetre twin only in the rapid speed of
// the time estimate: its programs take their unit from the unit setting, as
// every post's do. Its description claims no unit of its own and says that.
TEST(ShippedPosts, InchPostDescriptionsTellWhatTheyChange)
{
    for (const char* name : {"Mach2-3_inch", "GRBL_inch"}) {
        SCOPED_TRACE(name);
        TPostProcessor p;
        // An inch post loaded with the millimetre setting writes G21: the unit comes from the
        // setting, not from the post.
        p.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, name)), name, true);
        EXPECT_EQ(p.UnitGCode, "G21");
        std::string text;
        for (const std::string& line : p.PostComment)
            text += line + "\n";
        EXPECT_EQ(text.find("programs in inches"), std::string::npos) << text;
        EXPECT_NE(text.find("unit follows the unit setting"), std::string::npos) << text;
    }
}

// The posts of the other dialects: the dialect each is for, usable formats,
// a comment, and for the lathe its diameter mode and home point.
TEST(ShippedPosts, OtherDialects)
{
    const struct {
        const char* Name;
        uint8_t Dialect;
    } posts[] = {{"HEI_mm", PostDialect::HEI},
                 {"XIL_mm", PostDialect::XIL},
                 {"SBO_mm", PostDialect::SBO},
                 {"Laser_GRBL_mm", PostDialect::LASER},
                 {"Lathe_ISO_mm", PostDialect::Lathe}};
    for (const auto& c : posts) {
        SCOPED_TRACE(c.Name);
        TPostProcessor p;
        p.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, c.Name)), c.Name, true);
        EXPECT_EQ(p.PstVersion, 3);
        EXPECT_EQ(p.Dialect, c.Dialect);
        EXPECT_FALSE(p.PostComment.empty());
        EXPECT_TRUE(p.BadFormatKeys.empty());
        EXPECT_FALSE(p.StartLines.empty());
        EXPECT_FALSE(p.EndLines.empty());
        // Only the laser post omits Z, and only the lathe post writes X as a diameter.
        EXPECT_EQ(p.OmitZ, c.Dialect == PostDialect::LASER);
        EXPECT_EQ(p.XDiameterMode, c.Dialect == PostDialect::Lathe);
    }
    TPostProcessor lathe;
    lathe.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, "Lathe_ISO_mm")), "Lathe_ISO_mm", true);
    // The lathe post's home point differs from the defaults of 5 and 1.
    EXPECT_DOUBLE_EQ(lathe.HomeX, 25);
    EXPECT_DOUBLE_EQ(lathe.HomeZ, 5);
}

// The post editor's descriptions: every section of the format with its
// paragraph, and every key the shipped posts use explained.
TEST(ShippedPosts, CommentFileDescribesEverySectionAndKey)
{
    const TIniFile comments(std::string(KB_DATA_SOURCE_DIR) + "/pst/PstComment.txt");
    // Each section name in kPstSections must have a "Desc" paragraph.
    for (const char* section : kPstSections)
        EXPECT_FALSE(comments.ReadString(section, "Desc", "").empty()) << section;
    for (const std::string& post : ListPostNames(KB_DATA_SOURCE_DIR)) {
        const TIniFile ini(PostFileName(KB_DATA_SOURCE_DIR, post));
        for (const std::string& section : ini.ReadSections()) {
            EXPECT_TRUE(comments.SectionExists(section)) << post << " [" << section << "]";
            // The post comment and the kPstSections entries from index 18 up to but not including
            // 33 are sections whose keys are line numbers, so their keys are not looked up in the
            // comment file.
            const bool numbered = section == "Post Comment" ||
                                  std::find(kPstSections.begin() + 18, kPstSections.begin() + 33, section) !=
                                      kPstSections.begin() + 33;
            if (numbered)
                continue;
            // Every key of every other section a shipped post uses must have a description.
            for (const std::string& key : ini.ReadSection(section))
                EXPECT_FALSE(comments.ReadString(section, key, "").empty()) << post << " [" << section << "] " << key;
        }
    }
}

} // namespace
