/*
 * Implements the test notifier. The constructor installs it through SetUserNotifier and keeps the
 * notifier it replaced, which the destructor puts back, so nested instances must go away in the
 * reverse order of their creation. Each prompt records a message or a prompt, then takes the front
 * of the queue of its kind. Without a queued answer, Yes/No questions fall back to DefaultAnswer
 * and every other prompt gives a cancelled (empty or null) result. Prompt is the one place that
 * records prompts and, when Strict is set, fails an unscripted one.
 */
#include "tests/support/RecordingNotifier.h"

#include <gtest/gtest.h>

namespace kbtest {

namespace {

// Removes and returns the front of a queue; an empty queue gives nullopt, which callers turn into
// their fallback with value_or.
template <class T> std::optional<T> Take(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

TRecordingNotifier::TRecordingNotifier() : m_Previous(SetUserNotifier(this)) {}

TRecordingNotifier::~TRecordingNotifier() { SetUserNotifier(m_Previous); }

void TRecordingNotifier::Prompt(const std::string& what, bool scripted)
{
    m_Prompts.push_back(what);
    if (Strict && !scripted)
        ADD_FAILURE() << "unexpected prompt: " << what;
}

void TRecordingNotifier::ShowMessage(EMessageKind kind, const std::string& text, const std::string& caption)
{
    m_Messages.push_back({kind, text, caption, false});
    if (OnMessage)
        OnMessage(m_Messages.back());
}

EUserAnswer TRecordingNotifier::AskYesNo(const std::string& text, const std::string& caption)
{
    m_Messages.push_back({EMessageKind::Warning, text, caption, true});
    // Whether the prompt counts as scripted is decided before Take consumes the answer, so the
    // last queued answer still counts.
    Prompt("question " + text, !m_Answers.empty());
    return Take(m_Answers).value_or(DefaultAnswer);
}

EUserAnswer TRecordingNotifier::AskYesNoCancel(const std::string& text, const std::string& caption)
{
    m_Messages.push_back({EMessageKind::Warning, text, caption, true});
    Prompt("yesnocancel " + text, !m_Answers.empty());
    return Take(m_Answers).value_or(DefaultAnswer);
}

EUserAnswer TRecordingNotifier::AskYesNoChecked(const std::string& text, const std::string& caption,
                                                const std::string& checkText, bool& checked)
{
    m_Messages.push_back({EMessageKind::Warning, text, caption, true});
    m_LastCheckText = checkText;
    // A plain scripted answer serves too and leaves the box as it is.
    Prompt("checked " + text, !m_Checked.empty() || !m_Answers.empty());
    // A queued check-box answer wins; only when none is queued does a plain answer apply, and then
    // checked is left untouched.
    const std::optional<TChecked> answer = Take(m_Checked);
    if (!answer)
        return Take(m_Answers).value_or(DefaultAnswer);
    checked = answer->Checked;
    return answer->Answer;
}

std::string TRecordingNotifier::FileName(const TFileRequest& request, const char* kind)
{
    m_LastFileRequest = request;
    Prompt(kind, !m_FileNames.empty());
    return Take(m_FileNames).value_or(std::string());
}

std::string TRecordingNotifier::AskOpenFileName(const TFileRequest& request) { return FileName(request, "open"); }

std::string TRecordingNotifier::AskSaveFileName(const TFileRequest& request) { return FileName(request, "save"); }

std::optional<uint32_t> TRecordingNotifier::AskColor(uint32_t)
{
    Prompt("color", !m_Colors.empty());
    // The queue holds optionals, so a scripted nullopt and an empty queue both give nullopt;
    // value_or unwraps only the outer level.
    return Take(m_Colors).value_or(std::nullopt);
}

std::optional<TFontChoice> TRecordingNotifier::AskFont(const TFontChoice&)
{
    Prompt("font", !m_Fonts.empty());
    return Take(m_Fonts).value_or(std::nullopt);
}

int TRecordingNotifier::RunDialog(std::string_view name, const std::function<int()>&)
{
    // A queued dialog is used only when the front entry has this name. A mismatched front entry
    // stays queued and the call returns 0, so queued dialogs must follow the order the program
    // runs them in.
    const bool scripted = !m_Dialogs.empty() && m_Dialogs.front().Name == name;
    Prompt("dialog " + std::string(name), scripted);
    if (!scripted)
        return 0;
    const std::optional<TDialog> dialog = Take(m_Dialogs);
    // An entry queued with an empty function still counts as scripted, but the dialog returns 0.
    return dialog->Answer ? dialog->Answer() : 0;
}

} // namespace kbtest
