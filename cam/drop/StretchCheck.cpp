#include "cam/drop/StretchCheck.h"

#include "cam/drop/KDTree.h"
#include "cam/drop/MillCutter.h"
#include "core/geometry/Tri.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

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

// How far from the axis the contact of a drop lies (0 without one).
double ContactRadius(const TCLPoint& c)
{
    return c.Contact ? std::hypot(double(c.Contact->X) - c.X, double(c.Contact->Y) - c.Y) : 0.0;
}

// One drop the check tries.
struct TDrop {
    double Z = 0.0;
    double Rim = 0.0; // ContactRadius
    // Z is the suspects' drop itself, not a start it stayed at (the
    // surface somewhere below it) nor a height another triangle holds.
    bool Known = true;
};

// A piece of the stretch between two parameters, with the drops at its ends.
struct TPiece {
    double Ua, Da;
    bool KnownA;
    double Ub, Db;
    bool KnownB;
};

// One stretch under check: its move, its suspects and the drops tried
// along it at u = (i - 1) du, i = 0..n + 2 (one step beyond each end
// included, for the slopes there); the ends and the middle are the
// stretch's own points.
class TStretch {
public:
    TStretch(const TStretchCheck& check, const TCLPoint& cs, const TCLPoint& cm, const TCLPoint& ce, float level);
    bool Clear(float& top);

private:
    bool Going() const { return m_Clear || m_Finest; }
    double LineAt(double u) const { return m_Az + u * m_Dz; }
    // Lifts the top by the drop d at u, and fails the stretch when it cuts:
    // true then.
    bool Note(double u, const TDrop& d);
    bool FindSuspects();
    void TryPoints();
    void TryCreases();
    void TryJumps();
    void TrySags();
    TDrop DropFrom(double u, float start) const;
    TDrop DropAt(double u) const;
    bool IsOwn(int j) const { return j == 1 || j == m_N / 2 + 1 || j == m_N + 1; }
    bool IsKnown(int j) const { return IsOwn(j) || m_At[j].Known; }
    bool Tried(int j) const { return (j != 0 && j != m_N + 2) || m_Beyond[j == 0 ? 0 : 1]; }
    bool TryBeyond(int j);
    double KnownDrop(int j);
    double CreaseRise(int k, const std::array<double, 4>& v, bool outerLeft, bool outerRight, double& peak) const;
    TPiece PieceOf(int i) const { return {(i - 1) * m_Du, m_At[i].Z, IsKnown(i), i * m_Du, m_At[i + 1].Z, IsKnown(i + 1)}; }
    // Halves pieces while keep says so; each half a drop at its middle.
    template <class Keep> void Halve(std::vector<TPiece>& pieces, const Keep& keep);

    const TStretchCheck& m_Check;
    const TMillCutter& m_Cutter;
    const TStretchCheck::TLengths& m_Lengths;
    const TCLPoint& m_Cs;
    const TCLPoint& m_Cm;
    const TCLPoint& m_Ce;
    float m_Level;
    double m_Ax, m_Ay, m_Az, m_Dx, m_Dy, m_Dz, m_L, m_L3;
    double m_R;
    double m_Allowed = 0.0;
    bool m_Finest = false;
    int m_N = 2;
    double m_Du = 0.5;
    std::vector<const TTri*> m_Suspects;
    double m_OthersLift = -kInfinity;
    float m_Beneath = 0.0f;
    std::vector<TDrop> m_At;
    std::vector<std::optional<double>> m_Under;
    bool m_Beyond[2] = {false, false};
    float m_Top = 0.0f;
    bool m_Clear = true;
};

TStretch::TStretch(const TStretchCheck& check, const TCLPoint& cs, const TCLPoint& cm, const TCLPoint& ce,
                   float level)
    : m_Check(check), m_Cutter(check.Cutter()), m_Lengths(check.Limits()), m_Cs(cs), m_Cm(cm), m_Ce(ce),
      m_Level(level), m_Ax(cs.X), m_Ay(cs.Y), m_Az(cs.Z), m_Dx(double(ce.X) - cs.X), m_Dy(double(ce.Y) - cs.Y),
      m_Dz(double(ce.Z) - cs.Z), m_L(std::hypot(m_Dx, m_Dy)), m_L3(std::hypot(m_L, m_Dz)), m_R(m_Cutter.Radius())
{
}

bool TStretch::Clear(float& top)
{
    m_Top = top = std::max({m_Cs.Z, m_Cm.Z, m_Ce.Z});
    if (!(m_L > 0.0))
        return true;
    // A point above the move by v lies v cos(slope) from it across the move.
    // The rest of the limit is left for what lies between the tried points:
    // the sag of a rounded drop, and where the drop jumps the rise of the
    // line within the last piece of a step halved below.
    m_Allowed = 0.6 * m_Lengths.GougeLimit * m_L3 / m_L;
    m_Finest = m_L <= m_Check.Finest();
    // The middle's drop is known: a stretch that bulges there fails without
    // a drop of its own (below the finest length every point is tried, for
    // the highest drop).
    if (!m_Finest && m_Cm.Z - LineAt(0.5) > m_Allowed)
        return false;
    // An even count of steps, so that the middle is one of the points.
    m_N = 2 * std::max(1, static_cast<int>(std::ceil(m_L / (2.0 * m_Check.Step()))));
    m_Du = 1.0 / m_N;
    if (!FindSuspects())
        return true;
    TryPoints();
    TryCreases();
    TryJumps();
    TrySags();
    top = m_Top;
    return m_Clear;
}

bool TStretch::Note(double u, const TDrop& d)
{
    m_Top = std::max(m_Top, static_cast<float>(d.Z));
    if (!(d.Z - LineAt(u) > m_Allowed))
        return false;
    m_Clear = false;
    return true;
}

// The triangles within the cutter's reach of the stretch (one step beyond
// each end included, for the slopes there) that rise above the lowest point
// of the move where they can be reached, less the cutter's profile at the
// nearest the two come; the others cannot lift a drop above the move by
// more than allowed.
bool TStretch::FindSuspects()
{
    const double u0 = -m_Du, u1 = 1.0 + m_Du;
    TKDQuery query;
    query.MinX = static_cast<float>(std::min(m_Ax + u0 * m_Dx, m_Ax + u1 * m_Dx) - m_R);
    query.MaxX = static_cast<float>(std::max(m_Ax + u0 * m_Dx, m_Ax + u1 * m_Dx) + m_R);
    query.MinY = static_cast<float>(std::min(m_Ay + u0 * m_Dy, m_Ay + u1 * m_Dy) - m_R);
    query.MaxY = static_cast<float>(std::max(m_Ay + u0 * m_Dy, m_Ay + u1 * m_Dy) + m_R);
    // A triangle no higher than the lowest of the stretch's points is no
    // suspect, and lifts none of them above its own top.
    query.Above = std::min({m_Cs.Z, m_Cm.Z, m_Ce.Z});
    float leftOut = -std::numeric_limits<float>::infinity();
    const std::vector<const TTri*> near = m_Check.Tree().Search(query, leftOut);
    // The highest the others (those the search left out included) can lift
    // a drop along the stretch: one that rests higher rests on a suspect.
    m_OthersLift = leftOut;
    for (const TTri* t : near) {
        double lo = u0, hi = u1;
        if (!ClipToGrownBox(*t, m_Ax, m_Ay, m_Dx, m_Dy, m_R, lo, hi))
            continue;
        const double lowest = std::min(LineAt(std::clamp(lo, 0.0, 1.0)), LineAt(std::clamp(hi, 0.0, 1.0)));
        double lift = t->Box.Max[2];
        if (lift > lowest + m_Allowed) {
            double nearest = 0.0, apart = 0.0;
            if (TStretchCheck::NearestOnMove(*t, m_Ax, m_Ay, m_Dx, m_Dy, 0.0, nearest, apart))
                lift -= m_Cutter.Height(std::min(apart, m_R));
        }
        if (lift > lowest + m_Allowed)
            m_Suspects.push_back(t);
        else
            m_OthersLift = std::max(m_OthersLift, lift);
    }
    if (m_Suspects.empty())
        return false;
    // Highest first: a drop is done once the next triangle's top is not
    // above it.
    std::sort(m_Suspects.begin(), m_Suspects.end(),
              [](const TTri* a, const TTri* b) { return a->Box.Max[2] > b->Box.Max[2]; });
    // Beneath every suspect's drop.
    m_Beneath = m_Level;
    for (const TTri* t : m_Suspects)
        m_Beneath = std::min(m_Beneath, static_cast<float>(t->Box.Min[2] - m_Cutter.Height(m_R) - m_R));
    m_At.assign(static_cast<size_t>(m_N) + 3, TDrop{});
    m_Under.assign(m_At.size(), std::nullopt);
    return true;
}

// The drop at u against the suspects, from the start. Only the triangles
// that reach above the start are tried: one that stays at its start is not
// known, the surface lies somewhere below it there.
TDrop TStretch::DropFrom(double u, float start) const
{
    TCLPoint cl(static_cast<float>(m_Ax + u * m_Dx), static_cast<float>(m_Ay + u * m_Dy), start);
    DropOnHighestFirst(m_Cutter, m_Suspects, cl);
    return {cl.Z, ContactRadius(cl), cl.Z > start || start <= m_Beneath};
}

// Each drop starts a little below the line (or at the level): what lies
// lower cannot cut.
TDrop TStretch::DropAt(double u) const
{
    return DropFrom(u, std::max(m_Level, static_cast<float>(LineAt(u) - m_Lengths.GougeLimit)));
}

// The points of the stretch, each against the line.
void TStretch::TryPoints()
{
    for (int i = 1; i <= m_N + 1 && Going(); ++i) {
        const double u = (i - 1) * m_Du;
        if (IsOwn(i)) {
            const TCLPoint& point = i == 1 ? m_Cs : i == m_N + 1 ? m_Ce : m_Cm;
            // Resting on the level, or where another triangle can lift it, its
            // drop may stand above the suspects' own.
            m_At[i] = {point.Z, ContactRadius(point), point.Z > std::max(m_OthersLift, double(m_Level))};
            if (i != 1 && i != m_N + 1)
                Note(u, m_At[i]);
            continue;
        }
        m_At[i] = DropAt(u);
        Note(u, m_At[i]);
    }
}

// The points one step beyond the ends serve only the slopes there: they are
// tried when what lies inside does not settle a crease.
bool TStretch::TryBeyond(int j)
{
    if (Tried(j))
        return false;
    m_Beyond[j == 0 ? 0 : 1] = true;
    // Beyond a rounded end the drop falls away from the line: it starts
    // below the line through the two points inside as well.
    const int a = j == 0 ? 1 : m_N + 1, b = j == 0 ? 2 : m_N;
    const double u = (j - 1) * m_Du;
    double start = LineAt(u);
    if (IsKnown(b))
        start = std::min(start, 2.0 * m_At[a].Z - m_At[b].Z);
    m_At[j] = DropFrom(u, std::max(m_Level, static_cast<float>(start - m_Lengths.GougeLimit)));
    return true;
}

// The suspects' drop at point j, from beneath them when it is not known.
double TStretch::KnownDrop(int j)
{
    TryBeyond(j);
    if (m_At[j].Known)
        return m_At[j].Z;
    if (!m_Under[j]) {
        const double u = (j - 1) * m_Du;
        TDrop d;
        d.Known = false;
        if (IsOwn(j))
            d = DropAt(u);
        m_Under[j] = d.Known ? d.Z : DropFrom(u, m_Beneath).Z;
    }
    return *m_Under[j];
}

// How far above allowed over the line the drop can rise between points k
// and k + 1 if it is one concave piece from point k - 1 to k + 2, from the
// values v of those points: each the drop there or above it. The line
// through an outer point and an inner one bounds the drop beyond the inner
// one only when the outer value is the drop itself: one above it gives too
// low a slope. peak := the highest of the bound.
double TStretch::CreaseRise(int k, const std::array<double, 4>& v, bool outerLeft, bool outerRight,
                            double& peak) const
{
    if (!outerLeft && !outerRight)
        return kInfinity;
    const double kl = v[1] - v[0], kr = v[3] - v[2];
    double rise = -kInfinity;
    peak = -kInfinity;
    const auto consider = [&](double x) {
        double b = kInfinity;
        if (outerLeft)
            b = std::min(b, v[1] + kl * x);
        if (outerRight)
            b = std::min(b, v[2] - kr * (1.0 - x));
        peak = std::max(peak, b);
        rise = std::max(rise, b - LineAt((k - 1 + x) * m_Du) - m_Allowed);
    };
    consider(0.0);
    consider(1.0);
    if (outerLeft && outerRight && kl > kr) {
        const double xs = (v[2] - v[1] - kr) / (kl - kr); // in steps from point k
        if (xs > 0.0 && xs < 1.0)
            consider(xs);
    }
    return rise;
}

// A crease between two points: the lines through the two points before and
// the two after meet above them. The lines need the suspects' drops
// themselves; the drops from beneath are tried only when what is known does
// not settle it.
void TStretch::TryCreases()
{
    for (int k = 1; k <= m_N && Going(); ++k) {
        double peak = 0.0;
        const auto settled = [&] {
            return CreaseRise(k, {m_At[k - 1].Z, m_At[k].Z, m_At[k + 1].Z, m_At[k + 2].Z},
                              Tried(k - 1) && m_At[k - 1].Known, Tried(k + 2) && m_At[k + 2].Known, peak) <= 0.0;
        };
        if (!m_Finest) {
            if (settled())
                continue;
            const bool left = TryBeyond(k - 1);
            const bool right = TryBeyond(k + 2);
            if ((left || right) && settled())
                continue;
        }
        const double rise = CreaseRise(k, {KnownDrop(k - 1), KnownDrop(k), KnownDrop(k + 1), KnownDrop(k + 2)},
                                       true, true, peak);
        m_Top = std::max(m_Top, static_cast<float>(peak));
        if (rise > 0.0)
            m_Clear = false;
    }
}

template <class Keep> void TStretch::Halve(std::vector<TPiece>& pieces, const Keep& keep)
{
    while (!pieces.empty() && Going()) {
        const TPiece p = pieces.back();
        pieces.pop_back();
        const double um = 0.5 * (p.Ua + p.Ub);
        if ((p.Ub - p.Ua) * m_L <= m_Lengths.FinestStretch / 8.0 || !keep(p, nullptr))
            continue;
        const TDrop m = DropAt(um);
        if (Note(um, m))
            continue;
        const TPiece halves[2] = {{p.Ua, p.Da, p.KnownA, um, m.Z, m.Known}, {um, m.Z, m.Known, p.Ub, p.Db, p.KnownB}};
        for (const TPiece& half : halves)
            if (keep(half, &p))
                pieces.push_back(half);
    }
}

// Where the drop jumps (the tool's side passing a wall's top edge, or the
// end of the surface) the line can rise past it between two points: the
// half of a step that holds most of the drop's change is tried again, until
// the line rises too little within it to matter or the higher of its two
// drops is too little above the lower end of the line. A ramp shares its
// change between the halves and is not split; a flank that bends (the
// tool's rim rounding over a narrow top beside the line), or one with an
// end whose drop is not known (it lies somewhere below the line there), has
// both halves tried.
void TStretch::TryJumps()
{
    const double stepLimit = 0.4 * m_Lengths.GougeLimit;
    const double sineOf = std::fabs(m_Dz) / m_L3;
    std::vector<TPiece> pieces;
    // The drop jumps only where the tool's rim meets the surface: the side
    // of a step holds its contact within a step of the rim.
    const double rimFrom = m_R - m_Du * m_L - m_Lengths.RimSlack;
    for (int i = 1; i <= m_N && Going(); ++i)
        if (m_At[i].Rim >= rimFrom || m_At[i + 1].Rim >= rimFrom)
            pieces.push_back(PieceOf(i));
    // A triangle that only the rim reaches, over less than a step, can lift
    // the drop between two points while neither of them meets it: it is
    // tried where it comes nearest the move, and the two pieces about that
    // point with the others.
    const auto boxDistance = [&](const TTri& t, double u) {
        const double x = m_Ax + u * m_Dx, y = m_Ay + u * m_Dy;
        const double ex = std::max({0.0, double(t.Box.Min[0]) - x, x - double(t.Box.Max[0])});
        const double ey = std::max({0.0, double(t.Box.Min[1]) - y, y - double(t.Box.Max[1])});
        return std::sqrt(ex * ex + ey * ey);
    };
    // Within this distance of the move a triangle is met over a step at
    // least; the grown square holds only such distances.
    const double step = m_Du * m_L;
    const double metOverAStep = std::sqrt(std::max(0.0, m_R * m_R - 0.25 * step * step)) / std::sqrt(2.0);
    const double lowestLine = std::min(m_Az, m_Az + m_Dz);
    for (size_t k = 0; k < m_Suspects.size() && Going(); ++k) {
        const TTri& t = *m_Suspects[k];
        double nearest = 0.0, d = 0.0;
        if (!TStretchCheck::NearestOnMove(t, m_Ax, m_Ay, m_Dx, m_Dy, metOverAStep, nearest, d))
            continue; // the points along the move meet it
        if (d > m_R || nearest <= 0.0 || nearest >= 1.0)
            continue; // out of reach, or nearest at an end, which is tried
        if (t.Box.Max[2] - m_Cutter.Height(d) <= lowestLine + m_Allowed)
            continue; // the rim cannot lift the drop above the move
        const double half = std::sqrt(m_R * m_R - d * d) / m_L;
        const int i = static_cast<int>(std::floor(nearest / m_Du)) + 1; // nearest lies in piece i
        if (2.0 * half >= m_Du || boxDistance(t, (i - 1) * m_Du) <= m_R || boxDistance(t, i * m_Du) <= m_R)
            continue;
        const TDrop m = DropAt(nearest);
        if (Note(nearest, m))
            continue;
        pieces.push_back({(i - 1) * m_Du, m_At[i].Z, IsKnown(i), nearest, m.Z, m.Known});
        pieces.push_back({nearest, m.Z, m.Known, i * m_Du, m_At[i + 1].Z, IsKnown(i + 1)});
    }
    Halve(pieces, [&](const TPiece& p, const TPiece* whole) {
        if (whole) {
            // A half of a piece just halved: the middle's drop is its one end.
            const double change = std::fabs(whole->Db - whole->Da);
            const double dm = p.Ua == whole->Ua ? p.Db : p.Da;
            const bool bends = !whole->KnownA || !whole->KnownB || !p.KnownA || !p.KnownB ||
                               std::fabs(dm - 0.5 * (whole->Da + whole->Db)) > stepLimit;
            if (!bends && std::fabs(p.Db - p.Da) <= 0.6 * change)
                return false;
        }
        const double rise = std::max(p.Da, p.Db) - std::min(LineAt(p.Ua), LineAt(p.Ub));
        return (p.Ub - p.Ua) * m_L * sineOf > stepLimit && rise * m_L / m_L3 > m_Lengths.GougeLimit;
    });
}

// A rounded drop rises above the chord between two points by at most the
// sag of the chord, which the step bounds along the curve, not across: where
// the drop runs steeply between two points its chord is halved until it is
// no longer than the step, or until the piece lies too far under the line
// for the sag to reach it.
void TStretch::TrySags()
{
    const double corner = std::min(m_Cutter.CornerRadius(), m_R);
    if (!(corner > 0.0))
        return;
    const double step = m_Check.Step();
    const auto keep = [&](const TPiece& p, const TPiece*) {
        const double chord = std::hypot((p.Ub - p.Ua) * m_L, p.Db - p.Da);
        const double sag = chord * chord / (8.0 * corner);
        return chord > step && std::max(p.Da, p.Db) + sag > std::min(LineAt(p.Ua), LineAt(p.Ub)) + m_Allowed;
    };
    std::vector<TPiece> pieces;
    for (int i = 1; i <= m_N && Going(); ++i) {
        const TPiece p = PieceOf(i);
        if (std::hypot((p.Ub - p.Ua) * m_L, p.Db - p.Da) > step)
            pieces.push_back(p);
    }
    Halve(pieces, keep);
}

} // namespace

TStretchCheck::TLengths TStretchCheck::Lengths(double mmPerUnit)
{
    // The step stays within 0.05-0.3 mm: finer tries cost without finding
    // more, coarser ones would pass features the rounding misses. A contact
    // computed in single precision at the rim lies within 0.0001 mm of it.
    const auto unit = [mmPerUnit](double mm) { return mm / mmPerUnit; };
    return {unit(kGougeLimitMm), unit(kFinestStretchMm), unit(0.05), unit(0.3), unit(0.0001)};
}

TStretchCheck::TStretchCheck(const TKDTree& tree, const TMillCutter& cutter, const TLengths& lengths,
                             double minSampling)
    : m_Tree(tree), m_Cutter(cutter), m_Lengths(lengths), m_MinSampling(minSampling)
{
}

double TStretchCheck::Step() const
{
    // Between two tried points the drop can rise above the line through them
    // by the sag of its curve: at most h^2 / (8 c) over a chord h where the
    // cutter rounds the surface's creases with a corner of radius c (ball,
    // bull nose), here kept to a quarter of the limit; flat and cone cutters
    // keep the creases, which the slopes beyond the two points find.
    const double c = std::min(m_Cutter.CornerRadius(), m_Cutter.Radius());
    const double sag = m_Lengths.GougeLimit / 4.0;
    return std::clamp(std::sqrt(8.0 * c * sag), m_Lengths.StepMin, m_Lengths.StepMax);
}

double TStretchCheck::Finest() const
{
    return std::min(m_Lengths.FinestStretch, m_MinSampling);
}

bool TStretchCheck::Clear(const TCLPoint& cs, const TCLPoint& cm, const TCLPoint& ce, float level, float& top) const
{
    TStretch stretch(*this, cs, cm, ce, level);
    return stretch.Clear(top);
}

bool TStretchCheck::NearestOnMove(const TTri& t, double ax, double ay, double dx, double dy, double grow, double& u,
                                  double& distance)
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
