#include "nc/gcode/LineWords.h"

#include "nc/post/PostProcessor.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

constexpr std::string_view kNumberChars = "+-.0123456789";
// The letters whose numbers the reader takes.
constexpr std::string_view kReaderLetters = "XYZIJKRFG";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsoLike(uint8_t dialect)
{
    return dialect == PostDialect::ISO || dialect == PostDialect::LASER || dialect == PostDialect::Lathe;
}

bool HeiFrameLine(std::string_view code)
{
    return code.find("BEGIN PGM") != std::string_view::npos || code.find("END PGM") != std::string_view::npos;
}

// Calls fn(letter, number) for every word of code, the letter as written,
// the number from after the letter to its last number character (blanks
// looked through included); an O followed by "<" (a named O word) gives the
// number "<". In the ISO-like dialects (isoLike) blanks may part a letter
// from its number, and a letter standing alone without one is a word with
// an empty number ("G X5").
template <class F> void ForEachWord(std::string_view code, bool isoLike, F fn)
{
    const bool blanksBeforeNumber = isoLike;
    size_t i = 0;
    while (i < code.size()) {
        if (!IsLetter(code[i])) {
            ++i;
            continue;
        }
        size_t runEnd = i;
        while (runEnd < code.size() && IsLetter(code[runEnd]))
            ++runEnd;
        if (runEnd - i == 1) {
            size_t start = runEnd;
            if (blanksBeforeNumber)
                while (start < code.size() && IsBlank(code[start]))
                    ++start;
            size_t end = start;
            while (end < code.size() && kNumberChars.find(code[end]) != std::string_view::npos)
                ++end;
            if (end > start)
                fn(code[i], code.substr(runEnd, end - runEnd));
            else if (Upper(code[i]) == 'O' && start < code.size() && code[start] == '<')
                fn(code[i], std::string_view("<"));
            else if (isoLike)
                fn(code[i], std::string_view());
        }
        i = runEnd;
    }
}

// A code number: digits, then a decimal part or none ("1", "01", "38.2").
bool IsCodeNumber(std::string_view number)
{
    size_t i = 0;
    while (i < number.size() && IsDigit(number[i]))
        ++i;
    if (i == 0)
        return false;
    if (i < number.size() && number[i] == '.')
        ++i;
    while (i < number.size() && IsDigit(number[i]))
        ++i;
    return i == number.size();
}

// The code number equals code: "20", "020" and "20.0" are 20, "20.1" is not.
bool IsCode(std::string_view number, int code)
{
    if (!IsCodeNumber(number))
        return false;
    const size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    int value = 0;
    auto [ptr, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (ec != std::errc() || value != code)
        return false;
    return point == std::string_view::npos || number.find_first_not_of('0', point + 1) == std::string_view::npos;
}

bool HoldsMark(std::string_view code)
{
    return code.find_first_of("#[") != std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ReaderNumber(std::string_view text, double& value)
{
    if (text.empty() || text.find_first_not_of("-.0123456789") != std::string_view::npos)
        return false;
    float f = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, f);
    if (ec != std::errc() || ptr != end || !std::isfinite(f))
        return false;
    value = f;
    return true;
}

TLineCode SplitComments(std::string_view line, std::string_view start, std::string_view end)
{
    TLineCode code;
    const size_t first = start.empty() ? std::string_view::npos : line.find(start);
    code.Read = line.substr(0, first);
    if (first == std::string_view::npos || end.empty())
        return code;
    size_t pos = first + start.size();
    for (;;) {
        const size_t close = line.find(end, pos);
        if (close == std::string_view::npos)
            break; // an open comment runs to the end of the line
        pos = close + end.size();
        const size_t next = line.find(start, pos);
        code.Dropped.append(line.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
        code.Dropped += ' ';
        if (next == std::string_view::npos)
            break;
        pos = next + start.size();
    }
    return code;
}

bool HoldsUnreadWord(std::string_view code, uint8_t dialect)
{
    if (dialect == PostDialect::HEI && HeiFrameLine(code))
        return false;
    if (HoldsMark(code))
        return true;
    bool unread = false;
    ForEachWord(code, IsoLike(dialect), [&unread](char letter, std::string_view number) {
        const char u = Upper(letter);
        if (u == 'O') {
            unread = true;
            return;
        }
        if (kReaderLetters.find(u) == std::string_view::npos)
            return;
        double value = 0;
        if (letter != u || (u == 'G' ? !IsCodeNumber(number) : !ReaderNumber(number, value)))
            unread = true;
    });
    return unread;
}

bool HoldsDroppedWord(std::string_view code, uint8_t dialect)
{
    if (HoldsMark(code))
        return true;
    bool found = false;
    ForEachWord(code, IsoLike(dialect), [&found](char letter, std::string_view) {
        const char u = Upper(letter);
        if (u == 'O' || kReaderLetters.find(u) != std::string_view::npos)
            found = true;
    });
    return found;
}

void FindModeWords(std::string_view code, uint8_t dialect, TModeWords& words)
{
    if (dialect == PostDialect::HEI) {
        // "BEGIN PGM <name> MM" or "... INCH".
        if (code.find("BEGIN PGM") == std::string_view::npos)
            return;
        const std::string_view trimmed = TrimBlanks(code);
        const size_t blank = trimmed.find_last_of(" \t");
        const std::string_view unit = blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1);
        if (unit == "INCH" && words.Inch.empty())
            words.Inch = unit;
        else if (unit == "MM" && words.Millimetre.empty())
            words.Millimetre = unit;
        return;
    }
    if (!IsoLike(dialect) && dialect != PostDialect::XIL)
        return;
    const int inch = dialect == PostDialect::XIL ? 70 : 20;
    const int millimetre = inch + 1;
    ForEachWord(code, IsoLike(dialect), [&](char letter, std::string_view number) {
        if (Upper(letter) != 'G')
            return;
        const std::string_view n = TrimBlanks(number);
        const auto note = [&](std::string& word, int value) {
            if (word.empty() && IsCode(n, value))
                word = std::string(1, letter) + std::string(n);
        };
        note(words.Inch, inch);
        note(words.Millimetre, millimetre);
        note(words.Absolute, 90);
        note(words.Incremental, 91);
    });
}
