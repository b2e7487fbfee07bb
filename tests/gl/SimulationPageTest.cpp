// The simulation page in the running program: opened by a double click on
// an operation's toolpath node, played from its real button while the view
// draws the path, stopped; the whole-path item of the tree's popup with the
// machining time. With KB_SHOTS_DIR set, the disabled test ShotsForReview
// writes the page in a play and the toolpath dialog there
// (scripts/shots/simulation.sh runs it).

#include "app/Program.h"

#include "app/frmMain.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/mainwin/OperationsTree.h"
#include "app/toolwin/SimulatePage.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/scene/QVScene.h"
#include "app/FileCommands.h"
#include "cam/ops/OpKinds.h"
#include "cam/ops/OpManager.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "nc/sim/OperationSim.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "io/ui/TLP2Geo.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/ui/SimulationServices.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SimulationPage : ::testing::Test {
    SimulationPage()
    {
        Driver = std::make_unique<kbtest::TMainWindowDriver>((Config.Path() / "Kestrabel 3").string(), "");
        EXPECT_TRUE(Driver->Ready());
        Program = &Driver->Program();
    }
    ~SimulationPage() override { OpManager().DeleteAll(); }

    TfrmMain& Window() const { return Program->MainWindow(); }
    TfrmToolWin& Tool() const { return Window().ToolWin(); }
    TSimulatore2D& Sim() const { return Program->Simulation().Simulator(); }
    TSimulatePage& Page() const { return *Tool().findChild<TSimulatePage*>(QStringLiteral("sheetSimulate")); }
    QTreeWidget& Tree() const { return Window().MachiningMenu().TreeCnc(); }

    // A spiral of many short moves (a contour unless told), listed and in
    // the tree.
    TOpManagerField& AddSpiral(int kind = 1)
    {
        auto op = std::make_unique<TOpManagerField>(kind);
        op->Parameters->ZRapid = 5;
        op->Parameters->ToolData->Feed = 600;
        op->Parameters->ToolData->Diameter = 2;
        auto curve = std::make_unique<TCurvaNci3d>();
        for (int i = 0; i < 3000; ++i) {
            const double a = i * 0.05, r = 5 + i * 0.01;
            curve->AddVertex(TAVertice3d::CreateAt({r * std::cos(a), r * std::sin(a), -1}));
        }
        op->Toolpaths.push_back(std::move(curve));
        TOpManagerField& added = *OpManager().AddOperation(std::move(op));
        AddOperationNode(*Window().MachiningMenu().OperationsTree(), added);
        kbtest::TMainWindowDriver::Settle();
        return added;
    }
    // The operation's toolpath node, double-clicked (the operation in that
    // row of the tree).
    void OpenFromTree(TOpManagerField& op, int row = 0)
    {
        Window().GeoCncTabs().setCurrentIndex(1);
        kbtest::TMainWindowDriver::Settle();
        QTreeWidgetItem* node = Tree().topLevelItem(0)->child(row);
        QTreeWidgetItem* toolpath = node && TOperationsTreeView::Operation(node) ? node->child(1) : nullptr;
        ASSERT_NE(toolpath, nullptr);
        Tree().scrollToItem(toolpath);
        const QPoint at = Tree().visualItemRect(toolpath).center();
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, at);
        kbtest::TMainWindowDriver::Settle();
        (void)op;
    }
    void ClickPlay() const { ClickTool(Page().sbtPlay()); }
    void ClickTool(QAction& action) const
    {
        auto* bar = qobject_cast<QToolBar*>(action.parent());
        QTest::mouseClick(bar->widgetForAction(&action), Qt::LeftButton);
        kbtest::TMainWindowDriver::Settle();
    }
    // The G-code list as the page shows it.
    QStringList Memo() const { return Page().MemoNc().toPlainText().split(QLatin1Char('\n')); }
    // Plays from a single-shot timer; once played() holds during the play
    // (looked at every 20 ms, for at most 20 s), runs during() and stops
    // with the button.
    void PlayThenStop(const std::function<bool()>& played, const std::function<void()>& during)
    {
        bool ended = false;
        QElapsedTimer clock;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!played() && clock.elapsed() < 20000)
                return;
            look.stop();
            during();
            ClickPlay();
        });
        QTimer::singleShot(0, [&] {
            clock.start();
            look.start(20);
            ClickPlay();
            ended = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    }

    kbtest::TTempDir Config;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<kbtest::TMainWindowDriver> Driver;
    TProgram* Program = nullptr;
};

TEST_F(SimulationPage, DoubleClickOpensThePageAndPlayDrawsThePath)
{
    TOpManagerField& op = AddSpiral();
    OpenFromTree(op);
    ASSERT_TRUE(Tool().isVisible());
    EXPECT_EQ(Tool().ShownPages(), std::vector<std::string>{"tabSimulate"});
    EXPECT_NE(Sim().CurrentOperation(), nullptr);
    Tool().findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(8);
    const QImage before = Driver->ShownView();
    bool wasPlaying = false;
    QImage during;
    // A few moves played and shown.
    PlayThenStop([&] { return Sim().VertexIndex() > 2 && Driver->ShownView() != before; }, [&] {
        wasPlaying = Sim().InPlayLoop();
        EXPECT_EQ(Page().PlayButtonImage(), TSimulatePage::StopImage);
        EXPECT_FALSE(Page().sbtNextOp().isEnabled());
        during = Driver->ShownView();
    });
    EXPECT_TRUE(wasPlaying);
    EXPECT_FALSE(Sim().InPlayLoop());
    EXPECT_GT(Sim().VertexIndex(), 2);
    EXPECT_LT(Sim().VertexIndex(), 2999) << "stopped before the end";
    EXPECT_EQ(Page().PlayButtonImage(), TSimulatePage::PlayImage);
    EXPECT_TRUE(Page().sbtNextOp().isEnabled());
    EXPECT_NE(during, before) << "the view shows the path as it plays";

    Tool().close(); // the close box
    kbtest::TMainWindowDriver::Settle();
    EXPECT_FALSE(Tool().isVisible());
}

// Every control of the page lies inside what the window shows of it, the
// solid group's row at the bottom too, in the normal and the tall size.
TEST_F(SimulationPage, EveryControlOfThePageIsOnScreen)
{
    TOpManagerField& op = AddSpiral();
    OpenFromTree(op);
    ASSERT_TRUE(Tool().isVisible());
    const auto offScreen = [&] {
        std::vector<std::string> cut;
        const QRect shown = Page().visibleRegion().boundingRect();
        for (QWidget* w : Page().findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (!w->isVisibleTo(&Page()) || name.isEmpty() || name.startsWith(QStringLiteral("qt_")))
                continue;
            const QRect r(w->mapTo(&Page(), QPoint(0, 0)), w->size());
            if (!shown.contains(r))
                cut.push_back(w->objectName().toStdString());
        }
        return cut;
    };
    EXPECT_EQ(offScreen(), std::vector<std::string>{});
    // The solid row: the check box shows its whole caption, nothing on it.
    auto& solid = *Tool().findChild<QCheckBox*>(QStringLiteral("chkSolidSim"));
    const QRect bar = Tool().findChild<QToolBar*>(QStringLiteral("tbrSimSol"))->geometry();
    EXPECT_GE(solid.width(), solid.sizeHint().width()) << "the caption is cut";
    EXPECT_FALSE(solid.geometry().intersects(bar));
    EXPECT_FALSE(Tool().findChild<QSlider*>(QStringLiteral("TrackBarSol"))->geometry().intersects(bar));
    auto& tall = *Tool().findChild<QToolButton*>(QStringLiteral("sbtMatSize"));
    tall.click();
    kbtest::TMainWindowDriver::Settle();
    EXPECT_EQ(offScreen(), std::vector<std::string>{}) << "tall";
    tall.click();
    kbtest::TMainWindowDriver::Settle();
    Tool().close();
}

// The list names the operation simulated, however it was chosen: from the
// tree after the page's next button had named another, and none once
// another file replaced the drawing.
TEST_F(SimulationPage, TheListShowsTheOperationSimulated)
{
    TOpManagerField& contour = AddSpiral(1);
    TOpManagerField& pocket = AddSpiral(2);
    ASSERT_NE(OperationCaption(contour), OperationCaption(pocket));
    const auto simulated = [this] {
        return &dynamic_cast<const TOpFieldSimOperation&>(*Sim().CurrentOperation()).Operation();
    };
    OpenFromTree(contour, 0);
    ASSERT_TRUE(Tool().isVisible());
    ASSERT_GE(Memo().size(), 3);
    EXPECT_EQ(Memo()[2].toStdString(), OperationCaption(contour));
    ClickTool(Page().sbtNextOp());
    ASSERT_EQ(simulated(), &pocket);
    EXPECT_EQ(Memo()[2].toStdString(), OperationCaption(pocket));
    Tool().close();
    kbtest::TMainWindowDriver::Settle();
    OpenFromTree(contour, 0);
    ASSERT_EQ(simulated(), &contour);
    ASSERT_GE(Memo().size(), 3);
    EXPECT_EQ(Memo()[2].toStdString(), OperationCaption(contour));

    // Another drawing opened: nothing is simulated, and the list says so.
    const std::string file = Config.File("other.kvx");
    TQV_01Cmp2D other;
    other.AddObject(-1, std::make_unique<TLine2D>(-1, Point2D(0, 0), Point2D(10, 0)));
    other.SaveToFile(file);
    Window().FileCommands().OpenGeo(file, false);
    kbtest::TMainWindowDriver::Settle();
    EXPECT_EQ(Page().MemoNc().toPlainText(), QString());
    EXPECT_EQ(Tool().findChild<QLineEdit*>(QStringLiteral("txtSimStatus"))->text(), QString());
    Tool().close();
    kbtest::TMainWindowDriver::Settle();
    OpenFromTree(contour, 0);
    ASSERT_GE(Memo().size(), 3);
    EXPECT_EQ(Memo()[2].toStdString(), OperationCaption(contour));
    Tool().close();
}

// The solid simulation is for contours, pockets and drillings: moving on
// to a 3D operation switches it off, and its stock goes from the view.
TEST_F(SimulationPage, ASolidSimulationGoesForAKindWithoutOne)
{
    TOpManagerField& pocket = AddSpiral(2);
    AddSpiral(OpKind::Parallel3D);
    OpenFromTree(pocket, 0);
    auto& solid = *Tool().findChild<QCheckBox*>(QStringLiteral("chkSolidSim"));
    ASSERT_TRUE(solid.isEnabled());
    QTest::mouseClick(&solid, Qt::LeftButton, {}, QPoint(6, solid.height() / 2));
    kbtest::TMainWindowDriver::Settle();
    ASSERT_TRUE(solid.isChecked());
    ASSERT_NE(Sim().Solid(), nullptr);
    EXPECT_TRUE(Program->Scene().StockMeshAttached());

    ClickTool(Page().sbtNextOp());
    ASSERT_EQ(Sim().CurrentOperation()->Kind(), OpKind::Parallel3D);
    EXPECT_FALSE(solid.isEnabled());
    EXPECT_FALSE(solid.isChecked()) << "a greyed box shows no tick";
    EXPECT_EQ(Sim().Solid(), nullptr);
    EXPECT_FALSE(Program->Scene().StockMeshAttached()) << "no stock hides the view";
    Tool().close();
}

TEST_F(SimulationPage, PopupShowsTheWholePathWithItsTime)
{
    AddSpiral();
    Tree().setCurrentItem(Tree().topLevelItem(0)->child(0));
    QAction* item = Window().MachiningMenu().PopupItem("mnuShowNci");
    ASSERT_NE(item, nullptr);
    item->trigger();
    const std::string info = Program->Scene().Hud().InfoText();
    EXPECT_EQ(info.rfind(LangText(LangKeys::String::SimMachiningTime), 0), 0u) << info;
    EXPECT_NE(info.find(':'), std::string::npos);
    EXPECT_EQ(OpManager().Operation(0).Shown, 1);
    item->trigger();
    EXPECT_EQ(OpManager().Operation(0).Shown, 0);
}

TEST_F(SimulationPage, DISABLED_ShotsForReview)
{
    const QString folder = qEnvironmentVariable("KB_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "KB_SHOTS_DIR names the folder of the pictures";
    TOpManagerField& op = AddSpiral();
    OpenFromTree(op);
    Tool().findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(8);
    PlayThenStop([&] { return Sim().VertexIndex() > 1500; }, [&] {
        ASSERT_TRUE(Tool().grab().save(folder + QStringLiteral("/simulation-page.png")));
        ASSERT_TRUE(Window().grab().save(folder + QStringLiteral("/simulation-window.png")));
    });
    Tool().close();
    Notifier.QueueDialog("TTLP2Geo", [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TTLP2Geo*>(w)) {
                dialog->show();
                QTest::qWait(200);
                EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/simulation-tlp2geo.png")));
            }
        return 0;
    });
    Tree().setCurrentItem(Tree().topLevelItem(0)->child(0));
    Window().MachiningMenu().PopupItem("mnuTp2Geo")->trigger();
}

} // namespace
