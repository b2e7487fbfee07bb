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
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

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
// give a program that lifts over the tab and enters and leaves by arcs.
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
        // The inside path of the rectangle has sharp corners: every arc is a lead.
        if (m.Motion == 2 || m.Motion == 3) {
            ++arcs;
            EXPECT_NEAR(std::hypot(m.I, m.J), 4.0, 2e-3);
            EXPECT_NEAR(std::hypot(m.X1 - m.X0 - m.I, m.Y1 - m.Y0 - m.J), 4.0, 2e-3);
            EXPECT_EQ(m.Z1, bottom);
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
