// The post in force in the running program. The settings page's unit combo
// loads it again in the new unit, so that Post writes the unit word and the
// number formats of the numbers it writes, the post page shows that unit and
// the G-code replay reads the program without a word. The post editor's
// Save As keeps to the folder posts are loaded from. A post whose file is
// missing at start-up, or holds no post, writes nothing, by Post or by the
// editor's Test; one without Tool_change writes no program of two tools.

#include "tests/gl/MachiningRoadFixture.h"

#include "core/entities/Frame2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/post/PostProcessor.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/ui/NodraMain.h"
#include "nc/ui/SimulationServices.h"
#include "nc/ui/frmPstEdit.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace PostInForce {

namespace fs = std::filesystem;
using namespace LangKeys::String;

constexpr int kDeadlineMs = 10000;

// The words of a program, as written, by their letter: "X" gives every
// number written after an X.
std::vector<std::string> Numbers(const std::string& program, char letter)
{
    std::vector<std::string> numbers;
    std::istringstream words(program);
    std::string word;
    while (words >> word)
        if (word.size() > 1 && word[0] == letter)
            numbers.push_back(word.substr(1));
    return numbers;
}

bool HasWord(const std::string& program, const std::string& wanted)
{
    std::istringstream words(program);
    std::string word;
    while (words >> word)
        if (word == wanted)
            return true;
    return false;
}

// The X Y pairs of the blocks that carry both.
std::set<std::pair<std::string, std::string>> Places(const std::string& program)
{
    std::set<std::pair<std::string, std::string>> places;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> x = Numbers(line, 'X');
        const std::vector<std::string> y = Numbers(line, 'Y');
        if (x.size() == 1 && y.size() == 1)
            places.insert({x.front(), y.front()});
    }
    return places;
}

std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

int Decimals(const std::string& number)
{
    const size_t point = number.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

struct PostInForce : kbtest::MachiningRoad {
    ~PostInForce() override
    {
        Notifier.Strict = false;
        Notifier.DefaultAnswer = EUserAnswer::No;
        CloseNodraEditor();
    }

    std::string PostsFolder() const { return PostFolder(Program->Config().ConfigFolder()); }


    // The drawing made a square of the side at the origin, contoured
    // (tool 1 without compensation) and posted.
    std::string PostedSquare(double side) const
    {
        Menu().DeleteAllOperations();
        Doc().DeleteAllObjects();
        Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(side, side)));
        kbtest::TMainWindowDriver::Settle();
        Machining("mnuCncContour");
        Click("sbtConCalculate");
        return Posted();
    }

    // The program closed, its settings file made to name post, and started
    // again; files written into the configuration folder meanwhile.
    void Restart(const std::string& post, const std::function<void()>& meanwhile = {})
    {
        Driver.reset();
        if (meanwhile)
            meanwhile();
        TIniFile settings(Config.File("Kestrabel 3/kestrabel.ini"));
        settings.WriteString("Default", "Pst", post);
        ASSERT_TRUE(settings.UpdateFile()) << settings.LastError();
        Driver = std::make_unique<kbtest::TMainWindowDriver>(Config.File("Kestrabel 3"), "");
        ASSERT_TRUE(Driver->Ready());
        Program = &Driver->Program();
        ASSERT_EQ(Program->Config().Pst(), post);
    }


    // How many of the messages shown say text.
    long Said(const std::string& text) const
    {
        const auto& messages = Notifier.Messages();
        return std::count_if(messages.begin(), messages.end(), [&text](const auto& m) { return m.Text == text; });
    }

    // The program the post opened in the G-code editor played to its end;
    // what the replay said.
    std::vector<std::string> Replayed(const std::string& program) const
    {
        TNodraFrmMain* editor = NodraEditor();
        EXPECT_NE(editor, nullptr) << "Post opens the program in the editor";
        if (!editor)
            return {"no editor"};
        EXPECT_EQ(editor->CurrentEditor()->text().toStdString(), program);
        Notifier.Clear();
        QAction* play = editor->findChild<QAction*>(QStringLiteral("sbtPlay"));
        QTest::mouseClick(editor->SimulationBar()->widgetForAction(play), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([editor] { return !editor->Playing(); }, kDeadlineMs));
        EXPECT_EQ(Program->Simulation().Simulator().TextLineIndex(), 0) << "played to its end";
        std::vector<std::string> said;
        for (const auto& m : Notifier.Messages())
            said.push_back(m.Text);
        return said;
    }
};

// Both ways: millimetres (the start) to inches, a 1/2" square posted and
// replayed, then back to millimetres with the same square as 12.7 mm.
TEST_F(PostInForce, TheUnitComboLoadsThePostInForceInTheNewUnit)
{
    ASSERT_EQ(GCodeWriter().UnitWord, "MM");
    const struct {
        const char* Item;
        double Side;
        const char* UnitWord;
        const char* Word;
        const char* OtherWord;
        int Decimals;
    } steps[] = {
        {"inch", 0.5, "INCH", "G20", "G21", 4},
        {"mm", 12.7, "MM", "G21", "G20", 3},
    };
    const std::string post = Program->Config().Pst();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Item);
        ChooseUnit(step.Item);
        EXPECT_EQ(GCodeWriter().UnitWord, step.UnitWord);
        EXPECT_EQ(GCodeWriter().PostName, post) << "the same post, in the other unit";
        const bool inch = std::string(step.Item) == "inch";
        EXPECT_EQ(Find<QRadioButton>("rbtPstInch").isChecked(), inch) << "the post page";
        EXPECT_EQ(Find<QRadioButton>("rbtPstMm").isChecked(), !inch) << "the post page";

        const std::string program = PostedSquare(step.Side);
        ASSERT_FALSE(program.empty());
        EXPECT_TRUE(HasWord(program, step.Word)) << program;
        EXPECT_FALSE(HasWord(program, step.OtherWord)) << program;
        const double s = step.Side;
        std::set<std::pair<std::string, std::string>> corners;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {s, 0.0}, {s, s}, {0.0, s}})
            corners.insert({Fixed(x, step.Decimals), Fixed(y, step.Decimals)});
        EXPECT_EQ(Places(program), corners) << program;
        for (char letter : {'X', 'Y', 'Z'})
            for (const std::string& number : Numbers(program, letter))
                EXPECT_EQ(Decimals(number), step.Decimals) << letter << number;

        EXPECT_EQ(Replayed(program), std::vector<std::string>{}) << "no unit notice";
    }
}

// The post editor opened from the post page; edit runs in place of its
// modal loop.
void RunPostEditor(const PostInForce& t, const std::function<void(TfrmPstEdit&)>& edit)
{
    t.Menu().mnuSelPostClick();
    kbtest::TMainWindowDriver::Settle();
    bool ran = false;
    t.Notifier.QueueDialog("frmPstEdit", [&] {
        auto* editor = t.Tool().findChild<TfrmPstEdit*>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        edit(*editor);
        ran = true;
        editor->hide();
        return 0;
    });
    QTest::mouseClick(&t.Find<QPushButton>("sbtPstEdit"), Qt::LeftButton);
    kbtest::TMainWindowDriver::Settle();
    EXPECT_TRUE(ran);
    t.Tool().hide();
}

// The editor's tab of the section shown.
void ShowSection(TfrmPstEdit& editor, const char* section)
{
    QTabBar& tabs = *editor.Tabs();
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == QString::fromLatin1(section)) {
            editor.PstTabItemClick(i);
            return;
        }
    ADD_FAILURE() << "no tab " << section;
}

// The value of a key of the post's "Default" section changed in the grid.
void EditDefaultKey(TfrmPstEdit& editor, const char* key, const char* value)
{
    QTabBar& tabs = *editor.Tabs();
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == QStringLiteral("Default"))
            editor.PstTabItemClick(i);
    QTableWidget& grid = *editor.Grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.verticalHeaderItem(row)->text() == QString::fromLatin1(key)) {
            grid.item(row, 0)->setText(QString::fromLatin1(value));
            return;
        }
    ADD_FAILURE() << "no key " << key;
}

// While alive the temporary folder, where the editor's Test writes, is a
// scratch folder of its own.
class TScratchTemp {
public:
    TScratchTemp() : m_Previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QByteArray::fromStdString(m_Dir.Path().string()));
    }
    ~TScratchTemp()
    {
        if (m_Previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_Previous);
    }
    TScratchTemp(const TScratchTemp&) = delete;
    TScratchTemp& operator=(const TScratchTemp&) = delete;
    const fs::path& Path() const { return m_Dir.Path(); }

private:
    kbtest::TTempDir m_Dir;
    QByteArray m_Previous;
};

// The editor's Test button clicked: what it said (empty: nothing, and its
// program is in the memo), the memo left as it was when it said something.
std::string TestInEditor(TfrmPstEdit& editor, kbtest::TRecordingNotifier& notifier)
{
    auto& test = kbtest::Child<QPushButton>(editor, "sbtPstTest");
    EXPECT_TRUE(test.isEnabled());
    const QString memo = editor.Memo()->toPlainText();
    notifier.Clear();
    QTest::mouseClick(&test, Qt::LeftButton);
    EXPECT_LE(notifier.Messages().size(), 1u);
    if (notifier.Messages().empty())
        return {};
    EXPECT_EQ(editor.Memo()->toPlainText(), memo);
    return notifier.Messages().front().Text;
}

// Save As into any other folder than the posts folder, or without the
// ".pst" the loader looks for, writes nothing and says where posts are
// read from, also under the name of a post of that folder (which would
// otherwise load in place of the edits); the post in force stays, and Post
// writes with it. Saved into the posts folder the edits become the post.
TEST_F(PostInForce, SaveAsKeepsToThePostsFolder)
{
    const std::string current = Program->Config().Pst();
    const std::string posts = PostsFolder();
    const std::string currentFile = PostFileName(Program->Config().ConfigFolder(), current);
    const std::string grblFile = PostFileName(Program->Config().ConfigFolder(), "GRBL_mm");
    const std::string currentText = kbtest::ReadFileText(currentFile);
    const std::string grblText = kbtest::ReadFileText(grblFile);
    ASSERT_FALSE(currentText.empty());
    ASSERT_FALSE(grblText.empty());
    kbtest::TTempDir elsewhere;
    const std::string refused[] = {
        elsewhere.File("Mine.pst"),
        elsewhere.File("GRBL_mm.pst"),
        elsewhere.File(current + ".pst"),
        posts + "/Mine.txt",
    };
    RunPostEditor(*this, [&](TfrmPstEdit& editor) {
        auto& saveAs = kbtest::Child<QPushButton>(editor, "sbtPstSaveAs");
        auto& test = kbtest::Child<QPushButton>(editor, "sbtPstTest");
        for (const std::string& chosen : refused) {
            SCOPED_TRACE(chosen);
            EditDefaultKey(editor, "File_extension", "tap");
            ASSERT_TRUE(saveAs.isEnabled());
            Notifier.Clear();
            Notifier.QueueFileName(chosen);
            QTest::mouseClick(&saveAs, Qt::LeftButton);
            ASSERT_EQ(Notifier.Messages().size(), 1u);
            EXPECT_EQ(Notifier.Messages().front().Text,
                      LangFormat(LangText(PstSaveOutsideFolder), {posts, chosen}));
            EXPECT_FALSE(fs::exists(chosen)) << "nothing written";
            EXPECT_EQ(Program->Config().Pst(), current);
            EXPECT_EQ(editor.PostName(), current);
            EXPECT_EQ(GCodeWriter().PostName, current);
            EXPECT_TRUE(GCodeWriter().UnreadFile.empty());
            EXPECT_FALSE(test.isEnabled()) << "the edits are not saved: nothing to test";
            EXPECT_TRUE(saveAs.isEnabled()) << "they can still be saved";
        }
        EXPECT_EQ(kbtest::ReadFileText(currentFile), currentText);
        EXPECT_EQ(kbtest::ReadFileText(grblFile), grblText);
    });
    // Post writes with the post in force, as it is on disk.
    const std::string program = PostedSquare(20);
    EXPECT_TRUE(HasWord(program, "G21")) << program;
    EXPECT_TRUE(HasWord(program, "M3")) << program;
    EXPECT_EQ(GCodeWriter().FileExtension, "nc");

    // Into the posts folder: saved, the post in force, and Test writes with it.
    const std::string mine = posts + "/Mine.pst";
    RunPostEditor(*this, [&](TfrmPstEdit& editor) {
        EditDefaultKey(editor, "File_extension", "tap");
        Notifier.Clear();
        Notifier.QueueFileName(mine);
        QTest::mouseClick(&kbtest::Child<QPushButton>(editor, "sbtPstSaveAs"), Qt::LeftButton);
        EXPECT_TRUE(Notifier.Messages().empty());
        EXPECT_EQ(Program->Config().Pst(), "Mine");
        EXPECT_EQ(GCodeWriter().FileExtension, "tap");
        auto& test = kbtest::Child<QPushButton>(editor, "sbtPstTest");
        ASSERT_TRUE(test.isEnabled());
        QTest::mouseClick(&test, Qt::LeftButton);
        EXPECT_TRUE(Notifier.Messages().empty());
        EXPECT_TRUE(HasWord(editor.Memo()->toPlainText().toStdString(), "G21"));
    });
    EXPECT_NE(kbtest::ReadFileText(mine).find("File_extension=tap"), std::string::npos);
}

// A settings file naming a post whose file is not there: the program starts
// (every default loaded, as the loader gives them) and names the file, and Post refuses before
// it asks for a file, naming the missing file; so does the post editor's
// Test, leaving no test program behind. Another post chosen on the post
// page posts again.
TEST_F(PostInForce, APostMissingAtStartUpWritesNothing)
{
    // The program closed, its settings file made to name a post that is
    // not there, and started again: the missing file is named once.
    Restart("Gone", [this] { Notifier.Clear(); });
    const std::string missing = PostFileName(Program->Config().ConfigFolder(), "Gone");
    ASSERT_FALSE(fs::exists(missing));
    EXPECT_EQ(Said(LangFormat(LangText(PstNotRead), {"Gone", missing, PostsFolder()})), 1) << "named at start-up";
    const std::string refusal = LangFormat(LangText(ProgramPostUnread), {"Gone", missing, PostsFolder()});

    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(40, 30)));
    Machining("mnuCncContour");
    Click("sbtConCalculate");
    Notifier.Clear();
    const std::string output = GCodeWriter().OutputFileName();
    // Strict: a file dialog would fail the test.
    Click("sbtRunPst");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages().front().Text, refusal);
    EXPECT_EQ(GCodeWriter().OutputFileName(), output);

    // The editor's Test, into a scratch folder of its own. The editor says
    // that the file was not read; one field typed and saved makes a file
    // that holds no post, judged so: Post still refuses it, naming it.
    const std::string noPost = LangFormat(LangText(ProgramPostHoldsNoPost), {"Gone", missing, PostsFolder()});
    {
        const TScratchTemp scratch;
        RunPostEditor(*this, [&](TfrmPstEdit& editor) {
            EXPECT_EQ(editor.PostState()->text().toStdString(), LangFormat(LangText(PstEditNotRead), {"Gone", missing}));
            EXPECT_EQ(TestInEditor(editor, Notifier), refusal);
            ShowSection(editor, "BeforeFirstFeedMove");
            editor.Grid()->item(0, 0)->setText(QStringLiteral("(feed)"));
            QTest::mouseClick(&kbtest::Child<QPushButton>(editor, "sbtPstSave"), Qt::LeftButton);
            EXPECT_EQ(editor.PostState()->text().toStdString(),
                      LangFormat(LangText(PstHoldsNoPost), {"Gone", missing}));
            EXPECT_EQ(TestInEditor(editor, Notifier), noPost);
        });
        EXPECT_TRUE(fs::is_empty(scratch.Path())) << "no test program";
    }
    ASSERT_TRUE(fs::is_regular_file(missing)) << "saved";
    Notifier.Clear();
    Click("sbtRunPst");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages().front().Text, noPost);
    EXPECT_EQ(GCodeWriter().OutputFileName(), output);

    // Another post chosen: Post writes.
    ChoosePost("GRBL_mm");
    const std::string program = Posted();
    EXPECT_TRUE(HasWord(program, "G21")) << program;
}

// Post files that open but hold no post (nothing, junk, NUL bytes, a file
// of another kind, the shipped GRBL post cut before its frame), or that
// lack some of the frame sections (cut later), put in the posts folder.
// Each is named at start-up and at a pick; Post, Post current operation and
// the editor's Test refuse one that holds no post, naming it and its file,
// and write nothing; through one that lacks sections they write the
// contour with what it holds. Two tools through a post without Tool_change
// are refused, naming the section; through one with it they are written.
TEST_F(PostInForce, PostFilesThatHoldNoPostWriteNothing)
{
    const std::string grbl = kbtest::ReadFileText(PostFileName(Program->Config().ConfigFolder(), "GRBL_mm"));
    ASSERT_FALSE(grbl.empty());
    const auto cut = [&grbl](const char* section) { return grbl.substr(0, grbl.find("[" + std::string(section) + "]")); };
    // Whether a text holds a frame section of the shipped post: only one cut
    // from it does, when the cut comes after the section.
    const auto holds = [&grbl](const std::string& text, const char* section) {
        return grbl.compare(0, text.size(), text) == 0 && grbl.find("[" + std::string(section) + "]") < text.size();
    };
    std::mt19937 random(86);
    std::string junk(64 * 1024, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    const std::vector<std::pair<std::string, std::string>> states = {
        {"Empty", ""},
        {"Junk", junk},
        {"Nul", std::string(4096, '\0')},
        {"Comments", kbtest::ReadFileText(PostsFolder() + "/PstComment.txt")},
        {"CutStart", cut("Start_of_file")},
        {"CutChange", cut("Tool_change")},
        {"CutEnd", cut("End_of_file")},
    };
    const auto file = [this](const std::string& post) { return PostFileName(Program->Config().ConfigFolder(), post); };
    // The frame sections a text lacks.
    const auto lacked = [&holds](const std::string& text) {
        std::vector<std::string> sections;
        for (const char* section : {"Start_of_file", "Tool_change", "End_of_file"})
            if (!holds(text, section))
                sections.push_back(section);
        return sections;
    };
    // What is said of the post at start-up and at a pick.
    const auto notice = [&](const std::string& post, const std::string& text) {
        const std::vector<std::string> sections = lacked(text);
        if (sections.size() == 3)
            return LangFormat(LangText(PstHoldsNoPost), {post, file(post)});
        std::string list;
        for (const std::string& section : sections)
            list += (list.empty() ? "" : ", ") + section;
        return LangFormat(LangText(PstLacksSections), {post, file(post), list});
    };

    // Started with the post cut before its end.
    const std::string folder = PostsFolder();
    Restart("CutEnd", [&] {
        for (const auto& [name, text] : states)
            kbtest::WriteFileText(folder + "/" + name + ".pst", text);
        Notifier.Clear();
    });
    EXPECT_EQ(Said(notice("CutEnd", cut("End_of_file"))), 1) << "named at start-up";
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(40, 30)));
    Machining("mnuCncContour");
    Click("sbtConCalculate");
    std::set<std::pair<std::string, std::string>> corners;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {40.0, 30.0}, {0.0, 30.0}})
        corners.insert({Fixed(x, 3), Fixed(y, 3)});
    const std::string output = Config.File("posted.nc");

    for (const auto& [name, text] : states) {
        SCOPED_TRACE(name);
        Notifier.Clear();
        ChoosePost(name);
        const std::string named = notice(name, text);
        ASSERT_FALSE(named.empty());
        EXPECT_EQ(Said(named), 1) << "named at the pick";
        const bool holdsNoPost = lacked(text).size() == 3;
        const std::string refusal =
            LangFormat(LangText(ProgramPostHoldsNoPost), {name, file(name), PostsFolder()});
        // Post, then Post current operation; a refusal asks for no file.
        const std::function<void()> roads[] = {
            [this] { Click("sbtRunPst"); },
            [this] {
                Tree().setCurrentItem(Root()->child(0));
                Menu().mnuPostThisClick();
                kbtest::TMainWindowDriver::Settle();
            },
        };
        for (const auto& road : roads) {
            fs::remove(output);
            Notifier.Clear();
            if (!holdsNoPost)
                Notifier.QueueFileName(output);
            road();
            if (holdsNoPost) {
                ASSERT_EQ(Notifier.Messages().size(), 1u);
                EXPECT_EQ(Notifier.Messages().front().Text, refusal);
                EXPECT_FALSE(fs::exists(output));
                continue;
            }
            EXPECT_TRUE(Notifier.Messages().empty());
            const std::string program = fs::exists(output) ? kbtest::ReadFileText(output) : std::string();
            EXPECT_EQ(Places(program), corners) << program;
            EXPECT_TRUE(HasWord(program, "T1") && HasWord(program, "M3")) << program;
            EXPECT_EQ(HasWord(program, "M30"), holds(text, "End_of_file")) << program;
        }
        // The editor's Test: the contour from (0,0) to (5,0), then an arc
        // about (5,5), its centre written from its start.
        const TScratchTemp scratch;
        RunPostEditor(*this, [&](TfrmPstEdit& editor) {
            EXPECT_EQ(editor.PostState()->text().toStdString(), named);
            const std::string said = TestInEditor(editor, Notifier);
            EXPECT_EQ(said, holdsNoPost ? refusal : std::string());
            if (holdsNoPost)
                return;
            const std::string program = editor.Memo()->toPlainText().toStdString();
            EXPECT_TRUE(HasWord(program, "I" + Fixed(5.0 - 5.0, 3)) && HasWord(program, "J" + Fixed(5.0 - 0.0, 3)))
                << program;
            EXPECT_EQ(HasWord(program, "M30"), holds(text, "End_of_file")) << program;
        });
        EXPECT_EQ(fs::is_empty(scratch.Path()), holdsNoPost) << "a test program only where written";
    }

    // A second contour with tool 2: through the post without Tool_change
    // refused, naming it and the section; through the shipped post written
    // with both tools called.
    Machining("mnuCncContour");
    Find<QSpinBox>("sedToolNum").setValue(2);
    Click("sbtConCalculate");
    ASSERT_EQ(OpManager().Count(), 2);
    ChoosePost("CutChange");
    fs::remove(output);
    Notifier.Clear();
    Notifier.QueueFileName(output);
    Click("sbtRunPst");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages().front().Text, LangFormat(LangText(ProgramNoToolChange), {"CutChange", "Tool_change"}));
    EXPECT_FALSE(fs::exists(output));
    ChoosePost("GRBL_mm");
    const std::string program = Posted();
    EXPECT_TRUE(HasWord(program, "T1") && HasWord(program, "T2")) << program;
}

} // namespace PostInForce
