#include "nc/gcode/LeggeGCode.h"

#include "nc/gcode/LineWords.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kNumberChars = "-.0123456789";
constexpr std::string_view kUnsignedChars = ".0123456789";
constexpr std::string_view kDigits = "0123456789";

bool Contains(const std::string& s, std::string_view what)
{
    return s.find(what) != std::string::npos;
}

// Removes the first occurrence of what; false when there is none.
bool RemoveFirst(std::string& s, std::string_view what)
{
    const size_t pos = s.find(what);
    if (pos == std::string::npos)
        return false;
    s.erase(pos, what.size());
    return true;
}

// The digits as an int32; false for none or a number beyond int32 (no code
// this reader knows).
bool ToInteger(std::string_view digits, int32_t& value)
{
    if (digits.empty())
        return false;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return false;
    value = v;
    return true;
}

} // namespace

std::string TLeggeGCode::TakeRun(size_t pos, std::string_view set)
{
    size_t end = pos;
    while (end < m_Line.size() && set.find(m_Line[end]) != std::string_view::npos)
        ++end;
    std::string run = m_Line.substr(pos, end - pos);
    m_Line.erase(pos, end - pos);
    return run;
}

bool TLeggeGCode::ReadNumber(size_t pos, double& value)
{
    if (pos >= m_Line.size())
        return false;
    m_Line.erase(pos, 1);
    if (!ReaderNumber(TakeRun(pos, kNumberChars), value))
        return false;
    LineKind = lkNumber;
    return true;
}

bool TLeggeGCode::ReadInteger(size_t pos, int32_t& value)
{
    if (pos >= m_Line.size())
        return false;
    m_Line.erase(pos, 1);
    return ToInteger(TakeRun(pos, kDigits), value);
}

void TLeggeGCode::ReadMotionCodes()
{
    // One pass over the line: each G and its digits leave it, the rest is
    // kept in order, as if they were taken out one at a time.
    std::string rest;
    rest.reserve(m_Line.size());
    size_t pos = 0;
    while (pos < m_Line.size()) {
        if (m_Line[pos] != 'G') {
            rest += m_Line[pos++];
            continue;
        }
        size_t end = pos + 1;
        while (end < m_Line.size() && kDigits.find(m_Line[end]) != std::string_view::npos)
            ++end;
        int32_t code = 0;
        if (ToInteger(std::string_view(m_Line).substr(pos + 1, end - pos - 1), code)) {
            if ((code >= 0 && code <= 3) || (code >= 80 && code <= 86)) {
                MotionCode = code;
                ModalMotionCode = code;
            } else if (code == 98 || code == 99) {
                CycleReturnToR = code == 99;
            }
        }
        pos = end;
    }
    m_Line = std::move(rest);
}

void TLeggeGCode::ReadCycleHole(bool lathe, bool holeWord)
{
    if (MotionCode < 81 || MotionCode > 86 || !holeWord)
        return;
    // A lathe drills along its spindle, which the replay does not draw; a
    // hole whose R plane lies below its bottom is refused by the control.
    if (lathe || CycleR < CycleZ) {
        LineSkipped = true;
        return;
    }
    CycleHole = true;
    CycleTravelZ = std::max(ReaderZ, CycleR);
    ReaderZ = CycleReturnToR ? CycleR : CycleTravelZ;
}

bool TLeggeGCode::ReadLetter(std::string_view letter, double& value)
{
    const size_t pos = m_Line.find(letter);
    if (pos == std::string::npos)
        return false;
    return ReadNumber(pos, value);
}

bool TLeggeGCode::ParseLine(std::string_view line)
{
    bool result = false;
    LineKind = lkNothing;
    ArcBlock = false;
    ArcWithoutCentre = false;
    CycleHole = false;
    const TLineCode code = SplitComments(line, StartComment, EndComment, Dialect);
    LineSkipped = HoldsUnreadWord(code.Read, Dialect) || HoldsDroppedWord(code.Dropped, Dialect);
    if (IncrementalMode) {
        ReaderX = 0;
        ReaderY = 0;
    }

    // Comments go; the tool diameter rides in one.
    m_Line.assign(line);
    const size_t codeEnd = code.Read.size();
    const size_t tag = m_Line.find("TLDIA=", codeEnd);
    if (tag != std::string::npos) {
        m_Line.erase(tag, 6);
        double diameter = 0;
        if (ReaderNumber(TakeRun(tag, kUnsignedChars), diameter)) {
            ToolDiameter = diameter;
            LineKind = lkToolDiameter;
            result = true;
        }
    }
    m_Line.resize(codeEnd);

    // A return to the reference point is not a move of the program.
    const size_t home = m_Line.find("G28");
    if (home != std::string::npos)
        m_Line.erase(home);

    // Whether the line holds the rapid word is decided before any letter is
    // read: the feed letter would otherwise eat the "F" of a word like "FMAX".
    const bool rapidWord = HasRapidWord && !RapidWord.empty() && Contains(m_Line, RapidWord);

    const bool lathe = Dialect == PostDialect::Lathe;
    const bool isoPath = Dialect == PostDialect::ISO || Dialect == PostDialect::LASER || lathe;
    bool arcWord = false;
    bool cycleDepth = false;
    double v = 0;
    if (isoPath) {
        const size_t f = m_Line.find('F');
        if (f != std::string::npos && ReadNumber(f, v))
            result = true; // the feed counts, but is not kept

        MotionCode = ModalMotionCode;
        ReadMotionCodes();

        if (MotionCode == 2 || MotionCode == 3) {
            // Centre offsets from the start: an offset left out is 0, as a
            // control reads it. Absolute centres keep the last arc's values.
            if (ArcCenter == 2 || ArcCenter == 3) {
                ArcI = 0;
                ArcJ = 0;
                ArcK = 0;
            }
            // The centre offsets are radius values in diameter mode too: the
            // writer writes them so, and lathe controls read them so.
            for (auto [letter, field] : {std::pair{"I", &ArcI}, std::pair{"J", &ArcJ}, std::pair{"K", &ArcK}}) {
                if (ReadLetter(letter, v)) {
                    *field = v;
                    result = true;
                    arcWord = true;
                }
            }
            const char* radius = Contains(m_Line, "R") ? "R" : Contains(m_Line, "U") ? "U" : nullptr;
            if (!radius)
                ArcR = 0;
            else if (ReadLetter(radius, v)) {
                ArcR = v;
                result = true;
                arcWord = true;
            }
        }
        if (MotionCode >= 81 && MotionCode <= 86) {
            if (ReadLetter("R", v)) {
                CycleR = v;
                result = true;
            }
            // The Z word is the holes' bottom, not where the machine stays.
            if (!lathe && ReadLetter("Z", v)) {
                CycleZ = v;
                result = true;
                cycleDepth = true;
            }
        }
    } else if (Dialect == PostDialect::HEI) {
        ArcR = 0;
        MotionCode = ModalMotionCode;
        if (Contains(m_Line, "L")) {
            MotionCode = 1;
            ModalMotionCode = 1;
        }
        if (RemoveFirst(m_Line, "CC")) {
            if (ReadLetter("X", v))
                ArcI = v;
            if (ReadLetter("Y", v))
                ArcJ = v;
            result = false; // a centre alone is no move
        }
        if (RemoveFirst(m_Line, "C")) {
            if (RemoveFirst(m_Line, "DR+")) {
                MotionCode = 3;
                ModalMotionCode = 3;
            } else if (RemoveFirst(m_Line, "DR-")) {
                MotionCode = 2;
                ModalMotionCode = 2;
            }
        }
    }

    if (rapidWord && (MotionCode == 0 || MotionCode == 1)) {
        MotionCode = 0;
        ModalMotionCode = 0;
    }

    bool position = false;
    if (ReadLetter("X", v)) {
        if (lathe)
            ReaderY = XDiameterMode ? v / 2 : v;
        else
            ReaderX = v;
        position = true;
    }
    if (ReadLetter("Y", v)) {
        ReaderY = v;
        position = true;
    }
    if (ReadLetter("Z", v)) {
        if (lathe)
            ReaderX = v;
        else
            ReaderZ = v;
        position = true;
    }
    result = result || position;
    if (isoPath)
        ReadCycleHole(lathe, position || cycleDepth);

    ArcBlock = (MotionCode == 2 || MotionCode == 3) && (position || arcWord);
    // An ISO-like arc names its own centre or radius; without either it has
    // none (the HEI dialect gives the centre in a block of its own).
    if (isoPath && ArcBlock && !arcWord) {
        ArcWithoutCentre = true;
        LineSkipped = true;
    }
    // A repeat count: the machine makes the move or the cycle that often.
    const bool repeated = HoldsRepeatCount(code.Read, Dialect) || HoldsRepeatCount(code.Dropped, Dialect);
    if (position && MotionCode != 80 && repeated)
        LineSkipped = true;
    return result;
}
