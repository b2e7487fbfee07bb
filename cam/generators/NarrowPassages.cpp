#include "cam/generators/NarrowPassages.h"

#include <algorithm>
#include <cmath>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// The lengths here are integer units of the areas (10000 per drawing unit),
// whose resolution bounds them whatever the drawing's unit.
//
// The sliver's half width (see the header).
constexpr cInt kPassageSlack = 10;
// Offset this much beyond the distance, a passage keeps no width: the
// chords of round walls narrow or widen it by far less.
constexpr cInt kPassageMargin = 10;
// What keeps a width is grown back this much past the sliver's edge, so
// that along the walls no hair of the sliver's offset stays beside it.
constexpr cInt kPassageOverlap = 5;
// A piece of the sliver by what keeps a width is a passage when a disc of
// half the slack fits in it and it reaches farther than this: the tip of a
// sharp corner does not. A piece apart from it (a round pocket exactly as
// wide as the tool) is one however small.
constexpr cInt kPassageLeast = 500;
// An inner edge of a piece this near its outer edge all the way runs along it.
constexpr cInt kPassageAlong = 4 * kPassageSlack;

// An area of copies of the curves, offset by the distance; its results
// stay lines unless fitted.
std::unique_ptr<TNcArea> OffsetCopy(const std::vector<std::unique_ptr<TACurva>>& curves, double distance,
                                    double tolerance, bool fitArcs = false)
{
    auto area = std::make_unique<TNcArea>(tolerance);
    area->FitArcsOnReturn = fitArcs ? 1 : 0;
    for (const auto& curve : curves) {
        auto copy = std::make_unique<TACurva>();
        copy->Assign(*curve);
        area->AddCurve(std::move(copy));
    }
    area->OffsetClosed(distance);
    return area;
}

bool Apart(const Path& outer, const Paths& wide)
{
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outer, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths near;
    offset.Execute(near, static_cast<double>(kPassageSlack));
    ClipperLib::Clipper clipper;
    clipper.AddPaths(near, ClipperLib::ptSubject, true);
    clipper.AddPaths(wide, ClipperLib::ptClip, true);
    Paths meet;
    clipper.Execute(ClipperLib::ctIntersection, meet, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd);
    return meet.empty();
}

bool IsPassage(const Path& outer, const Paths& holes, const Paths& wide)
{
    if (Apart(outer, wide))
        return true;
    cInt minX = outer.front().X, maxX = minX, minY = outer.front().Y, maxY = minY;
    for (const IntPoint& p : outer) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    if (std::max(maxX - minX, maxY - minY) < kPassageLeast)
        return false;
    ClipperLib::ClipperOffset offset;
    offset.AddPath(outer, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.AddPaths(holes, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths core;
    offset.Execute(core, -0.5 * static_cast<double>(kPassageSlack));
    return std::any_of(core.begin(), core.end(), [](const Path& p) { return !CleanedPath(p).empty(); });
}

double SegmentDistance(const IntPoint& p, const IntPoint& a, const IntPoint& b)
{
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    const double px = double(p.X - a.X), py = double(p.Y - a.Y);
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

// Every point of the path lies within the limit of the other (closed)
// path. Neighbouring points have neighbouring nearest segments: each
// search starts from the last one found and widens both ways.
bool RunsAlong(const Path& path, const Path& other, double limit)
{
    const size_t n = other.size();
    size_t near = 0;
    for (const IntPoint& p : path) {
        bool found = false;
        for (size_t k = 0; k <= n / 2 && !found; ++k) {
            for (const size_t s : {(near + k) % n, (near + n - k) % n}) {
                if (SegmentDistance(p, other[s], other[(s + 1) % n]) <= limit) {
                    near = s;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return false;
    }
    return true;
}

std::unique_ptr<TACurva> LoopOf(const Path& path)
{
    auto loop = std::make_unique<TACurva>();
    ClosedPathToCurve(*loop, path, true, true);
    return loop;
}

} // namespace

TNarrowPassages FindNarrowPassages(const TListaDiCurve& chains, double distance, double tolerance)
{
    const double slack = FromClipperUnits(kPassageSlack), margin = FromClipperUnits(kPassageMargin);
    if (!(distance > slack))
        return {};
    // The sliver: the offset by the slack less. What keeps a width: the
    // offset by the margin more (the core), grown back to the sliver's edge
    // and a little past it. The passages: the parts of the sliver outside
    // what keeps a width.
    const std::unique_ptr<TNcArea> sliver = OffsetCopy(chains.Items, -(distance - slack), tolerance);
    if (sliver->Curves.empty())
        return {};
    const std::unique_ptr<TNcArea> core = OffsetCopy(chains.Items, -(distance + margin), tolerance);
    const std::unique_ptr<TNcArea> wide =
        OffsetCopy(core->Curves, slack + margin + FromClipperUnits(kPassageOverlap), tolerance);
    Paths subject, clip;
    sliver->ToClipperPaths(subject, false);
    wide->ToClipperPaths(clip, false);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree pieces;
    clipper.Execute(ClipperLib::ctDifference, pieces, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);

    TNarrowPassages found;
    for (const ClipperLib::PolyNode* node = pieces.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole())
            continue;
        const Path outer = CleanedPath(node->Contour);
        if (outer.size() < 3)
            continue;
        Paths holes;
        for (const ClipperLib::PolyNode* child : node->Childs) {
            if (Path hole = CleanedPath(child->Contour); hole.size() >= 3)
                holes.push_back(std::move(hole));
        }
        if (!IsPassage(outer, holes, clip))
            continue;
        // Round a ring-shaped passage (a groove) the outer edge is the
        // whole way; an inner edge that leaves it (round a spur of the
        // passage) is a way of its own.
        found.Loops.push_back(LoopOf(outer));
        for (const Path& hole : holes) {
            if (!RunsAlong(hole, outer, static_cast<double>(kPassageAlong)))
                found.Loops.push_back(LoopOf(hole));
        }
    }
    if (found.Loops.empty())
        return {};
    found.Wide = OffsetCopy(core->Curves, margin, tolerance, true);
    return found;
}
