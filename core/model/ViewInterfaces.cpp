/*
 * Keeps one process-wide set of view services, which a scope swaps and restores, and lets a thread
 * override it with its own scene builder through a thread-local pointer that ViewServices checks
 * first.
 */
#include "core/model/ViewInterfaces.h"

namespace {

TViewServices& Installed()
{
    static TViewServices services;
    return services;
}

// The services of a thread that has its own (TThreadSceneScope), or null.
thread_local const TViewServices* t_ThreadServices = nullptr;

} // namespace

// Example: 0x0000FF00 gives R 0, G 1, B 0.
TSceneColor SceneColorFromWinColor(uint32_t color, float alpha)
{
    return TSceneColor{static_cast<float>(color & 0xffu) / 255.0f, static_cast<float>((color >> 8) & 0xffu) / 255.0f,
                       static_cast<float>((color >> 16) & 0xffu) / 255.0f, alpha};
}

const TViewServices& ViewServices()
{
    if (t_ThreadServices)
        return *t_ThreadServices;
    return Installed();
}

void InstallViewServices(const TViewServices& services)
{
    Installed() = services;
}

// Reads the installed services, never a thread's own, so the sink and command status come from the
// process-wide set.
TLiveReadoutSink* ActiveLiveReadout()
{
    const TViewServices& s = Installed();
    if (!s.Readout)
        return nullptr;
    if (s.Commands && s.Commands->HasSuspendedCommand())
        return nullptr;
    return s.Readout;
}

TViewServicesScope::TViewServicesScope(const TViewServices& services) : m_Previous(Installed())
{
    Installed() = services;
}

TViewServicesScope::~TViewServicesScope()
{
    Installed() = m_Previous;
}

// Keeps the previous thread pointer so nested scopes restore the outer one; the other services
// stay null.
TThreadSceneScope::TThreadSceneScope(TSceneBuilder* scene) : m_Previous(t_ThreadServices)
{
    m_Services.Scene = scene;
    t_ThreadServices = &m_Services;
}

TThreadSceneScope::~TThreadSceneScope()
{
    t_ThreadServices = m_Previous;
}
