#include "nc/gcode/LeggeGCode.h"

#include "nc/gcode/LineWords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <iterator>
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

namespace {

// What a G code does for the reader, by its number times ten (G38.2 is
// 382), the decimal part's trailing zeros left out (G1.0 is 10).
enum class TGRole : uint8_t {
    Motion,      // a motion or drilling code the reader follows
    Retract,     // G98, G99
    Plane,       // G17 to G19, G17.1 to G19.1
    CentreMode,  // G90.1, G91.1
    Ignored,     // no move and no change to where later moves go, as drawn
    NoMove,      // the line's axis words are no move: a dwell, a return home
    OneLine,     // sets or moves in a coordinate system the reader does not keep
    OtherMotion, // a motion the reader does not follow; any code it does not know
};

// G4 (dwell), G28 and G30 (returns to a reference point), G28.1 and G30.1
// (which store one).
constexpr int64_t kNoMoveCodes[] = {40, 280, 281, 300, 301};
// G7 and G8 (a lathe's X mode), G9 (exact stop), G15 (polar coordinates
// off), G20 and G21 (units), G40 to G42.1 (cutter compensation), G43 and
// G49 (tool length from the table), G54 to G59.3 (the work offsets), G61,
// G61.1 and G64 (path control), G69 (rotation off), G90 and G91 (distance
// modes), G93 to G95 (feed modes), G96 and G97 (spindle modes).
constexpr int64_t kPassedOverCodes[] = {70,  80,  90,  150, 200, 210, 400, 410, 411, 420, 421, 430, 490, 540,
                                        541, 550, 560, 570, 580, 590, 591, 592, 593, 610, 611, 640, 690, 900,
                                        910, 930, 940, 950, 960, 970};
// G17 to G19 and G17.1 to G19.1: the plane of arcs and drilling cycles.
constexpr int64_t kPlaneCodes[] = {170, 171, 180, 181, 190, 191};
// G10 (offsets and tool data), G16 (polar coordinates), G43.1 and G43.2
// (tool length from the line), G50 to G51.1 (scaling and mirroring), G52
// (local offset), G53 (machine coordinates), G68 (rotation), G92 to G92.3
// (the coordinate system set from the position).
constexpr int64_t kOtherSystemCodes[] = {100, 160, 431, 432, 500, 501, 510, 511, 520, 530, 680, 920, 921, 922, 923};

bool Among(const int64_t* begin, const int64_t* end, int64_t tenths)
{
    return std::find(begin, end, tenths) != end;
}

TGRole RoleOf(int64_t tenths)
{
    if (tenths % 10 == 0) {
        const int64_t code = tenths / 10;
        if ((code >= 0 && code <= 3) || code == 73 || (code >= 80 && code <= 86))
            return TGRole::Motion;
        if (code == 98 || code == 99)
            return TGRole::Retract;
    }
    if (tenths == 901 || tenths == 911)
        return TGRole::CentreMode;
    if (Among(std::begin(kPlaneCodes), std::end(kPlaneCodes), tenths))
        return TGRole::Plane;
    if (Among(std::begin(kNoMoveCodes), std::end(kNoMoveCodes), tenths))
        return TGRole::NoMove;
    if (Among(std::begin(kPassedOverCodes), std::end(kPassedOverCodes), tenths))
        return TGRole::Ignored;
    if (Among(std::begin(kOtherSystemCodes), std::end(kOtherSystemCodes), tenths))
        return TGRole::OneLine;
    return TGRole::OtherMotion;
}

// The number after a G: digits, then a decimal part or none, as tenths;
// false when it is none the reader knows (no digits, two decimals, beyond
// int32).
bool CodeTenths(std::string_view whole, std::string_view fraction, int64_t& tenths)
{
    int32_t code = 0;
    if (!ToInteger(whole, code))
        return false;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    if (fraction.size() > 1)
        return false;
    tenths = int64_t{code} * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    return true;
}

} // namespace

bool TLeggeGCode::IsDrillingCycle(int32_t code)
{
    return code == 73 || (code >= 81 && code <= 86);
}

bool TLeggeGCode::InDrawnPlane() const
{
    return m_Plane == 0 || m_Plane == (Dialect == PostDialect::Lathe ? 180 : 170);
}

TLeggeGCode::TLineCodes TLeggeGCode::ReadMotionCodes()
{
    // One pass over the line: each G and its number leave it, the rest is
    // kept in order, as if they were taken out one at a time.
    TLineCodes found;
    std::string rest;
    rest.reserve(m_Line.size());
    size_t pos = 0;
    while (pos < m_Line.size()) {
        if (m_Line[pos] != 'G') {
            rest += m_Line[pos++];
            continue;
        }
        const auto digitsFrom = [this](size_t from) {
            while (from < m_Line.size() && kDigits.find(m_Line[from]) != std::string_view::npos)
                ++from;
            return from;
        };
        const size_t wholeEnd = digitsFrom(pos + 1);
        size_t end = wholeEnd;
        if (end > pos + 1 && end < m_Line.size() && m_Line[end] == '.')
            end = digitsFrom(end + 1);
        const std::string_view whole = std::string_view(m_Line).substr(pos + 1, wholeEnd - pos - 1);
        const std::string_view fraction =
            end > wholeEnd ? std::string_view(m_Line).substr(wholeEnd + 1, end - wholeEnd - 1) : std::string_view();
        int64_t tenths = 0;
        // A G without a number is no code; one with a number the reader
        // cannot tell is a code it does not know.
        const TGRole role = whole.empty() ? TGRole::Ignored
                            : CodeTenths(whole, fraction, tenths) ? RoleOf(tenths)
                                                                  : TGRole::OtherMotion;
        if (role == TGRole::Motion || role == TGRole::OtherMotion) {
            MotionCode = role == TGRole::Motion ? static_cast<int32_t>(tenths / 10) : mcNotFollowed;
            ModalMotionCode = MotionCode;
            found.Motion = true;
            found.NotFollowed = found.NotFollowed || role == TGRole::OtherMotion;
        } else if (role == TGRole::Retract) {
            CycleReturnToR = tenths == 990;
        } else if (role == TGRole::Plane) {
            m_Plane = static_cast<int32_t>(tenths);
        } else if (role == TGRole::CentreMode) {
            m_CentreWord = tenths == 901 ? 1 : 2;
        } else if (role == TGRole::OneLine) {
            found.NotFollowed = true;
            found.CoordinateSystem = true;
        } else if (role == TGRole::NoMove) {
            found.NoMove = true;
        }
        pos = end;
    }
    m_Line = std::move(rest);
    return found;
}

void TLeggeGCode::ReadCycleHole(bool lathe, bool holeWord)
{
    // A series of holes ends with the first motion that is no cycle.
    if (!IsDrillingCycle(ModalMotionCode))
        m_InCycleSeries = false;
    if (!IsDrillingCycle(MotionCode) || !holeWord)
        return;
    // A lathe drills along its spindle, which the replay does not draw; a
    // hole whose R plane lies below its bottom is refused by the control.
    if (lathe || CycleR < CycleZ) {
        LineSkipped = true;
        return;
    }
    CycleHole = true;
    CycleTravelZ = std::max(ReaderZ, CycleR);
    if (!m_InCycleSeries) {
        m_InCycleSeries = true;
        CycleInitialZ = CycleTravelZ;
    }
    ReaderZ = CycleReturnToR ? CycleR : std::max(CycleInitialZ, CycleR);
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
    ArcNotFollowed = false;
    CycleHole = false;
    ProgramEnd = false;
    const TLineCode code = SplitComments(line, StartComment, EndComment, Dialect);
    LineSkipped = HoldsUnreadWord(code.Read, Dialect) || HoldsDroppedWord(code.Dropped, Dialect) ||
                  HoldsSubprogramWord(code.Read, Dialect) || HoldsSubprogramWord(code.Dropped, Dialect);
    // In incremental mode the axis words of a line are steps from where the
    // line before left the tool (a word left out, no step): they are read
    // from zero and added to that position once read, so that the position
    // read is where the machine goes.
    const double fromX = ReaderX, fromY = ReaderY, fromZ = ReaderZ;
    if (IncrementalMode) {
        ReaderX = 0;
        ReaderY = 0;
        ReaderZ = 0;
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
    // False for a line whose axis words are no position (see mcNotFollowed):
    // the reader stays where it was.
    bool moves = true;
    double v = 0;
    if (isoPath) {
        const size_t f = m_Line.find('F');
        if (f != std::string::npos && ReadNumber(f, v))
            result = true; // the feed counts, but is not kept

        MotionCode = ModalMotionCode;
        const TLineCodes codes = ReadMotionCodes();
        // A cycle in another plane drills along another axis: its holes are
        // motions not followed. The cycle stays in force.
        if (IsDrillingCycle(MotionCode) && !InDrawnPlane())
            MotionCode = mcNotFollowed;
        // A code the reader does not follow: the line moves nothing, and
        // is told of when it holds that code or an axis word under it.
        if (codes.NotFollowed || (MotionCode == mcNotFollowed && m_Line.find_first_of("XYZ") != std::string::npos))
            LineSkipped = true;
        if (codes.CoordinateSystem)
            MotionCode = mcNotFollowed; // for this line; the motion in force stays
        moves = (!codes.NoMove || codes.Motion) && MotionCode != mcNotFollowed;

        if (moves && (MotionCode == 2 || MotionCode == 3)) {
            // The words of an arc in another plane are read and dropped:
            // they are not this plane's.
            const std::array<double, 4> kept = {ArcI, ArcJ, ArcK, ArcR};
            // Centre offsets from the start: an offset left out is 0, as a
            // control reads it. Absolute centres keep the last arc's values.
            const int32_t centreMode = CentreMode();
            if (centreMode == 2 || centreMode == 3) {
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
            if (!InDrawnPlane()) {
                ArcI = kept[0];
                ArcJ = kept[1];
                ArcK = kept[2];
                ArcR = kept[3];
            }
        }
        if (moves && IsDrillingCycle(MotionCode)) {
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
    if (moves && ReadLetter("X", v)) {
        if (lathe)
            ReaderY = XDiameterMode ? v / 2 : v;
        else
            ReaderX = v;
        position = true;
    }
    if (moves && ReadLetter("Y", v)) {
        ReaderY = v;
        position = true;
    }
    if (moves && ReadLetter("Z", v)) {
        if (lathe)
            ReaderX = v;
        else
            ReaderZ = v;
        position = true;
    }
    if (IncrementalMode) {
        ReaderX += fromX;
        ReaderY += fromY;
        ReaderZ += fromZ;
    }
    result = result || position;
    if (isoPath)
        ReadCycleHole(lathe, position || cycleDepth);

    ArcBlock = (MotionCode == 2 || MotionCode == 3) && (position || arcWord);
    if (isoPath && ArcBlock) {
        // An arc in another plane, or by centre words in a mode the reader
        // cannot place the centre in, ends where its words say; an ISO-like
        // arc names its own centre or radius, and without either it has none
        // (the HEI dialect gives the centre in a block of its own).
        const bool knownCentre = ArcR != 0 || (CentreMode() >= 1 && CentreMode() <= 3);
        if (!InDrawnPlane() || (arcWord && !knownCentre))
            ArcNotFollowed = true;
        else if (!arcWord)
            ArcWithoutCentre = true;
        LineSkipped = LineSkipped || ArcNotFollowed || ArcWithoutCentre;
    }
    // A repeat count: the machine makes the move or the cycle that often.
    const bool repeated = HoldsRepeatCount(code.Read, Dialect) || HoldsRepeatCount(code.Dropped, Dialect);
    if (position && MotionCode != 80 && repeated)
        LineSkipped = true;

    // The end of the program: the next run starts in the plane and centre
    // mode a program starts in, as a control resets them.
    if (!ProgramEndWord(code.Read, Dialect).empty() || !ProgramEndWord(code.Dropped, Dialect).empty()) {
        ProgramEnd = true;
        m_Plane = 0;
        m_CentreWord = 0;
    }
    return result;
}
