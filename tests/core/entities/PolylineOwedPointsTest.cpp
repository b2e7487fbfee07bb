// Polylines made from bulge vertices build their points when first read.
// Each case is checked against a polyline made the eager way, from the
// points flattened here arc by arc (centre, radius and angles worked out
// from the bulge's definition, not through the bulge helpers): box, points,
// capacity, stored bytes and copies must all be the same, whether the
// points were read yet or not, with and without a model transform.

#include "core/entities/Polyline2D.h"
#include "core/file/Stream.h"
#include "core/geometry/BulgeArc.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tolerance.h"
#include "tests/support/RecordingView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace polyline_owed_points_test {

namespace {

struct TCase {
    const char* Name;
    std::vector<TBulgeVertex> Vertices;
    bool Closed;
};

std::vector<TCase> Cases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {"one vertex", {{1, 2, 0}}, false},
        {"one vertex closed", {{1, 2, 0.5}}, true},
        {"straight open", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false},
        {"bulges open", {{0, 0, 0.4}, {3, 0, -1}, {3, 4, 2.5}, {-1, 5, 0}}, false},
        {"bulge closed", {{0, 0, 0}, {3, 0, 0}, {6, 0, 0.4}, {6, 3, 0}, {3, 3, 0}, {0, 3, 0}}, true},
        {"closing bulge", {{10, 10, 0}, {20, 10, -0.25}}, true},
        {"not finite bulge", {{0, 0, nan}, {1, 1, 0}}, true},
        {"off the axes", {{5, 7, 0.9}, {9, 7, -3}, {9, 12, 0.2}, {6, 11, -0.05}, {5.5, 9, 1e-6}, {5, 8, 3e-4}}, true},
        {"negative zero", {{-0.0, 1, 0.3}, {0.0, -2, 0}, {2, -0.0, -0.7}}, true},
        {"huge bulge", {{1, 1, 1e200}, {2, 3, 0}}, false},
    };
}

// The points of the bulge arc from a to b: centre from the chord and the
// sagitta, 50 equal steps of a 51st of the sweep from a (angles taken from
// atan2), then b's angle exactly; a negative bulge runs clockwise.
void AppendArc(std::vector<TPoint2D>& points, const TBulgeVertex& a, const TBulgeVertex& b)
{
    const double bulge = a.Bulge;
    if (!std::isfinite(bulge) || IsSameCoord(bulge, 0.0)) {
        points.push_back(MakePoint2D(b.X, b.Y));
        return;
    }
    const double x = (1.0 / bulge - bulge) / 2.0;
    const double cx = (a.X + b.X - (b.Y - a.Y) * x) / 2.0;
    const double cy = (a.Y + b.Y + x * (b.X - a.X)) / 2.0;
    const double r = std::hypot(a.X - cx, a.Y - cy);
    double from = std::atan2(a.Y - cy, a.X - cx);
    double to = std::atan2(b.Y - cy, b.X - cx);
    if (bulge < 0)
        std::swap(from, to);
    const double sweep = from < to ? to - from : to + 2 * std::numbers::pi - from;
    const double step = sweep / 51.0;
    for (int k = 0; k < 50; ++k) {
        const double angle = bulge > 0 ? from + k * step : to - k * step;
        points.push_back(MakePoint2D(cx + r * std::cos(angle), cy + r * std::sin(angle)));
    }
    const double last = bulge > 0 ? to : from;
    points.push_back(MakePoint2D(cx + r * std::cos(last), cy + r * std::sin(last)));
}

std::vector<TPoint2D> Flattened(const TCase& c)
{
    std::vector<TPoint2D> points{MakePoint2D(c.Vertices[0].X, c.Vertices[0].Y)};
    for (size_t i = 1; i < c.Vertices.size(); ++i)
        AppendArc(points, c.Vertices[i - 1], c.Vertices[i]);
    if (c.Closed)
        AppendArc(points, c.Vertices.back(), c.Vertices[0]);
    return points;
}

std::vector<uint8_t> Saved(TPolyline2D& polyline)
{
    TMemoryStream s;
    polyline.SaveToStream(s);
    return s.Data();
}

void ExpectSameBox(const TRect2D& a, const TRect2D& b)
{
    EXPECT_EQ(a.FirstEdge.X, b.FirstEdge.X);
    EXPECT_EQ(a.FirstEdge.Y, b.FirstEdge.Y);
    EXPECT_EQ(a.SecondEdge.X, b.SecondEdge.X);
    EXPECT_EQ(a.SecondEdge.Y, b.SecondEdge.Y);
}

void ExpectSamePoints(const TPointsSet2D& a, const TPointsSet2D& b)
{
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.Capacity(), b.Capacity());
    EXPECT_EQ(a.Growable(), b.Growable());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.Get(i).X, b.Get(i).X) << i;
        EXPECT_EQ(a.Get(i).Y, b.Get(i).Y) << i;
        EXPECT_EQ(a.Get(i).W, b.Get(i).W) << i;
    }
}

std::vector<TVector3D> DrawnNodes(TPolyline2D& polyline)
{
    kbtest::TRecordingViewServices view;
    polyline.Draw();
    const std::vector<TSceneNodeId> drawn = view.Scene.Children(view.Scene.Group(TSceneGroup::Entity));
    if (drawn.size() != 1)
        return {};
    const TSceneLines* lines = view.Scene.As<TSceneLines>(drawn.front());
    return lines ? lines->Nodes : std::vector<TVector3D>{};
}

void ExpectSameNodes(const std::vector<TVector3D>& a, const std::vector<TVector3D>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].X, b[k].X) << "node " << k;
        EXPECT_EQ(a[k].Y, b[k].Y) << "node " << k;
        EXPECT_EQ(a[k].Z, b[k].Z) << "node " << k;
    }
}

} // namespace

TEST(PolylineOwedPoints, MatchThePolylineOfTheFlattenedPoints)
{
    for (const bool transformed : {false, true}) {
        for (const TCase& c : Cases()) {
            SCOPED_TRACE(std::string(c.Name) + (transformed ? ", transformed" : ""));
            const std::vector<TPoint2D> flat = Flattened(c);
            std::vector<TBulgeVertex> straightened = c.Vertices;
            StraightenFlatBulges(straightened);
            EXPECT_EQ(BulgePolylinePointCount(straightened, c.Closed), flat.size());
            TPolyline2D eager(0, flat);
            TPolyline2D owed(0, c.Vertices, c.Closed);
            if (transformed) {
                const TMatrix4 m = TMatrix4::CreateRotationZ(0.3, false);
                eager.SetTransform(m);
                owed.SetTransform(m);
            }
            ExpectSameBox(owed.Box(), eager.Box());
            // Drawn the same before the points are built and after.
            const std::vector<TVector3D> drawn = DrawnNodes(eager);
            EXPECT_EQ(drawn.size(), flat.size());
            ExpectSameNodes(DrawnNodes(owed), drawn);
            // A copy taken before the points are read has them too.
            const std::unique_ptr<TGraphicObject> copy = owed.Clone();
            auto& copied = dynamic_cast<TPolyline2D&>(*copy);
            ExpectSamePoints(owed.Points(), eager.Points());
            ExpectSamePoints(copied.Points(), eager.Points());
            ExpectSameNodes(DrawnNodes(owed), drawn);
            ExpectSameBox(copied.Box(), eager.Box());
            EXPECT_EQ(Saved(owed), Saved(eager));
            // Once built, a change of the points updates the box as before.
            owed.Points().SetPoint(0, MakePoint2D(-100, -100));
            eager.Points().SetPoint(0, MakePoint2D(-100, -100));
            ExpectSameBox(owed.Box(), eager.Box());
        }
    }
}

// The box of the owed points is found mostly without computing them all:
// bulges of every size and sign on chords in many directions, also across
// quarter turns at the ends of the sweep.
TEST(PolylineOwedPoints, BoxesOfManyBulgeArcs)
{
    for (int b = -40; b <= 40; ++b) {
        for (int d = 0; d < 24; ++d) {
            const double bulge = b == 0 ? 2e-4 : b / 10.0 + (b > 0 ? 0.013 : -0.013);
            const double angle = d * std::numbers::pi / 12.0 + (d % 3) * 1e-9;
            const TCase c{"sweep", {{3.5, -1.25, bulge}, {3.5 + 2 * std::cos(angle), -1.25 + 2 * std::sin(angle), 0}}, d % 2 == 0};
            const std::vector<TPoint2D> flat = Flattened(c);
            TPolyline2D eager(0, flat);
            TPolyline2D owed(0, c.Vertices, c.Closed);
            SCOPED_TRACE("bulge " + std::to_string(bulge) + ", direction " + std::to_string(d));
            ExpectSameBox(owed.Box(), eager.Box());
        }
    }
}

// Polylines of one shape one after the other (repeated, and scaled by
// powers of two, which keeps their arcs' angles the very same doubles),
// mixed with other shapes and with both signs of bulge: each drawn before
// its points are built and after, the same as its points flattened here.
TEST(PolylineOwedPoints, RunsAndMixesOfShapes)
{
    const std::vector<TBulgeVertex> slot = {{1, 1, 0}, {9, 1, 0.4}, {9, 9, 0}, {1, 9, -0.4}};
    const std::vector<TBulgeVertex> other = {{0, 0, 0.9}, {3, 2, -0.3}, {3, 5, 0}};
    const std::vector<std::pair<const std::vector<TBulgeVertex>*, double>> runs = {
        {&slot, 1}, {&slot, 1}, {&slot, 2}, {&slot, 4}, {&other, 1}, {&slot, 8}, {&other, 1}, {&other, 0.5},
        {&slot, 0.5}, {&slot, 1}, {&other, 2},
    };
    for (const auto& [shape, scale] : runs) {
        TCase c{"run", *shape, shape == &slot};
        for (TBulgeVertex& v : c.Vertices) {
            v.X *= scale;
            v.Y *= scale;
        }
        SCOPED_TRACE(std::string(shape == &slot ? "slot" : "other") + " scaled " + std::to_string(scale));
        const std::vector<TPoint2D> flat = Flattened(c);
        TPolyline2D eager(0, flat);
        TPolyline2D owed(0, c.Vertices, c.Closed);
        const std::vector<TVector3D> drawn = DrawnNodes(eager);
        ASSERT_EQ(drawn.size(), flat.size());
        for (size_t k = 0; k < flat.size(); ++k) {
            ASSERT_EQ(drawn[k].X, flat[k].X) << "node " << k;
            ASSERT_EQ(drawn[k].Y, flat[k].Y) << "node " << k;
        }
        ExpectSameNodes(DrawnNodes(owed), drawn);
        ExpectSamePoints(owed.Points(), eager.Points());
        ExpectSameNodes(DrawnNodes(owed), drawn);
    }
}

// A bulge counts as straight or as an arc by the tolerance when the
// polyline is made; a tolerance changed before the points are read (a new
// measuring unit) changes neither the points nor the box.
TEST(PolylineOwedPoints, KeepTheShapeOfTheirMakingWhenTheToleranceChanges)
{
    const TCase c{"small bulges", {{0, 0, 5e-5}, {4, 0, 2e-4}, {4, 4, 0}}, false};
    const std::vector<TPoint2D> flat = Flattened(c);
    ASSERT_EQ(flat.size(), 2u + 51u);
    TPolyline2D eager(0, flat);
    TPolyline2D owed(0, c.Vertices, c.Closed);
    for (const double tol : {1e-3, 1e-6}) {
        SCOPED_TRACE(tol);
        BindTolerances(&tol, nullptr, nullptr);
        TPolyline2D late(0, c.Vertices, c.Closed);
        owed.UpdateBounds();
        ExpectSameBox(owed.Box(), eager.Box());
        BindTolerances(nullptr, nullptr, nullptr);
        late.UpdateBounds();
        // Made under that tolerance: its own shape, kept as well.
        EXPECT_EQ(late.Points().Count(), tol > 1e-4 ? 3 : 1 + 2 * 51);
    }
    const double coarse = 1e-3;
    BindTolerances(&coarse, nullptr, nullptr);
    ExpectSamePoints(owed.Points(), eager.Points());
    BindTolerances(nullptr, nullptr, nullptr);
}

TEST(PolylineOwedPoints, SavedAndReadFirstFromSeveralThreads)
{
    const TCase c = Cases()[3];
    const std::vector<TPoint2D> flat = Flattened(c);
    TPolyline2D eager(0, flat);
    TPolyline2D saved(0, c.Vertices, c.Closed);
    EXPECT_EQ(Saved(saved), Saved(eager));

    TPolyline2D owed(0, c.Vertices, c.Closed);
    std::vector<int> counts(4, 0);
    std::vector<std::thread> readers;
    for (int& count : counts)
        readers.emplace_back([&owed, &count] { count = owed.Points().Count(); });
    for (std::thread& t : readers)
        t.join();
    for (const int count : counts)
        EXPECT_EQ(count, static_cast<int>(flat.size()));
    ExpectSamePoints(owed.Points(), eager.Points());
}

} // namespace polyline_owed_points_test
