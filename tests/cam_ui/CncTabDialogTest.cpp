/*
 * Tests the tab dialog window against the tab list and chain list bound to it. The fixture builds
 * two horizontal chains, IDs 5 and 6, and binds them to a tab list of width 1. Placement clicks go
 * through a CAD driver on the program. The tests then check that the list box, the tab list and
 * the markers in Doc still agree after placing, changing the width, deleting, switching the kind,
 * and binding other lists. The destructor undoes the constructor's global setup in reverse order,
 * unbinding the window first.
 */
#include "cad/program/QV_00Prog.h"
#include "cam/chains/Catena.h"
#include "cam/chains/TabPlacing.h"
#include "cam/ui/frmCncTab.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Container2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/Language.h"
#include "tests/cad/support/CADDriver.h"
#include "tests/cam/ChainTestSupport.h"
#include "tests/support/RecordingNotifier.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CncTabDialogTest : public ::testing::Test {
protected:
    CncTabDialogTest()
    {
        // The language texts are loaded here because the warning test compares the shown message
        // with LangText.
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // Markers made for placed tabs go into Doc, so Doc.ObjectsCount counts one object per tab
        // in the tests below.
        SetTabMarkerDocument(&Doc);
        // k 0 gives chain 5 from (0, 0) to (10, 0), and k 1 gives chain 6 from (0, 10) to (10,
        // 10). So a click at (7, 9) lands on chain 6, and clicks at (2, 1) and (4, -1) land on
        // chain 5.
        for (int k = 0; k < 2; ++k) {
            auto chain = std::make_unique<TCatena>();
            chain->AddVertex(TAVertice::CreateAt(TVector2D{0, 10.0 * k}, 0));
            chain->AddVertex(TAVertice::CreateAt(TVector2D{10, 10.0 * k}, 0));
            chain->ID = 5 + k;
            Chains.AddChain(std::move(chain));
        }
        View.Scale = 10.0;
        Form.SetProgram(&Prg);
        // The width is set before Bind, so the window shows 1 and the width tests can expect 1.0
        // to survive unparsable edits.
        Tabs.TabWidth = 1.0;
        Form.Bind(&Tabs, &Chains);
    }
    ~CncTabDialogTest() override
    {
        // Unbinding first leaves the window holding no pointer to Tabs or Chains while the tabs
        // are cleared.
        Form.Bind(nullptr, nullptr);
        Tabs.ClearTabs();
        SetTabMarkerDocument(nullptr);
        FreeTabMarker();
        SetLanguageIni(nullptr);
    }

    // Three tabs placed through the window's placement button, at x 2, 7
    // and 4 on the lower, upper and lower chain (the first click places
    // nothing); the placement keeps running.
    void PlaceThree()
    {
        // This starts the placement and makes Prg busy; the clicks that follow are read by that
        // placement.
        Form.sbtTabPosClick();
        Driver.Click(TPoint2D{1, 1, 1});
        Driver.Click(TPoint2D{2, 1, 1});
        Driver.Click(TPoint2D{7, 9, 1});
        Driver.Click(TPoint2D{4, -1, 1});
    }
    // Takes a snapshot of the marker IDs in tab order, so a test can tell whether markers were
    // replaced or left alone.
    std::vector<int32_t> MarkerIds() const
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < Tabs.Count(); ++i)
            ids.push_back(Tabs.Tab(i).MarkerId);
        return ids;
    }
    // Looks up the tab's marker container in Doc and returns the radius of the first circle inside
    // it. It returns -1 when the marker is gone or holds no circle, so the test fails an equality
    // check instead of crashing.
    double MarkerRadius(int i)
    {
        auto* marker = dynamic_cast<TContainer2D*>(Doc.GetObject(Tabs.Tab(i).MarkerId));
        if (!marker)
            return -1.0;
        TGraphicObjIterator it = marker->Objects().GetIterator();
        for (TGraphicObject* o = it.First(); o; o = it.Next())
            if (auto* circle = dynamic_cast<TCerchio2D*>(o)) {
                TPoint2D c;
                double r = 0.0;
                circle->GetCircle(c, r);
                return r;
            }
        return -1.0;
    }

    kbtest::TFakeChainContext Context;
    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingShell Shell;
    kbtest::TFakeCADView View;
    TQV_01Cmp2D Doc;
    TQV_00Prog Prg;
    kbtest::TCADDriver Driver{Prg, View, Shell};
    TListaCatene Chains;
    TListaTab Tabs;
    TfrmCncTab Form;
};

TEST_F(CncTabDialogTest, PlacedTabsAreListed)
{
    PlaceThree();
    ASSERT_EQ(Tabs.Count(), 3);
    EXPECT_EQ(Form.LstBox().count(), 3);
    // Tab 1 is the second effective click, at (7, 9), and so lies on the upper chain.
    EXPECT_EQ(Tabs.Tab(1).ChainId, 6);
    EXPECT_TRUE(Prg.Busy());
}

// A width of 2.5 gives markers of radius 1.25, half the width. Each tab keeps its point and chain
// in the same order but gets a new marker ID. Doc keeps only 3 objects, so the old markers were
// deleted.
TEST_F(CncTabDialogTest, AWidthChangeReplacesEveryTabOnItsChainInOrder)
{
    PlaceThree();
    const std::vector<int32_t> before = MarkerIds();
    Form.txtTabWidth().setText("2.5");
    Form.txtTabWidthChange();

    EXPECT_FALSE(Prg.Busy()) << "the change cancels the placement";
    EXPECT_DOUBLE_EQ(Tabs.TabWidth, 2.5);
    ASSERT_EQ(Tabs.Count(), 3);
    const double xs[] = {2, 7, 4};
    const int32_t chains[] = {5, 6, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(Tabs.Tab(i).ChainPoint.X, xs[i]);
        EXPECT_EQ(Tabs.Tab(i).ChainId, chains[i]);
        EXPECT_NE(Tabs.Tab(i).MarkerId, before[static_cast<size_t>(i)]);
        EXPECT_DOUBLE_EQ(MarkerRadius(i), 1.25);
    }
    EXPECT_EQ(Doc.ObjectsCount(), 3) << "the old markers are gone";
}

TEST_F(CncTabDialogTest, AWidthThatIsNotACompleteNumberYetChangesNothing)
{
    PlaceThree();
    const std::vector<int32_t> before = MarkerIds();
    // None of these parses as a complete number. The placement stays busy, the markers keep their
    // IDs and the width stays 1.
    for (const char* text : {"", ".", "2x"}) {
        Form.txtTabWidth().setText(text);
        Form.txtTabWidthChange();
        EXPECT_TRUE(Prg.Busy()) << '"' << text << '"';
        EXPECT_EQ(MarkerIds(), before) << '"' << text << '"';
        EXPECT_DOUBLE_EQ(Tabs.TabWidth, 1.0);
    }
}

TEST_F(CncTabDialogTest, DeletingOneOrAllRemovesMarkersAndLines)
{
    PlaceThree();
    // Esc ends the placement before the list is edited.
    Driver.Esc();
    const int32_t gone = Tabs.Tab(1).MarkerId;
    // Row 1 is the tab on chain 6; its marker must leave Doc along with its line in the list box.
    Form.LstBox().setCurrentRow(1);
    Form.mnuTabDelClick();
    EXPECT_EQ(Tabs.Count(), 2);
    EXPECT_EQ(Form.LstBox().count(), 2);
    EXPECT_EQ(Doc.GetObject(gone), nullptr);
    EXPECT_EQ(Doc.ObjectsCount(), 2);

    Form.mnuTabDelAllClick();
    EXPECT_EQ(Tabs.Count(), 0);
    EXPECT_EQ(Form.LstBox().count(), 0);
    EXPECT_EQ(Doc.ObjectsCount(), 0);
}

TEST_F(CncTabDialogTest, PlacementWithoutChainsWarns)
{
    TListaCatene none;
    // An empty chain list makes the placement refuse to start and report exactly one warning.
    Form.Bind(&Tabs, &none);
    Form.sbtTabPosClick();
    EXPECT_FALSE(Prg.Busy());
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText("459"));
    EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Warning);
}

TEST_F(CncTabDialogTest, KindAndThicknessGoToTheTabList)
{
    // Partial sets Full to 0, enables the thickness edit and selects image 10; full reverses all
    // three and selects 9.
    Form.rbtTabPartialClick();
    EXPECT_EQ(Tabs.Full, 0);
    EXPECT_TRUE(Form.txtTabThick().isEnabled());
    EXPECT_EQ(Form.TabImage(), 10);
    Form.txtTabThick().setText("0.4");
    Form.txtTabThickChange();
    EXPECT_DOUBLE_EQ(Tabs.TabThickness, 0.4);
    Form.rbtTabFullClick();
    EXPECT_EQ(Tabs.Full, 1);
    EXPECT_FALSE(Form.txtTabThick().isEnabled());
}

// The kind's picture shows in the picture label, once pictures are given.
TEST_F(CncTabDialogTest, KindShowsItsPicture)
{
    // Reads the red channel at the centre of the imgTab label's pixmap, or -1 when the label has
    // no pixmap yet.
    const auto shown = [this] {
        const QPixmap pixmap = Form.findChild<QLabel*>(QStringLiteral("imgTab"))->pixmap();
        return pixmap.isNull() ? -1 : qRed(pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2));
    };
    EXPECT_EQ(shown(), -1);
    // Picture i is a tile of red i.
    Form.SetPictures([](int index) {
        QPixmap tile(160, 96);
        tile.fill(QColor(index, 0, 0));
        return tile;
    });
    // The fixture's list is full, so picture 9 shows as soon as pictures are given.
    EXPECT_EQ(shown(), 9);
    Form.rbtTabPartialClick();
    EXPECT_EQ(shown(), 10);
    Form.rbtTabFullClick();
    EXPECT_EQ(shown(), 9);
}

// What the window shows is what the bound list holds: a list without tabs
// (a new contour's: width 0, thickness 0, partial) takes the shown values; a
// list with tabs is shown, its kind with its picture and thickness edit;
// the kind set by the program, not by a click, reaches the list too.
TEST_F(CncTabDialogTest, TheWindowShowsWhatTheBoundListHolds)
{
    TListaTab fresh;
    // An empty list takes what the window shows: width 1 from the fixture's list, thickness 1, and
    // the full kind.
    Form.Bind(&fresh, &Chains);
    EXPECT_DOUBLE_EQ(fresh.TabWidth, Form.txtTabWidth().text().toDouble());
    EXPECT_DOUBLE_EQ(fresh.TabThickness, Form.txtTabThick().text().toDouble());
    EXPECT_DOUBLE_EQ(fresh.TabWidth, 1.0);
    EXPECT_DOUBLE_EQ(fresh.TabThickness, 1.0);
    EXPECT_EQ(fresh.Full, 1);
    EXPECT_TRUE(Form.rbtTabFull().isChecked());

    TListaTab stored; // as read back from a document
    stored.TabWidth = 3;
    stored.TabThickness = 0.5;
    stored.Full = 0;
    auto tab = std::make_unique<TDatiTab>();
    tab->ChainPoint = {4, 0};
    tab->ChainId = 5;
    stored.AddTab(std::move(tab));
    // A list that holds tabs is shown as it is; the window writes nothing back into it.
    Form.Bind(&stored, &Chains);
    EXPECT_EQ(Form.txtTabWidth().text().toStdString(), "3");
    EXPECT_EQ(Form.txtTabThick().text().toStdString(), "0.5");
    EXPECT_TRUE(Form.rbtTabPartial().isChecked());
    EXPECT_TRUE(Form.txtTabThick().isEnabled());
    EXPECT_EQ(Form.TabImage(), 10);
    ASSERT_EQ(Form.LstBox().count(), 1);
    // The line text comes from the tab's ChainPoint (4, 0).
    EXPECT_EQ(Form.LstBox().item(0)->text().toStdString(), "X4 Y0");
    EXPECT_DOUBLE_EQ(stored.TabWidth, 3);
    EXPECT_DOUBLE_EQ(stored.TabThickness, 0.5);

    // Setting the radio button from code, without calling the click handler, still writes Full
    // into the bound list.
    Form.rbtTabFull().setChecked(true);
    EXPECT_EQ(stored.Full, 1);
    EXPECT_FALSE(Form.txtTabThick().isEnabled());
    EXPECT_EQ(Form.TabImage(), 9);
    Form.rbtTabPartial().setChecked(true);
    EXPECT_EQ(stored.Full, 0);

    // Another new list takes what the window shows now; an edit emptied by
    // the user shows the list's own value instead.
    Form.txtTabThick().clear();
    TListaTab next;
    next.TabThickness = 0.25;
    // Width 3 and the partial kind come from the window. The cleared thickness edit instead shows
    // next's own 0.25.
    Form.Bind(&next, &Chains);
    EXPECT_DOUBLE_EQ(next.TabWidth, 3);
    EXPECT_DOUBLE_EQ(next.TabThickness, 0.25);
    EXPECT_EQ(Form.txtTabThick().text().toStdString(), "0.25");
    EXPECT_EQ(next.Full, 0);
    EXPECT_EQ(Form.LstBox().count(), 0);
    // Unbinds before the local lists go out of scope, and clears the tab added to stored.
    Form.Bind(nullptr, nullptr);
    stored.ClearTabs();
}

} // namespace
