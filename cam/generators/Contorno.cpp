#include "cam/generators/Contorno.h"

#include "cam/generators/LeadClearance.h"
#include "cam/offset/NcAutoPoly.h"
#include "cam/offset/OutlineClearance.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/NearPoints.h"
#include "core/geometry/Tolerance.h"
#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TCurvaNci3d> At0(const TACurva& curve)
{
    auto c = std::make_unique<TCurvaNci3d>();
    c->FromMachiningCurve(curve, 0.0);
    return c;
}

// The per-chain methods that emit a chain's closed offsets with
// EmitClosedOffsets: the compensated contour but for nested areas and the
// own offset engine.
bool EmitsClosedOffsets(const TParametriOperazione& p)
{
    return p.CompSide != 0 && p.OffsetMethod != 1 && p.OffsetMethod != 2;
}

// Whether the clipping library's offset of the closed chain by the
// distance inward leaves anything of its inside.
bool InsideLeft(const TACurva& chain, double distance)
{
    TNcArea area;
    TBaseOperazione2D::AddChainToArea(area, chain);
    area.OffsetClosed(-distance);
    return !area.Curves.empty();
}

// The holes of a drilling, told apart within the system tolerance (both
// coordinates).
TNearPoints DrillHoles()
{
    const double tol = std::max(SystemTol(), 1e-9);
    return TNearPoints(tol, [tol](const TVector2D& p, const TVector2D& q) { return IsSameVector2DTol(p, q, tol); });
}

} // namespace

int16_t MainCurveTag(int32_t passCount)
{
    return passCount > 1 ? 17 : 1;
}

int16_t ClosedOffsetCompCode(const TParametriOperazione& p, bool directionReversed)
{
    if (!p.EmitG41G42)
        return 0;
    if (p.CompSide == -1)
        return directionReversed ? 41 : 42;
    if (p.CompSide == 1)
        return directionReversed ? 42 : 41;
    return 0;
}

void RestoreCompCodes(TOpManagerField& op)
{
    if ((op.Kind != OpKind::Contour && op.Kind != OpKind::Letters) || !op.Parameters)
        return;
    const TParametriOperazione& p = *op.Parameters;
    if (!EmitsClosedOffsets(p))
        return;
    const int16_t code = ClosedOffsetCompCode(p, op.Chains.DirectionReversed != 0);
    const int16_t mainTag = MainCurveTag(p.RoughCount + p.FinishCount);
    const auto marked = [](const TCurvaNci3d& curve) { return (curve.Tag & 0xFF00) == kMainCurveMark; };
    // Documents written before the mark tell the main curves by their tag
    // alone, which with one pass the islands (tagged 1) share.
    const bool byMark = std::any_of(op.Toolpaths.begin(), op.Toolpaths.end(),
                                    [&](const auto& curve) { return marked(*curve); });
    for (auto& curve : op.Toolpaths) {
        if ((curve->Tag & 0xFF) == mainTag && (!byMark || marked(*curve)))
            curve->CompCode = code;
    }
}

bool TContorno::Calculate()
{
    BeginRun();
    InitPassDistance();
    if (Params().CompSide == 0) {
        AlongChains();
        return true;
    }
    return Params().OffsetMethod == 1 ? Nested() : PerChain();
}

void TContorno::AlongChains()
{
    const TParametriOperazione& p = Params();
    const bool flag = DirectionReversed();
    Progress().StartProgress();
    TListaDiCurve3d curves;
    std::vector<int32_t> ids;
    for (const auto& chain : Chains().Items) {
        TACurva copy;
        copy.Assign(*chain);
        if (p.LeadAtMidSegment && copy.Closed)
            copy.StartAtFirstMidpoint();
        auto curve = At0(copy);
        if (copy.IsClockwise() != flag)
            curve->Reverse();
        curves.push_back(std::move(curve));
        ids.push_back(chain->ID);
    }
    if (p.MakeTabs && p.Tabs.Count() > 0) {
        for (int32_t id : ids)
            ApplyTabs(curves, id);
    }
    if (p.DepthOrder) {
        for (const auto& curve : curves)
            AddDepthLevelsOfCurve(*curve);
    } else {
        AddDepthLevels(curves);
    }
    EndRun();
}

bool TContorno::PerChain()
{
    const TParametriOperazione& p = Params();
    Progress().StartProgress();
    const int32_t passes = p.RoughCount + p.FinishCount;
    // As near its chain as the last pass comes, but for the chain tolerance:
    // how near any pass of an open chain may come to it.
    const double clearance = std::fabs(m_BaseDistance) - ChainTol();
    int number = 0; // the chain's number in the chain list
    for (auto& item : Chains().Items) {
        TACurva& chain = *item;
        ++number;
        // A chain without a segment has no side to offset to.
        if (chain.Count() < 2)
            continue;
        if (chain.IsClockwise())
            chain.Reverse();
        // An outline that touches or crosses itself runs both ways round its
        // fill, so the engine's side of travel is the part's side in one of
        // its loops: it is offset as the clipping library fills it.
        const bool engine = p.OffsetMethod == 2 && !(chain.Closed && TouchesOrCrossesItself(chain, ChainTol()));
        m_WorkArea = std::make_unique<TNcArea>();
        ResetPassCounters();
        m_WorkArea->PassCount = static_cast<int16_t>(passes);
        TListaDiCurve3d made; // the curves of the chain's passes
        bool inward = false;  // a pass runs inside the chain
        bool tooNear = false; // a pass of the open chain comes too near it
        for (int32_t n = 0; n < passes; ++n) {
            const double d = NextPassDistance();
            inward = inward || d > 0.0;
            AddChainToArea(*m_WorkArea, chain);
            TListaDiCurve3d pass;
            if (engine) {
                // A broken walk leaves only part of the offset: the run ends.
                if (!OffsetWithEngine(*m_WorkArea, d, Progress()))
                    return Fail();
                // Never nearer the outline than the offset (but for the
                // chain tolerance), never on the part's side of it.
                if (chain.Closed && std::fabs(d) > ChainTol() &&
                    !KeepsClearOfOutline(*m_WorkArea, chain, std::fabs(d) - ChainTol(), d > 0.0)) {
                    // Inside a chain the tool does not fit the engine's
                    // offset turns inside out: nothing is cut there.
                    if (d > 0.0 && !InsideLeft(chain, d)) {
                        m_WorkArea->Clear();
                        continue;
                    }
                    return RefuseChain(LangKeys::String::EngineChainRefused, number);
                }
            } else if (chain.Closed) {
                m_WorkArea->OffsetClosed(-d);
            } else {
                m_WorkArea->OffsetOpen(-d);
            }
            // An open chain has no inside to keep a pass out of: a pass is
            // kept only where it keeps its distance from the chain all
            // along (where it folds back nearer than the tool's radius the
            // tool does not fit), before any lead is fitted to it.
            if (!chain.Closed && clearance > 0.0 && !KeepsDistanceFromChain(*m_WorkArea, chain, clearance)) {
                tooNear = true;
                break;
            }
            if (engine)
                EmitEngineOffsets(chain, pass);
            else if (chain.Closed)
                EmitClosedOffsets(chain, pass);
            else
                EmitOpenOffsets(chain, pass);
            // The engine's operation emits no compensation code (nor does a
            // document read back give it one).
            if (!engine && chain.Closed && p.OffsetMethod == 2)
                for (auto& curve : pass)
                    curve->CompCode = 0;
            if (p.MakeTabs && p.Tabs.Count() > 0)
                ApplyTabs(pass, chain.ID);
            MoveCurves(made, pass);
            Progress().StepIndeterminate();
        }
        m_WorkArea.reset();
        // Nothing is cut of an open chain only where the tool does not fit
        // beside it, and inside a closed chain with an inside only where
        // the tool does not fit there.
        const bool uncut = chain.Closed ? inward && chain.SignedArea() != 0.0 : passes > 0 && clearance > 0.0;
        if (tooNear || (uncut && made.empty())) {
            NoteUncutChain(number);
            continue;
        }
        MoveCurves(m_Accumulator, made);
        if (p.DepthOrder)
            AddDepthLevelsAndClear(m_Accumulator);
    }
    if (!p.DepthOrder)
        AddDepthLevels(m_Accumulator);
    return EndRun();
}

bool TContorno::RefuseChain(std::string_view message, int number)
{
    UserNotifier().ShowMessage(EMessageKind::Error, LangFormat(LangText(message), {std::to_string(number)}),
                               LangText(LangKeys::String::ErrorCaption));
    // The caller adds no word of its own.
    m_RefusalShown = true;
    return Fail();
}

void TContorno::AddFittedLeads(TACurva& curve, const TACurva& chain)
{
    const TLeadInOutParams asked = LeadParams();
    if (!m_LeadWalls)
        m_LeadWalls = std::make_unique<TLeadWalls>(Chains());
    // As near the part as the last pass comes, but for the chain tolerance.
    const TLeadFit fit = FitLeads(curve, asked, chain, *m_LeadWalls, std::fabs(m_BaseDistance) - ChainTol());
    TLeadInOutParams leads = asked;
    leads.LeadInLength = fit.LeadInLength;
    leads.LeadOutLength = fit.LeadOutLength;
    curve.AddLeadInOut(leads);
}

void TContorno::EmitClosedOffsets(const TACurva& chain, TListaDiCurve3d& pass)
{
    const TParametriOperazione& p = Params();
    auto& curves = m_WorkArea->Curves;
    if (curves.empty())
        return;
    if (curves.size() > 1)
        MarkIslands(*m_WorkArea);
    const bool flag = DirectionReversed();
    for (auto& curve : curves) {
        if (curve->IsClockwise() != (flag != (curve->Tag != 0)))
            curve->Reverse();
    }
    const TAVertice a = chain.FirstVertexCopy(flag);
    const TAVertice b = chain.SecondVertexCopy(flag);
    double best = 1e8;
    size_t main = 0;
    TCurvePointRecord start;
    for (size_t i = 0; i < curves.size(); ++i) {
        const TCurvePointRecord r = curves[i]->FindStartSegment(a, b);
        if (r.Distance < best) {
            best = r.Distance;
            main = i;
            start = r;
        }
    }
    TACurva& mainCurve = *curves[main];
    mainCurve.StartAtPoint(start);
    mainCurve.Tag = static_cast<int16_t>(MainCurveTag(m_WorkArea->PassCount) | kMainCurveMark);
    if (p.LeadAtMidSegment)
        mainCurve.StartAtFirstMidpoint();
    AddFittedLeads(mainCurve, chain);
    mainCurve.CompCode = ClosedOffsetCompCode(p, flag);
    pass.push_back(At0(mainCurve));
    for (size_t i = 0; i < curves.size(); ++i) {
        if (i != main)
            pass.push_back(At0(*curves[i]));
    }
    m_WorkArea->Clear();
}

void TContorno::EmitEngineOffsets(const TACurva& chain, TListaDiCurve3d& pass)
{
    const bool flag = DirectionReversed();
    for (auto& curve : m_WorkArea->Curves) {
        if (flag)
            curve->Reverse();
        if (Params().LeadAtMidSegment && curve->Closed)
            curve->StartAtFirstMidpoint();
        AddFittedLeads(*curve, chain);
        pass.push_back(At0(*curve));
    }
    m_WorkArea->Clear();
}

void TContorno::EmitOpenOffsets(const TACurva& chain, TListaDiCurve3d& pass)
{
    for (auto& curve : m_WorkArea->Curves) {
        AddFittedLeads(*curve, chain);
        pass.push_back(At0(*curve));
    }
    m_WorkArea->Clear();
}

bool TContorno::Nested()
{
    const TParametriOperazione& p = Params();
    Progress().StartProgress();
    auto copies = ChainCopies();
    BuildNestingGroups(*copies);
    TListaCatene collection;
    for (const TNestingGroup& group : m_Groups) {
        // An open chain has no inside: the run ends after its message.
        if (!CollectGroup(group, *copies, collection, LangKeys::String::NestedOpenChain)) {
            FreeNestingGroups();
            return Fail();
        }
    }
    FreeNestingGroups();
    ResetPassCounters();
    if (collection.Count() > 0 && collection[0].Count() > 0) {
        const TVector2D reference = collection[0].Vertices.front().EndPoint;
        const bool flag = DirectionReversed();
        for (int32_t n = p.RoughCount + p.FinishCount; n >= 1; --n) {
            const double d = NextPassDistance();
            m_WorkArea = AreaFromChains(collection);
            m_WorkArea->OffsetClosed(-d);
            if (m_WorkArea->Curves.size() > 1)
                MarkIslands(*m_WorkArea);
            for (auto& curve : m_WorkArea->Curves) {
                curve->Tag = static_cast<int16_t>(curve->Tag | (n << 8));
                if (curve->IsClockwise() != (flag != ((curve->Tag & 0xFF) != 0)))
                    curve->Reverse();
                curve->StartAtNearestVertex(reference);
                m_Accumulator.push_back(At0(*curve));
            }
            m_WorkArea.reset();
            Progress().StepIndeterminate();
        }
        // Inward offsets leave the outlines the tool does not fit inside
        // empty, outward ones the islands.
        const double nearest = m_BaseDistance * p.CompSide;
        if (nearest != 0.0 && p.RoughCount + p.FinishCount > 0)
            NoteUncutRegions(collection, nearest > 0.0, m_Accumulator);
    }
    if (p.CutRules == 1)
        OrderByLevel(m_Accumulator, {0, 0});
    else if (p.CutRules == 2)
        OrderIslandsFirst(m_Accumulator, {0, 0}, true);
    AddDepthLevels(m_Accumulator);
    return EndRun();
}

bool TCiclo::Calculate()
{
    BeginRun();
    HideChainDisplay();
    // A point met again (the closing vertex of a closed chain, the centre
    // of a second circle about it, a point of an earlier chain) is not
    // drilled twice: a tap would break.
    TNearPoints holes = DrillHoles();
    for (const auto& chain : Chains().Items) {
        TACurva points;
        points.Closed = chain->Closed;
        points.Tag = chain->Tag;
        points.ID = chain->ID;
        points.CompCode = chain->CompCode;
        points.Reversed = chain->Reversed;
        for (const TAVertice& v : chain->Vertices)
            if (holes.Add(v.EndPoint))
                points.AddVertex(v);
        if (points.Count() > 0)
            AddDrillCurve(points);
    }
    return true;
}
