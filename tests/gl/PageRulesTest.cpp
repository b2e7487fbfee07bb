// The enabling rules of the machining pages follow what the pages show, also
// when a fill of the pages (an operation opened from the tree) set it rather
// than the user: a contour page never offers a setting its method ignores,
// and what it offers reaches the program. The program is read back with a
// small reader of the test's own.

#include "app/frmMain.h"
#include "app/machining/MachiningContext.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/toolwin/frmToolWin.h"
#include "cam/ops/OpManager.h"
#include "cam/ui/EntryExitDialogs.h"
#include "cam/ui/frmCncTab.h"
#include "tests/gl/MachiningRoadFixture.h"
#include "tests/gl/MainWindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PageRulesTest {

// One move of a program: modal G0 to G3, absolute X, Y, Z and the arc
// centre's I, J from the start; block numbers and comments skipped.
struct TMove {
    int Motion = 0;
    double X0 = 0, Y0 = 0, Z0 = 0, X1 = 0, Y1 = 0, Z1 = 0, I = 0, J = 0;
};

std::vector<TMove> ReadMoves(const std::string& text)
{
    std::vector<TMove> moves;
    double x = 0, y = 0, z = 0;
    int motion = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        TMove move{motion, x, y, z, x, y, z};
        bool moved = false;
        for (size_t i = 0; i < line.size();) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
            if (c == '(') {
                const size_t close = line.find(')', i);
                i = close == std::string::npos ? line.size() : close + 1;
                continue;
            }
            double value = 0;
            const auto [end, error] = std::from_chars(line.data() + i + 1, line.data() + line.size(), value);
            if (!std::isalpha(static_cast<unsigned char>(c)) || error != std::errc()) {
                ++i;
                continue;
            }
            i = static_cast<size_t>(end - line.data());
            if (c == 'G' && value >= 0 && value <= 3 && value == std::floor(value))
                motion = move.Motion = static_cast<int>(value);
            else if (c == 'X')
                move.X1 = value, moved = true;
            else if (c == 'Y')
                move.Y1 = value, moved = true;
            else if (c == 'Z')
                move.Z1 = value, moved = true;
            else if (c == 'I')
                move.I = value;
            else if (c == 'J')
                move.J = value;
        }
        if (!moved)
            continue;
        moves.push_back(move);
        x = move.X1, y = move.Y1, z = move.Z1;
    }
    return moves;
}

struct PageRules : kbtest::MachiningRoad {
    bool Enabled(const char* name) const { return Find<QWidget>(name).isEnabled(); }
    // A combo box item chosen with the keys, as the user does.
    void Choose(const char* name, int index) const
    {
        auto& box = Find<QComboBox>(name);
        while (box.currentIndex() < index)
            QTest::keyClick(&box, Qt::Key_Down);
        while (box.currentIndex() > index)
            QTest::keyClick(&box, Qt::Key_Up);
    }
    // The listed operation of the row opened from the tree, as Edit
    // parameters does.
    void EditListed(int row) const
    {
        Tree().setCurrentItem(Root()->child(row));
        Menu().mnuEditParamClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Tool().isVisible(); }, 5000));
    }
    void Cancel(const char* button) const
    {
        Click(button);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Tool().isVisible(); }, 5000));
    }
    // A pocket of the rectangle, calculated and listed.
    void ListedPocket() const
    {
        TOpManagerField& pocket = Machining("mnuCncPocket");
        Compensation(pocket, 2, "1.5");
        Click("sbtPocCalculate");
        ASSERT_FALSE(Tool().isVisible());
    }
};

// The Pocket opened and cancelled, then a new contour: its page shows the
// nested areas the pocket's fill chose and offers no tab, lead or depth
// order. Another method chosen, a tab placed in the view and arc leads of 4
// asked give a program that lifts over the tab and enters and leaves by arcs
// that keep the tool out of the walls.
TEST_F(PageRules, ANewContourAfterThePocketOffersWhatItsMethodMakes)
{
    ListedPocket();
    EditListed(0);
    EXPECT_EQ(Find<QComboBox>("cboMethod").currentIndex(), 1);
    Cancel("sbtPocCancel");

    TOpManagerField& contour = Machining("mnuCncContour");
    ASSERT_EQ(Find<QComboBox>("cboMethod").currentIndex(), 1);
    Compensation(contour, 2, "1.5");
    for (const char* name : {"chkMakeTab", "sbtConEntExi", "cboDepthCutOrder"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_EQ(Find<QComboBox>("cboDepthCutOrder").currentIndex(), 0);

    Choose("cboMethod", 0);
    for (const char* name : {"chkMakeTab", "sbtConEntExi", "cboDepthCutOrder"})
        ASSERT_TRUE(Enabled(name)) << name;
    Click("chkMakeTab");
    Click("sbtCncTab");
    auto& tabs = Find<TfrmCncTab>("frmCncTab");
    ASSERT_TRUE(tabs.isVisible());
    QTest::mouseClick(&tabs.sbtTabPos(), Qt::LeftButton);
    // The first click starts a tab, the second places it where it snaps.
    Driver->ClickAt(Point2D(10, 0));
    Driver->ClickAt(Point2D(20, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contour.Parameters->Tabs.Count() == 1; }, 5000));
    Click("sbtTabOk");
    ASSERT_FALSE(tabs.isVisible());
    ASSERT_EQ(contour.Parameters->Tabs.Count(), 1);
    Notifier.QueueDialog("TFresaEntryExit", [this] {
        auto* dialog = Tool().findChild<TFresaEntryExit*>();
        for (int i = 0; i < 2; ++i) {
            dialog->KindCombo(i).setCurrentIndex(2);
            dialog->LengthEdit(i).setText(QStringLiteral("4"));
        }
        return 1;
    });
    Click("sbtConEntExi");
    Click("sbtConCalculate");
    ASSERT_FALSE(Tool().isVisible());
    EXPECT_TRUE(Notifier.Messages().empty());
    // The pocket switched off: the program is the contour's.
    Tree().setCurrentItem(Root()->child(0));
    Menu().mnuOpOnOffClick();

    const std::vector<TMove> moves = ReadMoves(Posted());
    ASSERT_FALSE(moves.empty());
    double bottom = 0;
    for (const TMove& m : moves)
        bottom = std::min(bottom, m.Z1);
    EXPECT_DOUBLE_EQ(bottom, -1.0);
    // Over the tab the tool leaves the bottom of its one level and comes
    // back to it: where it left and where it came back lie about the tab,
    // at (20, 0) on the wall, the tool's centre 1.5 inside.
    std::vector<std::pair<TMove, TMove>> lifts;
    const TMove* left = nullptr;
    int arcs = 0;
    for (const TMove& m : moves) {
        if (m.Z0 == bottom && m.Z1 > bottom)
            left = &m;
        if (left && m.Z0 > bottom && m.Z1 == bottom) {
            lifts.emplace_back(*left, m);
            left = nullptr;
        }
        // The inside path of the rectangle has sharp corners: every arc is a
        // lead, no larger than asked, and the tool's centre along it keeps
        // its radius (1.5, but for the tolerance and the written digits)
        // from the rectangle's walls: a lead that starts at a corner is
        // made as small as the side wall leaves room for.
        if (m.Motion == 2 || m.Motion == 3) {
            ++arcs;
            const double radius = std::hypot(m.I, m.J);
            EXPECT_LE(radius, 4.0 + 2e-3);
            EXPECT_NEAR(std::hypot(m.X1 - m.X0 - m.I, m.Y1 - m.Y0 - m.J), radius, 2e-3);
            EXPECT_EQ(m.Z1, bottom);
            const double cx = m.X0 + m.I, cy = m.Y0 + m.J;
            const double a0 = std::atan2(m.Y0 - cy, m.X0 - cx);
            double sweep = std::atan2(m.Y1 - cy, m.X1 - cx) - a0;
            if (m.Motion == 3 && sweep < 0)
                sweep += 2 * M_PI;
            if (m.Motion == 2 && sweep > 0)
                sweep -= 2 * M_PI;
            for (int k = 0; k <= 64; ++k) {
                const double a = a0 + sweep * k / 64;
                const double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
                const double wall = std::min({x, 40.0 - x, y, 30.0 - y});
                EXPECT_GE(wall, 1.5 - 3e-3) << "arc point " << x << ", " << y;
            }
        }
    }
    ASSERT_EQ(lifts.size(), 1u);
    const auto& [up, down] = lifts.front();
    EXPECT_LT(up.X0, 20.0);
    EXPECT_GT(down.X1, 20.0);
    EXPECT_NEAR((up.X0 + down.X1) / 2, 20.0, 0.5);
    EXPECT_NEAR(up.Y0, 1.5, 1e-3);
    EXPECT_NEAR(down.Y1, 1.5, 1e-3);
    EXPECT_EQ(arcs, 2);
}

// The x extent, along the wall under the rectangle (the tool centre at
// y -1.5), where no feed move at that Z passes: the opening about x 20.
double OpeningAt(const std::vector<TMove>& moves, double z)
{
    double low = 0, high = 40;
    for (const TMove& m : moves) {
        if (m.Motion != 1 || std::fabs(m.Y0 + 1.5) > 1e-3 || std::fabs(m.Y1 + 1.5) > 1e-3 ||
            std::fabs(m.Z0 - z) > 1e-3 || std::fabs(m.Z1 - z) > 1e-3)
            continue;
        const double a = std::min(m.X0, m.X1), b = std::max(m.X0, m.X1);
        if (a < 20 && b > 20)
            return 0; // cut straight through
        if (b <= 20)
            low = std::max(low, b);
        else
            high = std::min(high, a);
    }
    return high - low;
}

// A new contour's tab placed with what the window shows when it opens
// (width 1, thickness 1), nothing typed: outside the rectangle with a 3 mm
// tool down to Z -3 in steps of 1, the program leaves 1 mm of material at
// every level for a full tab (an opening of 1 + 3), and runs a partial tab's
// stretch 1 above the bottom. Opened again, the window shows the tab's kind
// with its picture and thickness edit.
TEST_F(PageRules, ATabPlacedAsTheWindowShowsItIsCutSo)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "partial");
        TOpManagerField& contour = Machining("mnuCncContour");
        Compensation(contour, 1, "1.5");
        Choose("cboMethod", 0);
        Find<QLineEdit>("txtConZDepthTot").setText(QStringLiteral("-3"));
        Find<QLineEdit>("txtConIncPassZ").setText(QStringLiteral("1"));
        if (!Find<QCheckBox>("chkMakeTab").isChecked())
            Click("chkMakeTab");
        Click("sbtCncTab");
        auto& tabs = Find<TfrmCncTab>("frmCncTab");
        ASSERT_TRUE(tabs.isVisible());
        EXPECT_EQ(tabs.txtTabWidth().text().toStdString(), "1");
        EXPECT_EQ(tabs.txtTabThick().text().toStdString(), "1");
        if (!full)
            QTest::mouseClick(&tabs.rbtTabPartial(), Qt::LeftButton, {}, QPoint(6, tabs.rbtTabPartial().height() / 2));
        ASSERT_EQ(tabs.rbtTabFull().isChecked(), full);
        QTest::mouseClick(&tabs.sbtTabPos(), Qt::LeftButton);
        Driver->ClickAt(Point2D(10, 0));
        Driver->ClickAt(Point2D(20, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return contour.Parameters->Tabs.Count() == 1; }, 5000));
        Click("sbtTabOk");
        Click("sbtConCalculate");
        ASSERT_FALSE(Tool().isVisible());

        const std::vector<TMove> moves = ReadMoves(Posted());
        ASSERT_FALSE(moves.empty());
        double bottom = 0;
        for (const TMove& m : moves)
            bottom = std::min(bottom, m.Z1);
        ASSERT_DOUBLE_EQ(bottom, -3.0);
        if (full) {
            for (double z : {-1.0, -2.0, -3.0})
                EXPECT_NEAR(OpeningAt(moves, z) - 3.0, 1.0, 0.01) << "material left at Z " << z;
        } else {
            // At the bottom the stretch (1 + 3) is left open and run 1
            // higher, where the level above leaves its own stretch open:
            // only the bottom's raised stretch passes x 20 at Z -2.
            EXPECT_NEAR(OpeningAt(moves, bottom), 4.0, 0.01);
            EXPECT_DOUBLE_EQ(OpeningAt(moves, bottom + 1), 0.0) << "the stretch is cut 1 above the bottom";
        }

        EditListed(0);
        EXPECT_EQ(tabs.Tabs(), &contour.Parameters->Tabs);
        EXPECT_EQ(tabs.rbtTabPartial().isChecked(), !full);
        EXPECT_EQ(tabs.txtTabThick().isEnabled(), !full);
        EXPECT_EQ(tabs.TabImage(), full ? 9 : 10);
        EXPECT_EQ(tabs.txtTabWidth().text().toStdString(), "1");
        EXPECT_EQ(tabs.txtTabThick().text().toStdString(), "1");
        Cancel("sbtConCancel");
        Menu().DeleteAllOperations();
    }
}

// What a fill leaves: the retract height usable when the operation retracts;
// a contour stored with nested areas and holding tabs (as a file may hold
// it) shows them unticked, also when it is opened again over its own page;
// a new contour's side "off" applies its rule.
TEST_F(PageRules, TheRulesFollowEveryFill)
{
    TOpManagerField& contour = Machining("mnuCncContour");
    Compensation(contour, 2, "1.5");
    Click("sbtConCalculate");
    ASSERT_FALSE(Tool().isVisible());
    contour.Parameters->RetractOn = 1;
    EditListed(0);
    EXPECT_TRUE(Find<QCheckBox>("chkConRetr").isChecked());
    EXPECT_TRUE(Enabled("txtConZRetr"));
    EXPECT_TRUE(Enabled("sbtConEntExi"));
    Cancel("sbtConCancel");

    contour.Parameters->OffsetMethod = 1;
    contour.Parameters->MakeTabs = 1;
    for (int opened = 0; opened < 2; ++opened) {
        SCOPED_TRACE(opened);
        EditListed(0);
        EXPECT_EQ(Find<QComboBox>("cboMethod").currentIndex(), 1);
        EXPECT_FALSE(Find<QCheckBox>("chkMakeTab").isChecked());
        for (const char* name : {"chkMakeTab", "sbtCncTab", "sbtConEntExi", "cboDepthCutOrder"})
            EXPECT_FALSE(Enabled(name)) << name;
        EXPECT_EQ(Find<QComboBox>("cboCutRules").count(), 3);
        Cancel("sbtConCancel");
    }

    Machining("mnuCncContour");
    EXPECT_EQ(Find<QComboBox>("cboCCDir").currentIndex(), 0);
    for (const char* name : {"speConNRoughCuts", "speConNFinishCuts", "chkG41G42", "sbtConEntExi"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_EQ(Find<QSpinBox>("speConNRoughCuts").value(), 1);
    Click("sbtConCancel");
}

} // namespace PageRulesTest
