#pragma once
// Many points told apart by a distance: each kept point lies in a square
// cell of a grid one reach wide, so that the kept points that may be near a
// new one are those of its cell and the eight around it. Points too far out
// for a cell number (or not numbers) share one cell of their own.

#include "core/geometry/Points.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class TNearPoints {
public:
    // near(p, q): whether the kept point q counts as the new point p; it may
    // hold only for points within reach of each other on both axes.
    using TNear = std::function<bool(const TVector2D& p, const TVector2D& q)>;
    // A reach of zero or less (or not a number) is taken as 1e-9.
    TNearPoints(double reach, TNear near);

    // True, and p is kept, when no kept point is near it.
    bool Add(const TVector2D& p);

private:
    using TCell = std::pair<int64_t, int64_t>;
    std::optional<TCell> CellOf(const TVector2D& p) const;

    double m_Reach;
    TNear m_Near;
    std::map<TCell, std::vector<TVector2D>> m_Cells;
};
