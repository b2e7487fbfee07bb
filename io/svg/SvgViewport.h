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

#include <agg_trans_affine.h>

#include <string_view>

// A length attribute: a plain number, or a physical length in millimetres.
struct TSvgLength {
    enum class TKind { None, Plain, Physical };
    TKind Kind = TKind::None;
    double Value = 0.0; // Plain: the number; Physical: millimetres
};

TSvgLength ParseSvgLength(std::string_view text);

// From user units to drawing units, before the Y negation of the import.
// unitsPerMm: 1 for a drawing in millimetres, 1 / 25.4 in inches.
agg::trans_affine SvgViewportTransform(std::string_view width, std::string_view height, std::string_view viewBox,
                                       std::string_view preserveAspectRatio, double unitsPerMm);
