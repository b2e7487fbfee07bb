// The perpendicular and tangent constructions and the inspection of one
// entity, driven with the mouse over the scene view and a document: the
// entity each adds, its undo step, and what each refuses.

#include "cad/edit/QV2D_Fillet.h"
#include "cad/edit/TangentStates.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Container2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "tests/cad/PairEditTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace tangent_states_test {

namespace {

using kbtest::IsArc;
using kbtest::IsAt;
using kbtest::Shown;

// Shorthand for pi in arc angles, which are given in radians here.
constexpr double Pi = std::numbers::pi;

// Unlike the other file, one fixture instance serves every table case, so each case calls Reset
// first.
struct Constructions : ::testing::Test, kbtest::TPairEditRig {
    // The one entity the command added, of class T, and its step: one
    // step of new objects holding its ID. Undoing it removes the entity.
    template <class T> T* AddedThenUndone(size_t countBefore)
    {
        const std::vector<TObject2D*> objects = Objects();
        EXPECT_EQ(objects.size(), countBefore + 1);
        // A wrong count or class records the failure and returns null, so callers must ASSERT_NE
        // before use.
        if (objects.size() != countBefore + 1)
            return nullptr;
        auto* added = dynamic_cast<T*>(objects.back());
        EXPECT_NE(added, nullptr);
        EXPECT_EQ(Journal.Steps().size(), 1u);
        if (!added || Journal.Steps().size() != 1)
            return nullptr;
        EXPECT_EQ(LastKind(), TUndoKind::NewObjects);
        EXPECT_EQ(LastStepIDs(), std::vector<int32_t>{added->ID()});
        return added;
    }
    // Undoes the single step and checks the count falls back to what it was before the command.
    void ExpectUndoRemovesIt(size_t countBefore)
    {
        Journal.Undo();
        EXPECT_EQ(Objects().size(), countBefore);
    }
    void Reset()
    {
        // Clears the document, the undo journal and the messages, so looped cases do not see
        // earlier results.
        Doc.DeleteAllObjects();
        Journal.Clear();
        Notifier.Clear();
    }
};

// A horizontal line along the x axis from -10 to 10.
std::unique_ptr<TPrimitive2D> LineAcross() { return std::make_unique<TLine2D>(-1, TPoint2D{-10, 0, 1}, TPoint2D{10, 0, 1}); }
// Centre at the origin with a point at (r, 0), so the radius is r.
std::unique_ptr<TPrimitive2D> CircleAt0(double r)
{
    return std::make_unique<TCerchio2D>(-1, TPoint2D{0, 0, 1}, TPoint2D{r, 0, 1});
}
std::unique_ptr<TPrimitive2D> UpperHalfArc(double r)
{
    // Runs from 0 to pi, the upper half of the circle.
    return std::make_unique<TArco2D>(-1, TPoint2D{0, 0, 1}, TPoint2D{r, 0, 1}, 0.0, Pi);
}

TEST_F(Constructions, PerpendicularLineRunsFromThePointToTheEntity)
{
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TPrimitive2D>()> Entity;
        TPoint2D EntityPick, Point;
        bool Added;
        double Fx, Fy;
    };
    // From (6, 8), 10 from the origin, the radial foot on radius 2 is (6, 8)·2/10 = (1.2, 1.6).
    // The arc case's foot (1.2, -1.6) lies off the upper half, so the arc's full circle is used.
    // The foot (13, 0) lies beyond the line's end, so the line is taken as unbounded.
    const Case cases[] = {
        {"foot on a line", LineAcross, {5, 0, 1}, {3, 4, 1}, true, 3, 0},
        {"beyond a line's end", LineAcross, {5, 0, 1}, {13, -4, 1}, true, 13, 0},
        {"radial to a circle", [] { return CircleAt0(2); }, {-2, 0, 1}, {6, 8, 1}, true, 1.2, 1.6},
        {"radial to an arc's circle", [] { return UpperHalfArc(2); }, {0.3, 2, 1}, {6, -8, 1}, true, 1.2, -1.6},
        {"point on the line adds nothing", LineAcross, {5, 0, 1}, {3, 0, 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Add(c.Entity());
        StartPerpendicularLineCommand(Prg, nullptr);
        // The first click picks the entity. The state then waits for a point, with the
        // perpendicular operation still pending.
        Driver.Click(c.EntityPick);
        EXPECT_EQ(CurrentClass(), "TQV_50SelectPoint");
        EXPECT_EQ(Prg.OperationClass(), StateClassOf<TLineaPerpend>());
        Driver.Click(c.Point);

        EXPECT_TRUE(Idle()) << CurrentClass();
        EXPECT_TRUE(Notifier.Messages().empty());
        if (!c.Added) {
            EXPECT_EQ(Doc.ObjectsCount(), 1);
            EXPECT_TRUE(Journal.Steps().empty());
            continue;
        }
        TLine2D* line = AddedThenUndone<TLine2D>(1);
        ASSERT_NE(line, nullptr);
        // The new line starts at the picked point and ends at the foot on the entity.
        EXPECT_TRUE(IsAt(Shown(*line, 0), c.Point.X, c.Point.Y, 1e-6));
        EXPECT_TRUE(IsAt(Shown(*line, 1), c.Fx, c.Fy, 1e-6));
        ExpectUndoRemovesIt(1);
    }
}

TEST_F(Constructions, PerpendicularToAnotherKindWarnsAndToAVanishedEntityDoesNothing)
{
    // An open polyline; the first click at (0, -2) falls on its bottom edge.
    const std::vector<TPoint2D> square{{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}};
    Add(std::make_unique<TPolyline2D>(-1, square));
    StartPerpendicularLineCommand(Prg, nullptr);
    Driver.Click({0, -2, 1});
    Driver.Click({5, 5, 1});
    EXPECT_TRUE(Idle());
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Warning);
    EXPECT_EQ(Notifier.Messages()[0].Text, WrongKindText());
    EXPECT_EQ(Notifier.Messages()[0].Caption, LangText(LangKeys::String::ErrorCaption));
    // The warning is the only result; nothing is added.
    EXPECT_EQ(Doc.ObjectsCount(), 1);

    // The entity is deleted while the point is being picked.
    Reset();
    TObject2D* line = Add(LineAcross());
    StartPerpendicularLineCommand(Prg, nullptr);
    Driver.Click({5, 0, 1});
    // Deleted between the two clicks: the second click must then add nothing and record no step.
    Doc.DeleteObject(line->ID());
    Driver.Click({3, 4, 1});
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Doc.ObjectsCount(), 0);
    EXPECT_TRUE(Journal.Steps().empty());
}

TEST(TangentLineTwoCircles, TakesTheTangentWhoseTouchingPointsLieNearestThePicks)
{
    // Only the centre and radius of TArcInfo2D are filled for the pure tangent computation.
    const auto circle = [](double cx, double cy, double r) {
        TArcInfo2D info;
        info.Centre = TVector2D{cx, cy};
        info.Radius = r;
        return info;
    };
    const double s3 = std::sqrt(3.0);
    struct Case {
        const char* Name;
        TArcInfo2D A1, A2;
        TVector2D Pick1, Pick2;
        bool Exists;
        TVector2D T1, T2;
    };
    // Opposite picks pick the crossing tangent: (-3, √3) lies 2 from (-4, 0). On radius 1, (-0.2,
    // √0.96) gives 0.04 + 0.96 = 1. Overlapping circles fall back to the outer tangent. Touching
    // circles give the outer tangent, not the zero-length one at (0, 0). Nested circles or equal
    // centres give no line.
    const Case cases[] = {
        {"equal circles, picks on top", circle(-4, 0, 2), circle(4, 0, 2), {-4, 2}, {4, 2}, true, {-4, 2}, {4, 2}},
        {"equal circles, picks below", circle(-4, 0, 2), circle(4, 0, 2), {-4, -2}, {4, -2}, true, {-4, -2}, {4, -2}},
        {"picks on opposite sides cross", circle(-4, 0, 2), circle(4, 0, 2), {-4, 2}, {4, -2}, true, {-3, s3},
         {3, -s3}},
        {"different radii", circle(0, 0, 1), circle(10, 0, 3), {0, 1}, {10, 3}, true,
         {-0.2, std::sqrt(0.96)}, {9.4, 3 * std::sqrt(0.96)}},
        {"overlapping circles keep to the outer tangents", circle(-1, 0, 2), circle(1, 0, 2), {0.5, 1.9},
         {-0.5, 1.9}, true, {-1, 2}, {1, 2}},
        {"touching circles have no tangent of length 0", circle(-2, 0, 2), circle(2, 0, 2), {0, 0}, {0, 0}, true,
         {-2, 2}, {2, 2}},
        {"one circle inside the other", circle(0, 0, 5), circle(1, 0, 1), {0, 5}, {1, 1}, false, {}, {}},
        {"equal centres", circle(0, 0, 5), circle(0, 0, 1), {0, 5}, {0, 1}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto line = TangentLineTwoCircles(c.A1, c.Pick1, c.A2, c.Pick2);
        ASSERT_EQ(line.has_value(), c.Exists);
        if (!line)
            continue;
        // Point 0 of the result lies on the first circle and point 1 on the second.
        EXPECT_TRUE(IsAt((*line)[0], c.T1.X, c.T1.Y, 1e-9));
        EXPECT_TRUE(IsAt((*line)[1], c.T2.X, c.T2.Y, 1e-9));
    }
}

TEST_F(Constructions, TangentLineOfAnArcAndACircleRunsFromTheCircleToTheArc)
{
    // An upper half arc of radius 2 about (-4, 0) and a circle of radius 2 about (4, 0).
    Add(std::make_unique<TArco2D>(-1, TPoint2D{-4, 0, 1}, TPoint2D{-2, 0, 1}, 0.0, Pi));
    Add(std::make_unique<TCerchio2D>(-1, TPoint2D{4, 0, 1}, TPoint2D{6, 0, 1}));
    // Snap is switched on first to show that starting this command turns it off.
    Prg.UsaSnap = true;
    StartTangentLineTwoArcsCommand(Prg, nullptr);
    EXPECT_EQ(Panel.PageType(), InfoEditPage::TangentLineArcs);
    EXPECT_FALSE(Prg.UsaSnap);
    Driver.Click({-4.3, 2, 1});
    Driver.Click({4.3, 2, 1});

    EXPECT_TRUE(Idle());
    // No highlight is left behind once the command ends.
    EXPECT_TRUE(View.HighlightList().empty());
    TLine2D* line = AddedThenUndone<TLine2D>(2);
    ASSERT_NE(line, nullptr);
    // The line's first point is on the circle at (4, 2) and its last on the arc at (-4, 2).
    EXPECT_TRUE(IsAt(Shown(*line, 0), 4, 2));
    EXPECT_TRUE(IsAt(Shown(*line, 1), -4, 2));
    ExpectUndoRemovesIt(2);
}

TEST_F(Constructions, TangentLineAtAnAngleStartsOnThePickedSide)
{
    struct Case {
        const char* Name;
        std::string Length, Angle;
        TPoint2D Pick;
        bool Added;
        double Tx, Ty, Ex, Ey;
    };
    // On the circle of radius 2, direction 0 touches at (0, 2) or (0, -2), whichever side was
    // picked, and runs 10 along x. At 90 degrees it touches at (±2, 0) and runs up to y = 10.
    // Length 0 adds nothing.
    const Case cases[] = {
        {"0 degrees, picked above", "10", "0", {0, 2, 1}, true, 0, 2, 10, 2},
        {"0 degrees, picked below", "10", "0", {0, -2, 1}, true, 0, -2, 10, -2},
        {"90 degrees, picked right", "10", "90", {2, 0, 1}, true, 2, 0, 2, 10},
        {"90 degrees, picked left", "10", "90", {-2, 0, 1}, true, -2, 0, -2, 10},
        {"length 0 adds nothing", "0", "0", {0, 2, 1}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Add(CircleAt0(2));
        StartTangentLineAtAngleCommand(Prg, nullptr);
        EXPECT_EQ(Panel.PageType(), InfoEditPage::TangentLineAngle);
        // Cell (0, 0) holds the length and cell (1, 0) the angle, both as typed text.
        Panel.CellEdited(0, 0, c.Length);
        Panel.CellEdited(1, 0, c.Angle);
        TangentPanelEdited(Prg, nullptr); // the edit starts the command again
        // After the restart the command waits for a single object pick.
        EXPECT_EQ(CurrentClass(), "TQV_50Seleziona1Ogg");
        Driver.Click(c.Pick);

        EXPECT_TRUE(Idle());
        if (!c.Added) {
            EXPECT_EQ(Doc.ObjectsCount(), 1);
            EXPECT_TRUE(Journal.Steps().empty());
            continue;
        }
        TLine2D* line = AddedThenUndone<TLine2D>(1);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(IsAt(Shown(*line, 0), c.Tx, c.Ty, 1e-6));
        EXPECT_TRUE(IsAt(Shown(*line, 1), c.Ex, c.Ey, 1e-6));
        ExpectUndoRemovesIt(1);
    }
}

TEST_F(Constructions, CircleFromACentreTouchesTheEntity)
{
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TPrimitive2D>()> Entity;
        TPoint2D EntityPick, Centre;
        bool Added;
        double Radius;
    };
    // The radius is the distance from the centre to the entity. The centre (3, 4) is 4 from the x
    // axis. (6, 8) is 10 - 2 = 8 outside the radius-2 circle. (0, 3) is 5 - 3 = 2 inside the
    // radius-5 circle. A centre on the line would give radius 0.
    const Case cases[] = {
        {"line: the distance to it", LineAcross, {5, 0, 1}, {3, 4, 1}, true, 4},
        {"outside a circle", [] { return CircleAt0(2); }, {-2, 0, 1}, {6, 8, 1}, true, 8},
        {"inside a circle", [] { return CircleAt0(5); }, {-5, 0, 1}, {0, 3, 1}, true, 2},
        {"centre on the line adds nothing", LineAcross, {5, 0, 1}, {3, 0, 1}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        Add(c.Entity());
        StartTangentCircleFromCentreCommand(Prg, nullptr);
        // This command leaves snap on, unlike the tangent line between two arcs.
        EXPECT_TRUE(Prg.UsaSnap);
        Driver.Click(c.EntityPick);
        EXPECT_EQ(Prg.OperationClass(), StateClassOf<TMyArcoTan1>());
        Driver.Click(c.Centre);

        EXPECT_TRUE(Idle()) << CurrentClass();
        if (!c.Added) {
            EXPECT_EQ(Doc.ObjectsCount(), 1);
            EXPECT_TRUE(Journal.Steps().empty());
            continue;
        }
        TArco2D* circle = AddedThenUndone<TArco2D>(1);
        ASSERT_NE(circle, nullptr);
        // The circle is added as a TArco2D from 0 to 0, that is, a full turn.
        EXPECT_TRUE(IsArc(*circle, c.Centre.X, c.Centre.Y, c.Radius, 0, 0));
        ExpectUndoRemovesIt(1);
    }
}

TEST_F(Constructions, CircleOfRadiusRTouchesTwoLinesAndLeavesThem)
{
    TLine2D* l1 = static_cast<TLine2D*>(Add(LineAcross()));
    TLine2D* l2 = Add(std::make_unique<TLine2D>(-1, TPoint2D{0, -10, 1}, TPoint2D{0, 10, 1}));
    // FilletRadius is zeroed first so the check below proves the typed 2 reached it.
    FilletRadius = 0;
    StartTangentCircleRadiusCommand(Prg, nullptr);
    EXPECT_EQ(Panel.PageType(), InfoEditPage::ArcTangentTwo);
    Panel.CellEdited(0, 0, "2");
    TangentPanelEdited(Prg, nullptr);
    EXPECT_EQ(FilletRadius, 2.0);
    // The picks fall on the positive x and positive y branches, which puts the centre at (2, 2) in
    // that quadrant.
    Driver.Click({5, 0, 1});
    Driver.Click({0, 5, 1});

    EXPECT_TRUE(Idle());
    // Both lines keep their end points; the circle does not trim them.
    EXPECT_TRUE(IsAt(Shown(*l1, 0), -10, 0));
    EXPECT_TRUE(IsAt(Shown(*l1, 1), 10, 0));
    EXPECT_TRUE(IsAt(Shown(*l2, 0), 0, -10));
    TArco2D* circle = AddedThenUndone<TArco2D>(2);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(IsArc(*circle, 2, 2, 2, 0, 0));
    ExpectUndoRemovesIt(2);

    // A radius of 0 adds no circle of no size, and says why.
    Journal.Clear();
    // Typing 0 sets the radius to 0 before the command is started again.
    Panel.CellEdited(0, 0, "0");
    TangentPanelEdited(Prg, nullptr);
    ASSERT_EQ(FilletRadius, 0.0);
    StartTangentCircleRadiusCommand(Prg, nullptr);
    Driver.Click({5, 0, 1});
    Driver.Click({0, 5, 1});
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Doc.ObjectsCount(), 2);
    EXPECT_TRUE(Journal.Steps().empty());
    ASSERT_FALSE(Notifier.Messages().empty());
    // The refusal reason is the last message: no size was typed.
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::NoSizeTyped));
}

TEST_F(Constructions, InspectionShowsTheEntityInThePanel)
{
    TObject2D* circle = Add(CircleAt0(2));
    // The panel starts read-only; starting the inspection must make it editable.
    Panel.SetReadOnly(true);
    StartInspectEntityCommand(Prg, nullptr);
    EXPECT_FALSE(Panel.ReadOnly());
    // The click lands on the circle at (2, 0).
    Driver.Click({2, 0, 1});

    EXPECT_TRUE(Idle());
    // The panel shows the entity page for the picked circle's ID, and inspection records no step.
    EXPECT_EQ(Panel.PageKind(), TPanelPageKind::Entity);
    EXPECT_EQ(Panel.EditedObjectID(), circle->ID());
    EXPECT_TRUE(Journal.Steps().empty());
}

TEST_F(Constructions, StatesRefuseASelectionWithoutAPrimitive)
{
    // A container is not a primitive, so each state below must refuse a selection holding only it.
    auto* container = Add(std::make_unique<TContainer2D>(-1));
    struct Case {
        TCADStateClass State;
        std::string Text;
    };
    const Case cases[] = {
        {StateClassOf<TLineaPerpend>(), "TLinePerpend: Invalid param"},
        {StateClassOf<TMyArcoTan1>(), "TArcTan1: Invalid param"},
        {StateClassOf<TSelez1Ent>(), "TS1E: Invalid param"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Notifier.Clear();
        auto selection = std::make_unique<TQV_50SelectObjectsParam>(5, 0, nullptr, nullptr);
        selection->Select(*container);
        // The state is started directly with the prepared selection, skipping any picking.
        Prg.StartOperation(c.State, std::move(selection));
        EXPECT_TRUE(Idle()) << CurrentClass();
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        // Each refusal is an Error carrying its own state's text, and leaves the machine idle.
        EXPECT_EQ(Notifier.Messages()[0].Kind, EMessageKind::Error);
        EXPECT_EQ(Notifier.Messages()[0].Text, c.Text);
    }
}

} // namespace

}  // namespace tangent_states_test
