// The size an SVG declares: the outermost svg element's width, height,
// viewBox and preserveAspectRatio map user units to drawing units; and the
// drawable elements the parser leaves out, counted by kind.

#include "core/model/QV_01Cmp2D.h"
#include "io/svg/SvgException.h"
#include "io/svg/SvgImport.h"
#include "io/svg/SvgParser.h"
#include "io/svg/SvgPathRenderer.h"
#include "io/svg/SvgViewport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace svg_viewport_test {

namespace {

constexpr double Px = 25.4 / 96; // millimetres per px
constexpr double Pt = 25.4 / 72;

// The document with the root's attributes and a line from (x1, y1) to
// (x2, y2) in user units; returns the renderer's first shape's transform.
agg::trans_affine RootMapping(const std::string& rootAttributes, double unitsPerMm = 1.0)
{
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.set_units_per_mm(unitsPerMm);
    parser.parse_buffer("<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes +
                        "><g><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></g></svg>");
    EXPECT_EQ(renderer.attribute_count(), 1u);
    return renderer.attribute(0).Transform;
}

std::pair<double, double> Map(const agg::trans_affine& t, double x, double y)
{
    t.transform(&x, &y);
    return {x, y};
}

} // namespace

TEST(SvgViewport, DeclaredSizesMapUserUnitsToDrawingUnits)
{
    // Two user points and where they must land, in millimetres (or inches),
    // from the page's declared size read by hand.
    const struct {
        const char* Root;
        double UnitsPerMm;
        double Ux, Uy, X, Y;
        double U2x, U2y, X2, Y2;
    } cases[] = {
        // No viewBox: a page with units has user units of 1 px.
        {R"(width="378px" height="189px")", 1, 0, 0, 0, 0, 378, 189, 378 * Px, 189 * Px},
        {R"(width="144pt" height="72pt")", 1, 0, 0, 0, 0, 192, 96, 144 * Pt, 72 * Pt},
        {R"(width="2in" height="1in")", 1, 0, 0, 0, 0, 192, 96, 50.8, 25.4},
        {R"(width="100mm" height="50mm")", 1, 0, 0, 0, 0, 96, 48, 25.4, 12.7},
        // A unitless page, with or without a viewBox, keeps a unit a unit.
        {R"(width="200" height="100")", 1, 0, 0, 0, 0, 50, 20, 50, 20},
        {R"(width="200" height="100" viewBox="0 0 100 50")", 1, 0, 0, 0, 0, 100, 50, 200, 100},
        {R"(viewBox="10 10 100 50")", 1, 10, 10, 10, 10, 110, 60, 110, 60},
        {R"(width="100%" height="100%" viewBox="0 0 10 10")", 1, 0, 0, 0, 0, 10, 10, 10, 10},
        // A viewBox maps onto the declared size.
        {R"(width="210mm" height="297mm" viewBox="0 0 793.7007874015748 1122.5196850393702")", 1, 0, 0, 0, 0,
         793.7007874015748, 1122.5196850393702, 210, 297},
        {R"(width="4in" height="2in" viewBox="0 0 4 2")", 1, 0, 0, 0, 0, 4, 2, 101.6, 50.8},
        {R"(width="10cm" height="5cm" viewBox="-10 -5 100 50")", 1, -10, -5, 0, 0, 90, 45, 100, 50},
        {R"(width="6pc" height="6pc" viewBox="0 0 1 1")", 1, 0, 0, 0, 0, 1, 1, 25.4, 25.4},
        {R"(width=" 100MM " height="50mm" viewBox="0,0,50,25")", 1, 0, 0, 0, 0, 50, 25, 100, 50},
        // One side: the other by the viewBox's aspect ratio.
        {R"(width="100mm" viewBox="0 0 50 25")", 1, 0, 0, 0, 0, 50, 25, 100, 50},
        // Beside a unit, a plain number is in px.
        {R"(width="96" height="1in" viewBox="0 0 1 1" preserveAspectRatio="none")", 1, 0, 0, 0, 0, 1, 1, 25.4,
         25.4},
        // Inches as drawing units.
        {R"(width="254mm" height="127mm" viewBox="0 0 100 50")", 1 / 25.4, 0, 0, 0, 0, 100, 50, 10, 5},
        {R"(width="96px" height="96px")", 1 / 25.4, 0, 0, 0, 0, 96, 48, 1, 0.5},
        // Sizes that are not lengths, and damaged viewBoxes, are no size.
        {R"(width="10em" height="5em" viewBox="0 0 1 1")", 1, 0, 0, 0, 0, 1, 1, 1, 1},
        {R"(width="-5mm" height="0" viewBox="0 0 1 1")", 1, 0, 0, 0, 0, 1, 1, 1, 1},
        {R"(width="20" height="10" viewBox="0 0 0 5")", 1, 0, 0, 0, 0, 3, 4, 3, 4},
        {R"(width="20" height="10" viewBox="0 0 5")", 1, 0, 0, 0, 0, 3, 4, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Root);
        const agg::trans_affine t = RootMapping(c.Root, c.UnitsPerMm);
        const auto [x1, y1] = Map(t, c.Ux, c.Uy);
        const auto [x2, y2] = Map(t, c.U2x, c.U2y);
        EXPECT_NEAR(x1, c.X, 1e-9);
        EXPECT_NEAR(y1, c.Y, 1e-9);
        EXPECT_NEAR(x2, c.X2, 1e-9);
        EXPECT_NEAR(y2, c.Y2, 1e-9);
    }
}

TEST(SvgViewport, EachUnitsLengthShowsThroughAViewBox)
{
    // Each page is one inch by two, written in its own unit, over a viewBox
    // of 10 x 20: a user unit is a tenth of an inch on both sides. Inch
    // lengths by the units' definitions: 25.4 mm, 72 pt, 6 pc (12 pt each),
    // 96 px.
    const char* const roots[] = {
        R"(width="72pt" height="144pt")",
        R"(width="6pc" height="12pc")",
        R"(width="96px" height="192px")",
        R"(width="1in" height="2in")",
        R"(width="2.54cm" height="5.08cm")",
        R"(width="25.4mm" height="50.8mm")",
        R"(width="72PT" height="2in")",
    };
    for (const char* root : roots) {
        for (const double unitsPerMm : {1.0, 1 / 25.4}) {
            SCOPED_TRACE(testing::Message() << root << " units per mm " << unitsPerMm);
            const agg::trans_affine t = RootMapping(std::string(root) + R"( viewBox="0 0 10 20")", unitsPerMm);
            const auto [x, y] = Map(t, 10, 20);
            EXPECT_NEAR(x, 25.4 * unitsPerMm, 1e-9);
            EXPECT_NEAR(y, 50.8 * unitsPerMm, 1e-9);
            // Stretched, the sides show their units apart.
            const agg::trans_affine none =
                RootMapping(std::string(root) + R"( viewBox="0 0 1 1" preserveAspectRatio="none")", unitsPerMm);
            const auto [nx, ny] = Map(none, 1, 1);
            EXPECT_NEAR(nx, 25.4 * unitsPerMm, 1e-9);
            EXPECT_NEAR(ny, 50.8 * unitsPerMm, 1e-9);
        }
    }
}

TEST(SvgViewport, PreserveAspectRatioPlacesTheViewBoxInThePage)
{
    // A square viewBox of 100 on a page of 200 x 100 mm: meet draws it 100
    // mm wide, moved right by 0, 50 or 100; slice 200 mm wide, moved up by
    // 0, 50 or 100; none stretches it.
    const char* const names[3] = {"Min", "Mid", "Max"};
    for (int ax = 0; ax < 3; ++ax) {
        for (int ay = 0; ay < 3; ++ay) {
            for (const bool slice : {false, true}) {
                const std::string value = std::string("x") + names[ax] + "Y" + names[ay] + (slice ? " slice" : "");
                SCOPED_TRACE(value);
                const agg::trans_affine t = RootMapping(
                    R"(width="200mm" height="100mm" viewBox="0 0 100 100" preserveAspectRatio=")" + value + "\"");
                const double side = slice ? 200 : 100;
                const double left = slice ? 0 : 50.0 * ax;
                const double top = slice ? -50.0 * ay : 0;
                const auto [x0, y0] = Map(t, 0, 0);
                const auto [x1, y1] = Map(t, 100, 100);
                EXPECT_NEAR(x0, left, 1e-9);
                EXPECT_NEAR(y0, top, 1e-9);
                EXPECT_NEAR(x1, left + side, 1e-9);
                EXPECT_NEAR(y1, top + side, 1e-9);
            }
        }
    }
    for (const char* value : {"none", "defer none"}) {
        SCOPED_TRACE(value);
        const agg::trans_affine t = RootMapping(
            std::string(R"(width="200mm" height="100mm" viewBox="0 0 100 100" preserveAspectRatio=")") + value + "\"");
        const auto [x1, y1] = Map(t, 100, 100);
        EXPECT_NEAR(x1, 200, 1e-9);
        EXPECT_NEAR(y1, 100, 1e-9);
    }
    // The default, and values that are no alignment, are xMidYMid meet.
    for (const char* root : {"", R"( preserveAspectRatio="xMidYMax nonsense")", R"( preserveAspectRatio="xMed")"}) {
        SCOPED_TRACE(root);
        const agg::trans_affine t = RootMapping(std::string(R"(width="200mm" height="100mm" viewBox="0 0 100 100")") + root);
        const auto [x0, y0] = Map(t, 0, 0);
        EXPECT_NEAR(x0, 50, 1e-9);
        EXPECT_NEAR(y0, 0, 1e-9);
    }
}

TEST(SvgViewport, NothingIsClippedOnImport)
{
    // Slice fills the 200 x 100 mm page with the square viewBox (scale 2,
    // 50 user units cut off above and below by a viewer): a line across
    // the viewBox and far beyond it comes in whole, its ends mapped.
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.parse_buffer(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" )"
                        R"(viewBox="0 0 100 100" preserveAspectRatio="xMidYMid slice">)"
                        R"(<line x1="-50" y1="-50" x2="150" y2="150"/></svg>)");
    TQV_01Cmp2D document;
    ImportSvgPaths(document, renderer);
    ASSERT_EQ(document.ObjectsCount(), 1);
    const TRect2D bounds = *document.GetDrawingBounds();
    // x = 2 u, y = 2 u - 50 in the page, then Y negated by the import.
    EXPECT_NEAR(bounds.FirstEdge.X, -100, 1e-9);
    EXPECT_NEAR(bounds.SecondEdge.X, 300, 1e-9);
    EXPECT_NEAR(bounds.FirstEdge.Y, -250, 1e-9);
    EXPECT_NEAR(bounds.SecondEdge.Y, 150, 1e-9);
}

TEST(SvgViewport, OnlyTheOutermostSvgMapsAndItsGroupsComposeWithIt)
{
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.parse_buffer(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="10mm" viewBox="0 0 2 1">)"
                        R"svg(<g transform="translate(1 0)"><line x2="1"/></g>)svg"
                        R"(<svg width="1mm" height="1mm" viewBox="0 0 100 100"><line x2="1"/></svg><line x2="1"/>)"
                        "</svg><!-- after -->");
    // The nested svg's line is left out and said; the line after it maps
    // as the outermost svg says.
    ASSERT_EQ(renderer.attribute_count(), 2u);
    EXPECT_EQ(parser.left_out().list(), "1 nested svg");
    // The group's translation in user units, then the page's scale of 10.
    EXPECT_NEAR(Map(renderer.attribute(0).Transform, 1, 0).first, 20, 1e-12);
    EXPECT_NEAR(Map(renderer.attribute(1).Transform, 1, 0).first, 10, 1e-12);
}

TEST(SvgViewport, LeftOutDrawableElementsAreCountedByKind)
{
    const std::string ns = R"( xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")";
    const struct {
        const char* Name;
        std::string Body;
        unsigned Ellipses, Uses, Images, Texts, RoundedRects;
        unsigned Shapes;
    } cases[] = {
        {"read whole",
         R"(<title>t</title><desc>d</desc><metadata><rdf:RDF xmlns:rdf="r"><ellipse/></rdf:RDF></metadata>)"
         R"(<style>rect{}</style><defs><ellipse/><rect width="1" height="1" rx="1"/></defs>)"
         R"(<path d="M0 0 L1 1"/><rect width="2" height="1"/><circle r="1"/><line x2="1"/>)"
         R"(<polyline points="0 0 1 1"/><polygon points="0 0 1 1 1 0"/>)",
         0, 0, 0, 0, 0, 6},
        {"left out",
         R"(<ellipse rx="1" ry="2"/><g><ellipse rx="1"/></g><use xlink:href="#a"/><image width="1" height="1"/>)"
         R"(<text>a<tspan>b</tspan></text><rect width="2" height="1" rx="0.5"/><rect width="2" height="1" ry="1"/>)",
         2, 1, 1, 1, 2, 2},
        {"zero radii and sizes", R"(<rect width="2" height="1" rx="0"/><rect width="0" height="1" rx="1"/>)", 0, 0, 0,
         0, 0, 2},
        {"other namespaces",
         R"(<sodipodi:namedview xmlns:sodipodi="s"/><inkscape:ellipse xmlns:inkscape="i"/>)"
         R"(<foreignObject><div xmlns="http://www.w3.org/1999/xhtml"><text/><image/></div></foreignObject>)",
         0, 0, 0, 0, 0, 0},
        {"symbol", R"(<symbol id="s"><rect width="1" height="1"/><ellipse/></symbol><use href="#s"/>)", 0, 1, 0, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        path_renderer renderer;
        svg_parser parser(renderer);
        parser.parse_buffer("<svg" + ns + ">" + c.Body + "</svg>");
        const svg_left_out& out = parser.left_out();
        EXPECT_EQ(out.Counts[svg_left_out::ellipse], c.Ellipses);
        EXPECT_EQ(out.Counts[svg_left_out::use], c.Uses);
        EXPECT_EQ(out.Counts[svg_left_out::image], c.Images);
        EXPECT_EQ(out.Counts[svg_left_out::text], c.Texts);
        EXPECT_EQ(out.Counts[svg_left_out::rounded_rect], c.RoundedRects);
        EXPECT_EQ(out.Counts[svg_left_out::nested_svg], 0u);
        EXPECT_EQ(out.total(), c.Ellipses + c.Uses + c.Images + c.Texts + c.RoundedRects);
        EXPECT_EQ(renderer.attribute_count(), c.Shapes);
    }
    svg_left_out some;
    some.Counts[svg_left_out::ellipse] = 2;
    some.Counts[svg_left_out::rounded_rect] = 1;
    some.Counts[svg_left_out::nested_svg] = 3;
    EXPECT_EQ(some.list(), "2 ellipse, 1 rect with corner radii, 3 nested svg");
    EXPECT_EQ(some.total(), 6u);
    EXPECT_EQ(svg_left_out{}.list(), "");
}

TEST(SvgViewport, ALongAttributeAcrossBlocksAndDamageAfterItReadAsBefore)
{
    // A path far longer than the first block, then a damaged tag: the
    // path is stored whole and the error names its line; from a file as
    // from memory.
    std::string d = "M0 0";
    for (int i = 1; i <= 40000; ++i)
        d += " L" + std::to_string(i) + " " + std::to_string(i % 7);
    const std::string document =
        "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<path d=\"" + d + "\"/>\n<line x2=\"1\"/>\n<g></h></svg>";
    kbtest::TTempDir dir;
    kbtest::WriteFileText(dir.File("long.svg"), document);
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        path_renderer renderer;
        svg_parser parser(renderer);
        try {
            if (fromFile)
                parser.parse(dir.File("long.svg"));
            else
                parser.parse_buffer(document);
            ADD_FAILURE() << "no error";
        } catch (const Esvg_exception& e) {
            EXPECT_EQ(std::string(e.what()), "mismatched tag at line 4\r");
        }
        ASSERT_EQ(renderer.attribute_count(), 2u);
        const unsigned first = renderer.attribute(0).Index;
        ASSERT_GE(renderer.attribute(1).Index, first + 40001u);
        double x = 0, y = 0;
        renderer.storage().vertex(first + 40000, &x, &y);
        EXPECT_EQ(x, 40000);
        EXPECT_EQ(y, 40000 % 7);
    }
    // Files that end at a block's end, or just before or after it, are
    // read whole.
    for (const size_t size : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{3} << 16}) {
        SCOPED_TRACE(size);
        std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><line x2=\"3\"/><!--";
        const std::string end = "--><line x2=\"5\"/></svg>";
        text += std::string(size - text.size() - end.size(), 'c') + end;
        ASSERT_EQ(text.size(), size);
        kbtest::WriteFileText(dir.File("edge.svg"), text);
        path_renderer renderer;
        svg_parser parser(renderer);
        parser.parse(dir.File("edge.svg"));
        ASSERT_EQ(renderer.attribute_count(), 2u);
        double x = 0, y = 0;
        renderer.storage().vertex(renderer.attribute(1).Index + 1, &x, &y);
        EXPECT_EQ(x, 5);
    }
}

} // namespace svg_viewport_test
