// The redraw (F3 and the View toolbar's button) in the running program:
// while a pocket's simulation is under way, playing or stopped, it takes
// the simulated path off the view and leaves the scene as it is, with the
// key pressed in the main window or in the simulation window; with no
// simulation under way it builds the scene again and keeps the stock
// object. Waits are for conditions, each with a deadline.

#include "tests/gl/MachiningRoadFixture.h"

#include "app/mainwin/ViewCommands.h"
#include "app/toolwin/SimulatePage.h"
#include "cad/scene/QVScene.h"
#include "core/entities/Line2D.h"
#include "core/entities/QVGrezzo.h"
#include "nc/sim/OperationSim.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/ui/SimulationServices.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

#include <osg/Group>

#include <functional>

namespace RedrawRoadTest {

constexpr int kDeadlineMs = 20000;

struct RedrawRoad : kbtest::MachiningRoad {
    // A pocket of the rectangle, calculated from its page; then a line
    // beside it whose scene object tells a rebuild (a rebuild draws it
    // anew, under a new id).
    RedrawRoad()
    {
        Pocket = &Machining("mnuCncPocket");
        Compensation(*Pocket, 2, "1.5");
        Click("sbtPocCalculate");
        Marker = Doc().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(50, 0), Point2D(60, 0)))->ID();
        kbtest::TMainWindowDriver::Settle();
    }

    TSimulatore2D& Sim() const { return Program->Simulation().Simulator(); }
    TSimulatePage& Page() const { return kbtest::Child<TSimulatePage>(Tool(), "sheetSimulate"); }
    // The scene objects of the pocket's drawn path.
    unsigned PathObjects() const
    {
        return Program->Scene().SceneBuilder().Node(Pocket->DisplayGroup)->asGroup()->getNumChildren();
    }
    TSceneNodeId MarkerNode() const { return Doc().GetObjectByID(Marker)->ViewNode(); }
    QAction& RedrawButton() const
    {
        return kbtest::Child<QAction>(Window().ViewCommands().tbrView(), "sbtRedraw");
    }
    void ClickTool(QAction& action) const
    {
        auto* bar = qobject_cast<QToolBar*>(action.parent());
        QTest::mouseClick(bar->widgetForAction(&action), Qt::LeftButton);
        kbtest::TMainWindowDriver::Settle();
    }
    // The pocket chosen in the tree and simulated, as the tree's popup does.
    void Simulate() const
    {
        Tree().setCurrentItem(Root()->child(0));
        Menu().mnuSimulateClick();
        // Beside the main window, so the view shows on the screen.
        Tool().move(Window().frameGeometry().right() + 10, Window().y());
        kbtest::TMainWindowDriver::Settle();
        Tool().findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(5);
    }
    // Plays from the page's button; once a few moves show on the screen
    // (it differs from unplayed), runs during() and stops with the button.
    void PlayThenStop(const QImage& unplayed, const std::function<void()>& during)
    {
        bool ended = false;
        QElapsedTimer clock;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const bool shown = Sim().Counter() >= 3 && PathObjects() > 0 && Driver->ShownView() != unplayed;
            if (!shown && clock.elapsed() < kDeadlineMs)
                return;
            look.stop();
            EXPECT_TRUE(Sim().InPlayLoop()) << "the play ended before a few moves were drawn";
            during();
            ClickTool(Page().sbtPlay());
        });
        QTimer::singleShot(0, [&] {
            clock.start();
            look.start(10);
            ClickTool(Page().sbtPlay());
            ended = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 2 * kDeadlineMs));
    }
    // F3 pressed while the window has the focus.
    void KeyIn(QWidget& window) const
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.windowHandle(), Qt::Key_F3);
        kbtest::TMainWindowDriver::Settle();
    }

    TOpManagerField* Pocket = nullptr;
    int32_t Marker = -1;
};

TEST_F(RedrawRoad, DuringASimulationTheRedrawTakesThePathAway)
{
    Simulate();
    ASSERT_TRUE(Tool().isVisible());
    ASSERT_EQ(Sim().CurrentOperation(), &SimOperation(*Pocket));
    const struct {
        const char* Road;
        bool WhilePlaying;
        std::function<void(RedrawRoad&)> Redraw;
    } roads[] = {
        {"F3 in the main window while playing", true, [](RedrawRoad& t) { t.KeyIn(t.Window()); }},
        {"F3 in the simulation window while playing", true, [](RedrawRoad& t) { t.KeyIn(t.Tool()); }},
        {"F3 in the main window after Stop", false, [](RedrawRoad& t) { t.KeyIn(t.Window()); }},
        {"F3 in the simulation window after Stop", false, [](RedrawRoad& t) { t.KeyIn(t.Tool()); }},
        {"the View toolbar's button after Stop", false, [](RedrawRoad& t) { t.ClickTool(t.RedrawButton()); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        ClickTool(Page().sbtToStart());
        ASSERT_EQ(PathObjects(), 0u);
        const QImage rewound = Driver->ShownView();
        const TSceneNodeId marker = MarkerNode();
        const TQVGrezzo* stock = StockSolid();
        ASSERT_NE(stock, nullptr);
        const TSceneNodeId stockNode = stock->SceneNode();
        const auto redraw = [&] {
            ASSERT_GT(PathObjects(), 0u);
            road.Redraw(*this);
            EXPECT_EQ(PathObjects(), 0u);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Driver->ShownView() == rewound; }, kDeadlineMs))
                << "the view still shows the path";
        };
        PlayThenStop(rewound, [&] {
            if (road.WhilePlaying)
                redraw();
        });
        if (!road.WhilePlaying)
            redraw();
        EXPECT_EQ(MarkerNode(), marker) << "the scene was built again";
        EXPECT_EQ(StockSolid(), stock);
        EXPECT_EQ(StockSolid()->SceneNode(), stockNode);
        EXPECT_EQ(Sim().CurrentOperation(), &SimOperation(*Pocket)) << "the simulation goes on";
    }
    // The next play draws again from where the last one stopped.
    const int32_t stopped = Sim().Counter();
    PlayThenStop(Driver->ShownView(), [] {});
    EXPECT_GT(PathObjects(), 0u);
    EXPECT_GT(Sim().Counter(), stopped);
}

TEST_F(RedrawRoad, WithoutASimulationTheRedrawBuildsTheSceneAgainAndKeepsTheStock)
{
    const struct {
        const char* Road;
        bool SimulatedBefore; // played, then the simulation window closed
        std::function<void(RedrawRoad&)> Redraw;
    } roads[] = {
        {"F3, nothing simulated", false, [](RedrawRoad& t) { t.KeyIn(t.Window()); }},
        {"the View toolbar's button, nothing simulated", false,
         [](RedrawRoad& t) { t.ClickTool(t.RedrawButton()); }},
        {"F3 after the simulation window closed", true, [](RedrawRoad& t) { t.KeyIn(t.Window()); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        if (road.SimulatedBefore) {
            Simulate();
            PlayThenStop(Driver->ShownView(), [] {});
            Tool().close();
            kbtest::TMainWindowDriver::Settle();
            ASSERT_FALSE(Sim().OperationPrepared());
        }
        const unsigned path = PathObjects();
        const TSceneNodeId marker = MarkerNode();
        ASSERT_NE(marker, NoSceneNode);
        const TQVGrezzo* stock = StockSolid();
        ASSERT_NE(stock, nullptr);
        const TSceneNodeId stockNode = stock->SceneNode();
        road.Redraw(*this);
        EXPECT_NE(MarkerNode(), marker) << "the scene was not built again";
        EXPECT_EQ(StockSolid(), stock) << "the stock object was made anew";
        EXPECT_EQ(StockSolid()->SceneNode(), stockNode);
        EXPECT_EQ(PathObjects(), path) << "the toolpath shown stays";
    }
}

} // namespace RedrawRoadTest
