// Glyph outlines to integer strokes, on hand-built outlines.

#include "io/text/TTFConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ttf_conv_test {

namespace {

TVector2D V(double x, double y)
{
    return MakeVector2D(x, y);
}

TOutlineRecord Record(TOutlineRecordKind kind, std::vector<TVector2D> points)
{
    return TOutlineRecord{kind, std::move(points)};
}

TOutlineContour Contour(TVector2D start, std::vector<TOutlineRecord> records)
{
    return TOutlineContour{start, std::move(records)};
}

// Formats a stroke as "contour:X1,Y1-X2,Y2" so whole results compare as strings; a negative X2
// follows the dash directly, as in "3,0--4,0".
std::string Text(const TGlyphStroke& s)
{
    return std::to_string(s.Contour) + ":" + std::to_string(s.X1) + "," + std::to_string(s.Y1) + "-" +
           std::to_string(s.X2) + "," + std::to_string(s.Y2);
}

// Keeps the collection's own order, so expectations check the order in which strokes were emitted,
// not just which strokes exist.
std::vector<std::string> Texts(const TStrokeCollection& strokes)
{
    std::vector<std::string> out;
    for (const TGlyphStroke& s : strokes.Strokes())
        out.push_back(Text(s));
    return out;
}

// The quadratic A, Q, C at t, written out independently.
TVector2D Quad(TVector2D a, TVector2D q, TVector2D c, double t)
{
    // Bernstein form (1-t)²A + 2(1-t)tQ + t²C; at t = 1/2 it gives (A + 2Q + C) / 4.
    const double u = 1 - t;
    return V(u * u * a.X + 2 * u * t * q.X + t * t * c.X, u * u * a.Y + 2 * u * t * q.Y + t * t * c.Y);
}

} // namespace

// Contour 0 drops the repeated (100,50) and closes back to (0,0). Contour 1, a lone start, adds
// nothing but still uses index 1, so the next contour is tagged 2. Contour 2 already ends on its
// start, so it gets no extra closing stroke.
TEST(OutlineToStrokes, LineContoursCloseAndCountTheirIndex)
{
    TGlyphOutline outline;
    outline.Contours.push_back(
        Contour(V(0, 0), {Record(TOutlineRecordKind::Line, {V(100, 0), V(100, 50)}),
                          Record(TOutlineRecordKind::Line, {V(100, 50)})})); // repeated point: no stroke
    outline.Contours.push_back(Contour(V(7, 7), {}));                       // lone start: nothing
    outline.Contours.push_back(Contour(V(10, 10), {Record(TOutlineRecordKind::Line, {V(20, 10), V(10, 10)})}));
    const auto strokes = OutlineToStrokes(outline, 6);
    ASSERT_TRUE(strokes);
    const std::vector<std::string> expected = {"0:0,0-100,0", "0:100,0-100,50", "0:100,50-0,0", "2:10,10-20,10",
                                               "2:20,10-10,10"};
    EXPECT_EQ(Texts(*strokes), expected);
}

TEST(OutlineToStrokes, RoundsHalvesToEvenAndKeepsZeroLengthStrokesOfDistinctPoints)
{
    TGlyphOutline outline;
    // Coordinates round half to even: 0.5 and -0.5 go to 0, 1.5 to 2, 2.5 to 2 and -3.5 to -4,
    // while 2.6 goes to 3 and -0.4 and 0.49 go to 0; the last point then closes back to the start
    // at (0,2).
    outline.Contours.push_back(Contour(
        V(0.5, 1.5), {Record(TOutlineRecordKind::Line, {V(2.5, -0.5), V(2.6, -0.4), V(-3.5, 0.49)})}));
    const auto strokes = OutlineToStrokes(outline, 1);
    ASSERT_TRUE(strokes);
    const std::vector<std::string> expected = {"0:0,2-2,0", "0:2,0-3,0", "0:3,0--4,0", "0:-4,0-0,2"};
    EXPECT_EQ(Texts(*strokes), expected);
    // Two different points that round alike still make a (zero-length) stroke.
    TGlyphOutline hair;
    // 2.2 and 2.3 both round to 2, yet the points differ before rounding, so both the line and the
    // closing stroke survive as 2,0-2,0. Repeats are judged on the raw coordinates.
    hair.Contours.push_back(Contour(V(2.2, 0), {Record(TOutlineRecordKind::Line, {V(2.3, 0)})}));
    const auto hairStrokes = OutlineToStrokes(hair, 1);
    ASSERT_TRUE(hairStrokes);
    EXPECT_EQ(Texts(*hairStrokes), (std::vector<std::string>{"0:2,0-2,0", "0:2,0-2,0"}));
}

TEST(OutlineToStrokes, QuadraticRecordOfThreePointsGivesStepsStrokesPerSegment)
{
    // Two segments: (0,0) ctrl (0,600) to mid (300,600); then ctrl (600,600) to (600,0).
    const TVector2D a = V(0, 0), q0 = V(0, 600), q1 = V(600, 600), end = V(600, 0);
    TGlyphOutline outline;
    // A QSpline record of three points has two off-curve controls; the on-curve point between them
    // is their midpoint (300,600), which splits the record into two quadratic segments.
    outline.Contours.push_back(Contour(a, {Record(TOutlineRecordKind::QSpline, {q0, q1, end})}));
    const auto strokes = OutlineToStrokes(outline, 6);
    ASSERT_TRUE(strokes);
    ASSERT_EQ(strokes->Count(), 12 + 1); // 2 x 6 chords and the closing stroke
    const TVector2D mid = V(300, 600);
    for (int k = 1; k <= 6; ++k) {
        const TVector2D p1 = Quad(a, q0, mid, k / 6.0);
        const TVector2D p2 = Quad(mid, q1, end, k / 6.0);
        TGlyphStroke s1, s2;
        // Strokes 0..5 belong to the first segment and 6..11 to the second, so chord k of each
        // segment ends at index k-1 and k+5; the 0.5 tolerance covers rounding to integers.
        ASSERT_TRUE(strokes->GetStroke(k - 1, s1));
        ASSERT_TRUE(strokes->GetStroke(k + 5, s2));
        EXPECT_NEAR(s1.X2, p1.X, 0.5) << k;
        EXPECT_NEAR(s1.Y2, p1.Y, 0.5) << k;
        EXPECT_NEAR(s2.X2, p2.X, 0.5) << k;
        EXPECT_NEAR(s2.Y2, p2.Y, 0.5) << k;
    }
    TGlyphStroke s;
    ASSERT_TRUE(strokes->GetStroke(5, s));
    EXPECT_EQ(s.X2, 300); // the first segment ends on the midpoint of the controls
    EXPECT_EQ(s.Y2, 600);
    // Index 12 is the closing stroke from the record's last point back to the contour start.
    ASSERT_TRUE(strokes->GetStroke(12, s));
    EXPECT_EQ(Text(s), "0:600,0-0,0");
}

TEST(OutlineToStrokes, CubicSegmentsAreFlattenedToo)
{
    const TVector2D a = V(0, 0), c1 = V(0, 400), c2 = V(400, 400), d = V(400, 0);
    TGlyphOutline outline;
    outline.Contours.push_back(Contour(a, {Record(TOutlineRecordKind::CSpline, {c1, c2, d})}));
    const auto strokes = OutlineToStrokes(outline, 4);
    ASSERT_TRUE(strokes);
    // Bezier points at t = 1/4, 1/2, 3/4, 1: (62.5, 225), (200, 300), (337.5, 225), (400, 0).
    const std::vector<std::string> expected = {"0:0,0-62,225", "0:62,225-200,300", "0:200,300-338,225",
                                               "0:338,225-400,0", "0:400,0-0,0"};
    // 62.5 rounds down to the even 62 and 337.5 up to the even 338, the same half-to-even rule
    // used for lines; the last stroke closes (400,0) back to (0,0).
    EXPECT_EQ(Texts(*strokes), expected);
}

// Every count of steps the converter takes gives exactly that many strokes
// per curve segment, through the curve's points at k / steps (worked out
// here from the control points) and ending on the segment's end itself:
// counts whose summed step would pass 1 before the end (9, 11, 18 ...)
// included.
TEST(OutlineToStrokes, EveryStepCountGivesThatManyStrokesEndingOnTheSegmentsEnd)
{
    // The quadratic runs from (0,0) to (9000,9000), and the cubic runs from there back to (0,0),
    // so the contour closes by itself.
    const TVector2D a = V(0, 0), q = V(0, 9000), c = V(9000, 9000);
    const TVector2D c1 = V(9000, 3000), c2 = V(3000, -6000), d = V(0, 0);
    const auto cubic = [&](double t) {
        const double u = 1 - t;
        return V(u * u * u * c.X + 3 * u * u * t * c1.X + 3 * u * t * t * c2.X + t * t * t * d.X,
                 u * u * u * c.Y + 3 * u * u * t * c1.Y + 3 * u * t * t * c2.Y + t * t * t * d.Y);
    };
    for (const int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 20, 21, 25, 49, 99, 100}) {
        SCOPED_TRACE("steps " + std::to_string(n));
        TGlyphOutline outline;
        outline.Contours.push_back(Contour(a, {Record(TOutlineRecordKind::QSpline, {q, c}),
                                               Record(TOutlineRecordKind::CSpline, {c1, c2, d})}));
        const auto strokes = OutlineToStrokes(outline, n);
        ASSERT_TRUE(strokes);
        // The cubic ends where the contour starts: no closing stroke.
        ASSERT_EQ(strokes->Count(), 2 * n);
        // Half a unit of rounding, plus what the two ways of evaluating may
        // differ by on a point that lies on a half.
        const double half = 0.5 + 1e-9;
        for (int32_t k = 1; k <= n; ++k) {
            // Here t is computed by division rather than by summing a step, so it is exactly 1
            // when k = n.
            const double t = static_cast<double>(k) / n;
            const TVector2D pq = Quad(a, q, c, t), pc = cubic(t);
            // The first n strokes are the quadratic's chords and the next n are the cubic's.
            const TGlyphStroke& sq = strokes->Strokes()[static_cast<size_t>(k - 1)];
            const TGlyphStroke& sc = strokes->Strokes()[static_cast<size_t>(n + k - 1)];
            EXPECT_LE(std::fabs(sq.X2 - pq.X), half) << k;
            EXPECT_LE(std::fabs(sq.Y2 - pq.Y), half) << k;
            EXPECT_LE(std::fabs(sc.X2 - pc.X), half) << k;
            EXPECT_LE(std::fabs(sc.Y2 - pc.Y), half) << k;
        }
        const TGlyphStroke& lastQ = strokes->Strokes()[static_cast<size_t>(n - 1)];
        // Segment ends must match exactly, not just within rounding, for every n.
        EXPECT_EQ(lastQ.X2, 9000);
        EXPECT_EQ(lastQ.Y2, 9000);
        const TGlyphStroke& lastC = strokes->Strokes().back();
        EXPECT_EQ(lastC.X2, 0);
        EXPECT_EQ(lastC.Y2, 0);
    }
}

TEST(OutlineToStrokes, UnusableOutlinesAndStepsGiveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN, infinity and the out-of-range values 1e6 and -70000 each make the whole conversion
    // return nothing, even though they appear only in a curve's last point.
    for (const TVector2D bad : {V(nan, 0), V(0, 1e6), V(-70000, 0), V(0, std::numeric_limits<double>::infinity())}) {
        TGlyphOutline outline;
        outline.Contours.push_back(Contour(V(0, 0), {Record(TOutlineRecordKind::QSpline, {V(1, 1), bad})}));
        EXPECT_FALSE(OutlineToStrokes(outline, 6)) << bad.X << "," << bad.Y;
    }
    TGlyphOutline fine;
    // A point exactly at kMaxOutlineCoordinate is still accepted, so that bound is inclusive.
    fine.Contours.push_back(Contour(V(0, 0), {Record(TOutlineRecordKind::Line, {V(kMaxOutlineCoordinate, 0)})}));
    EXPECT_TRUE(OutlineToStrokes(fine, 1));
    // Step counts outside 1..100 also give nothing, whatever the outline.
    EXPECT_FALSE(OutlineToStrokes(fine, 0));
    EXPECT_FALSE(OutlineToStrokes(fine, 101));
}

TEST(StrokeCollection, BoundsAndIndexedAccess)
{
    TStrokeCollection strokes;
    EXPECT_EQ(strokes.GetBounds().Left, 0);
    EXPECT_EQ(strokes.GetBounds().Bottom, 0);
    // Fields go contour, X1, Y1, X2, Y2. The bounds take both ends of every stroke, with Top the
    // smallest Y and Bottom the largest, here -3 and 40.
    strokes.Add(TGlyphStroke{0, 5, -3, 9, 40});
    strokes.Add(TGlyphStroke{1, -2, 7, 4, 8});
    const TIntRect box = strokes.GetBounds();
    EXPECT_EQ(box.Left, -2);
    EXPECT_EQ(box.Right, 9);
    EXPECT_EQ(box.Top, -3);
    EXPECT_EQ(box.Bottom, 40);
    TGlyphStroke s{9, 9, 9, 9, 9};
    // Indexes 2 and -1 both fail and leave s as it was, which the check on "9:9,9-9,9" confirms.
    EXPECT_FALSE(strokes.GetStroke(2, s));
    EXPECT_FALSE(strokes.GetStroke(-1, s));
    EXPECT_EQ(Text(s), "9:9,9-9,9");
    EXPECT_TRUE(strokes.GetStroke(1, s));
    EXPECT_EQ(Text(s), "1:-2,7-4,8");
}

TEST(TTFConv, CurveStepsOutsideOneToHundredAreIgnored)
{
    TTTFConv converter;
    // The converter starts at 8 steps. Any value outside 1..100 is dropped and the previous count
    // kept, while the end values 1 and 100 are both taken.
    EXPECT_EQ(converter.CurveSteps(), 8);
    for (const int32_t steps : {0, 101, -5}) {
        converter.SetCurveSteps(steps);
        EXPECT_EQ(converter.CurveSteps(), 8) << steps;
    }
    converter.SetCurveSteps(100);
    EXPECT_EQ(converter.CurveSteps(), 100);
    converter.SetCurveSteps(1);
    EXPECT_EQ(converter.CurveSteps(), 1);
}

TEST(GlyphOutlines, AnsiBytesMapThroughWindows1252)
{
    EXPECT_EQ(AnsiToUnicode('A'), U'A');
    // 0x80 and 0x9F come from the Windows-1252 table rather than Latin-1. 0x81, which that table
    // leaves undefined, comes back as the code 0x81 itself. 0xE9 is the same in both.
    EXPECT_EQ(AnsiToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(AnsiToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(AnsiToUnicode(0x81), char32_t{0x81});
    EXPECT_EQ(AnsiToUnicode(0xE9), U'\u00E9');
}

}  // namespace ttf_conv_test
