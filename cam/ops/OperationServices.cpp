/*
 * Holds the process-wide post-processor values and operations shell behind the header's getters.
 * Each setter swaps an unowned raw pointer and returns the old one, so a caller can put it back
 * later. PostInfo falls back to a static default while none is installed.
 */
#include "cam/ops/OperationServices.h"

#include "core/settings/AppConfig.h"

namespace {

class TDefaultPostInfo : public TPostInfo {
public:
    bool OmitZ() const override { return false; }
    bool LPJPost() const override { return false; }
    double HomeX() const override { return 0.0; }
    double HomeZ() const override { return 0.0; }
    // The name is read from the settings on every call and is not cached.
    std::string PostName() const override { return AppConfig().Pst(); }
};

TDefaultPostInfo g_DefaultPostInfo;
TPostInfo* g_PostInfo = nullptr;
TOperationsShell* g_Shell = nullptr;

} // namespace

const TPostInfo& PostInfo()
{
    return g_PostInfo ? *g_PostInfo : g_DefaultPostInfo;
}

TPostInfo* SetPostInfo(TPostInfo* info)
{
    TPostInfo* previous = g_PostInfo;
    g_PostInfo = info;
    return previous;
}

TOperationsShell* OperationsShell()
{
    return g_Shell;
}

TOperationsShell* SetOperationsShell(TOperationsShell* shell)
{
    TOperationsShell* previous = g_Shell;
    g_Shell = shell;
    return previous;
}
