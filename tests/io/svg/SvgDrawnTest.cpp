// What an SVG file draws comes in, and nothing else: containers that hold
// shapes for later use, display and visibility, the alternatives of a
// switch, links and switches as groups, nested svg elements said to be
// left out.

#include "core/model/QV_01Cmp2D.h"
#include "io/svg/SvgImport.h"
#include "io/svg/SvgParser.h"
#include "io/svg/SvgPathRenderer.h"
#include "tests/io/SvgTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace svg_drawn_test {

using namespace kbtest;

namespace {

struct TDrawnRun {
    TQV_01Cmp2D Document;
    std::vector<TObject2D*> Objects;
    svg_left_out LeftOut;
};

// Parses the document and imports it as File/Open does.
void Read(TDrawnRun& run, const std::string& document)
{
    path_renderer renderer;
    svg_parser parser(renderer);
    parser.parse_buffer(document);
    ImportSvgPaths(run.Document, renderer);
    run.LeftOut = parser.left_out();
    run.Objects = DocumentObjects(run.Document);
}

// A mark: a short line at x = k, and the mark an imported object is.
std::string Mark(int k, const std::string& attributes = "")
{
    return "<line x1=\"" + std::to_string(k) + "\" x2=\"" + std::to_string(k) + ".5\" " + attributes + "/>";
}

double MarkOf(const TObject2D* object) { return object->Box().FirstEdge.X; }

} // namespace

TEST(SvgDrawn, OnlyWhatTheFileDrawsIsReadOrSaidLeftOut)
{
    // Shapes of every kind read, and one of each kind left out, in a
    // container: none of them is drawn by the file.
    const std::string all = Mark(90) + R"(<rect x="91" width="300" height="300"/><circle cx="92" r="150"/>)"
                                       R"(<path d="M93 0 L400 300"/><polyline points="94 0 300 300"/>)"
                                       R"(<polygon points="95 0 300 300 0 300"/><g>)" +
                            Mark(96) + R"(</g><ellipse rx="5" ry="2"/><use href="#x"/><image width="1" height="1"/>)"
                                       R"(<text>t</text><rect width="2" height="1" rx="1"/>)";
    const struct {
        const char* Name;
        std::string Body;
        std::vector<double> Marks;
        const char* LeftOut;
    } cases[] = {
        // Containers of shapes for later use.
        {"defs", "<defs>" + all + "</defs>" + Mark(1), {1}, ""},
        {"symbol", "<symbol id=\"s\">" + all + "</symbol>" + Mark(1), {1}, ""},
        {"clipPath", "<clipPath id=\"c\">" + all + "</clipPath>" + Mark(1), {1}, ""},
        {"mask", "<mask id=\"m\">" + all + "</mask>" + Mark(1), {1}, ""},
        {"pattern", "<pattern id=\"p\" width=\"10\" height=\"10\">" + all + "</pattern>" + Mark(1), {1}, ""},
        {"marker", "<marker id=\"k\">" + all + "</marker>" + Mark(1), {1}, ""},
        {"nested in a group", "<g><defs><g>" + all + "</g></defs></g>" + Mark(1), {1}, ""},
        // A use of them stays left out and said.
        {"use of defs", "<defs><g id=\"d\">" + Mark(2) + "</g></defs><use href=\"#d\" x=\"5\"/>", {}, "1 use"},
        // display: none hides the element and all it holds.
        {"display none", Mark(1, "display=\"none\"") + Mark(2), {2}, ""},
        {"display none in style", Mark(1, "style=\"fill:red; display : none\"") + Mark(2), {2}, ""},
        {"display any case, important", Mark(1, "style=\"display:NONE !important\"") + Mark(2, "display=\" None \""),
         {}, ""},
        {"display shown", Mark(1, "display=\"inline\"") + Mark(2, "display=\"block\"") + Mark(3, "display=\"inherit\""),
         {1, 2, 3}, ""},
        {"style wins over the attribute",
         Mark(1, "display=\"none\" style=\"display:inline\"") + Mark(2, "display=\"inline\" style=\"display:none\""),
         {1}, ""},
        {"group display none keeps visible children hidden",
         "<g display=\"none\">" + Mark(1) + Mark(2, "visibility=\"visible\" display=\"inline\"") +
             "<g style=\"display:inline\">" + Mark(3) + "</g><ellipse rx=\"1\" ry=\"2\"/></g>" + Mark(4),
         {4}, ""},
        // visibility: hidden and collapse hide, inherited; a child may be
        // visible again.
        {"visibility values",
         Mark(1, "visibility=\"hidden\"") + Mark(2, "visibility=\"collapse\"") + Mark(3, "visibility=\"visible\"") +
             Mark(4, "visibility=\"inherit\"") + Mark(5, "style=\"visibility:hidden\"") +
             Mark(6, "visibility=\"hidden\" style=\"visibility:visible\"") + Mark(7, "visibility=\"Collapse\""),
         {3, 4, 6}, ""},
        {"visible child in a hidden group",
         "<g visibility=\"hidden\">" + Mark(1) + Mark(2, "visibility=\"visible\"") + Mark(3, "visibility=\"inherit\"") +
             Mark(4, "visibility=\"nonsense\"") + "<g>" + Mark(5) + Mark(6, "style=\"visibility:visible\"") +
             "</g><g visibility=\"visible\">" + Mark(7) + "</g></g>" + Mark(8),
         {2, 6, 7, 8}, ""},
        {"hidden group in a visible one",
         "<g visibility=\"visible\"><g style=\"visibility:collapse\">" + Mark(1) + "</g>" + Mark(2) + "</g>", {2}, ""},
        // Hidden elements that are not read are not said to be left out;
        // visible ones are.
        {"left out only where drawn",
         R"(<ellipse rx="1" ry="1" display="none"/><use href="#a" visibility="hidden"/>)"
         R"(<g visibility="hidden"><text>a</text><image width="1" height="1" visibility="visible"/></g>)"
         R"(<g style="display:none"><rect width="2" height="1" rx="1"/></g>)",
         {}, "1 image"},
        // A switch draws its first child whose conditions hold.
        {"switch takes the first child",
         "<switch><title>t</title><desc>d</desc>" + Mark(1) + Mark(2) + "<g>" + Mark(3) + "</g></switch>" + Mark(4),
         {1, 4}, ""},
        {"switch passes an unsupported extension",
         "<switch><foreignObject requiredExtensions=\"http://ns.example/ext\">"
         "<p xmlns=\"http://www.w3.org/1999/xhtml\">x</p></foreignObject><g>" +
             Mark(1) + "</g>" + Mark(2) + "<ellipse rx=\"1\" ry=\"1\"/></switch>",
         {1}, ""},
        {"switch with languages and features",
         "<switch>" + Mark(1, "systemLanguage=\"de\"") + Mark(2, "systemLanguage=\"en\"") + "</switch><switch>" +
             Mark(3, "requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape\"") + Mark(4) + "</switch>",
         {1, 3}, ""},
        {"switch child taken but not displayed", "<switch>" + Mark(1, "display=\"none\"") + Mark(2) + "</switch>", {},
         ""},
        {"switch of left-out kinds", "<switch><ellipse rx=\"1\" ry=\"1\"/><text>a</text>" + Mark(1) + "</switch>", {},
         "1 ellipse"},
        {"extensions outside a switch", Mark(1, "requiredExtensions=\"\"") + Mark(2), {2}, ""},
        // A nested svg's content is left out: the svg counts once when it
        // holds something drawn.
        {"nested svg",
         "<svg x=\"10\" y=\"10\" width=\"10\" height=\"10\" viewBox=\"0 0 100 50\">" + Mark(1) + "<g>" + Mark(2) +
             "</g><ellipse rx=\"1\" ry=\"1\"/><svg>" + Mark(3) + "</svg></svg>" + Mark(4),
         {4}, "1 nested svg"},
        {"two nested svgs", "<svg>" + Mark(1) + "</svg><g><svg><text>a</text></svg></g>", {}, "2 nested svg"},
        {"nested svg drawing nothing",
         "<svg></svg><svg><defs>" + Mark(1) + "</defs><title>t</title></svg><svg display=\"none\">" + Mark(2) +
             "</svg><svg visibility=\"hidden\">" + Mark(3) + "</svg><defs><svg>" + Mark(4) + "</svg></defs>",
         {}, ""},
        {"visible content of a hidden nested svg", "<svg visibility=\"hidden\">" + Mark(1, "visibility=\"visible\"") +
                                                       "</svg>",
         {}, "1 nested svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawnRun run;
        Read(run, SvgDocument(c.Body));
        std::vector<double> marks;
        for (TObject2D* object : run.Objects)
            marks.push_back(MarkOf(object));
        EXPECT_EQ(marks, c.Marks);
        EXPECT_EQ(run.LeftOut.list(), c.LeftOut);
    }
}

TEST(SvgDrawn, MarkersAreSaidLeftOutAndTheirShapesComeIn)
{
    // Markers are not drawn: each marker-start, -mid or -end in force on a
    // path, line, polyline or polygon that names a marker counts, and the
    // shape itself comes in.
    const std::string defs = R"m(<defs><marker id="a"><path d="M0 0 L1 1"/></marker><g id="g"/></defs>)m";
    const struct {
        const char* Name;
        std::string Body;
        std::vector<double> Marks;
        const char* LeftOut;
    } cases[] = {
        {"each attribute on each shape",
         R"m(<path d="M1 0 L1.5 0" marker-end="url(#a)"/>)m" + Mark(2, R"m(marker-start="url(#a)")m") +
             R"m(<polyline points="3 0 3.5 0 3.5 1" marker-mid="url(#a)"/>)m"
             R"m(<polygon points="4 0 4.5 0 4.5 1" marker-end="url(#a)" marker-start="url(#a)"/>)m",
         {1, 2, 3, 4}, "5 marker"},
        {"style form", Mark(1, R"m(style="stroke:red; marker-end:url(#a)")m"), {1}, "1 marker"},
        // A line has no middle vertex: its marker-mid draws nothing.
        {"shorthand in the style", Mark(1, R"m(style="marker: url(#a)")m"), {1}, "2 marker"},
        {"shorthand on a polyline of three points",
         R"m(<polyline points="1 0 1.5 0 1.5 1" style="marker: url(#a)"/>)m", {1}, "3 marker"},
        {"shorthand, then one of them none", Mark(1, R"m(style="marker:url(#a);marker-mid:none")m"), {1}, "2 marker"},
        {"inherited from groups",
         R"m(<g marker-start="url(#a)">)m" + Mark(1) + R"m(<g style="marker-end: url('#a')">)m" + Mark(2) + "</g></g>",
         {1, 2}, "3 marker"},
        {"spellings",
         Mark(1, R"m(style="marker-end:URL( &quot;#a&quot; ) !important")m") + Mark(2, R"m(marker-end=" url(#a)")m"),
         {1, 2}, "2 marker"},
        {"defined after its use", Mark(1, R"m(marker-end="url(#b)")m") + R"m(<marker id="b"/>)m", {1}, "1 marker"},
        {"in another file", Mark(1, R"m(marker-end="url(arrows.svg#a)")m"), {1}, "1 marker"},
        // marker-mid where a shape has a vertex between its first and last:
        // a close or a second subpath makes one, a curve's controls do not.
        {"middle vertices",
         R"m(<g marker-mid="url(#a)"><path d="M1 0 L1.5 0 Z"/><path d="M2 0 L2.2 0 M2.4 0 L2.6 0"/>)m"
         R"m(<path d="M3 0 C3 1 4 1 4 0 S 5 -1 5 0"/><path d="M4 0 h0.5 a0.25 0.25 0 0 1 0.5 0"/>)m"
         R"m(<path d="M5 0 q1 1 2 0 t2 0"/><polygon points="6 0 6.5 0"/></g>)m",
         {1, 2, 2.4, 3, 4, 4.5, 5, 6}, "6 marker"},
        {"no middle vertex",
         R"m(<g marker-mid="url(#a)">)m" + Mark(1) +
             R"m(<path d="M2 0 L2.5 0"/><path d="M3 0 C3 1 4 1 4 0"/><path d="m4 0 a1 1 0 0 1 1 0"/>)m"
             R"m(<path d="M5 0 Q6 1 7 0"/><polyline points="6 0 6.5 0"/><polygon points="7 0"/></g>)m",
         {1, 2, 3, 4, 4, 5, 6}, ""},
        {"inherit in the style over none",
         R"m(<g marker-end="url(#a)">)m" + Mark(1, R"m(marker-end="none" style="marker-end:inherit")m") + "</g>", {1},
         "1 marker"},
        // Silent: no marker drawn.
        {"defined and never used", Mark(1), {1}, ""},
        {"none", Mark(1, R"m(marker-end="none")m") + Mark(2, R"m(style="marker:NONE")m"), {1, 2}, ""},
        {"none over the group's",
         R"m(<g marker-end="url(#a)" style="marker-start:url(#a)">)m" +
             Mark(1, R"m(marker-end="none" style="marker-start:none")m") +
             Mark(2, R"m(marker-end="url(#a)" style="marker-end:none; marker-start:initial")m") + "</g>",
         {1, 2}, ""},
        {"reference to no marker",
         Mark(1, R"m(marker-end="url(#missing)")m") + Mark(2, R"m(marker-start="url(#g)")m") +
             Mark(3, R"m(marker-mid="url()" marker-end="#a")m"),
         {1, 2, 3}, ""},
        {"shapes markers do not apply to",
         R"m(<rect x="1" width="0.5" height="0.5" marker-end="url(#a)"/>)m"
         R"m(<circle cx="2" r="0.5" marker-start="url(#a)"/>)m",
         {1, 1.5}, ""},
        {"the shorthand is no attribute", Mark(1, R"m(marker="url(#a)")m"), {1}, ""},
        {"not drawn",
         Mark(1, R"m(marker-end="url(#a)" display="none")m") + R"m(<g visibility="hidden" marker-end="url(#a)">)m" +
             Mark(2) + "</g><defs>" + Mark(3, R"m(marker-end="url(#a)")m") + "</defs>",
         {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawnRun run;
        Read(run, SvgDocument(defs + c.Body));
        // Arcs come in as arcs, whose boxes are those of their profiles; a
        // path that starts with one keeps its start point before it.
        ASSERT_EQ(run.Objects.size(), c.Marks.size());
        for (size_t i = 0; i < c.Marks.size(); ++i)
            EXPECT_NEAR(MarkOf(run.Objects[i]), c.Marks[i], 1e-9) << i;
        EXPECT_EQ(run.LeftOut.list(), c.LeftOut);
    }
}

TEST(SvgDrawn, ALongMarkerReferenceOverDeepNestingIsKeptOnce)
{
    // A reference of 1 MiB in force through 5000 nested elements: the
    // elements share it (copied, it would take 15 GB), and the line deep
    // inside says its markers at both ends.
    const std::string id(size_t{1} << 20, 'm');
    std::string body = "<marker id=\"" + id + "\"/><g style=\"marker:url(#" + id + ")\">";
    for (int i = 0; i < 5000; ++i)
        body += "<unknown>";
    body += Mark(1);
    for (int i = 0; i < 5000; ++i)
        body += "</unknown>";
    body += "</g>";
    TDrawnRun run;
    Read(run, SvgDocument(body));
    ASSERT_EQ(run.Objects.size(), 1u);
    EXPECT_EQ(run.LeftOut.list(), "2 marker");
}

TEST(SvgDrawn, LinksAndSwitchesPlaceAndStyleTheirContentAsGroupsDo)
{
    // Squares of 10 user units moved to (40, 40) by a link and to (10, 70)
    // by a switch; inside a group scaled by 2 a link moves by (5, 0) before
    // the scale. The drawing's Y is the file's negated.
    TDrawnRun run;
    Read(run, SvgDocument(R"svg(<a href="#x" transform="translate(40,40)" fill="red"><rect width="10" height="10"/></a>
        <switch transform="translate(10 70)"><g><rect width="10" height="10"/></g></switch>
        <g transform="scale(2)"><a transform="translate(5,0)"><line x2="1"/></a><line x2="1"/></g>
        <rect width="10" height="10"/>)svg"));
    const struct {
        double X1, Y1, X2, Y2;
        int Layer;
    } expected[] = {
        {40, -50, 50, -40, 155}, // red fill, from the link
        {10, -80, 20, -70, 35},
        {10, 0, 12, 0, 35},      // (0 + 5) * 2 .. (1 + 5) * 2
        {0, 0, 2, 0, 35},        // the link's move ends with it
        {0, -10, 10, 0, 35},     // and the switch's with it
    };
    ASSERT_EQ(run.Objects.size(), std::size(expected));
    for (size_t i = 0; i < run.Objects.size(); ++i) {
        SCOPED_TRACE(i);
        const TRect2D bounds = run.Objects[i]->Box();
        EXPECT_NEAR(bounds.FirstEdge.X, expected[i].X1, 1e-9);
        EXPECT_NEAR(bounds.FirstEdge.Y, expected[i].Y1, 1e-9);
        EXPECT_NEAR(bounds.SecondEdge.X, expected[i].X2, 1e-9);
        EXPECT_NEAR(bounds.SecondEdge.Y, expected[i].Y2, 1e-9);
        EXPECT_EQ(run.Objects[i]->Layer(), expected[i].Layer);
    }
}

TEST(SvgDrawn, ARectangleBesideWhatIsNotDrawnOpensAtItsOwnSize)
{
    // One 30 x 20 mm rectangle, and 300 mm squares the file does not draw.
    const std::string big = R"(<rect width="300" height="300"/>)";
    std::string body = R"(<rect width="30" height="20"/>)";
    for (const char* container : {"defs", "symbol", "clipPath", "mask", "pattern", "marker"})
        body += std::string("<") + container + ">" + big + "</" + container + ">";
    body += R"(<g display="none">)" + big + R"(</g><g style="visibility:hidden">)" + big + "</g>";
    body += R"(<svg width="300" height="300">)" + big + "</svg>";
    TTempDir dir;
    const std::string file = dir.File("drawing.svg");
    WriteFileText(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"20mm\" "
                        "viewBox=\"0 0 30 20\">" + body + "</svg>");
    TQV_01Cmp2D document;
    ImportSvgFile(document, file);
    ASSERT_EQ(document.ObjectsCount(), 1);
    const TRect2D bounds = *document.GetDrawingBounds();
    EXPECT_NEAR(bounds.FirstEdge.X, 0, 1e-9);
    EXPECT_NEAR(bounds.FirstEdge.Y, -20, 1e-9);
    EXPECT_NEAR(bounds.SecondEdge.X, 30, 1e-9);
    EXPECT_NEAR(bounds.SecondEdge.Y, 0, 1e-9);
}

TEST(SvgDrawn, OpenscadTestFilesReadEveryShapeTheyDraw)
{
    // Files of another project's tests, where installed: each reads, with
    // one shape per shape element outside its definitions (counted here).
    const std::filesystem::path folder = "/usr/share/openscad/testdata/svg";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "openscad-testing-data is not installed";
    const std::regex defs("<defs[\\s>][\\s\\S]*?</defs>");
    const std::regex shape("<(path|rect|circle|line|polyline|polygon)[\\s/>]");
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".svg")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string drawn = std::regex_replace(text.str(), defs, "");
        const auto shapes = std::distance(std::sregex_iterator(drawn.begin(), drawn.end(), shape),
                                          std::sregex_iterator());
        path_renderer renderer;
        svg_parser parser(renderer);
        ASSERT_NO_THROW(parser.parse(entry.path().string()));
        EXPECT_EQ(renderer.attribute_count(), static_cast<unsigned>(shapes));
        ++files;
    }
    EXPECT_GT(files, 0u);
}

} // namespace svg_drawn_test
