// The attribute readers of svg_parser: style declarations, display and
// visibility, colours and transform lists.

#include "io/svg/SvgParser.h"

#include "io/svg/SvgColorNames.h"
#include "io/svg/SvgException.h"
#include "io/svg/SvgPathRenderer.h"
#include "platform/AsciiText.h"

#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace {

// Converts the degree arguments of rotate, skewX and skewY to the radians that the agg transforms
// take.
constexpr double DegToRad = 3.14159265358979323846 / 180.0;

// Only these four ASCII blanks count; a form feed does not.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Any character that may appear inside a number. parse_transform_args skips a whole run of these
// as one argument, so a lone "e" or "." also counts as an argument.
bool IsNumeric(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// Gives the value of one hexadecimal digit in either letter case, or -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#" and its hexadecimal digits. Three digits are CSS's short form (each
// digit doubled); otherwise the digits are the number 0xRRGGBB, and any
// other character makes it 0.
agg::rgba8 ParseHexColor(std::string_view digits)
{
    // Trailing blanks are dropped, so "#fff " still counts as the three-digit form.
    digits = TrimRight(digits);
    uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) {
            value = 0;
            break;
        }
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    // Short form: "#f80" gives the value 0xF80, which splits into 15, 8 and 0; times 17 these are
    // 255, 136 and 0, the same as "#ff8800". With any other digit count only the low 24 bits are
    // read, so "#12345" reads as 0x012345.
    if (digits.size() == 3) {
        const uint32_t r = (value >> 8) & 0xF;
        const uint32_t g = (value >> 4) & 0xF;
        const uint32_t b = value & 0xF;
        return agg::rgba8(r * 17, g * 17, b * 17, 255);
    }
    return agg::rgba8((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 255);
}

// "rgb(" then three components, each an integer of up to four digits (none
// reads 0) or a percentage, clamped to 0..255.
agg::rgba8 ParseRgbColor(std::string_view str)
{
    // A component with no number stays 0, and so does a component that is missing because the text
    // ends early.
    unsigned comp[3] = {0, 0, 0};
    // Index 4 is just past the "rgb(" prefix, which parse_color has already matched before calling
    // here.
    size_t i = 4; // after "rgb("
    for (int k = 0; k < 3; ++k) {
        while (i < str.size() && IsBlank(str[i]))
            ++i;
        double value = 0.0;
        int digits = 0;
        // Digits past the fourth are consumed but not added, so "12345" reads as 1234 and the
        // clamp below then makes it 255. A sign is not a digit, so "-5" reads as 0.
        while (i < str.size() && str[i] >= '0' && str[i] <= '9') {
            if (digits < 4)
                value = value * 10.0 + (str[i] - '0');
            ++digits;
            ++i;
        }
        // A fraction only matters for percentages; it is skipped either way.
        double fraction = 0.0;
        if (i < str.size() && str[i] == '.') {
            double scale = 0.1;
            for (++i; i < str.size() && str[i] >= '0' && str[i] <= '9'; ++i, scale /= 10.0)
                fraction += (str[i] - '0') * scale;
        }
        while (i < str.size() && IsBlank(str[i]))
            ++i;
        if (i < str.size() && str[i] == '%') {
            // A percentage scales to 0..255 and is rounded: "50%" gives 127.5, which nearbyint
            // rounds to 128 in the default rounding mode. Without a "%" the fraction is dropped,
            // so "12.7" reads as 12.
            value = std::nearbyint((value + fraction) * 255.0 / 100.0);
            ++i;
        }
        // Only the upper end needs clamping: value is built from digits alone and is never
        // negative.
        comp[k] = static_cast<unsigned>(std::min(value, 255.0));
        // On to the character after the separator.
        while (i < str.size() && str[i] != ',' && str[i] != ')')
            ++i;
        // Steps past the ',' or ')' so that the next component starts after it; anything else
        // before that, such as a unit, is skipped.
        if (i < str.size())
            ++i;
    }
    return agg::rgba8(comp[0], comp[1], comp[2], 255);
}

// The declarations "name: value; ..." of a style attribute, each name and
// value without blanks around them, to f(name, value).
template <class F>
void ForEachDeclaration(std::string_view str, F&& f)
{
    // Example: " fill: red ; ;stroke:blue" calls f("fill", "red") and then f("stroke", "blue");
    // the empty declaration between the two semicolons is skipped. A declaration with no colon
    // passes its whole text as the name and an empty value.
    while (!str.empty()) {
        str = TrimLeft(str);
        const size_t semi = str.find(';');
        const std::string_view declaration = TrimRight(str.substr(0, semi));
        // When no semicolon is left, the last declaration takes the rest of the text and the loop
        // ends.
        str = semi == std::string_view::npos ? std::string_view{} : str.substr(semi + 1);
        if (declaration.empty())
            continue;
        const size_t colon = declaration.find(':');
        std::string_view name = declaration.substr(0, colon);
        while (!name.empty() && (IsBlank(name.back()) || name.back() == ':'))
            name.remove_suffix(1);
        std::string_view value;
        if (colon != std::string_view::npos) {
            value = declaration.substr(colon);
            // The value starts at the colon itself, so stripping leading colons and blanks removes
            // it: "a:: b" gives the value "b".
            while (!value.empty() && (value.front() == ':' || IsBlank(value.front())))
                value.remove_prefix(1);
        }
        f(name, value);
    }
}

// A keyword value without blanks around it and without "!important".
std::string_view CssKeyword(std::string_view value)
{
    // Example: " none !IMPORTANT" gives "none"; the suffix matches in any letter case.
    value = TrimRight(TrimLeft(value));
    constexpr std::string_view important = "!important";
    if (value.size() >= important.size() &&
        SameTextAscii(value.substr(value.size() - important.size()), important))
        value = TrimRight(value.substr(0, value.size() - important.size()));
    return value;
}

// A marker property's value: none, inherit, a reference (the text inside
// url(...)), or a value that is none of these (the declaration is ignored).
struct TMarkerValue {
    // Invalid is the default, so a bare return {} yields it.
    enum class TKind { Invalid, None, Inherit, Reference };
    TKind Kind = TKind::Invalid;
    std::string_view Ref;
};

TMarkerValue MarkerValue(std::string_view value)
{
    using TKind = TMarkerValue::TKind;
    value = CssKeyword(value);
    // initial counts as none and unset counts as inherit; all keywords match in any letter case.
    if (SameTextAscii(value, "none") || SameTextAscii(value, "initial"))
        return {TKind::None, {}};
    if (SameTextAscii(value, "inherit") || SameTextAscii(value, "unset"))
        return {TKind::Inherit, {}};
    // The value needs at least "url(" plus ")". "url()" passes this check, but its empty reference
    // is rejected below.
    if (value.size() < 5 || !SameTextAscii(value.substr(0, 4), "url(") || value.back() != ')')
        return {};
    std::string_view ref = TrimRight(TrimLeft(value.substr(4, value.size() - 5)));
    // One pair of matching quotes is removed, so "url( '#m' )" gives "#m". Mismatched quotes are
    // left as they are.
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
        ref = ref.substr(1, ref.size() - 2);
    if (ref.empty())
        return {};
    return {TKind::Reference, ref};
}

} // namespace

// Names and keyword values must match exactly, including case. An unknown cap or join keyword
// leaves the current setting unchanged, and fill or stroke reads any text other than "none" as a
// colour. Returns false only for a name not listed here; parse_style ignores that result.
bool svg_parser::parse_attr(std::string_view name, std::string_view value)
{
    if (name == "style") {
        parse_style(value);
    } else if (name == "fill") {
        if (value == "none")
            m_Path.fill_none();
        else
            m_Path.fill(parse_color(value));
    } else if (name == "fill-opacity") {
        m_Path.fill_opacity(parse_double(value));
    } else if (name == "stroke") {
        if (value == "none")
            m_Path.stroke_none();
        else
            m_Path.stroke(parse_color(value));
    } else if (name == "stroke-width") {
        m_Path.stroke_width(parse_double(value));
    } else if (name == "stroke-linecap") {
        if (value == "butt")
            m_Path.line_cap(0);
        else if (value == "square")
            m_Path.line_cap(1);
        else if (value == "round")
            m_Path.line_cap(2);
    } else if (name == "stroke-linejoin") {
        if (value == "miter")
            m_Path.line_join(0);
        else if (value == "round")
            m_Path.line_join(2);
        else if (value == "bevel")
            m_Path.line_join(3);
    } else if (name == "stroke-miterlimit") {
        m_Path.miter_limit(parse_double(value));
    } else if (name == "stroke-opacity") {
        m_Path.stroke_opacity(parse_double(value));
    } else if (name == "transform") {
        parse_transform(value);
    } else {
        return false;
    }
    return true;
}

void svg_parser::parse_style(std::string_view str)
{
    // Each declaration goes back through parse_attr in order. A later declaration is therefore
    // applied after an earlier one of the same name, and a "transform" declaration composes with
    // any transform already read.
    ForEachDeclaration(str, [this](std::string_view name, std::string_view value) { parse_attr(name, value); });
}

void svg_parser::read_display(const char** attr, bool& displayNone, bool& invisible)
{
    // A declaration of the style attribute wins over the attribute.
    std::optional<std::string_view> display, visibility, styleDisplay, styleVisibility;
    // attr holds name/value pairs and ends with a null name; attr[i + 1] is the value of attr[i].
    for (int i = 0; attr[i]; i += 2) {
        const std::string_view name = attr[i];
        if (name == "display") {
            display = attr[i + 1];
        } else if (name == "visibility") {
            visibility = attr[i + 1];
        } else if (name == "style") {
            // Within one style attribute, a later declaration replaces an earlier one.
            ForEachDeclaration(attr[i + 1], [&](std::string_view declName, std::string_view value) {
                if (declName == "display")
                    styleDisplay = value;
                else if (declName == "visibility")
                    styleVisibility = value;
            });
        }
    }
    display = styleDisplay ? styleDisplay : display;
    visibility = styleVisibility ? styleVisibility : visibility;
    // displayNone is assigned on every call, and any display value other than none clears it.
    // invisible changes only for hidden, collapse or visible; otherwise it keeps the value it came
    // in with.
    displayNone = display && SameTextAscii(CssKeyword(*display), "none");
    if (visibility) {
        const std::string_view value = CssKeyword(*visibility);
        // inherit, and any other value, keeps the parent's.
        if (SameTextAscii(value, "hidden") || SameTextAscii(value, "collapse"))
            invisible = true;
        else if (SameTextAscii(value, "visible"))
            invisible = false;
    }
}

// markers starts as a copy of parent, so any slot that nothing here sets inherits from it.
void svg_parser::read_markers(const char** attr, const marker_refs& parent, marker_refs& markers)
{
    static constexpr std::string_view names[] = {"marker-start", "marker-mid", "marker-end"};
    markers = parent;
    // An invalid value leaves the slot as it was, whether that value came from parent or from an
    // earlier attribute or declaration.
    const auto set = [&](size_t k, std::string_view text) {
        const TMarkerValue value = MarkerValue(text);
        switch (value.Kind) {
        case TMarkerValue::TKind::None: markers[k] = 0; break;
        case TMarkerValue::TKind::Inherit: markers[k] = parent[k]; break;
        case TMarkerValue::TKind::Reference: markers[k] = marker_ref(value.Ref); break;
        case TMarkerValue::TKind::Invalid: break;
        }
    };
    const auto index = [](std::string_view name) {
        // Gives the position in names, or 3 (the array size) for any other name; the callers test
        // the result against that size.
        return static_cast<size_t>(std::find(std::begin(names), std::end(names), name) - std::begin(names));
    };
    // The attributes, then the style attribute's declarations in order,
    // which win; the shorthand marker is a property only.
    for (int i = 0; attr[i]; i += 2) {
        if (const size_t k = index(attr[i]); k < std::size(names))
            set(k, attr[i + 1]);
    }
    for (int i = 0; attr[i]; i += 2) {
        if (std::string_view(attr[i]) != "style")
            continue;
        ForEachDeclaration(attr[i + 1], [&](std::string_view name, std::string_view value) {
            // Example: marker-start="url(#a)" with style "marker: none; marker-end: url(#b)"
            // leaves start and mid at 0, and end set from the reference "#b".
            if (name == "marker") {
                for (size_t k = 0; k < std::size(names); ++k)
                    set(k, value);
            } else if (const size_t k = index(name); k < std::size(names)) {
                set(k, value);
            }
        });
    }
}

// Leading blanks are dropped here. The "rgb(" prefix and colour names must match exactly,
// including case, and a text that matches no name gives the first entry of the SvgColorNames
// table.
agg::rgba8 svg_parser::parse_color(std::string_view str)
{
    str = TrimLeft(str);
    if (!str.empty() && str.front() == '#')
        return ParseHexColor(str.substr(1));
    if (str.size() >= 4 && str.substr(0, 4) == "rgb(")
        return ParseRgbColor(str);
    const std::span<const named_color> colors = SvgColorNames();
    for (const named_color& c : colors) {
        if (str == c.Name)
            return agg::rgba8(c.R, c.G, c.B, c.A);
    }
    const named_color& first = colors.front();
    return agg::rgba8(first.R, first.G, first.B, first.A);
}

double svg_parser::parse_double(std::string_view str)
{
    return ParseSvgDouble(str);
}

// Looks for a lowercase letter that starts a known keyword. Each parse_* call returns the offset
// of its ")" within rest, so i lands on that ")" and the ++i below steps past it. Any other
// character, including each letter of an unknown word, is skipped one at a time.
void svg_parser::parse_transform(std::string_view str)
{
    size_t i = 0;
    while (i < str.size()) {
        if (str[i] >= 'a' && str[i] <= 'z') {
            const std::string_view rest = str.substr(i);
            if (rest.starts_with("matrix")) {
                i += parse_matrix(rest);
                continue;
            }
            if (rest.starts_with("translate")) {
                i += parse_translate(rest);
                continue;
            }
            if (rest.starts_with("rotate")) {
                i += parse_rotate(rest);
                continue;
            }
            if (rest.starts_with("scale")) {
                i += parse_scale(rest);
                continue;
            }
            if (rest.starts_with("skewX")) {
                i += parse_skew_x(rest);
                continue;
            }
            if (rest.starts_with("skewY")) {
                i += parse_skew_y(rest);
                continue;
            }
        }
        ++i;
    }
}

// Reads the numbers between the first "(" and the next ")", skipping blanks, commas and any other
// non-numeric character, and returns the index of that ")". Example: "rotate(45, 10 20)" gives na
// 3 and args 45, 10, 20, and returns 16. Throws when either parenthesis is missing, or when more
// than maxNa numbers appear, before anything is written past args.
size_t svg_parser::parse_transform_args(std::string_view str, double* args, unsigned maxNa, unsigned& na)
{
    na = 0;
    const size_t open = str.find('(');
    // close stays npos when there is no "(", so one check covers both missing parentheses.
    const size_t close = open == std::string_view::npos ? open : str.find(')', open);
    if (close == std::string_view::npos)
        throw Esvg_exception("parse_transform_args: Invalid syntax");
    size_t i = open + 1;
    while (i < close) {
        if (!IsNumeric(str[i])) {
            ++i;
            continue;
        }
        if (na >= maxNa)
            throw Esvg_exception("parse_transform_args: Too many arguments");
        size_t length = 0;
        // A run that is not a number still counts as an argument, with the value 0; the loop below
        // then skips the whole numeric run.
        args[na++] = ScanSvgNumber(str, i, length).value_or(0.0);
        while (i < close && IsNumeric(str[i]))
            ++i;
    }
    return close;
}

size_t svg_parser::parse_matrix(std::string_view str)
{
    double args[6] = {};
    unsigned na = 0;
    const size_t len = parse_transform_args(str, args, 6, na);
    // matrix needs exactly six numbers, in SVG's order a b c d e f, which matches agg's order sx,
    // shy, shx, sy, tx, ty.
    if (na != 6)
        throw Esvg_exception("parse_matrix: Invalid number of arguments");
    m_Path.transform().premultiply(agg::trans_affine(args[0], args[1], args[2], args[3], args[4], args[5]));
    return len;
}

size_t svg_parser::parse_translate(std::string_view str)
{
    double args[2] = {};
    unsigned na = 0;
    const size_t len = parse_transform_args(str, args, 2, na);
    // translate(tx) moves along x only; with no argument both offsets stay 0 from the initialiser.
    if (na == 1)
        args[1] = 0.0;
    m_Path.transform().premultiply(agg::trans_affine_translation(args[0], args[1]));
    return len;
}

size_t svg_parser::parse_rotate(std::string_view str)
{
    double args[3] = {};
    unsigned na = 0;
    const size_t len = parse_transform_args(str, args, 3, na);
    if (na == 1) {
        m_Path.transform().premultiply(agg::trans_affine_rotation(args[0] * DegToRad));
    } else if (na == 3) {
        // Moves the centre (cx, cy) to the origin, rotates, then moves it back, so rotate(90, 10,
        // 0) leaves the point (10, 0) fixed. Two arguments, or none, throw.
        agg::trans_affine t = agg::trans_affine_translation(-args[1], -args[2]);
        t *= agg::trans_affine_rotation(args[0] * DegToRad);
        t *= agg::trans_affine_translation(args[1], args[2]);
        m_Path.transform().premultiply(t);
    } else {
        throw Esvg_exception("parse_rotate: Invalid number of arguments");
    }
    return len;
}

size_t svg_parser::parse_scale(std::string_view str)
{
    double args[2] = {};
    unsigned na = 0;
    const size_t len = parse_transform_args(str, args, 2, na);
    // "scale()" names no factor: it changes nothing rather than collapse
    // the shape to a point.
    if (na == 0)
        return len;
    // scale(s) scales both axes by s.
    if (na == 1)
        args[1] = args[0];
    m_Path.transform().premultiply(agg::trans_affine_scaling(args[0], args[1]));
    return len;
}

size_t svg_parser::parse_skew_x(std::string_view str)
{
    // With no argument, arg stays 0, a skew of 0 degrees that changes nothing.
    double arg = 0.0;
    unsigned na = 0;
    const size_t len = parse_transform_args(str, &arg, 1, na);
    m_Path.transform().premultiply(agg::trans_affine_skewing(arg * DegToRad, 0.0));
    return len;
}

size_t svg_parser::parse_skew_y(std::string_view str)
{
    double arg = 0.0;
    unsigned na = 0;
    const size_t len = parse_transform_args(str, &arg, 1, na);
    m_Path.transform().premultiply(agg::trans_affine_skewing(0.0, arg * DegToRad));
    return len;
}
