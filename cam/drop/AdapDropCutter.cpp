#include "cam/drop/AdapDropCutter.h"

#include "cam/generators/Tasca.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "cam/tools/DatiUtBase.h"
#include "core/model/CADSysException.h"
#include "core/entities/QVStl.h"
#include "core/entities/QV_STLSurf.h"
#include "core/geometry/Tolerance.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "platform/Processors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

// ---- base -------------------------------------------------------------------

TBaseOperazione3D::~TBaseOperazione3D() = default;

void TBaseOperazione3D::SetSTL(const TQVStl* source)
{
    m_Source = source;
    m_KDTree.SetXYDimensions();
    m_KDTree.SetBucketSize(m_BucketSize);
    m_KDTree.SetBuildThreads(m_BuildThreads);
    if (source)
        m_KDTree.Build(source->Triangles());
    else
        m_KDTree.Build(std::vector<const TTri*>{});
    SetSubOperationsSTL(source);
}

void TBaseOperazione3D::SetSubOperationsSTL(const TQVStl* source)
{
    for (auto& sub : m_SubOperations) {
        sub->m_BuildThreads = m_BuildThreads;
        sub->SetSTL(source);
    }
}

void TBaseOperazione3D::SetCutter(const TDatiUtFresa& tool)
{
    m_Cutter = CreateMillCutter(tool);
    for (auto& sub : m_SubOperations)
        sub->SetCutter(tool);
}

void TBaseOperazione3D::FreeCutters()
{
    m_Cutter.reset();
    for (auto& sub : m_SubOperations)
        sub->FreeCutters();
}

TBaseOperazione3D* TBaseOperazione3D::SubOperation(size_t index) const
{
    return index < m_SubOperations.size() ? m_SubOperations[index].get() : nullptr;
}

std::vector<double> TBaseOperazione3D::ZLevels(double step, double bottom, double top)
{
    // A step within the tolerance would make levels no machine can tell
    // apart (and one below the precision of z would never leave the top).
    const double tol = SystemTol();
    if (!(step > tol) || !std::isfinite(step) || !std::isfinite(top) || !std::isfinite(bottom))
        return {bottom};
    if ((top - bottom) / step > static_cast<double>(kMaxZLevels))
        throw ECADSysException("TBaseOperazione3D.ZLevels: the Z increment is too small for the depth.");
    // Each level is counted from the top rather than stepped from the one
    // before, so rounding cannot add up or stall.
    std::vector<double> levels;
    for (int64_t k = 1;; ++k) {
        const double z = top - static_cast<double>(k) * step;
        if (std::fabs(z - bottom) <= tol || z < bottom) {
            levels.push_back(bottom);
            return levels;
        }
        levels.push_back(z);
    }
}

// ---- point drop -------------------------------------------------------------

namespace {

// Above what the single precision of a drop can add to the height it
// works out.
constexpr double kDropRounding = 1e-5;

// Clips the parameters [lo, hi] of the move from (ax, ay) along (dx, dy) to
// the triangle's box grown by grow; false when nothing of it is left.
bool ClipToGrownBox(const TTri& t, double ax, double ay, double dx, double dy, double grow, double& lo, double& hi)
{
    const double o[2] = {ax, ay}, d[2] = {dx, dy};
    for (int k = 0; k < 2; ++k) {
        const double mn = t.Box.Min[k] - grow, mx = t.Box.Max[k] + grow;
        if (d[k] == 0.0) {
            if (o[k] < mn || o[k] > mx)
                return false;
            continue;
        }
        double a = (mn - o[k]) / d[k], b = (mx - o[k]) / d[k];
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        if (lo > hi)
            return false;
    }
    return true;
}

} // namespace

void TPointDropCutter::DropCL(TCLPoint& cl) const
{
    if (!m_Cutter)
        return;
    std::vector<const TTri*> near = m_KDTree.TrianglesNear(*m_Cutter, cl);
    // Highest first: once a triangle's top is not above the location no
    // later one can lift it. The cutter touches only within its radius, and
    // a triangle lifts it at most to its top less the cutter's rise at the
    // distance of its box (a margin over that for the rounding of the drop).
    std::sort(near.begin(), near.end(), [](const TTri* a, const TTri* b) { return a->Box.Max[2] > b->Box.Max[2]; });
    const double r = m_Cutter->Radius();
    const double x = cl.X, y = cl.Y;
    for (const TTri* t : near) {
        if (!cl.Below(*t))
            break;
        const double ex = std::max({0.0, double(t->Box.Min[0]) - x, x - double(t->Box.Max[0])});
        const double ey = std::max({0.0, double(t->Box.Min[1]) - y, y - double(t->Box.Max[1])});
        const double reach2 = ex * ex + ey * ey;
        if (reach2 > r * r || t->Box.Max[2] - m_Cutter->Height(std::sqrt(reach2)) + kDropRounding <= cl.Z)
            continue;
        m_Cutter->DropOnTriangle(cl, *t);
    }
}

// ---- adaptive drop ----------------------------------------------------------

TAdapDropCutter::TAdapDropCutter()
{
    m_SubOperations.push_back(std::make_unique<TPointDropCutter>());
    m_Sampling = 5.0;
    m_MinSampling = 0.1;
    m_FlatnessLimit = 0.999;
}

void TAdapDropCutter::SetSTL(const TQVStl* source)
{
    m_Source = source;
    SetSubOperationsSTL(source);
}

void TAdapDropCutter::SetSampling(double resolution)
{
    // The subdivision stops at the resolution: one at the precision of the
    // coordinates would drop millions of points per span.
    if (!(resolution > SystemTol()) || !std::isfinite(resolution))
        throw ECADSysException("TAdapDropCutter.SetSampling: the resolution must be a length above the tolerance.");
    m_MinSampling = resolution;
    m_Sampling = 20.0 * resolution;
}

unsigned TAdapDropCutter::ThreadCount() const
{
    if (m_ThreadCount > 0)
        return m_ThreadCount;
    return UsableProcessors();
}

TCLPoint TAdapDropCutter::DroppedAt(const TDropPath::TSpan& span, double t) const
{
    float p[3] = {0.0f, 0.0f, 0.0f};
    span.PointAt(t, p);
    TCLPoint cl(p[0], p[1], p[2]);
    static_cast<const TPointDropCutter*>(SubOperation(0))->DropCL(cl);
    return cl;
}

bool TAdapDropCutter::IsFlat(const TCLPoint& a, const TCLPoint& b, const TCLPoint& c) const
{
    double u[3] = {double(b.X) - a.X, double(b.Y) - a.Y, double(b.Z) - a.Z};
    double v[3] = {double(c.X) - b.X, double(c.Y) - b.Y, double(c.Z) - b.Z};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (lu == 0.0 || lv == 0.0)
        return false;
    return (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv) > m_FlatnessLimit;
}

bool TAdapDropCutter::NearestOnMove(const TTri& t, double ax, double ay, double dx, double dy, double grow,
                                    double& u, double& distance)
{
    // Clipped to the grown box, the move keeps a length when it crosses it.
    double lo = 0.0, hi = 1.0;
    if (ClipToGrownBox(t, ax, ay, dx, dy, grow, lo, hi))
        return false;
    // Apart, the two come nearest at an end of the move or at the foot of a
    // corner of the box.
    const double len2 = dx * dx + dy * dy;
    double best = -1.0;
    const auto tryAt = [&](double v) {
        v = std::clamp(v, 0.0, 1.0);
        const double x = ax + v * dx, y = ay + v * dy;
        const double ex = std::max({0.0, double(t.Box.Min[0]) - x, x - double(t.Box.Max[0])});
        const double ey = std::max({0.0, double(t.Box.Min[1]) - y, y - double(t.Box.Max[1])});
        const double dist = ex * ex + ey * ey;
        if (best < 0.0 || dist < best) {
            best = dist;
            u = v;
        }
    };
    tryAt(0.0);
    tryAt(1.0);
    for (const double cx : {double(t.Box.Min[0]), double(t.Box.Max[0])})
        for (const double cy : {double(t.Box.Min[1]), double(t.Box.Max[1])})
            tryAt(((cx - ax) * dx + (cy - ay) * dy) / len2);
    distance = std::sqrt(best);
    return true;
}

TAdapDropCutter::TCheckLengths TAdapDropCutter::CheckLengths(double mmPerUnit)
{
    // The check step stays within 0.05-0.3 mm: finer tries cost without
    // finding more, coarser ones would pass features the rounding misses.
    const auto unit = [mmPerUnit](double mm) { return mm / mmPerUnit; };
    return {unit(kGougeLimitMm), unit(kFinestStretchMm), unit(0.05), unit(0.3)};
}

double TAdapDropCutter::CheckStep() const
{
    // Between two tried points the drop can rise above the line through them
    // by the sag of its curve: at most h^2 / (8 c) where the cutter rounds
    // the surface's creases with a corner of radius c (ball, bull nose),
    // here kept to a quarter of the limit; flat and cone cutters keep the
    // creases, which the slopes beyond the two points find.
    const TMillCutter& cutter = *SubOperation(0)->Cutter();
    const double c = std::min(cutter.CornerRadius(), cutter.Radius());
    const double sag = m_Lengths.GougeLimit / 4.0;
    return std::clamp(std::sqrt(8.0 * c * sag), m_Lengths.StepMin, m_Lengths.StepMax);
}

bool TAdapDropCutter::StretchClear(const TCLPoint& cs, const TCLPoint& cm, const TCLPoint& ce, float level,
                                   float& top) const
{
    top = std::max({cs.Z, cm.Z, ce.Z});
    const auto& dropper = *static_cast<const TPointDropCutter*>(SubOperation(0));
    const TMillCutter& cutter = *dropper.Cutter();
    const double ax = cs.X, ay = cs.Y, az = cs.Z;
    const double dx = double(ce.X) - ax, dy = double(ce.Y) - ay, dz = double(ce.Z) - az;
    const double l = std::hypot(dx, dy);
    if (!(l > 0.0))
        return true;
    const double l3 = std::hypot(l, dz);
    // A point above the move by v lies v cos(slope) from it across the move.
    // The rest of the limit is left for what lies between the tried points:
    // the sag of a rounded drop (CheckStep), and where the drop jumps the
    // rise of the line within the last piece of a step halved below.
    const double allowed = 0.6 * m_Lengths.GougeLimit * l3 / l;
    const double lineAtMiddle = az + 0.5 * dz;
    const bool finest = l <= std::min(m_Lengths.FinestStretch, m_MinSampling);
    // The middle's drop is known: a stretch that bulges there fails without
    // a drop of its own (below the finest length every point is tried, for
    // the highest drop).
    if (!finest && cm.Z - lineAtMiddle > allowed)
        return false;
    // An even count of steps, so that the middle is one of the points.
    const int n = 2 * std::max(1, static_cast<int>(std::ceil(l / (2.0 * CheckStep()))));
    const double du = 1.0 / n; // the step in the stretch's parameter

    // The triangles within the cutter's reach of the stretch (one step
    // beyond each end included, for the slopes there) that rise above the
    // lowest point of the move where they can be reached; the others cannot
    // lift a drop above the move by more than allowed.
    const double r = cutter.Radius();
    const double u0 = -du, u1 = 1.0 + du;
    TKDQuery query;
    query.MinX = static_cast<float>(std::min(ax + u0 * dx, ax + u1 * dx) - r);
    query.MaxX = static_cast<float>(std::max(ax + u0 * dx, ax + u1 * dx) + r);
    query.MinY = static_cast<float>(std::min(ay + u0 * dy, ay + u1 * dy) - r);
    query.MaxY = static_cast<float>(std::max(ay + u0 * dy, ay + u1 * dy) + r);
    // A triangle no higher than the lowest of the stretch's points is no
    // suspect, and lifts none of them above its own top.
    query.Above = std::min({cs.Z, cm.Z, ce.Z});
    float leftOut = -std::numeric_limits<float>::infinity();
    std::vector<const TTri*> near = dropper.KDTree().Search(query, leftOut);
    const auto reach = [&](const TTri& t, double& lo, double& hi) {
        lo = u0;
        hi = u1;
        return ClipToGrownBox(t, ax, ay, dx, dy, r, lo, hi);
    };
    std::vector<const TTri*> suspects;
    // The highest the others (those the search left out included) can lift
    // a drop along the stretch: one that rests higher rests on a suspect.
    double othersLift = leftOut;
    for (const TTri* t : near) {
        double lo = 0.0, hi = 0.0;
        if (!reach(*t, lo, hi))
            continue;
        const double lowest = std::min(az + std::clamp(lo, 0.0, 1.0) * dz, az + std::clamp(hi, 0.0, 1.0) * dz);
        double lift = t->Box.Max[2];
        if (lift > lowest + allowed) {
            // The cutter's profile keeps a triangle apart from the move at
            // least by its height at the nearest the two come.
            double nearest = 0.0, apart = 0.0;
            if (NearestOnMove(*t, ax, ay, dx, dy, 0.0, nearest, apart))
                lift -= cutter.Height(std::min(apart, r));
        }
        if (lift > lowest + allowed)
            suspects.push_back(t);
        else
            othersLift = std::max(othersLift, lift);
    }
    if (suspects.empty())
        return true;
    // Highest first: a drop is done once the next triangle's top is not
    // above it.
    std::sort(suspects.begin(), suspects.end(),
              [](const TTri* a, const TTri* b) { return a->Box.Max[2] > b->Box.Max[2]; });

    // The drop at u = (i - 1) du, i = 0..n + 2, against the suspects (the
    // others cannot lift it above the line by more than allowed); the ends
    // and the middle are the stretch's own points.
    // Each drop starts a little below the line (or at the level): what lies
    // lower cannot cut, and only the triangles that reach above the start
    // are tried. A drop that stays at its start is not known: the surface
    // lies somewhere below it there, and a narrow top between two such
    // points shows only in the slopes of the suspects' drop below them,
    // which a drop from beneath every suspect gives. So does one of the
    // stretch's own points that rests on another triangle. Below the finest
    // length every point is tried, for the highest drop.
    const double below = m_Lengths.GougeLimit;
    float beneath = level;
    for (const TTri* t : suspects)
        beneath = std::min(beneath, static_cast<float>(t->Box.Min[2] - cutter.Height(r) - r));
    const auto lineAt = [&](double u) { return az + u * dz; };
    struct TDrop {
        double Z = 0.0;
        double Rim = 0.0; // how far from the axis the contact lies (0 without one)
        bool Known = true;
    };
    const auto dropFrom = [&](double u, float start) {
        const float x = static_cast<float>(ax + u * dx), y = static_cast<float>(ay + u * dy);
        TCLPoint cl(x, y, start);
        for (const TTri* t : suspects) {
            if (!cl.Below(*t))
                break;
            const double ex = std::max({0.0, double(t->Box.Min[0]) - x, x - double(t->Box.Max[0])});
            const double ey = std::max({0.0, double(t->Box.Min[1]) - y, y - double(t->Box.Max[1])});
            const double reach2 = ex * ex + ey * ey;
            if (reach2 > r * r || t->Box.Max[2] - cutter.Height(std::sqrt(reach2)) <= cl.Z)
                continue;
            cutter.DropOnTriangle(cl, *t);
        }
        TDrop d;
        d.Z = cl.Z;
        d.Rim = cl.Contact ? std::hypot(double(cl.Contact->X) - x, double(cl.Contact->Y) - y) : 0.0;
        d.Known = cl.Z > start || start <= beneath;
        return d;
    };
    const auto dropAt = [&](double u) {
        return dropFrom(u, std::max(level, static_cast<float>(lineAt(u) - below)));
    };
    // How far from the axis each drop's contact lies (0 without one).
    const auto contactR = [](const TCLPoint& c) {
        return c.Contact ? std::hypot(double(c.Contact->X) - c.X, double(c.Contact->Y) - c.Y) : 0.0;
    };
    std::vector<TDrop> at(static_cast<size_t>(n) + 3);
    std::vector<std::optional<double>> under(at.size());
    const auto isOwn = [&](int j) { return j == 1 || j == n / 2 + 1 || j == n + 1; };
    // The points one step beyond the ends serve only the slopes there: they
    // are tried when what lies inside does not settle a crease.
    bool beyond[2] = {false, false};
    const auto tried = [&](int j) { return (j != 0 && j != n + 2) || beyond[j == 0 ? 0 : 1]; };
    const auto tryBeyond = [&](int j) {
        if (tried(j))
            return false;
        beyond[j == 0 ? 0 : 1] = true;
        // Beyond a rounded end the drop falls away from the line: it starts
        // below the line through the two points inside as well.
        const int a = j == 0 ? 1 : n + 1, b = j == 0 ? 2 : n;
        const double u = (j - 1) * du;
        double start = lineAt(u);
        if ((isOwn(b) || at[b].Known))
            start = std::min(start, 2.0 * at[a].Z - at[b].Z);
        at[j] = dropFrom(u, std::max(level, static_cast<float>(start - below)));
        return true;
    };
    // The suspects' drop at point j, from beneath them when it is not known.
    const auto known = [&](int j) {
        tryBeyond(j);
        if (at[j].Known)
            return at[j].Z;
        if (!under[j]) {
            const double u = (j - 1) * du;
            TDrop d;
            d.Known = false;
            if (isOwn(j))
                d = dropAt(u);
            under[j] = d.Known ? d.Z : dropFrom(u, beneath).Z;
        }
        return *under[j];
    };
    // How far above allowed over the line the drop can rise between points
    // k and k + 1 if it is one concave piece from point k - 1 to k + 2, from
    // the values v of those points: each the drop there or above it. The
    // line through an outer point and an inner one bounds the drop beyond
    // the inner one only when the outer value is the drop itself: one above
    // it gives too low a slope. peak := the highest of the bound.
    const auto creaseRise = [&](int k, const std::array<double, 4>& v, bool outerLeft, bool outerRight,
                                double& peak) {
        if (!outerLeft && !outerRight)
            return std::numeric_limits<double>::infinity();
        const double kl = v[1] - v[0], kr = v[3] - v[2];
        const auto bound = [&](double x) {
            double b = std::numeric_limits<double>::infinity();
            if (outerLeft)
                b = std::min(b, v[1] + kl * x);
            if (outerRight)
                b = std::min(b, v[2] - kr * (1.0 - x));
            return b;
        };
        double rise = -std::numeric_limits<double>::infinity();
        peak = -std::numeric_limits<double>::infinity();
        const auto consider = [&](double x) {
            const double b = bound(x);
            peak = std::max(peak, b);
            rise = std::max(rise, b - lineAt((k - 1 + x) * du) - allowed);
        };
        consider(0.0);
        consider(1.0);
        if (outerLeft && outerRight && kl > kr) {
            const double xs = (v[2] - v[1] - kr) / (kl - kr); // in steps from point k
            if (xs > 0.0 && xs < 1.0)
                consider(xs);
        }
        return rise;
    };
    bool clear = true;
    // The points of the stretch, each against the line.
    for (int i = 1; i <= n + 1 && (clear || finest); ++i) {
        if (isOwn(i)) {
            const TCLPoint& point = i == 1 ? cs : i == n + 1 ? ce : cm;
            // Resting on the level, or where another triangle can lift it, its
            // drop may stand above the suspects' own.
            at[i] = {point.Z, contactR(point), point.Z > std::max(othersLift, double(level))};
            if (i != 1 && i != n + 1 && point.Z - lineAt(0.5) > allowed)
                clear = false;
            continue;
        }
        const double u = (i - 1) * du;
        at[i] = dropAt(u);
        top = std::max(top, static_cast<float>(at[i].Z));
        if (at[i].Z - lineAt(u) > allowed)
            clear = false;
    }
    // A crease between two points: the lines through the two points before
    // and the two after meet above them. The lines need the suspects' drops
    // themselves; the drops from beneath are tried only when what is known
    // does not settle it.
    for (int k = 1; k <= n && (clear || finest); ++k) {
        double peak = 0.0;
        const auto settled = [&] {
            return creaseRise(k, {at[k - 1].Z, at[k].Z, at[k + 1].Z, at[k + 2].Z}, tried(k - 1) && at[k - 1].Known,
                              tried(k + 2) && at[k + 2].Known, peak) <= 0.0;
        };
        if (!finest && settled())
            continue;
        if (!finest && (tryBeyond(k - 1) | tryBeyond(k + 2)) && settled())
            continue;
        const double rise = creaseRise(k, {known(k - 1), known(k), known(k + 1), known(k + 2)}, true, true, peak);
        top = std::max(top, static_cast<float>(peak));
        if (rise > 0.0)
            clear = false;
    }
    // Where the drop jumps (the tool's side passing a wall's top edge, or
    // the end of the surface) the line can rise past it between two points:
    // the half of a step that holds most of the drop's change is tried
    // again, until the line rises too little within it to matter or the
    // higher of its two drops is too little above the lower end of the line.
    // A ramp shares its change between the halves and is not split; a
    // flank that bends (the tool's rim rounding over a narrow top beside
    // the line), or one with an end whose drop is not known (it lies
    // somewhere below the line there), has both halves tried.
    const double stepLimit = 0.4 * m_Lengths.GougeLimit;
    const double sineOf = std::fabs(dz) / l3;
    struct TPiece {
        double Ua, Da;
        bool KnownA; // Da is the drop itself, not a start it stayed at
        double Ub, Db;
        bool KnownB;
    };
    std::vector<TPiece> pieces;
    const auto isKnown = [&](int j) { return isOwn(j) || at[j].Known; };
    // The drop jumps only where the tool's rim meets the surface: the side
    // of a step holds its contact within a step of the rim.
    const double rimFrom = r - du * l - 1e-4;
    for (int i = 1; i <= n && (clear || finest); ++i)
        if (at[i].Rim >= rimFrom || at[i + 1].Rim >= rimFrom)
            pieces.push_back({(i - 1) * du, at[i].Z, isKnown(i), i * du, at[i + 1].Z, isKnown(i + 1)});
    // A triangle that only the rim reaches, over less than a step, can lift
    // the drop between two points while neither of them meets it: it is
    // tried where it comes nearest the move, and the two pieces about that
    // point with the others.
    const auto boxDistance = [&](const TTri& t, double u) {
        const double x = ax + u * dx, y = ay + u * dy;
        const double ex = std::max({0.0, double(t.Box.Min[0]) - x, x - double(t.Box.Max[0])});
        const double ey = std::max({0.0, double(t.Box.Min[1]) - y, y - double(t.Box.Max[1])});
        return std::sqrt(ex * ex + ey * ey);
    };
    // Within this distance of the move a triangle is met over a step at
    // least; the grown square holds only such distances.
    const double metOverAStep = std::sqrt(std::max(0.0, r * r - 0.25 * du * l * du * l)) / std::sqrt(2.0);
    const double lowestLine = std::min(az, az + dz);
    for (size_t k = 0; k < suspects.size() && (clear || finest); ++k) {
        const TTri& t = *suspects[k];
        double nearest = 0.0, d = 0.0;
        if (!NearestOnMove(t, ax, ay, dx, dy, metOverAStep, nearest, d))
            continue; // the points along the move meet it
        if (d > r || nearest <= 0.0 || nearest >= 1.0)
            continue; // out of reach, or nearest at an end, which is tried
        if (t.Box.Max[2] - cutter.Height(d) <= lowestLine + allowed)
            continue; // the rim cannot lift the drop above the move
        const double half = std::sqrt(r * r - d * d) / l;
        const int i = static_cast<int>(std::floor(nearest / du)) + 1; // nearest lies in piece i
        if (2.0 * half >= du || boxDistance(t, (i - 1) * du) <= r || boxDistance(t, i * du) <= r)
            continue;
        const TDrop m = dropAt(nearest);
        top = std::max(top, static_cast<float>(m.Z));
        if (m.Z - lineAt(nearest) > allowed) {
            clear = false;
            continue;
        }
        pieces.push_back({(i - 1) * du, at[i].Z, isKnown(i), nearest, m.Z, m.Known});
        pieces.push_back({nearest, m.Z, m.Known, i * du, at[i + 1].Z, isKnown(i + 1)});
    }
    while (!pieces.empty() && (clear || finest)) {
        const TPiece p = pieces.back();
        pieces.pop_back();
        const double rise = std::max(p.Da, p.Db) - std::min(lineAt(p.Ua), lineAt(p.Ub));
        if ((p.Ub - p.Ua) * l * sineOf <= stepLimit || rise * l / l3 <= m_Lengths.GougeLimit ||
            (p.Ub - p.Ua) * l <= m_Lengths.FinestStretch / 8.0)
            continue;
        const double um = 0.5 * (p.Ua + p.Ub);
        const TDrop m = dropAt(um);
        top = std::max(top, static_cast<float>(m.Z));
        if (m.Z - lineAt(um) > allowed) {
            clear = false;
            continue;
        }
        const double whole = std::fabs(p.Db - p.Da);
        const bool bends =
            !p.KnownA || !p.KnownB || !m.Known || std::fabs(m.Z - 0.5 * (p.Da + p.Db)) > stepLimit;
        if (bends || std::fabs(m.Z - p.Da) > 0.6 * whole)
            pieces.push_back({p.Ua, p.Da, p.KnownA, um, m.Z, m.Known});
        if (bends || std::fabs(p.Db - m.Z) > 0.6 * whole)
            pieces.push_back({um, m.Z, m.Known, p.Ub, p.Db, p.KnownB});
    }
    // A rounded drop rises above the chord between two points by at most
    // the sag of the chord, which the step bounds along the curve, not
    // across: where the drop runs steeply between two points its chord is
    // halved until it is no longer than the step, or until the piece lies
    // too far under the line for the sag to reach it.
    const double corner = std::min(cutter.CornerRadius(), r);
    if (corner > 0.0) {
        const double step = CheckStep();
        const auto chord = [&](const TPiece& p) { return std::hypot((p.Ub - p.Ua) * l, p.Db - p.Da); };
        for (int i = 1; i <= n && (clear || finest); ++i) {
            const TPiece p{(i - 1) * du, at[i].Z, isKnown(i), i * du, at[i + 1].Z, isKnown(i + 1)};
            if (chord(p) > step)
                pieces.push_back(p);
        }
        while (!pieces.empty() && (clear || finest)) {
            const TPiece p = pieces.back();
            pieces.pop_back();
            const double s3 = chord(p);
            const double sag = s3 * s3 / (8.0 * corner);
            if (s3 <= step || std::max(p.Da, p.Db) + sag <= std::min(lineAt(p.Ua), lineAt(p.Ub)) + allowed ||
                (p.Ub - p.Ua) * l <= m_Lengths.FinestStretch / 8.0)
                continue;
            const double um = 0.5 * (p.Ua + p.Ub);
            const TDrop m = dropAt(um);
            top = std::max(top, static_cast<float>(m.Z));
            if (m.Z - lineAt(um) > allowed) {
                clear = false;
                continue;
            }
            pieces.push_back({p.Ua, p.Da, p.KnownA, um, m.Z, m.Known});
            pieces.push_back({um, m.Z, m.Known, p.Ub, p.Db, p.KnownB});
        }
    }
    return clear;
}

void TAdapDropCutter::Adaptive(const TDropPath::TSpan& span, const TCLPoint& cs, const TCLPoint& ce, double ts,
                               double te, std::vector<TCLPoint>& out, int64_t& drops) const
{
    const double tm = ts + (te - ts) * 0.5;
    const TCLPoint cm = DroppedAt(span, tm);
    ++drops;
    const double l = std::hypot(double(ce.X) - cs.X, double(ce.Y) - cs.Y);
    if (l <= m_Sampling && (IsFlat(cs, cm, ce) || l <= m_MinSampling)) {
        // The points agree; the stretch between them must leave the surface
        // uncut too. Below the finest length a stretch that still cuts is
        // run at the height of the highest drop under it: up at its start,
        // across, down onto its end.
        float level[3];
        span.PointAt(0.0, level);
        float top = 0.0f;
        if (StretchClear(cs, cm, ce, level[2], top)) {
            out.push_back(ce);
            return;
        }
        if (l <= std::min(m_Lengths.FinestStretch, m_MinSampling)) {
            if (cs.Z < top)
                out.emplace_back(cs.X, cs.Y, top);
            if (ce.Z < top)
                out.emplace_back(ce.X, ce.Y, top);
            out.push_back(ce);
            return;
        }
    }
    Adaptive(span, cs, cm, ts, tm, out, drops);
    Adaptive(span, cm, ce, tm, te, out, drops);
}

void TAdapDropCutter::SampleSpan(const TDropPath::TSpan& span, std::vector<TCLPoint>& out, int64_t& drops) const
{
    const TCLPoint c0 = DroppedAt(span, 0.0);
    const TCLPoint c1 = DroppedAt(span, 1.0);
    drops += 2;
    out.push_back(c0);
    Adaptive(span, c0, c1, 0.0, 1.0, out, drops);
}

bool TAdapDropCutter::RunPath()
{
    m_CLList.clear();
    m_DropCount = 0;
    m_Lengths = CheckLengths(AppConfig().MmPerUnit());
    if (!m_Path || m_Path->SpanCount() == 0)
        return true;
    const size_t n = m_Path->SpanCount();
    const int32_t total = static_cast<int32_t>(n) - 1;

    struct TSpanResult {
        std::vector<TCLPoint> Points;
        int64_t Drops = 0;
        bool Done = false;
    };
    std::vector<TSpanResult> results(n);
    std::mutex mutex;
    std::condition_variable spanDone;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;

    // Workers take the next span not taken yet; only the main thread reports
    // progress and asks for the user's break.
    const auto work = [&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= n)
                return;
            TSpanResult local;
            try {
                SampleSpan(m_Path->Span(k), local.Points, local.Drops);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop.store(true);
                spanDone.notify_all();
                return;
            }
            {
                const std::lock_guard lock(mutex);
                results[k].Points = std::move(local.Points);
                results[k].Drops = local.Drops;
                results[k].Done = true;
            }
            spanDone.notify_all();
        }
    };
    const size_t threads = std::min<size_t>(ThreadCount(), n);
    std::vector<std::jthread> pool;
    // Declared after the pool: on any way out the workers are told to stop
    // before the pool joins them.
    struct TStopOnExit {
        std::atomic<bool>& Stop;
        std::vector<std::jthread>& Pool;
        ~TStopOnExit()
        {
            Stop.store(true);
            for (std::jthread& t : Pool)
                if (t.joinable())
                    t.join();
        }
    } stopOnExit{stop, pool};
    pool.reserve(threads);
    for (size_t i = 0; i < threads; ++i)
        pool.emplace_back(work);

    // The progress steps come once per span in path order, as if one thread
    // did the work; a span that takes long is waited for in short slices so
    // that the window stays responsive and a break is seen.
    bool broken = false;
    for (size_t k = 0; k < n && !broken; ++k) {
        std::unique_lock lock(mutex);
        while (!results[k].Done && !failure && !broken) {
            if (spanDone.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
                lock.unlock();
                broken = StepProgress(total, static_cast<int32_t>(k));
                lock.lock();
            }
        }
        if (failure || broken)
            break;
        lock.unlock();
        broken = StepProgress(total, static_cast<int32_t>(k));
    }
    stop.store(true);
    for (std::jthread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    if (broken)
        return false;

    size_t count = 0;
    for (const TSpanResult& r : results) {
        count += r.Points.size();
        m_DropCount += r.Drops;
    }
    m_CLList.reserve(count);
    for (TSpanResult& r : results)
        std::move(r.Points.begin(), r.Points.end(), std::back_inserter(m_CLList));
    return true;
}

bool TAdapDropCutter::Run(TOpManagerField& operation)
{
    if (operation.SurfaceObjects.empty() || !operation.SurfaceObjects.front())
        throw ECADSysException("TAdapDropCutter.Run: the operation has no STL surface.");
    if (!operation.Parameters)
        throw ECADSysException("TAdapDropCutter.Run: the operation has no parameters.");
    TQVStl source;
    source.AddSurfaceTriangles(*operation.SurfaceObjects.front());
    // Rapid moves run at the feed plane: below the part they would cut
    // through it.
    const TParametriOperazione& p = *operation.Parameters;
    // A tool the cutter cannot be made of is refused with its reason, like
    // any other value the user can mend on the pages.
    if (const auto* tool = dynamic_cast<const TDatiUtFresa*>(p.ToolData.get())) {
        if (const std::optional<std::string> refusal = MillCutterRefusal(*tool)) {
            UserNotifier().ShowMessage(EMessageKind::Warning, *refusal, LangText(LangKeys::String::ErrorCaption));
            return false;
        }
    }
    // The sampling's and the raster's steps, named with their page.
    const double tol = SystemTol();
    const auto tooSmall = [&](double value, std::string_view key) {
        if (value > tol && std::isfinite(value))
            return false;
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   LangFormat(LangText(key), {FormatCoord(value), FormatFixedTrim(tol, 6)}),
                                   LangText(LangKeys::String::ErrorCaption));
        return true;
    };
    if (tooSmall(p.Resolution, LangKeys::String::ParResolutionTooSmall) ||
        tooSmall(p.StepOverPercent, LangKeys::String::ParStepOverTooSmall))
        return false;
    const double top = source.Triangles().empty() ? p.ZTop : std::max(p.ZTop, static_cast<double>(source.Box().Max[2]));
    if (p.ZRapid < top - SystemTol()) {
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   LangFormat(LangText(LangKeys::String::RapidBelowSurface),
                                              {FormatCoord(p.ZRapid), FormatCoord(top)}),
                                   LangText(LangKeys::String::ErrorCaption));
        return false;
    }
    // A path maker set by the caller stays in force; the chain raster is
    // this run's only.
    std::function<bool(TDropPath&)> own = m_PathMaker;
    if (operation.Chains.Count() > 0)
        m_PathMaker = MakeChainRaster(*operation.Parameters, operation.Chains, *this);
    struct TRestoreMaker {
        TAdapDropCutter& Owner;
        std::function<bool(TDropPath&)>& Saved;
        ~TRestoreMaker() { Owner.m_PathMaker = std::move(Saved); }
    } restore{*this, own};
    return RunOnSource(source, *operation.Parameters, operation.Toolpaths);
}

bool TAdapDropCutter::RunOnSource(const TQVStl& source, const TParametriOperazione& params, TListaDiCurve3d& toolpath)
{
    if (source.Triangles().empty())
        throw ECADSysException("TAdapDropCutter.Run: the surface has no triangles.");
    const auto* tool = dynamic_cast<const TDatiUtFresa*>(params.ToolData.get());
    if (!tool)
        throw ECADSysException("TAdapDropCutter.Run: the operation has no milling tool.");
    // The tree and the path refer to objects of the caller and of this call:
    // drop both however the run ends.
    struct TRunSection {
        TAdapDropCutter& Owner;
        ~TRunSection()
        {
            Owner.SetPath(nullptr);
            Owner.SetSTL(nullptr);
            Owner.EndProgress();
        }
    } section{*this};
    StartProgress();

    m_BuildThreads = ThreadCount();
    SetSTL(&source);
    SetCutter(*tool);

    if (!(params.StepOverPercent > 0.0) || !std::isfinite(params.StepOverPercent))
        throw ECADSysException("TDropPath.Raster: the step-over must be a positive length.");
    TDropPath path;
    bool made;
    if (m_PathMaker) {
        made = m_PathMaker(path);
    } else {
        // The pocket's raster over the surface's box, sharing this run's
        // progress and break.
        TTasca raster;
        raster.SetProgress(*this);
        const TBBox& box = source.Box();
        made = raster.HatchRectangle(params, path, {box.Min[0] - params.MarginX, box.Min[1] - params.MarginY},
                                     {box.Max[0] + params.MarginX, box.Max[1] + params.MarginY});
    }
    // A raster broken off leaves no toolpath.
    if (!made)
        return false;
    SetPath(&path);
    SetSampling(params.Resolution);

    // The curves join the operation only when every level is done: a run
    // stopped by the user leaves no half-made toolpath behind.
    const double step = params.RoughPass3D ? params.ZStep : 10000.0;
    TListaDiCurve3d curves;
    int64_t drops = 0;
    for (double z : ZLevels(step, params.ZBottom, params.ZTop)) {
        auto curve = std::make_unique<TCurvaNci3d>();
        path.SetZ(static_cast<float>(z));
        if (!RunPath()) {
            m_DropCount = drops;
            return false;
        }
        drops += m_DropCount;
        for (const TCLPoint& cl : m_CLList)
            curve->AddVertex(TAVertice3d::CreateAt({double(cl.X), double(cl.Y), double(cl.Z)}));
        m_CLList.clear();
        curves.push_back(std::move(curve));
    }
    m_DropCount = drops;
    for (auto& curve : curves)
        toolpath.push_back(std::move(curve));
    return true;
}
