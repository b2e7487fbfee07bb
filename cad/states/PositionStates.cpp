/*
 * Carries out the states that place objects built elsewhere, plus container explosion.
 * PositionObject moves its object so the ReferencePoint follows the snapped cursor, then adds it
 * at the click through FinishEntity. PosizionaContainer drags a preview the same way and writes
 * the coordinates to the parameter's field callbacks. On a click it discards the preview and fires
 * the apply callbacks. ExplodeContainer does all its work in its constructor and always makes the
 * idle state the next one.
 */
#include "cad/states/PositionStates.h"

#include "cad/edit/BreakIDs.h"
#include "cad/edit/ExplodeContainer.h"
#include "cad/program/QV_00CADProg.h"
#include "core/entities/Arco2D.h"
#include "core/model/CADSysException.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Container2D.h"
#include "core/geometry/Geometry.h"
#include "core/entities/Line2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "core/model/QV_01Cmp2D.h"

namespace {

constexpr std::string_view ObjectCheckName = "TQV_40PositionObject";
constexpr std::string_view ContainerCheckName = "TQV_40PosizionaContainer";
// Prompt slot "473".
constexpr size_t PromptSlot = 3;

// Each callback in TPositionFields is optional: an empty std::function is skipped by these
// helpers.
void Call(const std::function<void()>& f)
{
    if (f)
        f();
}

void Call(const std::function<void(const std::string&)>& f, const std::string& text)
{
    if (f)
        f(text);
}

} // namespace

TPoint2D ReferencePoint(const TObject2D& object)
{
    const auto* primitive = dynamic_cast<const TPrimitive2D*>(&object);
    const bool byFirstPoint = dynamic_cast<const TLine2D*>(&object) || dynamic_cast<const TCerchio2D*>(&object) ||
                              dynamic_cast<const TArco2D*>(&object);
    // Lines, circles and arcs are anchored at control point 0, mapped through the model transform
    // into drawing coordinates.
    if (primitive && byFirstPoint && primitive->Points().Count() > 0)
        return CartesianPoint2D(object.GetModelTransform().TransformPoint2D(primitive->Points().Get(0)));
    // Other objects anchor at the FirstEdge corner of their box after NormalizeRect2D.
    const TPoint2D corner = CartesianPoint2D(NormalizeRect2D(object.Box()).FirstEdge);
    if (const auto* container = dynamic_cast<const TContainer2D*>(&object)) {
        // A container's corner is shifted by minus its base point: corner (10,20) with base (4,5)
        // gives (6,15).
        const TPoint2D base = CartesianPoint2D(container->BasePoint());
        return Point2D(corner.X - base.X, corner.Y - base.Y);
    }
    return corner;
}

// --- Position an object ---------------------------------------------------------------

TQV_40PositionObject::TQV_40PositionObject(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawingState(prg, std::move(param), true)
{
    // Called only for its check, so a wrong parameter throws at construction.
    PositionParam();
    SetPromptSlot(PromptSlot);
}

TQV_40PositionObjectParam& TQV_40PositionObject::PositionParam() const
{
    auto& param = CheckParam<TQV_40PositionObjectParam>(ObjectCheckName);
    if (!param.Object())
        throw ECADSysException(InvalidParamMessage(ObjectCheckName));
    return param;
}

bool TQV_40PositionObject::HandleEvent(const TCADEvent& event, TCADStateClass& nextState)
{
    TQV_40PositionObjectParam& param = PositionParam();
    TObject2D& object = *param.Object();

    if (event.Kind == TCADEventKind::MouseMove) {
        TranslateObject(object, SnappedPoint(), ReferencePoint(object));
        ShowDrag(object);
        return false;
    }
    if (event.Kind == TCADEventKind::Repaint) {
        if (object.HasTransform())
            ShowDrag(object);
        return false;
    }
    if (event.IsMouseDown(TCADButton::Left)) {
        // A line or circle of the values typed on the panel may have no
        // length or radius: it is not placed, the command waits for values.
        if (HasNoSize(object)) {
            // The text differs from NoSizeText: here the size came from typed values, not from
            // clicks.
            SetPrompt(LangText(LangKeys::String::NoSizeTyped));
            return false;
        }
        // Placed at the clicked point: a typed point comes without a move.
        TranslateObject(object, SnappedPoint(), ReferencePoint(object));
        // The object is taken from ObjectSlot, so the state that built it no longer owns it once
        // it is added.
        FinishEntity(param, param.ObjectSlot(), nextState);
        return true;
    }
    if (event.IsUser(TCADUserEvent::Cancel)) {
        CancelDrawing(nextState);
        return true;
    }
    return false;
}

// --- Position a label's text ------------------------------------------------------------

TQV_40PosizionaContainer::TQV_40PosizionaContainer(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass&)
    : TQV_40DrawingState(prg, std::move(param), true)
{
    ContainerParam();
    SetPromptSlot(PromptSlot);
}

TQV_40PositionContainerParam& TQV_40PosizionaContainer::ContainerParam() const
{
    auto& param = CheckParam<TQV_40PositionContainerParam>(ContainerCheckName);
    if (!param.Object())
        throw ECADSysException(InvalidParamMessage(ContainerCheckName));
    return param;
}

void TQV_40PosizionaContainer::Follow(TObject2D& object)
{
    // The Cartesian form is used, so the fields receive plain X and Y values.
    const TPoint2D s = CartesianPoint2D(SnappedPoint());
    TranslateObject(object, s, ReferencePoint(object));
    ShowDrag(object);
    // The reference point is now at s.
    const TPositionFields& fields = ContainerParam().Fields;
    // Each setter is optional; a missing one leaves its field as it was.
    Call(fields.SetXText, FormatCoord(s.X));
    Call(fields.SetYText, FormatCoord(s.Y));
}

bool TQV_40PosizionaContainer::HandleEvent(const TCADEvent& event, TCADStateClass& nextState)
{
    TQV_40PositionContainerParam& param = ContainerParam();
    TObject2D& object = *param.Object();

    if (event.Kind == TCADEventKind::MouseMove) {
        Follow(object);
        return false;
    }
    if (event.Kind == TCADEventKind::Repaint) {
        if (object.HasTransform())
            ShowDrag(object);
        return false;
    }
    if (event.IsMouseDown(TCADButton::Left)) {
        Follow(object);
        // With an after-state, the object is handed on and none of the field callbacks run.
        if (HandOnToAfterState(param, nextState))
            return true;
        {
            // The lock spans dropping the preview and running the callbacks.
            TCADLockSection lock(Program());
            // The drag is hidden before the preview is freed, so the overlay holds no dangling
            // pointer.
            ClearDrag();
            param.TakeObject().reset(); // only a preview
            // The callbacks are called from a copy, so they run as they stood even if a callback
            // alters the parameter's Fields.
            const TPositionFields fields = param.Fields;
            Call(fields.XChanged);
            Call(fields.YChanged);
            Call(fields.ApplyClick);
            // Cleared again after the callbacks, so the overlay is idle when the state ends,
            // whatever they showed.
            ClearDrag();
        }
        // ReturnToIdle frees the parameter.
        ReturnToIdle(nextState);
        return true;
    }
    if (event.IsUser(TCADUserEvent::Cancel)) {
        CancelDrawing(nextState);
        return true;
    }
    return false;
}

// --- Explode the placed container ----------------------------------------------------------

TQV_40ExplodeContainer::TQV_40ExplodeContainer(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_40DrawingState(prg, std::move(param), false)
{
    ClearDrag();
    auto* position = dynamic_cast<TQV_40PositionObjectParam*>(Param());
    auto* container = dynamic_cast<TContainer2D*>(Param() ? Param()->UserObject() : nullptr);
    // The explosion runs only when the position parameter's object is the same container that is
    // stored as the user object; otherwise nothing changes.
    if (position && container && position->Object() == container) {
        // Without a document this throws before the parameter is touched, so the container stays
        // with it.
        TQV_01Cmp2D& document = Document();
        // The user object is cleared before the container is taken, so the parameter keeps no
        // second pointer to it.
        Param()->SetUserObject(nullptr);
        std::unique_ptr<TObject2D> object = position->TakeObject();
        // The static_cast holds because the check above proved that this object is the
        // TContainer2D.
        std::unique_ptr<TContainer2D> owned(static_cast<TContainer2D*>(object.release()));
        try {
            ExplodeContainerToDocument(document, std::move(owned));
        } catch (...) {
            // The children added before the error stay in the drawing, and
            // so does the step that takes them out again.
            const std::vector<int32_t> added = BreakIDs();
            RecordNewObjects(added);
            throw;
        }
        // The ids of the children added become one new-objects undo step.
        const std::vector<int32_t> added = BreakIDs();
        RecordNewObjects(added);
    }
    // The next state is idle whether or not anything was exploded.
    nextState = Program().IdleClass();
}
