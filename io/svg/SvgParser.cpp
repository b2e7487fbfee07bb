#include "io/svg/SvgParser.h"

#include "io/svg/SvgException.h"
#include "io/svg/SvgPathRenderer.h"
#include "io/svg/SvgViewport.h"
#include "platform/RegularFile.h"

// Debian's expat is built with DTD support; its header declares the
// entity-expansion guard only when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// expat scans an unfinished token again at each block it is given: blocks
// as large as all that was read before keep a long attribute's cost linear.
constexpr size_t FirstBlock = size_t{64} << 10;
constexpr size_t LargestBlock = size_t{64} << 20;
constexpr size_t MaxTitle = 255;

constexpr std::string_view SvgNamespace = "http://www.w3.org/2000/svg";

size_t NextBlock(size_t read) { return std::clamp(read, FirstBlock, LargestBlock); }

// Elements whose content the file does not draw by itself, and those that
// draw nothing.
bool HidesContent(std::string_view el)
{
    static constexpr std::string_view hiding[] = {"defs",     "symbol", "clipPath", "mask",  "pattern",
                                                  "marker",   "text",   "title",    "desc",  "metadata",
                                                  "style",    "script", "linearGradient", "radialGradient",
                                                  "filter"};
    return std::find(std::begin(hiding), std::end(hiding), el) != std::end(hiding);
}

// Elements that carry style and transform to what they contain.
bool IsGroup(std::string_view el) { return el == "g" || el == "a" || el == "switch"; }

// The shapes the parser reads.
bool IsReadShape(std::string_view el)
{
    return el == "path" || el == "rect" || el == "circle" || el == "line" || el == "polyline" || el == "polygon";
}

// The shapes markers are drawn on.
bool IsMarkable(std::string_view el)
{
    return el == "path" || el == "line" || el == "polyline" || el == "polygon";
}

// Drawable elements: the shapes read, and those that are left out.
bool IsDrawable(std::string_view el)
{
    return IsReadShape(el) || el == "ellipse" || el == "use" || el == "image" || el == "text";
}

// Children a switch chooses among: the drawable elements and containers.
bool IsSwitchAlternative(std::string_view el)
{
    return IsDrawable(el) || IsGroup(el) || el == "svg" || el == "foreignObject";
}

// The conditions of an element hold: a requiredExtensions attribute names
// extensions, none of which is supported (or none at all), and fails.
bool ConditionsHold(const char** attr)
{
    for (int i = 0; attr[i]; i += 2) {
        if (std::string_view(attr[i]) == "requiredExtensions")
            return false;
    }
    return true;
}

// Whether a rect has corner radii (and a size to draw them).
bool HasCornerRadii(const char** attr)
{
    double rx = 0.0, ry = 0.0, w = 0.0, h = 0.0;
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        const double value = ParseSvgDouble(attr[i + 1]);
        if (name == "rx")
            rx = value;
        else if (name == "ry")
            ry = value;
        else if (name == "width")
            w = value;
        else if (name == "height")
            h = value;
    }
    return (rx > 0.0 || ry > 0.0) && w > 0.0 && h > 0.0;
}

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\f");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// An ellipse's radius as written: its number (units and percentages keep
// its sign and whether it is 0), none for auto (absent, "auto", no number).
std::optional<double> EllipseRadius(std::string_view text)
{
    size_t length = 0;
    return ScanSvgNumber(WithoutLeadingBlanks(text), 0, length);
}

// What of an ellipse SVG draws. A negative radius is invalid and counts as
// auto, as a missing one does: auto takes the other radius, and both auto
// are 0. A radius of 0 draws nothing.
enum class TEllipseDrawn { Nothing, Negative, Drawn };

TEllipseDrawn EllipseDrawn(const char** attr)
{
    std::optional<double> rx, ry;
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        if (name == "rx")
            rx = EllipseRadius(attr[i + 1]);
        else if (name == "ry")
            ry = EllipseRadius(attr[i + 1]);
    }
    if ((rx && *rx < 0.0) || (ry && *ry < 0.0))
        return TEllipseDrawn::Negative;
    const double x = rx ? *rx : ry.value_or(0.0);
    const double y = ry ? *ry : x;
    return x == 0.0 || y == 0.0 ? TEllipseDrawn::Nothing : TEllipseDrawn::Drawn;
}

// Whether the shape stored from vertex first on has a vertex between its
// first and last one, where SVG draws marker-mid: each move, line end,
// curve end, arc end and close is a vertex.
bool HasMiddleVertex(const path_storage& storage, unsigned first)
{
    unsigned vertices = 0, quadratic = 0, cubic = 0, arc = 0;
    for (unsigned i = first; i < storage.total_vertices() && vertices < 3; ++i) {
        switch (storage.command(i)) {
        case path_cmd_move_to:
        case path_cmd_line_to:
        case path_cmd_end_poly | path_flags_close: ++vertices; break;
        case path_cmd_curve3: vertices += ++quadratic % 2 == 0; break;
        case path_cmd_curve4: vertices += ++cubic % 3 == 0; break;
        case path_cmd_arc: vertices += ++arc % 4 == 0; break;
        default: break;
        }
    }
    return vertices >= 3;
}

// expat's amplification guard: documents may expand entities to at most
// this many times their own size once the expansion passes the threshold.
constexpr float MaxEntityAmplification = 20.0f;
constexpr unsigned long long EntityActivationThreshold = 1ull << 20;

} // namespace

unsigned svg_left_out::total() const
{
    unsigned sum = 0;
    for (unsigned count : Counts)
        sum += count;
    return sum;
}

std::string svg_left_out::list() const
{
    static constexpr const char* names[kinds] = {"ellipse",    "use",    "image", "text", "rect with corner radii",
                                                 "nested svg", "marker",
                                                 "shape with a length in em, ex or an unknown unit",
                                                 "shape with a negative width, height or radius"};
    std::string text;
    for (int k = 0; k < kinds; ++k) {
        if (Counts[k] == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(Counts[k]) + " " + names[k];
    }
    return text;
}

svg_parser::svg_parser(path_renderer& path) : m_Path(path) {}

svg_parser::~svg_parser()
{
    if (m_Parser)
        XML_ParserFree(m_Parser);
}

void svg_parser::BeginParse()
{
    if (m_Parser)
        XML_ParserFree(m_Parser);
    m_Parser = XML_ParserCreate(nullptr);
    if (!m_Parser)
        throw svg_exception("Couldn't allocate memory for parser");
    XML_SetUserData(m_Parser, this);
    XML_SetElementHandler(m_Parser, StartElementHandler, EndElementHandler);
    XML_SetCharacterDataHandler(m_Parser, ContentHandler);
    XML_SetEntityDeclHandler(m_Parser, EntityDeclHandler);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_Parser, MaxEntityAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(m_Parser, EntityActivationThreshold);
    m_Error = nullptr;
    m_Title.clear();
    m_TitleFlag = false;
    m_PathFlag = false;
    m_EntityDecls = 0;
    m_Elements.clear();
    m_ViewportDepth = 0;
    m_ViewportDone = false;
    m_NestedSvgCounted = false;
    m_Viewport = TSvgViewport{};
    m_MarkerIds.clear();
    m_MarkerRefs.clear();
    m_MarkerUses.clear();
    m_LeftOut = svg_left_out{};
}

void svg_parser::EndParse()
{
    count_markers();
    XML_ParserFree(m_Parser);
    m_Parser = nullptr;
    for (char& c : m_Title) {
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
}

void svg_parser::ParseBlock(const char* data, size_t size, bool final)
{
    if (XML_Parse(m_Parser, data, static_cast<int>(size), final ? 1 : 0) != XML_STATUS_ERROR)
        return;
    if (m_Error) {
        const std::exception_ptr error = m_Error;
        EndParse();
        std::rethrow_exception(error);
    }
    std::string message = XML_ErrorString(XML_GetErrorCode(m_Parser));
    message += " at line " + std::to_string(XML_GetCurrentLineNumber(m_Parser)) + "\r";
    EndParse();
    throw Esvg_exception(message);
}

void svg_parser::parse(const std::string& fileName)
{
    // Before the open, which would block on a named pipe.
    if (const std::string refused = NotARegularFile(fileName); !refused.empty())
        throw Esvg_exception(refused);
    BeginParse();
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        XML_ParserFree(m_Parser);
        m_Parser = nullptr;
        throw Esvg_exception("Couldn't open file " + fileName);
    }
    std::vector<char> buffer;
    for (size_t read = 0;;) {
        const size_t block = NextBlock(read);
        buffer.resize(block);
        file.read(buffer.data(), static_cast<std::streamsize>(block));
        const size_t got = static_cast<size_t>(file.gcount());
        const bool final = got < block;
        ParseBlock(buffer.data(), got, final);
        if (final)
            break;
        read += got;
    }
    EndParse();
}

void svg_parser::parse_buffer(std::string_view document)
{
    BeginParse();
    for (size_t pos = 0;;) {
        const size_t block = NextBlock(pos);
        const size_t got = std::min(block, document.size() - pos);
        const bool final = got < block;
        ParseBlock(document.data() + pos, got, final);
        if (final)
            break;
        pos += got;
    }
    EndParse();
}

// Once a handler has failed, expat may still deliver a few calls (the end
// of an empty element); the handlers then do nothing.
void svg_parser::Fail()
{
    if (!m_Error)
        m_Error = std::current_exception();
    XML_StopParser(m_Parser, XML_FALSE);
}

void svg_parser::StartElementHandler(void* data, const char* el, const char** attr)
{
    auto* self = static_cast<svg_parser*>(data);
    if (self->m_Error)
        return;
    try {
        self->start_element(el, attr);
    } catch (...) {
        self->Fail();
    }
}

void svg_parser::EndElementHandler(void* data, const char* el)
{
    auto* self = static_cast<svg_parser*>(data);
    if (self->m_Error)
        return;
    try {
        self->end_element(el);
    } catch (...) {
        self->Fail();
    }
}

void svg_parser::ContentHandler(void* data, const char* s, int len)
{
    static_cast<svg_parser*>(data)->content(s, len);
}

void svg_parser::EntityDeclHandler(void* data, const char*, int, const char*, int, const char*, const char*,
                                   const char*, const char*)
{
    auto* self = static_cast<svg_parser*>(data);
    if (++self->m_EntityDecls > MaxSvgEntityDecls) {
        try {
            throw svg_exception("parse: Too many entity declarations");
        } catch (...) {
            self->Fail();
        }
    }
}

void svg_parser::note_element(std::string_view el, const char** attr)
{
    element_context* parent = m_Elements.empty() ? nullptr : &m_Elements.back();
    element_context here = parent ? *parent : element_context{};
    here.Switch = el == "switch";
    here.SwitchTaken = false;
    for (int i = 0; attr[i]; i += 2) {
        if (std::string_view(attr[i]) == "xmlns") {
            const std::string_view uri = attr[i + 1];
            here.ForeignDefault = !uri.empty() && uri != SvgNamespace;
        }
    }
    const bool foreign = here.ForeignDefault || el.find(':') != std::string_view::npos;
    bool displayNone = false;
    read_display(attr, displayNone, here.Invisible);
    bool skipped = !ConditionsHold(attr);
    // A switch draws the first of its children whose conditions hold.
    if (parent && parent->Switch && !foreign && IsSwitchAlternative(el)) {
        skipped = skipped || parent->SwitchTaken;
        parent->SwitchTaken = parent->SwitchTaken || !skipped;
    }
    const bool hidden = here.Hidden || foreign || displayNone || skipped;
    here.Drawn = !hidden && !here.Invisible && !here.InNestedSvg;
    if (!hidden && !here.Invisible)
        count_left_out(el, attr, here.InNestedSvg);
    // Markers are drawn from wherever they are defined.
    if (el == "marker" && !foreign) {
        for (int i = 0; attr[i]; i += 2) {
            if (std::string_view(attr[i]) == "id")
                m_MarkerIds.emplace(attr[i + 1]);
        }
    }
    if (!hidden)
        read_markers(attr, parent ? parent->Markers : marker_refs{}, here.Markers);
    here.Hidden = hidden || HidesContent(el);
    // Any svg element after the outermost one is nested: its content is
    // left out, and counted once.
    if (el == "svg" && m_ViewportDone && !here.Hidden && !here.InNestedSvg) {
        here.InNestedSvg = true;
        m_NestedSvgCounted = false;
    }
    m_Elements.push_back(here);
}

void svg_parser::count_left_out(std::string_view el, const char** attr, bool inNestedSvg)
{
    if (inNestedSvg) {
        if (IsDrawable(el) && !m_NestedSvgCounted) {
            ++m_LeftOut.Counts[svg_left_out::nested_svg];
            m_NestedSvgCounted = true;
        }
    } else if (el == "ellipse") {
        switch (EllipseDrawn(attr)) {
        case TEllipseDrawn::Negative: ++m_LeftOut.Counts[svg_left_out::negative_length]; break;
        case TEllipseDrawn::Drawn: ++m_LeftOut.Counts[svg_left_out::ellipse]; break;
        case TEllipseDrawn::Nothing: break;
        }
    } else if (el == "use") {
        ++m_LeftOut.Counts[svg_left_out::use];
    } else if (el == "image") {
        ++m_LeftOut.Counts[svg_left_out::image];
    } else if (el == "text") {
        ++m_LeftOut.Counts[svg_left_out::text];
    } else if (el == "rect" && HasCornerRadii(attr)) {
        ++m_LeftOut.Counts[svg_left_out::rounded_rect];
    }
}

unsigned svg_parser::marker_ref(std::string_view ref)
{
    const auto found = m_MarkerRefs.find(ref);
    if (found != m_MarkerRefs.end())
        return found->second;
    const unsigned number = static_cast<unsigned>(m_MarkerRefs.size()) + 1;
    m_MarkerRefs.emplace(ref, number);
    return number;
}

void svg_parser::note_marker_use(marker_refs markers, bool middleVertex)
{
    if (!middleVertex)
        markers[1] = 0;
    if (markers != marker_refs{})
        ++m_MarkerUses[markers];
}

void svg_parser::count_markers()
{
    // Whether each reference names a marker: one into this document where
    // a marker has its id, one into another file taken to.
    std::vector<bool> named(m_MarkerRefs.size() + 1, false);
    for (const auto& [ref, number] : m_MarkerRefs) {
        const size_t hash = ref.find('#');
        named[number] = hash == 0 ? m_MarkerIds.contains(std::string_view(ref).substr(1)) : hash != std::string::npos;
    }
    for (const auto& [refs, shapes] : m_MarkerUses) {
        for (const unsigned ref : refs) {
            if (named[ref])
                m_LeftOut.Counts[svg_left_out::marker] += shapes;
        }
    }
}

void svg_parser::parse_svg(const char** attr)
{
    m_ViewportDone = true;
    std::string_view width, height, viewBox, aspect;
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        if (name == "width")
            width = attr[i + 1];
        else if (name == "height")
            height = attr[i + 1];
        else if (name == "viewBox")
            viewBox = attr[i + 1];
        else if (name == "preserveAspectRatio")
            aspect = attr[i + 1];
    }
    m_Viewport = SvgViewport(width, height, viewBox, aspect, m_UnitsPerMm);
    if (m_Viewport.Transform.is_identity(0.0))
        return;
    m_Path.push_attr();
    m_Path.transform() = m_Viewport.Transform;
    m_ViewportDepth = m_Elements.size();
}

void svg_parser::start_element(std::string_view el, const char** attr)
{
    note_element(el, attr);
    const element_context& here = m_Elements.back();
    const unsigned firstVertex = m_Path.storage().total_vertices();
    if (el == "svg" && !m_ViewportDone) {
        parse_svg(attr);
    } else if (el == "title") {
        m_TitleFlag = true;
    } else if (IsGroup(el)) {
        // Pushed whatever the group holds, to be popped at its end; read
        // only where something inside may be drawn.
        m_Path.push_attr();
        if (!here.Hidden && !here.InNestedSvg)
            parse_attr(attr);
    } else if (el == "path") {
        if (m_PathFlag)
            throw Esvg_exception("start_element: Nested path");
        m_PathFlag = true;
        if (here.Drawn) {
            m_Path.begin_path();
            parse_path_element(attr);
            m_Path.end_path();
        }
    } else if (!here.Drawn) {
        return;
    } else if (el == "rect") {
        parse_rect(attr);
    } else if (el == "circle") {
        parse_circle(attr);
    } else if (el == "line") {
        parse_line(attr);
    } else if (el == "polyline") {
        parse_poly(attr, false);
    } else if (el == "polygon") {
        parse_poly(attr, true);
    }
    if (here.Drawn && IsMarkable(el) && here.Markers != marker_refs{})
        note_marker_use(here.Markers, el != "line" && HasMiddleVertex(m_Path.storage(), firstVertex));
}

void svg_parser::end_element(std::string_view el)
{
    if (el == "svg" && m_ViewportDepth != 0 && m_ViewportDepth == m_Elements.size()) {
        m_Path.pop_attr();
        m_ViewportDepth = 0;
    }
    if (!m_Elements.empty())
        m_Elements.pop_back();
    if (el == "title")
        m_TitleFlag = false;
    else if (IsGroup(el))
        m_Path.pop_attr();
    else if (el == "path")
        m_PathFlag = false;
}

void svg_parser::content(const char* s, int len)
{
    if (!m_TitleFlag || len <= 0)
        return;
    const size_t room = MaxTitle - std::min(MaxTitle, m_Title.size());
    m_Title.append(s, std::min(room, static_cast<size_t>(len)));
}

void svg_parser::parse_attr(const char** attr)
{
    for (int i = 0; attr[i]; i += 2) {
        if (std::string_view(attr[i]) == "style")
            parse_style(attr[i + 1]);
        else
            parse_attr(attr[i], attr[i + 1]);
    }
}

void svg_parser::parse_path_element(const char** attr)
{
    for (int i = 0; attr[i]; i += 2) {
        if (std::string_view(attr[i]) == "d") {
            m_Tokenizer.set_path_str(attr[i + 1]);
            m_Path.parse_path(m_Tokenizer);
        } else {
            parse_attr(attr[i], attr[i + 1]);
        }
    }
}

bool svg_parser::read_lengths(const char** attr, const shape_length* names, size_t count, double* values)
{
    std::fill(values, values + count, 0.0);
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        for (size_t k = 0; k < count; ++k) {
            if (name != names[k].Name)
                continue;
            // A blank position is 0, as an absent one; a blank size is no
            // number.
            const std::optional<double> length = names[k].Size && WithoutLeadingBlanks(attr[i + 1]).empty()
                                                      ? std::nullopt
                                                      : SvgUserLength(attr[i + 1], names[k].Axis, m_Viewport);
            if (!length) {
                ++m_LeftOut.Counts[svg_left_out::unresolved_length];
                return false;
            }
            values[k] = *length;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        if (names[k].Size && values[k] < 0.0) {
            ++m_LeftOut.Counts[svg_left_out::negative_length];
            return false;
        }
    }
    return true;
}

void svg_parser::parse_rect(const char** attr)
{
    static constexpr shape_length names[] = {{"x", TSvgAxis::Horizontal},
                                             {"y", TSvgAxis::Vertical},
                                             {"width", TSvgAxis::Horizontal, true},
                                             {"height", TSvgAxis::Vertical, true}};
    double v[std::size(names)];
    if (!read_lengths(attr, names, std::size(names), v))
        return;
    const double x = v[0], y = v[1], w = v[2], h = v[3];
    m_Path.begin_path();
    // Corner radii are not read.
    parse_attr(attr);
    if (w != 0.0 && h != 0.0) {
        m_Path.move_to(x, y);
        m_Path.line_to(x + w, y);
        m_Path.line_to(x + w, y + h);
        m_Path.line_to(x, y + h);
        m_Path.close_subpath();
    }
    m_Path.end_path();
}

void svg_parser::parse_circle(const char** attr)
{
    static constexpr shape_length names[] = {
        {"cx", TSvgAxis::Horizontal}, {"cy", TSvgAxis::Vertical}, {"r", TSvgAxis::Other, true}};
    double v[std::size(names)];
    if (!read_lengths(attr, names, std::size(names), v))
        return;
    const double cx = v[0], cy = v[1], r = v[2];
    m_Path.begin_path();
    parse_attr(attr);
    // A radius of zero disables the circle: like a rectangle of zero size
    // it adds a path without vertices, and the rest of the file is read.
    if (r != 0.0) {
        m_Path.move_to(cx + r, cy + r);
        m_Path.circle(cx, cy, r);
        m_Path.close_subpath();
    }
    m_Path.end_path();
}

void svg_parser::parse_line(const char** attr)
{
    static constexpr shape_length names[] = {{"x1", TSvgAxis::Horizontal},
                                             {"y1", TSvgAxis::Vertical},
                                             {"x2", TSvgAxis::Horizontal},
                                             {"y2", TSvgAxis::Vertical}};
    double v[std::size(names)];
    if (!read_lengths(attr, names, std::size(names), v))
        return;
    m_Path.begin_path();
    parse_attr(attr);
    m_Path.move_to(v[0], v[1]);
    m_Path.line_to(v[2], v[3]);
    m_Path.end_path();
}

void svg_parser::parse_poly(const char** attr, bool close_flag)
{
    m_Path.begin_path();
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        if (parse_attr(name, attr[i + 1]) || name != "points")
            continue;
        m_Tokenizer.set_path_str(attr[i + 1]);
        double x = 0.0;
        double y = 0.0;
        if (!m_Tokenizer.next_number(&x) || !m_Tokenizer.next_number(&y))
            throw Esvg_exception("parse_poly: Too few coordinates");
        m_Path.move_to(x, y);
        while (m_Tokenizer.next_number(&x)) {
            if (!m_Tokenizer.next_number(&y))
                throw Esvg_exception("parse_poly: Odd number of coordinates");
            m_Path.line_to(x, y);
        }
    }
    if (close_flag)
        m_Path.close_subpath();
    m_Path.end_path();
}
