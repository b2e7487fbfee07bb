#pragma once
// svg_parser: reads an SVG document with expat and turns each shape element
// (path, rect, circle, line, polyline, polygon) the file draws into one path
// of the path renderer, with the style and transform in force for it; g, a
// and switch elements carry style and transform to what they contain. The
// outermost svg element's size maps user units to drawing units
// (io/svg/SvgViewport.h), after a shape's lengths with units or percentages
// were converted to user units. Everything else (ellipses, text, images,
// reuse, nested svg elements, style sheets, corner radii, markers) is not
// read; what of it the file would draw is counted (left_out).
//
// What the file does not draw is neither read nor counted:
// - the content of defs, symbol, clipPath, mask, pattern and marker (and of
//   the elements that draw nothing: text content, title, desc, metadata,
//   style, script, gradients, filters), and elements of other namespaces
//   with their content;
// - an element whose display is none, with its content;
// - an element whose visibility is hidden or collapse: visibility passes to
//   the content, where an element may be visible again;
// - an element whose requiredExtensions is given (no extension is
//   supported), with its content; systemLanguage and requiredFeatures hold;
// - in a switch, every child after the first whose conditions hold.
// display and visibility come from the attribute or the style attribute
// (which wins); keywords in any letter case, "!important" ignored.
//
// Promises:
// - Errors raise svg_exception or Esvg_exception: an XML error as "<expat's
//   text> at line <n>" and a carriage return, the others with the message of
//   the step that failed. Parsing stops at the first error; the renderer
//   keeps what was added before it.
// - Hostile documents end in an error, never in a crash or a hang: no
//   exception crosses expat (a handler's error stops the parser and is
//   raised after it returns); entity expansion is capped (expat's
//   amplification limit, and at most MaxSvgEntityDecls declared entities;
//   external entities are never loaded); group nesting and the number of
//   shapes and vertices are bounded by the renderer and the storage.
// - Colours: "#rgb" and "#rrggbb", "rgb(r, g, b)" with integers or
//   percentages (clamped to 0..255), and the SVG colour keywords (an
//   unknown name gives aliceblue, the first keyword).
// - Main thread; one parse at a time per object.

#include "io/svg/SvgPathTokenizer.h"
#include "io/svg/SvgViewport.h"

#include <agg_color_rgba.h>

#include <array>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class path_renderer;
struct XML_ParserStruct;

// The most entity declarations a document may make.
inline constexpr unsigned MaxSvgEntityDecls = 256;

// Drawable elements the parser does not read, by kind. Counted where the
// file draws them (see above): not inside defs, symbol, clipPath, mask,
// pattern, marker, text (one text counts once), title, desc, metadata or
// style, nor hidden, nor elements of other namespaces (a prefixed name, or
// inside an element that declares another default namespace). A rect counts
// when it has corner radii (it is drawn with sharp corners). A nested svg
// element counts once, when something inside it would be drawn.
//
// marker: one for each of marker-start, marker-mid and marker-end in force
// for a drawn path, line, polyline or polygon (the shape itself is read)
// that names a marker element of the document, or a marker in another file.
// The properties come from the attributes and the style attribute (which
// wins; there also the shorthand marker), inherited from the groups around;
// none, and a reference to no marker, draw nothing and are not counted.
// marker-mid counts only where SVG draws it: on a shape with a vertex
// between its first and last one (never on a line, nor on a polyline of two
// points).
//
// unresolved_length: a drawn rect, circle or line, not read, with a length
// that cannot be converted to user units (em, ex, an unknown unit, a
// percentage of a page with no size, text that is no number, and a width,
// height or radius that is blank).
//
// negative_length: a drawn rect with a negative width or height, or circle
// with a negative radius, which SVG does not draw (not read), and an
// ellipse with a negative radius (instead of ellipse). An ellipse with a
// radius of 0 (after a missing one took the other's) draws nothing and is
// not counted; a rect with a negative corner radius is drawn as SVG draws
// it, with the other radius, or sharp.
struct svg_left_out {
    enum kind { ellipse, use, image, text, rounded_rect, nested_svg, marker, unresolved_length, negative_length,
                kinds };
    unsigned Counts[kinds] = {};
    unsigned total() const;
    // "2 ellipse, 1 use, ..." for the kinds that occur; empty when none.
    std::string list() const;
};

class svg_parser {
public:
    explicit svg_parser(path_renderer& path);
    ~svg_parser();
    svg_parser(const svg_parser&) = delete;
    svg_parser& operator=(const svg_parser&) = delete;

    // Drawing units per millimetre for the document's declared size: 1 (the
    // default) for a drawing in millimetres, 1 / 25.4 in inches.
    void set_units_per_mm(double unitsPerMm) { m_UnitsPerMm = unitsPerMm; }

    // Reads and interprets the whole file, in blocks that grow with what was
    // read (from 64 KiB to 64 MiB), so that a long attribute is not scanned
    // again at every block. A file that cannot be opened raises
    // Esvg_exception "Couldn't open file <name>".
    void parse(const std::string& fileName);
    // The same on a document held in memory.
    void parse_buffer(std::string_view document);

    // The text of the title element: at most 255 bytes, every byte below 32
    // turned into a space once the parse has ended.
    const std::string& title() const { return m_Title; }
    // The drawable elements of the last parse left out.
    const svg_left_out& left_out() const { return m_LeftOut; }

    // Attribute readers, public for the tests.
    // name/value of one attribute (or style declaration) applied to the
    // current attribute record; false for a name that is no style attribute.
    bool parse_attr(std::string_view name, std::string_view value);
    // A style attribute's declarations "name: value; ...".
    void parse_style(std::string_view str);
    // A transform attribute's function list, premultiplied onto the current
    // record's transform (the list applies right to left, as SVG says).
    void parse_transform(std::string_view str);
    static agg::rgba8 parse_color(std::string_view str);
    static double parse_double(std::string_view str);

private:
    // Feeds one block to expat and raises what it or a handler reported.
    void ParseBlock(const char* data, size_t size, bool final);
    void BeginParse();
    void EndParse();

    // expat's handlers: they only forward and catch.
    static void StartElementHandler(void* data, const char* el, const char** attr);
    static void EndElementHandler(void* data, const char* el);
    static void ContentHandler(void* data, const char* s, int len);
    static void EntityDeclHandler(void* data, const char* entityName, int isParameterEntity, const char* value,
                                  int valueLength, const char* base, const char* systemId, const char* publicId,
                                  const char* notationName);
    // Keeps the first error and stops expat.
    void Fail();

    void start_element(std::string_view el, const char** attr);
    void end_element(std::string_view el);
    void content(const char* s, int len);

    // The outermost svg element: its viewport transform under everything.
    void parse_svg(const char** attr);
    // Keeps the element's context (what of it is drawn) and counts it when
    // it is left out.
    void note_element(std::string_view el, const char** attr);
    // Counts a drawn element the parser does not read; inside a nested svg,
    // the nested svg once.
    void count_left_out(std::string_view el, const char** attr, bool inNestedSvg);
    void parse_attr(const char** attr);
    // Whether the element's display is none, and the visibility in force
    // for it (invisible comes in as the parent's).
    static void read_display(const char** attr, bool& displayNone, bool& invisible);
    // The marker references in force for the element (start, mid, end),
    // coming in as the parent's: each the number of its text in
    // m_MarkerRefs, 0 for none (so that an element's context stays small
    // however long the text).
    using marker_refs = std::array<unsigned, 3>;
    void read_markers(const char** attr, const marker_refs& parent, marker_refs& markers);
    unsigned marker_ref(std::string_view ref);
    // A drawn path, line, polyline or polygon naming the markers: kept to
    // be counted at the end, marker-mid only where the shape has a middle
    // vertex.
    void note_marker_use(marker_refs markers, bool middleVertex);
    // Counts the markers of the shapes that name one (left_out).
    void count_markers();
    void parse_path_element(const char** attr);
    void parse_rect(const char** attr);
    void parse_circle(const char** attr);
    void parse_line(const char** attr);
    void parse_poly(const char** attr, bool close_flag);
    // The shape's lengths named in names, in user units (absent ones 0);
    // false, and the shape counted as left out, when one cannot be resolved
    // or a size (width, height, radius) is blank or negative.
    struct shape_length {
        std::string_view Name;
        TSvgAxis Axis;
        bool Size = false;
    };
    bool read_lengths(const char** attr, const shape_length* names, size_t count, double* values);
    // The arguments between the first "(" and the ")" after it into args
    // (at most maxNa of them); returns the offset of ")" in str.
    size_t parse_transform_args(std::string_view str, double* args, unsigned maxNa, unsigned& na);
    size_t parse_matrix(std::string_view str);
    size_t parse_translate(std::string_view str);
    size_t parse_rotate(std::string_view str);
    size_t parse_scale(std::string_view str);
    size_t parse_skew_x(std::string_view str);
    size_t parse_skew_y(std::string_view str);

    path_renderer& m_Path;
    path_tokenizer m_Tokenizer;
    XML_ParserStruct* m_Parser = nullptr;
    std::exception_ptr m_Error;
    std::string m_Title;
    bool m_TitleFlag = false;
    bool m_PathFlag = false;
    unsigned m_EntityDecls = 0;
    double m_UnitsPerMm = 1.0;
    // Per open element.
    struct element_context {
        // Nothing inside is drawn or counted (see above).
        bool Hidden = false;
        // Another default namespace is in force.
        bool ForeignDefault = false;
        // visibility hidden or collapse is in force.
        bool Invisible = false;
        // Inside a nested svg element: what would be drawn is left out.
        bool InNestedSvg = false;
        // The element itself is drawn: a shape is read.
        bool Drawn = false;
        // A switch, and whether one of its children was taken.
        bool Switch = false;
        bool SwitchTaken = false;
        // marker-start, marker-mid and marker-end in force.
        marker_refs Markers;
    };
    std::vector<element_context> m_Elements;
    // The depth of the svg element whose viewport is pushed (0: none yet).
    size_t m_ViewportDepth = 0;
    bool m_ViewportDone = false;
    // The nested svg element being read has been counted.
    bool m_NestedSvgCounted = false;
    // The page the outermost svg element declares (none before it).
    TSvgViewport m_Viewport;
    // The ids of the document's marker elements, the references to markers
    // by their numbers, and the drawn shapes that name markers, by their
    // references: counted once the whole document, where a marker may be
    // defined after its use, has been read.
    std::set<std::string, std::less<>> m_MarkerIds;
    std::map<std::string, unsigned, std::less<>> m_MarkerRefs;
    std::map<marker_refs, unsigned> m_MarkerUses;
    svg_left_out m_LeftOut;
};
