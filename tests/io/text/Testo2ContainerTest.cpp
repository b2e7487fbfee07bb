// The text converter's layouts on hand-built glyphs and a hand-built stroke
// font, the stroke-font list and the stroke-glyph preview.

#include "io/text/Testo2Container.h"

#include "core/model/CADSysException.h"
#include "core/entities/Container2D.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/VectFont.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace testo2_container_test {

using namespace kbtest;

namespace {

// Walks the container's objects in stored order and copies each polyline's points; any object that
// is not a polyline fails the test and is skipped.
std::vector<std::vector<TPoint2D>> PolylinePoints(const TContainer2D& container)
{
    std::vector<std::vector<TPoint2D>> out;
    auto it = container.Objects().GetIterator();
    for (TGraphicObject* o = it.First(); o; o = it.Next()) {
        auto* polyline = dynamic_cast<TPolyline2D*>(o);
        EXPECT_TRUE(polyline);
        if (polyline) {
            const auto points = polyline->Points().Points();
            out.emplace_back(points.begin(), points.end());
        }
    }
    return out;
}

std::vector<TPoint2D> Points(const TPolyline2D& polyline)
{
    const auto points = polyline.Points().Points();
    return {points.begin(), points.end()};
}

void ExpectPoint(const TPoint2D& p, double x, double y, const std::string& what = "")
{
    EXPECT_NEAR(p.X, x, 1e-9) << what;
    EXPECT_NEAR(p.Y, y, 1e-9) << what;
}

// FirstEdge holds the left-bottom corner and SecondEdge the right-top one.
void ExpectBox(const TContainer2D& c, double left, double bottom, double right, double top)
{
    EXPECT_NEAR(c.Box().FirstEdge.X, left, 1e-9);
    EXPECT_NEAR(c.Box().FirstEdge.Y, bottom, 1e-9);
    EXPECT_NEAR(c.Box().SecondEdge.X, right, 1e-9);
    EXPECT_NEAR(c.Box().SecondEdge.Y, top, 1e-9);
}

// A closed rectangle as four strokes of one contour.
void AddRectangle(TStrokeCollection& s, int32_t contour, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    // Each stroke starts where the previous one ends, and the fourth returns to (left,bottom), so
    // the converter sees one closed contour of five points.
    s.Add({contour, left, bottom, right, bottom});
    s.Add({contour, right, bottom, right, top});
    s.Add({contour, right, top, left, top});
    s.Add({contour, left, top, left, bottom});
}

// Hand-made outline glyphs: "A" ink 10..60 x 0..200 (so scale = height /
// 200), "0" ink 40 wide, "B" two contours ink 30 wide; nothing else.
struct TFakeGlyphs {
    // Records every code the converter asks for, in order, including the capital A it asks for
    // first to find the scale.
    std::vector<char32_t> Asked;
    // Cleared to test the fallback scale used when a font has no capital A.
    bool HasA = true;

    TGlyphStrokesFn Fn()
    {
        // Captures this, so the TFakeGlyphs must outlive every call; codes other than A, 0 and B
        // return nullptr, the missing-glyph answer.
        return [this](char32_t code) -> std::unique_ptr<TStrokeCollection> {
            Asked.push_back(code);
            auto s = std::make_unique<TStrokeCollection>();
            if (code == U'A' && HasA)
                AddRectangle(*s, 0, 10, 0, 60, 200);
            else if (code == U'0')
                AddRectangle(*s, 0, 0, 0, 40, 100);
            else if (code == U'B') {
                AddRectangle(*s, 0, 0, 0, 30, 100);
                AddRectangle(*s, 1, 0, 100, 30, 200);
            } else
                return nullptr;
            return s;
        };
    }
};

} // namespace

// ------------------------------------------------------------ outline layout

TEST(OutlineTextLayout, GlyphsBecomeClosedPolylinesAdvancedByInkWidth)
{
    TTesto2Container conv; // height 10, spacing 2: scale 0.05
    TFakeGlyphs glyphs;
    // A's rectangle at x 10..60, y 0..200 and scale 0.05 gives (0.5,0) and (3,10). The box ends at
    // 4.5 + 30 x 0.05 = 6, B's ink width scaled.
    const auto c = conv.GlyphStrokesToContainer({u"AB"}, glyphs.Fn());
    // The container built here carries ID -1.
    EXPECT_EQ(c->ID(), -1);
    const auto polylines = PolylinePoints(*c);
    ASSERT_EQ(polylines.size(), 3u); // A, and B's two contours
    for (const auto& p : polylines) {
        ASSERT_EQ(p.size(), 5u);
        ExpectPoint(p.back(), p.front().X, p.front().Y, "closed");
    }
    ExpectPoint(polylines[0][0], 0.5, 0);
    ExpectPoint(polylines[0][2], 3, 10);
    // The pen moves by A's ink width (50 units) x 0.05 + 2, not by an advance width.
    ExpectPoint(polylines[1][0], 4.5, 0);
    ExpectPoint(polylines[2][0], 4.5, 5);
    ExpectBox(*c, 0.5, 0, 6, 10);
}

TEST(OutlineTextLayout, BlanksMoveByTheInkOfZeroAndMissingGlyphsDoNotMove)
{
    TTesto2Container conv;
    TFakeGlyphs glyphs;
    // Each blank: "0" is 40 units wide, x 0.05 + 2 = 4; A's own offset is 0.5.
    for (const std::u16string line : {u" A", u"\tA", u"\x1F" u"A", u"\x01" u"A"}) {
        // Space, tab and the control characters 0x1F and 0x01 all advance by the blank width and
        // draw nothing, so only A's polyline appears.
        const auto polylines = PolylinePoints(*conv.GlyphStrokesToContainer({line}, glyphs.Fn()));
        ASSERT_EQ(polylines.size(), 1u);
        ExpectPoint(polylines[0][0], 4.5, 0);
    }
    // "z" has no glyph: the second A sits where it would in "AA".
    const auto polylines = PolylinePoints(*conv.GlyphStrokesToContainer({u"AzA"}, glyphs.Fn()));
    ASSERT_EQ(polylines.size(), 2u);
    // The first A moves the pen by 4.5, and the second A adds its own 0.5 offset, giving 5. z was
    // asked for, got nullptr and moved nothing.
    ExpectPoint(polylines[1][0], 5, 0);
}

TEST(OutlineTextLayout, LinesStepDownByHeightPlusLineSpacing)
{
    TTesto2Container conv;
    conv.SetCharSpacing(0);
    TFakeGlyphs glyphs;
    // The line step is height 10 plus line spacing 2, so the third line's baseline is 2 x -12 =
    // -24; the empty line still takes its step.
    const auto polylines = PolylinePoints(*conv.GlyphStrokesToContainer({u"A", u"", u"BA"}, glyphs.Fn()));
    ASSERT_EQ(polylines.size(), 4u);
    ExpectPoint(polylines[0][0], 0.5, 0);
    // Third line: baseline -24, starting at X 0 again.
    ExpectPoint(polylines[1][0], 0, -24);
    // Index 3 is the A that follows B's two contours; with spacing 0 the pen moves only by B's
    // ink, 30 x 0.05 = 1.5.
    ExpectPoint(polylines[3][0], 1.5 + 0.5, -24);

    EXPECT_EQ(conv.GlyphStrokesToContainer({}, glyphs.Fn())->Objects().Count(), 0);
}

TEST(OutlineTextLayout, RotationTurnsTheWholeTextAboutTheOrigin)
{
    TTesto2Container conv;
    conv.SetRotation(90);
    TFakeGlyphs glyphs;
    // A quarter turn maps (x,y) to (-y,x): x 0.5..3 becomes y 0.5..3, and y 0..10 becomes x
    // -10..0.
    const auto c = conv.GlyphStrokesToContainer({u"A"}, glyphs.Fn());
    // Unrotated box (0.5, 0)-(3, 10); turned counter-clockwise about (0, 0).
    ExpectBox(*c, -10, 0.5, 0, 3);
    // The polylines keep their own points: the turn is the container's transform.
    ExpectPoint(PolylinePoints(*c)[0][0], 0.5, 0);
}

TEST(OutlineTextLayout, FontWithoutCapitalAIsScaledByItsEm)
{
    TTesto2Container conv;
    TFakeGlyphs glyphs;
    glyphs.HasA = false;
    const auto c = conv.GlyphStrokesToContainer({u"B"}, glyphs.Fn());
    // Without an A the scale is height / 1024, so B's 30 x 200 ink becomes 300/1024 by 2000/1024.
    ExpectBox(*c, 0, 0, 30 * 10 / 1024.0, 200 * 10 / 1024.0);
}

TEST(OutlineTextLayout, SurrogatePairsAreOneCharacter)
{
    TTesto2Container conv;
    TFakeGlyphs glyphs;
    // The encoded pair for 0x1F600 is asked for as that one code, and the unpaired 0xD800 that
    // ends the string is asked for as itself.
    conv.GlyphStrokesToContainer({u"\U0001F600\xD800"}, glyphs.Fn());
    ASSERT_EQ(glyphs.Asked.size(), 3u); // "A" for the scale, then two characters
    EXPECT_EQ(glyphs.Asked[1], char32_t{0x1F600});
    EXPECT_EQ(glyphs.Asked[2], char32_t{0xD800});
}

TEST(OutlineTextLayout, ContourLongerThanAPolylineContinuesInAnother)
{
    TTesto2Container conv;
    constexpr int32_t n = 70000;
    // Any code other than A yields one contour of 70000 one-unit strokes along y = 0, which is n +
    // 1 points in all.
    const auto fn = [](char32_t code) -> std::unique_ptr<TStrokeCollection> {
        auto s = std::make_unique<TStrokeCollection>();
        if (code == U'A')
            AddRectangle(*s, 0, 0, 0, 10, 200);
        else
            for (int32_t i = 0; i < n; ++i)
                s->Add({0, i, 0, i + 1, 0});
        return s;
    };
    const auto polylines = PolylinePoints(*conv.GlyphStrokesToContainer({u"x"}, fn));
    ASSERT_EQ(polylines.size(), 2u);
    // A polyline holds at most 65535 points. The next polyline repeats the previous one's last
    // point as its first, which is why the total is n + 2.
    ASSERT_EQ(polylines[0].size(), 65535u);
    EXPECT_EQ(polylines[0].size() + polylines[1].size(), static_cast<size_t>(n) + 2);
    ExpectPoint(polylines[1][0], polylines[0].back().X, 0);
    // With A 200 units tall the scale is 0.05, so the last point lands at 70000 x 0.05 = 3500.
    ExpectPoint(polylines[1].back(), n * 0.05, 0);
}

TEST(OutlineTextLayout, FontThatCannotBeOpenedDrawsNothing)
{
    TTesto2Container conv;
    TFontRequest font;
    font.FileName = "/nonexistent/font.ttf";
    // A file that cannot be opened gives an empty container rather than an exception, with lines
    // or without.
    EXPECT_EQ(conv.TrueTypeToContainer({u"AB"}, font)->Objects().Count(), 0);
    EXPECT_EQ(conv.TrueTypeToContainer({}, font)->Objects().Count(), 0);
}

// ------------------------------------------------------------- stroke fonts

namespace {

using TStroke = std::vector<std::pair<double, double>>;

// Record layout: an int32 code, an int32 stroke count, then for each stroke an int16 point count
// followed by three float64 values per point: x, y and a 1.
void AddChar(TBytes& b, int32_t code, const std::vector<TStroke>& strokes)
{
    b.I32(code).I32(static_cast<int32_t>(strokes.size()));
    for (const TStroke& s : strokes) {
        b.I16(static_cast<int16_t>(s.size()));
        for (const auto& [x, y] : s)
            b.F64(x).F64(y).F64(1);
    }
}

// "A": one stroke, advance 0.6. "B": an empty stroke between two others,
// advance 0.5.
TBytes SampleFont()
{
    TBytes b;
    AddChar(b, 'A', {{{0, 0}, {0.3, 1}, {0.6, 0}}});
    AddChar(b, 'B', {{{0, 0}, {0, 1}}, {}, {{0, 1}, {0.5, 0.5}, {0, 0}}});
    // Terminates the character list, as every font written in these tests does.
    b.I32(-1);
    return b;
}

// The font registry is process-wide, so it is cleared before and after each test to stop fonts
// leaking between tests. Slot 3 is registered from a file in a temporary folder and made the
// converter's stroke font.
class StrokeText : public ::testing::Test {
protected:
    static constexpr uint16_t kSlot = 3;

    void SetUp() override
    {
        CADSysClearFontRegistry();
        WriteFileBytes(m_Dir.File("sample.fnd"), SampleFont().Data());
        CADSysRegisterFontFromFile(kSlot, m_Dir.File("sample.fnd"));
        m_Conv.SetStrokeFontIndex(kSlot);
    }
    void TearDown() override { CADSysClearFontRegistry(); }

    TTempDir m_Dir;
    TTesto2Container m_Conv; // height 10, spacing 2, line spacing 2
};

} // namespace

TEST_F(StrokeText, StrokesBecomeOpenPolylinesBelowTheOrigin)
{
    // Font units scale by height 10, so a point (x,y) lands at (10x, 10y - 10): glyph tops touch y
    // = 0. Strokes stay open, and A's gives 3 points.
    const auto c = m_Conv.StrokeTextToContainer({"AB"});
    const auto polylines = PolylinePoints(*c);
    ASSERT_EQ(polylines.size(), 3u); // B's empty stroke adds nothing
    ASSERT_EQ(polylines[0].size(), 3u);
    ExpectPoint(polylines[0][0], 0, -10);
    ExpectPoint(polylines[0][1], 3, 0);
    ExpectPoint(polylines[0][2], 6, -10);
    ExpectPoint(polylines[1][0], 8, -10); // 0.6 x 10 + 2
    // B's second polyline is its third stroke; the point (0.5,0.5) lands at 8 + 5, -5.
    ExpectPoint(polylines[2][1], 13, -5);
    ExpectBox(*c, 0, -10, 13, 0);
}

TEST_F(StrokeText, LackingBytesMoveByFourTenthsOfTheHeight)
{
    // Space, z and carriage return have no glyph in this font. Each moves the pen by 0.4 x 10 = 4
    // plus spacing 2, so the second A starts at 8 + 6 = 14. In outline text, by contrast, a
    // missing glyph does not move the pen.
    for (const std::string line : {"A A", "AzA", "A\rA"}) {
        const auto polylines = PolylinePoints(*m_Conv.StrokeTextToContainer({line}));
        ASSERT_EQ(polylines.size(), 2u) << line;
        ExpectPoint(polylines[1][0], 8 + 4 + 2, -10, line);
    }
}

TEST_F(StrokeText, LinesStepAndStartAtTheLeft)
{
    const auto polylines = PolylinePoints(*m_Conv.StrokeTextToContainer({"BA", "", "A"}));
    ASSERT_EQ(polylines.size(), 4u);
    // Each line steps down by 12, height plus line spacing. The third line's A therefore starts 10
    // below a baseline of -24.
    ExpectPoint(polylines[3][0], 0, -10 - 12 - 12);

    m_Conv.SetRotation(90);
    const auto turned = m_Conv.StrokeTextToContainer({"A"});
    // Under (x,y) to (-y,x), A's unrotated box (0,-10)-(6,0) covers x 0..10 and y 0..6.
    ExpectBox(*turned, 0, 0, 10, 6); // (0, -10)-(6, 0) turned about the origin
}

TEST_F(StrokeText, FontMustBeRegisteredAndIndexIsNotNarrowed)
{
    // 65536 + 3 would hit slot 3 if the index were cut to 16 bits, so its throw shows the full
    // int32 is looked up. 5, -1 and 513 are simply unregistered.
    for (const int32_t index : {5, -1, 513, 65536 + kSlot}) {
        m_Conv.SetStrokeFontIndex(index);
        EXPECT_THROW(m_Conv.StrokeTextToContainer({"A"}), ECADObjClassNotFound) << index;
        // Empty lines need no font.
        EXPECT_EQ(m_Conv.StrokeTextToContainer({"", ""})->Objects().Count(), 0);
    }
}

TEST_F(StrokeText, OneStringAppendsToTheCallersPolylinesOnItsBaseline)
{
    std::vector<std::unique_ptr<TPolyline2D>> polylines;
    // A polyline the caller already has, ID 7, must stay first and unchanged.
    polylines.push_back(std::make_unique<TPolyline2D>(7, std::vector<TPoint2D>{MakePoint2D(1, 1)}));
    m_Conv.SetCharSpacing(1);
    m_Conv.SetRotation(45); // not applied to single strings
    // Here y grows upward from the given baseline: A's (0,0) lands at (2.25,5.5) and (0.3,1) at
    // (5.25,15.5). With spacing 1, B starts at 2.25 + 6 + 1. The float arguments are y first, then
    // x.
    m_Conv.StrokeTextToPolylines("AB", polylines, 5.5f, 2.25f);
    ASSERT_EQ(polylines.size(), 4u);
    EXPECT_EQ(polylines[0]->ID(), 7);
    EXPECT_EQ(polylines[1]->ID(), -1);
    ExpectPoint(Points(*polylines[1])[0], 2.25, 5.5);
    ExpectPoint(Points(*polylines[1])[1], 5.25, 15.5);
    ExpectPoint(Points(*polylines[2])[0], 2.25 + 7, 5.5);

    m_Conv.SetStrokeFontIndex(9);
    // An empty string with an unregistered font adds nothing and does not throw.
    m_Conv.StrokeTextToPolylines("", polylines, 0, 0);
    EXPECT_EQ(polylines.size(), 4u);
}

TEST_F(StrokeText, PreviewDrawsStrokesAndMarksEveryPointAfterTheFirst)
{
    TRecordingCanvas canvas;
    // The preview maps font units as (100x, 110 - 100y), so A's (0.3,1) becomes (30,10). After the
    // polyline, each point except the first gets its own pen colour call and a frame from x-2,y-2
    // to x+1,y+1.
    m_Conv.PaintStrokeGlyph(canvas, 'A');
    const std::vector<std::string> expected = {"pen width 1",    "pen color 255",         "polyline 0,110 30,10 60,110",
                                               "pen color 65280", "frame 28,8-31,11",     "pen color 65280",
                                               "frame 58,108-61,111"};
    EXPECT_EQ(canvas.Calls, expected);

    TRecordingCanvas missing;
    m_Conv.PaintStrokeGlyph(missing, 'z');
    m_Conv.SetStrokeFontIndex(9);
    m_Conv.PaintStrokeGlyph(missing, 'A');
    // A missing glyph and an unregistered font both draw nothing, not even the pen setup.
    EXPECT_TRUE(missing.Calls.empty());
}

// ------------------------------------------------------------ the font list

TEST(StrokeFontList, RegistersTheFolderFontsInNameOrderFromOne)
{
    CADSysClearFontRegistry();
    TTempDir dir;
    // Fonts are looked up in the SFonts folder under the given path.
    const std::filesystem::path fonts = dir.Path() / "SFonts";
    std::filesystem::create_directories(fonts / "e.fnd"); // a folder, not a font
    const auto font = [](int32_t code) {
        TBytes b;
        AddChar(b, code, {{{0, 0}, {1, 1}}});
        return b.I32(-1).Data();
    };
    WriteFileBytes((fonts / "B.FND").string(), font('b'));
    WriteFileBytes((fonts / "a.fnd").string(), font('a'));
    WriteFileBytes((fonts / "c.fnd").string(), TBytes().I32('c').I32(1).Data()); // ends inside a record
    WriteFileBytes((fonts / "d.fndx").string(), font('d'));
    WriteFileBytes((fonts / "d.txt").string(), font('d'));
    WriteFileBytes((fonts / "f.fnd").string(), font('f'));

    TTesto2Container conv;
    // Only .fnd names count, compared without regard to case (B.FND is taken; d.fndx and d.txt are
    // not). They also sort without regard to case: a, B, c. Item k goes to registry slot k + 1.
    const TStrokeFontList list = conv.FillStrokeFontList(dir.Path().string());
    // Item k is font k + 1, read or not: the damaged file and the folder
    // keep their places, with empty slots.
    EXPECT_EQ(list.Names, (std::vector<std::string>{"a", "B", "c", "e", "f"}));
    EXPECT_EQ(list.Readable, (std::vector<bool>{true, true, false, false, true}));
    // Text names the first readable font, here a, and its slot 1 becomes the current font.
    EXPECT_EQ(list.Text, "a");
    // The damaged file and the folder named like a font are both said, in
    // name order, each with its reason.
    ASSERT_EQ(list.Errors.size(), 2u);
    EXPECT_EQ(list.Errors[0].rfind("c.fnd: ", 0), 0u) << list.Errors[0];
    EXPECT_GT(list.Errors[0].size(), 7u);
    EXPECT_EQ(list.Errors[1].rfind("e.fnd: ", 0), 0u) << list.Errors[1];
    EXPECT_GT(list.Errors[1].size(), 7u);
    EXPECT_EQ(conv.StrokeFontIndex(), 1);
    EXPECT_TRUE(CADSysFindFontByIndex(1)->GetChar('a'));
    EXPECT_TRUE(CADSysFindFontByIndex(2)->GetChar('b'));
    EXPECT_THROW(CADSysFindFontByIndex(3), ECADObjClassNotFound);
    EXPECT_THROW(CADSysFindFontByIndex(4), ECADObjClassNotFound);
    EXPECT_TRUE(CADSysFindFontByIndex(5)->GetChar('f'));
    EXPECT_THROW(CADSysFindFontByIndex(6), ECADObjClassNotFound);

    // A second fill keeps the registered fonts instead of failing on them.
    TTesto2Container again;
    // A second fill over slots that already hold these fonts returns the same list.
    EXPECT_EQ(again.FillStrokeFontList(dir.Path().string()).Names, list.Names);

    // The first fonts unreadable: the first one that reads is the current
    // font; none at all leaves the default font.
    CADSysClearFontRegistry();
    std::filesystem::remove(fonts / "a.fnd");
    std::filesystem::remove(fonts / "B.FND");
    // c and e still fail, so f, now item 3, is the first readable font and becomes current.
    const TStrokeFontList later = conv.FillStrokeFontList(dir.Path().string());
    EXPECT_EQ(later.Names, (std::vector<std::string>{"c", "e", "f"}));
    EXPECT_EQ(later.Text, "f");
    EXPECT_EQ(conv.StrokeFontIndex(), 3);
    CADSysClearFontRegistry();
    std::filesystem::remove(fonts / "f.fnd");
    const TStrokeFontList none = conv.FillStrokeFontList(dir.Path().string());
    EXPECT_EQ(none.Readable, (std::vector<bool>{false, false}));
    EXPECT_TRUE(none.Text.empty());
    // With no font readable, the index falls back to 0.
    EXPECT_EQ(conv.StrokeFontIndex(), 0);
    CADSysClearFontRegistry();
}

TEST(StrokeFontList, NoFontFilesKeepTheDefaultFont)
{
    CADSysClearFontRegistry();
    TTempDir dir;
    TTesto2Container conv;
    conv.SetStrokeFontIndex(4);
    // A missing SFonts folder is not an error: the list is empty and the index set earlier, 4, is
    // reset to 0.
    const TStrokeFontList list = conv.FillStrokeFontList(dir.Path().string());
    EXPECT_TRUE(list.Names.empty());
    EXPECT_TRUE(list.Text.empty());
    EXPECT_TRUE(list.Errors.empty());
    EXPECT_EQ(conv.StrokeFontIndex(), 0);
}

TEST(StrokeFontList, GeneratedFontsRegisterWithoutErrors)
{
    CADSysClearFontRegistry();
    std::vector<std::string> expected;
    // Every .fnd file shipped in the data folder must register cleanly, listed by stem in sorted
    // order.
    for (const auto& entry : std::filesystem::directory_iterator(KB_DATA_DIR "/SFonts"))
        if (entry.path().extension() == ".fnd")
            expected.push_back(entry.path().stem().string());
    std::sort(expected.begin(), expected.end());
    ASSERT_FALSE(expected.empty());

    TTesto2Container conv;
    const TStrokeFontList list = conv.FillStrokeFontList(KB_DATA_DIR);
    EXPECT_TRUE(list.Errors.empty());
    EXPECT_EQ(list.Names, expected);
    // The converter then draws AB with the font made current, giving more than two polylines.
    EXPECT_GT(PolylinePoints(*conv.StrokeTextToContainer({"AB"})).size(), 2u);
    CADSysClearFontRegistry();
}

}  // namespace testo2_container_test
