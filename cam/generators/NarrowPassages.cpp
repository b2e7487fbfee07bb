#include "cam/generators/NarrowPassages.h"

#include "cad/edit/QVClipperOffset.h"
#include "cam/curves/Span.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/AppConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// The finder's integer points: 10000 per millimetre, in a drawing in
// inches as in one in millimetres. The lengths below are given in
// millimetres and held in such units: they are lengths of the part whatever
// the drawing's unit, and fine enough for a passage a thousandth of a
// millimetre wider than the tool.
constexpr double kUnitsPerMm = 10000.0;
constexpr double FinderUnits(double mm)
{
    return mm * kUnitsPerMm;
}

// How much nearer the walls than the distance the paths along a passage
// may run: the half width of the sliver of a passage exactly as wide as the
// tool. The chords of round walls narrow and widen a passage by a few
// units; the sliver of the narrowest passage entered keeps its width
// through them.
constexpr double kPassageSlack = FinderUnits(0.0015);
// A piece of the sliver is entered where a disc of this radius fits in it:
// where the walls stand no more than 2 x (slack - this) closer than twice
// the distance, the least width at which the sliver stays in one piece.
constexpr double kPassageFit = FinderUnits(0.00075);
// A piece of the offset whose mean width (twice its area over its
// perimeter) is below this is a fragment of a passage barely wider than
// the tool, which the chords of round walls break up: the sliver takes its
// place.
constexpr double kFragmentWidth = FinderUnits(0.001);
// A piece of the offset narrower than this on the mean (a passage up to a
// tenth of a millimetre wider than the tool) is cut along its edges as a
// passage is: bands across it would be short pieces, each cut on its own.
constexpr double kNarrowWidth = FinderUnits(0.1);
// The first look offsets this much less than the distance (0.005 mm):
// more than the chords of round walls at the chain tolerance narrow or
// widen a passage the finder enters, so that one where the offset has no
// width or falls apart shows in the slimmer offset; little enough that
// walls a few hundredths of a millimetre closer than twice the distance
// (cells of a drawing's frame, corners of text) do not.
constexpr double kLooseSlackMm = 0.005;
// The offset's pieces are grown back this much past the sliver's edge, so
// that along the walls no hair of the sliver stays beside them.
constexpr double kPassageOverlap = FinderUnits(0.0005);
// A piece of the sliver beside the offset's pieces is a passage when it
// reaches farther than this: the tip of a sharp corner does not. A piece
// apart from them (a round pocket of the tool's size) is one however small.
constexpr double kPassageLeastMm = 0.05;
constexpr cInt kPassageLeast = static_cast<cInt>(FinderUnits(kPassageLeastMm));
// The two edges of a ring-shaped passage that stay this near each other
// all the way (a groove as wide as the tool, within half a thousandth of a
// millimetre) make one path along its middle; a wider ring is cut along
// both edges.
constexpr double kPassageAlong = 2 * kPassageSlack + FinderUnits(0.0005);
// A piece of a result less than this across (the sliver of a round pocket
// within a few thousandths of a millimetre of the tool's size) is too small
// for the areas' cleaning, which would shave it down to a few of its points
// (Cleaned).
constexpr cInt kTinyPiece = static_cast<cInt>(FinderUnits(0.006));

// The library's rounding leaves steps of a unit or two in its results, some
// of them backwards, whatever the integer points stand for: the first look
// measures the pieces of the areas' offsets cleaned of them at this
// distance, and each of their boundaries within this many units more than
// the limits below (the cleaning shortens a round boundary by a few units).
constexpr double kRoundingSteps = 2.5;
constexpr double kBoundaryNoise = 4 * kRoundingSteps;

// Drawing coordinates to the finder's integer points and back.
class TFrame {
public:
    explicit TFrame(double unitsPerDrawingUnit) : m_Scale(unitsPerDrawingUnit) {}
    double Scale() const { return m_Scale; }
    IntPoint Point(const TVector2D& p) const
    {
        return {static_cast<cInt>(std::llround(p.X * m_Scale)), static_cast<cInt>(std::llround(p.Y * m_Scale))};
    }
    // A closed curve of line vertices through the points (finder units),
    // the first repeated at the end, arcs fitted as the areas fit them.
    std::unique_ptr<TACurva> Curve(const std::vector<TVector2D>& points) const
    {
        auto curve = std::make_unique<TACurva>();
        curve->Vertices.reserve(points.size() + 1);
        for (const TVector2D& p : points)
            curve->AddVertex(TAVertice::CreateAt({p.X / m_Scale, p.Y / m_Scale}, 0));
        if (curve->Vertices.empty())
            return curve;
        curve->Vertices.push_back(curve->Vertices.front());
        curve->FitArcs(0.1, AppConfig().MaxArcFit);
        curve->Closed = 1;
        return curve;
    }
    std::unique_ptr<TACurva> Curve(const Path& path) const
    {
        std::vector<TVector2D> points;
        points.reserve(path.size());
        for (const IntPoint& p : path)
            points.push_back({double(p.X), double(p.Y)});
        return Curve(points);
    }

private:
    double m_Scale;
};

// The point of the segment A-B nearest to P.
TVector2D NearestOnSegment(const IntPoint& p, const IntPoint& a, const IntPoint& b)
{
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    const double px = double(p.X - a.X), py = double(p.Y - a.Y);
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
    return {double(a.X) + t * dx, double(a.Y) + t * dy};
}

// The point lies within the distance of the closed path's edges.
bool Near(const IntPoint& p, const Path& path, double distance)
{
    if (!(distance > 0.0))
        return false;
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
        const TVector2D q = NearestOnSegment(p, path[j], path[i]);
        if (std::hypot(double(p.X) - q.X, double(p.Y) - q.Y) <= distance)
            return true;
    }
    return false;
}

// An outline with its holes, cleaned as the areas clean their results.
struct TPiece {
    Path Outer;
    Paths Holes;
    cInt MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    // The boundary's length, holes included.
    double Length = 0.0;

    cInt Extent() const { return std::max(MaxX - MinX, MaxY - MinY); }
    bool BoxHolds(const IntPoint& p, double margin = 0.0) const
    {
        return p.X >= MinX - margin && p.X <= MaxX + margin && p.Y >= MinY - margin && p.Y <= MaxY + margin;
    }
    // Inside the outline and in no hole (on an edge, or within the margin
    // of one, counts as inside).
    bool Holds(const IntPoint& p, double margin = 0.0) const
    {
        if (!BoxHolds(p, margin) || (ClipperLib::PointInPolygon(p, Outer) == 0 && !Near(p, Outer, margin)))
            return false;
        return std::none_of(Holes.begin(), Holes.end(), [&](const Path& hole) {
            return ClipperLib::PointInPolygon(p, hole) == 1 && !Near(p, hole, margin);
        });
    }
    void AddTo(Paths& paths) const
    {
        paths.push_back(Outer);
        paths.insert(paths.end(), Holes.begin(), Holes.end());
    }
};

double Perimeter(const Path& path)
{
    double length = 0.0;
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
        length += std::hypot(double(path[i].X - path[j].X), double(path[i].Y - path[j].Y));
    return length;
}

// Twice the area over the perimeter: the width of a strip, the radius of a disc.
double MeanWidth(const TPiece& piece)
{
    double area = std::fabs(ClipperLib::Area(piece.Outer));
    for (const Path& hole : piece.Holes)
        area -= std::fabs(ClipperLib::Area(hole));
    return piece.Length > 0.0 ? 2.0 * area / piece.Length : 0.0;
}

// The piece's box and boundary length.
void Measure(TPiece& piece)
{
    piece.Length = Perimeter(piece.Outer);
    for (const Path& hole : piece.Holes)
        piece.Length += Perimeter(hole);
    piece.MinX = piece.MaxX = piece.Outer.front().X;
    piece.MinY = piece.MaxY = piece.Outer.front().Y;
    for (const IntPoint& p : piece.Outer) {
        piece.MinX = std::min(piece.MinX, p.X), piece.MaxX = std::max(piece.MaxX, p.X);
        piece.MinY = std::min(piece.MinY, p.Y), piece.MaxY = std::max(piece.MaxY, p.Y);
    }
}

// A result cleaned as the areas clean theirs, in the finder's units; a
// piece less than kTinyPiece across loses only its repeated points.
Path Cleaned(const Path& path)
{
    if (path.empty())
        return {};
    const auto byX = [](const IntPoint& a, const IntPoint& b) { return a.X < b.X; };
    const auto byY = [](const IntPoint& a, const IntPoint& b) { return a.Y < b.Y; };
    const auto [left, right] = std::minmax_element(path.begin(), path.end(), byX);
    const auto [low, high] = std::minmax_element(path.begin(), path.end(), byY);
    const bool tiny = std::max(right->X - left->X, high->Y - low->Y) < kTinyPiece;
    Path clean = CleanedPath(path, tiny ? 0.0 : FinderUnits(kCleanDistanceMm));
    if (clean.size() < 3 || std::fabs(ClipperLib::Area(clean)) < 1.0)
        clean.clear();
    return clean;
}

// A result of the areas' offsets as the first look measures it: cleaned of
// the library's rounding (kRoundingSteps); a piece only a few units across,
// which that cleaning would take for the rounding, of its repeated points
// only.
Path Measured(const Path& path)
{
    Path clean = CleanedPath(path, kRoundingSteps);
    if (clean.size() < 3)
        clean = CleanedPath(path, 0.0);
    if (clean.size() < 3 || std::fabs(ClipperLib::Area(clean)) < 1.0)
        clean.clear();
    return clean;
}

// The outlines of the tree with their holes, cleaned (by default as the
// finder cleans its results).
std::vector<TPiece> PiecesOf(const ClipperLib::PolyTree& tree, Path (*clean)(const Path&) = Cleaned)
{
    std::vector<TPiece> pieces;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole())
            continue;
        TPiece piece;
        piece.Outer = clean(node->Contour);
        if (piece.Outer.empty())
            continue;
        for (const ClipperLib::PolyNode* child : node->Childs) {
            if (Path hole = clean(child->Contour); !hole.empty())
                piece.Holes.push_back(std::move(hole));
        }
        Measure(piece);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The chains' chord points within AreaTolerance as the finder's integer
// paths, read by the even-odd rule into outlines and holes.
Paths ChainPaths(const TListaDiCurve& chains, const TFrame& frame)
{
    Paths paths;
    for (const auto& chain : chains.Items) {
        std::vector<TVector2D> points = CurveChordPoints(*chain);
        if (points.size() > 1 && IsSameValue(points.front().X, points.back().X)
            && IsSameValue(points.front().Y, points.back().Y))
            points.pop_back();
        Path& path = paths.emplace_back();
        path.reserve(points.size());
        for (const TVector2D& p : points)
            path.push_back(frame.Point(p));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    Paths normalised;
    clipper.Execute(ClipperLib::ctUnion, normalised, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return normalised;
}

// A disc of the radius fits in the piece.
bool Fits(const TPiece& piece, double radius)
{
    ClipperLib::ClipperOffset offset;
    Paths paths;
    piece.AddTo(paths);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths core;
    offset.Execute(core, -radius);
    return std::any_of(core.begin(), core.end(), [](const Path& p) { return std::fabs(ClipperLib::Area(p)) >= 1.0; });
}

// For every point of the path, a point of the other (closed) path within
// the limit; false when one has none. Neighbouring points have
// neighbouring nearest segments: each search starts from the last one found
// and widens both ways.
bool RunsAlong(const Path& path, const Path& other, double limit, std::vector<TVector2D>* nearest = nullptr)
{
    const size_t n = other.size();
    size_t near = 0;
    for (const IntPoint& p : path) {
        bool found = false;
        for (size_t k = 0; k <= n / 2 && !found; ++k) {
            for (const size_t s : {(near + k) % n, (near + n - k) % n}) {
                const TVector2D q = NearestOnSegment(p, other[s], other[(s + 1) % n]);
                if (std::hypot(double(p.X) - q.X, double(p.Y) - q.Y) <= limit) {
                    near = s;
                    found = true;
                    if (nearest)
                        nearest->push_back(q);
                    break;
                }
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// How much longer the path is than the same path with its convex corners
// (left turns) rounded to the radius; infinite where it turns back on
// itself, which no rounding accounts for.
double CornerExcess(const Path& path, double radius)
{
    constexpr double kSharpest = 3.0; // radians
    double excess = 0.0;
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& a = path[(i + n - 1) % n];
        const IntPoint& b = path[i];
        const IntPoint& c = path[(i + 1) % n];
        const double ux = double(b.X - a.X), uy = double(b.Y - a.Y), vx = double(c.X - b.X), vy = double(c.Y - b.Y);
        const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (turn > kSharpest)
            return std::numeric_limits<double>::infinity();
        if (turn > 0.0)
            excess += radius * (2.0 * std::tan(0.5 * turn) - turn);
    }
    return excess;
}

// The piece of the sliver is the piece of the offset grown by the slack,
// but for the tips of its sharp corners: the same holes, and each boundary
// as much longer (the outline) or shorter (a hole) as the slack and the
// corners make it, within the limit. A passage beside the offset's piece,
// where the offset has no width or falls apart, lengthens a boundary of the
// sliver by twice its length. Each boundary is weighed on its own, so that
// the rounding of many round holes does not add up.
bool GrownBy(const TPiece& sliver, const TPiece& piece, double slack, double limit)
{
    if (sliver.Holes.size() != piece.Holes.size())
        return false;
    const double turn = 2.0 * std::numbers::pi * slack;
    const auto grown = [&](const Path& larger, const Path& smaller, double sign) {
        return std::fabs(Perimeter(larger) - (Perimeter(smaller) + sign * turn + CornerExcess(larger, slack))) <= limit;
    };
    if (!grown(sliver.Outer, piece.Outer, 1.0))
        return false;
    // Each hole of the sliver lies in the piece's hole it is that hole
    // shrunk by the slack of: its box in that hole's box.
    struct THoleBox {
        cInt MinX, MinY, MaxX, MaxY;
        size_t Index;
    };
    const auto boxOf = [](const Path& path, size_t index) {
        THoleBox box{path.front().X, path.front().Y, path.front().X, path.front().Y, index};
        for (const IntPoint& p : path) {
            box.MinX = std::min(box.MinX, p.X), box.MaxX = std::max(box.MaxX, p.X);
            box.MinY = std::min(box.MinY, p.Y), box.MaxY = std::max(box.MaxY, p.Y);
        }
        return box;
    };
    std::vector<THoleBox> holes;
    holes.reserve(piece.Holes.size());
    for (size_t h = 0; h < piece.Holes.size(); ++h)
        holes.push_back(boxOf(piece.Holes[h], h));
    std::sort(holes.begin(), holes.end(), [](const THoleBox& a, const THoleBox& b) { return a.MinX < b.MinX; });
    std::vector<bool> taken(holes.size(), false);
    const cInt reach = static_cast<cInt>(std::ceil(2.0 * slack + limit));
    for (const Path& hole : sliver.Holes) {
        const THoleBox box = boxOf(hole, 0);
        auto k = std::lower_bound(holes.begin(), holes.end(), box.MinX - reach,
                                  [](const THoleBox& a, cInt x) { return a.MinX < x; });
        for (; k != holes.end() && k->MinX <= box.MinX + kBoundaryNoise; ++k) {
            const size_t at = size_t(k - holes.begin());
            if (!taken[at] && k->MinY <= box.MinY + kBoundaryNoise && k->MaxX >= box.MaxX - kBoundaryNoise
                && k->MaxY >= box.MaxY - kBoundaryNoise)
                break;
        }
        if (k == holes.end() || k->MinX > box.MinX + kBoundaryNoise || !grown(hole, piece.Holes[k->Index], -1.0))
            return false;
        taken[size_t(k - holes.begin())] = true;
    }
    return true;
}

// Every piece of the larger offset holds one piece of the smaller (its
// first point within the margin of the larger piece), which lies in no
// other, and is that piece grown by the slack (GrownBy).
bool EachGrownBy(const std::vector<TPiece>& larger, const std::vector<TPiece>& smaller, double slack, double limit,
                 double margin = 0.0)
{
    std::vector<int> count(larger.size(), 0);
    std::vector<size_t> which(larger.size(), 0);
    for (size_t i = 0; i < smaller.size(); ++i) {
        const auto k = std::find_if(larger.begin(), larger.end(),
                                    [&](const TPiece& piece) { return piece.Holds(smaller[i].Outer.front(), margin); });
        if (k == larger.end())
            return false;
        ++count[size_t(k - larger.begin())];
        which[size_t(k - larger.begin())] = i;
    }
    for (size_t k = 0; k < larger.size(); ++k) {
        if (count[k] != 1 || !GrownBy(larger[k], smaller[which[k]], slack, limit))
            return false;
    }
    return true;
}

// The paths along one passage.
void AddLoops(const TPiece& piece, const TFrame& frame, std::vector<std::unique_ptr<TACurva>>& loops)
{
    std::vector<TVector2D> across;
    if (piece.Holes.size() == 1 && RunsAlong(piece.Holes.front(), piece.Outer, kPassageAlong)
        && RunsAlong(piece.Outer, piece.Holes.front(), kPassageAlong, &across)) {
        // A ring as wide as the tool: midway between its edges.
        for (size_t i = 0; i < across.size(); ++i) {
            const IntPoint& p = piece.Outer[i];
            across[i] = {0.5 * (double(p.X) + across[i].X), 0.5 * (double(p.Y) + across[i].Y)};
        }
        loops.push_back(frame.Curve(across));
        return;
    }
    // Round a passage the outer edge is the whole way; an inner edge that
    // leaves it (round a spur, or across a wider ring) is a way of its own.
    loops.push_back(frame.Curve(piece.Outer));
    for (const Path& hole : piece.Holes) {
        if (!RunsAlong(hole, piece.Outer, kPassageAlong))
            loops.push_back(frame.Curve(hole));
    }
}

} // namespace

TNarrowPassages FindNarrowPassages(const TListaDiCurve& chains, double distance, double tolerance)
{
    AreaTolerance = tolerance;
    const TFrame frame(kUnitsPerMm * AppConfig().MmPerUnit());
    const double reach = std::round(distance * frame.Scale());
    if (!(reach > kPassageSlack))
        return {};
    // The offset by the distance, and the sliver: the offset by the slack
    // less, of the same chords.
    ClipperLib::ClipperOffset offset(2.0, std::max(0.25, 0.25 * tolerance * frame.Scale()));
    offset.AddPaths(ChainPaths(chains, frame), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    offset.Execute(tree, -(reach - kPassageSlack));
    std::vector<TPiece> sliver = PiecesOf(tree);
    if (sliver.empty())
        return {};
    offset.Execute(tree, -reach);
    std::vector<TPiece> wide = PiecesOf(tree);
    std::erase_if(wide, [](const TPiece& piece) { return MeanWidth(piece) < kFragmentWidth; });

    // The pieces of the offset in each piece of the sliver. One with none
    // is a passage on its own; one that is its offset piece grown by the
    // slack is none; the others lose what lies near their offset pieces.
    std::vector<std::vector<size_t>> inside(sliver.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        for (size_t k = 0; k < sliver.size(); ++k) {
            if (sliver[k].Holds(wide[i].Outer.front())) {
                inside[k].push_back(i);
                break;
            }
        }
    }
    std::vector<TPiece> passages;
    Paths subject, near;
    for (size_t k = 0; k < sliver.size(); ++k) {
        if (inside[k].empty()) {
            if (Fits(sliver[k], kPassageFit))
                passages.push_back(std::move(sliver[k]));
        } else if (inside[k].size() > 1 || !GrownBy(sliver[k], wide[inside[k].front()], kPassageSlack, 0.5 * kPassageLeast)) {
            sliver[k].AddTo(subject);
            for (size_t i : inside[k])
                wide[i].AddTo(near);
        }
    }
    if (!subject.empty()) {
        ClipperLib::ClipperOffset grow(2.0, offset.ArcTolerance);
        grow.AddPaths(near, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        grow.Execute(near, kPassageSlack + kPassageOverlap);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(near, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
        for (TPiece& piece : PiecesOf(tree)) {
            if (piece.Extent() >= kPassageLeast && Fits(piece, kPassageFit))
                passages.push_back(std::move(piece));
        }
    }

    TNarrowPassages found;
    found.Wide = std::make_unique<TNcArea>(tolerance);
    for (const TPiece& piece : wide) {
        const bool narrow = MeanWidth(piece) < kNarrowWidth;
        found.Narrow = found.Narrow || narrow;
        Paths paths;
        piece.AddTo(paths);
        for (const Path& path : paths) {
            if (narrow)
                found.Loops.push_back(frame.Curve(path));
            else
                found.Wide->AddCurve(frame.Curve(path));
        }
    }
    found.Passages = !passages.empty();
    for (const TPiece& piece : passages)
        AddLoops(piece, frame, found.Loops);
    return found;
}

namespace {

// The area's chord points at AreaTolerance, read by the even-odd rule.
Paths NormalisedPaths(const TArea& area)
{
    Paths paths;
    area.ToClipperPaths(paths, false);
    Paths normalised;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, normalised, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return normalised;
}

} // namespace

bool OffsetMayHoldPassages(TArea& area, double distance, double bandStep)
{
    // As TArea::OffsetClosed(-distance) makes it.
    const Paths normalised = NormalisedPaths(area);
    // The slimmer offset below is only compared with the pieces: it is made
    // of the chords at the chain tolerance even where the pass is made of
    // finer ones (the zig-zag's), with round joins at its join tolerance.
    // The coarser chords lie within a half of the slack of the finer and
    // shorten a boundary by a third of the tolerance per radian turned, far
    // below the least reach of a passage.
    Paths slimInput;
    const double tolerance = AreaTolerance;
    if (tolerance < AreaChainTol()) {
        AreaTolerance = AreaChainTol();
        slimInput = NormalisedPaths(area);
        AreaTolerance = tolerance;
    }
    ClipperLib::ClipperOffset offset(-distance, OffsetJoinTolerance());
    offset.AddPaths(normalised, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    const double reach = static_cast<double>(ToClipperUnits(distance));
    Paths solution;
    offset.Execute(solution, -reach);
    area.FromClipperPathsClosed(solution);

    // The lengths in the areas' integer units.
    const double perMm = ClipperUnitsPerDrawingUnit / AreaMmPerUnit();
    // No less than four of the areas' steps (a drawing in inches: 0.01 mm),
    // which the chords and the rounding take off a passage's width.
    const double slack = std::max(std::round(kLooseSlackMm * perMm), 4.0);
    const double least = kPassageLeastMm * perMm;
    std::vector<TPiece> wide, holes;
    for (const Path& path : solution) {
        // The pieces the area keeps.
        if (CleanedPath(path).empty())
            continue;
        TPiece piece;
        piece.Outer = Measured(path);
        if (piece.Outer.size() < 3)
            continue;
        Measure(piece);
        (ClipperLib::Orientation(piece.Outer) ? wide : holes).push_back(std::move(piece));
    }
    // Each hole belongs to the smallest outline round it.
    for (TPiece& hole : holes) {
        TPiece* owner = nullptr;
        for (TPiece& piece : wide) {
            if (piece.BoxHolds(hole.Outer.front()) && ClipperLib::PointInPolygon(hole.Outer.front(), piece.Outer) != 0
                && (!owner || std::fabs(ClipperLib::Area(piece.Outer)) < std::fabs(ClipperLib::Area(owner->Outer))))
                owner = &piece;
        }
        if (!owner)
            return true;
        owner->Holes.push_back(std::move(hole.Outer));
        owner->Length += hole.Length;
    }
    // A narrow piece that bands would cross more than once: a ring round it
    // follows its edges, bands across it are short pieces, each cut on its own.
    const double narrow = kNarrowWidth / kUnitsPerMm * perMm;
    const double crossed = bandStep > 0.0 ? bandStep * ClipperUnitsPerDrawingUnit / std::numbers::sqrt2
                                          : std::numeric_limits<double>::infinity();
    if (std::any_of(wide.begin(), wide.end(), [&](const TPiece& piece) {
            return MeanWidth(piece) < narrow && double(piece.Extent()) >= crossed;
        }))
        return true;
    // Nothing in the slimmer offset either where no outline leaves room
    // for its disc.
    const double across = 2.0 * (reach - slack);
    if (wide.empty() && std::none_of(normalised.begin(), normalised.end(), [&](const Path& path) {
            if (!ClipperLib::Orientation(path))
                return false;
            TPiece outline;
            outline.Outer = path;
            Measure(outline);
            return double(std::min(outline.MaxX - outline.MinX, outline.MaxY - outline.MinY)) >= across;
        }))
        return false;
    const Paths& chords = slimInput.empty() ? normalised : slimInput;
    ClipperLib::ClipperOffset slim(2.0, std::max(offset.ArcTolerance, 0.25 * AreaChainTol() * ClipperUnitsPerDrawingUnit));
    slim.AddPaths(chords, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    slim.Execute(tree, -(reach - slack));
    return !EachGrownBy(PiecesOf(tree, Measured), wide, slack, 0.5 * least + kBoundaryNoise, kBoundaryNoise);
}

namespace {

// How far apart the boxes of the same outline in two offsets of the same
// area may lie (mm): the chords and the rounding of the areas' step.
constexpr double kSameOutlineMm = 0.01;

struct TOutlineBox {
    bool Hole;
    double MinX, MinY, MaxX, MaxY;
};

void AddOutlineBoxes(const std::vector<std::unique_ptr<TACurva>>& curves, std::vector<TOutlineBox>& boxes)
{
    for (const auto& curve : curves) {
        TABox box;
        curve->ExtendBox(box);
        if (box.Valid)
            boxes.push_back({curve->SignedArea() > 0.0, box.MinX, box.MinY, box.MaxX, box.MaxY});
    }
}

} // namespace

bool SameOutlines(const TNarrowPassages& found, const TArea& offset)
{
    std::vector<TOutlineBox> first, second;
    if (found.Wide)
        AddOutlineBoxes(found.Wide->Curves, first);
    AddOutlineBoxes(found.Loops, first);
    AddOutlineBoxes(offset.Curves, second);
    if (first.size() != second.size())
        return false;
    const auto byLeft = [](const TOutlineBox& a, const TOutlineBox& b) { return a.MinX < b.MinX; };
    std::sort(first.begin(), first.end(), byLeft);
    std::sort(second.begin(), second.end(), byLeft);
    const double margin = AppConfig().FromMm(kSameOutlineMm);
    std::vector<bool> taken(second.size(), false);
    size_t from = 0;
    for (const TOutlineBox& box : first) {
        while (from < second.size() && second[from].MinX < box.MinX - margin)
            ++from;
        bool found = false;
        for (size_t k = from; k < second.size() && second[k].MinX <= box.MinX + margin && !found; ++k) {
            const TOutlineBox& other = second[k];
            found = !taken[k] && other.Hole == box.Hole && std::fabs(other.MinY - box.MinY) <= margin
                    && std::fabs(other.MaxX - box.MaxX) <= margin && std::fabs(other.MaxY - box.MaxY) <= margin;
            if (found)
                taken[k] = true;
        }
        if (!found)
            return false;
    }
    return true;
}
