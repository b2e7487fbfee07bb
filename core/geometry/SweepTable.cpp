/*
 * Find keys each sweep by the bit patterns of first and step, its count and its direction, and
 * fills m_Values only on a second consecutive request for the same key.
 */
#include "core/geometry/SweepTable.h"

#include <bit>
#include <cmath>

const TSweepTable* TSweepTable::Find(double first, double step, int count, bool backward)
{
    const TKey key{std::bit_cast<unsigned long long>(first), std::bit_cast<unsigned long long>(step), count,
                   backward};
    if (m_Holds && key == m_Kept)
        return this;
    if (!(key == m_Asked) || count <= 0 || count > MaxCount || !std::isfinite(first) || !std::isfinite(step)) {
        m_Asked = key;
        return nullptr;
    }
    // Clearing m_Holds before resize means a bad_alloc leaves no kept key claiming half-written
    // values.
    m_Holds = false;
    m_Values.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double angle = SweepAngle(first, step, k, backward);
        m_Values[static_cast<size_t>(k)] = {std::cos(angle), std::sin(angle)};
    }
    m_Kept = key;
    m_Holds = true;
    return this;
}
