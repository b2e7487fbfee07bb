/*
 * Provides what the drawing and positioning states share. TakeEntityPoint maps the snapped cursor
 * into an entity's own coordinates and squares it by ortho. m_Drag mirrors what the scene overlay
 * shows, so ClearDrag and ResumeHook keep the two in step. Adding runs FinishEntity, then
 * AddToDocument, then AddObjectLocked, then RecordNewObjects, and it hides the drag on success and
 * on failure alike. HasNoSize and NoSizeText are the size check and its prompt, used by the
 * drawing and the positioning states.
 */
#include "cad/states/DrawingState.h"

#include "cad/program/ObjectSnap.h"
#include "cad/scene/ProgramScene.h"
#include "cad/program/QV_00Prog.h"
#include "core/model/CADSysException.h"
#include "core/entities/Primitive2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/UndoRedo.h"
#include "core/model/ViewInterfaces.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Ellipse2D.h"
#include "core/entities/EllipseOpen2D.h"
#include "core/entities/Frame2D.h"
#include "core/entities/Line2D.h"
#include "core/geometry/Geometry.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"

namespace {

// Draws nothing: an entity drawn on it only writes its live read-out.
class TReadoutOnlyCanvas final : public TCanvas2D {
public:
    // Every drawing call is ignored, so DrawOnCanvas on this canvas has only its read-out side
    // effect.
    void SetPenColor(uint32_t) override {}
    void SetPenWidth(int32_t) override {}
    void SetPenStyle(TPenStyle) override {}
    void Line(int32_t, int32_t, int32_t, int32_t) override {}
    void Polyline(const std::vector<TIntPoint>&) override {}
    void FrameRect(int32_t, int32_t, int32_t, int32_t) override {}
    void TextOut(int32_t, int32_t, const std::string&) override {}
};

// The properties panel's read-out of a finished entity shows it as it is
// added (a clicked point may be snapped, a typed one is not where the
// pointer last was), not as the last drawn frame of the drag showed it.
void ShowFinalReadout(TObject2D& entity)
{
    // With no live read-out active, there is nothing to update and the entity is not drawn.
    if (!ActiveLiveReadout())
        return;
    TReadoutOnlyCanvas canvas;
    entity.DrawOnCanvas(canvas, false);
}

} // namespace

bool HasNoSize(const TObject2D& entity)
{
    const auto* primitive = dynamic_cast<const TPrimitive2D*>(&entity);
    // Non-primitives, and primitives with fewer than two points, count as sized and are never
    // refused.
    if (!primitive || primitive->Points().Count() < 2)
        return false;
    const TPoint2D a = CartesianPoint2D(primitive->Points().Get(0));
    const TPoint2D b = CartesianPoint2D(primitive->Points().Get(1));
    if (dynamic_cast<const TFrame2D*>(&entity) || dynamic_cast<const TEllipse2D*>(&entity) ||
        dynamic_cast<const TEllipseOpen2D*>(&entity))
        return IsSameCoord(a.X, b.X) || IsSameCoord(a.Y, b.Y);
    if (dynamic_cast<const TLine2D*>(&entity) || dynamic_cast<const TCerchio2D*>(&entity) ||
        dynamic_cast<const TArco2D*>(&entity))
        return IsSamePoint2D(a, b);
    return false;
}

std::string NoSizeText(const TObject2D& entity)
{
    // A flat rectangle gets the general NoSize text; only the two ellipse kinds get EllipseFlat.
    const bool ellipse = dynamic_cast<const TEllipse2D*>(&entity) || dynamic_cast<const TEllipseOpen2D*>(&entity);
    return LangText(ellipse ? LangKeys::String::EllipseFlat : LangKeys::String::NoSize);
}

TQV_40DrawingState::TQV_40DrawingState(TQV_00CADProg& prg, TCADStateParam param, bool resetLastSnap)
    : TQV_00State(prg, std::move(param))
{
    // Applies only when requested and only on a TQV_00Prog; ExplodeContainer passes false and
    // leaves the last snap point alone.
    if (resetLastSnap)
        if (auto* prg2D = dynamic_cast<TQV_00Prog*>(&Program()))
            prg2D->SetLastSnapPoint(TPoint2D{1e8, 1e8, 1.0});
}

void TQV_40DrawingState::StopHook()
{
    // The drag is hidden before the base hook frees the parameter, so the overlay never points at
    // a freed entity.
    ClearDrag();
    TQV_00State::StopHook();
}

void TQV_40DrawingState::ResumeHook(TCADStateClass, TQV_00CADPrgParam*)
{
    // m_Drag survives a suspension, because only ClearDrag resets it.
    if (m_Drag)
        ShowDrag(*m_Drag);
}

TPoint2D TQV_40DrawingState::SnappedPoint() const
{
    if (auto* prg2D = dynamic_cast<TQV_00Prog*>(&Program()))
        return prg2D->GetSnappedPoint();
    return Program().GetCursorPoint();
}

TPoint2D TQV_40DrawingState::TakeEntityPoint(const TPrimitive2D& entity, int index, bool orthoAllowed,
                                             TPoint2D& s) const
{
    s = SnappedPoint();
    // The point is mapped into the entity's coordinates before ortho, so squaring works in the
    // same frame as the stored control points.
    TPoint2D q = entity.InverseTransformPoint(s);
    // Squaring needs a stored previous point; index 0, or an index past the stored points plus
    // one, returns q as mapped.
    if (orthoAllowed && index >= 1 && index - 1 < entity.Points().Count())
        q = OrthoPoint(Program(), entity.Points().Get(index - 1), q);
    return q;
}

bool TQV_40DrawingState::HandOnToAfterState(const TQV_00CADPrgParam& param, TCADStateClass& nextState)
{
    if (!param.AfterState())
        return false;
    // The parameter is not cleared here, so the after-state receives it still holding the entity.
    ClearDrag();
    nextState = param.AfterState();
    return true;
}

void TQV_40DrawingState::ReturnToIdle(TCADStateClass& nextState)
{
    // ClearParam frees whatever entity the parameter still holds, so a completed entity must
    // already have been moved out by AddToDocument.
    ClearParam();
    nextState = Program().IdleClass();
}

void TQV_40DrawingState::CancelDrawing(TCADStateClass& nextState)
{
    // The drag is hidden first, because ReturnToIdle frees the entity it shows.
    ClearDrag();
    ReturnToIdle(nextState);
}

void TQV_40DrawingState::NoteClick(const TPoint2D& s)
{
    if (auto* prg2D = dynamic_cast<TQV_00Prog*>(&Program()))
        prg2D->SetLastSnapPoint(s);
}

void TQV_40DrawingState::ShowDrag(TObject2D& object)
{
    // Remembered even without a scene, so a later resume can show it.
    m_Drag = &object;
    if (TQVScene* scene = Scene())
        scene->ShowDragObject(&object);
}

void TQV_40DrawingState::ClearDrag()
{
    if (TQVScene* scene = Scene()) {
        scene->ClearOverlay();
        // Whatever the overlay shows now is this state's, or a leftover of
        // an earlier state that nobody draws any more.
        scene->HideDragObject();
    }
    m_Drag = nullptr;
}

TQVScene* TQV_40DrawingState::Scene() const { return ProgramScene(Program()); }

TQV_01Cmp2D& TQV_40DrawingState::Document() const
{
    TQVScene* scene = Scene();
    // Document() is called before the lock and before the entity is moved, so a missing view
    // changes nothing.
    if (!scene || !scene->Document())
        throw ECADSysException("TQV_40DrawingState: No drawing to add to");
    return *scene->Document();
}

int32_t TQV_40DrawingState::AddObjectLocked(std::unique_ptr<TObject2D>& entity)
{
    TQV_01Cmp2D& document = Document();
    // The lock spans the read-out, the add and the undo record.
    TCADLockSection lock(Program());
    int32_t id = 0;
    try {
        ShowFinalReadout(*entity);
        // The ID is read before the entity is moved into AddObject. The ID kept is the one the
        // returned object carries, which may differ from wanted.
        const int32_t wanted = entity->ID();
        // AddObject leaves entity as it is when the document refuses it.
        id = document.AddObject(wanted, std::move(entity))->ID();
        RecordNewObjects({id});
    } catch (...) {
        // The drag is hidden on failure too; if the document refused the entity, it is still in
        // entity for AddToDocument to put back.
        ClearDrag();
        throw;
    }
    ClearDrag();
    return id;
}

void TQV_40DrawingState::RecordNewObjects(const std::vector<int32_t>& ids)
{
    // An empty ids records no undo step, yet MarkObjectsEdited is still called with it.
    if (!ids.empty())
        if (TUndoRedo* journal = UndoJournal())
            journal->AddUndo(TUndoKind::NewObjects, ids);
    Program().MarkObjectsEdited(ids);
}
