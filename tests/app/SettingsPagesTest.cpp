/*
 * Drives the tool window's settings pages through their widgets. The fixture builds the window
 * over a temporary folder with an app configuration, a main window holding five toolbars and one
 * dock, and settings hooks that record what the pages ask of the main window. Each test creates
 * TSettingsPages with Make, then types, clicks or emits signals, and checks both the stored
 * configuration and the widgets shown. Further tests cover the help addresses, the about box, and
 * whether settings survive a save and reload of the configuration. TUrlCatcher takes over the
 * desktop's URL handlers, so opened addresses are recorded instead of launched.
 */
#include "app/mainwin/HelpCommands.h"
#include "app/mainwin/frmAbout.h"
#include "app/toolwin/SettingsPages.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/program/QV_00Prog.h"
#include "cad/ui/FormTranslate.h"
#include "cad/ui/QtWorkMonitor.h"
#include "core/entities/VectFont.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Catches the addresses the desktop is asked to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registering this object for http, https and file makes QDesktopServices::openUrl call its
    // Open slot instead of handing the address to the desktop.
    TUrlCatcher()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // The handlers are removed again so later tests do not reach a destroyed catcher.
    ~TUrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<std::string> Urls;
public slots:
    // The slot's name must match the string given to setUrlHandler. Each address is kept in call
    // order.
    void Open(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

struct SettingsPages : ::testing::Test {
    // Config is built from Dir's path, which Dir already holds because it is declared first.
    SettingsPages() : Config(Dir.Path().string())
    {
        // The pst folder receives the post files a test writes, and the languages folder receives
        // the .lng files the pages list.
        std::filesystem::create_directories(Dir.Path() / "pst");
        std::filesystem::create_directories(Dir.Path() / "languages");
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        Win = std::make_unique<TfrmToolWin>(Prg, Config, &Monitor, KB_DATA_DIR);
        // Five toolbars, plus one dock at index 4, stand for the main window's bars that the pages
        // show and hide.
        for (int i = 0; i < 6; ++i) {
            if (i == 4) {
                auto* dock = new QDockWidget(&Main);
                Main.addDockWidget(Qt::LeftDockWidgetArea, dock);
                Bars[i] = dock;
            } else {
                auto* bar = new QToolBar(&Main);
                Main.addToolBar(bar);
                Bars[i] = bar;
            }
        }
        // Main is shown so the bars count as shown. A later test hides Main to check that this
        // alone clears no box.
        Main.show();
        Hooks.Bars = Bars;
        // The hooks record what the pages ask of the main window. Toolbar restyles are counted,
        // the background colour and the root's text are kept, and the lathe caption switch is both
        // recorded and applied to Win.
        Hooks.ImpostaTbr = [this] { ++TbrApplied; };
        Hooks.SetBackground = [this](uint32_t c) { Background = c; };
        Hooks.SetLatheFeedUnitCaptions = [this](bool mm) {
            LatheUnit = mm ? 1 : 0;
            SetLatheFeedUnitCaptions(*Win, mm);
        };
        Hooks.Retranslate = [this] { TranslateForms({Win.get()}, LanguageIni()); };
        Hooks.SetOperationsRootText = [this](const std::string& text) { RootText = text; };
    }
    ~SettingsPages() override
    {
        // The pages go before the window they were built on; then the language table and the fonts
        // are cleared.
        Pages.reset();
        Win.reset();
        SetLanguageIni(nullptr);
        CADSysClearFontRegistry();
    }
    // Kept out of the constructor so a test can write language or post files, or change Config,
    // before the pages read them.
    TSettingsPages& Make()
    {
        Pages = std::make_unique<TSettingsPages>(*Win, Config, (Dir.Path() / "languages").string(), Hooks);
        return *Pages;
    }
    // Looks up a widget by object name in the tool window, and records a failure naming it when it
    // is absent.
    template <typename T = QWidget>
    T& Find(const char* name) const
    {
        T* widget = Win->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // Focus, select-all and key clicks make the typed text replace the edit's content one
    // keystroke at a time, as a user's typing would.
    void Type(const char* edit, const char* text)
    {
        auto& line = Find<QLineEdit>(edit);
        line.setFocus();
        line.selectAll();
        QTest::keyClicks(&line, QString::fromLatin1(text));
    }
    // Reads the colour a box shows from its "color" property, as red, green and blue.
    static std::array<int, 3> Rgb(const QPushButton& box)
    {
        const QColor c = box.property("color").value<QColor>();
        return {c.red(), c.green(), c.blue()};
    }
    // Writes a language file named name.lng into the pages' languages folder.
    void Language(const char* name, const std::string& text)
    {
        kbtest::WriteFileText((Dir.Path() / "languages" / (std::string(name) + ".lng")).string(), text);
    }

    kbtest::TTempDir Dir;
    TAppConfig Config;
    TQV_00Prog Prg;
    TQtWorkMonitor Monitor{nullptr, nullptr};
    std::unique_ptr<TfrmToolWin> Win;
    QMainWindow Main;
    std::array<QWidget*, 6> Bars{};
    TSettingsHooks Hooks;
    std::unique_ptr<TSettingsPages> Pages;
    kbtest::TRecordingNotifier Notifier;
    // LatheUnit stays -1 until the lathe caption hook runs; after that it holds 1 for mm and 0
    // otherwise.
    int TbrApplied = 0;
    int LatheUnit = -1;
    uint32_t Background = 0;
    std::string RootText;
};

TEST_F(SettingsPages, CurveSegmentsAreKeptBetweenOneAndTheCap)
{
    Make();
    Win->ShowPages({"tabSettings"}, "twSettings", 332, 388);
    Type("txtMaxCurveSeg", "2500");
    // 2500 is above the cap, so 1000 is stored and the edit is rewritten to "1000" with the cursor
    // after its four characters. Likewise 0 becomes 1.
    EXPECT_EQ(Config.MaxCurveSeg, 1000);
    EXPECT_EQ(Find<QLineEdit>("txtMaxCurveSeg").text(), "1000");
    EXPECT_EQ(Find<QLineEdit>("txtMaxCurveSeg").cursorPosition(), 4);
    Type("txtMaxCurveSeg", "0");
    EXPECT_EQ(Config.MaxCurveSeg, 1);
    EXPECT_EQ(Find<QLineEdit>("txtMaxCurveSeg").text(), "1");
    Type("txtMaxCurveSeg", "350");
    EXPECT_EQ(Config.MaxCurveSeg, 350);
    // Letters do not get in; a cleared edit keeps the last value.
    Type("txtMaxCurveSeg", "ab");
    EXPECT_EQ(Config.MaxCurveSeg, 350);
    Type("txtSystemTol", "0,005");
    // A comma is read as the decimal separator.
    EXPECT_DOUBLE_EQ(Config.SystemTol, 0.005);
}

TEST_F(SettingsPages, UnitSwitchShowsTheInchValuesAtOnce)
{
    // The lathe tool page's own feed-unit buttons follow.
    Make();
    Config.MaxCurveSeg = 700;
    auto& units = Find<QComboBox>("cboUnits");
    // Switching to index 1 clears Unit and turns 700 segments into 200. It also writes the inch
    // defaults into the tolerance edits, with six decimals for the system tolerance and three for
    // the simulation one.
    units.setCurrentIndex(1);
    emit units.activated(1);
    EXPECT_FALSE(Config.Unit);
    EXPECT_EQ(Config.MaxCurveSeg, 200);
    EXPECT_EQ(Find<QLineEdit>("txtMaxCurveSeg").text(), "200");
    char tol[32];
    std::snprintf(tol, sizeof tol, "%0.6f", UnitDefaults(false).SystemTol);
    EXPECT_EQ(Find<QLineEdit>("txtSystemTol").text().toStdString(), tol);
    std::snprintf(tol, sizeof tol, "%0.3f", UnitDefaults(false).SimulTol);
    EXPECT_EQ(Find<QLineEdit>("txtSimulTol").text().toStdString(), tol);
    // The hook ran with mm false, so the lathe feed buttons carry the inch captions.
    EXPECT_EQ(LatheUnit, 0);
    EXPECT_EQ(Find<QRadioButton>("rbtLatheUMin").text().toStdString(), LangText(LangKeys::String::LatheFeedMinInch));
    EXPECT_EQ(Find<QRadioButton>("rbtLatheURev").text().toStdString(), LangText(LangKeys::String::LatheFeedRevInch));
    EXPECT_EQ(LangText(LangKeys::String::LatheFeedRevInch), ReadLangText("String", "749"));
}

TEST_F(SettingsPages, ResetRestoresColoursEditorAndFiveBars)
{
    Make();
    // Six colours and the external editor are changed and the bars hidden. Reset must restore all
    // of these but leave Chain as it was.
    Config.Chain = 0x123456;
    Config.BackGround = Config.DefLayers = Config.Grid = 1;
    Config.ToolPathG0 = Config.ToolPathG1 = Config.ToolPathG2 = 1;
    Config.UseExtEditor = true;
    // Loading the page first makes the boxes show the changed values before Reset.
    Pages->LoadSettingsPage();
    for (QWidget* bar : Bars)
        bar->hide();
    QTest::mouseClick(&Find<QPushButton>("sbtReset"), Qt::LeftButton);
    EXPECT_EQ(Config.BackGround, 8421504u);
    EXPECT_EQ(Config.DefLayers, 65280u);
    EXPECT_EQ(Config.Grid, 8388608u);
    EXPECT_EQ(Config.ToolPathG0, 65535u);
    EXPECT_EQ(Config.ToolPathG1, 16776960u);
    EXPECT_EQ(Config.ToolPathG2, 255u);
    EXPECT_EQ(Config.Chain, 0x123456u);
    // The new background also reaches the main window through its hook.
    EXPECT_EQ(Background, 8421504u);
    const std::pair<const char*, std::array<int, 3>> shown[] = {
        {"ColorBoxBackground", {128, 128, 128}}, {"ColorBoxDefLayers", {0, 255, 0}}, {"ColorBoxGrid", {0, 0, 128}},
        {"ColorBoxG0", {255, 255, 0}},           {"ColorBoxG1", {0, 255, 255}},      {"ColorBoxG2", {255, 0, 0}},
        {"ColorBoxCh", {0x56, 0x34, 0x12}},
    };
    // Chain 0x123456 shows as red 0x56, green 0x34 and blue 0x12, so the stored value keeps red in
    // its low byte.
    for (const auto& [box, rgb] : shown)
        EXPECT_EQ(Rgb(Find<QPushButton>(box)), rgb) << box;
    EXPECT_FALSE(Find<QCheckBox>("chkUseExtEditor").isChecked());
    EXPECT_FALSE(Config.UseExtEditor);
    // Reset shows the first five bars and leaves the sixth hidden. Each chkViewTbrN box follows
    // bar N-1.
    const bool visible[] = {true, true, true, true, true, false};
    for (size_t i = 0; i < Bars.size(); ++i) {
        EXPECT_EQ(!Bars[i]->isHidden(), visible[i]) << i;
        EXPECT_EQ(Find<QCheckBox>(("chkViewTbr" + std::to_string(i + 1)).c_str()).isChecked(), visible[i]) << i;
    }
}

TEST_F(SettingsPages, ToolbarBoxesFollowTheBarsAndTheStyle)
{
    Make();
    auto& box = Find<QCheckBox>("chkViewTbr6");
    EXPECT_TRUE(box.isChecked());
    // Hiding a bar directly unticks its box, and ticking the box shows the bar again.
    Bars[5]->hide(); // the bar's close button
    EXPECT_FALSE(box.isChecked());
    box.setChecked(true);
    EXPECT_FALSE(Bars[5]->isHidden());
    Find<QCheckBox>("chkViewTbr5").setChecked(false);
    EXPECT_TRUE(Bars[4]->isHidden());
    // Hidden with the window is not closed.
    Main.hide();
    EXPECT_TRUE(box.isChecked());

    Win->ShowPages({"tabSettings"}, "twSettings", 332, 388);
    // Style 1 clears TbrImagesOnly and style 2 sets it. Each click asks the main window to restyle
    // once, hence the count of 2.
    Find<QRadioButton>("rbtTbrSetStyle1").click();
    EXPECT_FALSE(Config.TbrImagesOnly);
    Find<QRadioButton>("rbtTbrSetStyle2").click();
    EXPECT_TRUE(Config.TbrImagesOnly);
    EXPECT_EQ(TbrApplied, 2);
}

TEST_F(SettingsPages, LanguagesAreListedAndSwitched)
{
    // "b" is written before "a" and a .txt file sits beside them, yet the list holds only the two
    // .lng names, sorted.
    Language("b", "[frmToolWin]\r\nlblSystemTol.Caption=Bee tolerance\r\n");
    Language("a", "[frmToolWin]\r\nlblSystemTol.Caption=Ay tolerance\r\n");
    kbtest::WriteFileText((Dir.Path() / "languages" / "notes.txt").string(), "x");
    Make();
    EXPECT_EQ(TSettingsPages::LanguageNames((Dir.Path() / "languages").string()),
              (std::vector<std::string>{"a", "b"}));
    Config.Language = "english";
    Pages->sbtConfigClick();
    auto& combo = Find<QComboBox>("nol_cboLang");
    EXPECT_EQ(combo.count(), 2);
    // The configured name is shown even though no listed file carries it.
    EXPECT_EQ(combo.currentText(), "english");
    combo.setCurrentIndex(1);
    // Picking "b" stores it and retranslates the window from b.lng at once.
    emit combo.activated(1);
    EXPECT_EQ(Config.Language, "b");
    EXPECT_EQ(Find<QLabel>("lblSystemTol").text(), "Bee tolerance");
    combo.setCurrentIndex(0);
    emit combo.activated(0);
    EXPECT_EQ(Find<QLabel>("lblSystemTol").text(), "Ay tolerance");

    Win->hide();
    // With the folder gone the list empties, and the box keeps showing the last language chosen.
    std::filesystem::remove_all(Dir.Path() / "languages");
    Pages->sbtConfigClick();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), "a");
}

// A pick names the post on the tree's root; a file older than version 3 is
// said, and so is a file that holds no post (only "[Default]") or lacks a
// frame section, once: not again when the unit reloads it.
TEST_F(SettingsPages, PostChoiceRenamesTheRootAndWarnsOfOldFiles)
{
    // Builds the path pst/<name>.pst inside the temporary folder.
    const auto file = [this](const char* post) { return (Dir.Path() / "pst" / (std::string(post) + ".pst")).string(); };
    // New holds only [Default], Old is version 2, and Part has start and end sections but no
    // Tool_change section.
    kbtest::WriteFileText(file("New"), "[Default]\r\nPstVersion=3\r\nFileExtension=nc\r\n");
    kbtest::WriteFileText(file("Old"), "[Default]\r\nPstVersion=2\r\n");
    kbtest::WriteFileText(file("Part"), "[Default]\r\nPstVersion=3\r\n[Start_of_file]\r\n1=%\r\n"
                                        "[End_of_file]\r\n1=M30\r\n");
    const auto holdsNoPost = [&file](const char* post) {
        return LangFormat(LangText(LangKeys::String::PstHoldsNoPost), {post, file(post)});
    };
    Make();
    auto& posts = Find<QComboBox>("cboPostName");
    // The posts are listed by name, so index 0 is New, 1 is Old and 2 is Part.
    ASSERT_EQ(posts.count(), 3);
    posts.setCurrentIndex(0);
    emit posts.activated(0);
    EXPECT_EQ(Config.Pst(), "New");
    // The root text is the tree's root caption followed by a space and the post name.
    EXPECT_EQ(RootText, LangMainText(LangKeys::frmMain::OpTreeRoot) + " New");
    EXPECT_EQ(GCodeWriter().PstVersion, 3);
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, holdsNoPost("New"));
    Notifier.Clear();
    posts.setCurrentIndex(2);
    emit posts.activated(2);
    EXPECT_EQ(Config.Pst(), "Part");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text,
              LangFormat(LangText(LangKeys::String::PstLacksSections), {"Part", file("Part"), "Tool_change"}));
    Notifier.Clear();
    auto& units = Find<QComboBox>("cboUnits");
    units.setCurrentIndex(1);
    // The unit switch reloads Part for inch without repeating its warning.
    emit units.activated(1);
    EXPECT_EQ(GCodeWriter().UnitWord, "INCH") << "reloaded";
    EXPECT_TRUE(Notifier.Messages().empty());
    posts.setCurrentIndex(1);
    emit posts.activated(1);
    EXPECT_EQ(RootText, LangMainText(LangKeys::frmMain::OpTreeRoot) + " Old");
    // Old gets two messages: the old-version error first, then the missing post.
    ASSERT_EQ(Notifier.Messages().size(), 2u);
    EXPECT_EQ(Notifier.Messages()[0].Text,
              LangText(LangKeys::String::ErrorCaption) + LangText(LangKeys::String::PstOldVersion));
    EXPECT_EQ(Notifier.Messages()[1].Text, holdsNoPost("Old"));

    // The editor opens modally on the current post; its list comes back.
    Notifier.QueueDialog("frmPstEdit", [] { return 2; });
    QTest::mouseClick(&Find<QPushButton>("sbtPstEdit"), Qt::LeftButton);
    EXPECT_EQ(Notifier.Prompts().back(), "dialog frmPstEdit");
    EXPECT_EQ(posts.currentText(), "Old");

    auto& ext = Find<QLineEdit>("txtPstExt");
    ext.setText("tap");
    // The extension reaches the G-code writer once the edit signals that editing finished.
    emit ext.editingFinished();
    EXPECT_EQ(GCodeWriter().FileExtension, "tap");
}

TEST_F(SettingsPages, ARestartKeepsWhatThePagesStored)
{
    Make();
    Type("txtMaxCurveSeg", "640");
    Find<QCheckBox>("chkForUpdate").setChecked(false);
    Find<QCheckBox>("chkDxfPolyInLA").setChecked(true);
    Find<QCheckBox>("chkShowHints").setChecked(false);
    // The queued colour answers the colour picker opened by the chain box.
    Notifier.QueueColor(0x00102030);
    QTest::mouseClick(&Find<QPushButton>("ColorBoxCh"), Qt::LeftButton);
    Find<QRadioButton>("rbtTbrSetStyle1").click();
    ASSERT_TRUE(Config.Save()) << Config.SaveError();
    // A second configuration read from the same folder must find every value the pages stored.
    // chkShowHints is stored as ShowInt.
    TAppConfig again(Dir.Path().string());
    EXPECT_EQ(again.MaxCurveSeg, 640);
    EXPECT_FALSE(again.CheckForUpdate);
    EXPECT_TRUE(again.DxfPolyInLA);
    EXPECT_FALSE(again.ShowInt);
    EXPECT_EQ(again.Chain, 0x00102030u);
    EXPECT_FALSE(again.TbrImagesOnly);
}

TEST_F(SettingsPages, TheEditorMustBeAProgram)
{
    Make();
    Find<QCheckBox>("chkUseExtEditor").setChecked(true);
    // A plain text file is refused with one message and ExtEditor keeps its value. The file
    // dialog's first filter is "*".
    kbtest::WriteFileText(Dir.File("notes.txt"), "x");
    Notifier.QueueFileName(Dir.File("notes.txt"));
    QTest::mouseClick(&Find<QPushButton>("sbtExtEditor"), Qt::LeftButton);
    EXPECT_NE(Config.ExtEditor, Dir.File("notes.txt"));
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.LastFileRequest().Filters[0].Extensions, std::vector<std::string>{"*"});
    Notifier.QueueFileName("/bin/sh");
    QTest::mouseClick(&Find<QPushButton>("sbtExtEditor"), Qt::LeftButton);
    // An accepted program is stored and shown as the button's text.
    EXPECT_EQ(Config.ExtEditor, "/bin/sh");
    EXPECT_EQ(Find<QPushButton>("sbtExtEditor").text(), "/bin/sh");
}

TEST_F(SettingsPages, HelpOpensTheFolderOrTheOnlinePageOfTheLanguage)
{
    const std::string folder = Dir.Path().string();
    const std::string online = THelpCommands::OnlineBase;
    // With no help/intro.html in the folder the online page is used. The language name matches in
    // any case, so ITALIAN gives /docs/it.
    EXPECT_EQ(THelpCommands::HelpAddress(folder, "ITALIAN", false), online + "/docs/it/kbel3/intro.html");
    EXPECT_EQ(THelpCommands::HelpAddress(folder, "english", true), online + "/docs/en/kbel3/tutors.html");
    std::filesystem::create_directories(Dir.Path() / "help");
    kbtest::WriteFileText(Dir.File("help/intro.html"), "<html></html>");
    // Once help/intro.html exists the local folder is used, even for the tutorials page.
    EXPECT_EQ(THelpCommands::HelpAddress(folder, "italian", true), folder + "/help/tutors.html");

    // Through the toolbar's menu, as the user clicks it.
    Make();
    QToolBar bar;
    Config.Language = "Italian";
    // The help folder given here does not exist, so the menu falls back to the online page for the
    // configured Italian.
    THelpCommands help(Main, Config, folder + "/nothing", *Pages, bar, nullptr);
    TUrlCatcher catcher;
    Main.findChild<QAction*>(QStringLiteral("mnuHelp"))->trigger();
    Main.findChild<QAction*>(QStringLiteral("mnuWeb"))->trigger();
    // mnuHelp opens the Italian intro page and mnuWeb the site's root, and neither reports a
    // message.
    ASSERT_EQ(catcher.Urls.size(), 2u);
    EXPECT_EQ(catcher.Urls[0], online + "/docs/it/kbel3/intro.html");
    EXPECT_EQ(catcher.Urls[1], online + "/");
    EXPECT_TRUE(Notifier.Messages().empty());
}

TEST_F(SettingsPages, AboutNamesTheVersionAndTheTranslator)
{
    EXPECT_EQ(TfrmAbout::GetFileInfo("ProductName"), "Kestrabel 3");
    EXPECT_FALSE(TfrmAbout::GetFileInfo("FileVersion").empty());
    EXPECT_EQ(TfrmAbout::GetFileInfo("Comments"), "");
    // italian.lng names a translator under Autor; plain.lng has none.
    Language("italian", "[String]\r\nAutor=T\r\n");
    Language("plain", "[String]\r\n450=Errore\r\n");
    Config.Language = "italian";
    SetLanguageIni(ReadLanguageFile(Dir.File("languages/italian.lng")));
    TfrmAbout about(Config);
    about.show();
    // The label capitalises the language name and appends the translator named under Autor.
    EXPECT_EQ(about.nol_lbltTranslation().text(), "Italian language translated by T");
    EXPECT_TRUE(about.nol_lblAboutInfo().text().startsWith(
        QString::fromStdString("Kestrabel 3 Version " + TfrmAbout::GetFileInfo("FileVersion"))));
    // The web site and the mail address stand beside their pictures.
    for (const char* name : {"lblwwwImage", "lblMailtoImage"}) {
        auto* picture = about.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_FALSE(picture->pixmap().isNull()) << name;
    }
    // Hidden and shown again with plain.lng in place, the box shows an empty translation label.
    about.hide();
    SetLanguageIni(ReadLanguageFile(Dir.File("languages/plain.lng")));
    about.show();
    EXPECT_EQ(about.nol_lbltTranslation().text(), "");
}

} // namespace

#include "SettingsPagesTest.moc"
