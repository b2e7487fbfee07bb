// Break in the running program, as a draughtsman meets it: a circle and a
// line drawn with the window's commands (their points typed in the
// coordinate window), Break from its action, the line picked, then the
// circle. Every entity the break makes has its scene object in the view's
// entity group and its pixels on the screen at once; so do the circle and
// the line the undo brings back, and the pieces of the break done again
// after it, in millimetres and in inches.

#include "app/Program.h"

#include "app/frmMain.h"
#include "app/mainwin/frmCoord.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/program/QV_00Prog.h"
#include "cad/scene/OsgSceneBuilder.h"
#include "cad/scene/QVScene.h"
#include "cad/ui/SceneViewer.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "tests/gl/MainWindowDriver.h"
#include "tests/gl/PixelProbe.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace BreakShownTest {

constexpr int kDeadlineMs = 3000;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// An arc of the circle as the test expects it: counter-clockwise from
// Start to End (radians, End > Start).
struct TExpectedArc {
    double Start = 0.0;
    double End = 0.0;
};

// A line broken against the circle of radius R about the origin, in
// millimetres (drawn scaled to the drawing's unit); the arcs the break
// leaves of the circle and the number of the line's pieces.
struct TFigure {
    const char* Name;
    TPoint2D LineFrom;
    TPoint2D LineTo;
    std::vector<TExpectedArc> Arcs;
    size_t LinePieces;
};

constexpr double R = 20.0;

TPoint2D OnCircle(double radius, double angle)
{
    return Point2D(radius * std::cos(angle), radius * std::sin(angle));
}

const TFigure kFigures[] = {
    // The line ends on the circle at its angle-0 point: the line stays
    // whole, the circle becomes one arc of a full turn from 0 degrees.
    {"line ending at 0 degrees", Point2D(23.42, 9.397), Point2D(20, 0), {{0.0, 2 * kPi}}, 1},
    // A radial line crossing at 37 degrees: arcs 0-37 and 37-360.
    {"line crossing at 37 degrees", OnCircle(0.5 * R, 37 * kDeg), OnCircle(1.25 * R, 37 * kDeg),
     {{0.0, 37 * kDeg}, {37 * kDeg, 2 * kPi}}, 2},
};

struct BreakShown : ::testing::Test {
    BreakShown()
    {
        Driver = std::make_unique<kbtest::TMainWindowDriver>((Config.Path() / "Kestrabel 3").string(), "");
        EXPECT_TRUE(Driver->Ready());
        Program = &Driver->Program();
    }

    TfrmMain& Window() const { return Program->MainWindow(); }
    TQV_01Cmp2D& Doc() const { return Program->Document(); }
    TQV_00Prog& Prg() const { return Program->Prg(); }
    const TOsgSceneBuilder& Builder() const { return Program->Scene().SceneBuilder(); }
    void Trigger(const char* action) const
    {
        kbtest::Child<QAction>(Window(), action).trigger();
        kbtest::TMainWindowDriver::Settle();
    }
    void ChooseUnit(const char* item) const
    {
        Trigger("sbtSetting");
        auto& units = kbtest::Child<QComboBox>(Window().ToolWin(), "cboUnits");
        const int index = units.findText(QString::fromLatin1(item));
        ASSERT_GE(index, 0) << item;
        units.setCurrentIndex(index);
        emit units.activated(index);
        kbtest::TMainWindowDriver::Settle();
        Window().ToolWin().hide();
    }
    // Right-click in the view at the pointer and choose the popup's item.
    void PopupItem(const TPoint2D& pointer, const char* name)
    {
        Driver->MoveTo(pointer);
        auto& popup = kbtest::Child<QMenu>(Window(), "PopupDestro");
        const TIntPoint pixel = Driver->Pixel(pointer);
        QWidget& view = Window().GraphicView();
        const qreal ratio = view.devicePixelRatioF();
        const QPoint at = view.mapTo(&Window(), QPoint(static_cast<int>(std::lround(pixel.X / ratio)),
                                                       static_cast<int>(std::lround(pixel.Y / ratio))));
        QTest::mousePress(Window().windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(Window().windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isVisible(); }, kDeadlineMs)) << "no popup";
        auto& item = kbtest::Child<QAction>(popup, name);
        ASSERT_TRUE(item.isEnabled()) << name;
        QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, popup.actionGeometry(&item).center());
        kbtest::TMainWindowDriver::Settle();
    }
    // The popup's coordinate window at p, p typed.
    void TypePoint(const TPoint2D& p)
    {
        Notifier.QueueDialog("frmCoord", [this, p] {
            kbtest::Child<QLineEdit>(Window(), "txtCoordX").setText(QString::number(p.X, 'g', 17));
            kbtest::Child<QLineEdit>(Window(), "txtCoordY").setText(QString::number(p.Y, 'g', 17));
            return TfrmCoord::ResultOk;
        });
        PopupItem(p, "mnuCoord");
    }
    // A drawing command of two points, both typed.
    void Draw(const char* command, const TPoint2D& a, const TPoint2D& b)
    {
        Trigger(command);
        ASSERT_TRUE(Prg().Busy()) << command;
        TypePoint(a);
        TypePoint(b);
        ASSERT_FALSE(Prg().Busy()) << command << " did not end";
    }
    // Break from its action: the line picked at its middle, then the circle
    // at 200 degrees (away from the line).
    void Break(const TPoint2D& lineMiddle, double radius)
    {
        Trigger("mnuBreak");
        ASSERT_TRUE(Prg().Busy());
        Driver->ClickAt(lineMiddle);
        Driver->ClickAt(OnCircle(radius, 200 * kDeg));
        ASSERT_FALSE(Prg().Busy()) << "the break did not end";
    }
    std::vector<TObject2D*> Objects() const
    {
        std::vector<TObject2D*> objects;
        TGraphicObjIterator it = Doc().ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next())
            if (auto* o = dynamic_cast<TObject2D*>(object))
                objects.push_back(o);
        return objects;
    }
    template <class T> std::vector<T*> ObjectsOf() const
    {
        std::vector<T*> found;
        for (TObject2D* object : Objects())
            if (auto* t = dynamic_cast<T*>(object))
                found.push_back(t);
        return found;
    }
    // The object has a visible scene object in one of the entity group's
    // chunks.
    void ExpectInScene(const TObject2D& object, const std::string& what) const
    {
        const TSceneNodeId node = object.ViewNode();
        ASSERT_NE(node, NoSceneNode) << what << " has no scene object";
        EXPECT_TRUE(Builder().IsVisible(node)) << what;
        const std::optional<TOsgSceneBuilder::TLinesRange> range = Builder().LinesRange(node);
        ASSERT_TRUE(range) << what;
        const std::vector<const osg::Geometry*> chunks = Builder().Chunks(TSceneGroup::Entity);
        EXPECT_NE(std::find(chunks.begin(), chunks.end(), range->Chunk), chunks.end()) << what;
    }
    // Every point shows the entities' green on the screen (within two
    // pixels), waited for with a deadline; the points that do not, named.
    void ExpectShown(const std::vector<TPoint2D>& points, const std::string& what) const
    {
        std::string missing;
        const auto allShown = [&] {
            const QImage view = Driver->ShownView();
            missing.clear();
            for (const TPoint2D& p : points)
                if (!kbtest::ColourNear(view, Driver->Pixel(p), kbtest::IsGreen, 2))
                    missing += " (" + QString::number(p.X).toStdString() + ", " + QString::number(p.Y).toStdString() + ")";
            return missing.empty();
        };
        EXPECT_TRUE(QTest::qWaitFor(allShown, kDeadlineMs)) << what << " not drawn at" << missing;
    }

    // The drawing holds the figure's pieces and nothing else; each piece is
    // in the scene and on the screen.
    void ExpectPiecesShown(const TFigure& figure, double radius, const std::string& road) const;

    kbtest::TTempDir Config;
    kbtest::TRecordingNotifier Notifier;
    std::unique_ptr<kbtest::TMainWindowDriver> Driver;
    TProgram* Program = nullptr;
};

// Points along an arc, its ends left out (the crossing mark and the line
// sit there).
std::vector<TPoint2D> AlongArc(double radius, const TExpectedArc& arc, const TPoint2D& centre = Point2D(0, 0))
{
    std::vector<TPoint2D> points;
    for (int k = 1; k <= 7; ++k) {
        const TPoint2D p = OnCircle(radius, arc.Start + (arc.End - arc.Start) * k / 8.0);
        points.push_back(Point2D(centre.X + p.X, centre.Y + p.Y));
    }
    return points;
}

TPoint2D Middle(const TPoint2D& a, const TPoint2D& b)
{
    return Point2D((a.X + b.X) / 2, (a.Y + b.Y) / 2);
}

TPoint2D Scaled(const TPoint2D& p, double s)
{
    return Point2D(p.X * s, p.Y * s);
}

void BreakShown::ExpectPiecesShown(const TFigure& figure, double radius, const std::string& road) const
{
    SCOPED_TRACE(road);
    std::vector<TArco2D*> arcs = ObjectsOf<TArco2D>();
    const std::vector<TLine2D*> lines = ObjectsOf<TLine2D>();
    ASSERT_EQ(arcs.size(), figure.Arcs.size());
    ASSERT_EQ(lines.size(), figure.LinePieces);
    ASSERT_EQ(Objects().size(), arcs.size() + lines.size()) << "the circle is gone";
    std::sort(arcs.begin(), arcs.end(), [](const TArco2D* a, const TArco2D* b) {
        return a->GetArcInfo().StartAngle < b->GetArcInfo().StartAngle;
    });
    for (size_t i = 0; i < arcs.size(); ++i) {
        const TExpectedArc& expected = figure.Arcs[i];
        const TArcInfo2D info = arcs[i]->GetArcInfo();
        EXPECT_NEAR(info.Radius, radius, 1e-9);
        EXPECT_NEAR(std::remainder(info.StartAngle - expected.Start, 2 * kPi), 0.0, 1e-6);
        EXPECT_NEAR(info.Sweep, expected.End - expected.Start, 1e-6);
        const std::string what = "arc " + std::to_string(i);
        ExpectInScene(*arcs[i], what);
        ExpectShown(AlongArc(radius, expected), what);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string what = "line piece " + std::to_string(i);
        ExpectInScene(*lines[i], what);
        const TPointsSet2D& ends = lines[i]->Points();
        ExpectShown({Middle(ends.Get(0), ends.Get(1))}, what);
    }
}

TEST_F(BreakShown, EveryPieceIsDrawnAtOnceAndAfterTheUndo)
{
    Notifier.Strict = false;
    const struct {
        const char* Item;
        double Scale; // millimetres to the drawing's unit
    } units[] = {{"mm", 1.0}, {"inch", 1.0 / 25.4}};
    for (const auto& unit : units) {
        ASSERT_NO_FATAL_FAILURE(ChooseUnit(unit.Item));
        ASSERT_EQ(Program->Config().Unit, unit.Scale == 1.0);
        for (const TFigure& figure : kFigures) {
            SCOPED_TRACE(std::string(unit.Item) + ", " + figure.Name);
            if (Doc().ObjectsCount() > 0) {
                Notifier.QueueAnswer(EUserAnswer::Yes); // clear the drawing
                Trigger("mnuNew");
                ASSERT_EQ(Doc().ObjectsCount(), 0);
            }
            const double s = unit.Scale;
            const double radius = R * s;
            const TPoint2D from = Scaled(figure.LineFrom, s);
            const TPoint2D to = Scaled(figure.LineTo, s);
            ASSERT_NO_FATAL_FAILURE(Draw("mnuCircleCtPt", Point2D(0, 0), Point2D(radius, 0)));
            ASSERT_NO_FATAL_FAILURE(Draw("mnuLineEndPt", from, to));
            Driver->Key(Qt::Key_F2);
            std::vector<TPoint2D> drawn = AlongArc(radius, {0.0, 2 * kPi});
            drawn.push_back(Middle(from, to));
            ExpectShown(drawn, "the circle and the line drawn");

            // Broken, undone, and broken again (the program keeps no redo):
            // what each step leaves is shown at once.
            ASSERT_NO_FATAL_FAILURE(Break(Middle(from, to), radius));
            ExpectPiecesShown(figure, radius, "the break");
            Trigger("sbtUndo");
            ASSERT_EQ(Objects().size(), 2u) << "the undo brings the circle and the line back";
            for (TObject2D* object : Objects())
                ExpectInScene(*object, std::string(object->ClassName()) + " after the undo");
            ExpectShown(drawn, "the circle and the line after the undo");
            ASSERT_NO_FATAL_FAILURE(Break(Middle(from, to), radius));
            ExpectPiecesShown(figure, radius, "the break after the undo");
        }
    }
}

// The same holds where no break is involved: in a view built anew (F3, as
// an opened drawing is built), the circle drawn first deleted with the
// Delete command, the circle drawn after it stays on the screen.
TEST_F(BreakShown, DeletingTheFirstCurveLeavesTheOthersDrawn)
{
    const TPoint2D centre = Point2D(50, 0);
    ASSERT_NO_FATAL_FAILURE(Draw("mnuCircleCtPt", Point2D(0, 0), Point2D(R, 0)));
    ASSERT_NO_FATAL_FAILURE(Draw("mnuCircleCtPt", centre, Point2D(centre.X + 10, 0)));
    Driver->Key(Qt::Key_F2);
    Driver->Key(Qt::Key_F3);
    const std::vector<TPoint2D> second = AlongArc(10, {0.0, 2 * kPi}, centre);
    ExpectShown(second, "the second circle drawn");
    // The Edit toolbar's Delete (the machining menu has an item of that name).
    kbtest::Child<QAction>(kbtest::Child<QToolBar>(Window(), "tbrEdit"), "mnuDelete").trigger();
    kbtest::TMainWindowDriver::Settle();
    ASSERT_TRUE(Prg().Busy());
    Driver->ClickAt(OnCircle(R, 200 * kDeg));
    Driver->Key(Qt::Key_Return);
    ASSERT_FALSE(Prg().Busy());
    const std::vector<TObject2D*> left = Objects();
    ASSERT_EQ(left.size(), 1u) << "the first circle deleted";
    ExpectInScene(*left[0], "the second circle");
    ExpectShown(second, "the second circle");
}

} // namespace BreakShownTest
