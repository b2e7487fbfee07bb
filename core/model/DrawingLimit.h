#pragma once
// How far from the origin a drawing reaches: millimetres on either axis.
// The drawing's bounds start from an inverted box of 1e8 drawing units
// (TQV_01Cmp2D::GetDrawingExtent), at or beyond this limit in either unit,
// so that every box within it replaces that start. A reader leaves out an
// entity that would reach beyond the limit and says so. TAppConfig::FromMm
// gives it in the drawing's unit.
inline constexpr double kDrawingLimitMm = 1e8;
