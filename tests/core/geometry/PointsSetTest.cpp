/*
 * Exercises the two point sets, built around a capacity that is kept apart from the count of
 * points in use. A Put past the end can grow the set, a non-growable set refuses it, and errors
 * come as ECADOutOfBound, whose text names the class and method. Insert, Delete and the point
 * batches fire the change callback once per call. The tests also cover how that callback is held
 * and guarded, the 16-bit size limit, copies that keep slots beyond the count, bounds taken from
 * the Cartesian points, and range copies that stop silently. RaisedText turns an expected error
 * into its text, and Xs turns a set into the X of each point so that it can be compared.
 */
#include "core/geometry/PointsSet.h"
#include "core/model/CADSysException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

namespace points_set_test {

namespace {

// Runs the action and returns the text of the ECADOutOfBound it raises. Any other exception passes
// through to the test.
template <class F>
std::string RaisedText(F&& action)
{
    try {
        action();
    } catch (const ECADOutOfBound& e) {
        return e.what();
    }
    // A call that raises nothing yields this text, so the comparison fails and shows it instead of
    // passing.
    return "(nothing raised)";
}

// Each point is told apart by its X alone, which is what Xs compares.
TPoint2D P(double x) { return MakePoint2D(x, -x); }

// Only the points up to the count are listed; slots beyond it do not appear, as
// GrowingAndCopyingKeepEverySlot shows with a capacity of 40 and one X.
std::vector<double> Xs(const TPointsSet2D& s)
{
    std::vector<double> xs;
    for (const TPoint2D& p : s.Points())
        xs.push_back(p.X);
    return xs;
}

} // namespace

TEST(PointsSet, PutBeyondCapacityGrowsAGrowableSet)
{
    TPointsSet2D s(4);
    for (int i = 0; i < 4; ++i)
        s.Add(P(i));
    // Index 4 equals both the count and the capacity, so the set must grow; the expected capacity
    // of 9 comes from a capacity of 4.
    s.Put(4, P(4));
    EXPECT_EQ(s.Capacity(), 9);
    EXPECT_EQ(s.Count(), 5);

    // A store past the end leaves a gap and counts up to it.
    TPointsSet2D gap(2);
    // From a capacity of 2, a store at index 5 needs 6 slots, and 6 is what the set then has: more
    // than the growth seen above would give here.
    gap.Put(5, P(5));
    EXPECT_EQ(gap.Count(), 6);
    EXPECT_EQ(gap.Capacity(), 6);
    EXPECT_EQ(gap.Get(5).X, 5.0);
    EXPECT_EQ(gap.Get(3).W, 1.0) << "new slots hold the origin with weight 1";
    // A store inside the count replaces a point and leaves the count as it was.
    gap.Put(1, P(1));
    EXPECT_EQ(gap.Count(), 6);
}

TEST(PointsSet, NonGrowableSetRefusesStoresBeyondItsCapacity)
{
    TPointsSet2D s(4);
    s.SetGrowable(false);
    s.Add(P(0));
    // Index 4 is the capacity itself, so it is out of range, and the refusal changes neither the
    // count nor the capacity.
    EXPECT_EQ(RaisedText([&] { s.Put(4, P(4)); }), "TPointsSet2D.Put: Vector out of bound");
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Capacity(), 4);

    // Within the capacity, beyond the count, is allowed.
    s.Put(3, P(3));
    EXPECT_EQ(s.Count(), 4);

    TPointsSet3D s3(1);
    s3.SetGrowable(false);
    EXPECT_EQ(RaisedText([&] { s3.Put(1, TPoint3D{}); }), "TPointsSet3D.Put: Vector out of bound");
}

TEST(PointsSet, IndexErrorsCarryTheClassAndMethod)
{
    TPointsSet2D s(4);
    s.Add(P(0));
    s.Add(P(1));
    TPointsSet3D s3(2);
    struct Case {
        std::function<void()> action;
        const char* text;
    };
    // Get is bounded by the count and reports "Index"; Insert, Delete and Put report "Vector".
    // Insert at the count (2) is refused, so appending goes through Add. The 3D set has room for 2
    // but holds no points, so Get(0) fails.
    const Case cases[] = {
        {[&] { s.Get(2); }, "TPointsSet2D.Get: Index out of bound"},
        {[&] { s.Get(-1); }, "TPointsSet2D.Get: Index out of bound"},
        {[&] { s3.Get(0); }, "TPointsSet3D.Get: Index out of bound"},
        {[&] { s.Insert(2, P(9)); }, "TPointsSet2D.Insert: Vector out of bound"},
        {[&] { s.Delete(2); }, "TPointsSet2D.Delete: Vector out of bound"},
        {[&] { s.Put(-1, P(9)); }, "TPointsSet2D.Put: Vector out of bound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedText(c.action), c.text);
    // None of the refused calls above changed the points.
    EXPECT_EQ(Xs(s), (std::vector<double>{0, 1}));
}

TEST(PointsSet, InsertAndDeleteShiftAndFireOnce)
{
    TPointsSet2D s(2);
    s.Add(P(1));
    s.Add(P(2));
    int fired = 0;
    // The callback is given the set that changed.
    s.SetOnChange([&](TPointsSet2D& changed) {
        EXPECT_EQ(&changed, &s);
        ++fired;
    });
    s.Insert(0, P(9));
    EXPECT_EQ(Xs(s), (std::vector<double>{9, 1, 2}));
    EXPECT_EQ(fired, 1);
    s.Insert(1, P(8));
    EXPECT_EQ(Xs(s), (std::vector<double>{9, 8, 1, 2}));
    s.Delete(1);
    EXPECT_EQ(Xs(s), (std::vector<double>{9, 1, 2}));
    s.Delete(2);
    EXPECT_EQ(Xs(s), (std::vector<double>{9, 1}));
    // Two inserts and two deletes give four events: one per call, whatever is shifted.
    EXPECT_EQ(fired, 4);

    // Put, Clear and EnsureCapacity stay silent.
    s.Put(0, P(0));
    s.EnsureCapacity(50);
    s.Clear();
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(s.Count(), 0);
    // Clear resets the count but keeps the capacity reached by EnsureCapacity.
    EXPECT_EQ(s.Capacity(), 50);
}

TEST(PointsSet, AddPointsOnANonGrowableSetNeverGrows)
{
    const std::vector<TPoint2D> three = {P(1), P(2), P(3)};
    TPointsSet2D s(4);
    s.SetGrowable(false);
    s.Add(P(0));
    s.Add(P(0));
    // Two points plus three would need 5 slots out of 4, so the whole batch is refused and none of
    // it is added.
    EXPECT_EQ(RaisedText([&] { s.AddPoints(three); }), "TPointsSet2D.AddPoints: Vector out of bound");
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Capacity(), 4);

    int fired = 0;
    s.SetOnChange([&](TPointsSet2D&) { ++fired; });
    // Two points fill the capacity exactly, and the batch fires one event, not one per point.
    s.AddPoints(std::span(three).first(2));
    EXPECT_EQ(Xs(s), (std::vector<double>{0, 0, 1, 2}));
    EXPECT_EQ(s.Capacity(), 4);
    EXPECT_EQ(fired, 1);

    TPointsSet2D g(1);
    g.SetOnChange([&](TPointsSet2D&) { ++fired; });
    // The growable set grows for the batch and still fires once, so fired goes from 1 to 2.
    g.AddPoints(three);
    EXPECT_EQ(Xs(g), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(fired, 2);
}

TEST(PointsSet, AddPointsMakesRoomForJustThePointsAdded)
{
    // A set made with room for the points it is given is filled without
    // growing (a polyline's set is made so); one with too little room grows
    // to what it then holds, and spare room is used before growing.
    const std::vector<TPoint2D> three = {P(1), P(2), P(3)};
    struct TCase {
        int Capacity;
        int Before;
        int ExpectedCapacity;
    };
    // Cases {capacity, points before, expected capacity}. For {2, 1, 4}, 1 + 3 needs 4 slots and
    // the set grows to exactly 4, with no spare room. For {5, 2, 5}, the 5 needed slots fit as
    // they are, and {8, 2, 8} keeps its spare room.
    for (const TCase c : {TCase{3, 0, 3}, TCase{0, 0, 3}, TCase{2, 1, 4}, TCase{8, 2, 8}, TCase{5, 2, 5}}) {
        TPointsSet2D s(c.Capacity);
        for (int i = 0; i < c.Before; ++i)
            s.Add(P(0));
        s.AddPoints(three);
        EXPECT_EQ(s.Count(), c.Before + 3);
        EXPECT_EQ(s.Capacity(), c.ExpectedCapacity) << "capacity " << c.Capacity << ", " << c.Before << " before";
    }
}

TEST(PointsSet, CallbackDoesNotRecurseAndEventsComeBackAfterAThrow)
{
    TPointsSet2D s(1);
    int fired = 0;
    s.SetOnChange([&](TPointsSet2D& changed) {
        ++fired;
        // A change made from inside the callback does not fire the callback again, so fired stays
        // at 1.
        changed.SetPoint(0, P(42));
    });
    s.Add(P(1));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.Get(0).X, 42.0);
    // Events are on again once the callback has returned.
    EXPECT_FALSE(s.DisableEvents());

    s.SetOnChange([&](TPointsSet2D&) {
        ++fired;
        throw std::runtime_error("from the owner");
    });
    // The exception thrown by the callback leaves Add, yet the next line finds events on again.
    EXPECT_THROW(s.Add(P(2)), std::runtime_error);
    EXPECT_FALSE(s.DisableEvents());
    // With events switched off by hand, the Add below fires nothing, and fired stays at 2.
    s.SetDisableEvents(true);
    s.Add(P(3));
    EXPECT_EQ(fired, 2);
}

// A function callback is held by the set until it is replaced (by either
// form) or the set goes; the plain form holds nothing.
TEST(PointsSet, ACallbackOfEitherFormReplacesTheOtherAndAHeldOneIsLetGo)
{
    auto token = std::make_shared<int>(0);
    // The plain form reaches the log through a static: it has no context.
    static std::vector<std::string> heard;
    // The static outlives each run of the test, so it is emptied first.
    heard.clear();
    {
        TPointsSet2D s(0);
        s.SetOnChange([token](TPointsSet2D&) { heard.push_back("function"); });
        // The set holds its own copy of the lambda, and with it a second reference to token.
        EXPECT_EQ(token.use_count(), 2);
        s.Add(P(1));
        // The unary plus turns the captureless lambda into a plain function pointer; it hears a
        // count of 2 after the second Add.
        s.SetOnChange(+[](TPointsSet2D& set) { heard.push_back("plain " + std::to_string(set.Count())); });
        EXPECT_EQ(token.use_count(), 1) << "the replaced function is let go";
        s.Add(P(2));
        s.SetOnChange([token](TPointsSet2D&) { heard.push_back("function again"); });
        s.Add(P(3));
        // Null clears the callback, so the Add of P(4) below is heard by no one.
        s.SetOnChange(nullptr);
        EXPECT_EQ(token.use_count(), 1);
        s.Add(P(4));
        s.SetOnChange([token](TPointsSet2D&) { heard.push_back("last"); });
        s.Add(P(5));
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_EQ(Xs(s), (std::vector<double>{1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(token.use_count(), 1) << "the set let go of its function when it went";
    EXPECT_EQ(heard, (std::vector<std::string>{"function", "plain 2", "function again", "last"}));
}

// Growing keeps every stored slot, also those beyond the count, and a copy
// takes them all with the capacity and the growable flag.
TEST(PointsSet, GrowingAndCopyingKeepEverySlot)
{
    TPointsSet2D s(2);
    // Storing at index 1 of an empty set fills slot 0 with the origin and makes the count 2.
    s.Put(1, P(7)); // count 2, slot 0 the origin
    s.EnsureCapacity(40);
    s.Put(30, P(30));
    // Clear drops the count to 0, but slots 1 and 30 keep their points for the copies below.
    s.Clear();
    s.Put(0, P(1));
    s.SetGrowable(false);
    TPointsSet2D copy(5);
    copy.CopyFrom(s);
    EXPECT_EQ(copy.Capacity(), 40);
    EXPECT_FALSE(copy.Growable());
    EXPECT_EQ(Xs(copy), (std::vector<double>{1}));
    // A slot beyond the count is read by storing past it.
    for (const auto& [index, x] : std::vector<std::pair<int, double>>{{1, 7}, {2, 0}, {30, 30}, {38, 0}}) {
        TPointsSet2D read(0);
        read.CopyFrom(s);
        // Storing one past the slot raises the count over it without writing to it, so Get can
        // reach it.
        read.Put(index + 1, P(99));
        EXPECT_EQ(read.Get(index).X, x) << "slot " << index;
        EXPECT_EQ(read.Get(index).W, 1.0) << "slot " << index;
    }
}

TEST(PointsSet, SizeStaysWithinTheSixteenBitRange)
{
    // Doubling from 40000 would pass 65535: growth stops at the maximum.
    TPointsSet2D s(40000);
    // Growth is capped at kMaxPoints rather than refused.
    s.Put(40000, P(1));
    EXPECT_EQ(s.Capacity(), TPointsSet2D::kMaxPoints);
    EXPECT_EQ(s.Count(), 40001);
    // Index 65534 is the last slot, so the count reaches 65535.
    s.Put(65534, P(2));
    EXPECT_EQ(s.Count(), 65535);
    // Add stores through Put, so its error names Put. A full set refuses it.
    EXPECT_EQ(RaisedText([&] { s.Add(P(3)); }), "TPointsSet2D.Put: Vector out of bound");
    EXPECT_EQ(s.Count(), 65535);

    TPointsSet2D t(0);
    t.Put(65000, P(1));
    // Default points: only their number matters. 65001 + 600 = 65601 would pass the limit.
    const std::vector<TPoint2D> many(600);
    EXPECT_EQ(RaisedText([&] { t.AddPoints(many); }), "TPointsSet2D.AddPoints: Vector out of bound");
    EXPECT_EQ(t.Count(), 65001);
    // Asking for more than the limit directly is refused too.
    EXPECT_THROW(t.EnsureCapacity(65536), ECADOutOfBound);
}

TEST(PointsSet, BoundsAreOfTheCartesianPoints)
{
    TPointsSet2D s(0);
    // An empty set gives a rectangle at the origin whose corners have a weight of 1.
    TRect2D empty = s.GetBounds();
    EXPECT_EQ(empty.FirstEdge.X, 0.0);
    EXPECT_EQ(empty.SecondEdge.Y, 0.0);
    EXPECT_EQ(empty.FirstEdge.W, 1.0);
    s.Add(TPoint2D{10, 4, 2}); // (5, 2)
    s.Add(MakePoint2D(-1, 3));
    s.Add(TPoint2D{7, -8, 0}); // W 0 stays as stored
    // The Xs are 5, -1 and 7 and the Ys are 2, 3 and -8, so the rectangle runs from (-1, -8) to
    // (7, 3).
    const TRect2D r = s.GetBounds();
    EXPECT_EQ(r.FirstEdge.X, -1.0);
    EXPECT_EQ(r.FirstEdge.Y, -8.0);
    EXPECT_EQ(r.SecondEdge.X, 7.0);
    EXPECT_EQ(r.SecondEdge.Y, 3.0);
    EXPECT_EQ(r.SecondEdge.W, 1.0);

    TPointsSet3D s3(2);
    EXPECT_EQ(s3.GetBounds().SecondEdge.W, 1.0);
    // Divided by its weight of 2, this point is (1, 2, 3), which gives the top Z of 3.
    s3.Add(TPoint3D{2, 4, 6, 2});
    s3.Add(TPoint3D{0, 5, -1, 1});
    const TBox3D b = s3.GetBounds();
    EXPECT_EQ(b.FirstEdge.X, 0.0);
    EXPECT_EQ(b.FirstEdge.Z, -1.0);
    EXPECT_EQ(b.SecondEdge.Y, 5.0);
    EXPECT_EQ(b.SecondEdge.Z, 3.0);
}

TEST(PointsSet, CopyPointsRangeStopsSilentlyAtTheFirstRefusal)
{
    TPointsSet2D source(3);
    for (int i = 0; i < 3; ++i)
        source.Add(P(i + 1));
    TPointsSet2D destination(1);
    destination.SetGrowable(false);
    int fired = 0;
    destination.SetOnChange([&](TPointsSet2D&) { ++fired; });

    // Point 3 does not exist in the source: the copy ends there.
    EXPECT_NO_THROW(CopyPointsRange(destination, source, 1, 4));
    // The range reaches index 4, so the destination gets 5 slots even though it is not growable.
    EXPECT_EQ(destination.Capacity(), 5);
    // Source points 1 and 2 land at the same indices, and the copy stops at 3. Nothing is raised.
    EXPECT_EQ(destination.Count(), 3);
    EXPECT_EQ(destination.Get(1).X, 2.0);
    EXPECT_EQ(destination.Get(2).X, 3.0);
    // The whole range fires a single event.
    EXPECT_EQ(fired, 1);

    // 70001 slots would pass the 16-bit limit, so this call copies nothing, yet it still fires
    // once.
    CopyPointsRange(destination, source, 0, 70000);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(destination.Get(0).X, 0.0) << "nothing copied: the growth was refused first";
}

}  // namespace points_set_test
