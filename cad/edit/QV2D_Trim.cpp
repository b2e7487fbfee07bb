/*
 * Trims two picked entities back to the point where they meet, keeping the part of each that lies
 * on the side of its pick. TrimPair sorts the pair by edit kind into one of nine routines. Each
 * circle is first replaced by a closed arc, so every case with a curve ends in TrimLineArc or
 * TrimArcArc. A routine finds the crossing, choosing the candidate nearest a pick for curves,
 * records one undo step naming both entities, and then rewrites their ends. Lines go through
 * TrimLineEnd; arcs go through TrimArcTo, which puts the point on the arc's circle and moves one
 * end with TrimArcEnd. The TQV2D_Trim state runs TrimPair on the two-object selection that
 * StartTrimCommand starts.
 */
#include "cad/edit/QV2D_Trim.h"

#include "cad/edit/EntityEdits.h"
#include "cad/panel/InfoEditModel.h"
#include "cad/program/QV_00CADProg.h"
#include "cad/states/QV_50SelectObjects.h"
#include "core/geometry/ArcIntersections.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/geometry/Geometry.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/UserNotifier.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

TVector2D XY(const TPoint2D& p) { return TVector2D{p.X, p.Y}; }

// The arc rewritten as the counter-clockwise arc from s to e.
void SetArcEnds(TArco2D& arc, const TVector2D& centre, const TVector2D& s, const TVector2D& e)
{
    SetArcInDrawing(arc, centre, s, AngleOf2Points(centre, s), AngleOf2Points(centre, e));
}

// x moved along its ray from the centre onto the arc's own circle: a touch
// accepted by the tolerance lies up to that far off it, and the arc's new
// end must keep its radius.
TVector2D OnCircle(const TArcInfo2D& info, const TVector2D& x)
{
    const TVector2D v = SubtractVectors2D(x, info.Centre);
    const double length = std::hypot(v.X, v.Y);
    // A point exactly at the centre has no ray, so it is returned as it is instead of dividing by
    // zero.
    if (length == 0.0)
        return x;
    // Example: centre (0,0), radius 5, x = (3, 4.01). The length is about 5.008, so v is scaled by
    // 5/5.008 ≈ 0.9984 and x lands back on the circle.
    return AddVectors2D(info.Centre, ScaleVector2D(v, info.Radius / length));
}

// The arc cut or moved to x on the side of its pick. A closed arc (a
// circle's stand-in) cut at its own angle-0 point stays a full turn from
// there, rather than a sliver between two rounding-apart angles.
void TrimArcTo(TArco2D& arc, const TArcInfo2D& info, const TVector2D& pick, const TVector2D& x)
{
    const TVector2D onCircle = OnCircle(info, x);
    TVector2D s = info.StartPoint;
    TVector2D e = info.EndPoint;
    // A closed arc needs both a sweep above half a turn and matching ends; the sweep test keeps a
    // tiny arc whose ends fall within tolerance from being taken for a full turn.
    const bool closed = info.Sweep > kTwoPi / 2.0 && IsSameVector2D(s, e);
    // s and e are copies, so the arc entity changes only in SetArcEnds below.
    TrimArcEnd(s, e, info.Centre, pick, onCircle);
    if (closed && IsSameVector2D(s, e))
        e = s;
    SetArcEnds(arc, info.Centre, s, e);
}

} // namespace

// p1 and p2 are the caller's local copies; the caller writes them back with SetLineEnds
// afterwards.
void TrimLineEnd(TVector2D& p1, TVector2D& p2, const TVector2D& x, const TVector2D& pick)
{
    // The same rule as the fillet's.
    FilletLineEnd(p1, p2, x, pick);
}

// One end of the counter-clockwise arc s→e moves to x so that the part holding the pick survives.
// f, the arc point nearest the pick, takes the pick's place. An x that equals an end only snaps
// that end. Otherwise, when f lies between s and x, the piece s→x is kept and e moves; if not, x→e
// is kept and s moves.
void TrimArcEnd(TVector2D& s, TVector2D& e, const TVector2D& centre, const TVector2D& pick, const TVector2D& x)
{
    const TVector2D f = ClosestPointOnArc(centre, s, e, pick);
    if (IsSameVector2D(x, s))
        s = x;
    else if (IsSameVector2D(x, e))
        e = x;
    else if (IsOnRightSide(s, x, f, 1)) // f on the arc between s and x
        e = x;
    else
        s = x;
}

void TrimLineLine(TQV_01Cmp2D&, TLine2D& l1, TLine2D& l2, const TPickPair& picks)
{
    TVector2D p1, p2, p3, p4;
    if (!EntityPoints01(l1, p1, p2) || !EntityPoints01(l2, p3, p4))
        return;
    double a1, b1, c1, a2, b2, c2;
    LineCoefficients(p1, p2, a1, b1, c1);
    LineCoefficients(p3, p4, a2, b2, c2);
    // Parallel or coincident lines are caught by an exact cross-product test; nothing changes and
    // no undo step is recorded.
    if (a2 * b1 == a1 * b2)
        return; // parallel
    const double det = a1 * b2 - a2 * b1;
    // Cramer's rule for a1·x + b1·y + c1 = 0 and a2·x + b2·y + c2 = 0. Example: the line x = 0 (1,
    // 0, 0) and the line y = 2 (0, 1, −2) give det = 1 and x = (0, 2).
    const TVector2D x{(b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det};
    // Each line is cut on the side of its own pick: picks[0] belongs to l1 and picks[1] to l2.
    TrimLineEnd(p1, p2, x, XY(picks[0]));
    TrimLineEnd(p3, p4, x, XY(picks[1]));
    // Recorded after all the computing and before either entity is rewritten; every early return
    // above leaves no step.
    RecordEditStep(TUndoKind::TrimLines, {l1.ID(), l2.ID()});
    SetLineEnds(l1, p1, p2);
    SetLineEnds(l2, p3, p4);
}

void TrimLineArc(TQV_01Cmp2D&, TLine2D& line, TArco2D& arc, const TPickPair& picks)
{
    TVector2D p1, p2;
    if (!EntityPoints01(line, p1, p2))
        return;
    // Read before the arc changes, because TrimArcTo works from these old ends and this centre.
    const TArcInfo2D info = arc.GetArcInfo();
    std::vector<TVector2D> candidates;
    IntersectLineArc(line, arc, candidates);
    // A line that misses the arc leaves both entities untouched and records no undo step.
    if (candidates.empty())
        return;
    // When there are two crossings, the one nearest the arc's pick (picks[1]) is used, and the
    // line is cut at that same point.
    const TVector2D x = candidates[static_cast<size_t>(NearestCandidate(candidates, XY(picks[1])))];
    RecordEditStep(TUndoKind::TrimLineArc, {line.ID(), arc.ID()});
    TrimLineEnd(p1, p2, x, XY(picks[0]));
    SetLineEnds(line, p1, p2);
    TrimArcTo(arc, info, XY(picks[1]), x);
}

void TrimArcLine(TQV_01Cmp2D& document, TArco2D& arc, TLine2D& line, const TPickPair& picks)
{
    // The picks are swapped so that each still goes with its own entity in TrimLineArc's argument
    // order.
    TrimLineArc(document, line, arc, TPickPair{picks[1], picks[0]});
}

void TrimArcArc(TQV_01Cmp2D&, TArco2D& a1, TArco2D& a2, const TPickPair& picks)
{
    const TArcInfo2D i1 = a1.GetArcInfo();
    const TArcInfo2D i2 = a2.GetArcInfo();
    // Only points on both arcs count, and none that is an end point of
    // either: arcs that merely touch at their ends are left alone. A
    // circle's closed arc has no ends, so it meets at its angle-0 point too.
    std::vector<TVector2D> candidates;
    IntersectCircles(i1, i2, true, candidates);
    if (candidates.empty())
        return;
    // The crossing nearest the first arc's pick wins, and both arcs are cut at that one point.
    const TVector2D x = candidates[static_cast<size_t>(NearestCandidate(candidates, XY(picks[0])))];
    RecordEditStep(TUndoKind::TrimArcs, {a1.ID(), a2.ID()});
    TrimArcTo(a1, i1, XY(picks[0]), x);
    TrimArcTo(a2, i2, XY(picks[1]), x);
}

void TrimLineCircle(TQV_01Cmp2D& document, TLine2D& line, TCerchio2D& circle, const TPickPair& picks)
{
    // The circle becomes an arc first because trimming moves arc ends; the arc then takes the
    // circle's place in the call.
    TrimLineArc(document, line, ReplaceCircleByArc(document, circle), picks);
}

void TrimArcCircle(TQV_01Cmp2D& document, TArco2D& arc, TCerchio2D& circle, const TPickPair& picks)
{
    TrimArcArc(document, arc, ReplaceCircleByArc(document, circle), picks);
}

void TrimCircleLine(TQV_01Cmp2D& document, TCerchio2D& circle, TLine2D& line, const TPickPair& picks)
{
    TrimArcLine(document, ReplaceCircleByArc(document, circle), line, picks);
}

void TrimCircleArc(TQV_01Cmp2D& document, TCerchio2D& circle, TArco2D& arc, const TPickPair& picks)
{
    TrimArcArc(document, ReplaceCircleByArc(document, circle), arc, picks);
}

void TrimCircleCircle(TQV_01Cmp2D& document, TCerchio2D& c1, TCerchio2D& c2, const TPickPair& picks)
{
    TArco2D* a1 = nullptr;
    TArco2D* a2 = nullptr;
    ReplaceCirclesByArcs(document, c1, c2, a1, a2);
    // Both circles are replaced in one call, which hands the two arcs back through a1 and a2.
    TrimArcArc(document, *a1, *a2, picks);
}

bool TrimPair(TQV_01Cmp2D& document, TObject2D* first, TObject2D* second, const TPickPair& picks)
{
    const TEditKind k1 = EditKindOf(first);
    const TEditKind k2 = EditKindOf(second);
    // Returns false only for kinds that trim does not handle. true does not mean anything changed:
    // parallel lines or a missing crossing return quietly.
    if (k1 == TEditKind::Other || k2 == TEditKind::Other)
        return false;
    // Only the casts that match k1 and k2 are dereferenced below.
    auto* line1 = dynamic_cast<TLine2D*>(first);
    auto* line2 = dynamic_cast<TLine2D*>(second);
    auto* arc1 = dynamic_cast<TArco2D*>(first);
    auto* arc2 = dynamic_cast<TArco2D*>(second);
    auto* circle1 = dynamic_cast<TCerchio2D*>(first);
    auto* circle2 = dynamic_cast<TCerchio2D*>(second);
    switch (k1) {
    case TEditKind::Line:
        if (k2 == TEditKind::Line)
            TrimLineLine(document, *line1, *line2, picks);
        else if (k2 == TEditKind::Arc)
            TrimLineArc(document, *line1, *arc2, picks);
        else
            TrimLineCircle(document, *line1, *circle2, picks);
        break;
    case TEditKind::Arc:
        if (k2 == TEditKind::Line)
            TrimArcLine(document, *arc1, *line2, picks);
        else if (k2 == TEditKind::Arc)
            TrimArcArc(document, *arc1, *arc2, picks);
        else
            TrimArcCircle(document, *arc1, *circle2, picks);
        break;
    case TEditKind::Circle:
        if (k2 == TEditKind::Line)
            TrimCircleLine(document, *circle1, *line2, picks);
        else if (k2 == TEditKind::Arc)
            TrimCircleArc(document, *circle1, *arc2, picks);
        else
            TrimCircleCircle(document, *circle1, *circle2, picks);
        break;
    // Cannot be reached after the check above; it is listed so that every enumerator is covered.
    case TEditKind::Other:
        break;
    }
    return true;
}

TQV2D_Trim::TQV2D_Trim(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    // Only a selection parameter carries the pair to trim; with any other parameter the state goes
    // straight back to idle.
    if (auto* selection = dynamic_cast<TQV_50SelectObjectsParam*>(Param()))
        RunPairEdit(prg, ClassName, *selection, [](TQV_01Cmp2D& document, TObject2D* first, TObject2D* second) {
            return TrimPair(document, first, second, SelectionPickPoints);
        });
    // A one-shot state: after the edit, control returns to idle and the parameter is released.
    nextState = prg.IdleClass();
    ClearParam();
}

void StartTrimCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel())
        panel->SetCommandPage(InfoEditPage::Trim);
    // The selection's after-state is TQV2D_Trim, which runs once the two objects are chosen.
    auto param = std::make_unique<TQV_50SelectObjectsParam>(5, 0, nullptr, StateClassOf<TQV2D_Trim>());
    param->OnSelected = std::move(onSelected);
    prg.StartOperation(StateClassOf<TQV_50Seleziona2Ogg>(), std::move(param));
    prg.UsaSnap = false;
}
