/*
 * Turns the outermost svg element's width, height, viewBox and preserveAspectRatio into a
 * transform from user units to drawing units plus a page size, and converts a shape's length
 * attributes to user units. ParseSvgLength sorts each side into plain or physical, ParseViewBox
 * and ParseAspect read the mapping's other inputs, and SvgViewport combines all of them with
 * unitsPerMm. SvgUserLength reads a shape's length against the page size that SvgViewport
 * recorded. Both use the same unit table (MmPerUnit) at 96 px per inch.
 */
#include "io/svg/SvgViewport.h"

#include "io/svg/SvgPathTokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace {

// 25.4 mm per inch divided by 96 px per inch, so 1 px is about 0.2646 mm.
constexpr double MmPerPx = 25.4 / 96.0;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Unit names are compared after lowering, so "MM" and "Px" are recognised.
std::string Lower(std::string_view s)
{
    std::string lower(s);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Millimetres per unit; none for a unit that is no physical length.
std::optional<double> MmPerUnit(std::string_view unit)
{
    const std::string u = Lower(unit);
    if (u == "mm")
        return 1.0;
    if (u == "cm")
        return 10.0;
    if (u == "in")
        return 25.4;
    if (u == "pt")
        return 25.4 / 72.0;
    if (u == "pc")
        return 25.4 / 6.0;
    if (u == "px")
        return MmPerPx;
    return std::nullopt;
}

struct TViewBox {
    double X, Y, Width, Height;
};

// Four numbers apart by blanks and/or commas.
std::optional<TViewBox> ParseViewBox(std::string_view text)
{
    // Example: "0,0 100 50" gives X 0, Y 0, Width 100, Height 50. Three numbers, trailing text, or
    // a width or height that is zero, negative or NaN gives none.
    std::array<double, 4> v{};
    size_t pos = 0;
    for (double& value : v) {
        while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == ','))
            ++pos;
        size_t length = 0;
        const std::optional<double> number = ScanSvgNumber(text, pos, length);
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        value = *number;
        pos += length;
    }
    if (!Trim(text.substr(pos)).empty() || !(v[2] > 0.0) || !(v[3] > 0.0))
        return std::nullopt;
    return TViewBox{v[0], v[1], v[2], v[3]};
}

struct TAspect {
    bool None = false;
    int AlignX = 1; // 0 min, 1 mid, 2 max
    int AlignY = 1;
    bool Slice = false;
};

int AlignOf(std::string_view part)
{
    // Gives -1 for any other text, which makes ParseAspect fall back to its default.
    return part == "Min" ? 0 : part == "Mid" ? 1 : part == "Max" ? 2 : -1;
}

TAspect ParseAspect(std::string_view text)
{
    TAspect aspect;
    std::string_view rest = Trim(text);
    // Returns the next run of non-blanks and trims what follows, so "xMinYMax   slice" splits into
    // two words.
    const auto word = [&rest] {
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end]))
            ++end;
        const std::string_view w = rest.substr(0, end);
        rest = Trim(rest.substr(end));
        return w;
    };
    std::string_view align = word();
    if (align == "defer")
        align = word();
    const std::string_view meetOrSlice = word();
    if (!rest.empty() || (!meetOrSlice.empty() && meetOrSlice != "meet" && meetOrSlice != "slice"))
        return TAspect{};
    if (align == "none") {
        aspect.None = true;
        return aspect;
    }
    // An align value such as "xMidYMin" has 8 characters: x, a three-letter part, Y, then another
    // three-letter part, all case-sensitive.
    if (align.size() != 8 || align[0] != 'x' || align[4] != 'Y')
        return TAspect{};
    aspect.AlignX = AlignOf(align.substr(1, 3));
    aspect.AlignY = AlignOf(align.substr(5, 3));
    if (aspect.AlignX < 0 || aspect.AlignY < 0)
        return TAspect{};
    aspect.Slice = meetOrSlice == "slice";
    return aspect;
}

struct TNumberAndUnit {
    double Number;
    std::string_view Unit; // without blanks around it; empty for none
};

// The number at the start of the text (after blanks), and what follows. A
// number too large for a double is an infinity, as ScanSvgNumber reads it.
std::optional<TNumberAndUnit> SplitLength(std::string_view text)
{
    text = Trim(text);
    size_t length = 0;
    // "12.5mm" gives 12.5 and "mm"; "mm" on its own has no number and gives none.
    const std::optional<double> number = ScanSvgNumber(text, 0, length);
    if (!number)
        return std::nullopt;
    return TNumberAndUnit{*number, Trim(text.substr(length))};
}

} // namespace

TSvgLength ParseSvgLength(std::string_view text)
{
    const std::optional<TNumberAndUnit> length = SplitLength(text);
    // Zero, negative, infinite and NaN numbers all give TKind::None.
    if (!length || !std::isfinite(length->Number) || !(length->Number > 0.0))
        return {};
    if (length->Unit.empty())
        return {TSvgLength::TKind::Plain, length->Number};
    const std::optional<double> mm = MmPerUnit(length->Unit);
    if (!mm)
        return {};
    // "1in" gives 25.4 mm, and "96px" gives 96 * 0.2646, which is also 25.4 mm.
    return {TSvgLength::TKind::Physical, length->Number * *mm};
}

TSvgViewport SvgViewport(std::string_view width, std::string_view height, std::string_view viewBox,
                         std::string_view preserveAspectRatio, double unitsPerMm)
{
    const TSvgLength w = ParseSvgLength(width);
    const TSvgLength h = ParseSvgLength(height);
    const bool physical = w.Kind == TSvgLength::TKind::Physical || h.Kind == TSvgLength::TKind::Physical;
    // A side in drawing units; a plain number beside a unit is in px.
    const auto drawingLength = [&](const TSvgLength& l) -> std::optional<double> {
        switch (l.Kind) {
        case TSvgLength::TKind::Physical: return l.Value * unitsPerMm;
        // Example: width="100" height="50mm" makes the width 100 px, which is 26.46 mm times
        // unitsPerMm.
        case TSvgLength::TKind::Plain: return physical ? l.Value * MmPerPx * unitsPerMm : l.Value;
        default: return std::nullopt;
        }
    };
    // A side in user units, where there is no viewBox.
    const auto userLength = [](const TSvgLength& l) {
        switch (l.Kind) {
        case TSvgLength::TKind::Physical: return l.Value / MmPerPx;
        case TSvgLength::TKind::Plain: return l.Value;
        default: return 0.0;
        }
    };
    TSvgViewport viewport;
    const std::optional<TViewBox> box = ParseViewBox(viewBox);
    if (!box) {
        if (physical)
            viewport.Transform = agg::trans_affine_scaling(MmPerPx * unitsPerMm);
        viewport.Width = userLength(w);
        viewport.Height = userLength(h);
        return viewport;
    }
    viewport.Width = box->Width;
    viewport.Height = box->Height;
    std::optional<double> viewportW = drawingLength(w);
    std::optional<double> viewportH = drawingLength(h);
    if (!viewportW && !viewportH)
        return viewport;
    if (!viewportW)
        viewportW = *viewportH * box->Width / box->Height;
    if (!viewportH)
        viewportH = *viewportW * box->Height / box->Width;

    const TAspect aspect = ParseAspect(preserveAspectRatio);
    double sx = *viewportW / box->Width;
    double sy = *viewportH / box->Height;
    double tx = 0.0;
    double ty = 0.0;
    if (!aspect.None) {
        // Example: a 100 x 50 viewBox on a 200 x 200 viewport gives sx 2 and sy 4. Meet takes 2,
        // and xMidYMid gives ty = (200 - 100) * 1 / 2 = 50. Slice takes 4, and gives tx = (200 -
        // 400) / 2 = -100.
        sx = sy = aspect.Slice ? std::max(sx, sy) : std::min(sx, sy);
        tx = (*viewportW - box->Width * sx) * aspect.AlignX / 2.0;
        ty = (*viewportH - box->Height * sy) * aspect.AlignY / 2.0;
    }
    // The viewBox origin is scaled and subtracted, so the point (box X, box Y) lands at (tx, ty).
    viewport.Transform = agg::trans_affine(sx, 0.0, 0.0, sy, tx - box->X * sx, ty - box->Y * sy);
    return viewport;
}

std::optional<double> SvgUserLength(std::string_view text, TSvgAxis axis, const TSvgViewport& viewport)
{
    // Blank text gives 0 before any number is looked for.
    if (Trim(text).empty())
        return 0.0;
    const std::optional<TNumberAndUnit> length = SplitLength(text);
    if (!length)
        return std::nullopt;
    if (length->Unit.empty())
        return length->Number;
    if (length->Unit == "%") {
        const double w = viewport.Width;
        const double h = viewport.Height;
        // For Other, w 300 and h 400 give sqrt(125000), about 353.6, so "10%" is about 35.36.
        const double base = axis == TSvgAxis::Horizontal ? w
                            : axis == TSvgAxis::Vertical ? h
                            : w > 0.0 && h > 0.0       ? std::sqrt((w * w + h * h) / 2.0)
                                                       : 0.0;
        if (!(base > 0.0))
            return std::nullopt;
        return length->Number / 100.0 * base;
    }
    const std::optional<double> mm = MmPerUnit(length->Unit);
    if (!mm)
        return std::nullopt;
    // Converts through millimetres back to px: "1in" gives 25.4 / 0.2646 = 96, and "10mm" gives
    // about 37.8.
    return length->Number * *mm / MmPerPx;
}
