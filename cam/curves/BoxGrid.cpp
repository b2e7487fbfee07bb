/*
 * Indexes a fixed set of axis-aligned boxes in a uniform grid over the extent of the finite ones,
 * so that Meeting tests only the boxes in the cells a query covers. The constructor sizes the
 * cells, counts each box's cells, then fills one shared entry array that m_Starts addresses per
 * cell. Column and Row map a coordinate to a clamped cell for both building and querying. Boxes
 * that are not finite or span more than 64 cells go to m_Everywhere, which every query tests.
 */
#include "cam/curves/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells a side at most, and the most cells one box may be entered in.
constexpr int64_t kMostCellsPerSide = 1024;
constexpr int64_t kMostCellsPerBox = 64;

bool Finite(const TGridBox& b)
{
    return std::isfinite(b.XLow) && std::isfinite(b.YLow) && std::isfinite(b.XHigh) && std::isfinite(b.YHigh);
}

} // namespace

TBoxGrid::TBoxGrid(std::vector<TGridBox> boxes) : m_Boxes(std::move(boxes))
{
    bool any = false;
    double xHigh = 0.0, yHigh = 0.0;
    for (const TGridBox& b : m_Boxes) {
        if (!Finite(b))
            continue;
        if (!any) {
            m_XLow = b.XLow, m_YLow = b.YLow, xHigh = b.XHigh, yHigh = b.YHigh;
            any = true;
        }
        m_XLow = std::min(m_XLow, b.XLow), m_YLow = std::min(m_YLow, b.YLow);
        xHigh = std::max(xHigh, b.XHigh), yHigh = std::max(yHigh, b.YHigh);
    }
    // With no finite box m_Columns stays zero, and Meeting reads that as a reason to test every
    // box.
    if (!any) {
        for (size_t i = 0; i < m_Boxes.size(); ++i)
            m_Everywhere.push_back(i);
        return;
    }
    // About one cell per box over the boxes' extent.
    const double width = xHigh - m_XLow, height = yHigh - m_YLow;
    const double perSide = std::ceil(std::sqrt(static_cast<double>(m_Boxes.size())));
    // Example: 100 boxes over 50 by 20 give perSide 10 and a cell of max(5, 2, 50/1024, 20/1024) =
    // 5, so 11 columns and 5 rows. The last two terms cap each side near 1024 cells.
    m_Cell = std::max({width / perSide, height / perSide, width / kMostCellsPerSide, height / kMostCellsPerSide});
    // Boxes all at one point give a zero cell; a unit cell then leaves one column and one row.
    if (!(m_Cell > 0.0) || !std::isfinite(m_Cell))
        m_Cell = 1.0;
    m_Columns = std::clamp<int64_t>(static_cast<int64_t>(width / m_Cell) + 1, 1, kMostCellsPerSide);
    m_Rows = std::clamp<int64_t>(static_cast<int64_t>(height / m_Cell) + 1, 1, kMostCellsPerSide);

    // Counted first, then filled: one array of entries for all cells.
    std::vector<uint32_t> counts(static_cast<size_t>(m_Columns * m_Rows) + 1, 0);
    std::vector<bool> gridded(m_Boxes.size(), false);
    for (size_t i = 0; i < m_Boxes.size(); ++i) {
        const TGridBox& b = m_Boxes[i];
        // A box over, say, 10 by 10 cells would take 100 entries, so it is tested by every query
        // instead.
        if (!Finite(b) ||
            (Column(b.XHigh) - Column(b.XLow) + 1) * (Row(b.YHigh) - Row(b.YLow) + 1) > kMostCellsPerBox) {
            m_Everywhere.push_back(i);
            continue;
        }
        gridded[i] = true;
        for (int64_t y = Row(b.YLow); y <= Row(b.YHigh); ++y)
            for (int64_t x = Column(b.XLow); x <= Column(b.XHigh); ++x)
                ++counts[static_cast<size_t>(y * m_Columns + x) + 1];
    }
    // counts[c + 1] held cell c's count. The running sum turns counts[c] into cell c's first entry
    // and the last element into the total.
    for (size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    m_Starts = counts;
    // counts now serves as each cell's write cursor, while m_Starts keeps the starts.
    m_Entries.resize(counts.back());
    for (size_t i = 0; i < m_Boxes.size(); ++i) {
        if (!gridded[i])
            continue;
        const TGridBox& b = m_Boxes[i];
        for (int64_t y = Row(b.YLow); y <= Row(b.YHigh); ++y)
            for (int64_t x = Column(b.XLow); x <= Column(b.XHigh); ++x)
                m_Entries[counts[static_cast<size_t>(y * m_Columns + x)]++] = static_cast<uint32_t>(i);
    }
}

int64_t TBoxGrid::Column(double x) const
{
    const double c = std::floor((x - m_XLow) / m_Cell);
    // Cells are half-open. A value left of the extent falls in column 0, and one at or past the
    // last column falls in that column.
    return c <= 0.0 ? 0 : c >= static_cast<double>(m_Columns - 1) ? m_Columns - 1 : static_cast<int64_t>(c);
}

int64_t TBoxGrid::Row(double y) const
{
    const double r = std::floor((y - m_YLow) / m_Cell);
    return r <= 0.0 ? 0 : r >= static_cast<double>(m_Rows - 1) ? m_Rows - 1 : static_cast<int64_t>(r);
}

void TBoxGrid::Meeting(const TGridBox& box, std::vector<size_t>& found) const
{
    found.clear();
    const auto all = [&] {
        for (size_t i = 0; i < m_Boxes.size(); ++i)
            if (m_Boxes[i].Meets(box))
                found.push_back(i);
    };
    if (!Finite(box) || m_Columns == 0) {
        all();
        return;
    }
    // Every gridded box lies inside the extent, so a query wholly left of it or below it can meet
    // only m_Everywhere's boxes.
    if (box.XHigh < m_XLow || box.YHigh < m_YLow) {
        for (size_t i : m_Everywhere)
            if (m_Boxes[i].Meets(box))
                found.push_back(i);
        return;
    }
    // Column and Row clamp: the cells of the last column and row hold what
    // lies beyond the extent too, and a box there is still looked at.
    const int64_t x0 = Column(box.XLow), x1 = Column(box.XHigh), y0 = Row(box.YLow), y1 = Row(box.YHigh);
    // When the query covers more cells than there are boxes, testing each box once costs less.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(m_Boxes.size())) {
        all();
        return;
    }
    for (size_t i : m_Everywhere)
        if (m_Boxes[i].Meets(box))
            found.push_back(i);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const size_t cell = static_cast<size_t>(y * m_Columns + x);
            for (uint32_t k = m_Starts[cell]; k < m_Starts[cell + 1]; ++k)
                if (m_Boxes[m_Entries[k]].Meets(box))
                    found.push_back(m_Entries[k]);
        }
    // A box entered in several cells is found once per cell. Sorting and then dropping repeats
    // gives distinct, ascending indices.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}
