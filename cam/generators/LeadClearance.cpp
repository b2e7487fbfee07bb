#include "cam/generators/LeadClearance.h"

#include "cam/curves/AArco.h"
#include "cam/ops/OperationServices.h"
#include "core/geometry/ArcGeometry.h"
#include "core/geometry/Geometry.h"
#include "core/settings/AppConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lengths in mm, taken into the drawing's unit by LeadSteps only.
// How finely a lead is followed: between two points looked at no farther
// apart than this along the lead, it comes at most half of it nearer a wall.
constexpr double kSampleMm = 0.0002;
// How near the longest length that fits a shortened lead comes.
constexpr double kLengthStepMm = 0.001;
// Lengths tried from the asked one down, before the last step is halved.
constexpr int kScanSteps = 16;

struct TLeadSteps {
    double Sample, Length;
};

TLeadSteps LeadSteps()
{
    const TAppConfig& config = AppConfig();
    return {config.FromMm(kSampleMm), config.FromMm(kLengthStepMm)};
}

// A segment of a path: from a point to a vertex (a line or an arc).
struct TPiece {
    TVector2D From;
    TAVertice To;
};

TAArco ArcOf(const TPiece& s)
{
    return TAArco::Create(s.From, s.To.EndPoint, s.To.Centre, s.To.Kind > 0, 0);
}

// An arc's radius as its distance is measured (0 for a line).
double RadiusOf(const TPiece& s)
{
    return s.To.Kind == 0 ? 0.0 : DistanceVector2D(s.From, s.To.Centre);
}

double DistanceTo(const TPiece& s, const TVector2D& p, double radius)
{
    if (s.To.Kind == 0)
        return DistanceVector2D(p, ClosestPointOnSegment(s.From, s.To.EndPoint, p));
    return DistanceVector2D(p, ClosestPointOnArcDir(s.To.Centre, s.From, s.To.EndPoint, p, radius, s.To.Kind));
}

// A piece looked at in many places: its points by fraction along it, the
// ends exactly at 0 and 1, an arc's as TAArco::PointAt turns them, with its
// sweep taken once.
class TAlong {
public:
    explicit TAlong(const TPiece& s) : m_Piece(s)
    {
        if (s.To.Kind == 0)
            return;
        const TAArco arc = ArcOf(s);
        m_Sweep = arc.SweepAngle();
        m_Direction = arc.CounterClockwise ? 1.0 : -1.0;
    }

    TVector2D At(double t) const
    {
        const TVector2D& a = m_Piece.From;
        const TVector2D& b = m_Piece.To.EndPoint;
        if (t <= 0.0 || t >= 1.0)
            return t <= 0.0 ? a : b;
        if (m_Piece.To.Kind == 0)
            return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
        if (std::fabs(t) < 1e-14)
            return a;
        if (std::fabs(t - 1.0) < 1e-14)
            return b;
        const double angle = t * m_Sweep * m_Direction;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const TVector2D& o = m_Piece.To.Centre;
        const double vx = a.X - o.X;
        const double vy = a.Y - o.Y;
        return {o.X + vx * c - vy * s, o.Y + vx * s + vy * c};
    }

private:
    TPiece m_Piece;
    double m_Sweep = 0.0, m_Direction = 1.0;
};

double LengthOf(const TPiece& s)
{
    return s.To.Kind != 0 ? ArcOf(s).Length() : DistanceVector2D(s.From, s.To.EndPoint);
}

// A box round the segment: its ends, for an arc its whole circle.
TGridBox BoxOf(const TPiece& s)
{
    const TVector2D& a = s.From;
    const TVector2D& b = s.To.EndPoint;
    TGridBox box{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    if (s.To.Kind != 0) {
        const TVector2D& c = s.To.Centre;
        const double r = DistanceVector2D(a, c);
        box = {std::min(box.XLow, c.X - r), std::min(box.YLow, c.Y - r), std::max(box.XHigh, c.X + r),
               std::max(box.YHigh, c.Y + r)};
    }
    return box;
}

// The pieces of a chain: one per vertex after the first, a chain of one
// point that point.
template <class TVisit> void ForEachPiece(const TACurva& chain, TVisit visit)
{
    const auto& v = chain.Vertices;
    if (v.size() == 1)
        visit(TPiece{v[0].EndPoint, TAVertice::CreateAt(v[0].EndPoint, 0)});
    for (size_t i = 1; i < v.size(); ++i)
        visit(TPiece{v[i - 1].EndPoint, v[i]});
}

// A little more than the reach: a box exactly the reach away is looked at.
double Widening(double reach)
{
    return reach * (1.0 + 1e-9);
}

// The chains' segments within reach of the point where a lead joins its
// pass, each with the clearance the lead keeps from it.
class TWalls {
public:
    TWalls(const TVector2D& joint, double reach, const TACurva& own, const TLeadWalls& walls, double clearance)
    {
        Add(own, joint, reach, clearance);
        std::vector<const TACurva*> others;
        walls.Near(joint, reach, &own, others);
        for (const TACurva* chain : others)
            Add(*chain, joint, reach, clearance);
    }

    // How much farther than its clearance the point lies from the nearest
    // wall: below 0 too near. It changes no faster than the point moves.
    double Margin(const TVector2D& p) const
    {
        double margin = 1e300;
        for (const TWall& w : m_Walls)
            margin = std::min(margin, DistanceTo(w.Piece, p, w.Radius) - w.Clearance);
        return margin;
    }

private:
    struct TWall {
        TPiece Piece;
        double Clearance;
        double Radius;
    };

    // Adds the chain's segments in reach; the clearance from them is the
    // given one, or the joint's own distance from the chain when nearer.
    // Segments whose boxes lie beyond the reach are not measured: the
    // nearest segment of a chain with any in reach is in reach itself.
    void Add(const TACurva& chain, const TVector2D& joint, double reach, double clearance)
    {
        const TGridBox around = TGridBox{joint.X, joint.Y, joint.X, joint.Y}.Widened(Widening(reach));
        double nearest = 1e300;
        const size_t first = m_Walls.size();
        ForEachPiece(chain, [&](const TPiece& piece) {
            if (!BoxOf(piece).Meets(around))
                return;
            const double radius = RadiusOf(piece);
            const double d = DistanceTo(piece, joint, radius);
            nearest = std::min(nearest, d);
            if (d <= reach)
                m_Walls.push_back({piece, 0.0, radius});
        });
        for (size_t i = first; i < m_Walls.size(); ++i)
            m_Walls[i].Clearance = std::min(clearance, nearest);
    }

    std::vector<TWall> m_Walls;
};

// Whether every point of the lead keeps its clearance. The lead is halved
// where its two ends do not prove it (a point a margin m from too near
// must move m to get there), down to the sample length.
bool KeepsClear(const TPiece& lead, const TWalls& walls, double sample)
{
    struct TSpan {
        double T0, T1, M0, M1;
    };
    const double length = LengthOf(lead);
    const TAlong along(lead);
    const double m0 = walls.Margin(along.At(0.0));
    const double m1 = walls.Margin(along.At(1.0));
    if (m0 < 0.0 || m1 < 0.0)
        return false;
    std::vector<TSpan> spans{{0.0, 1.0, m0, m1}};
    while (!spans.empty()) {
        const TSpan s = spans.back();
        spans.pop_back();
        const double span = (s.T1 - s.T0) * length;
        if (s.M0 + s.M1 >= span || span <= sample)
            continue;
        const double t = 0.5 * (s.T0 + s.T1);
        const double m = walls.Margin(along.At(t));
        if (m < 0.0)
            return false;
        spans.push_back({s.T0, t, s.M0, m});
        spans.push_back({t, s.T1, m, s.M1});
    }
    return true;
}

// The lead-in or lead-out of the given length as AddLeadInOut makes it: the
// segment from its free end to the pass, or from the pass to its free end.
// No length gives the joint itself.
TPiece Lead(const TACurva& pass, const TLeadInOutParams& params, bool in, double length)
{
    const size_t n = pass.Vertices.size();
    const TAVertice& joint = in ? pass.Vertices.front() : pass.Vertices.back();
    if (!IsDifferentValue(length, 0.0))
        return {joint.EndPoint, TAVertice::CreateAt(joint.EndPoint, 0)};
    TACurva ends;
    ends.Vertices = {pass.Vertices[in ? 0 : n - 2], pass.Vertices[in ? 1 : n - 1]};
    if (in) {
        ends.AddLeadInOut({params.Side, params.LeadInType, length, 0, 0.0});
        return {ends.Vertices[0].EndPoint, ends.Vertices[1]};
    }
    ends.AddLeadInOut({params.Side, 0, 0.0, params.LeadOutType, length});
    return {ends.Vertices[1].EndPoint, ends.Vertices[2]};
}

// The asked length when its lead keeps clear, else the longest found that
// does (same sign), 0 when none.
double FitLength(const TACurva& pass, const TLeadInOutParams& params, bool in, double asked, const TWalls& walls,
                 const TLeadSteps& steps)
{
    const auto fits = [&](double length) { return KeepsClear(Lead(pass, params, in, length), walls, steps.Sample); };
    if (fits(asked))
        return asked;
    // Magnitudes: a negative length puts the lead on the other side.
    const double sign = asked < 0.0 ? -1.0 : 1.0;
    const double whole = std::fabs(asked);
    double good = 0.0, bad = whole;
    for (int k = kScanSteps - 1; k >= 1; --k) {
        const double length = whole * k / kScanSteps;
        if (fits(sign * length)) {
            good = length;
            break;
        }
        bad = length;
    }
    while (bad - good > steps.Length) {
        const double length = 0.5 * (good + bad);
        (fits(sign * length) ? good : bad) = length;
    }
    return sign * good;
}

bool Asked(int type, double length)
{
    return (type == 1 || type == 2) && IsDifferentValue(length, 0.0);
}

} // namespace

TLeadWalls::TLeadWalls(const TListaDiCurve& chains)
    : m_Chains([&chains] {
          std::vector<const TACurva*> all;
          all.reserve(chains.Items.size());
          for (const auto& chain : chains.Items)
              all.push_back(chain.get());
          return all;
      }()),
      m_Grid([this] {
          std::vector<TGridBox> boxes;
          boxes.reserve(m_Chains.size());
          for (const TACurva* chain : m_Chains) {
              bool any = false;
              TGridBox box;
              ForEachPiece(*chain, [&](const TPiece& piece) {
                  const TGridBox b = BoxOf(piece);
                  box = any ? TGridBox{std::min(box.XLow, b.XLow), std::min(box.YLow, b.YLow),
                                       std::max(box.XHigh, b.XHigh), std::max(box.YHigh, b.YHigh)}
                            : b;
                  any = true;
              });
              // A chain without a point is near nothing: its box meets none.
              const double none = std::numeric_limits<double>::quiet_NaN();
              boxes.push_back(any ? box : TGridBox{none, none, none, none});
          }
          return boxes;
      }())
{
}

void TLeadWalls::Near(const TVector2D& p, double reach, const TACurva* leftOut,
                      std::vector<const TACurva*>& found) const
{
    found.clear();
    std::vector<size_t> indices;
    m_Grid.Meeting(TGridBox{p.X, p.Y, p.X, p.Y}.Widened(Widening(reach)), indices);
    for (const size_t i : indices)
        if (m_Chains[i] != leftOut)
            found.push_back(m_Chains[i]);
}

TLeadFit FitLeads(const TACurva& pass, const TLeadInOutParams& params, const TACurva& ownChain,
                  const TLeadWalls& walls, double clearance)
{
    TLeadFit fit{params.LeadInLength, params.LeadOutLength};
    const bool fitted = params.Side != 0 && pass.Count() >= 2 && clearance > 0.0;
    const TLeadSteps steps = LeadSteps();
    const double digit = PostInfo().LastDigit();
    for (const bool in : {true, false}) {
        const int type = in ? params.LeadInType : params.LeadOutType;
        double& length = in ? fit.LeadInLength : fit.LeadOutLength;
        if (!Asked(type, length))
            continue;
        if (fitted) {
            // An arc lead lies within twice its length of the joint, a line
            // lead within its length.
            const TVector2D joint = (in ? pass.Vertices.front() : pass.Vertices.back()).EndPoint;
            const TWalls near(joint, 2.0 * std::fabs(length) + clearance, ownChain, walls, clearance);
            length = FitLength(pass, params, in, length, near, steps);
        }
        // Shorter than the last digit written, a lead goes nowhere as
        // written (an arc reads as a full circle): none is made.
        if (std::fabs(length) < digit)
            length = 0.0;
    }
    return fit;
}
