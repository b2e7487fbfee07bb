#include "nc/ui/frmPstEdit.h"

#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/support/RecordingNotifier.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int TabIndex(const QTabBar& tabs, const char* name)
{
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.tabText(i) == name)
            return i;
    return -1;
}

// A configuration folder of its own with a "pst" folder; the language and
// the current post as they were afterwards.
struct PstEditDialog : ::testing::Test {
    PstEditDialog()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        std::filesystem::create_directories(Folder + "/pst");
    }
    ~PstEditDialog() override
    {
        AppConfig().SetPst(PreviousPost);
        SetLanguageIni(nullptr);
    }

    kbtest::TRecordingNotifier Notifier;
    const std::string PreviousPost = AppConfig().Pst();
    QTemporaryDir Dir;
    const std::string Folder = Dir.path().toStdString();
};

TEST_F(PstEditDialog, EditsGoToMemoryThenToTheFile)
{
    const std::string post = Folder + "/pst/P.pst";
    std::ofstream(post) << "[Post]\nPostName=P\n[Start_of_file]\n1=%\n2=G90\n3=G21\n4=G17\n5=M3\n[Drill_Cycle]\n1=G81\n";
    const std::string original = Slurp(post);

    TfrmPstEdit form(Folder, "P");
    QTabBar& tabs = *form.Tabs();
    ASSERT_GE(TabIndex(tabs, "Tool_change"), 0); // a template section the file lacks
    auto* save = form.findChild<QPushButton*>("sbtPstSave");
    auto* test = form.findChild<QPushButton*>("sbtPstTest");
    EXPECT_FALSE(save->isEnabled());

    form.PstTabItemClick(TabIndex(tabs, "Tool_change"));
    EXPECT_EQ(form.Grid()->rowCount(), 3);
    EXPECT_EQ(form.Grid()->verticalHeaderItem(2)->text(), "3");

    // Delete the last of five rows: the grid changes, Save wakes, Test sleeps.
    form.PstTabItemClick(TabIndex(tabs, "Start_of_file"));
    form.Grid()->setCurrentCell(4, 0);
    form.mnuEdPstDelClick();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(test->isEnabled());
    // Another tab stores the section in memory only.
    form.PstTabItemClick(TabIndex(tabs, "Post"));
    EXPECT_FALSE(form.Changed());
    EXPECT_EQ(Slurp(post), original);
    EXPECT_EQ(form.Grid()->verticalHeaderItem(0)->text(), "PostName");
    form.sbtPstSaveClick();
    EXPECT_TRUE(test->isEnabled());
    TPstEditModel reread(post, Folder + "/pst/PstComment.txt");
    EXPECT_EQ(reread.Post().ReadSection("Start_of_file"), (std::vector<std::string>{"1", "2", "3", "4"}));

    // Save As: the new name becomes the current post, the old file stays.
    form.Grid()->item(0, 0)->setText("Q");
    const std::string saved = Slurp(post);
    Notifier.QueueFileName(Folder + "/pst/Q.pst");
    form.sbtPstSaveAsClick();
    EXPECT_EQ(AppConfig().Pst(), "Q");
    EXPECT_EQ(form.PostName(), "Q");
    EXPECT_EQ(Slurp(post), saved);
    EXPECT_NE(Slurp(Folder + "/pst/Q.pst").find("PostName=Q"), std::string::npos);

    // Test: a drilling program on a Cycle tab, a contour elsewhere; the
    // written program shows in the memo.
    std::vector<bool> runs;
    const std::string program = Folder + "/test.nc";
    std::ofstream(program) << "G81 X0 Y0\r\n";
    form.SetTestProgram([&](bool cycle) {
        runs.push_back(cycle);
        return program;
    });
    form.PstTabItemClick(TabIndex(tabs, "Drill_Cycle"));
    EXPECT_EQ(test->text(), "Test cycle");
    form.SbtPstTestClick();
    form.PstTabItemClick(TabIndex(tabs, "Post"));
    form.SbtPstTestClick();
    EXPECT_EQ(runs, (std::vector<bool>{true, false}));
    EXPECT_TRUE(form.Memo()->toPlainText().startsWith("G81"));
}

TEST_F(PstEditDialog, EveryButtonShowsWholeAndSaveAsTakesItsClick)
{
    std::ofstream(Folder + "/pst/P.pst") << "[Post]\nPostName=P\n[Start_of_file]\n1=%\n";

    // At the size the settings page opens it with.
    TfrmPstEdit form(Folder, "P");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    const auto place = [&form](const QPushButton* b) { return QRect(b->mapTo(&form, QPoint(0, 0)), b->size()); };
    for (const QPushButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(form.rect().contains(place(b)));
        EXPECT_GE(b->width(), b->sizeHint().width()) << "its caption cut";
        // What a click at its middle meets is the button itself.
        EXPECT_EQ(form.childAt(place(b).center()), b);
        for (const QPushButton* other : buttons) {
            if (other != b) {
                EXPECT_FALSE(place(b).intersects(place(other))) << other->objectName().toStdString();
            }
        }
    }

    // An edit wakes Save As; a click where it shows saves under the name
    // chosen.
    form.Grid()->item(0, 0)->setText("Q");
    auto* saveAs = form.findChild<QPushButton*>("sbtPstSaveAs");
    ASSERT_TRUE(saveAs->isEnabled());
    Notifier.QueueFileName(Folder + "/pst/Q.pst");
    QWidget* clicked = form.childAt(place(saveAs).center());
    ASSERT_NE(clicked, nullptr);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    EXPECT_EQ(Notifier.LastFileRequest().DefaultSuffix, "pst");
    EXPECT_NE(Slurp(Folder + "/pst/Q.pst").find("PostName=Q"), std::string::npos);
    EXPECT_EQ(AppConfig().Pst(), "Q");
}

// The button group names the post the edits go to: the one opened, then
// after each Save As the one saved (a cancelled Save As changes nothing),
// as the window shows it and as the settings take it.
TEST_F(PstEditDialog, TheGroupNamesThePostAfterEverySaveAs)
{
    std::ofstream(Folder + "/pst/P.pst") << "[Post]\nPostName=P\n[Start_of_file]\n1=%\n";
    TfrmPstEdit form(Folder, "P");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto& group = *form.findChild<QGroupBox*>("grpBtn");
    auto& saveAs = *form.findChild<QPushButton*>("sbtPstSaveAs");
    const QString text = QString::fromStdString(ReadLangText("PstEdit", "grpBtn"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(group.title(), text + " P");

    const struct {
        std::string Chosen; // empty: the dialog cancelled
        const char* Named;
    } steps[] = {
        {Folder + "/pst/MyPost.pst", "MyPost"},
        {"", "MyPost"},
        {Folder + "/pst/Other.pst", "Other"},
        {Folder + "/pst/Other.pst", "Other"}, // over itself
        {Folder + "/pst/MyPost.pst", "MyPost"},
    };
    std::string current = AppConfig().Pst();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Chosen);
        form.Grid()->item(0, 0)->setText(QString::fromLatin1(step.Named));
        ASSERT_TRUE(saveAs.isEnabled());
        Notifier.QueueFileName(step.Chosen);
        QTest::mouseClick(&saveAs, Qt::LeftButton);
        EXPECT_EQ(group.title(), text + " " + QString::fromLatin1(step.Named));
        if (!step.Chosen.empty())
            current = step.Named;
        EXPECT_EQ(AppConfig().Pst(), current) << "the current post";
    }
    EXPECT_NE(Slurp(Folder + "/pst/Other.pst").find("PostName=Other"), std::string::npos);
}

// The editor says what the loader makes of the post file: not read (it is
// missing), holding no post, or lacking frame sections; each save is judged
// again, as the post in force loads it.
TEST_F(PstEditDialog, SaysWhatTheLoaderMakesOfThePostFile)
{
    AppConfig().SetPst("M");
    const std::string file = Folder + "/pst/M.pst";
    TfrmPstEdit form(Folder, "M");
    const QLabel& state = *form.PostState();
    const auto said = [&state] { return state.isHidden() ? std::string() : state.text().toStdString(); };
    EXPECT_EQ(said(), LangFormat(LangText(LangKeys::String::PstEditNotRead), {"M", file}));

    // A row typed into one section at a time, then saved.
    const struct {
        const char* Section;
        const char* Line;
        std::vector<std::string> Lacked;
    } steps[] = {
        {"BeforeFirstFeedMove", "(feed)", {"Start_of_file", "Tool_change", "End_of_file"}},
        {"Start_of_file", "%", {"Tool_change", "End_of_file"}},
        {"End_of_file", "M30", {"Tool_change"}},
        {"Tool_change", "M6", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Section);
        form.PstTabItemClick(TabIndex(*form.Tabs(), step.Section));
        form.Grid()->item(0, 0)->setText(QString::fromLatin1(step.Line));
        form.sbtPstSaveClick();
        EXPECT_EQ(GCodeWriter().LackedSections, step.Lacked);
        const bool holdsNoPost = step.Lacked.size() == 3;
        EXPECT_EQ(GCodeWriter().UnreadFile, holdsNoPost ? file : std::string());
        std::string sections;
        for (const std::string& section : step.Lacked)
            sections += (sections.empty() ? "" : ", ") + section;
        EXPECT_EQ(said(), step.Lacked.empty() ? std::string()
                          : holdsNoPost       ? LangFormat(LangText(LangKeys::String::PstHoldsNoPost), {"M", file})
                                              : LangFormat(LangText(LangKeys::String::PstLacksSections), {"M", file, sections}));
    }
}

} // namespace
