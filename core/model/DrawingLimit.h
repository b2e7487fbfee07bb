#pragma once
// How far from the origin a drawing reaches: millimetres on either axis.
// The drawing's bounds start from an inverted box of 1e8 drawing units
// (TQV_01Cmp2D::GetDrawingExtent), at or beyond this limit in either unit,
// so that every box within it replaces that start. A reader leaves out an
// entity that would reach beyond the limit and says so. TAppConfig::FromMm
// gives it in the drawing's unit.

#include "core/geometry/Points.h"

#include <cmath>

inline constexpr double kDrawingLimitMm = 1e8;

// Whether every corner of the box lies within limit (the drawing's limit in
// its unit) of the origin on either axis; false where a coordinate is not a
// number or infinite.
inline bool BoxWithinLimit(const TRect2D& box, double limit)
{
    return std::fabs(box.FirstEdge.X) <= limit && std::fabs(box.FirstEdge.Y) <= limit &&
           std::fabs(box.SecondEdge.X) <= limit && std::fabs(box.SecondEdge.Y) <= limit;
}
