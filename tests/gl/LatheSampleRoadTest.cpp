// The shipped lathe sample in the running program: its roughing opened
// from the operations tree shows on its page the values its passes were
// made with, measured here from the toolpath and the drawn profile, and
// the page's Cancel closes the window and keeps the operation. Waits are
// for conditions, each with a deadline.

#include "app/Program.h"

#include "app/frmMain.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/toolwin/frmToolWin.h"
#include "cam/ops/OpManager.h"
#include "core/entities/Polyline2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace LatheSampleRoad {

// The attribute of a lathe toolpath's rapid moves.
constexpr int32_t kRapid = 100;
constexpr int kDeadlineMs = 10000;

// A cut of a pass along the spindle axis: from z1 to z2 at radius r.
struct TCut {
    double Z1, Z2, R;
};

// The cuts along the axis of each curve (feed moves at one radius); the
// other moves (the way out at an angle, the rapids) are not cuts.
std::vector<std::vector<TCut>> AxialCuts(const TOpManagerField& op)
{
    std::vector<std::vector<TCut>> passes;
    for (const auto& curve : op.Toolpaths) {
        passes.emplace_back();
        for (size_t i = 1; i < curve->Vertices.size(); ++i) {
            const TAVertice3d& a = curve->Vertices[i - 1];
            const TAVertice3d& b = curve->Vertices[i];
            if (b.Attribute != kRapid && b.Kind == 0 && a.EndPoint.Y == b.EndPoint.Y && a.EndPoint.X != b.EndPoint.X)
                passes.back().push_back({std::min(a.EndPoint.X, b.EndPoint.X), std::max(a.EndPoint.X, b.EndPoint.X),
                                         b.EndPoint.Y});
        }
    }
    return passes;
}

struct LatheSampleRoad : ::testing::Test {
    LatheSampleRoad()
    {
        TStartOptions options;
        options.ProgramFolder = KB_DATA_DIR;
        options.ConfigFolder = (Config.Path() / "Kestrabel 3").string();
        options.FileToOpen = std::string(KB_DATA_SOURCE_DIR) + "/samples/lathe.kvx";
        options.InstallMessageBoxes = false;
        Program = std::make_unique<TProgram>(options);
        Program->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return Window().OpenedFile().Kind != TOpenedFileKind::None; },
                                    kDeadlineMs));
    }
    ~LatheSampleRoad() override
    {
        Tool().hide();
        Window().MachiningMenu().DeleteAllOperations();
        OpManager().LastIndex = -1;
    }

    TfrmMain& Window() const { return Program->MainWindow(); }
    TfrmToolWin& Tool() const { return Window().ToolWin(); }
    template <class T = QWidget> T& Find(const char* name) const
    {
        auto* found = Tool().findChild<T*>(QString::fromLatin1(name));
        if (!found)
            throw std::runtime_error(std::string("no ") + name);
        return *found;
    }
    double Number(const char* edit) const
    {
        bool ok = false;
        const double value = Find<QLineEdit>(edit).text().toDouble(&ok);
        EXPECT_TRUE(ok) << edit << ": " << Find<QLineEdit>(edit).text().toStdString();
        return value;
    }

    kbtest::TTempDir Config;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<TProgram> Program;
};

TEST_F(LatheSampleRoad, RoughingPageShowsWhatItsPassesWereMadeWith)
{
    ASSERT_EQ(OpManager().Count(), 2);
    const TOpManagerField& rough = OpManager().Operation(0);
    ASSERT_EQ(rough.Kind, OpKind::LatheRough);
    QTreeWidget& tree = Window().MachiningMenu().TreeCnc();
    ASSERT_GE(tree.topLevelItem(0)->childCount(), 1);
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    Window().MachiningMenu().mnuEditParamClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Tool().isVisible(); }, kDeadlineMs));
    QTabWidget& tabs = Tool().pgCtrToolWin();
    const int page = tabs.indexOf(Tool().Sheet("tabLatheRou"));
    ASSERT_GE(page, 0);
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(page).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs.currentIndex() == page; }, kDeadlineMs));

    // The step: the largest between two passes that follow each other.
    const std::vector<std::vector<TCut>> passes = AxialCuts(rough);
    std::vector<double> radii;
    for (const std::vector<TCut>& cuts : passes) {
        // Each pass turns along the axis once: no pass follows the profile.
        ASSERT_EQ(cuts.size(), 1u);
        radii.push_back(cuts[0].R);
    }
    ASSERT_GE(radii.size(), 3u);
    double step = 0;
    for (size_t i = 1; i < radii.size(); ++i) {
        EXPECT_LT(radii[i], radii[i - 1]) << "passes from the outside in";
        step = std::max(step, radii[i - 1] - radii[i]);
    }
    EXPECT_NEAR(Number("txtLatRouStepOver"), step, 1e-9);

    // The stock: over each turned diameter of the profile, the lowest pass
    // that covers it whole stands above it by the stock; the least of these.
    std::vector<TPolyline2D*> profiles;
    for (int i = 0; i < Program->Document().ObjectsCount(); ++i)
        if (auto* line = dynamic_cast<TPolyline2D*>(Program->Document().GetObject(i)))
            profiles.push_back(line);
    ASSERT_EQ(profiles.size(), 1u);
    const std::span<const TPoint2D> profile = profiles[0]->Points().Points();
    double stock = std::numeric_limits<double>::max();
    int diameters = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        const TPoint2D& a = profile[i - 1];
        const TPoint2D& b = profile[i];
        if (a.Y != b.Y || a.X == b.X || a.Y <= 0)
            continue;
        double lowest = std::numeric_limits<double>::max();
        for (const std::vector<TCut>& cuts : passes)
            if (cuts[0].Z1 <= std::min(a.X, b.X) + 1e-9 && cuts[0].Z2 >= std::max(a.X, b.X) - 1e-9)
                lowest = std::min(lowest, cuts[0].R);
        ASSERT_LT(lowest, std::numeric_limits<double>::max()) << "diameter at radius " << a.Y << " not turned";
        stock = std::min(stock, lowest - a.Y);
        ++diameters;
    }
    EXPECT_GE(diameters, 3);
    EXPECT_NEAR(Number("txtLatRouStock"), stock, 1e-9);
    EXPECT_GT(stock, 0.0);
    // No finishing pass of its own.
    EXPECT_EQ(Find<QSpinBox>("speLRouNFinishCuts").value(), 0);
    EXPECT_EQ(Number("txtLatRouDimFin"), 0.0);

    // Cancel: the window goes, the operation stays.
    auto& cancel = Find<QPushButton>("sbtLatRouCancel");
    ASSERT_TRUE(cancel.isVisible());
    QTest::mouseClick(&cancel, Qt::LeftButton, {}, cancel.rect().center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Tool().isVisible(); }, kDeadlineMs));
    EXPECT_EQ(OpManager().Count(), 2);
    EXPECT_EQ(&OpManager().Operation(0), &rough);
    EXPECT_TRUE(Notifier.Messages().empty());
}

} // namespace LatheSampleRoad
