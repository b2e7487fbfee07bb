/*
 * Installs machining's arc fitter, post values and unit listener at construction, keeping each
 * previous one, and puts them back when the object goes; the fitter hands a filter curve's
 * vertices to a machining curve and back.
 */
#include "app/MachiningHooks.h"

#include "cam/curves/ACurva.h"
#include "cam/tools/UnitToolLibraries.h"
#include "core/settings/AppConfig.h"
#include "nc/writer/ScriveGCode.h"

#include <utility>

void FitFilterCurveArcs(TFilterCurve& curve, double tolerance, double minimum, double maximum)
{
    TACurva machining;
    machining.Vertices = std::move(curve.Vertices);
    machining.Closed = curve.Closed ? 1 : 0;
    // The shared AreaTolerance takes the filter's tolerance before the fit.
    AreaTolerance = tolerance;
    machining.FitArcs(minimum, maximum);
    // Moved back, so the caller's curve holds the fitted vertices.
    curve.Vertices = std::move(machining.Vertices);
}

TMachiningHooks::TMachiningHooks(TAppConfig& config) : m_PostInfo(GCodeWriter()), m_Config(config)
{
    AreaTolerance = config.ChainTol;
    m_PreviousFitter = SetArcFitter(FitFilterCurveArcs);
    m_PreviousPostInfo = SetPostInfo(&m_PostInfo);
    m_PreviousUnitListener = config.SetUnitListener(
        [&config](const std::string& previousUnitWord) { FollowUnitToolLibraries(config, previousUnitWord); });
}

TMachiningHooks::~TMachiningHooks()
{
    // Restored in the reverse order of installation.
    m_Config.SetUnitListener(std::move(m_PreviousUnitListener));
    SetPostInfo(m_PreviousPostInfo);
    SetArcFitter(std::move(m_PreviousFitter));
}
