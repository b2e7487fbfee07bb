/*
 * Builds perpendicular lines, tangent lines and tangent circles on picked lines, arcs and circles,
 * together with the CAD states that drive them. The functions that add an entity add at most one,
 * record an undo step and return its ID or nullopt; TangentLineTwoCircles only computes the two
 * tangent points. Commands run in stages. A Start…Command function sets the info panel page and
 * snap, then starts a one- or two-object selection whose after-state is one of these states. The
 * perpendicular line and the tangent circle from a centre go on to a point pick, carrying the
 * picked entity as the parameter's user object. Each final state does its work once, returns to
 * idle and clears its parameter.
 */
#include "cad/edit/TangentStates.h"

#include "cad/edit/EntityEdits.h"
#include "cad/panel/InfoEditModel.h"
#include "cad/scene/ProgramScene.h"
#include "cad/edit/QV2D_Fillet.h"
#include "cad/program/QV_00CADProg.h"
#include "cad/states/QV_50SelectObjects.h"
#include "core/entities/Arco2D.h"
#include "core/model/CADSysException.h"
#include "core/geometry/Geometry.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/entities/Line2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/UserNotifier.h"
#include "core/geometry/VectorHelpers.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

TVector2D XY(const TPoint2D& p) { return TVector2D{p.X, p.Y}; }
TPoint2D PointOf(const TVector2D& v) { return Point2D(v.X, v.Y); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

bool IsArcOrCircle(const TObject2D* object)
{
    const TEditKind kind = EditKindOf(object);
    return kind == TEditKind::Arc || kind == TEditKind::Circle;
}

// The circle of an arc or a circle entity as an arc record: centre and
// radius (the only fields the tangent line reads).
TArcInfo2D CircleInfo(const TPrimitive2D& entity)
{
    TArcInfo2D info;
    if (const auto* arc = dynamic_cast<const TArco2D*>(&entity))
        return arc->GetArcInfo();
    CentreAndRadius(entity, info.Centre, info.Radius);
    return info;
}

int32_t AddLine(TQV_01Cmp2D& document, const TVector2D& from, const TVector2D& to)
{
    const int32_t id = document.AddObject(-1, std::make_unique<TLine2D>(-1, PointOf(from), PointOf(to)))->ID();
    // Recorded after adding, because the step needs the new ID.
    RecordEditStep(TUndoKind::NewObjects, {id});
    return id;
}

// The first selected object of a selection parameter, or null.
TObject2D* FirstSelected(TQV_00CADPrgParam* param)
{
    auto* selection = dynamic_cast<TQV_50SelectObjectsParam*>(param);
    if (!selection)
        return nullptr;
    const std::vector<TObject2D*> objects = selection->Objects();
    return objects.empty() ? nullptr : objects.front();
}

// What TLineaPerpend and TMyArcoTan1 share: the picked primitive goes on to
// a point pick whose after-state constructs.
TCADStateClass HandToPointPick(TQV_00State& state, TQV_00CADProg& prg, TCADStateParam& newParam,
                               std::string_view stateName, TCADStateClass operation, TCADStateClass constructor)
{
    // If the first selection is not a primitive, the command is aborted with an exception instead
    // of returning quietly.
    auto* entity = dynamic_cast<TPrimitive2D*>(FirstSelected(state.Param()));
    if (!entity)
        throw ECADSysException(InvalidParamMessage(stateName));
    // The new parameter's after-state is the constructor state, so the point pick ends there, and
    // the entity rides along as the parameter's user object.
    auto chain = std::make_unique<TQV_50SelectObjectsParam>(5, 0, nullptr, constructor);
    chain->SetUserObject(entity);
    newParam = TCADStateParam(std::move(chain));
    prg.SetOperationClass(operation);
    // The caller receives the point pick as its next state and swaps in the new parameter with
    // ReplaceParam.
    return StateClassOf<TQV_50SelectPoint>();
}

// The user object of the point pick's parameter, when it is still one of
// the drawing's primitives; the reference is cleared either way.
TPrimitive2D* TakeUserEntity(TQV_00CADPrgParam* param, TQV_01Cmp2D& document)
{
    if (!param)
        return nullptr;
    TGraphicObject* object = param->UserObject();
    // Cleared before the checks, so no path leaves the old pointer on the parameter.
    param->SetUserObject(nullptr);
    // The entity may have gone (an undo) while the point was picked: only
    // a pointer the drawing still holds is followed.
    if (!DocumentHolds(document, object))
        return nullptr;
    return dynamic_cast<TPrimitive2D*>(object);
}

void StartSelection(TQV_00CADProg& prg, bool two, TCADStateClass after,
                    TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    auto param = std::make_unique<TQV_50SelectObjectsParam>(5, 0, nullptr, after);
    param->OnSelected = std::move(onSelected);
    if (two)
        prg.StartOperation(StateClassOf<TQV_50Seleziona2Ogg>(), std::move(param));
    else
        prg.StartOperation(StateClassOf<TQV_50Seleziona1Ogg>(), std::move(param));
}

} // namespace

// --- Geometry -------------------------------------------------------------------

std::optional<int32_t> PerpendicularLineTo(TQV_01Cmp2D& document, TPrimitive2D& entity, const TPoint2D& p)
{
    const TVector2D from = XY(p);
    TVector2D foot;
    switch (EditKindOf(&entity)) {
    case TEditKind::Line: {
        TVector2D p1, p2;
        if (!EntityPoints01(entity, p1, p2))
            return std::nullopt;
        // For a line, FootOnLineXY gives the foot from p onto the line through the entity's two
        // ends.
        FootOnLineXY(p1.X, p1.Y, p2.X, p2.Y, from.X, from.Y, foot.X, foot.Y);
        break;
    }
    case TEditKind::Arc:
    case TEditKind::Circle: {
        TVector2D centre;
        double radius = 0.0;
        if (!CentreAndRadius(entity, centre, radius))
            return std::nullopt;
        foot = PointTowards(from, centre, static_cast<float>(radius));
        break;
    }
    case TEditKind::Other:
        // Unlike TangentCircleFromCentre, an unsupported kind is reported to the user before
        // giving up.
        UserNotifier().ShowMessage(EMessageKind::Warning, WrongKindMessage(),
                                   LangText(LangKeys::String::ErrorCaption));
        return std::nullopt;
    }
    // A p already on the entity would give a line of length 0, so none is added.
    if (IsSameVector2D(foot, from))
        return std::nullopt;
    return AddLine(document, from, foot);
}

std::optional<std::array<TVector2D, 2>> TangentLineTwoCircles(const TArcInfo2D& a1, const TVector2D& pick1,
                                                              const TArcInfo2D& a2, const TVector2D& pick2)
{
    const TVector2D c1 = a1.Centre;
    const TVector2D c2 = a2.Centre;
    const double r1 = a1.Radius;
    const double r2 = a2.Radius;
    const double d = DistanceVector2D(c1, c2);
    // Written as !(d > 0.0) so that a NaN distance is rejected as well.
    if (!(d > 0.0))
        return std::nullopt; // equal centres: no direction between them
    const TVector2D u = ScaleVector2D(SubtractVectors2D(c2, c1), 1.0 / d);
    // p is u turned a quarter turn clockwise; for example, u = (1,0) gives p = (0,−1).
    const TVector2D p{u.Y, -u.X};

    // n is the unit normal of the tangent; g its component along u. The
    // first two are the outer tangents, the last two the crossing ones.
    struct TCandidate {
        double G;
        double S1, S2;
    };
    // A line with unit normal n touches circle 1 at c1 − S1·r1·n and circle 2 at c2 − S2·r2·n. It
    // is tangent to both when d·S2·G = S2·r2 − S1·r1, which gives G = (r2 − r1)/d when the signs
    // agree and (r1 + r2)/d when they differ. The two candidates of each pair mirror each other
    // across the line through the centres.
    const TCandidate candidates[4] = {
        {(r2 - r1) / d, 1, 1}, {(r2 - r1) / d, -1, -1}, {(r1 + r2) / d, -1, 1}, {(r1 + r2) / d, 1, -1}};
    // A NaN distance counts as NoTangent; a candidate with no line keeps twice that value, which
    // is also the cut-off applied after the loop.
    constexpr float NoTangent = 999999.0f;
    std::array<double, 4> scores{};
    std::array<std::array<TVector2D, 2>, 4> lines{};
    for (size_t k = 0; k < 4; ++k) {
        const TCandidate& c = candidates[k];
        // hh < 0 means |G| > 1. For the outer pair, one circle lies inside the other; for the
        // crossing pair, the circles overlap or nest. For example, r1 = r2 = 1 and d = 4 give G =
        // 0 or 0.5, and h = 1 or √0.75.
        const double hh = 1.0 - c.G * c.G;
        float score = NoTangent + NoTangent;
        if (hh >= 0.0) {
            const double h = std::sqrt(hh);
            const TVector2D n = AddVectors2D(ScaleVector2D(u, c.S2 * c.G), ScaleVector2D(p, h));
            const TVector2D t1 = SubtractVectors2D(c1, ScaleVector2D(n, c.S1 * r1));
            const TVector2D t2 = SubtractVectors2D(c2, ScaleVector2D(n, c.S2 * r2));
            // Example: c1 = (0,0), c2 = (4,0), r1 = r2 = 1, so u = (1,0) and p = (0,−1). Candidate
            // 0 has n = (0,−1), t1 = (0,1) and t2 = (4,1), which is the tangent y = 1; candidate 1
            // gives y = −1.
            lines[k] = {t1, t2};
            // Circles that touch have a crossing "tangent" of length 0,
            // which is no line.
            if (!IsSameVector2D(t1, t2)) {
                auto distance = [&](const TVector2D& a, const TVector2D& b) {
                    const float e = static_cast<float>(DistanceVector2D(a, b));
                    return std::isnan(e) ? NoTangent : e;
                };
                // The tangent nearest both picks wins, with each tangent point measured from the
                // pick of its own circle.
                score = distance(t1, pick1) + distance(t2, pick2);
            }
        }
        scores[k] = score;
    }
    const int best = IndexOfMinValue(scores);
    // A negative index, or a best score still at the cut-off, means that no candidate produced a
    // line.
    if (best < 0 || scores[static_cast<size_t>(best)] >= static_cast<double>(NoTangent + NoTangent))
        return std::nullopt;
    return lines[static_cast<size_t>(best)];
}

std::optional<int32_t> TangentLineAtAngle(TQV_01Cmp2D& document, TPrimitive2D& entity, const TPoint2D& p,
                                          double length, double angleDeg)
{
    TVector2D centre;
    double r = 0.0;
    // Only arcs and circles are accepted; a line gets no tangent here.
    if (!IsArcOrCircle(&entity) || !CentreAndRadius(entity, centre, r))
        return std::nullopt;
    // Radius, length and angle are single precision values, as the panel
    // hands them over.
    const double radius = static_cast<float>(r);
    const double len = static_cast<float>(length);
    const double a = static_cast<float>(angleDeg);
    if (len == 0.0)
        return std::nullopt; // a line of length 0 is no line
    // q is the circle point in direction a; it serves only to test which side of the centre→q
    // direction p lies on.
    const TPoint2D q = Point2D(centre.X + radius * std::cos(Radians(a)), centre.Y + radius * std::sin(Radians(a)));
    // The tangent point on the side of p: the direction turned by -90 or +90.
    const double b = IsRightTurnPt(PointOf(centre), q, p) ? a - 90.0 : a + 90.0;
    const TVector2D t{centre.X + radius * std::cos(Radians(b)), centre.Y + radius * std::sin(Radians(b))};
    // The radius at angle b is perpendicular to direction a, so the line from t runs along the
    // tangent. With length 5 and t = (0,1), it ends at (5,1).
    const TVector2D e{t.X + len * std::cos(Radians(a)), t.Y + len * std::sin(Radians(a))};
    return AddLine(document, t, e);
}

std::optional<int32_t> TangentCircleFromCentre(TQV_01Cmp2D& document, TPrimitive2D& entity, const TPoint2D& p)
{
    // The snapped point p is the new circle's centre, and the touch point fixes its radius.
    const TVector2D centre = XY(p);
    TVector2D touch;
    switch (EditKindOf(&entity)) {
    case TEditKind::Line: {
        TVector2D p1, p2;
        if (!EntityPoints01(entity, p1, p2))
            return std::nullopt;
        FootOnLineXY(p1.X, p1.Y, p2.X, p2.Y, centre.X, centre.Y, touch.X, touch.Y);
        break;
    }
    case TEditKind::Arc:
    case TEditKind::Circle: {
        TVector2D c;
        double radius = 0.0;
        if (!CentreAndRadius(entity, c, radius))
            return std::nullopt;
        touch = PointTowards(centre, c, static_cast<float>(radius));
        break;
    }
    case TEditKind::Other:
        // An unsupported kind adds nothing and, unlike PerpendicularLineTo, shows no warning.
        return std::nullopt;
    }
    // A centre on the entity would give a circle of radius 0.
    if (IsSameVector2D(touch, centre))
        return std::nullopt;
    const int32_t id =
        document.AddObject(-1, std::make_unique<TArco2D>(-1, p, PointOf(touch), 0.0, 0.0))->ID();
    // Recorded after adding, as in AddLine, because the step needs the new ID.
    RecordEditStep(TUndoKind::NewObjects, {id});
    return id;
}

// --- States ------------------------------------------------------------------------

TLineaPerpend::TLineaPerpend(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    TCADStateParam chain;
    // TLineaPerpend only relays: it swaps in the point-pick parameter and names TMyLineaPerPunto
    // as the state that runs once the point is picked.
    nextState = HandToPointPick(*this, prg, chain, "TLinePerpend", StateClassOf<TLineaPerpend>(),
                                StateClassOf<TMyLineaPerPunto>());
    ReplaceParam(std::move(chain));
}

TMyLineaPerPunto::TMyLineaPerPunto(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    // Without a user object no line is drawn; the state just goes back to idle.
    if (Param() && Param()->UserObject()) {
        TQV_01Cmp2D& document = CommandDocument(prg, ClassName);
        // TakeUserEntity also clears the reference, so the parameter never keeps the entity past
        // this state.
        if (TPrimitive2D* entity = TakeUserEntity(Param(), document))
            if (PerpendicularLineTo(document, *entity, CommandSnappedPoint(prg)))
                prg.MarkSceneDirty();
    }
    nextState = prg.IdleClass();
    ClearParam();
}

TMyLineaTan2A::TMyLineaTan2A(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    if (auto* selection = dynamic_cast<TQV_50SelectObjectsParam*>(Param())) {
        TQV_01Cmp2D& document = CommandDocument(prg, ClassName);
        const std::vector<TObject2D*> objects = selection->Objects();
        // A missing or non-primitive selection leaves a null pointer, and then nothing is drawn.
        auto* first = objects.size() > 0 ? dynamic_cast<TPrimitive2D*>(objects[0]) : nullptr;
        auto* second = objects.size() > 1 ? dynamic_cast<TPrimitive2D*>(objects[1]) : nullptr;
        if (first && second && IsArcOrCircle(first) && IsArcOrCircle(second)) {
            const TVector2D pick0 = XY(SelectionPickPoints[0]);
            const TVector2D pick1 = XY(SelectionPickPoints[1]);
            // A circle paired with an arc comes first; each tangent point
            // is scored against its own entity's pick.
            const bool swap = EditKindOf(first) == TEditKind::Arc && EditKindOf(second) == TEditKind::Circle;
            const auto line = swap ? TangentLineTwoCircles(CircleInfo(*second), pick1, CircleInfo(*first), pick0)
                                   : TangentLineTwoCircles(CircleInfo(*first), pick0, CircleInfo(*second), pick1);
            if (line) {
                AddLine(document, (*line)[0], (*line)[1]);
                prg.MarkSceneDirty();
            }
        }
        // The overlay is cleared whether or not a tangent was found.
        ClearEditOverlay(prg);
    }
    nextState = prg.IdleClass();
    ClearParam();
}

TMyLineaTanAngle::TMyLineaTanAngle(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    if (dynamic_cast<TQV_50SelectObjectsParam*>(Param())) {
        TQV_01Cmp2D& document = CommandDocument(prg, ClassName);
        TInfoEditModel* panel = InfoEditPanel();
        // Panel values 0 and 1 are read as the line's length and its angle in degrees; without a
        // panel nothing is drawn.
        if (auto* entity = dynamic_cast<TPrimitive2D*>(FirstSelected(Param())); entity && panel)
            if (TangentLineAtAngle(document, *entity, CommandSnappedPoint(prg), panel->GetValue(0),
                                   panel->GetValue(1)))
                prg.MarkSceneDirty();
        ClearEditOverlay(prg);
    }
    nextState = prg.IdleClass();
    ClearParam();
}

TMyArcoTan1::TMyArcoTan1(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    TCADStateParam chain;
    nextState = HandToPointPick(*this, prg, chain, "TArcTan1", StateClassOf<TMyArcoTan1>(),
                                StateClassOf<TMyArcoTan1Punto>());
    ReplaceParam(std::move(chain));
}

TMyArcoTan1Punto::TMyArcoTan1Punto(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    if (Param() && Param()->UserObject()) {
        TQV_01Cmp2D& document = CommandDocument(prg, ClassName);
        if (TPrimitive2D* entity = TakeUserEntity(Param(), document))
            TangentCircleFromCentre(document, *entity, CommandSnappedPoint(prg));
    }
    // Marked dirty even when no circle was added, unlike the perpendicular line state.
    prg.MarkSceneDirty();
    nextState = prg.IdleClass();
    ClearParam();
}

TMyArcoTan2::TMyArcoTan2(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    if (auto* selection = dynamic_cast<TQV_50SelectObjectsParam*>(Param())) {
        TQV_01Cmp2D& document = CommandDocument(prg, ClassName);
        TObject2D* first = nullptr;
        TObject2D* second = nullptr;
        TakeSelectedPair(document, *selection, first, second);
        // The overlay is cleared before the radius check, so it also goes when only the warning is
        // shown.
        ClearEditOverlay(prg);
        // A radius of 0 would give an arc without a size: nothing is added.
        if (IsSameCoord(FilletRadius, 0.0)) {
            UserNotifier().ShowMessage(EMessageKind::Warning, LangText(LangKeys::String::NoSizeTyped),
                                       LangText(LangKeys::String::ErrorCaption));
        } else {
            // FilletRadius was set from panel value 0 by StartTangentCircleRadiusCommand.
            FilletPair(document, first, second, SelectionPickPoints, true);
            prg.MarkSceneDirty();
        }
    }
    nextState = prg.IdleClass();
    ClearParam();
}

TSelez1Ent::TSelez1Ent(TQV_00CADProg& prg, TCADStateParam param, TCADStateClass& nextState)
    : TQV_00State(prg, std::move(param))
{
    TObject2D* object = FirstSelected(Param());
    // The pick box is hidden before the type check, so it is already gone when the exception
    // aborts the command.
    if (TQVScene* scene = ProgramScene(prg))
        scene->HidePickBox();
    auto* entity = dynamic_cast<TPrimitive2D*>(object);
    if (!entity)
        throw ECADSysException(InvalidParamMessage("TS1E"));
    if (TInfoEditModel* panel = InfoEditPanel()) {
        panel->SetPageType(InfoEditPage::None);
        // The panel leaves every command page and shows the picked entity instead.
        panel->ShowObject(*entity);
    }
    nextState = prg.IdleClass();
    ClearParam();
}

// --- Starting ---------------------------------------------------------------------

void StartPerpendicularLineCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel()) {
        panel->SetReadOnly(false);
        panel->SetPanelVisible(false);
    }
    // One object is selected, and TLineaPerpend then asks for the point.
    StartSelection(prg, false, StateClassOf<TLineaPerpend>(), std::move(onSelected));
}

void StartTangentLineTwoArcsCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel())
        panel->SetCommandPage(InfoEditPage::TangentLineArcs);
    StartSelection(prg, true, StateClassOf<TMyLineaTan2A>(), std::move(onSelected));
    // Snap is off for both tangent-line commands and on for both tangent-circle commands.
    prg.UsaSnap = false;
}

void StartTangentLineAtAngleCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel())
        panel->SetCommandPage(InfoEditPage::TangentLineAngle);
    StartSelection(prg, false, StateClassOf<TMyLineaTanAngle>(), std::move(onSelected));
    prg.UsaSnap = false;
}

void StartTangentCircleFromCentreCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel()) {
        panel->SetCommandPage(InfoEditPage::ArcTangentOne);
        panel->SetPanelVisible(false);
    }
    StartSelection(prg, false, StateClassOf<TMyArcoTan1>(), std::move(onSelected));
    // Snap is on because the snapped point becomes the circle's centre.
    prg.UsaSnap = true;
}

void StartTangentCircleRadiusCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel()) {
        panel->SetCommandPage(InfoEditPage::ArcTangentTwo);
        // The radius is read only here; a later panel edit reaches FilletRadius only when
        // TangentPanelEdited restarts this command.
        FilletRadius = panel->GetValue(0);
    }
    StartSelection(prg, true, StateClassOf<TMyArcoTan2>(), std::move(onSelected));
    prg.UsaSnap = true;
}

void StartInspectEntityCommand(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    if (TInfoEditModel* panel = InfoEditPanel()) {
        panel->SetReadOnly(false);
        panel->SetPanelVisible(true);
    }
    StartSelection(prg, false, StateClassOf<TSelez1Ent>(), std::move(onSelected));
}

void TangentPanelEdited(TQV_00CADProg& prg, TQV_50SelectObjectsParam::TOnSelected onSelected)
{
    TInfoEditModel* panel = InfoEditPanel();
    // Only command pages react; a panel that is showing an entity is left alone.
    if (!panel || panel->PageKind() != TPanelPageKind::Command)
        return;
    // An edit on the angle page or the radius page restarts that command, so the new values apply
    // to the next selection.
    if (panel->PageType() == InfoEditPage::TangentLineAngle)
        StartTangentLineAtAngleCommand(prg, std::move(onSelected));
    else if (panel->PageType() == InfoEditPage::ArcTangentTwo)
        StartTangentCircleRadiusCommand(prg, std::move(onSelected));
}
