// The faults a new user met on the way from a drawing to G-code, each
// walked again through the real window and its events, with the frame
// read back where the fault showed: a chain pick after File > New drawing a
// freed line, typing into the comment of a deleted operation, a calculated
// toolpath that vanished, a simulation that did not move on the screen,
// Zoom all cutting a tall drawing and a slanted solid, Machining commands
// greyed for good, and the 3D stock hidden by the surface. The sanitizers
// of the test build turn a use of freed memory into a failure.

#include "tests/gl/MachiningRoadFixture.h"

#include "app/machining/MachiningContext.h"
#include "app/mainwin/OperationsTree.h"
#include "app/toolwin/SimulatePage.h"
#include "cam/ui/frmCncTab.h"
#include "cad/scene/QVScene.h"
#include "core/entities/QVGrezzo.h"
#include "core/entities/QV_STLSurf.h"
#include "nc/sim/OperationSim.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/ui/NodraMain.h"
#include "nc/ui/SimulationServices.h"
#include "tests/gl/PixelProbe.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "app/mainwin/ToolbarCommands.h"
#include "app/mainwin/TreeCommands.h"
#include "cad/ui/GeoTreeView.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using kbtest::MachiningRoad;

// The toolpath's feed colour (settings "ToolPathG1", 0xFFFF00 as 0x00BBGGRR).
bool IsFeedCyan(QRgb c) { return qRed(c) < 90 && qGreen(c) > 170 && qBlue(c) > 170; }

int CountPixels(const QImage& frame, const kbtest::TColourTest& test)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += test(frame.pixel(x, y)) ? 1 : 0;
    return count;
}

// Picks the item of a menu that is up: enabled, it runs its command as a
// click on it does (a greyed item does nothing); the menu closes.
void ClickMenuItem(QMenu& menu, QAction& item)
{
    EXPECT_TRUE(menu.actions().contains(&item));
    menu.hide();
    if (item.isEnabled() && item.isVisible())
        item.trigger();
    kbtest::TMainWindowDriver::Settle();
}

struct NewUserWalk : MachiningRoad {
    // Opens the main window's menu of that name under its title in the
    // menu bar.
    QMenu& OpenMenu(const char* name) const
    {
        auto& menu = Find<QMenu>(name);
        QMenuBar* bar = Window().menuBar();
        menu.popup(bar->mapToGlobal(bar->actionGeometry(menu.menuAction()).bottomLeft()));
        kbtest::TMainWindowDriver::Settle();
        return menu;
    }
    QAction& MenuItem(QMenu& menu, const char* name) const
    {
        auto* item = menu.findChild<QAction*>(QString::fromLatin1(name));
        if (!item)
            throw std::runtime_error(std::string("no ") + name);
        return *item;
    }
    // The Machining menu's command, picked from the menu bar.
    void Command(const char* name) const
    {
        QMenu& menu = OpenMenu("mnuCnc");
        ClickMenuItem(menu, MenuItem(menu, name));
    }
    // The operations tree's popup over the operation node, and its item.
    void TreePopup(int row, const char* name) const
    {
        Window().GeoCncTabs().setCurrentIndex(1);
        kbtest::TMainWindowDriver::Settle();
        QTreeWidgetItem* node = Root()->child(row);
        Tree().setCurrentItem(node);
        Menu().TreeCncContextPopup(Tree().visualItemRect(node).center());
        ClickMenuItem(Menu().PopupTreeCnc(), *Menu().PopupItem(name));
    }
    // The drawing's first STL surface, or null.
    TQV_STLSurf* Surface() const
    {
        TGraphicObjIterator it = Doc().ObjectsIterator();
        for (TGraphicObject* o = it.First(); o; o = it.Next())
            if (auto* surface = dynamic_cast<TQV_STLSurf*>(o))
                return surface;
        return nullptr;
    }
    void ShowSheet(const char* sheet) const
    {
        // Beside the main window, so the view shows on the screen.
        Tool().move(Window().frameGeometry().right() + 10, Window().y());
        Tool().pgCtrToolWin().setCurrentWidget(Tool().Sheet(sheet));
        kbtest::TMainWindowDriver::Settle();
    }
    // A contour around the rectangle, calculated and listed.
    TOpManagerField& CalculatedContour() const
    {
        TOpManagerField& op = Machining("mnuCncContour");
        Compensation(op, 1, "1.5");
        Click("sbtConCalculate");
        EXPECT_FALSE(Tool().isVisible());
        return op;
    }
};

// Chains > Chain after File > New: the pick of the first round must not
// stay in the overlay, and the pick box of a pick that a rebuild followed
// is drawn.
TEST_F(NewUserWalk, ChainPickAfterNewDrawsNoFreedObjectAndShowsItsPickBox)
{
    Notifier.Strict = false;
    Command("mnuCncContour");
    ASSERT_TRUE(Tool().isVisible());
    ShowSheet("tabChain");
    Click("sbtChain");
    // The pick box (the aperture of 5 pixels, red) around the pointer.
    const TPoint2D away = Point2D(20, 15);
    Driver->MoveTo(away);
    const TIntPoint c = Driver->Pixel(away);
    EXPECT_TRUE(kbtest::ColourNear(Driver->ShownView(), TIntPoint{c.X + 5, c.Y}, kbtest::IsRed, 1));
    Driver->ClickAt(Point2D(20, 0));
    ASSERT_EQ(MachiningContext()->CurrentOperation()->Chains.Count(), 1);
    Click("sbtConCancel");
    ASSERT_FALSE(Tool().isVisible());

    Notifier.QueueAnswer(EUserAnswer::Yes);
    Notifier.QueueAnswer(EUserAnswer::Yes);
    QMenu& file = OpenMenu("mnuFile");
    ClickMenuItem(file, MenuItem(file, "mnuNew"));
    ASSERT_EQ(Doc().ObjectsCount(), 0);

    Command("mnuCncContour");
    ASSERT_TRUE(Tool().isVisible());
    ShowSheet("tabChain");
    Click("sbtChain");
    Driver->MoveTo(away);
    Driver->MoveTo(Point2D(20, 1));
    // The freed edge is not drawn, the pick box is.
    const QImage frame = Driver->ShownView();
    const TIntPoint edge = Driver->Pixel(Point2D(30, 30));
    EXPECT_FALSE(kbtest::ColourNear(frame, edge, kbtest::IsRed, 1));
    EXPECT_TRUE(Program->Scene().HighlightList().empty());
    const TIntPoint pointer = Driver->Pixel(Point2D(20, 1));
    EXPECT_TRUE(kbtest::ColourNear(frame, TIntPoint{pointer.X - 5, pointer.Y}, kbtest::IsRed, 1));
    Driver->Key(Qt::Key_Escape);
}

// The pages of an operation being edited close when it is deleted, alone
// or with all others; typing where its comment was then reaches nothing.
TEST_F(NewUserWalk, DeletingTheEditedOperationClosesItsPagesFirst)
{
    // The commands of the tree popup's Delete and of Machining > New; their
    // items are greyed while the pages are up, the commands are not.
    const std::function<void(NewUserWalk&)> deletions[] = {
        [](NewUserWalk& t) { t.Menu().mnuDeleteOpClick(); },
        [](NewUserWalk& t) {
            t.Notifier.QueueAnswer(EUserAnswer::Yes);
            t.Menu().mnuNewClick();
        },
    };
    for (const auto& remove : deletions) {
        CalculatedContour();
        ASSERT_EQ(Root()->childCount(), 1);
        TreePopup(0, "mnuEditParam");
        ASSERT_TRUE(Tool().isVisible());
        ShowSheet("tabTool");
        auto& comment = Find<QLineEdit>("txtOpComment");
        QTest::mouseClick(&comment, Qt::LeftButton);
        QTest::keyClicks(&comment, QStringLiteral("first"));
        remove(*this);
        EXPECT_EQ(OpManager().Count(), 0);
        EXPECT_FALSE(Tool().isVisible());
        EXPECT_EQ(MachiningContext()->CurrentOpComment(), nullptr);
        EXPECT_EQ(MachiningContext()->CurrentOperation(), nullptr);
        if (auto* tabs = Window().findChild<TfrmCncTab*>(QStringLiteral("frmCncTab"))) {
            EXPECT_EQ(tabs->Tabs(), nullptr);
        }
        QTest::keyClicks(&comment, QStringLiteral("again"));
        Tree().setFocus();
        kbtest::TMainWindowDriver::Settle();
        Notifier.Clear();
    }
}

// A calculated toolpath is on the screen at once and stays through the
// scene rebuilds that follow.
TEST_F(NewUserWalk, CalculatedToolpathIsDrawnAndStays)
{
    CalculatedContour();
    kbtest::TMainWindowDriver::Settle();
    EXPECT_GT(CountPixels(Driver->ShownView(), IsFeedCyan), 100);
    Driver->Key(Qt::Key_F3); // Redraw rebuilds the scene
    EXPECT_GT(CountPixels(Driver->ShownView(), IsFeedCyan), 100);
}

// Toolpath to geometry puts the toolpath's lines and arcs into the drawing,
// and the view shows them at once, not at the next zoom.
TEST_F(NewUserWalk, ToolpathToGeometryIsDrawnAtOnce)
{
    TOpManagerField& op = CalculatedContour();
    // The toolpath itself off the screen: only the new entities draw there.
    TreePopup(0, "mnuShowNci");
    ASSERT_EQ(op.Shown, 0);
    // At Z 0 (a depth of 0): entities that stay where they were added, so
    // nothing but the command itself can have the view draw them.
    for (const auto& curve : op.Toolpaths)
        for (TAVertice3d& v : curve->Vertices)
            v.EndPoint.Z = 0;
    const int32_t objects = Doc().ObjectsCount();
    Program->Config().Tlp2DXF = false;
    Notifier.Clear();
    Notifier.QueueDialog("TTLP2Geo", [this] {
        auto& dialog = kbtest::Child<QDialog>(Window(), "TTLP2Geo");
        const QString ok = QString::fromStdString(LangText(LangKeys::String::TLP2GeoOk));
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == ok)
                button->click();
        return 1;
    });
    // The popup's item, chosen once the popup has gone from the screen and
    // the view was drawn again where it stood (no window then covers the
    // view whose going away would have it drawn again).
    Window().GeoCncTabs().setCurrentIndex(1);
    Tree().setCurrentItem(Root()->child(0));
    Menu().TreeCncContextPopup(Tree().visualItemRect(Root()->child(0)).center());
    Menu().PopupTreeCnc().hide();
    kbtest::TMainWindowDriver::Settle();
    const QImage before = Driver->ShownView();
    Menu().PopupItem("mnuTp2Geo")->trigger();
    kbtest::TMainWindowDriver::Settle();
    ASSERT_GT(Doc().ObjectsCount(), objects);
    // Where the contour ran, a pixel of the view in the middle of its first
    // straight move.
    const TCurvaNci3d& curve = *op.Toolpaths.front();
    int changed = 0, checked = 0;
    const QImage after = Driver->ShownView();
    for (size_t i = 1; i < curve.Vertices.size(); ++i) {
        const TAVertice3d& a = curve.Vertices[i - 1];
        const TAVertice3d& b = curve.Vertices[i];
        if (b.Kind != 0)
            continue;
        const TIntPoint at = Driver->Pixel(
            Point2D((a.EndPoint.X + b.EndPoint.X) / 2, (a.EndPoint.Y + b.EndPoint.Y) / 2));
        if (at.X < 2 || at.Y < 2 || at.X >= after.width() - 2 || at.Y >= after.height() - 2)
            continue;
        ++checked;
        bool differs = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                differs = differs || after.pixel(at.X + dx, at.Y + dy) != before.pixel(at.X + dx, at.Y + dy);
        changed += differs ? 1 : 0;
    }
    ASSERT_GT(checked, 2);
    EXPECT_EQ(changed, checked) << "the new lines are on the screen";
}

// A clock of the test: the play's time runs only in its sleeps; some pumps
// let the window paint and read the frame back.
class TFramePumpClock final : public TSimClock {
public:
    uint64_t TickMs() override { return m_Now; }
    void Sleep(uint32_t ms) override { m_Now += ms; }
    void ProcessMessages() override
    {
        ++Pumps;
        if (Pumps % Every == 0 && OnPaintedPump) {
            kbtest::TMainWindowDriver::Settle();
            OnPaintedPump();
        } else {
            QCoreApplication::processEvents();
        }
    }
    int Pumps = 0;
    int Every = 3;
    std::function<void()> OnPaintedPump;

private:
    uint64_t m_Now = 0;
};

// The 2D simulation's tool and path move on the screen as the play goes on.
TEST_F(NewUserWalk, SimulationMovesOnTheScreenAsItPlays)
{
    TOpManagerField& op = CalculatedContour();
    (void)op;
    TreePopup(0, "mnuSimulate");
    ASSERT_TRUE(Tool().isVisible());
    auto* page = Tool().findChild<TSimulatePage*>(QStringLiteral("sheetSimulate"));
    ASSERT_NE(page, nullptr);
    // Speed 5: a pump after every move.
    Tool().findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(5);
    TSimulatore2D& sim = Program->Simulation().Simulator();
    TFramePumpClock clock;
    TSimClock* const programClock = sim.Clock();
    std::vector<QImage> shown;
    clock.OnPaintedPump = [&] { shown.push_back(Driver->ShownView()); };
    // The whole path that Calculate showed goes first.
    HideToolpaths(OpManager(), Program->Simulation().View());
    kbtest::TMainWindowDriver::Settle();
    const int hidden = CountPixels(Driver->ShownView(), IsFeedCyan);
    sim.SetClock(&clock);
    auto* bar = qobject_cast<QToolBar*>(page->sbtPlay().parent());
    QTest::mouseClick(bar->widgetForAction(&page->sbtPlay()), Qt::LeftButton);
    sim.SetClock(programClock);
    ASSERT_GE(shown.size(), 3u) << "the contour has enough moves for three looks";
    // Each look, three moves after the one before, shows the tool and the
    // path somewhere else.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]) << "look " << i;
    EXPECT_GT(CountPixels(shown.back(), IsFeedCyan), hidden + 200);
    Tool().close();
}

// Zoom all (F2) fits a drawing taller than the view's shape and a solid in
// the slanted view whole, with a margin.
TEST_F(NewUserWalk, ZoomAllFitsTallDrawingsAndSlantedSolids)
{
    const auto inside = [this](const TIntPoint& p, const char* what) {
        const TQVScene& scene = Program->Scene();
        const int mx = scene.ViewportWidth() / 50;
        const int my = scene.ViewportHeight() / 50;
        EXPECT_GE(p.X, mx) << what;
        EXPECT_LE(p.X, scene.ViewportWidth() - mx) << what;
        EXPECT_GE(p.Y, my) << what;
        EXPECT_LE(p.Y, scene.ViewportHeight() - my) << what;
    };
    Doc().DeleteAllObjects();
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(18, 38)));
    Driver->Key(Qt::Key_F2);
    const QImage frame = Driver->ShownView();
    const QRgb background = frame.pixel(2, 2);
    for (const TPoint2D& p : {Point2D(9, 38), Point2D(9, 0), Point2D(0, 19), Point2D(18, 19)}) {
        const TIntPoint at = Driver->Pixel(p);
        inside(at, "frame edge");
        EXPECT_TRUE(kbtest::ColourNear(frame, at, [&](QRgb c) { return c != background; }, 1))
            << p.X << "," << p.Y;
    }

    Notifier.Strict = false;
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Window().FileCommands().OpenGeo(std::string(KB_FIXTURES_DIR) + "/app/machining/pyramid.stl", false);
    Click("sbtOpenDone");
    auto& view = Find<QToolBar>("tbrView");
    QTest::mouseClick(view.widgetForAction(view.findChild<QAction*>(QStringLiteral("sbtIsoView"))), Qt::LeftButton);
    Driver->Key(Qt::Key_F2);
    TQV_STLSurf* surface = Surface();
    ASSERT_NE(surface, nullptr);
    const TBox3D box = surface->Box3D();
    for (int corner = 0; corner < 8; ++corner) {
        const TPoint3D p{(corner & 1) ? box.SecondEdge.X : box.FirstEdge.X,
                         (corner & 2) ? box.SecondEdge.Y : box.FirstEdge.Y,
                         (corner & 4) ? box.SecondEdge.Z : box.FirstEdge.Z, 1};
        inside(Program->Scene().Point3DToScreen(p), "solid corner");
    }
}

// Edit G-code, Machine and Toolpath to geometry answer from the running
// program's menus.
TEST_F(NewUserWalk, MachiningHookCommandsAreReachable)
{
    Notifier.Strict = false;
    QMenu& machining = OpenMenu("mnuCnc");
    for (const char* name : {"mnuEditNc", "mnuCncGrbl"})
        EXPECT_TRUE(MenuItem(machining, name).isEnabled()) << name;
    Notifier.QueueFileName("");
    ClickMenuItem(machining, MenuItem(machining, "mnuEditNc"));
    EXPECT_NE(std::find(Notifier.Prompts().begin(), Notifier.Prompts().end(), "open"), Notifier.Prompts().end());

    QMenu& again = OpenMenu("mnuCnc");
    ClickMenuItem(again, MenuItem(again, "mnuCncGrbl"));
    QWidget* grbl = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmGRBL"))
            grbl = w;
    ASSERT_NE(grbl, nullptr);
    EXPECT_TRUE(grbl->isVisible());
    grbl->close();
    kbtest::TMainWindowDriver::Settle();

    CalculatedContour();
    Notifier.Clear();
    Notifier.QueueDialog("TTLP2Geo", [] { return 0; });
    EXPECT_TRUE(Menu().PopupItem("mnuTp2Geo")->isEnabled());
    TreePopup(0, "mnuTp2Geo");
    EXPECT_NE(std::find(Notifier.Prompts().begin(), Notifier.Prompts().end(), "dialog TTLP2Geo"),
              Notifier.Prompts().end());
}

// The translucent stock is drawn over the opaque surface: inside the
// surface's outline it tints the picture.
TEST_F(NewUserWalk, StockShowsOverTheSurface)
{
    ASSERT_NE(ParallelOverPyramid(), nullptr);
    // Beside the main window, so the view shows on the screen.
    Tool().move(Window().frameGeometry().right() + 10, Window().y());
    TQVGrezzo* stock = StockSolid();
    ASSERT_NE(stock, nullptr);
    TQV_STLSurf* surface = Surface();
    ASSERT_NE(surface, nullptr);
    const TBox3D box = surface->Box3D();
    // A point of the surface's slope, inside its outline.
    const TIntPoint at = Program->Scene().PointToScreen(
        Point2D(box.FirstEdge.X + (box.SecondEdge.X - box.FirstEdge.X) * 0.3,
                box.FirstEdge.Y + (box.SecondEdge.Y - box.FirstEdge.Y) * 0.5));
    kbtest::TMainWindowDriver::Settle();
    const QRgb with = Driver->ShownView().pixel(at.X, at.Y);
    Program->Scene().SceneBuilder().SetNodeVisible(stock->SceneNode(), false);
    Program->Scene().RepaintOverlay();
    kbtest::TMainWindowDriver::Settle();
    const QRgb without = Driver->ShownView().pixel(at.X, at.Y);
    Program->Scene().SceneBuilder().SetNodeVisible(stock->SceneNode(), true);
    EXPECT_GT(qBlue(with) - qRed(with), qBlue(without) - qRed(without) + 10)
        << std::hex << with << " " << without;
}

// The shipped samples hold every kind of operation with its toolpath: each
// opens from the operations tree with its own pages.
TEST(ShippedSamples, EveryOperationKindOpensItsPages)
{
    struct TSample {
        const char* File;
        std::vector<int> Kinds;
        const char* Page; // the page of the operation's own values
    };
    const TSample samples[] = {
        {"milling.kvx", {OpKind::Drilling, OpKind::Pocket, OpKind::Contour}, nullptr},
        {"laser.kvx", {OpKind::LaserEngrave, OpKind::LaserPocket, OpKind::LaserCut}, nullptr},
        {"lathe.kvx", {OpKind::LatheRough, OpKind::LatheFinish}, nullptr},
    };
    for (const TSample& sample : samples) {
        SCOPED_TRACE(sample.File);
        kbtest::TTempDir config;
        kbtest::TRecordingNotifier notifier;
        kbtest::TMainWindowDriver driver((config.Path() / "Kestrabel 3").string(),
                                         std::string(KB_DATA_SOURCE_DIR) + "/samples/" + sample.File);
        ASSERT_TRUE(driver.Ready());
        TfrmMain& window = driver.Program().MainWindow();
        ASSERT_EQ(OpManager().Count(), static_cast<int32_t>(sample.Kinds.size()));
        QTreeWidget& tree = window.MachiningMenu().TreeCnc();
        QTreeWidgetItem* root = tree.topLevelItem(0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), static_cast<int>(sample.Kinds.size()));
        window.GeoCncTabs().setCurrentIndex(1);
        for (int i = 0; i < OpManager().Count(); ++i) {
            TOpManagerField& op = OpManager().Operation(i);
            EXPECT_EQ(op.Kind, sample.Kinds[static_cast<size_t>(i)]);
            EXPECT_GT(op.ToolpathVertexCount(), 1) << i;
            EXPECT_GT(op.Chains.Count(), 0) << i;
            tree.setCurrentItem(root->child(i));
            window.MachiningMenu().mnuEditParamClick();
            kbtest::TMainWindowDriver::Settle();
            EXPECT_TRUE(window.ToolWin().isVisible()) << i;
            EXPECT_GE(window.ToolWin().ShownPages().size(), 2u) << i;
            window.ToolWin().hide();
            kbtest::TMainWindowDriver::Settle();
        }
        window.MachiningMenu().DeleteAllOperations();
    }
}

// Two rounded plates of a DXF, light-weight polylines whose ends are half
// circles (bulges of 1), on layers of their own: a 40 x 20 plate at the
// origin and the same 40 above it.
std::string WriteRoundedPlates(const std::string& file)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int plate = 0; plate < 2; ++plate) {
        const std::string y0 = std::to_string(40 * plate), y1 = std::to_string(40 * plate + 20);
        text += "0\nLWPOLYLINE\n8\nPlate" + std::to_string(plate) + "\n90\n4\n70\n1\n";
        text += "10\n0\n20\n" + y0 + "\n42\n0\n";
        text += "10\n40\n20\n" + y0 + "\n42\n1\n";
        text += "10\n40\n20\n" + y1 + "\n42\n0\n";
        text += "10\n0\n20\n" + y1 + "\n42\n1\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    kbtest::WriteFileText(file, text);
    return file;
}

// The distance of p from the nearer plate's outline, worked out here: a
// plate is the points within 10 of its middle line.
double DistanceFromPlates(double x, double y)
{
    double best = 1e300;
    for (int plate = 0; plate < 2; ++plate) {
        const double middle = 40.0 * plate + 10.0;
        const double dx = x - std::clamp(x, 0.0, 40.0);
        best = std::min(best, std::abs(std::hypot(dx, y - middle) - 10.0));
    }
    return best;
}

// The X and Y of every block of a posted program that names both.
std::vector<std::pair<double, double>> PostedPoints(const std::string& program)
{
    std::vector<std::pair<double, double>> points;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t x = line.find('X'), y = line.find('Y');
        if (x != std::string::npos && y != std::string::npos && line.find('(') == std::string::npos)
            points.emplace_back(std::stod(line.substr(x + 1)), std::stod(line.substr(y + 1)));
    }
    return points;
}

int EntityRows(const TQV_01Cmp2D& document)
{
    const auto* tree = dynamic_cast<const TGeoTreeView*>(document.TreeGeo());
    int rows = 0;
    for (const TGeoTreeItem& node : tree ? tree->Items() : std::vector<TGeoTreeItem>())
        rows += TGeoTreeView::NodeLevel(node) == 2 ? 1 : 0;
    return rows;
}

// A session of rounds, each: File > New, the plates opened, listed in the
// tree and drawn, an outside contour calculated, drawn and posted, the
// posted path at the offset from the outline the test works out, one plate
// deleted and brought back, the operations cleared. The sanitizers of the
// test build turn a use of freed memory anywhere on the way into a failure.
TEST_F(NewUserWalk, RoundedPlatesOpenedAgainAndAgainAreListedDrawnAndContouredAtTheirOffset)
{
    Notifier.Strict = false;
    const std::string file = WriteRoundedPlates(Config.File("plates.dxf"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Notifier.QueueAnswer(EUserAnswer::Yes);
        Notifier.QueueAnswer(EUserAnswer::Yes);
        QMenu& fileMenu = OpenMenu("mnuFile");
        ClickMenuItem(fileMenu, MenuItem(fileMenu, "mnuNew"));
        ASSERT_EQ(Doc().ObjectsCount(), 0);
        Notifier.QueueAnswer(EUserAnswer::Yes);
        Window().FileCommands().OpenGeo(file, false);
        Click("sbtOpenDone");
        Notifier.Clear();
        ASSERT_EQ(Doc().ObjectsCount(), 2);
        EXPECT_EQ(EntityRows(Doc()), 2);

        TOpManagerField& op = Machining("mnuCncContour");
        Compensation(op, 1, "1.5");
        Click("sbtConCalculate");
        ASSERT_FALSE(Tool().isVisible());
        ASSERT_EQ(Root()->childCount(), 1);
        // The path round the left half circle of the lower plate and the
        // right one of the upper plate, on screen (the window the post
        // leaves open covers the upper left from the second round on).
        const QImage frame = Driver->ShownView();
        EXPECT_TRUE(kbtest::ColourNear(frame, Driver->Pixel(Point2D(-11.5, 10)), IsFeedCyan, 1));
        EXPECT_TRUE(kbtest::ColourNear(frame, Driver->Pixel(Point2D(51.5, 50)), IsFeedCyan, 1));

        const std::vector<std::pair<double, double>> points = PostedPoints(Posted());
        ASSERT_GT(points.size(), 20u);
        double lowest = 1e300, highest = -1e300, worst = 0;
        for (const auto& [x, y] : points) {
            worst = std::max(worst, std::abs(DistanceFromPlates(x, y) - 1.5));
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
        // The flattened half circles stand within 0.005 of the true ones.
        EXPECT_LT(worst, 0.02);
        EXPECT_NEAR(lowest, -1.5, 0.02) << "both plates contoured";
        EXPECT_NEAR(highest, 61.5, 0.02) << "both plates contoured";

        // One plate deleted from the tree and brought back by Undo.
        auto* tree = dynamic_cast<TGeoTreeView*>(Doc().TreeGeo());
        ASSERT_NE(tree, nullptr);
        Window().GeoCncTabs().setCurrentIndex(0);
        kbtest::TMainWindowDriver::Settle();
        TGeoTreeItem plate;
        for (const TGeoTreeItem& node : tree->Items()) {
            if (!plate && TGeoTreeView::NodeLevel(node) == 2)
                plate = node;
        }
        ASSERT_TRUE(plate);
        tree->setCurrentItem(plate);
        Window().TreeCommands().mnuGeoDeleteClick();
        kbtest::TMainWindowDriver::Settle();
        EXPECT_EQ(Doc().ObjectsCount(), 1);
        EXPECT_EQ(EntityRows(Doc()), 1);
        Window().ToolbarCommands().sbtUndoClick();
        kbtest::TMainWindowDriver::Settle();
        EXPECT_EQ(Doc().ObjectsCount(), 2);
        EXPECT_EQ(EntityRows(Doc()), 2);
        Menu().DeleteAllOperations();
        kbtest::TMainWindowDriver::Settle();
    }
    // The G-code editor the post opened is the process's own: closed, and
    // its program, a file of this test's folder, forgotten.
    EXPECT_TRUE(CloseNodraEditor());
    CurrentNcFile().clear();
}

// Pictures of the steps above for review (scripts/shots/new-user-walk.sh).
TEST_F(NewUserWalk, DISABLED_ShotsForReview)
{
    const QString folder = qEnvironmentVariable("KB_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "KB_SHOTS_DIR names the folder of the pictures";
    Notifier.Strict = false;
    const auto shot = [&](const char* name) {
        kbtest::TMainWindowDriver::Settle();
        QTest::qWait(200);
        ASSERT_TRUE(Window().grab().save(folder + QStringLiteral("/walk-%1.png").arg(QLatin1String(name))));
    };
    Command("mnuCncContour");
    ShowSheet("tabChain");
    Click("sbtChain");
    Driver->MoveTo(Point2D(20, 15));
    shot("1-chain-pick-box");
    Driver->ClickAt(Point2D(20, 0));
    shot("2-chain-picked");
    Click("sbtConCancel");

    CalculatedContour();
    shot("3-calculated-toolpath");
    Driver->Key(Qt::Key_F3);
    shot("4-toolpath-after-redraw");

    QMenu& machining = OpenMenu("mnuCnc");
    QImage menu = kbtest::WithMenu(Window(), machining);
    menu.save(folder + QStringLiteral("/walk-5-machining-menu.png"));
    machining.hide();

    Menu().DeleteAllOperations();
    Doc().DeleteAllObjects();
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(18, 38)));
    Driver->Key(Qt::Key_F2);
    shot("6-zoom-all-tall");

    ParallelOverPyramid();
    shot("7-stock-over-surface");
    Tool().hide();
    auto& view = Find<QToolBar>("tbrView");
    QTest::mouseClick(view.widgetForAction(view.findChild<QAction*>(QStringLiteral("sbtIsoView"))), Qt::LeftButton);
    Driver->Key(Qt::Key_F2);
    shot("8-zoom-all-iso");
}

} // namespace
