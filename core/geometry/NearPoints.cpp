/*
 * Accepts 2D points one at a time and rejects a point when the near predicate holds against a kept
 * point in its own or the eight neighbouring grid cells. The cells are reach units wide, so any
 * point within reach on both axes lies in those nine cells.
 */
#include "core/geometry/NearPoints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::pair<int64_t, int64_t> kFarCell{INT64_MIN, INT64_MIN};

} // namespace

TNearPoints::TNearPoints(double reach, TNear near)
    : m_Reach(reach > 1e-9 ? reach : 1e-9), m_Near(std::move(near))
{
}

bool TNearPoints::Add(const TVector2D& p)
{
    const std::optional<TCell> cell = CellOf(p);
    // A point without a finite cell is checked only against the other such points, all of which
    // are kept together in kFarCell.
    const int reach = cell ? 1 : 0;
    const TCell centre = cell.value_or(kFarCell);
    for (int64_t dx = -reach; dx <= reach; ++dx) {
        for (int64_t dy = -reach; dy <= reach; ++dy) {
            const auto found = m_Cells.find({centre.first + dx, centre.second + dy});
            if (found == m_Cells.end())
                continue;
            if (std::any_of(found->second.begin(), found->second.end(),
                            [&](const TVector2D& q) { return m_Near(p, q); }))
                return false;
        }
    }
    m_Cells[centre].push_back(p);
    return true;
}

std::optional<TNearPoints::TCell> TNearPoints::CellOf(const TVector2D& p) const
{
    // With reach 0.5, the point (1.2, -0.3) lands in cell (2, -1). NaN fails the limit test below,
    // and the limit also keeps the int64 conversion and the ±1 neighbours in range.
    const double x = std::floor(p.X / m_Reach), y = std::floor(p.Y / m_Reach);
    constexpr double kLimit = 1e15;
    if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit))
        return std::nullopt;
    return TCell{static_cast<int64_t>(x), static_cast<int64_t>(y)};
}
