#include "cam/offset/OutlineClearance.h"

#include "cam/curves/Area.h"
#include "cam/offset/NcAutoPoly.h"
#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using TChord = std::pair<TVector2D, TVector2D>;

// How far a chord may stray from its arc.
constexpr double kChordError = 1e-4;
constexpr int kMostSteps = 256;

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
            const double step = r > kChordError ? 2.0 * std::acos(1.0 - kChordError / r) : std::numbers::pi;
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

double Distance(const TVector2D& p, const std::vector<TChord>& chords)
{
    double least = 1e300;
    for (const auto& [a, b] : chords)
        least = std::min(least, DistanceVector2D(p, ClosestPointOnSegment(a, b, p)));
    return least;
}

} // namespace

bool KeepsClearOfOutline(const TArea& offsets, const TACurva& outline, double clearance, bool inside)
{
    const std::vector<TChord> chords = Chords(outline);
    if (chords.empty())
        return true;
    const double least = clearance - kChordError;
    const double spacing = std::max(clearance / 2.0, 1e-6);
    for (const auto& curve : offsets.Curves) {
        for (const TNcAutoPoly& s : TNcLista::FromCurve(*curve).Items) {
            const int steps = std::clamp(static_cast<int>(std::ceil(Length(s) / spacing)), 1, kMostSteps);
            for (int k = 0; k <= steps; ++k) {
                const TVector2D p = PointAlong(s, static_cast<double>(k) / steps);
                if (Distance(p, chords) < least || InsideFill(p, chords) != inside)
                    return false;
            }
        }
    }
    return true;
}
