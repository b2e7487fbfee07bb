#pragma once
// The G-code reader of the simulation: reads a program one line at a time
// and keeps a small modal state (motion code, position, arc values, cycle R,
// tool diameter). It is not a general interpreter: it knows the ISO-like
// dialects (ISO, LASER, lathe) and the HEI dialect of the loaded description,
// whose letters, comment characters and rapid word it uses. In the ISO-like
// dialects ";" also starts a comment to the end of the line, as their
// controllers read it.
//
// Letters are matched in upper case only, each by its first occurrence in
// what is left of the line; every value read is removed from the line.
// Numbers are the characters "-", "." and "0" to "9" after the letter, read
// locale-independently into single precision; a text that is not a number
// ("1-2", "-", a value beyond single precision) is skipped: the letter is
// consumed and the field keeps its value. Nothing is reported here: the
// line is marked (LineSkipped) for the replay to tell the user.

#include "nc/post/PostProcessor.h"

#include <cstdint>
#include <string>
#include <string_view>

class TLeggeGCode : public TPostProcessor {
public:
    // Values of `LineKind`.
    static constexpr uint8_t lkNothing = 0;
    static constexpr uint8_t lkNumber = 1;
    static constexpr uint8_t lkToolDiameter = 2;

    // Updates the state from one line. True when the line gave a position,
    // an F word, an arc value, a cycle R value or a tool diameter; false
    // otherwise, and for a HEI "CC" line, which only sets the arc centre.
    bool ParseLine(std::string_view line);

    // On the line being parsed: removes the letter at pos and the number
    // characters after it. True (and `LineKind` := lkNumber) when they form
    // a number, which goes to value.
    bool ReadNumber(size_t pos, double& value);
    // Removes the letter at pos and the digits after it; true when they are
    // an int32.
    bool ReadInteger(size_t pos, int32_t& value);

    int32_t MotionCode = 0;       // 0 rapid, 1 line, 2 CW arc, 3 CCW arc, 80..86 cycles
    int32_t ModalMotionCode = 0;  // carried to the next line
    uint8_t LineKind = lkNothing; // the last event of the line wins
    double ReaderX = 0, ReaderY = 0, ReaderZ = 0;
    double ArcI = 0, ArcJ = 0, ArcK = 0, ArcR = 0;
    double ToolDiameter = 0;
    // Drilling cycles, in the milling dialects. G99 sends each hole back up
    // to the R plane, G98 to the height its block started from, or to R
    // when that is higher; G98 is in force until a G99, as a control starts.
    bool CycleReturnToR = false;
    double CycleR = 0;
    // The bottom of the holes: the Z word of a cycle line, kept for the
    // cycle's next lines.
    double CycleZ = 0;
    // Of the last line: a hole of a drilling cycle (a cycle code in force
    // and a position or depth word). The machine goes straight up to R
    // when it is below it, across to the hole at CycleTravelZ (the height
    // the block started from, or R when that is higher), down to R, down to
    // CycleZ at the feed and back up to ReaderZ, the height it retracts to.
    bool CycleHole = false;
    double CycleTravelZ = 0;
    // Of the last line: an arc code in force and an end point, a centre or
    // a radius read (a line of an F word alone is no arc).
    bool ArcBlock = false;
    // Of the last line: an ISO-like arc block with neither centre offsets
    // nor a radius, which has no arc to draw.
    bool ArcWithoutCentre = false;
    // Of the last line: it holds what the reader cannot read (see
    // HoldsUnreadWord and HoldsDroppedWord in LineWords.h), it is an arc
    // block without centre or radius, or a move or cycle with a repeat count
    // (an L word in the ISO-like dialects). Its moves are missing or drawn in
    // part.
    bool LineSkipped = false;

private:
    // Removes the characters of set that follow pos and returns them.
    std::string TakeRun(size_t pos, std::string_view set);
    // Takes every G word out of the line; the last motion or cycle code
    // among them becomes the line's (and the modal) motion code, and a G98
    // or G99 sets where the cycle's holes retract to.
    void ReadMotionCodes();
    // After the line's positions: a hole of a cycle in force takes its
    // heights (see CycleHole); the lathe's cycles are not followed.
    void ReadCycleHole(bool lathe, bool holeWord);
    // Reads the number after the first occurrence of letter; false when the
    // letter is absent or the number does not read.
    bool ReadLetter(std::string_view letter, double& value);

    std::string m_Line;
};
