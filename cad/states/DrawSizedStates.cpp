/*
 * Carries out the one-click-per-control-point drawing state. Every entry point re-reads and checks
 * the parameter through SizedParam, so a bad parameter throws wherever it is first touched. The
 * parameter's CurrentIndex is the state shared by all steps: it counts the points already taken
 * and selects the point that follows the cursor, and TakePoint squares against the point just
 * before it. m_EndTyped freezes a line's end point after a typed value until the next click.
 */
#include "cad/states/DrawSizedStates.h"

#include "cad/panel/InfoEditModel.h"
#include "cad/program/QV_00CADProg.h"
#include "core/model/CADSysException.h"
#include "core/entities/Line2D.h"
#include "core/entities/Primitive2D.h"
#include "core/entities/Punto2D.h"

namespace {

constexpr std::string_view ParamCheckName = "TQV2D_DrawSizedPrimitiveParam";
// Prompt slot "474".
constexpr size_t PromptSlot = 4;

} // namespace

TQV_40DrawSizedPrimitive::TQV_40DrawSizedPrimitive(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawingState(prg, std::move(param), true)
{
    // Called only for its check, so a wrong parameter throws at construction rather than at the
    // first event.
    SizedParam();
    SetPromptSlot(PromptSlot);
}

TQV_40DrawSizedPrimitiveParam& TQV_40DrawSizedPrimitive::SizedParam() const
{
    auto& param = CheckParam<TQV_40DrawSizedPrimitiveParam>(ParamCheckName);
    // A prototype with no control points is refused too: with PointCount 0 the first click would
    // finish the entity without setting any point.
    if (!param.Primitive() || param.PointCount == 0)
        throw ECADSysException(InvalidParamMessage(ParamCheckName));
    return param;
}

TPoint2D TQV_40DrawSizedPrimitive::TakePoint(TPoint2D& s) const
{
    const auto& param = SizedParam();
    // CurrentIndex selects the point that ortho squares against (index - 1); at index 0 nothing is
    // squared.
    return TakeEntityPoint(*param.Primitive(), param.CurrentIndex, param.OrthoAllowed, s);
}

void TQV_40DrawSizedPrimitive::Finish(TCADStateClass& nextState)
{
    TQV_40DrawSizedPrimitiveParam& param = SizedParam();
    // PrimitiveSlot is the owning slot: AddToDocument takes the entity from it and puts it back
    // should the document refuse it.
    FinishEntity(param, param.PrimitiveSlot(), nextState);
}

TQV_40DrawSizedPrimitive::~TQV_40DrawSizedPrimitive()
{
    // The row is closed whenever a panel exists, whether or not this state opened it.
    if (TInfoEditModel* panel = InfoEditPanel())
        panel->CloseEndPointEntry();
}

void TQV_40DrawSizedPrimitive::TakeTypedEndPoint()
{
    TQV_40DrawSizedPrimitiveParam& param = SizedParam();
    TPrimitive2D& entity = *param.Primitive();
    const TInfoEditModel* panel = InfoEditPanel();
    // Only a line whose start point is fixed (CurrentIndex 1) takes a typed end; any other case,
    // or no panel, leaves the drawing unchanged.
    if (param.CurrentIndex != 1 || !dynamic_cast<TLine2D*>(&entity) || !panel)
        return;
    const std::optional<TPoint2D> end = panel->TypedEndPoint();
    if (!end)
        return;
    // The typed point is neither snapped nor squared; it is only mapped into the entity's own
    // coordinates, as clicked points are.
    entity.Points().SetPoint(1, entity.InverseTransformPoint(*end));
    m_EndTyped = true;
    // Restores the prompt, which NoSizeText may have replaced after a refused click.
    SetPromptSlot(PromptSlot);
    ShowDrag(entity);
}

bool TQV_40DrawSizedPrimitive::HandleEvent(const TCADEvent& event, TCADStateClass& nextState)
{
    TQV_40DrawSizedPrimitiveParam& param = SizedParam();
    TPrimitive2D& entity = *param.Primitive();
    TPointsSet2D& points = entity.Points();
    const int n = param.PointCount;

    if (event.Kind == TCADEventKind::MouseMove) {
        const int k = param.CurrentIndex;
        // Nothing follows before the first click, except a point entity, nor after the last point.
        // For example, a line (n = 2) after its first click has k = 1, so point 1 tracks the
        // cursor.
        if ((k > 0 || dynamic_cast<TPunto2D*>(&entity)) && k < n && !m_EndTyped) {
            TPoint2D s;
            points.SetPoint(k, TakePoint(s));
            ShowDrag(entity);
        }
        return false;
    }
    if (event.IsMouseDown(TCADButton::Left)) {
        TPoint2D s;
        const TPoint2D q = TakePoint(s);
        NoteClick(s);
        int k = param.CurrentIndex;
        // The first click puts every control point at q, so the entity starts with no size: a
        // circle's centre and radius point coincide until the next point moves.
        if (k > 0)
            points.SetPoint(k, q);
        else
            for (int i = 0; i < n; ++i)
                points.SetPoint(i, q);
        m_EndTyped = false;
        // Only the click for the last point checks the size, and CurrentIndex stays put, so the
        // same point is asked for again. For a line, the first click has k + 1 = 1 < 2 and is not
        // checked; the second click has k + 1 = 2 and is checked.
        if (k + 1 >= n && HasNoSize(entity)) {
            // The point is asked for again.
            SetPrompt(NoSizeText(entity));
            ShowDrag(entity);
            return false;
        }
        param.CurrentIndex = static_cast<uint16_t>(++k);
        if (k >= n) {
            Finish(nextState);
            return true;
        }
        // The next point starts at the click just taken, so the drag shows no stale position
        // before the next move.
        points.SetPoint(k, q);
        ShowDrag(entity);
        // Opens the End point row at the same moment that TakeTypedEndPoint starts accepting a
        // value (line, index 1).
        if (k == 1 && dynamic_cast<TLine2D*>(&entity))
            if (TInfoEditModel* panel = InfoEditPanel())
                panel->OpenEndPointEntry();
        return false;
    }
    if (event.IsUser(TCADUserEvent::PointTyped)) {
        TakeTypedEndPoint();
        return false;
    }
    if (event.IsUser(TCADUserEvent::Accept)) {
        // Before the first click the entity is only the prototype.
        if (param.CurrentIndex == 0)
            return false;
        // The following point stands where the cursor last moved it, or at the typed end, so a
        // zero size is still possible here.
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
