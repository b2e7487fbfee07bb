// The settings and post-choice pages in the running program: the Settings
// command of the File toolbar, the language switch retranslating both
// windows, the post choice naming the operations tree's root, the toolbar
// boxes, and the automatic update check at the tool window's showing.
//
// With KB_SHOTS_DIR set, the disabled test ShotsForReview writes pictures of
// every settings sub-page, the post choice, the about box and the update
// window there (scripts/shots/settings.sh runs it).

#include "app/FileCommands.h"
#include "app/Program.h"
#include "app/frmMain.h"
#include "app/mainwin/HelpCommands.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/mainwin/frmAbout.h"
#include "app/toolwin/frmToolWin.h"
#include "app/update/UpdateCheck.h"
#include "cam/ops/OpManager.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/ui/frmPstEdit.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/app/update/LoopbackServer.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// english.lng with every text prefixed: "A " or "B ".
void WritePrefixedLanguage(const fs::path& file, const std::string& prefix)
{
    std::ifstream in(fs::path(KB_DATA_DIR) / "languages" / "english.lng", std::ios::binary);
    std::ofstream out(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (!line.empty() && line[0] != '[' && line[0] != ';' && eq != std::string::npos)
            line.insert(eq + 1, prefix);
        out << line << '\n';
    }
}

// The update check's window is up (it lives while the check runs).
bool UpdateWindowUp()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->objectName() == QStringLiteral("frmWebUpdate"); });
}

struct SettingsWindow : ::testing::Test {
    SettingsWindow()
    {
        // A program folder of the shipped files with two more languages.
        for (const auto& entry : fs::directory_iterator(KB_DATA_DIR))
            if (entry.path().filename() != "languages")
                fs::create_symlink(entry.path(), ProgramDir.Path() / entry.path().filename());
        fs::create_directories(ProgramDir.Path() / "languages");
        fs::copy_file(fs::path(KB_DATA_DIR) / "languages" / "english.lng", ProgramDir.Path() / "languages" / "english.lng");
        WritePrefixedLanguage(ProgramDir.Path() / "languages" / "a.lng", "A ");
        WritePrefixedLanguage(ProgramDir.Path() / "languages" / "b.lng", "B ");
        const fs::path config = ConfigDir.Path() / "Kestrabel 3";
        fs::create_directories(config);
        kbtest::WriteFileText((config / "kestrabel.ini").string(),
                              "[Default]\r\nUpdateURL=" + Server.Url("/page") + "\r\n");
        Driver = std::make_unique<kbtest::TMainWindowDriver>(config.string(), "", ProgramDir.Path().string());
        EXPECT_TRUE(Driver->Ready());
        Program = &Driver->Program();
        Window().HelpCommands().Connected = [] { return true; };
    }
    ~SettingsWindow() override { SetUpdateCheckArmed(false); }

    TfrmMain& Window() const { return Program->MainWindow(); }
    TfrmToolWin& Tool() const { return Window().ToolWin(); }
    template <class T = QAction> T& Find(const char* name) const { return kbtest::Child<T>(Window(), name); }
    template <class T = QWidget> T& Page(const char* name) const { return kbtest::Child<T>(Tool(), name); }
    void Choose(QComboBox& combo, const QString& text) const
    {
        const int index = combo.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo.setCurrentIndex(index);
        emit combo.activated(index);
        kbtest::TMainWindowDriver::Settle();
    }

    kbtest::TTempDir ProgramDir;
    kbtest::TTempDir ConfigDir;
    kbtest::TLoopbackServer Server;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<kbtest::TMainWindowDriver> Driver;
    TProgram* Program = nullptr;
};

TEST_F(SettingsWindow, ALanguageSwitchRetranslatesBothWindows)
{
    Find("sbtSetting").trigger();
    kbtest::TMainWindowDriver::Settle();
    EXPECT_EQ(Tool().ShownPages(), std::vector<std::string>{"tabSettings"});
    // The window's own caption, not the program's name.
    EXPECT_EQ(Tool().windowTitle().toStdString(), LangToolWinText(LangKeys::frmToolWin::twSettings));
    EXPECT_EQ(Tool().windowTitle(), QStringLiteral("Settings"));
    auto& languages = Page<QComboBox>("nol_cboLang");
    ASSERT_EQ(languages.count(), 3);
    EXPECT_EQ(languages.itemText(0), "a");
    EXPECT_EQ(languages.currentText(), "english");
    const QString method = Page<QComboBox>("cboMethod").itemText(0);

    for (const char* name : {"a", "b"}) {
        const QString prefix = QString::fromLatin1(name).toUpper() + QStringLiteral(" ");
        Choose(languages, QString::fromLatin1(name));
        EXPECT_EQ(Program->Config().Language, name);
        EXPECT_TRUE(Find("mnuNew").text().startsWith(prefix)) << Find("mnuNew").text().toStdString();
        EXPECT_EQ(Page<QComboBox>("cboMethod").itemText(0), prefix + method);
        EXPECT_EQ(QString::fromStdString(Window().StatusText(4)),
                  prefix + QString::fromStdString(ReadLangText(ReadLanguageFile(KB_DATA_DIR "/languages/english.lng").get(),
                                                               "String", LangKeys::String::StatusPostPage)));
    }
}

TEST_F(SettingsWindow, ThePostChoiceNamesTheTreeRoot)
{
    Window().MachiningMenu().mnuSelPostClick();
    kbtest::TMainWindowDriver::Settle();
    auto& posts = Page<QComboBox>("cboPostName");
    ASSERT_GT(posts.count(), 1);
    const QString other = posts.itemText(posts.currentIndex() == 0 ? 1 : 0);
    Choose(posts, other);
    EXPECT_EQ(Program->Config().Pst(), other.toStdString());
    QTreeWidget& tree = Window().MachiningMenu().TreeCnc();
    ASSERT_GT(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(),
              LangMainText(LangKeys::frmMain::OpTreeRoot) + " " + other.toStdString());
}

// The tree, the post page and Post name one post however the current post
// changes: the page, the post editor's Save As (its real button), New and
// Open in between, and the settings set by any other road.
TEST_F(SettingsWindow, TheTreeThePageAndPostNameTheCurrentPostHoweverItChanges)
{
    QTreeWidget& tree = Window().MachiningMenu().TreeCnc();
    Window().MachiningMenu().mnuSelPostClick();
    kbtest::TMainWindowDriver::Settle();
    auto& posts = Page<QComboBox>("cboPostName");
    const auto expectNamed = [&](const std::string& name) {
        EXPECT_EQ(Program->Config().Pst(), name);
        ASSERT_GT(tree.topLevelItemCount(), 0);
        EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(),
                  LangMainText(LangKeys::frmMain::OpTreeRoot) + " " + name);
        EXPECT_EQ(posts.currentText().toStdString(), name) << "the post page";
        EXPECT_EQ(GCodeWriter().PostName, name) << "the post Post writes with";
    };
    Choose(posts, QStringLiteral("GRBL_mm"));
    expectNamed("GRBL_mm");

    // GRBL_mm edited in the post editor (its program extension) and saved as
    // Other with its button.
    const fs::path other = fs::path(Program->Config().ConfigFolder()) / "pst" / "Other.pst";
    bool edited = false;
    Notifier.QueueDialog("frmPstEdit", [&] {
        auto* editor = Tool().findChild<TfrmPstEdit*>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        QTabBar& tabs = *editor->Tabs();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i) == QStringLiteral("Post"))
                editor->PstTabItemClick(i);
        QTableWidget& grid = *editor->Grid();
        int row = 0;
        while (row < grid.rowCount() && grid.verticalHeaderItem(row)->text() != QStringLiteral("File_extension"))
            ++row;
        EXPECT_LT(row, grid.rowCount());
        if (row == grid.rowCount())
            return 0;
        grid.item(row, 0)->setText(QStringLiteral("tap"));
        auto& saveAs = kbtest::Child<QPushButton>(*editor, "sbtPstSaveAs");
        Notifier.QueueFileName(other.string());
        QTest::mouseClick(&saveAs, Qt::LeftButton);
        // At once, with the editor still open.
        expectNamed("Other");
        EXPECT_EQ(GCodeWriter().FileExtension, "tap");
        edited = true;
        editor->hide();
        return 0;
    });
    QTest::mouseClick(&Page<QPushButton>("sbtPstEdit"), Qt::LeftButton);
    kbtest::TMainWindowDriver::Settle();
    ASSERT_TRUE(edited);
    EXPECT_NE(kbtest::ReadFileText(other.string()).find("File_extension=tap"), std::string::npos);
    expectNamed("Other");
    EXPECT_EQ(GCodeWriter().FileExtension, "tap");
    EXPECT_EQ(Page<QLineEdit>("txtPstExt").text(), QStringLiteral("tap"));

    // New and Open keep it; the operations the drawing brings go with the
    // test.
    struct TDropOperations {
        ~TDropOperations() { OpManager().DeleteAll(); }
    } dropOperations;
    Find("mnuNew").trigger();
    kbtest::TMainWindowDriver::Settle();
    expectNamed("Other");
    Window().FileCommands().OpenGeo(std::string(KB_DATA_SOURCE_DIR) + "/samples/milling.kvx", false);
    kbtest::TMainWindowDriver::Settle();
    expectNamed("Other");

    // The page again, then the settings set elsewhere.
    Choose(posts, QStringLiteral("Mach2-3_mm"));
    expectNamed("Mach2-3_mm");
    Program->Config().SetPst("GRBL_mm");
    expectNamed("GRBL_mm");
}

TEST_F(SettingsWindow, AClosedToolbarUnticksItsBox)
{
    Window().tbrMRU().hide();
    kbtest::TMainWindowDriver::Settle();
    EXPECT_FALSE(Page<QCheckBox>("chkViewTbr6").isChecked());
    Page<QCheckBox>("chkViewTbr6").setChecked(true);
    EXPECT_TRUE(Window().tbrMRU().isVisible());
}

TEST_F(SettingsWindow, TheArmedCheckWaitsForItsSettingAndRunsOnce)
{
    SetUpdateCheckArmed(true);
    Program->Config().CheckForUpdate = false;
    Find("sbtSetting").trigger();
    kbtest::TMainWindowDriver::Settle();
    Tool().close();
    EXPECT_TRUE(UpdateCheckArmed());
    EXPECT_FALSE(UpdateWindowUp());
    EXPECT_TRUE(Server.Requests().empty());

    Program->Config().CheckForUpdate = true;
    Server.Page("/page", kbtest::UpdatePage(TfrmAbout::GetFileInfo("FileVersion"), Server.Url("/setup")));
    Find("sbtSetting").trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Server.Requests().empty(); }, 5000));
    EXPECT_FALSE(UpdateCheckArmed());
    // Nothing newer: the window goes after its two seconds, nothing asked.
    EXPECT_TRUE(QTest::qWaitFor([] { return !UpdateWindowUp(); }, 10000));
    Tool().close();
    Find("sbtSetting").trigger();
    kbtest::TMainWindowDriver::Settle();
    EXPECT_FALSE(UpdateWindowUp());
    EXPECT_EQ(Server.Requests().size(), 1u);
    EXPECT_TRUE(Notifier.Messages().empty());
}

// The armed check at a start on a machine without a configured connection:
// the program's own probe reads the system's route tables (here files of
// such a machine: no default route, only the kernel's unreachable ::/0
// through lo) and its interfaces (loopback alone). Nothing is fetched,
// nothing is shown, and the check is disarmed; the Help menu's check still
// runs and reports. Given a default route, the armed check runs.
TEST_F(SettingsWindow, TheArmedCheckWithoutAConnectionDoesNothingAndShowsNothing)
{
    kbtest::TTempDir tables;
    const std::string zero(32, '0');
    kbtest::WriteFileText(tables.File("route"),
                          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
    kbtest::WriteFileText(tables.File("ipv6_route"), zero + " 00 " + zero + " 00 " + zero +
                                                         " ffffffff 00000001 00000000 00200200       lo\n");
    int asked = 0;
    THelpCommands& help = Window().HelpCommands();
    help.Connected = nullptr;
    help.NetworkProbe.AskQt = false;
    help.NetworkProbe.Ipv4RouteFile = tables.File("route");
    help.NetworkProbe.Ipv6RouteFile = tables.File("ipv6_route");
    help.NetworkProbe.Interfaces = [&asked] {
        ++asked;
        return std::vector<TNetInterface>{{"lo", true, true}};
    };
    Server.Page("/page", kbtest::UpdatePage(TfrmAbout::GetFileInfo("FileVersion"), Server.Url("/setup")));
    Program->Config().CheckForUpdate = true;
    SetUpdateCheckArmed(true);
    Find("sbtSetting").trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 5000));
    kbtest::TMainWindowDriver::Settle();
    EXPECT_FALSE(UpdateCheckArmed());
    EXPECT_FALSE(UpdateWindowUp());
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_TRUE(Notifier.Messages().empty());

    // Asked for from the Help menu, the check runs and says what it found.
    Tool().close();
    Server.Page("/page", "<html></html>");
    ASSERT_TRUE(Find("mnuWebUpdate").isEnabled());
    Find("mnuWebUpdate").trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Notifier.Messages().empty(); }, 10000));
    EXPECT_EQ(Server.Requests().size(), 1u);
    ASSERT_FALSE(Notifier.Messages().empty());
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::UpdateFailed));
    EXPECT_EQ(asked, 1);

    kbtest::WriteFileText(tables.File("route"),
                          "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    Server.Page("/page", kbtest::UpdatePage(TfrmAbout::GetFileInfo("FileVersion"), Server.Url("/setup")));
    Tool().close();
    SetUpdateCheckArmed(true);
    Find("sbtSetting").trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Server.Requests().size() == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !UpdateWindowUp(); }, 10000));
    EXPECT_EQ(asked, 2);
}

TEST_F(SettingsWindow, DISABLED_ShotsForReview)
{
    const QString folder = qEnvironmentVariable("KB_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "KB_SHOTS_DIR names the folder of the pictures";
    Find("sbtSetting").trigger();
    kbtest::TMainWindowDriver::Settle();
    auto& tabs = Page<QTabWidget>("pgCtrSettings");
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        QTest::qWait(150);
        ASSERT_TRUE(Tool().grab().save(folder + QStringLiteral("/settings-%1.png").arg(tabs.widget(i)->objectName())));
    }
    Tool().close();
    Window().MachiningMenu().mnuSelPostClick();
    QTest::qWait(150);
    ASSERT_TRUE(Tool().grab().save(folder + QStringLiteral("/settings-post.png")));
    Tool().close();

    Find("mnuAbout").trigger();
    QTest::qWait(150);
    ASSERT_TRUE(Window().HelpCommands().About().grab().save(folder + QStringLiteral("/settings-about.png")));
    Window().HelpCommands().About().close();

    // The update window while it shows "806".
    Server.Page("/page", kbtest::UpdatePage(TfrmAbout::GetFileInfo("FileVersion"), Server.Url("/setup")));
    QTimer::singleShot(1000, [folder] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmWebUpdate") && w->isVisible())
                w->grab().save(folder + QStringLiteral("/settings-update.png"));
    });
    Find("mnuWebUpdate").trigger();
}

} // namespace
