#include "cam/offset/OutlineClearance.h"

#include "cam/curves/Area.h"
#include "cam/curves/BoxGrid.h"
#include "cam/offset/NcAutoPoly.h"
#include "core/geometry/Geometry.h"
#include "core/settings/AppConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using TChord = std::pair<TVector2D, TVector2D>;

// How far a chord may stray from its arc (mm).
constexpr double kChordErrorMm = 1e-4;
constexpr int kMostSteps = 1 << 16;

// The point at fraction t of the segment, along its arc for an arc.
TVector2D PointAlong(const TNcAutoPoly& s, double t)
{
    if (!s.IsArc())
        return {s.StartPoint.X + t * (s.EndPoint.X - s.StartPoint.X),
                s.StartPoint.Y + t * (s.EndPoint.Y - s.StartPoint.Y)};
    const TVector2D c = s.Centre();
    const double r = s.Radius();
    const double start = std::atan2(s.StartPoint.Y - c.Y, s.StartPoint.X - c.X);
    const double a = start + t * s.Sweep() * (s.Bulge > 0.0 ? 1.0 : -1.0);
    return {c.X + r * std::cos(a), c.Y + r * std::sin(a)};
}

double Length(const TNcAutoPoly& s)
{
    return s.IsArc() ? s.Radius() * s.Sweep() : DistanceVector2D(s.StartPoint, s.EndPoint);
}

std::vector<TChord> Chords(const TACurva& outline)
{
    std::vector<TChord> chords;
    for (const TNcAutoPoly& s : TNcLista::FromCurve(outline).Items) {
        int steps = 1;
        if (s.IsArc()) {
            const double r = s.Radius();
            const double error = AppConfig().FromMm(kChordErrorMm);
            const double step = r > error ? 2.0 * std::acos(1.0 - error / r) : std::numbers::pi;
            steps = std::max(1, static_cast<int>(std::ceil(s.Sweep() / std::min(step, std::numbers::pi / 8))));
        }
        TVector2D from = s.StartPoint;
        for (int k = 1; k <= steps; ++k) {
            const TVector2D to = k == steps ? s.EndPoint : PointAlong(s, static_cast<double>(k) / steps);
            chords.push_back({from, to});
            from = to;
        }
    }
    return chords;
}

// Even-odd: whether a ray from P to the right crosses the chords an odd
// number of times.
bool InsideFill(const TVector2D& p, const std::vector<TChord>& chords)
{
    bool inside = false;
    for (const auto& [a, b] : chords) {
        if ((a.Y > p.Y) == (b.Y > p.Y))
            continue;
        const double x = a.X + (p.Y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
        if (x > p.X)
            inside = !inside;
    }
    return inside;
}

// The chords by square cells at least the clearance wide (at most 512 a
// side): the chords nearer a point than the clearance are all in its cell
// and the eight around it.
class TChordGrid {
public:
    TChordGrid(const std::vector<TChord>& chords, double clearance) : m_Chords(chords)
    {
        m_Low = chords.front().first;
        TVector2D high = m_Low;
        for (const auto& [a, b] : chords)
            for (const TVector2D& p : {a, b}) {
                m_Low = {std::min(m_Low.X, p.X), std::min(m_Low.Y, p.Y)};
                high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
            }
        m_Cell = std::max({clearance, (high.X - m_Low.X) / 512, (high.Y - m_Low.Y) / 512, 1e-6});
        m_Columns = Index(high.X - m_Low.X) + 1;
        m_Rows = Index(high.Y - m_Low.Y) + 1;
        m_Cells.resize(static_cast<size_t>(m_Columns * m_Rows));
        for (size_t i = 0; i < chords.size(); ++i) {
            const auto& [a, b] = chords[i];
            for (int64_t y = Index(std::min(a.Y, b.Y) - m_Low.Y); y <= Index(std::max(a.Y, b.Y) - m_Low.Y); ++y)
                for (int64_t x = Index(std::min(a.X, b.X) - m_Low.X); x <= Index(std::max(a.X, b.X) - m_Low.X); ++x)
                    m_Cells[static_cast<size_t>(y * m_Columns + x)].push_back(i);
        }
    }

    // Whether a chord lies nearer P than the distance (at most the cell).
    bool AnyNearer(const TVector2D& p, double distance) const
    {
        const int64_t cx = static_cast<int64_t>(std::floor((p.X - m_Low.X) / m_Cell));
        const int64_t cy = static_cast<int64_t>(std::floor((p.Y - m_Low.Y) / m_Cell));
        for (int64_t y = std::max<int64_t>(cy - 1, 0); y <= std::min(cy + 1, m_Rows - 1); ++y)
            for (int64_t x = std::max<int64_t>(cx - 1, 0); x <= std::min(cx + 1, m_Columns - 1); ++x)
                for (size_t i : m_Cells[static_cast<size_t>(y * m_Columns + x)]) {
                    const auto& [a, b] = m_Chords[i];
                    if (DistanceVector2D(p, ClosestPointOnSegment(a, b, p)) < distance)
                        return true;
                }
        return false;
    }

private:
    int64_t Index(double offset) const { return static_cast<int64_t>(std::floor(offset / m_Cell)); }

    const std::vector<TChord>& m_Chords;
    TVector2D m_Low;
    double m_Cell = 1.0;
    int64_t m_Columns = 1, m_Rows = 1;
    std::vector<std::vector<size_t>> m_Cells;
};

// A box round the segment (an arc's whole circle).
TGridBox BoxOf(const TNcAutoPoly& s)
{
    TGridBox box{std::min(s.StartPoint.X, s.EndPoint.X), std::min(s.StartPoint.Y, s.EndPoint.Y),
                 std::max(s.StartPoint.X, s.EndPoint.X), std::max(s.StartPoint.Y, s.EndPoint.Y)};
    if (s.IsArc()) {
        const TVector2D c = s.Centre();
        const double r = s.Radius();
        box = {std::min(box.XLow, c.X - r), std::min(box.YLow, c.Y - r), std::max(box.XHigh, c.X + r),
               std::max(box.YHigh, c.Y + r)};
    }
    return box;
}

} // namespace

bool KeepsDistanceFromChain(const TArea& offsets, const TACurva& chain, double clearance)
{
    const std::vector<TNcAutoPoly> walls = TNcLista::FromCurve(chain).Items;
    if (walls.empty() || !(clearance > 0.0))
        return true;
    std::vector<TGridBox> boxes;
    boxes.reserve(walls.size());
    for (const TNcAutoPoly& w : walls)
        boxes.push_back(BoxOf(w));
    const TBoxGrid grid(std::move(boxes));
    std::vector<size_t> near;
    for (const auto& curve : offsets.Curves) {
        // A curve of one point is a point of the pass all the same.
        std::vector<TNcAutoPoly> segments = TNcLista::FromCurve(*curve).Items;
        if (segments.empty() && !curve->Vertices.empty())
            segments.push_back({curve->Vertices.front().EndPoint, curve->Vertices.front().EndPoint, 0.0});
        for (const TNcAutoPoly& s : segments) {
            // Widened a little more than the clearance: a box exactly the
            // clearance away is measured too.
            grid.Meeting(BoxOf(s).Widened(clearance * (1.0 + 1e-9)), near);
            for (const size_t i : near)
                if (SegmentGap(s, walls[i]) < clearance)
                    return false;
        }
    }
    return true;
}

bool KeepsClearOfOutline(const TArea& offsets, const TACurva& outline, double clearance, bool inside)
{
    const std::vector<TChord> chords = Chords(outline);
    if (chords.empty())
        return true;
    const double least = clearance - AppConfig().FromMm(kChordErrorMm);
    const double spacing = std::max(clearance / 2.0, 1e-6);
    const TChordGrid grid(chords, std::max(least, 0.0));
    for (const auto& curve : offsets.Curves) {
        const std::vector<TNcAutoPoly> segments = TNcLista::FromCurve(*curve).Items;
        if (segments.empty())
            continue;
        // Points no farther apart than half the clearance, each at least
        // the clearance from the outline: the curve between them never
        // meets it, so it lies all on the side of its first point.
        if (InsideFill(segments.front().StartPoint, chords) != inside)
            return false;
        for (const TNcAutoPoly& s : segments) {
            const int steps = std::clamp(static_cast<int>(std::ceil(Length(s) / spacing)), 1, kMostSteps);
            for (int k = 0; k <= steps; ++k)
                if (grid.AnyNearer(PointAlong(s, static_cast<double>(k) / steps), least))
                    return false;
        }
    }
    return true;
}
