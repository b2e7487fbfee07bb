// A shape's lengths with units: converted to user units at 96 px per inch
// before the page maps them, percentages of the page, and the lengths the
// import cannot resolve said left out.

#include "core/entities/Cerchio2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "io/svg/SvgImport.h"
#include "io/svg/SvgParser.h"
#include "io/svg/SvgPathRenderer.h"
#include "tests/io/SvgTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace svg_length_test {

using namespace kbtest;

namespace {

struct TLengthRun {
    TQV_01Cmp2D Document;
    std::vector<TObject2D*> Objects;
    std::string LeftOut;
};

// The document with the root's attributes and body, read as File/Open
// reads it into a drawing of the given unit (from a file, or from memory).
void Read(TLengthRun& run, const std::string& root, const std::string& body, double unitsPerMm = 1.0,
          bool fromFile = false)
{
    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.set_units_per_mm(unitsPerMm);
    if (fromFile) {
        TTempDir dir;
        WriteFileText(dir.File("lengths.svg"), document);
        parser.parse(dir.File("lengths.svg"));
    } else {
        parser.parse_buffer(document);
    }
    ImportSvgPaths(run.Document, renderer);
    run.Objects = DocumentObjects(run.Document);
    run.LeftOut = parser.left_out().list();
}

// The place and size of what came in, in drawing units: a polyline's box,
// or a circle's centre and radius (then Box is the centre, W the radius).
struct TPlace {
    double X1, Y1, X2, Y2;
};

TPlace PlaceOf(TObject2D* object)
{
    if (auto* circle = dynamic_cast<TCerchio2D*>(object)) {
        TPoint2D centre;
        double radius = 0;
        circle->GetCircle(centre, radius);
        return {centre.X, centre.Y, radius, 0};
    }
    const TRect2D box = object->Box();
    return {box.FirstEdge.X, box.FirstEdge.Y, box.SecondEdge.X, box.SecondEdge.Y};
}

void ExpectPlace(const TPlace& actual, const TPlace& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.X1, expected.X1, tolerance);
    EXPECT_NEAR(actual.Y1, expected.Y1, tolerance);
    EXPECT_NEAR(actual.X2, expected.X2, tolerance);
    EXPECT_NEAR(actual.Y2, expected.Y2, tolerance);
}

constexpr const char* UnresolvedKind = "shape with a length in em, ex or an unknown unit";

} // namespace

TEST(SvgLength, PagesOfOneHundredMillimetresByHand)
{
    // The cases as a user meets them, worked out by hand: a 100 x 100 mm
    // page without a viewBox has user units of 1 px (25.4 / 96 mm); with a
    // viewBox of 100 user units a user unit is 1 mm, and 10 mm are
    // 10 * 96 / 25.4 = 37.795... user units.
    const std::string page = R"(width="100mm" height="100mm")";
    const std::string box = page + R"( viewBox="0 0 100 100")";
    const struct {
        std::string Root;
        const char* Body;
        TPlace Expected;
    } cases[] = {
        {page, R"(<rect x="10mm" y="30mm" width="20mm" height="5mm"/>)", {10, -35, 30, -30}},
        {page, R"(<circle cx="50mm" cy="40mm" r="10mm"/>)", {50, -40, 10, 0}},
        {page, R"(<line x1="0" y1="0" x2="1in" y2="0"/>)", {0, 0, 25.4, 0}},
        {page, R"(<rect width="144pt" height="72pt"/>)", {0, -25.4, 50.8, 0}},
        {page, R"(<rect width="100%" height="50%"/>)", {0, -50, 100, 0}},
        {box, R"(<rect x="10mm" y="0" width="20mm" height="1"/>)", {37.795275590551, -1, 113.385826771654, 0}},
        {box, R"(<rect width="100%" height="25%"/>)", {0, -25, 100, 0}},
        {box, R"(<circle r="10%"/>)", {0, 0, 10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Root + " " + c.Body);
        TLengthRun run;
        Read(run, c.Root, c.Body, 1.0, true);
        ASSERT_EQ(run.Objects.size(), 1u);
        ExpectPlace(PlaceOf(run.Objects[0]), c.Expected, 1e-9);
        EXPECT_EQ(run.LeftOut, "");
    }
}

TEST(SvgLength, EachUnitOnEachAttributeIsConvertedBeforeThePageMapsIt)
{
    // Pages, each with the drawing units per user unit and the page in user
    // units (which percentages refer to), from the declared size by hand.
    const double pxMm = 25.4 / 96;
    const struct {
        const char* Root;
        double UnitsPerMm;
        double Scale; // drawing units per user unit
        double W, H;  // page in user units
    } pages[] = {
        {R"(width="100mm" height="50mm")", 1, pxMm, 100 / pxMm, 50 / pxMm},
        {R"(width="100mm" height="50mm")", 1 / 25.4, 1 / 96.0, 100 / pxMm, 50 / pxMm},
        {R"(width="100mm" height="50mm" viewBox="0 0 100 50")", 1, 1, 100, 50},
        {R"(width="100mm" height="50mm" viewBox="0 0 100 50")", 1 / 25.4, 1 / 25.4, 100, 50},
        {R"(width="4in" height="2in" viewBox="0 0 400 200")", 1, 25.4 / 100, 400, 200},
        {R"(width="200" height="100")", 1, 1, 200, 100},
        {R"(viewBox="0 0 300 120")", 1, 1, 300, 120},
    };
    // User units per unit, by the units' definitions.
    const struct {
        const char* Unit;
        double Px;
    } units[] = {{"", 1}, {"px", 1}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96},
                 {"pt", 96.0 / 72}, {"pc", 16}, {"PT", 96.0 / 72}, {"%", 0}};
    // Each shape with plain values; one attribute at a time takes a unit.
    // Percentages: x, width, cx, x1, x2 of the page's width; y, height, cy,
    // y1, y2 of its height; r of sqrt((w^2 + h^2) / 2).
    enum TAxis { X, Y, R };
    const struct {
        const char* Shape;
        std::vector<std::pair<const char*, TAxis>> Attributes;
        std::vector<double> Values;
    } shapes[] = {
        {"rect", {{"x", X}, {"y", Y}, {"width", X}, {"height", Y}}, {3, 4, 20, 10}},
        {"circle", {{"cx", X}, {"cy", Y}, {"r", R}}, {30, 20, 5}},
        {"line", {{"x1", X}, {"y1", Y}, {"x2", X}, {"y2", Y}}, {2, 3, 40, 25}},
    };
    for (const auto& page : pages) {
        for (const auto& unit : units) {
            for (const auto& shape : shapes) {
                for (size_t a = 0; a < shape.Attributes.size(); ++a) {
                    // The file: attribute a with the unit.
                    std::string body = std::string("<") + shape.Shape;
                    std::vector<double> user = shape.Values;
                    for (size_t k = 0; k < shape.Attributes.size(); ++k) {
                        const auto [name, axis] = shape.Attributes[k];
                        body += std::string(" ") + name + "=\"" + std::to_string(shape.Values[k]);
                        if (k == a) {
                            body += unit.Unit;
                            const double percentBase = axis == X   ? page.W
                                                       : axis == Y ? page.H
                                                                   : std::sqrt((page.W * page.W + page.H * page.H) / 2);
                            user[k] *= std::string(unit.Unit) == "%" ? percentBase / 100 : unit.Px;
                        }
                        body += "\"";
                    }
                    body += "/>";
                    SCOPED_TRACE(testing::Message() << page.Root << " units per mm " << page.UnitsPerMm << ": " << body);
                    TLengthRun run;
                    Read(run, page.Root, body, page.UnitsPerMm);
                    ASSERT_EQ(run.Objects.size(), 1u);
                    EXPECT_EQ(run.LeftOut, "");
                    // Where it must land: user units times the page's scale,
                    // Y negated.
                    const double s = page.Scale;
                    TPlace expected{};
                    if (std::string(shape.Shape) == "rect")
                        expected = {user[0] * s, -(user[1] + user[3]) * s, (user[0] + user[2]) * s, -user[1] * s};
                    else if (std::string(shape.Shape) == "circle")
                        expected = {user[0] * s, -user[1] * s, user[2] * s, 0};
                    else
                        expected = {std::min(user[0], user[2]) * s, -std::max(user[1], user[3]) * s,
                                    std::max(user[0], user[2]) * s, -std::min(user[1], user[3]) * s};
                    ExpectPlace(PlaceOf(run.Objects[0]), expected, 1e-9);
                }
            }
        }
    }
}

TEST(SvgLength, LengthsThatCannotBeResolvedLeaveTheShapeOutAndSaySo)
{
    // Each length beside a shape read whole: the shape with it does not
    // come in at a wrong size, it is said left out.
    const std::string page = R"(width="100mm" height="50mm")";
    const struct {
        std::string Root;
        std::string Shape;
    } cases[] = {
        {page, R"(<rect x="1em" width="2" height="2"/>)"},
        {page, R"(<rect width="2ex" height="2"/>)"},
        {page, R"(<rect width="2" height="3Q"/>)"},
        {page, R"(<circle r="2vw"/>)"},
        {page, R"(<circle cx="5" cy="1 em" r="2"/>)"},
        {page, R"(<line x2="3rem"/>)"},
        {page, R"(<line y1="2foo" x2="3"/>)"},
        {page, R"(<line x2="wide"/>)"},
        {page, R"(<rect width="1.5.5" height="2"/>)"},
        // A percentage of a page with no size.
        {"", R"(<rect width="50%" height="2"/>)"},
        {R"(width="100mm")", R"(<line y2="50%"/>)"},
        {R"(width="100mm")", R"(<circle r="10%"/>)"},
        {R"(width="100%" height="100%")", R"(<line x2="50%"/>)"},
        // A blank size, as one that is no number.
        {page, R"(<rect width="2" height=""/>)"},
        {page, R"(<rect width="2" height="NaN"/>)"},
        {page, R"(<rect width=" " height="2"/>)"},
        {page, R"(<circle cx="3" r=""/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Root + " " + c.Shape);
        TLengthRun run;
        Read(run, c.Root, R"(<line x2="7"/>)" + c.Shape + R"(<g><rect x="1mm" width="1mm" height="1mm"/></g>)");
        ASSERT_EQ(run.Objects.size(), 2u);
        EXPECT_EQ(run.LeftOut, std::string("1 ") + UnresolvedKind);
    }
    // Blank positions are 0, as absent ones; hidden shapes are not said.
    TLengthRun run;
    Read(run, page,
         R"(<rect x="" y=" " width="2" height="2"/><line x2="1em" display="none"/>)"
         R"(<defs><circle r="1em"/></defs><g visibility="hidden"><rect width="1ex" height="1"/></g>)");
    ASSERT_EQ(run.Objects.size(), 1u);
    ExpectPlace(PlaceOf(run.Objects[0]), {0, -2 * 25.4 / 96, 2 * 25.4 / 96, 0});
    EXPECT_EQ(run.LeftOut, "");
}

TEST(SvgLength, NegativeSizesLeaveTheShapeOutAndSaySo)
{
    // SVG draws no rect, circle or ellipse with a negative width, height or
    // radius; each is said once, beside a line and a rectangle that come in.
    const std::string page = R"(width="100mm" height="50mm")";
    const char* negative[] = {
        R"(<circle r="-10mm"/>)",
        R"(<circle cx="5" r="-10"/>)",
        R"(<rect width="-10" height="5"/>)",
        R"(<rect width="5" height="-1mm"/>)",
        R"(<rect width="-1e-9" height="-5" rx="1"/>)",
        R"(<rect width="-3" height="0"/>)",
        R"(<ellipse rx="-2" ry="3"/>)",
        R"(<ellipse rx="2" ry="-3%"/>)",
        R"(<ellipse ry="-1"/>)",
    };
    for (const char* shape : negative) {
        SCOPED_TRACE(shape);
        TLengthRun run;
        Read(run, page, R"(<line x2="7"/>)" + std::string(shape) + R"(<g><rect x="1mm" width="1mm" height="1mm"/></g>)");
        ASSERT_EQ(run.Objects.size(), 2u);
        EXPECT_EQ(run.LeftOut, "1 shape with a negative width, height or radius");
    }
    // Silent: sizes of 0 draw nothing, an ellipse's missing radius takes the
    // other's, and a rect's negative corner radius is none (SVG draws it
    // sharp), as a rect's radius is where its other one is 0.
    const struct {
        const char* Body;
        size_t Objects;
        const char* LeftOut;
    } drawn[] = {
        {R"(<circle r="0"/><circle r="-0"/><rect width="0" height="-0"/>)", 0, ""},
        {R"(<ellipse rx="0" ry="4"/><ellipse rx="3mm" ry="0mm"/><ellipse/><ellipse rx="auto"/>)", 0, ""},
        {R"(<ellipse rx="3"/><ellipse ry="2" rx="auto"/>)", 0, "2 ellipse"},
        {R"(<rect width="4" height="2" rx="-1"/><rect width="4" height="2" rx="-1" ry="-2"/>)", 2, ""},
        {R"(<rect width="4" height="2" rx="-1" ry="0.5"/>)", 1, "1 rect with corner radii"},
    };
    for (const auto& c : drawn) {
        SCOPED_TRACE(c.Body);
        TLengthRun run;
        Read(run, "", c.Body);
        ASSERT_EQ(run.Objects.size(), c.Objects);
        for (TObject2D* rect : run.Objects)
            ExpectPlace(PlaceOf(rect), {0, -2, 4, 0});
        EXPECT_EQ(run.LeftOut, c.LeftOut);
    }
}

TEST(SvgLength, FilesWithoutUnitsComeInAsBefore)
{
    // Plain numbers are user units, as they always were: the stored
    // vertices are the file's numbers.
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.parse_buffer(SvgDocument(R"(<rect x="1.5" y="-2" width="3e1" height="4"/>)"
                                    R"(<line x1="+1" y1=".5" x2="-3" y2="4E-1"/><circle cx="1" cy="2" r="0.5"/>)"));
    const std::vector<TSvgVertex> expected = {
        {path_cmd_move_to, 1.5, -2},
        {path_cmd_line_to, 31.5, -2},
        {path_cmd_line_to, 31.5, 2},
        {path_cmd_line_to, 1.5, 2},
        {path_cmd_end_poly | path_flags_close, 0, 0},
        {path_cmd_stop, 0, 0},
        {path_cmd_move_to, 1, 0.5},
        {path_cmd_line_to, -3, 0.4},
        {path_cmd_stop, 0, 0},
        {path_cmd_move_to, 1.5, 2.5},
        {path_cmd_circle, 1, 2},
        {path_cmd_circle, 0.5, 2},
        {path_cmd_end_poly | path_flags_close, 0, 0},
    };
    EXPECT_EQ(StoredVertices(renderer.storage()), expected);
    EXPECT_EQ(parser.left_out().list(), "");
}

} // namespace svg_length_test
