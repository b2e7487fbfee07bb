#include "nc/sim/TextReplayNotes.h"

#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "nc/editor/TextSimulation.h"
#include "nc/gcode/LeggeGCode.h"
#include "nc/gcode/LineWords.h"

#include <string_view>

namespace {

// A line is shown up to this many characters.
constexpr size_t kShownLineLength = 120;

std::string ShownLine(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.size() > kShownLineLength) {
        text.resize(kShownLineLength);
        text += "...";
    }
    return text;
}

void Tell(const std::string& text)
{
    if (!text.empty())
        UserNotifier().ShowMessage(EMessageKind::Warning, text, std::string());
}

} // namespace

void TTextReplayNotes::Reset()
{
    m_ModesChecked = false;
    m_Skipped.clear();
    m_Count = 0;
    m_FirstLine = -1;
    m_FirstText.clear();
}

std::string TTextReplayNotes::ModeText(const TLeggeGCode& reader, const std::string& text)
{
    TModeWords words;
    const std::vector<std::string> compensation = {reader.CompLeft, reader.CompRight};
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        const TLineCode code = SplitComments(line, reader.StartComment, reader.EndComment, reader.Dialect);
        FindModeWords(code.Read, reader.Dialect, words, compensation);
        FindModeWords(code.Dropped, reader.Dialect, words, compensation);
    }
    const bool inch = reader.UnitWord == "INCH";
    std::string notice;
    const auto add = [&notice](std::string_view key, const std::string& word) {
        if (word.empty())
            return;
        if (!notice.empty())
            notice += "\r\n";
        notice += LangFormat(LangText(key), {word});
    };
    add(LangKeys::String::ReplayInchWord, inch ? std::string() : words.Inch);
    add(LangKeys::String::ReplayMillimetreWord, inch ? words.Millimetre : std::string());
    add(LangKeys::String::ReplayIncrementalWord, reader.IncrementalMode ? std::string() : words.Incremental);
    add(LangKeys::String::ReplayAbsoluteWord, reader.IncrementalMode ? words.Absolute : std::string());
    add(LangKeys::String::ReplayDiameterWord, reader.XDiameterMode ? std::string() : words.Diameter);
    add(LangKeys::String::ReplayRadiusWord, reader.XDiameterMode ? words.Radius : std::string());
    std::string compensationWords;
    for (const std::string& word : words.Compensation)
        compensationWords += (compensationWords.empty() ? "" : ", ") + word;
    add(LangKeys::String::ReplayCompensationWords, compensationWords);
    return notice;
}

void TTextReplayNotes::CheckModes(const TLeggeGCode& reader, const TGCodeTextSource& text)
{
    if (m_ModesChecked)
        return;
    m_ModesChecked = true;
    Tell(ModeText(reader, text.WholeText()));
}

void TTextReplayNotes::NoteSkipped(int32_t line, const std::string& text)
{
    if (line < 0)
        return;
    const auto index = static_cast<size_t>(line);
    if (index >= m_Skipped.size())
        m_Skipped.resize(index + 1, false);
    if (m_Skipped[index])
        return;
    m_Skipped[index] = true;
    ++m_Count;
    if (m_FirstLine < 0 || line < m_FirstLine) {
        m_FirstLine = line;
        m_FirstText = text;
    }
}

std::string TTextReplayNotes::SkippedText() const
{
    if (m_Count == 0)
        return std::string();
    return LangFormat(LangText(LangKeys::String::ReplaySkippedLines),
                      {std::to_string(m_Count), std::to_string(m_FirstLine + 1), ShownLine(m_FirstText)});
}

void TTextReplayNotes::EndOfRun()
{
    const std::string notice = SkippedText();
    Reset();
    Tell(notice);
}
