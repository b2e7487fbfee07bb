// The frame of the main window on the program as main starts it: closing
// and what a restart finds, the recent commands, the status bar's switches
// and read-outs, the view commands and popup, typed coordinates and the
// geometry tree's popup. Questions and dialogs are answered by a script; a
// prompt the script does not expect fails the test.
//
// With KB_SHOTS_DIR set, the disabled test ShotsForReview writes pictures of
// the window there (scripts/shots/main-window.sh runs it).

#include "app/Program.h"

#include "app/FileCommands.h"
#include "app/frmMain.h"
#include "app/toolwin/frmToolWin.h"
#include "app/mainwin/ImageLists.h"
#include "app/mainwin/MainStatusBar.h"
#include "app/mainwin/RecentCommands.h"
#include "app/mainwin/TreeCommands.h"
#include "app/mainwin/ViewCommands.h"
#include "app/mainwin/frmCoord.h"
#include "cad/panel/SetGrid.h"
#include "cad/program/QV_00Prog.h"
#include "cad/program/QV_00State.h"
#include "cad/scene/QVScene.h"
#include "cad/states/DrawSizedStates.h"
#include "cad/states/DrawStateParams.h"
#include "cad/states/QV_20PrgZoomState.h"
#include "cad/states/QV_21RealTimePan.h"
#include "cad/states/QV_80TrasformaOggetti.h"
#include "cad/ui/GeoTreeView.h"
#include "cad/ui/InfoEdit.h"
#include "cad/ui/SceneViewer.h"
#include "cad/ui/frmGrid.h"
#include "core/entities/Line2D.h"
#include "core/file/UndoRedo.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

// Builds the sample drawing's path from KB_DATA_SOURCE_DIR, a macro the build defines; only
// ShotsForReview below opens it.
std::string SamplePath()
{
    return std::string(KB_DATA_SOURCE_DIR) + "/samples/sample.kvx";
}

// Ends on Accept; stands in for a transform command, which names itself the
// running operation.
class TFrameUntilAccept : public TQV_00State {
public:
    // The state class reference is ignored; only the program and the moved parameter reach the
    // base state.
    TFrameUntilAccept(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&) : TQV_00State(prg, std::move(param)) {}
    // Every event but the Accept user event is refused, so the state keeps running; on Accept,
    // nextState is set to null, which leaves no state to follow, and true reports the event as
    // taken.
    bool HandleEvent(const TCADEvent& event, TCADStateClass& nextState) override
    {
        if (!event.IsUser(TCADUserEvent::Accept))
            return false;
        nextState = nullptr;
        return true;
    }
};

// Each test gets its own config folder, work folder, recording notifier and running program.
// Strict is set before Start, so a prompt raised while the program starts is already held against
// the script.
struct MainFrame : ::testing::Test {
    MainFrame()
    {
        Notifier.Strict = true;
        Start();
    }

    // The driver gets a fixed subfolder of the temporary config folder and an empty second
    // argument. Program points into the driver and is valid only while Driver lives. A later Start
    // on the same Config finds what the previous run saved there, which the restart test relies
    // on.
    void Start()
    {
        Driver = std::make_unique<kbtest::TMainWindowDriver>((Config.Path() / "Kestrabel 3").string(), "");
        EXPECT_TRUE(Driver->Ready());
        Program = &Driver->Program();
    }
    // Program is cleared before the driver goes, so no accessor can reach into a destroyed
    // program. Stop followed by Start is a restart on the same config folder.
    void Stop()
    {
        Program = nullptr;
        Driver.reset();
    }

    // These accessors all go through Program, so they need a started driver; between Stop and
    // Start they must not be called.
    TfrmMain& Window() const { return Program->MainWindow(); }
    TQV_01Cmp2D& Doc() const { return Program->Document(); }
    TQV_00Prog& Prg() const { return Program->Prg(); }
    TSceneViewer& View() const { return Window().GraphicView(); }
    // Looks a child of the main window up by object name; the type defaults to QAction, and QMenu
    // or QToolButton are named where needed.
    template <class T = QAction> T& Find(const char* name) const { return kbtest::Child<T>(Window(), name); }
    // A left click in the view at a drawing point, and a key, through the
    // window as a person gives them.
    void ClickAt(double x, double y) const { Driver->ClickAt(Point2D(x, y)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const { Driver->Key(key, modifiers); }
    // Saves a drawing that holds one line from (0, y) to (10, y) and returns its path; the tests
    // give each file its own y (0, 1, 2), so no two files written this way have the same content.
    std::string WriteDrawing(const std::string& name, double y) const
    {
        const std::string file = Dir.File(name);
        TQV_01Cmp2D source;
        source.AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, y), Point2D(10, y)));
        source.SaveToFile(file);
        return file;
    }
    // Yields the primitive the running state is drawing, but only when that state's parameter is a
    // sized-draw parameter; with no state, or a parameter of another class, the result is null.
    TPrimitive2D* DrawnPrimitive() const
    {
        auto* param = Prg().CurrentState() ? dynamic_cast<TQV_40DrawSizedPrimitiveParam*>(Prg().CurrentState()->Param())
                                           : nullptr;
        return param ? param->Primitive() : nullptr;
    }

    // Config, Dir and Notifier are declared before Driver, so they are built before it and
    // destroyed after it, and the program never outlives its folders or its notifier.
    kbtest::TTempDir Config;
    kbtest::TTempDir Dir;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<kbtest::TMainWindowDriver> Driver;
    TProgram* Program = nullptr;
};

// A missing file reads as an empty vector, so a before/after comparison also holds when no
// settings file has been written yet.
std::vector<uint8_t> BytesOrNothing(const std::string& file)
{
    return std::filesystem::exists(file) ? kbtest::ReadFileBytes(file) : std::vector<uint8_t>{};
}

// --- Close and restart ----------------------------------------------------------

TEST_F(MainFrame, CloseAsksAndARestartFindsTheLayoutAndTheRecentFiles)
{
    // The settings bytes are taken before the refused close, so the check below proves that
    // answering No saves nothing.
    const std::string settings = Program->Config().SettingsFileName();
    const auto before = BytesOrNothing(settings);
    Notifier.QueueAnswer(EUserAnswer::No);
    Find("mnuExit").trigger();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Notifier.Prompts(), std::vector<std::string>{"question " + LangText(LangKeys::String::CloseQuestion)});
    EXPECT_EQ(BytesOrNothing(settings), before);

    // The layout is changed here (view toolbar hidden, edit toolbar on the left) so that the
    // restart can show it was saved on close.
    Window().ViewCommands().tbrView().hide();
    Window().addToolBar(Qt::LeftToolBarArea, &Window().tbrEdit());
    const std::string files[] = {WriteDrawing("a.kvx", 0), WriteDrawing("b.kvx", 1), WriteDrawing("c.kvx", 2)};
    // Only a document that already holds objects makes opening another file ask a question, so an
    // answer is queued just in that case; a queued answer nobody asks for would not match the
    // script.
    for (const std::string& file : files) {
        if (Doc().ObjectsCount() > 0)
            Notifier.QueueAnswer(EUserAnswer::Yes);
        Window().mruRecentFilesClick(file);
    }
    // A file that does not open stays out of the list.
    kbtest::WriteFileText(Dir.File("broken.kvx"), "not a drawing");
    // The drawing from c.kvx is open, so replacing it asks first; after that, the broken file
    // fails to load and the list keeps its three names.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Window().mruRecentFilesClick(Dir.File("broken.kvx"));
    EXPECT_EQ(Window().RecentFiles().Names().size(), 3u);

    // Yes to the close question lets close() return true; the layout and the recent files are
    // written at this point.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    EXPECT_TRUE(Window().close());
    EXPECT_FALSE(Window().isVisible());

    Stop();
    Start();
    EXPECT_TRUE(Window().ViewCommands().tbrView().isHidden());
    EXPECT_EQ(Window().toolBarArea(&Window().tbrEdit()), Qt::LeftToolBarArea);
    // The recent names are stored as absolute, normalised paths, newest first: c.kvx was opened
    // last, so it leads.
    std::vector<std::string> expected;
    for (const char* name : {"c.kvx", "b.kvx", "a.kvx"})
        expected.push_back(std::filesystem::absolute(Dir.File(name)).lexically_normal().string());
    EXPECT_EQ(Window().RecentFiles().Names(), expected);
    // The recent-files menu holds one action per stored name.
    EXPECT_EQ(Find<QMenu>("mruRecentFiles").actions().size(), 3);
    // The other sections of the file are the settings' own.
    EXPECT_NE(kbtest::ReadFileText(settings).find("[Default]"), std::string::npos);

    // A maximised window starts maximised.
    EXPECT_FALSE(Window().isMaximized());
    // The maximised flag is set in the config and saved by hand, so the next start reads it from
    // the file.
    Program->Config().fWPMax = true;
    ASSERT_TRUE(Program->Config().Save());
    Stop();
    Start();
    EXPECT_TRUE(Window().windowState() & Qt::WindowMaximized);
}

// --- Recent commands and keys -----------------------------------------------------

TEST_F(MainFrame, RecentCommandsAndTheKeys)
{
    TRecentCommands& recent = Window().RecentCommands();
    QAction& line = Find("mnuLineEndPt");
    QAction& circle = Find("mnuCircleCtPt");

    // Each step runs one input, then both the recent buttons' ids and whether a command is running
    // are compared.
    struct TStep {
        const char* What;
        std::function<void()> Act;
        std::vector<int32_t> Ids; // the buttons afterwards, newest first
        bool Busy;                // a command runs afterwards
    };
    const TStep steps[] = {
        {"Enter with nothing recorded does nothing", [&] { Key(Qt::Key_Return); }, {}, false},
        {"a line", [&] { line.trigger(); }, {201}, true},
        {"Esc in a line leaves the program idle", [&] { Key(Qt::Key_Escape); }, {201}, false},
        {"a circle goes in front", [&] { circle.trigger(); }, {401, 201}, true},
        {"Esc", [&] { Key(Qt::Key_Escape); }, {401, 201}, false},
        {"the line again: one button, in front", [&] { line.trigger(); }, {201, 401}, true},
        {"Esc", [&] { Key(Qt::Key_Escape); }, {201, 401}, false},
        {"Enter while idle repeats the newest", [&] { Key(Qt::Key_Return); }, {201, 401}, true},
    };
    // SCOPED_TRACE names the step, so a failure says which input went wrong.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        step.Act();
        EXPECT_EQ(recent.Ids(), step.Ids);
        EXPECT_EQ(Prg().Busy(), step.Busy);
    }
    // The last step's Enter repeated the newest entry, the line, so a line is being drawn now.
    ASSERT_NE(dynamic_cast<TLine2D*>(DrawnPrimitive()), nullptr);

    // The recorded command ended: its notice shows once, at the next prompt.
    Key(Qt::Key_Escape);
    // The first Esc after the repeated command shows the hint; starting a zoom window replaces it,
    // and the Esc that ends the zoom does not bring it back.
    EXPECT_EQ(Window().StatusMessage().toStdString(), LangText(LangKeys::String::StatusRecentHint));
    Window().ViewCommands().mnuZoomWindowClick();
    EXPECT_NE(Window().StatusMessage().toStdString(), LangText(LangKeys::String::StatusRecentHint));
    Key(Qt::Key_Escape);
    EXPECT_NE(Window().StatusMessage().toStdString(), LangText(LangKeys::String::StatusRecentHint));

    // Eleven commands leave ten, without the oldest; ids from 1000 take the
    // Modify images.
    for (int32_t id = 1101; id <= 1111; ++id)
        recent.MRUAdd(id, 3, "edit", [] {});
    // Eleven ids from 1101 to 1111 go in, newest first, and only ten buttons remain: 1111 in
    // front, 1102 last, while 1101 has been dropped.
    const std::vector<int32_t> ids = recent.Ids();
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids.front(), 1111);
    EXPECT_EQ(ids.back(), 1102);
    // The newest button shows image 3, the index that was given to MRUAdd.
    EXPECT_EQ(ImageIndex(*recent.Buttons().front()), 3);
}

TEST_F(MainFrame, TheEndOfACommandRestoresOrthoAndHidesTheToolWindowAfterATransform)
{
    // The rectangle command turns ortho off while it runs; Esc ends the command and the saved
    // setting comes back, with the menu item and the status button still matching.
    Prg().UseOrto = true;
    Find("sbtRectangle").trigger();
    EXPECT_FALSE(Prg().UseOrto);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Prg().UseOrto);
    EXPECT_TRUE(Find("mnuOrtho").isChecked() == Find<QToolButton>("sbtUseOrtho").isChecked());

    struct TCase {
        const char* What;
        TCADStateClass Operation;
        bool ToolWinVisible;
    };
    // The class set as the operation decides what the end of the command does: after a translate
    // the tool window is hidden, after a line it stays.
    for (const TCase& c : {TCase{"translate", StateClassOf<TQV_81TraslaSelectedObjects>(), false},
                           TCase{"line", StateClassOf<TQV_40DrawSizedPrimitive>(), true}}) {
        SCOPED_TRACE(c.What);
        // The tool window is shown first in each case, so what is checked afterwards comes only
        // from ending the operation.
        Window().ToolWin().ShowPages({"tabTranslate"}, "twTrans", 250, 214);
        // TFrameUntilAccept runs the command, and then the operation class is overwritten, so the
        // end of the command sees the case's class rather than this state's own class.
        ASSERT_TRUE(Prg().StartOperation(StateClassOf<TFrameUntilAccept>()));
        Prg().SetOperationClass(c.Operation);
        // Done has to end the running state, as Busy is expected to be false right after it.
        Find("mnuDone").trigger();
        EXPECT_FALSE(Prg().Busy());
        EXPECT_EQ(Window().ToolWin().isVisible(), c.ToolWinVisible);
    }
}

TEST_F(MainFrame, TheFileToolbarAndTheSwitches)
{
    // The split button repeats the item chosen last.
    QToolButton& save = Window().sbtSave();
    // Save As on an empty drawing only warns, yet still becomes the split button's default action;
    // the button's tooltip stays its own hint rather than the item's.
    EXPECT_EQ(save.defaultAction(), &Find("mnuSave"));
    Find("mnuSaveAs").trigger(); // an empty drawing: a warning, nothing asked
    EXPECT_EQ(save.defaultAction(), &Find("mnuSaveAs"));
    EXPECT_EQ(ImageIndex(*save.defaultAction()), 37);
    EXPECT_EQ(save.toolTip().toStdString(), LangMainHint(LangKeys::frmMain::sbtSave));
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::NothingToSave));

    // The Machining submenu: its items, captioned; the running program has
    // installed every item's command, so none stays greyed.
    QMenu& cnc = Find<QMenu>("mnuCnc");
    // Eight entries, separators included; the contour item sits at index 1 with its caption and
    // its image.
    ASSERT_EQ(cnc.actions().size(), 8);
    EXPECT_EQ(cnc.actions()[1]->objectName(), QStringLiteral("mnuCncContour"));
    EXPECT_EQ(cnc.actions()[1]->text().toStdString(), LangMainCaption("mnuCncContour"));
    EXPECT_EQ(ImageIndex(*cnc.actions()[1]), 10);
    // Separators are never enabled, so only real items are held to being enabled.
    for (QAction* item : cnc.actions())
        EXPECT_TRUE(item->isSeparator() || item->isEnabled()) << item->objectName().toStdString();

    // Captions under the images unless images only.
    Program->Config().TbrImagesOnly = false;
    Window().ImpostaTbr();
    EXPECT_EQ(Window().tbrFile().toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    Program->Config().TbrImagesOnly = true;
    Window().ImpostaTbr();
    EXPECT_EQ(Window().tbrFile().toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Axes and grid follow their buttons, and so do the settings.
    TMainStatusBar& bar = Window().StatusItems();
    // Both switches start on; one click turns off the scene's display and the saved setting
    // together.
    ASSERT_TRUE(bar.sbtAxisOnOff().isChecked());
    bar.sbtAxisOnOff().click();
    EXPECT_FALSE(Program->Scene().AxesVisible());
    EXPECT_FALSE(Program->Config().SAxis);
    ASSERT_TRUE(bar.sbtGridOnOff().isChecked());
    bar.sbtGridOnOff().click();
    EXPECT_FALSE(Program->Config().SGrid);
    EXPECT_FALSE(Program->Scene().GridVisible());
}

// --- Status bar -------------------------------------------------------------------

TEST_F(MainFrame, TheSnapItemsSetTheModeAndTheImage)
{
    TMainStatusBar& bar = Window().StatusItems();
    QMenu& popupSnap = Find<QMenu>("mnuSnapTo");
    // The modes are listed in the order of SnapItems, so modes[i] is what item i selects.
    const TObjectSnapMode modes[] = {TObjectSnapMode::EndPoint, TObjectSnapMode::MidPoint, TObjectSnapMode::Centre,
                                     TObjectSnapMode::Point, TObjectSnapMode::Automatic};
    // The loop runs twice, without and with grid snap, because grid snap shifts every image of the
    // snap button by GridSnapImageOffset.
    for (const bool gridSnap : {false, true}) {
        GridSetter().SetSnapToGrid(gridSnap);
        const int offset = gridSnap ? TMainStatusBar::GridSnapImageOffset : 0;
        for (int i = 0; i < TMainStatusBar::SnapCount; ++i) {
            SCOPED_TRACE(i);
            QAction* item = bar.SnapItems()[static_cast<size_t>(i)];
            item->trigger();
            EXPECT_EQ(Prg().ObjectSnapMode, modes[i]);
            // Item i shows image i + 1 plus the offset: Centre (i = 2) shows 3 without grid snap
            // and 3 + GridSnapImageOffset with it.
            EXPECT_EQ(ImageIndex(bar.sbtSnap()), i + 1 + offset);
            // The popup's twin is the same item.
            EXPECT_TRUE(popupSnap.actions().contains(item));
            EXPECT_TRUE(item->isChecked());
            // The modes' values step by two from 9: EndPoint 9, MidPoint 11, Centre 13, Point 15,
            // Automatic 17.
            EXPECT_EQ(static_cast<int>(Prg().ObjectSnapMode), 9 + 2 * i);
        }
        bar.SnapItems().back()->trigger(); // unchecks the checked one
        EXPECT_FALSE(bar.SnapItems().back()->isChecked());
        EXPECT_EQ(Prg().ObjectSnapMode, TObjectSnapMode::None);
        // With no mode, the image index is the offset alone: 0 without grid snap,
        // GridSnapImageOffset with it.
        EXPECT_EQ(ImageIndex(bar.sbtSnap()), offset);
    }
    // Grid snap is turned off again so the toggle checks below start from off.
    GridSetter().SetSnapToGrid(false);

    // Grid snap from the status bar ticks the popup's item and the dialog's box.
    auto& dialogBox = *Window().GridDialog().findChild<QCheckBox*>(QStringLiteral("chkSnap2Grid"));
    // Two triggers toggle on, then off; the program's flag, the popup's item and the dialog's box
    // follow each time.
    bar.mnuSBSnap2Grid().trigger();
    EXPECT_TRUE(Prg().Snap2Grid);
    EXPECT_TRUE(popupSnap.actions().contains(&bar.mnuSBSnap2Grid()));
    EXPECT_TRUE(bar.mnuSBSnap2Grid().isChecked());
    EXPECT_TRUE(dialogBox.isChecked());
    bar.mnuSBSnap2Grid().trigger();
    EXPECT_FALSE(Prg().Snap2Grid);
    EXPECT_FALSE(dialogBox.isChecked());

    // A right click at x 22 or 93 opens the grid dialog, at 23 or 92 not.
    for (const int x : {22, 23, 92, 93}) {
        SCOPED_TRACE(x);
        // Clearing the notifier before each click lets the check see only this click's prompts.
        Notifier.Clear();
        const bool opens = x == 22 || x == 93;
        if (opens)
            Notifier.QueueDialog("frmGrid", [] { return 0; });
        // The click lands halfway down the bar, so only x decides whether it hits.
        QTest::mouseClick(&bar.Bar(), Qt::RightButton, {}, QPoint(x, bar.Bar().height() / 2));
        EXPECT_EQ(Notifier.Prompts(), opens ? std::vector<std::string>{"dialog frmGrid"} : std::vector<std::string>{});
    }
}

TEST_F(MainFrame, TheLayerButtonAndTheReadOut)
{
    // Layer 3 gets pen colour 255 and becomes current; the swatch is expected to show (255, 0, 0).
    Doc().Layers().GetLayer(3).SetPenColor(255);
    Doc().SetCurrentLayer(3);
    // CurrLayerInfo has to run after the layer change, because nothing else here refreshes the
    // button and the swatch.
    Window().CurrLayerInfo();
    EXPECT_EQ(Window().StatusItems().sbtLayer().text().toStdString(),
              LangMainText(LangKeys::frmMain::LayerButton) + " 3");
    EXPECT_EQ(Window().StatusItems().SpTBXCLCol().palette().color(QPalette::Window), QColor(255, 0, 0));
    // The layer dialog returns 2; afterwards the status line shows the layer dialog's message.
    Notifier.QueueDialog("frmLayer", [] { return 2; });
    Window().StatusItems().sbtLayer().click();
    EXPECT_EQ(Window().StatusMessage().toStdString(), LangText(LangKeys::String::StatusLayerDialog));

    // The cursor point is set before the mouse-move handler runs; the read-out prints 12.5 and -3
    // with no trailing zeros.
    Prg().SetCursorPoint(Point2D(12.5, -3));
    Window().GraphicViewMouseMove2D(TShiftState(), 12.5, -3, 0, 0);
    EXPECT_EQ(Window().StatusItems().lblCoordinate()->text(), QStringLiteral("X: 12.5 Y: -3"));
}

// --- View ---------------------------------------------------------------------------

TEST_F(MainFrame, ThePopupFollowsTheRunningCommand)
{
    TViewCommands& view = Window().ViewCommands();
    const auto enabled = [&](const char* name) { return Find(name).isEnabled(); };
    struct TCase {
        const char* What;
        std::function<void()> Start;
        bool CommandItems; // Done, Cancel, Coordinate
        bool ZoomItems;
    };
    // The cases run in sequence, not from idle each time: the zoom window in the last case starts
    // while the line from the case before it is still drawing.
    const TCase cases[] = {
        {"idle", [] {}, false, true},
        {"a pan", [&] { view.mnuPanClick(); }, true, false},
        {"a line", [&] { Find("mnuLineEndPt").trigger(); }, true, true},
        {"a zoom window over the line", [&] { view.mnuZoomWindowClick(); }, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        c.Start();
        // The popup's items are refreshed here, as they would be before the popup shows, so their
        // enabled states match the current command.
        view.PopupDestroPopup();
        for (const char* name : {"mnuDone", "mnuCancel", "mnuCoord"})
            EXPECT_EQ(enabled(name), c.CommandItems) << name;
        for (const char* name : {"mnuZoomWindow", "mnuZoomIn", "mnuZoomOut", "mnuAutozoom", "mnuPan"})
            EXPECT_EQ(enabled(name), c.ZoomItems) << name;
        // Only the pan is ended; the line must stay running so the zoom window in the next case
        // nests inside it.
        if (std::string_view(c.What) == "a pan")
            Key(Qt::Key_Escape);
    }
}

TEST_F(MainFrame, ZoomWindowDuringALineAndTheZoomButtons)
{
    // The first click sets the line's first point; Ctrl+F1 then suspends the line and nests a zoom
    // window in it.
    Find("mnuLineEndPt").trigger();
    ClickAt(1, 1);
    Key(Qt::Key_F1, Qt::ControlModifier);
    ASSERT_TRUE(Prg().Suspended());
    EXPECT_EQ(Prg().NestedOperationClass(), StateClassOf<TQV_20PrgZoomArea>());
    const double before = Program->Scene().Camera().SceneScale();
    // The two clicks are the zoom window's corners; the zoom ends, the scale changes and the line
    // resumes.
    ClickAt(-2, -2);
    ClickAt(4, 3);
    EXPECT_FALSE(Prg().Suspended());
    EXPECT_NE(Program->Scene().Camera().SceneScale(), before);
    const int32_t count = Doc().ObjectsCount();
    // The resumed line takes this click as its second point, which adds exactly one object.
    ClickAt(3, 2); // the line's second point
    EXPECT_EQ(Doc().ObjectsCount(), count + 1);

    TQVScene& scene = Program->Scene();
    scene.SetCameraOffset(osg::Vec3d(3, -4, 0));
    // The top view replaces the (3, -4) offset set just before with its own fixed offset.
    Find("sbtTopView").trigger();
    EXPECT_NEAR(scene.Camera().Offset().x(), 0.0, 1e-12);
    EXPECT_NEAR(scene.Camera().Offset().y(), -0.000005, 1e-12);
    EXPECT_NEAR(scene.Camera().Offset().z(), 5.0, 1e-12);

    const double scale = scene.Camera().SceneScale();
    // Ctrl+F2 scales by 1.25; the Shift+F2 that follows leaves 0.9375 of the start, which is 1.25
    // × 0.75.
    Key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_NEAR(scene.Camera().SceneScale(), scale * 1.25, 1e-12);
    Key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_NEAR(scene.Camera().SceneScale(), scale * 0.9375, 1e-12);
}

// --- Typed coordinates ----------------------------------------------------------------

TEST_F(MainFrame, TypedCoordinatesClickForTheRunningLine)
{
    TfrmCoord& dialog = Window().CoordDialog();
    Find("mnuLineEndPt").trigger();
    // The cursor is set to (1, 2) so the dialog opens with those values filled in.
    Prg().SetCursorPoint(Point2D(1, 2));

    // Cancel sends nothing.
    Notifier.QueueDialog("frmCoord", [&] {
        EXPECT_EQ(dialog.txtCoordX().text(), QStringLiteral("1"));
        EXPECT_EQ(dialog.txtCoordY().text(), QStringLiteral("2"));
        return TfrmCoord::ResultCancel;
    });
    Window().mnuCoordClick();
    EXPECT_EQ(Prg().GetCursorPoint().X, 1.0);
    ASSERT_NE(DrawnPrimitive(), nullptr);
    const TCADStateClass waiting = StateClassOf<TQV_40DrawSizedPrimitive>();
    EXPECT_EQ(Prg().OperationClass(), waiting);

    // A lone minus is refused with the conversion error; the line waits.
    Notifier.QueueDialog("frmCoord", [&] {
        dialog.txtCoordX().setText(QStringLiteral("-"));
        return TfrmCoord::ResultOk;
    });
    Window().mnuCoordClick();
    ASSERT_FALSE(Notifier.Messages().empty());
    EXPECT_EQ(Notifier.Messages().back().Kind, EMessageKind::Error);
    EXPECT_EQ(Notifier.Messages().back().Text, "'-' is not a valid floating point value");
    EXPECT_TRUE(Prg().Busy());
    EXPECT_EQ(Prg().GetCursorPoint().X, 1.0);

    // "12,5" typed shows "12.5"; OK puts the first point there.
    Notifier.QueueDialog("frmCoord", [&] {
        dialog.txtCoordX().clear();
        // "1a2,5" is typed key by key; the field is expected to read "12.5", with the letter
        // dropped and the comma shown as a point.
        QTest::keyClicks(&dialog.txtCoordX(), QStringLiteral("1a2,5"));
        EXPECT_EQ(dialog.txtCoordX().text(), QStringLiteral("12.5"));
        return TfrmCoord::ResultOk;
    });
    Window().mnuCoordClick();
    TPrimitive2D* line = DrawnPrimitive();
    ASSERT_NE(line, nullptr);
    // The first point takes X from the typed field and Y from the field filled with 2.
    EXPECT_EQ(line->Points().Get(0).X, 12.5);
    EXPECT_EQ(line->Points().Get(0).Y, 2.0);
}

// --- Geometry tree ----------------------------------------------------------------------

TEST_F(MainFrame, TheTreePopupSwitchesLayersAndDeletes)
{
    TTreeCommands& commands = Window().TreeCommands();
    TGeoTreeView& tree = Window().InfoEdit().TreeGeo();
    // Two lines go on layer 3 and one on layer 5; the layer-5 line is kept as a pointer so its
    // scene node can be compared after the undo.
    const int32_t onThree = Doc().AddObjectOnLayer(-1, 3, std::make_unique<TLine2D>(3, Point2D(0, 0), Point2D(1, 0)))->ID();
    const TLine2D* onFive = Doc().AddObjectOnLayer(-1, 5, std::make_unique<TLine2D>(5, Point2D(0, 1), Point2D(1, 1)));
    const int32_t alsoOnThree =
        Doc().AddObjectOnLayer(-1, 3, std::make_unique<TLine2D>(3, Point2D(0, 2), Point2D(1, 2)))->ID();
    // Every node is expanded so the entity rows have visual rectangles to click.
    tree.expandAll();
    TGeoTreeItem layer3;
    TGeoTreeItem entity;
    TGeoTreeItem root;
    // The root is the node at level 0; layer 3's node is the level-1 node whose data is 4; the
    // entity is the level-2 node whose data is onThree's id.
    for (const TGeoTreeItem& node : tree.Items()) {
        if (TGeoTreeView::NodeLevel(node) == 0)
            root = node;
        if (TGeoTreeView::NodeLevel(node) == 1 && TGeoTreeView::NodeData(node) == 4)
            layer3 = node;
        if (TGeoTreeView::NodeLevel(node) == 2 && TGeoTreeView::NodeData(node) == onThree)
            entity = node;
    }
    ASSERT_TRUE(layer3 && entity && root);
    // Gives the centre of an item's row in viewport coordinates, which is where a right click
    // would land.
    const auto at = [&](const TGeoTreeItem& item) { return tree.visualItemRect(item).center(); };
    const auto layerVisible = [&](int layer) { return Doc().Layers().GetLayer(layer).Visible() != 0; };

    // No popup on the root or on empty space.
    EXPECT_FALSE(commands.TreeGeoContextPopup(at(root), false));
    EXPECT_FALSE(commands.TreeGeoContextPopup(QPoint(5, tree.viewport()->height() - 2), false));

    // A popup on a layer shows the layer items and hides the entity delete, and it records that
    // layer as the selected node.
    ASSERT_TRUE(commands.TreeGeoContextPopup(at(layer3), false));
    EXPECT_EQ(commands.SelectedLayerNode(), layer3);
    EXPECT_TRUE(Find("mnuLayerOnOff").isVisible());
    EXPECT_FALSE(Find("mnuGeoDelete").isVisible());
    // Two presses of On/Off toggle the layer: hidden, then visible again, and the node's image
    // follows each time.
    Find("mnuLayerOnOff").trigger();
    EXPECT_FALSE(layerVisible(3));
    EXPECT_EQ(TGeoTreeView::NodeImage(layer3), TTreeCommands::HiddenLayerImage);
    Find("mnuLayerOnOff").trigger();
    EXPECT_TRUE(layerVisible(3));
    EXPECT_EQ(TGeoTreeView::NodeImage(layer3), TTreeCommands::VisibleLayerImage);

    // Hide hides the other layers that have nodes (5) and leaves the selected one (3); Show makes
    // them visible again.
    Find("mnuLayerHide").trigger();
    EXPECT_TRUE(layerVisible(3));
    EXPECT_FALSE(layerVisible(5));
    EXPECT_TRUE(layerVisible(7)); // no node: unchanged
    Find("mnuLayerShow").trigger();
    EXPECT_TRUE(layerVisible(5));

    ASSERT_TRUE(commands.TreeGeoContextPopup(at(entity), false));
    EXPECT_FALSE(Find("mnuLayerOnOff").isVisible());
    EXPECT_TRUE(Find("mnuGeoDelete").isVisible());
    // The delete and its undo work on the one entity: the other entities
    // keep their scene objects, the layer's node its other entity.
    const TSceneNodeId fiveNode = onFive->ViewNode();
    // Reads the ids of layer 3's child rows in tree order, each time it is called.
    const auto layer3Entities = [&] {
        std::vector<int32_t> ids;
        for (int i = 0; i < layer3.childCount(); ++i)
            ids.push_back(TGeoTreeView::NodeData(layer3.child(i)));
        return ids;
    };
    Find("mnuGeoDelete").trigger();
    EXPECT_EQ(Doc().GetObject(onThree), nullptr);
    EXPECT_EQ(layer3Entities(), std::vector<int32_t>{alsoOnThree});
    // The undo brings the entity back on layer 3, listed after the entity that was never deleted.
    UndoJournal()->Undo();
    ASSERT_NE(Doc().GetObject(onThree), nullptr);
    EXPECT_EQ(Doc().GetObject(onThree)->Layer(), 3);
    EXPECT_EQ(layer3Entities(), (std::vector<int32_t>{alsoOnThree, onThree}));
    EXPECT_EQ(onFive->ViewNode(), fiveNode) << "the scene was rebuilt";
}

// --- Pictures for review ---------------------------------------------------------------

// --- Pictures -------------------------------------------------------------------

TEST_F(MainFrame, EveryCommandShowsAPictureOfItsList)
{
    // Every action and button that names an image shows that list's picture.
    int named = 0;
    // Every child object of the window is scanned; a negative image index means the object names
    // no image and is skipped.
    for (QObject* object : Window().findChildren<QObject*>()) {
        const int index = ImageIndex(*object);
        if (index < 0)
            continue;
        ++named;
        SCOPED_TRACE(object->objectName().toStdString() + " " + std::to_string(index));
        // The list is given a start value, and ImageListOf fills it in for the object.
        TImageList list = TImageList::File;
        ASSERT_TRUE(ImageListOf(*object, list));
        EXPECT_TRUE(HasListImage(list, index)) << ImageListName(list);
        const QIcon icon = qobject_cast<QAction*>(object) ? qobject_cast<QAction*>(object)->icon()
                                                           : qobject_cast<QToolButton*>(object)->icon();
        EXPECT_FALSE(icon.isNull());
        // The shown icon and the list's image are compared as 24-pixel images, pixel for pixel.
        EXPECT_EQ(icon.pixmap(24).toImage(), ListImage(list, index).pixmap(24).toImage());
    }
    EXPECT_GT(named, 100);

    // The help drop-down: five pictures, none of them Exit's.
    const QImage exit = Find("mnuExit").icon().pixmap(24).toImage();
    for (const char* name : {"mnuHelp", "mnuTutor", "mnuAbout", "mnuWebUpdate", "mnuWeb"}) {
        const QImage picture = Find(name).icon().pixmap(24).toImage();
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_NE(picture, exit) << name;
    }

    // The geometry tree shows the drawing, its layer and the line.
    Doc().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(0, 0), Point2D(10, 0)));
    Window().InfoEdit().TreeGeo().RebuildGeoTree(Doc());
    int withPicture = 0, items = 0;
    for (const TGeoTreeItem& node : Window().InfoEdit().TreeGeo().Items()) {
        ++items;
        withPicture += node.icon().isNull() ? 0 : 1;
    }
    EXPECT_EQ(items, 3);
    EXPECT_EQ(withPicture, items);
}

// No two commands of the toolbars and menus (the tool window's included)
// show the same picture, but for the few that share one on purpose; each
// button of the toolbars says what it does in its tooltip.
TEST_F(MainFrame, EachCommandOfTheToolbarsAndMenusHasAPictureAndATipOfItsOwn)
{
    using TKey = std::pair<TImageList, int>;
    // The deletes of an operation, of the tree's entities and of the picked
    // entities.
    const std::set<std::set<TKey>> sharing = {
        {{TImageList::File, 16}, {TImageList::File, 28}},
        {{TImageList::File, 16}, {TImageList::Modify, 0}},
        {{TImageList::File, 28}, {TImageList::Modify, 0}},
    };
    // Commands are keyed by list and index, and emplace keeps the first name for a key. So one
    // command found as both an action and a button counts once, and the comparison below runs
    // between distinct images.
    std::map<TKey, std::string> commands;
    const auto take = [&commands](const QObject& object) {
        TImageList list = TImageList::File;
        if (ImageIndex(object) >= 0 && ImageListOf(object, list))
            commands.emplace(TKey{list, ImageIndex(object)}, object.objectName().toStdString());
    };
    std::vector<std::string> withoutTip;
    // The main window and the tool window are both searched, each for its toolbars and its menus.
    for (QWidget* top : {static_cast<QWidget*>(&Window()), static_cast<QWidget*>(&Window().ToolWin())}) {
        for (QToolBar* bar : top->findChildren<QToolBar*>())
            for (QAction* action : bar->actions()) {
                take(*action);
                // An action without a widget, such as a separator, has no button, so only the
                // action itself is taken.
                QWidget* button = bar->widgetForAction(action);
                if (button)
                    take(*button);
                // A missing tip is reported with the bar's, the button's and the action's names
                // joined together.
                if (!action->isSeparator() && button && button->toolTip().isEmpty())
                    withoutTip.push_back(bar->objectName().toStdString() + " " + button->objectName().toStdString() +
                                         action->objectName().toStdString());
            }
        for (QMenu* menu : top->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                take(*action);
    }
    ASSERT_GT(commands.size(), 100u);
    // Each pair of distinct keys is compared once. Two images count as different only if
    // ClearlyDifferentPixels finds more than 20 pixels, unless the pair is listed in sharing.
    for (auto a = commands.begin(); a != commands.end(); ++a)
        for (auto b = std::next(a); b != commands.end(); ++b) {
            // The pair is looked up as a set, so the order of the two keys does not matter.
            if (sharing.count({a->first, b->first}))
                continue;
            const QImage pa = kbtest::IconPicture(ListImage(a->first.first, a->first.second), 24);
            const QImage pb = kbtest::IconPicture(ListImage(b->first.first, b->first.second), 24);
            EXPECT_GT(kbtest::ClearlyDifferentPixels(pa, pb), 20) << a->second << " and " << b->second;
        }
    // The names are joined into one string so a single failure message lists every button that has
    // no tip.
    std::string untipped;
    for (const std::string& name : withoutTip)
        untipped += name + "; ";
    EXPECT_TRUE(withoutTip.empty()) << untipped;
    EXPECT_EQ(Find<QToolButton>("sbtAbout").toolTip().toStdString(), LangMainHint(LangKeys::frmMain::sbtAbout));
}

TEST_F(MainFrame, DISABLED_ShotsForReview)
{
    // The folder comes from the environment, and the test stops at once without it. Strict is
    // turned off, since the sample drawing and the commands here may raise prompts that no script
    // answers.
    const QString folder = qEnvironmentVariable("KB_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "KB_SHOTS_DIR names the folder of the pictures";
    Notifier.Strict = false;
    Window().mruRecentFilesClick(SamplePath());
    // The list gets a path that does not exist plus the sample, so the picture shows more than one
    // recent entry.
    Window().RecentFiles().Add("/home/user/parts/bracket.kvx");
    Window().RecentFiles().Add(SamplePath());
    Find("mnuLineEndPt").trigger();
    Find("mnuCircleCtPt").trigger();
    Key(Qt::Key_Escape);
    Window().StatusItems().SnapItems()[0]->trigger();
    GridSetter().SetSnapToGrid(true);
    // The wait lets the window paint before it is grabbed.
    QTest::qWait(200);
    ASSERT_TRUE(Window().grab().save(folder + QStringLiteral("/main-window.png")));

    QMenu& snap = Window().StatusItems().SnapMenu();
    // The snap menu is placed above the snap button, moved up by the menu's own height.
    snap.popup(Window().StatusItems().sbtSnap().mapToGlobal(QPoint(0, -snap.sizeHint().height())));
    QTest::qWait(200);
    ASSERT_TRUE(kbtest::WithMenu(Window(), snap).save(folder + QStringLiteral("/snap-menu.png")));
    snap.hide();

    Find("mnuLineEndPt").trigger();
    QMenu& popup = Window().ViewCommands().PopupDestro();
    // A line is started first, so the view popup is shown with its command items enabled.
    Window().ViewCommands().ShowPopup(View(), QPoint(View().width() / 2, View().height() / 3));
    QTest::qWait(200);
    ASSERT_TRUE(kbtest::WithMenu(Window(), popup).save(folder + QStringLiteral("/view-popup.png")));
    popup.hide();

    TfrmCoord& dialog = Window().CoordDialog();
    // The dialog is filled and shown directly, not through mnuCoord, so no dialog script is needed
    // to take its picture.
    Prg().SetCursorPoint(Point2D(12.5, -3));
    dialog.txtCoordX().setText(QStringLiteral("12.5"));
    dialog.txtCoordY().setText(QStringLiteral("-3"));
    dialog.show();
    QTest::qWait(200);
    ASSERT_TRUE(dialog.grab().save(folder + QStringLiteral("/coordinate-dialog.png")));
    dialog.hide();
    // Esc ends the running line and grid snap is turned off again, as they were before the
    // pictures.
    Key(Qt::Key_Escape);
    GridSetter().SetSnapToGrid(false);
}

} // namespace
