// A chain the calculation names can be found: the contour's warning names
// the chains the tool does not fit at by their numbers, and picking that
// number in the chain list (the chain page's list window) shows that chain
// in the view in the highlight colour at once, read back from the screen.

#include "app/toolwin/frmToolWin.h"
#include "cad/ui/SceneViewer.h"
#include "cam/ops/OpManager.h"
#include "core/entities/Frame2D.h"
#include "core/entities/Line2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/gl/MachiningRoadFixture.h"
#include "tests/gl/PixelProbe.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace named_chain_road_test {

using MachiningRoad = kbtest::MachiningRoad;

// A square 4 wide and an open U whose legs lie 5.99 apart, contoured inside
// with a 6 mm tool: the tool fits at neither, so nothing is calculated and
// the one warning names both. Picking the U's number in the chain list
// draws the U, not the square, in the highlight colour.
TEST_F(MachiningRoad, TheChainANumberNamesIsShownWhenPickedInTheChainList)
{
    Doc().DeleteAllObjects();
    // Off the view's axes, which are drawn in colour.
    Doc().AddObject(-1, std::make_unique<TFrame2D>(-1, Point2D(50, 10), Point2D(54, 14)));
    const double w = 5.99;
    Doc().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(5, 10), Point2D(35, 10)));
    Doc().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(35, 10), Point2D(35, 10 + w)));
    Doc().AddObject(-1, std::make_unique<TLine2D>(0, Point2D(35, 10 + w), Point2D(5, 10 + w)));
    TOpManagerField& op = Machining("mnuCncContour");
    ASSERT_EQ(op.Chains.Count(), 2);
    const int uNumber = op.Chains[0].Closed ? 2 : 1;
    Find<QLineEdit>("txtDiametro").setText("6");
    Compensation(op, 2, "3");
    Notifier.Clear();
    Click("sbtConCalculate");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangFormat(LangText(LangKeys::String::ChainsTooNarrow), {"1, 2", "6"}));
    ASSERT_TRUE(Tool().isVisible());
    EXPECT_EQ(op.ToolpathVertexCount(), 0);

    // The chain page's list window; it and the tool window stand at the
    // screen's right, the drawing is shown in the view's left half.
    Tool().pgCtrToolWin().setCurrentWidget(Tool().Sheet("tabChain"));
    Click("sbtChainsSet");
    auto* list = Tool().findChild<QListWidget*>(QStringLiteral("lsvChain"));
    ASSERT_NE(list, nullptr);
    QWidget* dialog = list->window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Tool().move(screen.right() - Tool().frameGeometry().width(), screen.top());
    dialog->move(screen.right() - dialog->frameGeometry().width(), screen.bottom() - dialog->frameGeometry().height());
    Program->Scene().ZoomToBox(TBox3D{{0, -30, 0, 1}, {130, 55, 0, 1}});
    kbtest::TMainWindowDriver::Settle();
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QString::number(uNumber) + QLatin1Char(' ')))
            item = list->item(i);
    ASSERT_NE(item, nullptr);

    // Picked, the view shows it without being asked by anything else.
    TSceneViewer& view = Window().GraphicView();
    const uint64_t frames = view.FrameCount();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.FrameCount() > frames; }, 5000));
    kbtest::TMainWindowDriver::Settle();
    const QImage shown = Driver->ShownView();
    for (const TPoint2D& p : {Point2D(20, 10), Point2D(35, 10 + w / 2), Point2D(20, 10 + w)})
        EXPECT_TRUE(kbtest::ColourNear(shown, Driver->Pixel(p), kbtest::IsRed, 2)) << p.X << " " << p.Y;
    for (const TPoint2D& p : {Point2D(52, 10), Point2D(54, 12)})
        EXPECT_FALSE(kbtest::ColourNear(shown, Driver->Pixel(p), kbtest::IsRed, 2)) << p.X << " " << p.Y;
    dialog->close();
    kbtest::TMainWindowDriver::Settle();
}

} // namespace named_chain_road_test
