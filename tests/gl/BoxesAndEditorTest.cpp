// Two things a newcomer meets in the running program: a message box opens
// over the window it speaks for (the program's own boxes, after a picture
// read only in part, with the placement page up), and the G-code editor's
// simulated path leaves the view when another text takes its place. Waits
// are for conditions, each with a deadline.

#include "app/Program.h"

#include "app/FileCommands.h"
#include "app/frmMain.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/program/EventGuard.h"
#include "cad/scene/QVScene.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/sim/TextOperation.h"
#include "nc/ui/NodraMain.h"
#include "nc/ui/SimulationServices.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest/QTest>

#include <osg/Group>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace BoxesAndEditor {

constexpr int kDeadlineMs = 10000;

std::unique_ptr<TProgram> Start(const kbtest::TTempDir& config, bool messageBoxes)
{
    TStartOptions options;
    options.ProgramFolder = KB_DATA_DIR;
    options.ConfigFolder = (config.Path() / "Kestrabel 3").string();
    options.InstallMessageBoxes = messageBoxes;
    auto program = std::make_unique<TProgram>(options);
    program->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program->MainWindow()));
    return program;
}

// What a message box was like while it showed.
struct TBoxSeen {
    QPointer<QWidget> Parent;
    QWindow* TransientParent = nullptr;
    bool Visible = false;
    std::string Text;
    QString Title;
    QMessageBox::StandardButtons Buttons;
};

// Watches for the next message box from now on: notes what it was like and
// presses its answer (OK unless told). Gives up after the deadline.
class TBoxWatcher {
public:
    explicit TBoxWatcher(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_Answer(answer)
    {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Look(); });
        m_Timer.start();
        m_Deadline.start();
    }
    std::optional<TBoxSeen> Seen;

private:
    void Look()
    {
        if (Seen || m_Deadline.elapsed() > kDeadlineMs) {
            m_Timer.stop();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        Seen = TBoxSeen{box->parentWidget(),      box->windowHandle()->transientParent(), box->isVisible(),
                        box->text().toStdString(), box->windowTitle(),                    box->standardButtons()};
        if (QAbstractButton* answer = box->button(m_Answer))
            answer->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_Answer;
    QTimer m_Timer;
    QElapsedTimer m_Deadline;
};

TEST(BoxesAndEditor, APartlyReadPictureWarnsOverThePlacementPage)
{
    kbtest::TTempDir config;
    kbtest::TTempDir dir;
    const auto program = Start(config, true);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string whole = dir.File("square.bmp");
    ASSERT_TRUE(image.save(QString::fromStdString(whole), "BMP"));
    std::vector<uint8_t> bytes = kbtest::ReadFileBytes(whole);
    bytes.resize(bytes.size() / 2);
    const std::string cut = dir.File("cut.bmp");
    kbtest::WriteFileBytes(cut, bytes);

    TfrmToolWin& tool = program->MainWindow().ToolWin();
    TBoxWatcher watcher;
    program->MainWindow().FileCommands().OpenGeo(cut, false);
    ASSERT_TRUE(watcher.Seen) << "no box";
    const std::string warning = LangText(LangKeys::String::BmpRowsCut);
    EXPECT_TRUE(watcher.Seen->Text.starts_with(warning.substr(0, warning.find('%')))) << watcher.Seen->Text;
    EXPECT_TRUE(tool.isVisible()) << "the placement page for what was read";
    // The box belongs to the window kept on top, so it shows over it.
    EXPECT_EQ(watcher.Seen->Parent.data(), &tool);
    EXPECT_EQ(watcher.Seen->TransientParent, tool.windowHandle());
    tool.hide();
}

// The question before New and Open replace a drawing is titled like every
// box of the program: with the language's text for box captions, which
// names the program instead of calling a question an error.
TEST(BoxesAndEditor, TheQuestionBeforeADrawingIsReplacedIsTitledWithTheProgramsName)
{
    kbtest::TTempDir config;
    kbtest::TTempDir dir;
    const auto program = Start(config, true);
    TfrmMain& window = program->MainWindow();
    const std::string other = dir.File("other.kvx");
    {
        TQV_01Cmp2D saved;
        saved.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(5, 5)));
        saved.SaveToFile(other);
    }
    const std::string caption = LangText(LangKeys::String::ErrorCaption);
    EXPECT_FALSE(caption.empty());
    EXPECT_NE(caption, "Error");
    // The name the program's boxes without a caption of their own show.
    EXPECT_EQ(caption, ApplicationTitle());
    const struct {
        const char* Road;
        std::function<void()> Run;
    } roads[] = {
        {"File/New", [&] { window.findChild<QAction*>(QStringLiteral("mnuNew"))->trigger(); }},
        {"open", [&] { window.FileCommands().OpenGeo(other, false); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        program->Document().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(10, 0)));
        const int32_t before = program->Document().ObjectsCount();
        TBoxWatcher watcher(QMessageBox::No);
        road.Run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Seen.has_value(); }, kDeadlineMs)) << "no box";
        EXPECT_EQ(watcher.Seen->Title.toStdString(), caption);
        EXPECT_TRUE(watcher.Seen->Buttons.testFlags(QMessageBox::Yes | QMessageBox::No)) << "a question";
        EXPECT_NE(watcher.Seen->Text.find("Go on?"), std::string::npos) << watcher.Seen->Text;
        EXPECT_EQ(program->Document().ObjectsCount(), before) << "No keeps the drawing";
    }
}

struct EditorPath : ::testing::Test {
    EditorPath() : Program(Start(Config, false)) {}
    ~EditorPath() override
    {
        Notifier.DefaultAnswer = EUserAnswer::No;
        EXPECT_TRUE(CloseNodraEditor());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The scene objects of the editor text's path.
    unsigned PathObjects() const
    {
        const TSceneNodeId group = Program->Simulation().Simulator().TextOperation().DisplayGroup();
        return Program->Scene().SceneBuilder().Node(group)->asGroup()->getNumChildren();
    }
    TNodraFrmMain& Editor()
    {
        if (!NodraEditor()) {
            ShowNodraEditor();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(NodraEditor()));
        }
        return *NodraEditor();
    }
    // The editor's play button pressed; the play returns when the text ends.
    void Play()
    {
        QAction* play = Editor().findChild<QAction*>("sbtPlay");
        QTest::mouseClick(Editor().SimulationBar()->widgetForAction(play), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Editor().Playing(); }, kDeadlineMs));
    }

    kbtest::TTempDir Config;
    kbtest::TTempDir Dir;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<TProgram> Program;
};

TEST_F(EditorPath, AnotherTextTakesThePlayedPathOffTheView)
{
    const std::string other = Dir.File("other.nc");
    kbtest::WriteFileText(other, "G0 X5 Y5 Z5\nG1 Z-1 F300\nX15\n");
    struct TCase {
        const char* Change;
        std::function<void(EditorPath&)> Act;
    };
    const TCase cases[] = {
        {"a file opened in the editor",
         [&other](EditorPath& t) {
             t.Notifier.QueueFileName(other);
             t.Editor().findChild<QAction*>("mnuOpen")->trigger();
         }},
        {"a new tab", [](EditorPath& t) { t.Editor().findChild<QAction*>("mnuNew")->trigger(); }},
        {"the tab before chosen again", [](EditorPath& t) { t.Editor().Tabs()->setCurrentIndex(0); }},
        {"a drawing opened in the main window",
         [](EditorPath& t) {
             t.Program->MainWindow().FileCommands().OpenGeo(std::string(KB_DATA_SOURCE_DIR) + "/samples/sample.kvx",
                                                           false);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        Editor().CurrentEditor()->setText("G0 X20 Y20 Z5\nG1 Z-1 F300\nX80\nY80\n");
        Play();
        ASSERT_GT(PathObjects(), 0u);
        ASSERT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.Y, 80.0);
        c.Act(*this);
        EXPECT_TRUE(QTest::qWaitFor([this] { return PathObjects() == 0; }, kDeadlineMs)) << PathObjects();
        // The next play draws the text shown.
        Editor().CurrentEditor()->setText("G0 X5 Y5 Z5\nG1 Z-1 F300\nX15\n");
        Play();
        EXPECT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.X, 15.0);
        EXPECT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.Y, 5.0);
        EXPECT_GT(PathObjects(), 0u);
    }
    EXPECT_TRUE(Notifier.Messages().empty()) << Notifier.Messages().front().Text;
}

// The replay says what it does not follow: a unit word other than the
// drawing's before it draws, and the lines it could not read when a play or
// a step run has gone through the text; a posted program plays without a
// word.
TEST_F(EditorPath, TheReplaySaysWhatItCouldNotRead)
{
    ASSERT_EQ(AppConfig().UnitWord(), "mm");
    std::vector<unsigned> pathAtMessage;
    Notifier.OnMessage = [&](const kbtest::TRecordingNotifier::TMessage&) { pathAtMessage.push_back(PathObjects()); };
    Editor().CurrentEditor()->setText("G20 G90\nG0 X1 Y1 Z0.2\ng1 x2\nG1 X3 F10\nG1 X+4\nG1 X5");
    const std::vector<std::string> notices = {
        LangFormat(LangText(LangKeys::String::ReplayInchWord), {"G20"}),
        LangFormat(LangText(LangKeys::String::ReplaySkippedLines), {"2", "3", "g1 x2"}),
    };
    const auto texts = [this] {
        std::vector<std::string> t;
        for (const auto& m : Notifier.Messages())
            t.push_back(m.Text);
        return t;
    };
    Play();
    EXPECT_EQ(texts(), notices);
    EXPECT_EQ(pathAtMessage, (std::vector<unsigned>{0u, PathObjects()})) << "the unit told before drawing";
    EXPECT_GT(PathObjects(), 0u);
    EXPECT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.X, 5.0);

    // A step run from the start: the unit before the first step draws, the
    // lines once the last one is stepped.
    Notifier.Clear();
    pathAtMessage.clear();
    TNodraFrmMain& editor = Editor();
    const auto click = [&editor](const char* name) {
        QAction* action = editor.findChild<QAction*>(name);
        QTest::mouseClick(editor.SimulationBar()->widgetForAction(action), Qt::LeftButton);
    };
    click("sbtToStart");
    ASSERT_EQ(PathObjects(), 0u);
    const int lines = editor.CurrentEditor()->lines();
    ASSERT_EQ(lines, 6);
    for (int i = 0; i < lines; ++i) {
        click("sbtStep");
        EXPECT_EQ(Notifier.Messages().size(), i + 1 < lines ? 1u : 2u) << "step " << i + 1;
    }
    EXPECT_EQ(texts(), notices);
    EXPECT_EQ(pathAtMessage.front(), 0u);
    EXPECT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.X, 5.0);

    // The program the loaded post writes, as posted.
    Notifier.Clear();
    const std::string posted =
        std::string(KB_FIXTURES_DIR) + "/nc/program/" + GCodeWriter().PostName + ".nc";
    Editor().CurrentEditor()->setText(QString::fromStdString(kbtest::ReadFileText(posted)));
    Play();
    EXPECT_TRUE(Notifier.Messages().empty()) << texts().front();
    EXPECT_GT(PathObjects(), 0u);
    EXPECT_EQ(Program->Simulation().Simulator().TextLineIndex(), 0) << "played to its end";
    Notifier.OnMessage = nullptr;
}

TEST_F(EditorPath, AnotherTabChosenDuringAPlayStopsItAndTakesItsPathOff)
{
    Editor().CurrentEditor()->setText("G0 X0 Y0 Z5\nG1 Z-1 F300\nX10\nX20\nX30\nX40\nX50\nX60\nX70\nX80\n");
    Editor().findChild<QAction*>("mnuNew")->trigger();
    Editor().Tabs()->setCurrentIndex(0);
    // The slowest speed; the tab is chosen from a timer once the play has
    // drawn a move.
    Editor().findChild<QSlider*>("TrackBar1")->setValue(1);
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer deadline;
    deadline.start();
    bool chosen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (deadline.elapsed() > kDeadlineMs || (Editor().Playing() && PathObjects() > 0)) {
            poll.stop();
            chosen = Editor().Playing();
            Editor().Tabs()->setCurrentIndex(1);
        }
    });
    poll.start();
    Play();
    ASSERT_TRUE(chosen) << "the play ended before the tab was chosen";
    EXPECT_TRUE(QTest::qWaitFor([this] { return PathObjects() == 0; }, kDeadlineMs)) << PathObjects();
    EXPECT_LT(Program->Simulation().Simulator().LastPosition().EndPoint.X, 80.0) << "played to its end";
    // The new tab's text plays from its start.
    Editor().CurrentEditor()->setText("G0 X5 Y5 Z5\n");
    Editor().findChild<QSlider*>("TrackBar1")->setValue(9);
    Play();
    EXPECT_EQ(Program->Simulation().Simulator().LastPosition().EndPoint.X, 5.0);
    EXPECT_EQ(Program->Simulation().Simulator().TextLineIndex(), 0);
}

} // namespace BoxesAndEditor
