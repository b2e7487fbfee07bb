// The drawing states driven end to end over the scene view and a document:
// with the mouse and with typed coordinates, their previews, the undo step
// of each added entity, and the commands given too few points.

#include "cad/states/DrawArcStates.h"
#include "cad/states/DrawSizedStates.h"
#include "cad/states/DrawUnsizedStates.h"
#include "cad/states/PositionStates.h"
#include "cad/states/QV_20PrgZoomState.h"
#include "core/entities/Arco2D.h"
#include "core/entities/BSpline2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Ellipse2D.h"
#include "core/settings/Language.h"
#include "core/settings/LangKeys.h"
#include "core/entities/EllipseOpen2D.h"
#include "core/entities/Frame2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/Punto2D.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/AppConfig.h"
#include "tests/cad/DrawStatesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace draw_states_test {

namespace {

using kbtest::CartesianPoints;
using kbtest::ExpectPoints;

constexpr TPoint2D Origin{0, 0, 1};

// Wraps the sized parameter's factory so that each case passes only a prototype. The after-state
// stays null unless a test hands one in, as the TReceiver test does to take the finished entity
// away from the document.
std::unique_ptr<TQV_40DrawSizedPrimitiveParam> Sized(std::unique_ptr<TPrimitive2D> prototype,
                                                     TCADStateClass afterState = nullptr)
{
    return TQV_40DrawSizedPrimitiveParam::CreateSized(afterState, true, 0, std::move(prototype));
}

// The unsized counterpart, used for polylines and splines, with no after-state.
std::unique_ptr<TQV_40DrawUnSizedPrimitiveParam> Unsized(std::unique_ptr<TPrimitive2D> prototype)
{
    return std::make_unique<TQV_40DrawUnSizedPrimitiveParam>(nullptr, true, 0, std::move(prototype));
}

// A polyline prototype with one vertex at Origin. The finished polylines in these tests hold only
// the points put, so this starting vertex is never among them.
std::unique_ptr<TPolyline2D> PolylinePrototype()
{
    const TPoint2D one[] = {Origin};
    return std::make_unique<TPolyline2D>(-1, one);
}

// Same one-point start as the polyline, for the B-spline drawn by the unsized state.
std::unique_ptr<TBSpline2D> SplinePrototype()
{
    const TPoint2D one[] = {Origin};
    return std::make_unique<TBSpline2D>(-1, one);
}

// One arc parameter serves both the centre-and-radius state and the three-point state. The
// three-point cases below pass true for an arc and false for a full circle.
std::unique_ptr<TQV_40DrawArcoPrimitiveParam> ArcParam(bool arcFlag)
{
    return std::make_unique<TQV_40DrawArcoPrimitiveParam>(
        nullptr, arcFlag, std::make_unique<TArco2D>(-1, Origin, Origin, 0.0, 0.0));
}

// The tests use the rig's members directly: Driver for input, Prg for the running state, Doc,
// View, Journal, Shell and Notifier.
struct DrawStates : ::testing::Test, kbtest::TDrawRig {
    // The one object of the document as T.
    template <class T> T* Added()
    {
        // Yields null both when the document holds anything other than exactly one object and when
        // that object is not a T. A single ASSERT_NE on the result therefore catches extra objects
        // and a wrong class alike.
        const std::vector<TObject2D*> objects = Objects();
        return objects.size() == 1 ? dynamic_cast<T*>(objects[0]) : nullptr;
    }
    // The command started, the points clicked, then Enter: the drawing
    // goes on and nothing is added.
    void ClicksThenEnter(const std::function<void(DrawStates&)>& start, const std::vector<TPoint2D>& clicks)
    {
        // The checks below are EXPECTs, not ASSERTs, so the caller carries on against the state
        // that is still running. It then reads that state's prompt, or presses Esc.
        start(*this);
        for (const TPoint2D& p : clicks)
            Driver.Click(p);
        Driver.Enter();
        EXPECT_TRUE(Prg.Busy()) << "the drawing goes on";
        EXPECT_EQ(Doc.ObjectsCount(), 0);
    }
};

TEST_F(DrawStates, SizedEntitiesByMouseAndByTypedPoints)
{
    struct Case {
        std::string Name;
        std::function<std::unique_ptr<TPrimitive2D>()> Prototype;
        std::string ClassName;
        // Every case's clicks double as its expected result, because each sized primitive keeps
        // one control point per point put.
        std::vector<TPoint2D> Clicks; // also the control points made
    };
    const std::vector<Case> cases{
        {"point", [] { return std::make_unique<TPunto2D>(-1, Origin); }, "TPunto2D", {{3, 4, 1}}},
        {"line", [] { return std::make_unique<TLine2D>(-1, Origin, Origin); }, "TLine2D", {{1, 2, 1}, {5, -3, 1}}},
        {"rectangle", [] { return std::make_unique<TFrame2D>(-1, Origin, Origin); }, "TFrame2D",
         {{-2, -1, 1}, {4, 3, 1}}},
        {"circle", [] { return std::make_unique<TCerchio2D>(-1, Origin, Origin); }, "TCerchio2D",
         {{1, 1, 1}, {4, 5, 1}}},
        {"ellipse", [] { return std::make_unique<TEllipse2D>(-1, Origin, Origin); }, "TEllipse2D",
         {{0.5, 0, 1}, {6, 4.2, 1}}},
    };
    for (const Case& c : cases)
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(c.Name + (typed ? " typed" : " mouse"));
            Start<TQV_40DrawSizedPrimitive>(Sized(c.Prototype()));
            // The first prompt the shell recorded for a sized primitive.
            EXPECT_EQ(Shell.Prompts.back(), "prompt 4");
            // Every point but the last leaves the command running, with the half-made entity shown
            // as the view's drag object.
            for (size_t i = 0; i + 1 < c.Clicks.size(); ++i) {
                Put(c.Clicks[i], typed);
                EXPECT_TRUE(Prg.Busy());
                ASSERT_NE(View.DragObject(), nullptr) << "the entity follows the cursor";
            }
            // The last point completes the entity and adds it to the document.
            Put(c.Clicks.back(), typed);
            auto* entity = Added<TPrimitive2D>();
            ASSERT_NE(entity, nullptr);
            EXPECT_EQ(entity->ClassName(), c.ClassName);
            ExpectPoints(CartesianPoints(*entity), c.Clicks);
            // Only X is compared, against the last point put.
            EXPECT_NEAR(Prg.LastSnapPoint().X, c.Clicks.back().X, 1e-6) << "the click is the last snap point";
            EXPECT_FALSE(Prg.SceneDirty()) << "the end of the command rebuilt the scene";
            ExpectNewObjectsStepThenUndo();
            // Cleared so that the next iteration's step check starts from an empty journal.
            Journal.Clear();
        }
}

TEST_F(DrawStates, LineFollowsTheCursorAndEnterTakesItsPosition)
{
    Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TLine2D>(-1, Origin, Origin)));
    Driver.Click({0, 0, 1});
    Driver.MoveTo({5, -2, 1});
    auto* line = dynamic_cast<TLine2D*>(View.DragObject());
    ASSERT_NE(line, nullptr);
    // The preview line runs from the click to the cursor, both given in drawing units.
    ExpectPoints(CartesianPoints(*line), {{0, 0, 1}, {5, -2, 1}});
    // The rubber line on the overlay: (0, 0) is pixel (400, 300), ten pixels
    // a unit.
    kbtest::TRecordingCanvas canvas;
    // Worked mapping: with (0, 0) at pixel (400, 300) and ten pixels a unit, the end (5, -2) lands
    // at 400 + 5·10 = 450 and 300 − (−2)·10 = 320. Screen Y grows downward.
    View.RenderOverlay(canvas);
    EXPECT_NE(std::find(canvas.Calls.begin(), canvas.Calls.end(), "line 400,300-450,320"), canvas.Calls.end());

    // No second click: Enter takes the cursor position (5, −2) as the end point.
    Driver.Enter();
    ASSERT_NE(Added<TLine2D>(), nullptr);
    ExpectPoints(CartesianPoints(*Added<TLine2D>()), {{0, 0, 1}, {5, -2, 1}});
    ExpectNewObjectsStepThenUndo();
}

TEST_F(DrawStates, AnEllipseWithoutAreaIsRefusedAndTheSecondCornerAskedAgain)
{
    Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TEllipse2D>(-1, Origin, Origin)));
    // The first corner; the flat corners tried next share its Y (6, 1) or its X (1, 5).
    Driver.Click({1, 1, 1});
    // Corners on one horizontal, then one vertical line: no ellipse, by
    // click or by Enter, and the command waits on.
    for (const TPoint2D flat : {TPoint2D{6, 1, 1}, TPoint2D{1, 5, 1}}) {
        Driver.Click(flat);
        EXPECT_TRUE(Prg.Busy());
        EXPECT_TRUE(Objects().empty());
        // The prompt changes to say why the ellipse was refused, and it stays so after the
        // following Enter.
        EXPECT_EQ(Prg.CurrentState()->Prompt(), LangText(LangKeys::String::EllipseFlat));
        Driver.Enter();
        EXPECT_TRUE(Objects().empty());
    }
    // (6, 4) differs from (1, 1) on both axes, so the box has area and the ellipse is added.
    Driver.Click({6, 4, 1});
    ASSERT_NE(Added<TEllipse2D>(), nullptr);
    ExpectPoints(CartesianPoints(*Added<TEllipse2D>()), {{1, 1, 1}, {6, 4, 1}});
}

// No command adds an entity without a size: neither Enter after its first
// point nor a second click on the first (or on its line, for a box) adds
// one, nor a click that would place one made of a length or diameter of 0.
// The command waits on and the prompt says why; a good point then ends it.
TEST_F(DrawStates, AnEntityWithoutASizeIsNeverAdded)
{
    // Turns a prototype factory into a start callback. A fresh prototype is made on each start
    // because the parameter takes ownership of it.
    const auto sized = [](std::function<std::unique_ptr<TPrimitive2D>()> prototype) {
        return [prototype](DrawStates& t) { t.Start<TQV_40DrawSizedPrimitive>(Sized(prototype())); };
    };
    const auto line = sized([] { return std::make_unique<TLine2D>(-1, Origin, Origin); });
    const auto circle = sized([] { return std::make_unique<TCerchio2D>(-1, Origin, Origin); });
    const auto rectangle = sized([] { return std::make_unique<TFrame2D>(-1, Origin, Origin); });
    const auto arc = [](DrawStates& t) { t.Start<TQV_40DrawArcoPrimitive>(ArcParam(true)); };
    const auto ellipse = [](DrawStates& t) {
        t.Start<TQV_40DrawEOPrimitive>(std::make_unique<TQV_40DrawEOPrimitiveParam>(
            nullptr, std::make_unique<TEllipseOpen2D>(-1, Origin, Origin, 0.0, 0.0)));
    };
    // Starts the positioning state with an object that is placed by a single typed point. Its
    // zero-size cases expect the typed-point prompt rather than the plain no-size one.
    const auto placed = [](std::function<std::unique_ptr<TObject2D>()> object) {
        return [object](DrawStates& t) {
            t.Start<TQV_40PositionObject>(std::make_unique<TQV_40PositionObjectParam>(nullptr, object()));
        };
    };
    const std::string noSize = LangText(LangKeys::String::NoSize);
    const std::string flat = LangText(LangKeys::String::EllipseFlat);
    const std::string typed = LangText(LangKeys::String::NoSizeTyped);
    struct Case {
        std::string Name;
        std::function<void(DrawStates&)> Start;
        std::vector<TPoint2D> Clicks; // then Enter, the cursor on the last
        std::string Prompt;
        // These points complete the entity once the command has refused the sizeless input. An
        // empty list means the case is ended with Esc instead.
        std::vector<TPoint2D> Then; // the points that end the command
    };
    const std::vector<Case> cases{
        {"line, Enter after its start", line, {{2, 3, 1}}, noSize, {{6, 1, 1}}},
        {"line, end clicked on its start", line, {{2, 3, 1}, {2, 3, 1}}, noSize, {{6, 1, 1}}},
        {"circle, Enter after its centre", circle, {{2, 3, 1}}, noSize, {{6, 1, 1}}},
        {"circle, radius point on its centre", circle, {{2, 3, 1}, {2, 3, 1}}, noSize, {{6, 1, 1}}},
        {"rectangle, Enter after a corner", rectangle, {{2, 3, 1}}, noSize, {{6, 1, 1}}},
        {"rectangle, corners on a line", rectangle, {{2, 3, 1}, {6, 3, 1}}, noSize, {{6, 1, 1}}},
        {"arc, radius point on its centre", arc, {{2, 3, 1}, {2, 3, 1}}, noSize,
         {{4, 3, 1}, {4, 3, 1}, {2, 5, 1}}},
        {"open ellipse, flat box", ellipse, {{2, 3, 1}, {6, 3, 1}}, flat, {{6, 6, 1}, {6, 4.5, 1}, {4, 6, 1}}},
        {"polar line of length 0", placed([] { return std::make_unique<TLine2D>(-1, Origin, Origin); }),
         {{5, 5, 1}}, typed, {}},
        {"circle of diameter 0", placed([] { return std::make_unique<TCerchio2D>(-1, Origin, Origin); }),
         {{5, 5, 1}}, typed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClicksThenEnter(c.Start, c.Clicks);
        ASSERT_NE(Prg.CurrentState(), nullptr);
        EXPECT_EQ(Prg.CurrentState()->Prompt(), c.Prompt);
        // The positioning cases have no good point to follow, so Esc must leave the document
        // empty.
        if (c.Then.empty()) {
            Driver.Esc();
            EXPECT_EQ(Doc.ObjectsCount(), 0);
            continue;
        }
        for (const TPoint2D& p : c.Then)
            Driver.Click(p);
        EXPECT_FALSE(Prg.Busy());
        ASSERT_EQ(Doc.ObjectsCount(), 1);
        // The entity finally added must have a size, whichever path produced it.
        EXPECT_FALSE(HasNoSize(*Objects()[0]));
        // Undo, then clear, so the next case starts from an empty document and an empty journal.
        Journal.Undo();
        Journal.Clear();
    }
}

TEST_F(DrawStates, OrthoSquaresEveryPointButTheFirst)
{
    // With ortho on, each point after the first is squared to the previous one along the axis of
    // the larger offset.
    Prg.UseOrto = true;
    Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TLine2D>(-1, Origin, Origin)));
    Driver.Click({1, 1, 1});
    // Squared from (1, 1): dx 3 exceeds dy 1, so the end becomes (4, 1).
    Driver.Click({4, 2, 1});
    ASSERT_NE(Added<TLine2D>(), nullptr);
    ExpectPoints(CartesianPoints(*Added<TLine2D>()), {{1, 1, 1}, {4, 1, 1}});
    // Undone so that the polyline below is the document's only object and Added finds it.
    Journal.Undo();

    Start<TQV_40DrawUnSizedPrimitive>(Unsized(PolylinePrototype()));
    Driver.Click({0.3, 0.7, 1});
    // Squared from (0.3, 0.7): dx 2.7 exceeds dy 0.5, giving (3, 0.7). The cursor at (3.5, 5) then
    // has dy 4.3 against dx 0.5, so Enter takes (3, 5).
    Driver.Click({3, 1.2, 1});
    Driver.MoveTo({3.5, 5, 1});
    Driver.Enter();
    ASSERT_NE(Added<TPolyline2D>(), nullptr);
    ExpectPoints(CartesianPoints(*Added<TPolyline2D>()), {{0.3, 0.7, 1}, {3, 0.7, 1}, {3, 5, 1}});
}

TEST_F(DrawStates, TooFewPointsIgnoreEnterAndEscLeavesNothing)
{
    struct Case {
        std::string Name;
        std::function<void(DrawStates&)> Start;
        // The point and line cases put no point at all, so Enter comes straight after the start.
        std::vector<TPoint2D> Clicks; // taken before Enter; the cursor stays on the last
    };
    auto line = [](DrawStates& t) {
        t.Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TLine2D>(-1, Origin, Origin)));
    };
    auto point = [](DrawStates& t) {
        t.Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TPunto2D>(-1, Origin)));
    };
    auto polyline = [](DrawStates& t) { t.Start<TQV_40DrawUnSizedPrimitive>(Unsized(PolylinePrototype())); };
    auto spline = [](DrawStates& t) { t.Start<TQV_40DrawUnSizedPrimitive>(Unsized(SplinePrototype())); };
    auto arc = [](DrawStates& t) { t.Start<TQV_40DrawArcoPrimitive>(ArcParam(true)); };
    auto ellipse = [](DrawStates& t) {
        t.Start<TQV_40DrawEOPrimitive>(std::make_unique<TQV_40DrawEOPrimitiveParam>(
            nullptr, std::make_unique<TEllipseOpen2D>(-1, Origin, Origin, 0.0, 0.0)));
    };
    auto arc3 = [](DrawStates& t) { t.Start<TQV_40DrawArco3Pt>(ArcParam(true)); };
    auto circle3 = [](DrawStates& t) { t.Start<TQV_40DrawArco3Pt>(ArcParam(false)); };
    const std::vector<Case> cases{
        {"point", point, {}},
        {"line", line, {}},
        {"polyline", polyline, {}},
        {"polyline of one point", polyline, {{2, 3, 1}}},
        {"spline of one point", spline, {{2, 3, 1}}},
        {"arc with its centre only", arc, {{2, 3, 1}}},
        {"open ellipse with one corner", ellipse, {{2, 3, 1}}},
        {"three-point arc of two points", arc3, {{2, 3, 1}, {5, 1, 1}}},
        {"three-point circle of two points", circle3, {{2, 3, 1}, {5, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClicksThenEnter(c.Start, c.Clicks);
        // Whatever was begun, Esc must leave the program idle, with no preview, an idle overlay,
        // no entity and no undo step.
        Driver.Esc();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(View.DragObject(), nullptr);
        EXPECT_EQ(View.OverlayMode(), OverlayBits::Idle);
        EXPECT_EQ(Doc.ObjectsCount(), 0);
        EXPECT_TRUE(Journal.Steps().empty());
    }
}

TEST_F(DrawStates, PolylineVerticesByMouseAndByTypedPoints)
{
    // A second click on the vertex just taken adds none; Enter keeps the
    // vertex under the cursor unless it repeats the last one.
    const std::vector<TPoint2D> clicks{{0, 0, 1}, {0, 0, 1}, {5, 0, 1}, {5, 5, 1}};
    const std::vector<TPoint2D> expected{{0, 0, 1}, {5, 0, 1}, {5, 5, 1}, {2, 7, 1}};
    // Mode 0 leaves (2, 7) under the cursor, mode 1 clicks it and mode 2 types it. In modes 1 and
    // 2 the cursor rests on the vertex just taken, so Enter adds no second copy of it.
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode == 0 ? "last point moved to" : mode == 1 ? "last point clicked" : "typed");
        Start<TQV_40DrawUnSizedPrimitive>(Unsized(PolylinePrototype()));
        for (const TPoint2D& p : clicks)
            Put(p, mode == 2);
        if (mode == 0)
            Driver.MoveTo({2, 7, 1});
        else
            Put({2, 7, 1}, mode == 2);
        Driver.Enter();
        ASSERT_NE(Added<TPolyline2D>(), nullptr);
        ExpectPoints(CartesianPoints(*Added<TPolyline2D>()), expected);
        ExpectNewObjectsStepThenUndo();
        Journal.Clear();
    }
}

TEST_F(DrawStates, PolylineStepBackAndClose)
{
    const TPoint2D a{0, 0, 1}, b{4, 0, 1}, c{4, 3, 1};
    Start<TQV_40DrawUnSizedPrimitive>(Unsized(PolylinePrototype()));
    Driver.Click(a);
    // With one click, StepBack and ClosePath change nothing. The preview keeps two points: the
    // click and the vertex that follows the cursor.
    Driver.User(TCADUserEvent::StepBack);
    Driver.User(TCADUserEvent::ClosePath);
    auto* drawn = dynamic_cast<TPolyline2D*>(View.DragObject());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Points().Count(), 2) << "one click: nothing to step back";
    Driver.Click(b);
    // Closing needs more than two vertices, so the command stays running.
    Driver.User(TCADUserEvent::ClosePath);
    EXPECT_TRUE(Prg.Busy()) << "two clicks do not close";
    Driver.Click(c);
    // Steps back over c. The preview still holds three points, its last one at c, but that vertex
    // is no longer fixed.
    Driver.User(TCADUserEvent::StepBack);
    ExpectPoints(CartesianPoints(*drawn), {a, b, c});
    Driver.MoveTo({5, 5, 1}); // the last clicked vertex follows again
    ExpectPoints(CartesianPoints(*drawn), {a, b, {5, 5, 1}});
    // c is clicked again, so the polyline now has three fixed vertices and can be closed.
    Driver.Click(c);

    // Closing repeats the first vertex at the end, which gives four points and ends the command.
    Driver.User(TCADUserEvent::ClosePath);
    ASSERT_NE(Added<TPolyline2D>(), nullptr);
    ExpectPoints(CartesianPoints(*Added<TPolyline2D>()), {a, b, c, a});
    ExpectNewObjectsStepThenUndo();
}

TEST_F(DrawStates, SplineSegmentsFromTheSettingsOnEnterOnly)
{
    // Config.MaxCurveSeg sets the segment count that MaxCurveSeg() reports, as the ASSERT
    // confirms.
    Config.MaxCurveSeg = 120;
    ASSERT_EQ(MaxCurveSeg(), 120);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "entered");
        Start<TQV_40DrawUnSizedPrimitive>(Unsized(SplinePrototype()));
        for (const TPoint2D& p : {TPoint2D{0, 0, 1}, TPoint2D{4, 1, 1}, TPoint2D{6, 5, 1}})
            Driver.Click(p);
        // Enter gives the spline the configured 120 segments, while ClosePath leaves it at
        // TCurve2D::kDefaultSegments. Closing also gives it one point more than the three clicked.
        close ? Driver.User(TCADUserEvent::ClosePath) : Driver.Enter();
        auto* spline = Added<TBSpline2D>();
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(spline->Segments(), close ? TCurve2D::kDefaultSegments : 120);
        EXPECT_EQ(spline->Points().Count(), close ? 4 : 3);
        ExpectNewObjectsStepThenUndo();
        Journal.Clear();
    }
}

TEST_F(DrawStates, ArcFromItsCentreAndOpenEllipse)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "mouse");
        Start<TQV_40DrawArcoPrimitive>(ArcParam(true));
        EXPECT_EQ(Shell.Prompts.back(), "prompt 5");
        // Centre (1, 1), then the radius point (1, 5), which sets the radius to 4.
        Put({1, 1, 1}, typed);
        Put({1, 5, 1}, typed); // radius 4
        EXPECT_EQ(Shell.Prompts.back(), "prompt 6");
        auto* drawn = dynamic_cast<TArco2D*>(View.DragObject());
        ASSERT_NE(drawn, nullptr);
        // Before the start point is given, the preview's end grip sits at angle 0: the centre's X
        // plus the radius, 1 + 4 = 5.
        EXPECT_NEAR(CartesianPoints(*drawn)[3].X, 5.0, 1e-9) << "the end point waits at angle 0";
        // Only the direction from the centre matters here. (7, 1) lies at angle 0 even though it
        // is 6 away from the centre.
        Put({7, 1, 1}, typed);  // start at angle 0
        // (1, −2) lies straight below the centre, so the end angle is −π/2.
        Put({1, -2, 1}, typed); // end at -90 degrees
        auto* arc = Added<TArco2D>();
        ASSERT_NE(arc, nullptr);
        const TArcGeometry2D g = arc->GetArcGeometry();
        EXPECT_NEAR(g.Centre.X, 1, 1e-9);
        EXPECT_NEAR(g.Centre.Y, 1, 1e-9);
        EXPECT_NEAR(g.Radius, 4, 1e-9);
        EXPECT_NEAR(arc->StartAngle(), 0, 1e-9);
        EXPECT_NEAR(arc->EndAngle(), -std::numbers::pi / 2, 1e-9);
        ExpectNewObjectsStepThenUndo();
        Journal.Clear();

        Start<TQV_40DrawEOPrimitive>(std::make_unique<TQV_40DrawEOPrimitiveParam>(
            nullptr, std::make_unique<TEllipseOpen2D>(-1, Origin, Origin, 0.0, 0.0)));
        EXPECT_EQ(Shell.Prompts.back(), "prompt 7");
        // The box corners (0, 0) and (6, 4) put the ellipse's centre at (3, 2).
        Put({0, 0, 1}, typed);
        Put({6, 4, 1}, typed);
        EXPECT_EQ(Shell.Prompts.back(), "prompt 6");
        // The angle points are read about the centre (3, 2): (3, 9) gives π/2 and (0, 2) gives π.
        Put({3, 9, 1}, typed); // straight above the centre
        Put({0, 2, 1}, typed); // left of it
        auto* ellipse = Added<TEllipseOpen2D>();
        ASSERT_NE(ellipse, nullptr);
        EXPECT_NEAR(ellipse->StartAngle(), std::numbers::pi / 2, 1e-9);
        EXPECT_NEAR(ellipse->EndAngle(), std::numbers::pi, 1e-9);
        ExpectNewObjectsStepThenUndo();
        Journal.Clear();
    }
}

TEST_F(DrawStates, ThreePointArcAndCircle)
{
    // Through (0, 0), (5, 5) and (10, 0): centre (5, 0), radius 5. The turn
    // is clockwise, so the arc runs from the third point to the first.
    for (const bool arcFlag : {true, false})
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(arcFlag ? "arc" : "circle") + (typed ? " typed" : " mouse"));
            Start<TQV_40DrawArco3Pt>(ArcParam(arcFlag));
            Put({0, 0, 1}, typed);
            Put({5, 5, 1}, typed);
            // A stray preview; the third point alone decides.
            Driver.MoveTo({5, -3, 1});
            Put({10, 0, 1}, typed);
            auto* arc = Added<TArco2D>();
            ASSERT_NE(arc, nullptr);
            const TArcGeometry2D g = arc->GetArcGeometry();
            EXPECT_NEAR(g.Centre.X, 5, 1e-9);
            EXPECT_NEAR(g.Centre.Y, 0, 1e-9);
            EXPECT_NEAR(g.Radius, 5, 1e-9);
            // The arc starts on the third point and ends on the first. The circle starts and ends
            // on (10, 0), the third point.
            ExpectPoints({g.StartPoint, g.EndPoint}, {{10, 0, 1}, {arcFlag ? 0.0 : 10.0, 0, 1}});
            ExpectNewObjectsStepThenUndo();
            Journal.Clear();
        }
}

// Typed points of nearly straight, far-off and small arcs: the arc or circle
// made passes through all three within 1e-9 of |P3 - P1|, measured here in
// extended precision from the drawn centre and radius.
TEST_F(DrawStates, ThreePointArcPassesThroughItsPoints)
{
    // The tolerance scales with the chord |P3 − P1|. A chord of 100 allows 1e-7, and the small
    // case's chord of 0.1 allows 1e-10.
    const struct {
        const char* Name;
        TPoint2D P1, P2, P3;
    } cases[] = {
        {"nearly straight", {0, 0, 1}, {50, 0.001, 1}, {100, 0, 1}},
        {"nearly straight, bulging down", {0, 0, 1}, {30, -0.0004, 1}, {100, 0, 1}},
        {"nearly straight, upright", {0, 0, 1}, {0.001, 50, 1}, {0, 100, 1}},
        {"nearly straight at X 100,000", {100000, 0, 1}, {100050, 0.001, 1}, {100100, 0, 1}},
        {"small", {0, 0, 1}, {0.03, 0.06, 1}, {0.1, 0, 1}},
        {"half circle", {0, 0, 1}, {5, 5, 1}, {10, 0, 1}},
    };
    using LD = long double;
    for (const auto& c : cases) {
        for (const bool arcFlag : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (arcFlag ? ", arc" : ", circle"));
            // Points are only typed here, so no cursor preview affects the result.
            Start<TQV_40DrawArco3Pt>(ArcParam(arcFlag));
            Driver.TypePoint(c.P1);
            Driver.TypePoint(c.P2);
            Driver.TypePoint(c.P3);
            auto* arc = Added<TArco2D>();
            ASSERT_NE(arc, nullptr);
            // Point 0 of the arc is taken as its centre and point 1 as a point on its circle.
            const TPoint2D centre = CartesianPoint2D(arc->Points().Get(0));
            const TPoint2D radiusPoint = CartesianPoint2D(arc->Points().Get(1));
            // Long double keeps the test's own rounding well below the tolerance, even on the case
            // sitting at X 100,000.
            const LD r = std::hypot(static_cast<LD>(radiusPoint.X) - centre.X, static_cast<LD>(radiusPoint.Y) - centre.Y);
            const double eps = 1e-9 * std::hypot(c.P3.X - c.P1.X, c.P3.Y - c.P1.Y);
            for (const TPoint2D& p : {c.P1, c.P2, c.P3}) {
                const LD d = std::hypot(static_cast<LD>(p.X) - centre.X, static_cast<LD>(p.Y) - centre.Y);
                EXPECT_LE(static_cast<double>(std::fabs(d - r)), eps) << p.X << ", " << p.Y;
            }
            if (arcFlag) {
                // Its ends are the first and the third point.
                const TArcGeometry2D g = arc->GetArcGeometry();
                // Each end must be near P1 or near P3. The min leaves the order of the two ends
                // free.
                for (const TPoint2D& end : {g.StartPoint, g.EndPoint})
                    EXPECT_LE(std::min(std::hypot(end.X - c.P1.X, end.Y - c.P1.Y),
                                       std::hypot(end.X - c.P3.X, end.Y - c.P3.Y)),
                              eps);
            }
            // Emptied by hand because the next case again expects exactly one object.
            Doc.DeleteAllObjects();
            Journal.Clear();
        }
    }
}

// Three points of a circle whose centre lies billions of millimetres off:
// the arc (and the circle) passes through them, the arc's end grips on the
// first and the third, or the points are refused as aligned (their doubled
// triangle area within the chain tolerance), in millimetres and in inches.
TEST_F(DrawStates, AVeryFlatThreePointArcPassesThroughItsPointsOrIsRefused)
{
    using LD = long double;
    // P1 and P3 are nearly level, and their heights differ only in the last digits. Only P2's
    // height changes between runs.
    const double y1 = 1.1698080487795455, y3 = 1.1698080;
    // P2's height: the arc of radius 4.65e9 as measured, then nearer and
    // nearer to straight.
    const double heights[] = {1.1697953, 1.1698070487795455, 1.1698080387795455};
    // The tolerances are bound to local doubles, so this guard unbinds them when the test leaves,
    // even after a failed ASSERT.
    struct TRestore {
        ~TRestore() { BindTolerances(nullptr, nullptr, nullptr); }
    } restore;
    double systemTol = 0, chainTol = 0;
    for (const bool millimetres : {true, false}) {
        // Both tolerances come from the unit defaults of the pass, millimetres first and then
        // inches.
        systemTol = UnitDefaults(millimetres).SystemTol;
        chainTol = UnitDefaults(millimetres).ChainTol;
        BindTolerances(&systemTol, &chainTol, nullptr);
        // The measured height runs once as an arc and once as a circle. The two flatter heights
        // run as arcs only.
        for (const auto& [y2, arcFlag] : {std::pair{heights[0], true}, std::pair{heights[0], false},
                                          std::pair{heights[1], true}, std::pair{heights[2], true}}) {
            const TPoint2D p1{0, y1, 1}, p2{314.0368, y2, 1}, p3{691.3268, y3, 1};
            SCOPED_TRACE(std::string(millimetres ? "mm" : "inch") + ", P2.Y " + std::to_string(y2) +
                         (arcFlag ? ", arc" : ", circle"));
            // Twice the triangle's signed area, as the cross product of P2 − P1 and P3 − P1,
            // computed in long double. The points count as aligned when its magnitude is at most
            // chainTol.
            const LD area = (static_cast<LD>(p2.X) - p1.X) * (static_cast<LD>(p3.Y) - p1.Y) -
                            (static_cast<LD>(p3.X) - p1.X) * (static_cast<LD>(p2.Y) - p1.Y);
            Notifier.Clear();
            Start<TQV_40DrawArco3Pt>(ArcParam(arcFlag));
            Driver.TypePoint(p1);
            Driver.TypePoint(p2);
            Driver.TypePoint(p3);
            // Aligned points produce one notifier message and no entity. The loop then moves to
            // the next run.
            if (std::fabs(area) <= chainTol) {
                EXPECT_EQ(Doc.ObjectsCount(), 0);
                ASSERT_EQ(Notifier.Messages().size(), 1u);
                EXPECT_EQ(Notifier.Messages()[0].Text, "The three points are aligned");
                continue;
            }
            auto* arc = Added<TArco2D>();
            ASSERT_NE(arc, nullptr);
            EXPECT_TRUE(Notifier.Messages().empty());
            const auto at = [&](int i) { return CartesianPoint2D(arc->Points().Get(i)); };
            const auto distance = [](const TPoint2D& a, const TPoint2D& b) {
                return static_cast<double>(std::hypot(static_cast<LD>(a.X) - b.X, static_cast<LD>(a.Y) - b.Y));
            };
            const TPoint2D centre = at(0);
            const double r = distance(centre, at(1));
            // The centre's own rounding, a few units of its last place.
            const double eps = 4 * std::numeric_limits<double>::epsilon() * std::hypot(centre.X, centre.Y) + 1e-9;
            // Guards that the arc drawn really is the huge one and not some smaller circle through
            // nearby points.
            EXPECT_GT(r, 1e6);
            for (const TPoint2D& p : {p1, p2, p3})
                EXPECT_LE(std::fabs(distance(centre, p) - r), eps) << p.X << ", " << p.Y;
            if (arcFlag) {
                // Counter-clockwise from P1 to P3 about a centre above them.
                EXPECT_LE(distance(at(2), p1), eps) << "start grip at " << at(2).X << ", " << at(2).Y;
                EXPECT_LE(distance(at(3), p3), eps) << "end grip at " << at(3).X << ", " << at(3).Y;
                const TArcGeometry2D g = arc->GetArcGeometry();
                EXPECT_LE(distance(g.StartPoint, p1), eps);
                EXPECT_LE(distance(g.EndPoint, p3), eps);
            }
            Doc.DeleteAllObjects();
            Journal.Clear();
        }
    }
}

TEST_F(DrawStates, ThreeAlignedPointsWarnAndAddNothing)
{
    // (0, 0), (2, 1) and (6, 3) all lie on y = x / 2.
    Start<TQV_40DrawArco3Pt>(ArcParam(true));
    Driver.Click({0, 0, 1});
    Driver.Click({2, 1, 1});
    Driver.TypePoint({6, 3, 1});
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Warning);
    EXPECT_EQ(Notifier.Messages()[0].Text, "The three points are aligned");
    EXPECT_EQ(Notifier.Messages()[0].Caption, "Caution");
    // After the warning the command ends: idle, no preview, no entity, and no undo step.
    EXPECT_TRUE(Idle());
    EXPECT_EQ(View.DragObject(), nullptr);
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_TRUE(Journal.Steps().empty());
}

// An after-state that keeps what the sized parameter hands it.
struct TReceiver : TQV_00State {
    static constexpr std::string_view ClassName = "TReceiver";
    // Runs as the after-state once the line is finished. It copies the primitive's points out of
    // the sized parameter, then sets nextState to the idle class so that the program moves on at
    // once.
    TReceiver(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
        : TQV_00State(prg, std::move(param))
    {
        if (auto* p = dynamic_cast<TQV_40DrawSizedPrimitiveParam*>(Param()); p && p->Primitive())
            Received = CartesianPoints(*p->Primitive());
        nextState = prg.IdleClass();
    }
    // Static so that the points outlive the state; the test clears it before each run.
    static inline std::vector<TPoint2D> Received;
};

TEST_F(DrawStates, AfterStateReceivesTheEntityInsteadOfTheDocument)
{
    TReceiver::Received.clear();
    Start<TQV_40DrawSizedPrimitive>(
        Sized(std::make_unique<TLine2D>(-1, Origin, Origin), StateClassOf<TReceiver>()));
    Driver.Click({1, 1, 1});
    Driver.Click({3, 2, 1});
    EXPECT_TRUE(Idle());
    ExpectPoints(TReceiver::Received, {{1, 1, 1}, {3, 2, 1}});
    // The entity went to the after-state, so the document, the journal and the preview are all
    // left empty.
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_TRUE(Journal.Steps().empty());
    EXPECT_EQ(View.DragObject(), nullptr);
}

TEST_F(DrawStates, ZoomWindowBetweenClicksKeepsTheDrawing)
{
    Start<TQV_40DrawSizedPrimitive>(Sized(std::make_unique<TLine2D>(-1, Origin, Origin)));
    Driver.Click({1, 1, 1});
    Driver.MoveTo({2, 2, 1});
    // The preview is kept so it can be compared by pointer once the zoom is over.
    TObject2D* drawn = View.DragObject();
    // The line command is suspended, not ended, while the zoom-area state runs.
    ASSERT_TRUE(Prg.SuspendOperation(StateClassOf<TQV_20PrgZoomArea>()));
    // The two clicks span the zoom window from (−10, −10) to (10, 10). The suspended line is then
    // shown again.
    Driver.Click({-10, -10, 1});
    Driver.Click({10, 10, 1});
    EXPECT_EQ(View.DragObject(), drawn) << "shown again after the zoom";
    // The line resumes and ends here, still starting from the click (1, 1) made before the zoom.
    Driver.Click({3, 1, 1});
    ASSERT_NE(Added<TLine2D>(), nullptr);
    EXPECT_NEAR(CartesianPoints(*Added<TLine2D>())[0].X, 1, 1e-6);
}

TEST_F(DrawStates, WrongParameterAbortsWithTheStatesMessage)
{
    struct Case {
        TCADStateClass State;
        std::string Message;
    };
    const std::vector<Case> cases{
        {StateClassOf<TQV_40DrawSizedPrimitive>(), "TQV2D_DrawSizedPrimitiveParam: Invalid param"},
        {StateClassOf<TQV_40DrawUnSizedPrimitive>(), "TQV2D_DrawUnSizedPrimitive: Invalid param"},
        {StateClassOf<TQV_40DrawEOPrimitive>(), "TQV_40DEOPP: Invalid param"},
        {StateClassOf<TQV_40DrawArcoPrimitive>(), "TQV2D_DrawArcoPrimitive: Invalid param"},
        {StateClassOf<TQV_40DrawArco3Pt>(), "TQV_40DrawArco3Pt: Invalid param"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        Notifier.Clear();
        // An open-ellipse parameter without its ellipse suits none of them.
        Prg.StartOperation(c.State, std::make_unique<TQV_40DrawEOPrimitiveParam>(nullptr, nullptr));
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text, c.Message);
        // The start is refused, so the current state must not be the one asked for.
        EXPECT_NE(CurrentClass(), c.State->Name);
    }
}

} // namespace

}  // namespace draw_states_test
