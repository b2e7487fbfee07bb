#include "cam/generators/Tasca.h"

#include "cam/drop/DropPath.h"
#include "cam/generators/LeadClearance.h"
#include "cam/generators/NarrowPassages.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "core/settings/LangKeys.h"
#include "cam/curves/Span.h"
#include "core/geometry/Tolerance.h"
#include "core/model/CADSysException.h"
#include "core/settings/AppConfig.h"
#include "cad/edit/QVClipperOffset.h"
#include "core/model/UserNotifier.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace {

// Points on a band line, and strips that follow each other: 0.002 mm, and
// no less than the areas' integer step (in a drawing in inches 0.0001",
// 0.00254 mm), by which a point of a band line moves in the clipping. A
// margin of 0.002 drawing units would be 0.05 mm in inches: chords of an
// island's wall that near a band line would be taken for cuts along it.
constexpr double kBandTolMm = 0.002;
constexpr double kLeastRasterStepMm = 0.02;

double BandTol()
{
    return std::max(AppConfig().FromMm(kBandTolMm), 1.0 / ClipperUnitsPerDrawingUnit);
}

TVector2D Turned(const TVector2D& p, double s, double c)
{
    return {p.X * c - p.Y * s, p.X * s + p.Y * c};
}

void TurnVertex(TAVertice& v, double s, double c)
{
    v.EndPoint = Turned(v.EndPoint, s, c);
    v.Centre = Turned(v.Centre, s, c);
}

bool SamePoint(const TVector2D& a, const TVector2D& b, double tol)
{
    return std::fabs(a.X - b.X) < tol && std::fabs(a.Y - b.Y) < tol;
}

// The passes run along the offset walls. At the chain tolerance the chords
// of a round island lie inside it, so its offset comes nearer to it than the
// tool radius by about half the tolerance, and cutting the bands out of the
// area and fitting their arcs again strays as much once more. The pocket's
// areas work at a tenth of it while this lives; the tolerance of what comes
// after is put back.
class TFineTolerance {
public:
    TFineTolerance() : m_Saved(AreaTolerance), m_Fine(0.1 * m_Saved)
    {
        AreaTolerance = m_Fine;
    }
    ~TFineTolerance() { AreaTolerance = m_Saved; }
    TFineTolerance(const TFineTolerance&) = delete;
    TFineTolerance& operator=(const TFineTolerance&) = delete;
    double Fine() const { return m_Fine; }

private:
    double m_Saved;
    double m_Fine;
};

bool OnLevel(const TVector2D& p, double level)
{
    return std::fabs(p.Y - level) < BandTol();
}

// The straight moves along the level among the walk's first vertices.
void AddCover(std::vector<std::pair<double, double>>& cover, const std::vector<TAVertice>& walk, size_t count,
              double level)
{
    for (size_t i = 1; i < count; ++i) {
        const TVector2D& a = walk[i - 1].EndPoint;
        const TVector2D& b = walk[i].EndPoint;
        if (walk[i].Kind == 0 && OnLevel(a, level) && OnLevel(b, level))
            cover.emplace_back(std::min(a.X, b.X), std::max(a.X, b.X));
    }
}

// How much of the stretch between a and b the sorted cover leaves.
double Uncovered(double a, double b, const std::vector<std::pair<double, double>>& cover)
{
    if (a > b)
        std::swap(a, b);
    double left = 0.0;
    for (const auto& [from, to] : cover) {
        if (to <= a)
            continue;
        if (from >= b)
            break;
        left += std::max(0.0, from - a);
        a = to;
        if (a >= b)
            return left;
    }
    return left + (b - a);
}

} // namespace

double LeastRasterStep()
{
    return std::max(AppConfig().FromMm(kLeastRasterStepMm), 5.0 * BandTol());
}

void TTasca::SetAngle(double degrees)
{
    const double theta = (std::isfinite(degrees) ? degrees : 0.0) * std::numbers::pi / 180.0;
    m_SinMinus = std::sin(-theta);
    m_CosMinus = std::cos(-theta);
    m_Sin = std::sin(theta);
    m_Cos = std::cos(theta);
}

std::string ERasterTooFine::Text(std::string_view key, double stepOver) const
{
    return LangFormat(LangText(key),
                      {FormatFixedTrim(stepOver, 6), FormatFixedTrim(Bands, 0), FormatFixedTrim(kMaxRasterLines, 0)});
}

bool TTasca::HatchArea(TArea& area, double step)
{
    if (area.Curves.empty())
        return true;
    // Only the 2D strategies checked the step before; the band count
    // divides by it.
    if (!std::isfinite(step) || step <= SystemTol())
        return false;
    for (auto& curve : area.Curves) {
        for (TAVertice& v : curve->Vertices)
            TurnVertex(v, m_SinMinus, m_CosMinus);
    }
    TABox box;
    area.ExtendBox(box);
    if (!box.Valid)
        return true;
    const double lo = box.MinX - 1.0, hi = box.MaxX + 1.0;
    const double height = box.MaxY - box.MinY;
    // The last band reaches over the top and its strips go round their
    // pieces, so the top gets its pass at most a step above the one before,
    // also when the height is a whole number of steps.
    const double bands = std::max(1.0, std::ceil((height - BandTol()) / step));
    if (!(bands <= kMaxRasterLines))
        throw ERasterTooFine(bands);
    const int n = static_cast<int>(bands);
    // The bands are cut out of the area at the integer step of a drawing in
    // millimetres: in one in inches the areas' step, 0.0001", is as large as
    // the chain tolerance, and the cleaning of a result at that step takes
    // the chords of a wall a few steps nearer the wall where an arc runs into
    // a straight at a small angle. Each band is scaled back.
    const TMillimetreFrame frame(area);
    const double scale = frame.Scale();
    const TFineTolerance tolerance;
    double y = box.MinY;
    m_Alternate = true;
    m_Strips.clear();
    // A band's strips are made once the next band shows which stretches of
    // their upper line it cuts.
    std::vector<TBandWalk> pending;
    double pendingTop = 0.0, pendingBottom = 0.0;
    TBandCover below;
    for (int k = 0; k < n; ++k) {
        const double y0 = y;
        y += step;
        const bool last = k == n - 1;
        const double top = last ? std::max(y, box.MaxY + 1.0) : y;
        TArea band(tolerance.Fine());
        band.FitArcsOnReturn = area.FitArcsOnReturn;
        auto rect = std::make_unique<TACurva>();
        for (const TVector2D& p : {TVector2D{lo, y0}, TVector2D{lo, top}, TVector2D{hi, top}, TVector2D{hi, y0},
                                   TVector2D{lo, y0}})
            rect->AddVertex(TAVertice::CreateAt({p.X * scale, p.Y * scale}, 0));
        rect->Closed = 1;
        band.AddCurve(std::move(rect));
        band.Intersection(area);
        if (scale != 1.0)
            ScaleArea(band, 1.0 / scale);
        const double upper = last ? std::numeric_limits<double>::infinity() : y;
        std::vector<TBandWalk> walks;
        for (auto& curve : band.Curves)
            AddBandWalk(*curve, upper, y0, walks);
        m_Alternate = !m_Alternate;
        if (k > 0) {
            TBandCover above;
            for (const TBandWalk& w : walks)
                AddCover(above, w.Walk, w.Strip, pendingTop);
            below = MakeBandStrips(pending, pendingTop, pendingBottom, std::move(below), &above);
        }
        pending = std::move(walks);
        pendingTop = upper;
        pendingBottom = y0;
        if (Progress().StepProgress(n - 1, k)) {
            MakeBandStrips(pending, pendingTop, pendingBottom, std::move(below), nullptr);
            return false;
        }
    }
    MakeBandStrips(pending, pendingTop, pendingBottom, std::move(below), nullptr);
    return true;
}

std::vector<TAVertice> TTasca::BandPieceWalk(const TACurva& piece, double yBottom) const
{
    // Segment s runs from vertex s - 1 to vertex s; a closed piece repeats
    // its first point at the end, so the segments go round it.
    const int segments = piece.Count() - 1;
    const std::vector<TAVertice>& v = piece.Vertices;
    auto from = [&](int s) -> const TVector2D& { return v[size_t(s - 1)].EndPoint; };
    auto walkFrom = [&](int first, const TVector2D& start, const TAVertice* split) {
        std::vector<TAVertice> walk{TAVertice::CreateAt(start, 0)};
        if (split) {
            TAVertice rest = v[size_t(first)];
            walk.push_back(rest);
            for (int k = 1; k < segments; ++k)
                walk.push_back(v[size_t((first - 1 + k) % segments + 1)]);
            walk.push_back(*split);
            return walk;
        }
        for (int k = 0; k < segments; ++k)
            walk.push_back(v[size_t((first - 1 + k) % segments + 1)]);
        return walk;
    };
    if (!piece.Closed || segments < 1)
        return walkFrom(1, from(1), nullptr);

    // The lowest point of the piece: a vertex, or the bottom of an arc.
    double lowest = std::numeric_limits<double>::infinity();
    int lowSegment = 1;
    bool inArc = false;
    TVector2D bottom;
    for (int s = 1; s <= segments; ++s) {
        const TAVertice& e = v[size_t(s)];
        if (e.EndPoint.Y < lowest) {
            lowest = e.EndPoint.Y;
            lowSegment = s % segments + 1; // the walk starts after it
            inArc = false;
        }
        if (e.Kind == 0)
            continue;
        const TVector2D& a = from(s);
        const double radius = std::hypot(a.X - e.Centre.X, a.Y - e.Centre.Y);
        const double start = std::atan2(a.Y - e.Centre.Y, a.X - e.Centre.X);
        const double end = std::atan2(e.EndPoint.Y - e.Centre.Y, e.EndPoint.X - e.Centre.X);
        auto turn = [](double t) {
            t = std::fmod(t, 2.0 * std::numbers::pi);
            return t < 0 ? t + 2.0 * std::numbers::pi : t;
        };
        const double down = -0.5 * std::numbers::pi;
        double sweep = e.Kind > 0 ? turn(end - start) : turn(start - end);
        if (sweep == 0.0)
            sweep = 2.0 * std::numbers::pi;
        const double toBottom = e.Kind > 0 ? turn(down - start) : turn(start - down);
        const double y = e.Centre.Y - radius;
        if (toBottom < sweep && y < lowest - BandTol()) {
            lowest = y;
            lowSegment = s;
            inArc = true;
            bottom = {e.Centre.X, y};
        }
    }
    // A straight cut along the band's lower line, or else along the piece's
    // own lowest level: of several pieces of it (an island dipping into the
    // band) the walk starts at the one its travel meets first.
    for (double level : {yBottom, lowest}) {
        double earliest = 0.0;
        int first = 0;
        for (int s = 1; s <= segments; ++s) {
            const int before = s == 1 ? segments : s - 1;
            auto flat = [&](int t) {
                return v[size_t(t)].Kind == 0 && OnLevel(v[size_t(t)].EndPoint, level) && OnLevel(from(t), level);
            };
            if (!flat(s) || flat(before))
                continue;
            const TVector2D& a = from(s);
            const double along = v[size_t(s)].EndPoint.X >= a.X ? a.X : -a.X;
            if (first == 0 || along < earliest) {
                earliest = along;
                first = s;
            }
        }
        if (first != 0)
            return walkFrom(first, from(first), nullptr);
    }
    if (!inArc)
        return walkFrom(lowSegment, from(lowSegment), nullptr);
    // The bottom of an arc: the walk starts there and ends with the arc's
    // first part.
    TAVertice firstPart = v[size_t(lowSegment)];
    firstPart.EndPoint = bottom;
    return walkFrom(lowSegment, bottom, &firstPart);
}

void TTasca::AddBandWalk(TACurva& piece, double yTop, double yBottom, std::vector<TBandWalk>& walks)
{
    if (m_Alternate)
        piece.Reverse();
    if (piece.Count() < 2)
        return;
    // A sliver along the upper line is the next band's cut.
    if (std::all_of(piece.Vertices.begin(), piece.Vertices.end(),
                    [&](const TAVertice& v) { return OnLevel(v.EndPoint, yTop); }))
        return;
    // Every piece gets its pass: from the start of its bottom (a cut along
    // the lower line, or the lowest point of an arc, a tip or a flat that
    // lies above the line) along its boundary up the wall to the upper line,
    // where the next band's cut begins; round the whole piece when it does
    // not reach the upper line.
    TBandWalk& w = walks.emplace_back();
    w.Walk = BandPieceWalk(piece, yBottom);
    w.Strip = w.Walk.size();
    for (size_t k = 1; k < w.Walk.size(); ++k) {
        if (OnLevel(w.Walk[k].EndPoint, yTop)) {
            w.Strip = k + 1;
            break;
        }
    }
}

TTasca::TBandCover TTasca::MakeBandStrips(const std::vector<TBandWalk>& walks, double yTop, double yBottom,
                                          TBandCover below, const TBandCover* above)
{
    for (const TBandWalk& w : walks)
        AddCover(below, w.Walk, w.Strip, yBottom);
    std::sort(below.begin(), below.end());
    TBandCover upper = above ? *above : TBandCover{};
    std::sort(upper.begin(), upper.end());
    // A wall along the passes is cut by nothing but its own strip: inside
    // the band, and on a band line where the band beside has no pass along
    // it (a top wall that lies on the line, a piece of the next band that
    // holds only a tip). A wall shorter than half the step leaves less than
    // half a square of the step and is left, as are the short chords that
    // stand for a round wall.
    const double least = 0.5 * (yTop - yBottom);
    auto uncut = [&](const TVector2D& a, const TVector2D& b) {
        if (OnLevel(a, yBottom))
            return Uncovered(a.X, b.X, below);
        if (OnLevel(a, yTop))
            return Uncovered(a.X, b.X, upper);
        return std::fabs(b.X - a.X);
    };
    TBandCover cut;
    for (const TBandWalk& w : walks) {
        size_t count = w.Strip;
        // Past the upper line the strip goes on to the end of the last
        // such wall of the piece.
        const std::vector<TAVertice>& v = w.Walk;
        for (size_t i = w.Strip; above && i < v.size();) {
            double length = 0.0;
            size_t end = i;
            for (; end < v.size() && v[end].Kind == 0 && OnLevel(v[end].EndPoint, v[i - 1].EndPoint.Y); ++end)
                length += uncut(v[end - 1].EndPoint, v[end].EndPoint);
            if (length >= least)
                count = end;
            i = std::max(end, i + 1);
        }
        AddCover(cut, w.Walk, count, yTop);
        auto strip = std::make_unique<TACurva>();
        strip->AddVertex(TAVertice::CreateAt(Turned(w.Walk.front().EndPoint, m_Sin, m_Cos), 0));
        for (size_t k = 1; k < count; ++k) {
            TAVertice turned = w.Walk[k];
            TurnVertex(turned, m_Sin, m_Cos);
            strip->AddVertex(turned);
        }
        if (strip->Count() > 1)
            m_Strips.push_back(std::move(strip));
    }
    GroupStrips();
    return cut;
}

void TTasca::GroupStrips()
{
    std::vector<std::vector<std::unique_ptr<TACurva>>> groups;
    for (auto& strip : m_Strips) {
        const TVector2D start = strip->Vertices.front().EndPoint;
        auto joins = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return SamePoint(group.back()->Vertices.back().EndPoint, start, BandTol());
        });
        if (joins != groups.end())
            joins->push_back(std::move(strip));
        else
            groups.emplace_back().push_back(std::move(strip));
    }
    m_Strips.clear();
    for (auto& group : groups) {
        for (auto& strip : group)
            m_Strips.push_back(std::move(strip));
    }
}

void TTasca::TakeStrips()
{
    for (auto& strip : m_Strips)
        m_Working.Add(std::move(strip));
    m_Strips.clear();
}

void TTasca::TakePassages()
{
    for (auto& loop : m_Passages)
        m_Working.Add(std::move(loop));
    m_Passages.clear();
}

bool TTasca::HatchCurve(const TParametriOperazione& params, const TACurva& curve, TDropPath& path)
{
    SetAngle(params.Angle);
    // A step the bands cannot tell apart would lose lines without a word.
    const double step = params.StepOverPercent;
    if (std::isfinite(step) && step > SystemTol() && step <= LeastRasterStep())
        throw ERasterStepTooFine(LeastRasterStep());
    TNcArea area;
    AddChainToArea(area, curve);
    const bool result = HatchArea(area, step);
    const double tol = SystemTol();
    bool started = false;
    TVector2D previous;
    for (const auto& strip : m_Strips) {
        for (const TAVertice& v : strip->Vertices) {
            if (!started) {
                previous = v.EndPoint;
                started = true;
            } else if (!SamePoint(previous, v.EndPoint, tol + 1e-12)) {
                path.AddLine(TLine(previous, 0.0f, v.EndPoint));
                previous = v.EndPoint;
            }
        }
    }
    m_Strips.clear();
    return result;
}

bool TTasca::HatchRectangle(const TParametriOperazione& params, TDropPath& path, const TVector2D& corner1,
                            const TVector2D& corner2)
{
    TACurva rectangle;
    for (const TVector2D& p : {corner1, TVector2D{corner2.X, corner1.Y}, corner2, TVector2D{corner1.X, corner2.Y}})
        rectangle.AddVertex(TAVertice::CreateAt(p, 0));
    return HatchCurve(params, rectangle, path);
}

bool TTasca::HatchFirstChain(const TParametriOperazione& params, const TListaDiCurve& chains, TDropPath& path)
{
    if (chains.Count() == 0)
        return false;
    return HatchCurve(params, chains[0], path);
}

bool TTasca::HatchFirstChain(const TOpManagerField& operation, TDropPath& path)
{
    return HatchFirstChain(*operation.Parameters, operation.Chains, path);
}

std::function<bool(TDropPath&)> MakeChainRaster(const TOpManagerField& operation, TUserBreak_ProgBar& progress)
{
    return MakeChainRaster(*operation.Parameters, operation.Chains, progress);
}

std::function<bool(TDropPath&)> MakeChainRaster(const TParametriOperazione& params, const TListaDiCurve& chains,
                                                TUserBreak_ProgBar& progress)
{
    return [&params, &chains, &progress](TDropPath& path) {
        TTasca raster;
        raster.SetProgress(progress);
        return raster.HatchFirstChain(params, chains, path);
    };
}

bool TTasca::IsLinkInside(const TVector2D& from, const TVector2D& to, double halfWidth, const TArea& chainsArea)
{
    return !chainsArea.SlotLeaves(from, to, halfWidth);
}

std::unique_ptr<TACurva> TTasca::TakeNearestCurve(const TVector2D& p)
{
    double best = 999999.123456;
    size_t index = 0;
    for (size_t i = 0; i < m_Working.Items.size(); ++i) {
        const TACurva& curve = *m_Working.Items[i];
        if (curve.Count() == 0)
            continue;
        const TVector2D end = curve.NearestEnd(p);
        const double d = std::hypot(end.X - p.X, end.Y - p.Y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (m_Working.Items.empty())
        return nullptr;
    auto taken = std::move(m_Working.Items[index]);
    m_Working.Items.erase(m_Working.Items.begin() + static_cast<ptrdiff_t>(index));
    return taken;
}

void TTasca::Join(const TArea& chainsArea, double halfWidth, bool nearest)
{
    // Curves without vertices have no ends to join.
    std::erase_if(m_Working.Items, [](const auto& c) { return c->Count() == 0; });
    if (m_Working.Items.empty())
        return;
    std::vector<std::unique_ptr<TACurva>> runs;
    runs.push_back(std::move(m_Working.Items.front()));
    m_Working.Items.erase(m_Working.Items.begin());
    const int total = static_cast<int>(m_Working.Items.size());
    int done = 0;
    const double tol = SystemTol();
    while (!m_Working.Items.empty()) {
        TACurva& run = *runs.back();
        std::unique_ptr<TACurva> next;
        if (nearest) {
            next = TakeNearestCurve(run.Vertices.back().EndPoint);
        } else {
            next = std::move(m_Working.Items.front());
            m_Working.Items.erase(m_Working.Items.begin());
        }
        const TVector2D end = run.Vertices.back().EndPoint;
        const TVector2D start = next->Vertices.front().EndPoint;
        if (SamePoint(end, start, tol + 1e-12)) {
            run.Vertices.insert(run.Vertices.end(), next->Vertices.begin() + 1, next->Vertices.end());
            run.Closed = 0;
        } else if (IsLinkInside(end, start, halfWidth, chainsArea)) {
            run.Vertices.insert(run.Vertices.end(), next->Vertices.begin(), next->Vertices.end());
            run.Closed = 0;
        } else {
            runs.push_back(std::move(next));
        }
        ++done;
        if (nearest && Progress().StepProgress(total, done)) {
            m_Working.Items.clear();
            break;
        }
    }
    m_Working.Items = std::move(runs);
}

void TTasca::JoinNearest(const TArea& chainsArea, double halfWidth)
{
    Join(chainsArea, halfWidth, true);
}

void TTasca::JoinInOrder(const TArea& chainsArea, double halfWidth)
{
    Join(chainsArea, halfWidth, false);
}

bool TTasca::OffsetChainArea(const TListaDiCurve& chains, double distance, bool passages)
{
    m_Passages.clear();
    m_WorkArea = AreaFromChains(chains);
    // One offset per ring of the ring strategy: at the chain tolerance, as
    // fast as it goes and with its arcs fitted as far as they reach.
    std::optional<TFineTolerance> fine;
    if (!m_RingLoop)
        fine.emplace();
    if (!passages || !FindPassages) {
        m_WorkArea->OffsetClosed(-distance);
        return !m_WorkArea->Curves.empty();
    }
    // The pass nearest the walls: where it has no width it would fall apart
    // into pieces, each cut on its own and most of the passage left.
    bool mayHold;
    {
        const TMillimetreFrame frame(*m_WorkArea);
        mayHold = OffsetMayHoldPassages(*m_WorkArea, distance * frame.Scale(), m_BandStep * frame.Scale());
    }
    if (!mayHold)
        return !m_WorkArea->Curves.empty();
    fine.reset();
    const TFineTolerance tolerance;
    TNarrowPassages found = FindNarrowPassages(chains, distance, tolerance.Fine());
    if (!found.Wide)
        return false;
    // No passage, and no narrow piece for bands to cross: the pass is the
    // plain offset's, as without the search.
    if (!found.Passages && (!found.Narrow || m_BandStep == 0.0) && SameOutlines(found, *m_WorkArea))
        return !m_WorkArea->Curves.empty();
    const bool left = !found.Wide->Curves.empty() || !found.Loops.empty();
    m_WorkArea = std::move(found.Wide);
    m_Passages = std::move(found.Loops);
    return left;
}

bool TTasca::AddOffsetRing(const TListaDiCurve& chains, bool atFront, double distance, bool passages)
{
    if (!OffsetChainArea(chains, distance, passages)) {
        m_WorkArea.reset();
        return false;
    }
    for (auto& curve : m_WorkArea->Curves) {
        if (atFront)
            m_Working.Items.insert(m_Working.Items.begin(), std::move(curve));
        else
            m_Working.Items.push_back(std::move(curve));
    }
    m_WorkArea.reset();
    TakePassages();
    return true;
}

void TTasca::AddFinishPasses(const TListaDiCurve& chains)
{
    while (m_FinishLeft > 0) {
        --m_FinishLeft;
        AddOffsetRing(chains, false, FinishDistance(), true);
    }
}

double PocketStep(const TParametriOperazione& params)
{
    return 2.0 * params.CompOffset * params.StepOverPercent / 100.0;
}

double LeastPocketStep(const TParametriOperazione& params)
{
    return params.PocketType == 0 ? LeastRasterStep() : SystemTol();
}

double LeastPocketStepOver(const TParametriOperazione& params)
{
    return LeastPocketStep(params) * 100.0 / (2.0 * params.CompOffset);
}

bool TTasca::StartPocket(double& step)
{
    BeginRun();
    const TParametriOperazione& p = Params();
    Progress().StartProgress();
    HideChainDisplay();
    step = PocketStep(p);
    // A step of 0 would never leave the pocket, a negative one would grow
    // the rings for ever.
    if (step > SystemTol())
        return true;
    Progress().EndProgress();
    return false;
}

bool TTasca::EndPocket(bool failed)
{
    FreeNestingGroups();
    m_Strips.clear();
    m_Passages.clear();
    m_Working.ClearCurves();
    m_LinkArea.reset();
    // A run broken off in its ring loop leaves no part of the pocket behind.
    return failed ? Fail() : EndRun();
}

void TTasca::CollectClosedChains(const TNestingGroup& group, TListaDiCurve& copies, TListaCatene& collection)
{
    m_Collected = MemberNumbers(group, copies);
    bool hasOpen = false;
    collection.OrientByNesting(group, copies, hasOpen);
    if (!hasOpen)
        return;
    // Open chains bound nothing: they go, whatever their place in the
    // group, and the closed ones are pocketed. The user hears of it once.
    size_t kept = 0;
    for (size_t i = 0; i < collection.Items.size(); ++i) {
        if (!collection.Items[i]->Closed)
            continue;
        if (kept != i) {
            collection.Items[kept] = std::move(collection.Items[i]);
            m_Collected[kept] = m_Collected[i];
        }
        ++kept;
    }
    collection.Items.resize(kept);
    m_Collected.resize(kept);
    if (!m_OpenChainShown)
        UserNotifier().ShowMessage(EMessageKind::Error, LangText(LangKeys::String::PocketOpenChain),
                                   LangText(LangKeys::String::ErrorCaption));
    m_OpenChainShown = true;
}

void TTasca::FinishGroup(TListaCatene& collection)
{
    TParametriOperazione& p = *m_Operation->Parameters;
    TListaDiCurve3d runs;
    CurvesFromMachiningCurves(runs, m_Working);
    m_Working.ClearCurves();
    AddEntryMoves(runs);
    AddFinishPasses(collection);
    if (DirectionReversed())
        m_Working.ReverseAll();
    {
        // Reversed rings take their leads on the other side, as the
        // contour's do: else they would come in through the wall.
        struct TLeadSide {
            TParametriOperazione& Params;
            int32_t Saved;
            ~TLeadSide() { Params.CompSide = Saved; }
        } side{p, p.CompSide};
        if (DirectionReversed())
            p.CompSide = -p.CompSide;
        // A lead runs across the pocket: where the opposite wall or an
        // island is nearer than the lead is long, it is made as long as
        // keeps the tool as far from them as the nearest ring.
        const TLeadWalls walls(collection);
        const TACurva none;
        const double clearance = p.CompOffset + p.StockXY - ChainTol();
        LinkCurves(runs, m_Working, *m_LinkArea, p, [&](const TACurva& ring, TLeadInOutParams& leads) {
            const TLeadFit fit = FitLeads(ring, leads, none, walls, clearance);
            leads.LeadInLength = fit.LeadInLength;
            leads.LeadOutLength = fit.LeadOutLength;
        });
    }
    m_LinkArea.reset();
    // An outline the tool does not fit inside is told of after the run.
    NoteUncutRegions(collection, true, runs);
    AddDepthLevels(runs);
}

bool TTasca::CalculateOffset()
{
    double step;
    if (!StartPocket(step))
        return false;
    const TParametriOperazione& p = Params();
    auto copies = ChainCopies();
    BuildNestingGroups(*copies);
    int32_t rings = 0;
    bool broken = false;
    for (const TNestingGroup& group : m_Groups) {
        TListaCatene collection;
        m_Working.ClearCurves();
        CollectClosedChains(group, *copies, collection);
        if (collection.Count() == 0)
            continue;
        ResetPassCounters();
        double x = FinishDistance();
        bool more;
        bool first = true;
        m_RingLoop = true;
        do {
            // The first ring runs nearest the walls of what the rings cut.
            more = AddOffsetRing(collection, p.SpiralInOut != 0, x, first);
            first = false;
            x += step;
            ++rings;
            broken = Progress().StepProgress(100, rings);
        } while (!broken && more);
        m_RingLoop = false;
        if (broken)
            break;
        if (DirectionReversed())
            m_Working.ReverseAll();
        m_LinkArea = AreaFromChains(collection);
        // A break here ends only the joining: the rings joined so far are cut.
        JoinNearest(*m_LinkArea, FinishDistance());
        FinishGroup(collection);
    }
    return EndPocket(broken);
}

bool TTasca::CalculateParallel()
{
    double step;
    if (!StartPocket(step))
        return false;
    const TParametriOperazione& p = Params();
    SetAngle(p.Angle);
    m_Alternate = true;
    auto copies = ChainCopies();
    BuildNestingGroups(*copies);
    for (const TNestingGroup& group : m_Groups) {
        TListaCatene collection;
        m_Working.ClearCurves();
        CollectClosedChains(group, *copies, collection);
        if (collection.Count() == 0)
            continue;
        ResetPassCounters();
        // A group too narrow for the passes still gets its finishing rings,
        // as the ring strategy gives them.
        m_BandStep = step;
        const bool left = OffsetChainArea(collection, FinishDistance(), true);
        m_BandStep = 0.0;
        if (left) {
            // A break ends the bands of this group only: the strips made so
            // far are cut and the next group follows.
            HatchArea(*m_WorkArea, step);
            TakeStrips();
            TakePassages();
        }
        m_WorkArea.reset();
        m_LinkArea = AreaFromChains(collection);
        JoinInOrder(*m_LinkArea, FinishDistance());
        FinishGroup(collection);
    }
    return EndPocket(false);
}
