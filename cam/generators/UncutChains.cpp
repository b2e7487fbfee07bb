/*
 * Finds the chains of the list that no cut curve enters. Each chain becomes chords with a box and
 * the size of its inside. Each vertex of a curve goes to the smallest chain that holds it. Only
 * closed chains with an inside and the asked orientation are weighed. The numbers of weighed
 * chains that no vertex reached come back in list order.
 */
#include "cam/generators/UncutChains.h"

#include "cam/curves/AArco.h"
#include "cam/curves/Area.h"
#include "core/geometry/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// A chain as chords within the chain tolerance, with its box and the size
// of its inside.
struct TRegion {
    std::vector<TVector2D> Points;
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
    double Size = 0.0;
    bool Weighed = false;
    bool Cut = false;
};

TRegion RegionOf(const TACurva& chain)
{
    TRegion r;
    r.Points = CurveChordPoints(chain);
    if (r.Points.empty())
        return r;
    r.MinX = r.MaxX = r.Points.front().X;
    r.MinY = r.MaxY = r.Points.front().Y;
    // Twice the signed area (shoelace). For the square (0,0),(1,0),(1,1),(0,1) the sum is 0+1+1+0
    // = 2, so Size is 1.
    double twice = 0.0;
    for (size_t i = 0; i < r.Points.size(); ++i) {
        const TVector2D& a = r.Points[i];
        const TVector2D& b = r.Points[(i + 1) % r.Points.size()];
        r.MinX = std::min(r.MinX, a.X);
        r.MaxX = std::max(r.MaxX, a.X);
        r.MinY = std::min(r.MinY, a.Y);
        r.MaxY = std::max(r.MaxY, a.Y);
        twice += a.X * b.Y - b.X * a.Y;
    }
    r.Size = std::fabs(twice) / 2.0;
    return r;
}

// The point lies inside the chords (crossings of a ray to +X).
bool Holds(const TRegion& r, const TVector2D& p)
{
    // Fewer than three points cannot enclose, and the box rejects far points cheaply.
    if (r.Points.size() < 3 || p.X < r.MinX || p.X > r.MaxX || p.Y < r.MinY || p.Y > r.MaxY)
        return false;
    bool inside = false;
    for (size_t i = 0, j = r.Points.size() - 1; i < r.Points.size(); j = i++) {
        const TVector2D& a = r.Points[i];
        const TVector2D& b = r.Points[j];
        // The edge straddles p's height, so b.Y differs from a.Y and the division is defined.
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y))
            inside = !inside;
    }
    return inside;
}

} // namespace

std::vector<size_t> RegionsWithoutCurves(const TListaDiCurve& chains, bool counterClockwise,
                                         const TListaDiCurve3d& curves)
{
    const double savedTolerance = AreaTolerance;
    // The chords are made under the chain tolerance; the saved value is restored once all regions
    // are built.
    AreaTolerance = ChainTol();
    std::vector<TRegion> regions;
    size_t left = 0;
    for (const auto& chain : chains.Items) {
        regions.push_back(RegionOf(*chain));
        // A chain without an inside has nothing for the tool to enter.
        regions.back().Weighed =
            chain->Closed && regions.back().Size > 0.0 && chain->IsClockwise() != counterClockwise;
        left += regions.back().Weighed ? 1 : 0;
    }
    AreaTolerance = savedTolerance;
    for (const auto& curve : curves) {
        // Every weighed region is already cut.
        if (left == 0)
            break;
        for (const TAVertice3d& v : curve->Vertices) {
            const TVector2D p{v.EndPoint.X, v.EndPoint.Y};
            TRegion* innermost = nullptr;
            for (TRegion& r : regions) {
                // The smallest holder wins, so a chain nested in another takes the point over its
                // container.
                if ((!innermost || r.Size < innermost->Size) && Holds(r, p))
                    innermost = &r;
            }
            // A point whose innermost chain is not weighed marks nothing, not even a weighed chain
            // around it.
            if (!innermost || !innermost->Weighed)
                continue;
            if (!innermost->Cut) {
                innermost->Cut = true;
                --left;
            }
            // A curve marks at most one region; its later vertices are not checked.
            break;
        }
    }
    std::vector<size_t> uncut;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].Weighed && !regions[i].Cut)
            uncut.push_back(i);
    }
    return uncut;
}
