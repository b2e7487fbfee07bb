#include "nc/gcode/LineWords.h"

#include "nc/post/PostProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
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

size_t SkipBlanks(std::string_view code, size_t i)
{
    while (i < code.size() && IsBlank(code[i]))
        ++i;
    return i;
}

size_t NumberEnd(std::string_view code, size_t i)
{
    while (i < code.size() && kNumberChars.find(code[i]) != std::string_view::npos)
        ++i;
    return i;
}

// Calls fn(run, end) for every run of letters of code, end the index of the
// character after it.
template <class F> void ForEachLetterRun(std::string_view code, F fn)
{
    size_t i = 0;
    while (i < code.size()) {
        if (!IsLetter(code[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.size() && IsLetter(code[end]))
            ++end;
        fn(code.substr(i, end - i), end);
        i = end;
    }
}

// Calls fn(letter, number) for every word of code, the letter as written,
// the number from after the letter to its last number character (blanks
// looked through included); an O followed by "<" (a named O word) gives the
// number "<". In the ISO-like dialects (isoLike) blanks may part a letter
// from its number, and a letter standing alone without one is a word with
// an empty number ("G X5").
template <class F> void ForEachWord(std::string_view code, bool isoLike, F fn)
{
    ForEachLetterRun(code, [&](std::string_view run, size_t runEnd) {
        if (run.size() != 1)
            return;
        const size_t start = isoLike ? SkipBlanks(code, runEnd) : runEnd;
        const size_t end = NumberEnd(code, start);
        if (end > start)
            fn(run[0], code.substr(runEnd, end - runEnd));
        else if (Upper(run[0]) == 'O' && start < code.size() && code[start] == '<')
            fn(run[0], std::string_view("<"));
        else if (isoLike)
            fn(run[0], std::string_view());
    });
}

bool IsReaderLetter(char c) { return kReaderLetters.find(Upper(c)) != std::string_view::npos; }

// In the ISO-like dialects: a letter the reader reads whose number it does
// not take whole. Their controllers read every letter as a word, so a run of
// letters holding one is a letter without its number ("XY5", "XF100") or a
// number that is none ("Xabc", "Xinf"); and a number ends at a blank, the
// next letter or the end of the code, so one that runs into anything else
// is cut short ("X1<NUL>0", "X1,5": the reader takes "1").
bool HoldsCutWord(std::string_view code)
{
    bool cut = false;
    ForEachLetterRun(code, [&](std::string_view run, size_t runEnd) {
        if (!std::any_of(run.begin(), run.end(), IsReaderLetter))
            return;
        const size_t start = SkipBlanks(code, runEnd);
        const size_t end = NumberEnd(code, start);
        const bool runsOn =
            end > start && end < code.size() && !IsBlank(code[end]) && code[end] != '\r' && !IsLetter(code[end]);
        cut = cut || run.size() > 1 || runsOn;
    });
    return cut;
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

// Parameters and expressions ("#", "["); in the ISO-like dialects also the
// polar words ("@" the distance, "^" the angle), which move the machine.
bool HoldsMark(std::string_view code, uint8_t dialect)
{
    return code.find_first_of(IsoLike(dialect) ? "#[@^" : "#[") != std::string_view::npos;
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

TLineCode SplitComments(std::string_view line, std::string_view start, std::string_view end, uint8_t dialect)
{
    constexpr size_t npos = std::string_view::npos;
    const bool semicolon = IsoLike(dialect);
    // The next comment from pos: where it starts (npos for none), and
    // whether it runs to the end of the line.
    bool toEnd = false;
    const auto nextComment = [&](size_t pos) {
        const size_t mark = start.empty() ? npos : line.find(start, pos);
        const size_t semi = semicolon ? line.find(';', pos) : npos;
        toEnd = semi < mark || end.empty();
        return std::min(mark, semi);
    };
    TLineCode code;
    size_t comment = nextComment(0);
    code.Read = line.substr(0, comment);
    while (comment != npos && !toEnd) {
        const size_t close = line.find(end, comment + start.size());
        if (close == npos)
            break; // an open comment runs to the end of the line
        const size_t after = close + end.size();
        comment = nextComment(after);
        code.Dropped.append(line.substr(after, comment == npos ? npos : comment - after));
        code.Dropped += ' ';
    }
    return code;
}

bool HoldsRepeatCount(std::string_view code, uint8_t dialect)
{
    if (!IsoLike(dialect))
        return false;
    bool found = false;
    ForEachWord(code, true, [&found](char letter, std::string_view) { found = found || Upper(letter) == 'L'; });
    return found;
}

bool HoldsUnreadWord(std::string_view code, uint8_t dialect)
{
    if (dialect == PostDialect::HEI && HeiFrameLine(code))
        return false;
    if (HoldsMark(code, dialect) || (IsoLike(dialect) && HoldsCutWord(code)))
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
    if (HoldsMark(code, dialect))
        return true;
    bool found = false;
    ForEachWord(code, IsoLike(dialect), [&found](char letter, std::string_view) {
        const char u = Upper(letter);
        if (u == 'O' || kReaderLetters.find(u) != std::string_view::npos)
            found = true;
    });
    return found;
}

namespace {

// The first word of the letter (either case) whose number is one of codes,
// as written; empty for none.
std::string FindCodeWord(std::string_view code, uint8_t dialect, char letter, std::initializer_list<int> codes)
{
    std::string found;
    ForEachWord(code, IsoLike(dialect), [&](char l, std::string_view number) {
        if (!found.empty() || Upper(l) != letter)
            return;
        const std::string_view n = TrimBlanks(number);
        for (const int c : codes)
            if (IsCode(n, c)) {
                found = std::string(1, l) + std::string(n);
                return;
            }
    });
    return found;
}

} // namespace

std::string ProgramEndWord(std::string_view code, uint8_t dialect)
{
    if (!IsoLike(dialect) && dialect != PostDialect::XIL && dialect != PostDialect::HEI)
        return std::string();
    return FindCodeWord(code, dialect, 'M', {2, 30});
}

bool HoldsSubprogramWord(std::string_view code, uint8_t dialect)
{
    return IsoLike(dialect) && !FindCodeWord(code, dialect, 'M', {98, 99}).empty();
}

bool HoldsMoveWord(std::string_view code, uint8_t dialect)
{
    bool found = false;
    ForEachWord(code, IsoLike(dialect), [&found](char letter, std::string_view number) {
        const bool moveLetter = std::string_view("XYZIJK").find(Upper(letter)) != std::string_view::npos;
        found = found || (moveLetter && !TrimBlanks(number).empty());
    });
    return found;
}

namespace {

// A word as letter and code number ("G41", "g041", "G41.1") in a form that
// is the same for every way of writing the same code ("G410"); empty when
// it is no such word.
std::string CodeKey(char letter, std::string_view number)
{
    if (!IsLetter(letter) || !IsCodeNumber(number))
        return std::string();
    const size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    return std::string(1, Upper(letter)) + std::string(whole) + "." + std::string(fraction);
}

// The key of a whole word as a post writes it ("G41"); empty for another
// shape ("RL").
std::string WordKey(std::string_view word)
{
    return word.size() < 2 ? std::string() : CodeKey(word[0], word.substr(1));
}

void FindCompensationWords(std::string_view code, uint8_t dialect, const std::vector<std::string>& postWords,
                           std::vector<std::string>& found)
{
    // The keys of the words found so far, and of the words looked for.
    std::vector<std::string> foundKeys;
    for (const std::string& word : found) {
        const std::string key = WordKey(word);
        foundKeys.push_back(key.empty() ? word : key);
    }
    const auto note = [&](const std::string& key, std::string_view written) {
        if (std::find(foundKeys.begin(), foundKeys.end(), key) != foundKeys.end())
            return;
        foundKeys.push_back(key);
        found.emplace_back(written);
    };
    std::vector<std::string> codeKeys;
    if (IsoLike(dialect) || dialect == PostDialect::XIL)
        for (const char* word : {"G41", "G42", "G41.1", "G42.1"})
            codeKeys.push_back(WordKey(word));
    std::vector<std::string> tokens; // the post's words of another shape
    for (const std::string& word : postWords) {
        const std::string key = WordKey(word);
        if (!key.empty())
            codeKeys.push_back(key);
        else if (!word.empty())
            tokens.push_back(word);
    }
    ForEachWord(code, IsoLike(dialect), [&](char letter, std::string_view number) {
        const std::string_view n = TrimBlanks(number);
        const std::string key = CodeKey(letter, n);
        if (!key.empty() && std::find(codeKeys.begin(), codeKeys.end(), key) != codeKeys.end())
            note(key, std::string(1, letter) + std::string(n));
    });
    // Another shape is found where it stands apart from letters and digits
    // ("RL" in "L X+10 Y5 RL F100", not in "CURL").
    for (const std::string& token : tokens) {
        for (size_t at = code.find(token); at != std::string_view::npos; at = code.find(token, at + 1)) {
            const size_t after = at + token.size();
            const auto part = [](char c) { return IsLetter(c) || IsDigit(c); };
            if ((at == 0 || !part(code[at - 1])) && (after >= code.size() || !part(code[after]))) {
                note(token, token);
                break;
            }
        }
    }
}

} // namespace

void FindModeWords(std::string_view code, uint8_t dialect, TModeWords& words,
                   const std::vector<std::string>& compensation)
{
    FindCompensationWords(code, dialect, compensation, words.Compensation);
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
        if (dialect == PostDialect::Lathe) {
            note(words.Diameter, 7);
            note(words.Radius, 8);
        }
    });
}
