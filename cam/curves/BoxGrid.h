#pragma once
// TBoxGrid: a fixed set of boxes in a uniform grid, so that the boxes near
// a place are found without looking at every one (the chains near a lead,
// the segments of a chain near a pass). A box lies in every cell it covers;
// one that would cover very many cells is kept apart and looked at by every
// query.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TGridBox {
    double XLow = 0.0, YLow = 0.0, XHigh = 0.0, YHigh = 0.0;

    // The box widened on every side by the distance.
    TGridBox Widened(double distance) const
    {
        return {XLow - distance, YLow - distance, XHigh + distance, YHigh + distance};
    }
    bool Meets(const TGridBox& other) const
    {
        return XLow <= other.XHigh && other.XLow <= XHigh && YLow <= other.YHigh && other.YLow <= YHigh;
    }
};

class TBoxGrid {
public:
    // Boxes that are not finite are looked at by every query.
    explicit TBoxGrid(std::vector<TGridBox> boxes);

    // The indices of the boxes that meet the box, ascending (found is
    // emptied first).
    void Meeting(const TGridBox& box, std::vector<size_t>& found) const;

    size_t Count() const { return m_Boxes.size(); }

private:
    int64_t Column(double x) const;
    int64_t Row(double y) const;

    std::vector<TGridBox> m_Boxes;
    // Boxes looked at by every query.
    std::vector<size_t> m_Everywhere;
    double m_XLow = 0.0, m_YLow = 0.0, m_Cell = 1.0;
    int64_t m_Columns = 0, m_Rows = 0;
    // Cell (row-major) -> the boxes in it, as offsets into m_Entries.
    std::vector<uint32_t> m_Starts;
    std::vector<uint32_t> m_Entries;
};
