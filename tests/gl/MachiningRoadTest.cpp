// Machining in the running program: the Machining menu makes an operation,
// its pages calculate it, the operations tree lists it and the CNC tab's
// post button writes the program, compared byte for byte with the files in
// tests/fixtures/app/machining (checked by eye when they were made; setting
// KB_UPDATE_GOLDENS=1 writes them anew). The tree's switches, deletions
// and popup follow. Chain picking belongs to the chain page: the tests
// build the chains of the whole drawing as its "all" button does.
//
// With KB_SHOTS_DIR set, the disabled test ShotsForReview writes pictures
// of the contour pages and the tree there (scripts/shots/milling.sh).

#include "app/Program.h"

#include "app/FileCommands.h"
#include "app/frmMain.h"
#include "app/machining/MachiningContext.h"
#include "app/machining/OperationPages.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/toolwin/frmToolWin.h"
#include "cam/chains/EntXCatena.h"
#include "cam/ops/OpManager.h"
#include "cam/ui/frmCncTab.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Frame2D.h"
#include "core/geometry/Tolerance.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "nc/ui/frmGRBL.h"
#include "tests/gl/MachiningRoadFixture.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/nc_ui/GrblFakeTestSupport.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace LangKeys::String;

using MachiningRoad = kbtest::MachiningRoad;

TEST_F(MachiningRoad, ContourFromTheMenuIsCalculatedListedAndPosted)
{
    TOpManagerField& op = Machining("mnuCncContour");
    ASSERT_TRUE(Tool().isVisible());
    EXPECT_EQ(Tool().ShownPages().back(), "tabContour");
    Click("sbtConCalculate");
    EXPECT_FALSE(Tool().isVisible());
    ASSERT_EQ(Root()->childCount(), 1);
    QTreeWidgetItem* node = Root()->child(0);
    EXPECT_EQ(node->childCount(), 2);
    EXPECT_EQ(TOperationsTreeView::Operation(node), &op);
    EXPECT_EQ(TOperationsTreeView::Image(node), 2);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_EQ(Window().GeoCncTabs().currentIndex(), 1);
    ExpectGolden("contour", Posted());
}

// The machine window opened from the menu after a post: Last chooses the
// program the post button wrote.
TEST_F(MachiningRoad, TheMachineWindowsLastChoosesTheProgramJustPosted)
{
    Machining("mnuCncContour");
    Click("sbtConCalculate");
    const std::string program = Posted();
    ASSERT_FALSE(program.empty());
    const std::string lines = std::to_string(std::count(program.begin(), program.end(), '\n'));

    kbtest::TFakeGrbl fake(Config, {});
    ASSERT_FALSE(fake.Device.empty());
    Find<QMenu>("mnuCnc").findChild<QAction*>(QStringLiteral("mnuCncGrbl"))->trigger();
    TfrmGRBL* machine = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmGRBL") && w->isVisible())
            machine = dynamic_cast<TfrmGRBL*>(w);
    ASSERT_NE(machine, nullptr);
    machine->ComCombo1->setCurrentText(QString::fromStdString(fake.Device));
    QTest::mouseClick(machine->sbtGRBLOpenPort, Qt::LeftButton);
    ASSERT_TRUE(machine->sbtGRBLLast->isEnabled()) << machine->MemoGrbl->toPlainText().toStdString();
    QTest::mouseClick(machine->sbtGRBLLast, Qt::LeftButton);
    ASSERT_NE(machine->Link(), nullptr);
    EXPECT_EQ(machine->Link()->FileName, Config.File("posted.nc"));
    EXPECT_EQ(machine->lblGrblTxFile->toolTip().toStdString(), Config.File("posted.nc"));
    EXPECT_EQ(machine->txtGRBLRowF->text().toStdString(), "0 / " + lines);
    EXPECT_TRUE(machine->sbtGRBLSend->isEnabled());
    machine->hide();
}

// Edited again from the list, the tool page shows the operation's tool and
// the tool list highlights that tool, not the library's first one; a tool
// that is none of the library's highlights none.
TEST_F(MachiningRoad, TheToolListHighlightsTheToolOfTheOperation)
{
    TOpManagerField& op = Machining("mnuCncContour");
    auto& list = Find<QListWidget>("lsvTools");
    ASSERT_GE(list.count(), 2);
    ASSERT_NE(list.item(0)->text(), list.item(1)->text());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    kbtest::TMainWindowDriver::Settle();
    const std::string chosenName = Find<QLineEdit>("txtUtName").text().toStdString();
    Click("sbtConCalculate");
    ASSERT_FALSE(Tool().isVisible());
    ASSERT_EQ(op.Parameters->ToolData->ToolName, chosenName);

    const auto editAgain = [&] {
        Tree().setCurrentItem(Root()->child(0));
        Menu().mnuEditParamClick();
        kbtest::TMainWindowDriver::Settle();
        ASSERT_TRUE(Tool().isVisible());
    };
    editAgain();
    EXPECT_EQ(Find<QLineEdit>("txtUtName").text().toStdString(), chosenName);
    EXPECT_EQ(list.currentRow(), 1);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems()[0], list.item(1));
    Click("sbtConCancel");

    op.Parameters->ToolData->ToolName = "Own cutter";
    editAgain();
    EXPECT_TRUE(list.selectedItems().empty());
    Click("sbtConCancel");
}

// The variants of the road, each alone in the list: name, command, the
// page's values and its Calculate button.
TEST_F(MachiningRoad, VariantsPostTheirGoldenPrograms)
{
    struct TVariant {
        const char* Name;
        const char* Command;
        std::function<void(MachiningRoad&, TOpManagerField&)> Set;
        const char* Calculate;
    };
    const auto combo = [](const char* name, int index) {
        return [name, index](MachiningRoad& t, TOpManagerField&) { t.Find<QComboBox>(name).setCurrentIndex(index); };
    };
    const TVariant variants[] = {
        {"contour-passes", "mnuCncContour",
         [](MachiningRoad& t, TOpManagerField& op) {
             t.Compensation(op, 1, "1.5");
             t.Find<QSpinBox>("speConNRoughCuts").setValue(2);
             t.Find<QLineEdit>("txtConRoughSize").setText("1");
             t.Find<QSpinBox>("speConNFinishCuts").setValue(1);
             t.Find<QLineEdit>("txtConFinishSize").setText("0.2");
         },
         "sbtConCalculate"},
        {"pocket-zigzag", "mnuCncPocket",
         [](MachiningRoad& t, TOpManagerField& op) {
             t.Compensation(op, 2, "1.5");
             t.Find<QComboBox>("cboPocType").setCurrentIndex(0);
         },
         "sbtPocCalculate"},
        {"pocket-rings", "mnuCncPocket",
         [](MachiningRoad& t, TOpManagerField& op) {
             t.Compensation(op, 2, "1.5");
             t.Find<QComboBox>("cboPocType").setCurrentIndex(1);
         },
         "sbtPocCalculate"},
        {"drill-cycle0", "mnuCncDrill", combo("cboCycle", 0), "sbtDriCalculate"},
        {"drill-cycle1", "mnuCncDrill", combo("cboCycle", 1), "sbtDriCalculate"},
        {"drill-cycle2", "mnuCncDrill", combo("cboCycle", 2), "sbtDriCalculate"},
    };
    for (const TVariant& variant : variants) {
        SCOPED_TRACE(variant.Name);
        Menu().DeleteAllOperations();
        TOpManagerField& op = Machining(variant.Command);
        variant.Set(*this, op);
        Click(variant.Calculate);
        ASSERT_FALSE(Tool().isVisible());
        ExpectGolden(variant.Name, Posted());
    }
}

// Round pockets a hair wider than the 6 mm tool, drawn as circles and
// pocketed from the menu in rings and in zig-zag: the tool fits, so
// Calculate lists a toolpath whose centre stays within the chain tolerance
// and half the last written digit of the radius from the wall, and no
// message tells the user that nothing is to be machined. A circle 0.004 mm
// narrower than the tool is not calculated: the message names its chain and
// the tool.
TEST_F(MachiningRoad, RoundPocketsAHairWiderThanTheToolAreCut)
{
    constexpr double kTool = 6.0;
    constexpr double kAllowance = 0.0025 + 0.0005;
    for (const int type : {1, 0}) {
        for (const double radius : {2.998, 3.0, 3.0005, 3.001, 3.0015, 3.002, 3.0025, 3.003}) {
            SCOPED_TRACE(std::string(type ? "rings" : "zig-zag") + ", R" + std::to_string(radius));
            Menu().DeleteAllOperations();
            Doc().DeleteAllObjects();
            Doc().AddObject(-1, std::make_unique<TCerchio2D>(-1, Point2D(10, 10), Point2D(10 + radius, 10)));
            Notifier.Clear();
            TOpManagerField& op = Machining("mnuCncPocket");
            Find<QLineEdit>("txtDiametro").setText("6");
            Compensation(op, 2, "3");
            Find<QComboBox>("cboPocType").setCurrentIndex(type);
            Click("sbtPocCalculate");
            if (radius < kTool / 2) {
                ASSERT_EQ(Notifier.Messages().size(), 1u);
                EXPECT_EQ(Notifier.Messages()[0].Text, LangFormat(LangText(ChainsTooNarrow), {"1", "6"}));
                Click("sbtPocCancel");
                continue;
            }
            EXPECT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
            ASSERT_FALSE(Tool().isVisible());
            ASSERT_EQ(OpManager().Count(), 1);
            const TOpManagerField& listed = OpManager().Operation(0);
            EXPECT_GT(listed.ToolpathVertexCount(), 0);
            double lowest = 0.0;
            for (const auto& curve : listed.Toolpaths) {
                for (const TAVertice3d& v : curve->Vertices) {
                    lowest = std::min(lowest, v.EndPoint.Z);
                    if (v.EndPoint.Z < 0.0) {
                        EXPECT_LE(std::hypot(v.EndPoint.X - 10, v.EndPoint.Y - 10), radius - kTool / 2 + kAllowance)
                            << "at " << v.EndPoint.X << " " << v.EndPoint.Y << " " << v.EndPoint.Z;
                    }
                }
            }
            EXPECT_LT(lowest, 0.0);
        }
    }
}

// A round pocket 0.001 mm narrower than the 6 mm tool drawn beside one
// 0.05 mm wider, pocketed from the menu: Calculate lists the operation
// after one warning naming the narrow circle's chain and the tool, and the
// program posted cuts in the wide circle and never enters the narrow one.
TEST_F(MachiningRoad, ANarrowPocketBesideAWideOneIsNamedAndTheWideOneIsPosted)
{
    const TVector2D narrow{10, 10}, wide{30, 10};
    const double narrowRadius = 2.9995, wideRadius = 3.025;
    for (const int type : {1, 0}) {
        SCOPED_TRACE(type ? "rings" : "zig-zag");
        Menu().DeleteAllOperations();
        Doc().DeleteAllObjects();
        Doc().AddObject(-1, std::make_unique<TCerchio2D>(-1, Point2D(narrow.X, narrow.Y),
                                                         Point2D(narrow.X + narrowRadius, narrow.Y)));
        Doc().AddObject(-1,
                        std::make_unique<TCerchio2D>(-1, Point2D(wide.X, wide.Y), Point2D(wide.X + wideRadius, wide.Y)));
        Notifier.Clear();
        TOpManagerField& op = Machining("mnuCncPocket");
        ASSERT_EQ(op.Chains.Count(), 2);
        // The narrow circle's number in the chain list, by where it lies.
        const int narrowNumber = op.Chains[0].Vertices.front().EndPoint.X < 20 ? 1 : 2;
        Find<QLineEdit>("txtDiametro").setText("6");
        Compensation(op, 2, "3");
        Find<QComboBox>("cboPocType").setCurrentIndex(type);
        Click("sbtPocCalculate");
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text,
                  LangFormat(LangText(ChainsTooNarrow), {std::to_string(narrowNumber), "6"}));
        ASSERT_FALSE(Tool().isVisible());
        ASSERT_EQ(OpManager().Count(), 1);
        const std::string program = Posted();
        ASSERT_FALSE(program.empty());
        // Every position the program reaches, X and Y modal.
        double x = 0, y = 0;
        int inWide = 0;
        size_t start = 0;
        while (start < program.size()) {
            const size_t end = std::min(program.find('\n', start), program.size());
            const std::string line = program.substr(start, end - start);
            start = end + 1;
            if (line.empty() || line[0] == '(')
                continue;
            for (const char axis : {'X', 'Y'}) {
                const size_t at = line.find(axis);
                if (at != std::string::npos && at + 1 < line.size() &&
                    (std::isdigit(static_cast<unsigned char>(line[at + 1])) || line[at + 1] == '-' || line[at + 1] == '.'))
                    (axis == 'X' ? x : y) = std::stod(line.substr(at + 1));
            }
            EXPECT_GT(std::hypot(x - narrow.X, y - narrow.Y), narrowRadius) << line;
            if (std::hypot(x - wide.X, y - wide.Y) <= wideRadius - 3 + 0.003)
                ++inWide;
        }
        EXPECT_GT(inWide, 0);
    }
}

// The tree's in-place editor as the user meets it: click an operation,
// click it again, then click in the view. The editor holds the comment
// alone: left as it was, nothing is stored and the node keeps its caption
// (which holds the tool's name in brackets); a new text becomes the
// comment, the caption follows, and the program keeps it inside its
// comment.
TEST_F(MachiningRoad, TheTreeEditorEditsTheCommentOnly)
{
    TOpManagerField& op = Machining("mnuCncContour");
    Click("sbtConCalculate");
    ASSERT_EQ(Root()->childCount(), 1);
    QTreeWidgetItem* node = Root()->child(0);
    const QString caption = node->text(0);
    ASSERT_TRUE(caption.contains(QLatin1Char(')'))) << caption.toStdString();
    const auto clickIn = [this](QWidget& widget, QPoint at) {
        QWindow* window = Window().windowHandle();
        const QPoint p = widget.mapTo(&Window(), at);
        QTest::mouseMove(window, p);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
        kbtest::TMainWindowDriver::Settle();
    };
    // Click, click again: the editor opens once the double-click time is over.
    const auto openEditor = [&]() -> QLineEdit* {
        clickIn(*Tree().viewport(), Tree().visualItemRect(node).center());
        clickIn(*Tree().viewport(), Tree().visualItemRect(node).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Tree().itemWidget(node, 0) != nullptr; }, 5000));
        return qobject_cast<QLineEdit*>(Tree().itemWidget(node, 0));
    };

    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "");
    Driver->ClickAt(Point2D(20, 15));
    EXPECT_EQ(Tree().itemWidget(node, 0), nullptr) << "the editor is closed";
    EXPECT_EQ(op.Comment, "");
    EXPECT_EQ(node->text(0), caption);

    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("outer (wall)"));
    Driver->ClickAt(Point2D(20, 15));
    EXPECT_EQ(op.Comment, "outer (wall)");
    EXPECT_EQ(node->text(0).toStdString(), OperationCaption(op));
    EXPECT_NE(Posted().find("(outer  wall )"), std::string::npos);
}

TEST_F(MachiningRoad, TreeSwitchesDeletesAndPosts)
{
    // Nothing to post before any operation.
    Click("sbtRunPst");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(NothingToSave));
    // No operation: New asks nothing.
    Menu().mnuNewClick();
    EXPECT_TRUE(Notifier.Prompts().empty());

    Machining("mnuCncContour");
    Click("sbtConCalculate");
    QTreeWidgetItem* node = Root()->child(0);
    Tree().setCurrentItem(node);
    Menu().mnuOpOnOffClick();
    EXPECT_EQ(TOperationsTreeView::Image(node), 5);
    EXPECT_FALSE(node->isExpanded());
    // Post-this of a switched-off operation asks for no file.
    Menu().mnuPostThisClick();
    EXPECT_TRUE(Notifier.Prompts().empty());
    Menu().mnuOpOnOffClick();
    EXPECT_EQ(TOperationsTreeView::Image(node), 2);
    EXPECT_TRUE(node->isExpanded());

    // The popup's items over empty space, the root, an operation, a child.
    EXPECT_EQ(PopupItemsOver(nullptr), 8);
    EXPECT_EQ(PopupItemsOver(Root()), 1);
    EXPECT_EQ(PopupItemsOver(node), 7);
    EXPECT_EQ(PopupItemsOver(node->child(1)), 3);

    // New with operations asks; every operation goes, then posting warns.
    Notifier.QueueAnswer(EUserAnswer::Yes);
    Menu().mnuNewClick();
    EXPECT_EQ(Notifier.Prompts().back(), "question " + LangText(DeleteAllOperations));
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(OpManager().Count(), 0);
    Notifier.Clear();
    Click("sbtRunPst");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(NothingToSave));
}

TEST_F(MachiningRoad, ClearAllDeletesTheOperationsOnlyWhenTicked)
{
    Machining("mnuCncContour");
    Click("sbtConCalculate");
    GlobalChainList().AddChain(std::make_unique<TCatena>());
    Notifier.QueueChecked(EUserAnswer::Yes, false);
    Window().FileCommands().sbtNewClick();
    EXPECT_EQ(OpManager().Count(), 1);
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(GlobalChainList().Count(), 0);
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(0, 0), Point2D(40, 30)));
    Notifier.QueueChecked(EUserAnswer::Yes, true);
    Window().FileCommands().sbtNewClick();
    EXPECT_EQ(OpManager().Count(), 0);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(MachiningContext()->CurrentOperation(), nullptr);
}

TEST_F(MachiningRoad, PocketKeepsTheTabMarkersAndContourRemovesThem)
{
    TOpManagerField& contour = Machining("mnuCncContour");
    auto tab = std::make_unique<TDatiTab>();
    const int32_t marker = Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(1, 1), Point2D(2, 2)))->ID();
    tab->MarkerId = marker;
    contour.Parameters->Tabs.AddTab(std::move(tab));
    Click("sbtConCalculate");
    ASSERT_EQ(MachiningContext()->CurrentOperation(), &contour);
    Machining("mnuCncPocket");
    EXPECT_EQ(contour.Parameters->Tabs.Tab(0).MarkerId, marker);
    Click("sbtPocCancel");
    // The contour opened from the tree is current again; a new contour
    // takes its markers away.
    Tree().setCurrentItem(Root()->child(0));
    Menu().mnuEditParamClick();
    Click("sbtConCancel");
    ASSERT_EQ(MachiningContext()->CurrentOperation(), &contour);
    Machining("mnuCncContour");
    EXPECT_EQ(contour.Parameters->Tabs.Tab(0).MarkerId, kNoTabMarker);
    Click("sbtConCancel");
}

TEST_F(MachiningRoad, TabButtonShowsTheTabWindowOfTheOperation)
{
    TOpManagerField& op = Machining("mnuCncContour");
    Click("chkMakeTab");
    Click("sbtCncTab");
    auto& tabs = Find<QDialog>("frmCncTab");
    EXPECT_TRUE(tabs.isVisible());
    EXPECT_EQ(static_cast<TfrmCncTab&>(tabs).Tabs(), &op.Parameters->Tabs);
    // The operation goes with Cancel; the window lets go of its tabs first.
    Click("sbtConCancel");
    EXPECT_FALSE(tabs.isVisible());
    EXPECT_EQ(static_cast<TfrmCncTab&>(tabs).Tabs(), nullptr);
}

// --- 3D parallel finishing ----------------------------------------------------

// Without an STL surface as the drawing's object 0 the 3D command refuses.
TEST_F(MachiningRoad, ParallelNeedsTheSurfaceFirst)
{
    Find<QMenu>("mnuCnc").findChild<QAction*>(QStringLiteral("mnuCncParallel"))->trigger();
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(NoStlSurface));
    EXPECT_EQ(Notifier.Messages()[0].Caption, LangText(ErrorCaption));
    EXPECT_FALSE(Tool().isVisible());
    EXPECT_EQ(MachiningContext()->CurrentOperation(), nullptr);
}

// An opened STL: the command fills the Z limits from the surface, Calculate
// lists the operation and the post writes its program.
TEST_F(MachiningRoad, ParallelOverAnOpenedSurfaceIsCalculatedAndPosted)
{
    TOpManagerField* op = ParallelOverPyramid();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(Tool().isVisible());
    EXPECT_EQ(Tool().size(), QSize(494, 428));
    EXPECT_EQ(Tool().ShownPages(), (std::vector<std::string>{"tabTool", "tabSizeLimits", "tabParallel"}));
    // The base lies at Z -0.1 as the file's single precision has it.
    EXPECT_EQ(Find<QLineEdit>("txt3DParZBottom").text(), "-0.100000001490116");
    EXPECT_EQ(Find<QLineEdit>("txt3DParZTop").text(), "2.346");
    EXPECT_EQ(Find<QLabel>("lbl3dChainInfo").text().toStdString(), LangToolWinText("lbl3dChainInfo0"));
    // The stock stands over the surface's box; a margin typed on its page
    // widens it past the surface, where the view shows it.
    const auto bluish = [this] {
        kbtest::TMainWindowDriver::Settle();
        const QImage frame = Driver->ShownView();
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = frame.pixel(x, y);
                count += qBlue(c) > qRed(c) + 30 && qBlue(c) > qGreen(c) + 30 ? 1 : 0;
            }
        return count;
    };
    QTabBar* bar = Tool().pgCtrToolWin().tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tool().pgCtrToolWin().indexOf(Tool().Sheet("tabSizeLimits"))).center());
    const int before = bluish();
    auto& margin = Find<QLineEdit>("txt3DMarginX");
    margin.selectAll();
    QTest::keyClicks(&margin, QStringLiteral("3"));
    EXPECT_GT(bluish(), before + 1000);
    QTest::keyClick(&margin, Qt::Key_Backspace);
    QTest::keyClicks(&margin, QStringLiteral("0"));
    SetTool(*op);
    Find<QLineEdit>("txtParStepOver").setText(QStringLiteral("2"));
    Find<QLineEdit>("txtParResol").setText(QStringLiteral("0.5"));
    // The feed plane stays at its 2 under the pyramid's top: the rapids
    // would run through the part.
    Click("sbtParCalculate");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangFormat(LangText(RapidBelowSurface), {"2", "2.346"}));
    EXPECT_TRUE(Tool().isVisible());
    Notifier.Clear();
    Find<QLineEdit>("txt3DParZRapid").setText(QStringLiteral("5"));
    Click("sbtParCalculate");
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_FALSE(Tool().isVisible());
    ASSERT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(TOperationsTreeView::Operation(Root()->child(0)), op);
    ExpectGolden("parallel", Posted());
}

// A tool the 3D cutter cannot be made of is refused with its reason, the
// page stays with what was typed, and the next valid entry calculates as
// the first Calculate would have; a run that fails on a bad value likewise.
TEST_F(MachiningRoad, RefusedParallelCalculateNamesTheReasonAndTheNextEntryCalculates)
{
    TOpManagerField* op = ParallelOverPyramid();
    ASSERT_NE(op, nullptr);
    SetTool(*op);
    Find<QLineEdit>("txt3DParZRapid").setText(QStringLiteral("5"));
    Find<QLineEdit>("txtParStepOver").setText(QStringLiteral("2"));
    Find<QLineEdit>("txtParResol").setText(QStringLiteral("0.5"));
    auto& list = Find<QListWidget>("lsvTools");
    const auto pick = [&](const QString& name) {
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text().startsWith(name)) {
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(i)).center());
                kbtest::TMainWindowDriver::Settle();
                return true;
            }
        return false;
    };
    const auto type = [&](int item) {
        auto& box = Find<QComboBox>("cboToolType");
        box.setCurrentIndex(item);
        emit box.activated(item);
    };
    const auto text = [&](const char* name, const char* value) {
        Find<QLineEdit>(name).setText(QString::fromLatin1(value));
    };
    const auto rough = [&](bool on) {
        auto& box = Find<QCheckBox>("chkParRough");
        if (box.isChecked() != on)
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
        ASSERT_EQ(box.isChecked(), on);
    };
    // The shipped V-bits hold their angles from the axis.
    for (const char* name : {"V-bit 90 deg", "V-bit 60 deg tip 0.2"}) {
        ASSERT_TRUE(pick(QString::fromLatin1(name))) << name;
        EXPECT_EQ(Find<QLineEdit>("txtAngolo").text(), name[6] == '9' ? "45" : "30") << name;
    }
    EXPECT_EQ(Find<QLineEdit>("txtDiamFlat").text(), "0.2");
    const struct {
        const char* Name;
        std::function<void()> Enter;
        std::string Message;
    } refusals[] = {
        {"cone of 90 degrees", [&] { type(3); text("txtAngolo", "90"); },
         LangFormat(LangText(CutterBadAngle), {"V-bit 60 deg tip 0.2", "90"})},
        {"cone of 0 degrees", [&] { type(3); text("txtAngolo", "0"); },
         LangFormat(LangText(CutterBadAngle), {"V-bit 60 deg tip 0.2", "0"})},
        {"tip as wide as the cone", [&] { type(3); text("txtAngolo", "30"); text("txtDiamFlat", "6"); },
         LangFormat(LangText(CutterBadTip), {"V-bit 60 deg tip 0.2", "6", "6"})},
        {"corner beyond the radius", [&] { type(1); text("txtDiamFlat", "0"); text("txtC_Raggio", "3.5"); },
         LangFormat(LangText(CutterBadCorner), {"V-bit 60 deg tip 0.2", "3.5", "3"})},
        // The type named as the page lists it.
        {"drill point", [&] { type(4); },
         LangFormat(LangText(CutterNoShape),
                    {"V-bit 60 deg tip 0.2", Find<QComboBox>("cboToolType").itemText(4).toStdString()})},
        // A resolution or step over the sampling cannot stop at is named
        // with its page.
        {"resolution 0", [&] { type(2); text("txtParResol", "0"); },
         LangFormat(LangText(ParResolutionTooSmall), {"0", FormatFixedTrim(SystemTol(), 6)})},
        {"step over 0", [&] { text("txtParResol", "0.5"); text("txtParStepOver", "0"); },
         LangFormat(LangText(ParStepOverTooSmall), {"0", "0.02"})},
        // Below the least step the raster makes every line at, 0.02 mm.
        {"step over 0.002", [&] { text("txtParStepOver", "0.002"); },
         LangFormat(LangText(ParStepOverTooSmall), {"0.002", "0.02"})},
        // Roughing asked for with no step between its levels, and levels
        // past what the run makes, likewise.
        {"Z increment 0",
         [&] {
             text("txtParStepOver", "2");
             text("txtParRoughInc", "0");
             rough(true);
         },
         LangFormat(LangText(ParZIncrementTooSmall), {"0", FormatFixedTrim(SystemTol(), 6)})},
        {"Z increment too fine for the depth",
         [&] {
             text("txtParStepOver", "2");
             text("txt3DParZBottom", "-40");
             text("txtParRoughInc", "0.0003");
             rough(true);
         },
         LangFormat(LangText(ParZIncrementTooManyLevels),
                    {"0.0003", FormatCoord(Find<QLineEdit>("txt3DParZTop").text().toDouble()), "-40", "100000"})},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Name);
        Notifier.Clear();
        r.Enter();
        Click("sbtParCalculate");
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text, r.Message);
        EXPECT_TRUE(Tool().isVisible());
        EXPECT_EQ(MachiningContext()->CurrentOperation(), op);
        EXPECT_TRUE(Root() == nullptr || Root()->childCount() == 0);
        EXPECT_TRUE(op->Toolpaths.empty());
    }
    Notifier.Clear();
    text("txtParResol", "0.5");
    text("txtParStepOver", "2");
    rough(false);
    ASSERT_TRUE(pick(QStringLiteral("Ball 6 mm")));
    Click("sbtParCalculate");
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_FALSE(Tool().isVisible());
    ASSERT_NE(Root(), nullptr);
    ASSERT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(TOperationsTreeView::Operation(Root()->child(0)), op);
    EXPECT_EQ(op->Parameters->ToolData->ToolName, "Ball 6 mm");
    EXPECT_EQ(op->Parameters->ToolData->ToolType, 2);
    EXPECT_GT(op->ToolpathVertexCount(), 10);
}

TEST_F(MachiningRoad, DISABLED_ShotsForReview)
{
    const char* dir = std::getenv("KB_SHOTS_DIR");
    ASSERT_NE(dir, nullptr);
    Machining("mnuCncContour");
    kbtest::TMainWindowDriver::Settle();
    for (const char* tab : {"tabTool", "tabChain", "tabContour"}) {
        Tool().pgCtrToolWin().setCurrentWidget(Tool().Sheet(tab));
        kbtest::TMainWindowDriver::Settle();
        Tool().grab().save(QString::fromLatin1(dir) + "/milling-" + tab + ".png");
    }
    Click("sbtConCalculate");
    Machining("mnuCncPocket");
    Tool().pgCtrToolWin().setCurrentWidget(Tool().Sheet("tabPocket"));
    kbtest::TMainWindowDriver::Settle();
    Tool().grab().save(QString::fromLatin1(dir) + "/milling-tabPocket.png");
    Click("sbtPocCalculate");
    Machining("mnuCncDrill");
    Tool().pgCtrToolWin().setCurrentWidget(Tool().Sheet("tabDrill"));
    kbtest::TMainWindowDriver::Settle();
    Tool().grab().save(QString::fromLatin1(dir) + "/milling-tabDrill.png");
    Click("sbtDriCalculate");
    kbtest::TMainWindowDriver::Settle();
    Window().grab().save(QString::fromLatin1(dir) + "/milling-tree.png");
}

// The 3D pages, the stock widened by a margin, and the calculated path
// (scripts/shots/parallel.sh).
TEST_F(MachiningRoad, DISABLED_ParallelShotsForReview)
{
    const char* dir = std::getenv("KB_SHOTS_DIR");
    ASSERT_NE(dir, nullptr);
    const QString folder = QString::fromLatin1(dir);
    TOpManagerField* op = ParallelOverPyramid();
    ASSERT_NE(op, nullptr);
    SetTool(*op);
    // The tabs clicked as the user does (the stock shows with its page).
    QTabBar* bar = Tool().pgCtrToolWin().tabBar();
    for (const char* tab : {"tabParallel", "tabSizeLimits"}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tool().pgCtrToolWin().indexOf(Tool().Sheet(tab))).center());
        kbtest::TMainWindowDriver::Settle();
        Tool().grab().save(folder + "/parallel-" + tab + ".png");
    }
    Find<QLineEdit>("txt3DMarginX").setText(QStringLiteral("3"));
    kbtest::TMainWindowDriver::Settle();
    Window().grab().save(folder + "/parallel-stock.png");
    Find<QLineEdit>("txtParStepOver").setText(QStringLiteral("0.5"));
    Click("sbtParCalculate");
    kbtest::TMainWindowDriver::Settle();
    Window().grab().save(folder + "/parallel-path.png");
}

} // namespace
