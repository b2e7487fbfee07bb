/*
 * Builds the warnings for a replay of the editor's text. FindProgramEnd and ModeText scan the
 * whole text line by line, splitting off comments by the reader's marks and dialect, while
 * NoteSkipped collects the unreadable lines of a run. CheckModes tells the mode notice at most
 * once until Reset. EndOfRun joins the skipped-lines notice and the program-end notice into one
 * warning, then resets everything except whether the end was told, which BeforeEnd clears so a
 * later run past the end tells it again.
 */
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

// Line ends are dropped before the length cut, so a 130-character line shows its first 120
// characters followed by "...", 123 in all.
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

// An empty notice shows no message.
void Tell(const std::string& text)
{
    if (!text.empty())
        UserNotifier().ShowMessage(EMessageKind::Warning, text, std::string());
}

// Calls fn(line) for every line of the text, parted by line ends, until it
// returns false.
template <class F> void ForEachLine(std::string_view text, F fn)
{
    // The loop stops when the view is empty, so a trailing line end yields no empty last line:
    // "a\nb" gives "a" and "b", while "a\n" gives only "a". A '\r' before the '\n' stays in the
    // line.
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!fn(line))
            return;
    }
}

// The end word in code.Read comes first; code.Dropped is searched only when Read holds none.
std::string EndWordOf(const TLineCode& code, uint8_t dialect)
{
    const std::string word = ProgramEndWord(code.Read, dialect);
    return word.empty() ? ProgramEndWord(code.Dropped, dialect) : word;
}

} // namespace

TProgramEnd TTextReplayNotes::FindProgramEnd(const TLeggeGCode& reader, const TGCodeTextSource& text)
{
    TProgramEnd end;
    int32_t index = 0;
    // Lines before the end are searched for an end word; once it is found, each later line holding
    // a move word is counted. The lambda always returns true, so every line is read.
    ForEachLine(text.WholeText(), [&](std::string_view line) {
        const TLineCode code = SplitComments(line, reader.StartComment, reader.EndComment, reader.Dialect);
        if (end.Line < 0) {
            end.Word = EndWordOf(code, reader.Dialect);
            if (!end.Word.empty())
                end.Line = index;
        } else if (HoldsMoveWord(code.Read, reader.Dialect) || HoldsMoveWord(code.Dropped, reader.Dialect)) {
            // The post-increment makes the count zero only on the first move line, so that line
            // alone sets FirstMoveLine and FirstMoveText.
            if (end.MoveLines++ == 0) {
                end.FirstMoveLine = index;
                end.FirstMoveText = line;
            }
        }
        ++index;
        return true;
    });
    return end;
}

void TTextReplayNotes::Reset()
{
    m_ModesChecked = false;
    m_EndTold = false;
    m_Skipped.clear();
    m_Count = 0;
    m_FirstLine = -1;
    m_FirstText.clear();
}

std::string TTextReplayNotes::ModeText(const TLeggeGCode& reader, const std::string& text)
{
    TModeWords words;
    // Besides the standard words, the reader's own left and right compensation words count.
    const std::vector<std::string> compensation = {reader.CompLeft, reader.CompRight};
    ForEachLine(text, [&](std::string_view line) {
        const TLineCode code = SplitComments(line, reader.StartComment, reader.EndComment, reader.Dialect);
        FindModeWords(code.Read, reader.Dialect, words, compensation);
        FindModeWords(code.Dropped, reader.Dialect, words, compensation);
        // Returning false stops the scan after the line that ends the program; that line's own
        // words still count, but later ones are never named.
        return EndWordOf(code, reader.Dialect).empty();
    });
    // Only the unit word "INCH" makes the reader inch; any other counts as millimetre, so inch
    // words are named and millimetre words are not.
    const bool inch = reader.UnitWord == "INCH";
    std::string notice;
    // Each named word adds one localised line, joined by CR LF; an empty word adds nothing.
    const auto add = [&notice](std::string_view key, const std::string& word) {
        if (word.empty())
            return;
        if (!notice.empty())
            notice += "\r\n";
        notice += LangFormat(LangText(key), {word});
    };
    // Each pair names only the words opposite to the reader's mode: for an incremental reader, the
    // absolute words are named, otherwise the incremental ones.
    add(LangKeys::String::ReplayInchWord, inch ? std::string() : words.Inch);
    add(LangKeys::String::ReplayMillimetreWord, inch ? words.Millimetre : std::string());
    add(LangKeys::String::ReplayIncrementalWord, reader.IncrementalMode ? std::string() : words.Incremental);
    add(LangKeys::String::ReplayAbsoluteWord, reader.IncrementalMode ? words.Absolute : std::string());
    add(LangKeys::String::ReplayDiameterWord, reader.XDiameterMode ? std::string() : words.Diameter);
    add(LangKeys::String::ReplayRadiusWord, reader.XDiameterMode ? words.Radius : std::string());
    std::string compensationWords;
    // All compensation words go into one entry, joined like "G41, G42".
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
    // The flags grow to cover the line, and a second note of the same line returns early, so
    // m_Count counts distinct lines.
    if (index >= m_Skipped.size())
        m_Skipped.resize(index + 1, false);
    if (m_Skipped[index])
        return;
    m_Skipped[index] = true;
    ++m_Count;
    // The lowest line noted is kept as the first, whatever order the notes arrive in.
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

std::string TTextReplayNotes::EndText(const TProgramEnd& end)
{
    // There is nothing to tell when no line ends the program or no move follows the end.
    if (end.Line < 0 || end.MoveLines == 0)
        return std::string();
    return LangFormat(LangText(LangKeys::String::ReplayProgramEnd),
                      {end.Word, std::to_string(end.Line + 1), std::to_string(end.MoveLines),
                       std::to_string(end.FirstMoveLine + 1), ShownLine(end.FirstMoveText)});
}

void TTextReplayNotes::EndOfRun(const TProgramEnd& end)
{
    std::string notice = SkippedText();
    const std::string endNotice = m_EndTold ? std::string() : EndText(end);
    if (!notice.empty() && !endNotice.empty())
        notice += "\r\n";
    notice += endNotice;
    // Reset clears m_EndTold, so the told state is carried across it; once the end is told, it
    // stays told until BeforeEnd.
    const bool endTold = m_EndTold || !endNotice.empty();
    Reset();
    m_EndTold = endTold;
    Tell(notice);
}
