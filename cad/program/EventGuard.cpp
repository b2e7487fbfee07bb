/*
 * Keeps the application title in a function-local static and shows exception texts as error
 * messages under that title. Out-of-memory exceptions get a localized message instead.
 */
#include "cad/program/EventGuard.h"

#include "core/model/UserNotifier.h"
#include "core/settings/Language.h"

#include <new>

namespace {

std::string& TitleStore()
{
    // Initialized on first use, so the title exists even for calls made during static
    // initialization.
    static std::string title = "Kestrabel 3";
    return title;
}

} // namespace

const std::string& ApplicationTitle() { return TitleStore(); }

void SetApplicationTitle(const std::string& title) { TitleStore() = title; }

void ShowExceptionMessage(const std::exception& e)
{
    // The library's own text ("std::bad_alloc") tells a user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        ShowExceptionText(LangText(LangKeys::String::OutOfMemory));
        return;
    }
    ShowExceptionText(e.what());
}

void ShowExceptionText(const std::string& text)
{
    UserNotifier().ShowMessage(EMessageKind::Error, text, ApplicationTitle());
}
