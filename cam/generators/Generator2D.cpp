/*
 * Gives every 2D generator its shared steps: pass distances, nesting of closed curves into
 * outlines and islands, chain areas, tabs, depth levels, step-and-repeat copies, leads, drill
 * curves and ramp or helix entries. BeginRun records the toolpath length; Fail truncates back to
 * it, and EndRun adds step-and-repeat copies and closes the progress. Pass distances need
 * InitPassDistance before the first NextPassDistance, and ResetPassCounters to begin again at the
 * outermost pass. CollectGroup and NoteUncutRegions share m_Collected, whose entry i numbers the
 * chain that became item i of the collection. Entries need a link area set by SetLinkArea first,
 * or none are added.
 */
#include "cam/generators/Generator2D.h"

#include "cam/curves/Span.h"
#include "cam/generators/EntryMoves.h"
#include "cam/generators/UncutChains.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/AppConfig.h"
#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

namespace {

// The entry angle of ramps and helices, and the helix radius per tool
// diameter.
constexpr double kEntryAngle = 3.0 * std::numbers::pi / 180.0;
// The helix radius is this share of the tool diameter: a 10 mm tool gets a 4 mm helix.
constexpr double kHelixRadiusShare = 0.4;
// A curve's box may reach this far (mm) out of another's and still be
// weighed as inside it by the area test.
constexpr double kBoxMarginMm = 0.001;

// Drops Z, so the slot test in LinkThroughSlot works on plan positions only.
TVector2D XY(const TVector3D& p)
{
    return {p.X, p.Y};
}

} // namespace

TBaseOperazione2D::TBaseOperazione2D(TOpManagerField& operation) : m_Operation(&operation) {}

TBaseOperazione2D::~TBaseOperazione2D() = default;

bool TBaseOperazione2D::MessageShown() const
{
    return m_OpenChainShown || m_RefusalShown || Progress().BreakReported();
}

const TParametriOperazione& TBaseOperazione2D::Params() const
{
    return *m_Operation->Parameters;
}

TListaCatene& TBaseOperazione2D::Chains()
{
    return m_Operation->Chains;
}

TListaDiCurve3d& TBaseOperazione2D::Toolpath()
{
    return m_Operation->Toolpaths;
}

bool TBaseOperazione2D::DirectionReversed() const
{
    // A generator made without an operation reports no reversal.
    return m_Operation && m_Operation->Chains.DirectionReversed != 0;
}

void TBaseOperazione2D::BeginRun()
{
    // Fail removes only curves past this index, so curves already in the toolpath before the run
    // are kept.
    m_RunStart = Toolpath().size();
    m_OpenChainShown = false;
    m_RefusalShown = false;
    m_Collected.clear();
    m_Uncut.clear();
}

std::vector<int> TBaseOperazione2D::UncutChains() const
{
    // Chains may be noted more than once in a run; sorting and dropping repeats turns notes 3, 1,
    // 3 into 1, 3.
    std::vector<int> numbers = m_Uncut;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void TBaseOperazione2D::NoteUncutChain(int number)
{
    m_Uncut.push_back(number);
}

void TBaseOperazione2D::NoteUncutRegions(const TListaDiCurve& collection, bool counterClockwise,
                                         const TListaDiCurve3d& curves)
{
    // What a break left out is not the tool's doing.
    if (Progress().BreakReported() || m_Collected.size() != collection.Items.size())
        return;
    // Index i of the collection maps to m_Collected[i] only while both lists are the same length,
    // which the size check above ensures; CollectGroup drops from both together to keep them so.
    for (size_t i : RegionsWithoutCurves(collection, counterClockwise, curves))
        NoteUncutChain(m_Collected[i]);
}

bool TBaseOperazione2D::Fail()
{
    TListaDiCurve3d& toolpath = Toolpath();
    if (toolpath.size() > m_RunStart)
        toolpath.resize(m_RunStart);
    // The accumulator is emptied on both ends of a run so nothing carries into the next one.
    m_Accumulator.clear();
    Progress().EndProgress();
    return false;
}

bool TBaseOperazione2D::EndRun()
{
    m_Accumulator.clear();
    // StepAndRepeat copies the whole toolpath list as it stands at this point.
    if (Params().XformOn)
        StepAndRepeat();
    Progress().EndProgress();
    return true;
}

void TBaseOperazione2D::InitPassDistance()
{
    const TParametriOperazione& p = Params();
    // With no compensation side every pass lies on the chain itself (distance 0).
    m_BaseDistance = p.CompSide != 0 ? p.CompOffset + p.StockXY : 0.0;
    ResetPassCounters();
}

void TBaseOperazione2D::ResetPassCounters()
{
    m_RoughLeft = Params().RoughCount;
    m_FinishLeft = Params().FinishCount;
}

// Rough passes come first, each still leaving the remaining rough and all finish steps. With base
// 5.5, two rough of 3 and one finish of 0.5, the calls give 9, 6, then 5.5, each multiplied by
// CompSide.
double TBaseOperazione2D::NextPassDistance()
{
    const TParametriOperazione& p = Params();
    double d;
    if (m_RoughLeft > 0) {
        --m_RoughLeft;
        d = m_BaseDistance + m_RoughLeft * p.RoughSize + m_FinishLeft * p.FinishSize;
    } else {
        --m_FinishLeft;
        d = m_BaseDistance + m_FinishLeft * p.FinishSize;
    }
    return d * p.CompSide;
}

double TBaseOperazione2D::FinishDistance() const
{
    const TParametriOperazione& p = Params();
    // Unsigned, and read from the current finish counter: with one finish pass of 0.5 left, tool
    // radius 5 and stock 0.5 it is 6.
    return m_FinishLeft * p.FinishSize + p.CompOffset + p.StockXY;
}

std::vector<TBaseOperazione2D::TNestingGroup>
TBaseOperazione2D::NestingGroupsOf(const std::vector<const TACurva*>& curves)
{
    // Heads are the curves no other curve contains; each later gets the curves inside it. For A
    // containing B containing C, the one group is A at level 0, B at 1 and C at 2, since C also
    // lies inside B.
    const int n = static_cast<int>(curves.size());
    // A curve whose box reaches out of another's box is not inside it: only
    // the other pairs need the area test.
    std::vector<TABox> boxes(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i]->ExtendBox(boxes[i]);
    const double margin = AppConfig().FromMm(kBoxMarginMm);
    auto boxInside = [&](const TABox& a, const TABox& b) {
        // A curve with an invalid box passes the box test against anything; a valid box never fits
        // inside an invalid one.
        return !a.Valid || (b.Valid && a.MinX >= b.MinX - margin && a.MinY >= b.MinY - margin
                            && a.MaxX <= b.MaxX + margin && a.MaxY <= b.MaxY + margin);
    };
    // The area test of a pair is made once, on paths made once per curve
    // (at the chain tolerance, as CurveInsideCurve makes them).
    std::vector<std::optional<ClipperLib::Path>> paths(curves.size());
    std::unordered_map<uint64_t, bool> tested;
    auto pathOf = [&](int i) -> const ClipperLib::Path& {
        std::optional<ClipperLib::Path>& path = paths[size_t(i)];
        if (!path) {
            // The area tolerance is set just before each path is made, so every path is built at
            // the chain tolerance.
            AreaTolerance = ChainTol();
            path = BooleanPath(*curves[size_t(i)]);
        }
        return *path;
    };
    auto inside = [&](int i, int j) {
        if (!boxInside(boxes[size_t(i)], boxes[size_t(j)]))
            return false;
        // The key keeps the pair's order, since containment is one-way: (i, j) and (j, i) are
        // cached apart.
        const uint64_t key = uint64_t(uint32_t(i)) << 32 | uint32_t(j);
        const auto found = tested.find(key);
        if (found != tested.end())
            return found->second;
        const bool result = PathInsidePath(pathOf(i), pathOf(j));
        tested.emplace(key, result);
        return result;
    };
    std::vector<TNestingGroup> groups;
    for (int i = 0; i < n; ++i) {
        bool contained = false;
        for (int j = 0; j < n && !contained; ++j)
            contained = j != i && inside(i, j);
        if (!contained)
            groups.push_back({TNido{i, 0}});
    }
    // A single curve is its own group with no members to add.
    if (n == 1)
        return groups;
    for (TNestingGroup& group : groups) {
        const int head = group.front().CurveIndex;
        for (int i = 0; i < n; ++i) {
            if (i != head && inside(i, head))
                group.push_back(TNido{i, 1});
        }
        // Each member starts at level 1 and gains one for every other member of the group that
        // contains it.
        for (size_t a = 1; a < group.size(); ++a) {
            for (size_t b = 1; b < group.size(); ++b) {
                if (a != b && inside(group[a].CurveIndex, group[b].CurveIndex))
                    ++group[a].Level;
            }
        }
    }
    return groups;
}

void TBaseOperazione2D::BuildNestingGroups(const TListaDiCurve& curves)
{
    std::vector<const TACurva*> list;
    for (const auto& curve : curves.Items)
        list.push_back(curve.get());
    m_Groups = NestingGroupsOf(list);
}

void TBaseOperazione2D::MarkIslands(TArea& area)
{
    std::vector<const TACurva*> list;
    for (const auto& curve : area.Curves)
        list.push_back(curve.get());
    for (const TNestingGroup& group : NestingGroupsOf(list)) {
        for (const TNido& member : group)
            area.Curves[size_t(member.CurveIndex)]->Tag = member.Level != 0 ? 1 : 0;
    }
}

void TBaseOperazione2D::AddChainToArea(TArea& area, const TACurva& chain)
{
    auto copy = std::make_unique<TACurva>();
    // The area owns the copy; the chain passed in is left untouched.
    copy->Assign(chain);
    area.AddCurve(std::move(copy));
}

std::unique_ptr<TNcArea> TBaseOperazione2D::AreaFromChains(const TListaDiCurve& chains)
{
    auto area = std::make_unique<TNcArea>();
    for (const auto& chain : chains.Items)
        AddChainToArea(*area, *chain);
    return area;
}

std::unique_ptr<TListaDiCurve> TBaseOperazione2D::ChainCopies() const
{
    auto copies = std::make_unique<TListaDiCurve>();
    for (const auto& chain : m_Operation->Chains.Items) {
        auto copy = std::make_unique<TACurva>();
        copy->Assign(*chain);
        // The direction flag is set on each copy explicitly, alongside the geometry.
        copy->Reversed = chain->Reversed;
        copies->Add(std::move(copy));
    }
    return copies;
}

std::vector<int> TBaseOperazione2D::MemberNumbers(const TNestingGroup& group, const TListaDiCurve& copies)
{
    std::vector<int> numbers;
    for (const TNido& member : group) {
        // Skips members whose index is out of range or whose copy slot is empty; the numbers count
        // from 1.
        if (member.CurveIndex >= 0 && member.CurveIndex < copies.Count() &&
            copies.Items[static_cast<size_t>(member.CurveIndex)])
            numbers.push_back(member.CurveIndex + 1);
    }
    return numbers;
}

bool TBaseOperazione2D::CollectGroup(const TNestingGroup& group, TListaDiCurve& copies, TListaCatene& collection,
                                     std::string_view message)
{
    const std::vector<int> numbers = MemberNumbers(group, copies);
    m_Collected.insert(m_Collected.end(), numbers.begin(), numbers.end());
    bool hasOpen = false;
    // OrientByNesting reports through hasOpen whether the group held an open chain.
    collection.OrientByNesting(group, copies, hasOpen);
    if (!hasOpen)
        return true;
    UserNotifier().ShowMessage(EMessageKind::Error, LangText(message), LangText(LangKeys::String::ErrorCaption));
    m_OpenChainShown = true;
    // The last collected chain and its number are dropped together, keeping collection and
    // m_Collected the same length.
    if (!collection.Items.empty())
        collection.Items.pop_back();
    if (!m_Collected.empty())
        m_Collected.pop_back();
    return false;
}

void TBaseOperazione2D::ApplyTabs(TListaDiCurve3d& curves, int32_t chainId)
{
    const TParametriOperazione& p = Params();
    // Without tool data the tab keeps its own width, widened by nothing.
    const double diameter = p.ToolData ? p.ToolData->Diameter : 0.0;
    for (int t = 0; t < p.Tabs.Count(); ++t) {
        const TDatiTab& tab = p.Tabs.Tab(t);
        if (tab.ChainId != chainId)
            continue;
        // Only a strictly nearer curve replaces the best, so on a tie the earlier curve keeps the
        // tab; a chain's tabs go nowhere when the list is empty.
        double best = 1e8;
        int index = -1;
        TCurvePointRecord found;
        for (size_t i = 0; i < curves.size(); ++i) {
            const TCurvePointRecord r = NearestPointOnCurve(*curves[i], tab.ChainPoint);
            if (r.Distance < best) {
                best = r.Distance;
                index = static_cast<int>(i);
                found = r;
            }
        }
        if (index >= 0)
            ApplyTab(curves, index, found, p.Tabs.Full != 0, p.Tabs.TabThickness, p.Tabs.TabWidth + diameter);
    }
}

std::vector<double> TBaseOperazione2D::DepthLevels() const
{
    const TParametriOperazione& p = Params();
    std::vector<double> levels;
    double z = p.ZTop;
    // One level per pass, plus one more when HasRemainder is set; from ZTop 0 with pass depths 2,
    // 2 and 1 the levels are -2, -4 and -5.
    for (int32_t k = 1; k <= p.PassCount + p.HasRemainder; ++k) {
        z -= m_Operation->PassDepth(k);
        levels.push_back(z);
    }
    return levels;
}

void TBaseOperazione2D::AddLevelCopy(const TCurva3d& curve, double z)
{
    auto copy = std::make_unique<TCurvaNci3d>();
    copy->CopyWithZOffset(curve, z);
    // Level copies carry cycle code 0, unlike drill curves.
    copy->Code = 0;
    Toolpath().push_back(std::move(copy));
}

void TBaseOperazione2D::AddDepthLevelsOfCurve(const TCurva3d& curve)
{
    for (double z : DepthLevels())
        AddLevelCopy(curve, z);
}

void TBaseOperazione2D::AddDepthLevels(const TListaDiCurve3d& curves)
{
    // All curves are copied at one level before the next level begins, top level first.
    for (double z : DepthLevels()) {
        for (const auto& curve : curves)
            AddLevelCopy(*curve, z);
    }
}

void TBaseOperazione2D::AddDepthLevelsAndClear(TListaDiCurve3d& curves)
{
    AddDepthLevels(curves);
    curves.clear();
}

void TBaseOperazione2D::StepAndRepeat()
{
    const TParametriOperazione& p = Params();
    TListaDiCurve3d& toolpath = Toolpath();
    const size_t n = toolpath.size();
    // No rows means no copies; no columns leaves the inner loop empty just the same.
    if (n == 0 || p.StepCountY <= 0)
        return;
    for (int32_t iy = 1; iy <= p.StepCountY; ++iy) {
        for (int32_t ix = 1; ix <= p.StepCountX; ++ix) {
            // Grid position (1, 1) is the unshifted place and is skipped. A 2 by 2 grid with StepX
            // 50 and StepY 30 adds copies at (50, 0), (0, 30) and (50, 30); a zero step also skips
            // its repeats.
            const double dx = (ix - 1) * p.StepX, dy = (iy - 1) * p.StepY;
            if (std::fabs(dx) <= SystemTol() && std::fabs(dy) <= SystemTol())
                continue;
            // Only the n curves present before the loop are copied, so copies are never copied
            // again; a null copy is left out.
            for (size_t j = 0; j < n; ++j) {
                if (auto copy = TranslatedCopy(*toolpath[j], dx, dy))
                    toolpath.push_back(std::move(copy));
            }
        }
    }
}

void TBaseOperazione2D::AddLeadInOut(TACurva& curve) const
{
    curve.AddLeadInOut(LeadParams());
}

TLeadInOutParams TBaseOperazione2D::LeadParams() const
{
    const TParametriOperazione& p = Params();
    // The compensation side flips when the chain list runs reversed.
    const int side = p.CompSide * (DirectionReversed() ? -1 : 1);
    return {side, p.LeadInKind, p.LeadInLength, p.LeadOutKind, p.LeadOutLength};
}

void TBaseOperazione2D::AddDrillCurve(const TACurva& chain)
{
    const TParametriOperazione& p = Params();
    auto curve = std::make_unique<TCurvaNci3d>();
    curve->FromMachiningCurve(chain, p.ZDepth);
    curve->Reversed = chain.Reversed;
    // The cycle code is 81 plus the cycle type, so cycle type 2 gives 83.
    curve->Code = 81 + p.CycleType;
    Toolpath().push_back(std::move(curve));
}

bool TBaseOperazione2D::AddEntryMoves(TListaDiCurve3d& curves)
{
    const TParametriOperazione& p = Params();
    // A tool of no size would never get down to the curve.
    if (!p.ToolData || p.ToolData->Diameter <= SystemTol() || !m_LinkArea)
        return true;
    // PocketEntry 1 asks for ramps, 2 for helices; any other value adds nothing.
    if (p.PocketEntry == 1)
        AddRampEntries(curves);
    else if (p.PocketEntry == 2)
        AddHelixEntries(curves);
    return true;
}

void TBaseOperazione2D::PlaceEntries(TListaDiCurve3d& curves, const TEntryMaker& make, const TJoin& join)
{
    // The index is advanced by hand because the list grows as entries go in.
    for (size_t i = 0; i < curves.size();) {
        TCurvaNci3d& c = *curves[i];
        int32_t index = 0;
        std::unique_ptr<TCurvaNci3d> entry = make(c, index);
        if (!entry) {
            ++i;
            continue;
        }
        size_t placed = 0;
        const auto insert = [&](std::unique_ptr<TCurvaNci3d> curve) {
            curves.insert(curves.begin() + ptrdiff_t(i), std::move(curve));
            ++placed;
        };
        // If the curve joins onto the entry, the entry takes its place and one step moves past it;
        // otherwise the entry goes before the curve and two steps skip both.
        if (index <= 0) {
            // At the curve's start: the entry runs on into it, or goes first.
            if (join(*entry, curves[i]))
                curves[i] = std::move(entry);
            else
                insert(std::move(entry));
            i += placed + 1;
            continue;
        }
        // Elsewhere: the entry, the curve's first part run back to its
        // start, then the rest; each joined to the one before when it can.
        TCurva3d::TSplit split = c.Split(index);
        // The first part then runs from the entry's vertex back to the curve's start.
        split.First->Reverse();
        // The original curve goes only after Split has made its two parts, which no longer depend
        // on it.
        curves.erase(curves.begin() + ptrdiff_t(i));
        if (!join(*split.First, split.Second))
            insert(std::move(split.Second));
        if (!join(*entry, split.First))
            insert(std::move(split.First));
        insert(std::move(entry));
        // Skips every curve placed, landing on the next original curve.
        i += placed;
    }
}

void TBaseOperazione2D::AddRampEntries(TListaDiCurve3d& curves)
{
    const TParametriOperazione& p = Params();
    const double d = p.ToolData->Diameter;
    PlaceEntries(
        curves,
        [&](TCurvaNci3d& c, int32_t& index) -> std::unique_ptr<TCurvaNci3d> {
            // No place found, or a ramp of under two vertices, leaves the curve without an entry.
            const TRampPlace place = FindRampStart(c, p.CompOffset, d, *m_LinkArea);
            if (!place.Found)
                return nullptr;
            // The ramp descends at the 3 degree entry angle from its start along the place's
            // angle.
            const TRampa ramp(place.Start, d, p.ZStep, place.Angle, kEntryAngle);
            if (ramp.VertexCount() < 2)
                return nullptr;
            index = place.Index;
            auto entry = std::make_unique<TCurvaNci3d>();
            entry->Assign(ramp);
            return entry;
        },
        [](TCurvaNci3d& first, std::unique_ptr<TCurvaNci3d>& second) { return first.AppendIfContinuous(second); });
}

bool TBaseOperazione2D::LinkThroughSlot(TCurvaNci3d& first, std::unique_ptr<TCurvaNci3d>& second)
{
    // An empty or freed curve is never linked.
    if (first.Vertices.empty() || !second || second->Vertices.empty())
        return false;
    const double halfWidth = 0.5 * Params().ToolData->Diameter;
    // The curves link only when a slot of half the tool width between the end of the first and the
    // start of the second stays inside the link area.
    if (m_LinkArea->SlotLeaves(XY(first.Vertices.back().EndPoint), XY(second->Vertices.front().EndPoint), halfWidth))
        return false;
    first.Vertices.insert(first.Vertices.end(), second->Vertices.begin(), second->Vertices.end());
    // The second curve's vertices now live in the first, so its slot is freed.
    second.reset();
    return true;
}

void TBaseOperazione2D::AddHelixEntries(TListaDiCurve3d& curves)
{
    const TParametriOperazione& p = Params();
    const double radius = kHelixRadiusShare * p.ToolData->Diameter;
    PlaceEntries(
        curves,
        [&](TCurvaNci3d& c, int32_t& index) -> std::unique_ptr<TCurvaNci3d> {
            // The flag passed here is whether PocketType is 0.
            const THelixPlace place = FindHelixPlace(c, p.PocketType == 0, *m_LinkArea, p.CompOffset, radius);
            if (!place.Found)
                return nullptr;
            const TElica helix(place.Point, radius, p.ZStep, kEntryAngle);
            // A helix with no vertices adds no entry.
            if (helix.VertexCount() == 0)
                return nullptr;
            index = place.Index;
            auto entry = std::make_unique<TCurvaNci3d>();
            entry->Assign(helix);
            return entry;
        },
        [this](TCurvaNci3d& first, std::unique_ptr<TCurvaNci3d>& second) { return LinkThroughSlot(first, second); });
}
