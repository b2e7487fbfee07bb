/*
 * State handlers that draw arcs and elliptical arcs from mouse clicks. The four-click state serves
 * both the arc by centre and the elliptical arc: each subclass supplies its entity, click counter,
 * angle reset and finish. HandleEvent then writes control point k for each click and drags points
 * 1 to 3 after the cursor. The three-point arc keeps its clicks in m_Points, recomputes centre and
 * radius on each click and move, and finishes at the third click. Every accessor fetches the
 * parameter through CheckParam and throws when its entity is null.
 */
#include "cad/states/DrawArcStates.h"

#include "cad/program/QV_00CADProg.h"
#include "core/geometry/ArcFrom3Points.h"
#include "core/entities/Arco2D.h"
#include "core/model/CADSysException.h"
#include "core/entities/Ellipse2D.h"
#include "core/entities/EllipseOpen2D.h"
#include "core/geometry/Geometry.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/model/UserNotifier.h"

namespace {

// Names handed to CheckParam and to InvalidParamMessage; each state checks its parameter under its
// own name.
constexpr std::string_view ArcCheckName = "TQV2D_DrawArcoPrimitive";
constexpr std::string_view EllipseCheckName = "TQV_40DEOPP";
constexpr std::string_view Arc3PtCheckName = "TQV_40DrawArco3Pt";
// Prompt slots: "475" centre, "482" box, "476" angles, "474" points.
constexpr size_t PromptCentre = 5;
constexpr size_t PromptBox = 7;
constexpr size_t PromptAngles = 6;
constexpr size_t PromptPoints = 4;

// The clicks after which the entity is complete, and after which it has
// enough to be added on accept (the centre and radius point, or the box).
constexpr int FourPointClicks = 4;
constexpr int FourPointLeast = 2;
constexpr int ThreePointClicks = 3;

// Control points 2 and 3 of an arc or elliptical arc to the point of angle
// 0 of the curve that control points 0 and 1 define. Done here rather than
// through SetStartAngle (0) and SetEndAngle (0), which leave the points
// alone whenever the angle fields already read 0, wherever the points are.
void PlaceBothAnglePoints(TPrimitive2D& curve, const TPoint2D& p)
{
    curve.Points().SetPoint(2, p);
    curve.Points().SetPoint(3, p);
}

TVector2D XY(const TPoint2D& p) { return TVector2D{p.X, p.Y}; }

} // namespace

// --- Four clicks ------------------------------------------------------------------

TQV_40DrawFourPointState::TQV_40DrawFourPointState(TQV_00CADProg& prg, TCADStateParam param)
    : TQV_40DrawingState(prg, std::move(param), true)
{
}

bool TQV_40DrawFourPointState::HandleEvent(const TCADEvent& event, TCADStateClass& nextState)
{
    TPrimitive2D& entity = Entity();
    uint16_t& k = CurrentIndex();

    if (event.Kind == TCADEventKind::MouseMove) {
        // Point 0 is fixed by the first click, so only points 1 to 3 follow the cursor, converted
        // into the entity's own coordinates.
        if (k > 0 && k < FourPointClicks) {
            entity.Points().SetPoint(k, entity.InverseTransformPoint(SnappedPoint()));
            ShowDrag(entity);
        }
        return false;
    }
    if (event.Kind == TCADEventKind::Repaint) {
        ShowDrag(entity);
        return false;
    }
    if (event.IsMouseDown(TCADButton::Left)) {
        const TPoint2D s = SnappedPoint();
        // q is in the entity's coordinates for its control points, while the snapped point s is
        // what NoteClick records.
        const TPoint2D q = entity.InverseTransformPoint(s);
        NoteClick(s);
        if (k < FourPointClicks)
            entity.Points().SetPoint(k, q);
        // This is the second click (k is 1). If it leaves no radius or a flat box, k is not
        // advanced, so the next click replaces point 1 again.
        if (k + 1 == FourPointLeast && HasNoSize(entity)) {
            // No radius, or a flat box: the point is asked for again.
            SetPrompt(NoSizeText(entity));
            ShowDrag(entity);
            return false;
        }
        ++k;
        if (k >= FourPointClicks) {
            Finish(nextState);
            return true;
        }
        // ResetAngles puts points 2 and 3 at angle 0, and the SetPoint below then moves point 2 to
        // the click. Point 3 keeps angle 0 until later moves and clicks place it.
        if (k == 2) {
            ResetAngles();
            SetPromptSlot(PromptAngles);
        }
        // The next point starts at the click just made, so the preview does not jump before the
        // mouse moves.
        entity.Points().SetPoint(k, q);
        ShowDrag(entity);
        return false;
    }
    if (event.IsUser(TCADUserEvent::Accept)) {
        // Accept before the radius point or the second box corner does nothing and keeps the state
        // open.
        if (k < FourPointLeast)
            return false;
        // Accepting a shape of no size reprompts instead of finishing.
        if (HasNoSize(entity)) {
            SetPrompt(NoSizeText(entity));
            return false;
        }
        Finish(nextState);
        return true;
    }
    if (event.IsUser(TCADUserEvent::Cancel)) {
        CancelDrawing(nextState);
        return true;
    }
    return false;
}

// --- Arc by centre, radius point, start and end ---------------------------------------

TQV_40DrawArcoPrimitive::TQV_40DrawArcoPrimitive(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawFourPointState(prg, std::move(param))
{
    // Fetching the parameter here makes a missing or wrong parameter throw when the state is
    // built, not at its first event.
    ArcParam();
    SetPromptSlot(PromptCentre);
}

TQV_40DrawArcoPrimitiveParam& TQV_40DrawArcoPrimitive::ArcParam() const
{
    auto& param = CheckParam<TQV_40DrawArcoPrimitiveParam>(ArcCheckName);
    if (!param.Arc())
        throw ECADSysException(InvalidParamMessage(ArcCheckName));
    return param;
}

TPrimitive2D& TQV_40DrawArcoPrimitive::Entity() const { return *ArcParam().Arc(); }

uint16_t& TQV_40DrawArcoPrimitive::CurrentIndex() const { return ArcParam().CurrentIndex; }

void TQV_40DrawArcoPrimitive::ResetAngles()
{
    TArco2D& arc = *ArcParam().Arc();
    const TPoint2D c = CartesianPoint2D(arc.Points().Get(0));
    // Example: centre (0,0) and radius point (3,4) give r = 5, so both angle points go to (5,0).
    const double r = DistanceXY(c, CartesianPoint2D(arc.Points().Get(1)));
    PlaceBothAnglePoints(arc, Point2D(c.X + r, c.Y));
}

void TQV_40DrawArcoPrimitive::Finish(TCADStateClass& nextState)
{
    TQV_40DrawArcoPrimitiveParam& param = ArcParam();
    FinishEntity(param, param.ArcSlot(), nextState);
}

// --- Elliptical arc -----------------------------------------------------------------

TQV_40DrawEOPrimitive::TQV_40DrawEOPrimitive(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawFourPointState(prg, std::move(param))
{
    EllipseParam();
    SetPromptSlot(PromptBox);
}

TQV_40DrawEOPrimitiveParam& TQV_40DrawEOPrimitive::EllipseParam() const
{
    auto& param = CheckParam<TQV_40DrawEOPrimitiveParam>(EllipseCheckName);
    if (!param.Ellipse())
        throw ECADSysException(InvalidParamMessage(EllipseCheckName));
    return param;
}

TPrimitive2D& TQV_40DrawEOPrimitive::Entity() const { return *EllipseParam().Ellipse(); }

uint16_t& TQV_40DrawEOPrimitive::CurrentIndex() const { return EllipseParam().CurrentIndex; }

void TQV_40DrawEOPrimitive::ResetAngles()
{
    TEllipseOpen2D& ellipse = *EllipseParam().Ellipse();
    // The first two control points are the box corners. Angle 0 lies at the centre moved by A
    // along X.
    const TEllipseAxes e = EllipseAxesFromBox(ellipse.Points().Get(0), ellipse.Points().Get(1));
    PlaceBothAnglePoints(ellipse, Point2D(e.CX + e.A, e.CY));
}

void TQV_40DrawEOPrimitive::Finish(TCADStateClass& nextState)
{
    TQV_40DrawEOPrimitiveParam& param = EllipseParam();
    FinishEntity(param, param.EllipseSlot(), nextState);
}

// --- Arc or circle through three points --------------------------------------------------

TQV_40DrawArco3Pt::TQV_40DrawArco3Pt(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawingState(prg, std::move(param), true)
{
    ArcParam();
    SetPromptSlot(PromptPoints);
}

TQV_40DrawArcoPrimitiveParam& TQV_40DrawArco3Pt::ArcParam() const
{
    auto& param = CheckParam<TQV_40DrawArcoPrimitiveParam>(Arc3PtCheckName);
    if (!param.Arc())
        throw ECADSysException(InvalidParamMessage(Arc3PtCheckName));
    return param;
}

void TQV_40DrawArco3Pt::ComputeCircle()
{
    TArco2D& arc = *ArcParam().Arc();
    // Aligned points have no circle: both calls then leave the arc alone.
    SetArcCenterFrom3Points(arc, m_Points[0], m_Points[1], m_Points[2], m_Centre);
    SetArcRadiusFrom3Points(arc, m_Points[0], m_Points[1], m_Points[2]);
}

void TQV_40DrawArco3Pt::SetAngles()
{
    TQV_40DrawArcoPrimitiveParam& param = ArcParam();
    TArco2D& arc = *param.Arc();
    // Without ArcFlag, start and end both go to the angle-0 point on the radius, as in
    // ResetAngles.
    if (param.ArcFlag) {
        SetArcAnglesFrom3Points(arc, m_Points[0], m_Points[1], m_Points[2], m_Centre);
        return;
    }
    const TPoint2D c = CartesianPoint2D(arc.Points().Get(0));
    const double r = DistanceXY(c, CartesianPoint2D(arc.Points().Get(1)));
    PlaceBothAnglePoints(arc, Point2D(c.X + r, c.Y));
}

void TQV_40DrawArco3Pt::Finish(TCADStateClass& nextState)
{
    TQV_40DrawArcoPrimitiveParam& param = ArcParam();
    FinishEntity(param, param.ArcSlot(), nextState);
}

bool TQV_40DrawArco3Pt::HandleEvent(const TCADEvent& event, TCADStateClass& nextState)
{
    TQV_40DrawArcoPrimitiveParam& param = ArcParam();
    TArco2D& arc = *param.Arc();
    uint16_t& k = param.CurrentIndex;

    if (event.IsMouseDown(TCADButton::Left)) {
        // Clicks after the third are ignored; the state has already finished at that click.
        if (k >= ThreePointClicks)
            return false;
        const TPoint2D s = SnappedPoint();
        const TPoint2D q = arc.InverseTransformPoint(s);
        NoteClick(s);
        // The click is kept in the arc's coordinates, in the slot k that the moves were dragging.
        m_Points[k] = q;
        ++k;
        if (k < ThreePointClicks) {
            ComputeCircle();
            ShowDrag(arc);
            return false;
        }
        // Three aligned clicks have no circle: a warning is shown and the drawing is cancelled, so
        // nothing is added.
        if (ArePointsAligned(XY(m_Points[0]), XY(m_Points[1]), XY(m_Points[2]))) {
            UserNotifier().ShowMessage(EMessageKind::Warning, LangText(LangKeys::String::ArcPointsAligned),
                                       LangText(LangKeys::String::ErrorCaption));
            CancelDrawing(nextState);
            return true;
        }
        // The circle through the clicked points, not through the last
        // cursor position: a typed third point comes without a move.
        ComputeCircle();
        SetAngles();
        Finish(nextState);
        return true;
    }
    if (event.Kind == TCADEventKind::MouseMove) {
        // Before the first click there is no point to drag; after the third, the arc is already
        // finished.
        if (k == 0 || k >= ThreePointClicks)
            return false;
        const TPoint2D q = arc.InverseTransformPoint(SnappedPoint());
        // A cursor in line with the first two points leaves the preview at its last circle instead
        // of recomputing.
        if (k == 2 && ArePointsAligned(XY(m_Points[0]), XY(m_Points[1]), XY(q)))
            return false;
        m_Points[k] = q;
        ComputeCircle();
        SetAngles();
        ShowDrag(arc);
        return false;
    }
    // Cancel ends the drawing from any click count.
    if (event.IsUser(TCADUserEvent::Cancel)) {
        CancelDrawing(nextState);
        return true;
    }
    // Accept is ignored: the arc is complete, and added, at its third click.
    return false;
}
