#pragma once
// The size an SVG document declares: the outermost svg element's width,
// height, viewBox and preserveAspectRatio map the file's user units to
// drawing units (millimetres or inches).
//
// - A width or height with a unit (mm, cm, in, pt, pc, and px at 96 per
//   inch; units in any letter case) is a physical length. A plain number is
//   a length in drawing units, unless the other side has a unit: then it is
//   in px, as SVG reads it. A percentage, another unit, a value that is not
//   a positive number, or none at all gives no length.
// - Without a viewBox, user units are px when a side has a unit, and
//   drawing units otherwise (the mapping is the identity).
// - A viewBox (four numbers, positive width and height) maps onto the
//   viewport width x height as preserveAspectRatio says (align none, or
//   xMin/xMid/xMax with YMin/YMid/YMax, meet or slice; default xMidYMid
//   meet). A side without a length takes the other's by the viewBox's
//   aspect ratio; with neither, the page has no size to map onto and user
//   units stay drawing units. Nothing is clipped: slice only chooses the
//   scale.
// An invalid viewBox or preserveAspectRatio counts as absent.
//
// A shape's lengths (x, width, r, ...) are in user units before the mapping:
// a unit converts at 96 px per inch (SvgUserLength).

#include <agg_trans_affine.h>

#include <optional>
#include <string_view>

// A length attribute: a plain number, or a physical length in millimetres.
struct TSvgLength {
    enum class TKind { None, Plain, Physical };
    TKind Kind = TKind::None;
    double Value = 0.0; // Plain: the number; Physical: millimetres
};

TSvgLength ParseSvgLength(std::string_view text);

// The page the outermost svg element declares.
struct TSvgViewport {
    // From user units to drawing units, before the Y negation of the import.
    agg::trans_affine Transform;
    // The page in user units, which a shape's percentages refer to: the
    // viewBox's size, else the declared width and height (a plain number as
    // it stands, a physical length in px). 0 for a side that has no size.
    double Width = 0.0;
    double Height = 0.0;
};

// unitsPerMm: 1 for a drawing in millimetres, 1 / 25.4 in inches.
TSvgViewport SvgViewport(std::string_view width, std::string_view height, std::string_view viewBox,
                         std::string_view preserveAspectRatio, double unitsPerMm);

// What a percentage of a shape's length refers to: the page's width (x,
// width, cx, x1, x2), its height (y, height, cy, y1, y2), or, for a length
// of no direction (r), the page's diagonal over the square root of 2,
// sqrt((w^2 + h^2) / 2).
enum class TSvgAxis { Horizontal, Vertical, Other };

// A shape's length attribute in user units: a number alone (user units), a
// number with a unit of those above (px, mm, cm, in, pt, pc, any letter
// case; 96 px per inch), or a percentage of the page (viewport). None for a
// length the import cannot resolve: em, ex or another unit, a percentage
// of a side with no size, text that is no number. A blank value is 0, as
// an absent one.
std::optional<double> SvgUserLength(std::string_view text, TSvgAxis axis, const TSvgViewport& viewport);
