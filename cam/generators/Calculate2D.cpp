#include "cam/generators/Calculate2D.h"

#include "cam/generators/Contorno.h"
#include "cam/generators/Tasca.h"
#include "cam/ops/OpKinds.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "cam/tools/DatiUtBase.h"
#include "core/geometry/Tolerance.h"
#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// A run that ended without a toolpath and without telling the user why;
// a pocket's failure is reported also after the break box.
bool ReportFailure(bool result, const TBaseOperazione2D& generator, bool always = false)
{
    if (!result && (always || !generator.MessageShown()))
        UserNotifier().ShowMessage(EMessageKind::Warning, LangText(LangKeys::String::ToolBadNumber),
                                   LangText(LangKeys::String::ErrorCaption));
    return result;
}

// A run that cut nothing inside some closed chains because the tool does
// not fit there says so once, naming them; with nothing cut anywhere it has
// no toolpath to keep.
bool ReportUncut(bool result, const TBaseOperazione2D& generator, const TOpManagerField& operation)
{
    const std::vector<int> uncut = generator.UncutChains();
    if (!result || uncut.empty())
        return result;
    std::string numbers;
    for (const int number : uncut)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
    const TParametriOperazione& p = *operation.Parameters;
    const double diameter = p.ToolData && p.ToolData->Diameter > 0.0 ? p.ToolData->Diameter : 2.0 * p.CompOffset;
    UserNotifier().ShowMessage(EMessageKind::Warning,
                               LangFormat(LangText(LangKeys::String::ChainsTooNarrow),
                                          {numbers, FormatToolSize(diameter)}),
                               LangText(LangKeys::String::ErrorCaption));
    return operation.ToolpathVertexCount() > 0;
}

// The value and a limit written with as many decimals as the limit needs to
// show two significant digits, the value as many to show its own two (2.5
// against 20 is "2.5", not "2") and the two need to read apart (unless they
// are equal), at most 12; trimmed.
std::pair<std::string, std::string> FormatBesideLimit(double value, double limit)
{
    for (int decimals = 0;; ++decimals) {
        std::string v = FormatFixedTrim(value, decimals);
        std::string l = FormatFixedTrim(limit, decimals);
        const bool limitShown = std::fabs(limit) * std::pow(10.0, decimals) >= 10.0;
        const bool valueShown = value == 0.0 || std::fabs(value) * std::pow(10.0, decimals) >= 10.0;
        if (decimals == 12 || (limitShown && valueShown && (v != l || value == limit)))
            return {std::move(v), std::move(l)};
    }
}

} // namespace

std::optional<std::string> CalculationRefusal(const TOpManagerField& operation)
{
    if (!operation.Parameters)
        return std::nullopt;
    const TParametriOperazione& p = *operation.Parameters;
    const int kind = operation.Kind;
    if (OpKindInfo(kind).Tool == TOpToolRecord::Mill && p.ToolData && !(p.ToolData->Diameter > 0.0))
        return LangFormat(LangText(LangKeys::String::ToolNoDiameter),
                          {p.ToolData->ToolName, FormatCoord(p.ToolData->Diameter)});
    // Rings no farther apart than the tolerance would never leave the
    // pocket, zig-zag bands closer than the hatcher tells apart would lose
    // passes: the least step over follows from the tool.
    if (kind == OpKind::Pocket && p.CompOffset > 0.0 && !(p.StepOverPercent > LeastPocketStepOver(p))) {
        const auto [value, least] = FormatBesideLimit(p.StepOverPercent, LeastPocketStepOver(p));
        return LangFormat(LangText(LangKeys::String::PocStepOverTooSmall), {value, least});
    }
    const bool contour = kind == OpKind::Contour || kind == OpKind::Letters;
    // The rapid moves run at the feed plane: at or below the top of part
    // they would run through it.
    if ((contour || kind == OpKind::Pocket || kind == OpKind::Drilling) && p.ZRapid <= p.ZTop + SystemTol())
        return LangText(LangKeys::String::ZTopNotBelowRapid);
    if ((contour || kind == OpKind::Pocket) && p.ZDepth > p.ZTop + SystemTol())
        return LangText(LangKeys::String::ZTopBelowDepth);
    if (contour && p.MakeTabs && p.Tabs.Count() == 0)
        return LangText(LangKeys::String::NoTabPlaced);
    if (kind == OpKind::Drilling && p.CycleType == 1 && std::fabs(p.ZStep) <= SystemTol())
        return LangFormat(LangText(LangKeys::String::PeckIncrementZero), {FormatCoord(p.ZStep)});
    if (kind == OpKind::Drilling && p.CycleType == 2 && std::fabs(p.StockXY) <= SystemTol())
        return LangFormat(LangText(LangKeys::String::TapPitchZero), {FormatCoord(p.StockXY)});
    return std::nullopt;
}

bool CalculateOperation2D(TOpManagerField& operation, TWorkMonitor* monitor, const TUserBreak_ProgBar::TClock& clock)
{
    operation.ClearToolpaths();
    if (const std::optional<std::string> refusal = CalculationRefusal(operation)) {
        UserNotifier().ShowMessage(EMessageKind::Warning, *refusal, LangText(LangKeys::String::ErrorCaption));
        return false;
    }
    const auto prepare = [&](TUserBreak_ProgBar& generator, bool percent) {
        generator.Bind(monitor, percent);
        if (clock)
            generator.SetClock(clock);
    };
    switch (operation.Kind) {
    case OpKind::Contour:
    case OpKind::Letters: {
        TContorno contour(operation);
        prepare(contour, false);
        return ReportUncut(ReportFailure(contour.Calculate(), contour), contour, operation);
    }
    case OpKind::Drilling: {
        TCiclo cycle(operation);
        return ReportFailure(cycle.Calculate(), cycle);
    }
    case OpKind::Pocket: {
        TTasca pocket(operation);
        prepare(pocket, true);
        if (operation.Parameters->PocketType != 0)
            return ReportUncut(ReportFailure(pocket.CalculateOffset(), pocket, true), pocket, operation);
        try {
            return ReportUncut(ReportFailure(pocket.CalculateParallel(), pocket, true), pocket, operation);
        } catch (const ERasterTooFine& refused) {
            // A step over the zig-zag cannot be made with, named with its
            // page; nothing of the groups done before is kept.
            operation.ClearToolpaths();
            UserNotifier().ShowMessage(
                EMessageKind::Warning,
                refused.Text(LangKeys::String::PocStepOverTooManyLines, operation.Parameters->StepOverPercent),
                LangText(LangKeys::String::ErrorCaption));
            return false;
        }
    }
    default:
        return false;
    }
}
