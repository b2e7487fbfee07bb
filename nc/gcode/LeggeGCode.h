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
//
// In the ISO-like dialects the reader follows the motion codes G0 to G3,
// the drilling cycles G73 and G81 to G86 (G73 and G83 drilled without their
// pecks), G80, G98 and G99, and the arc-centre modes G90.1 (centre words
// absolute) and G91.1 (from the start). G28 and G30 (returns to a reference
// point), G28.1 and G30.1 and the dwell G4 move nothing in the program:
// their axis words are no position, unless the line names a motion code of
// its own. Arcs and cycles are drawn in one plane, XY, on a lathe ZX (the
// plane its programs are written in, G18): after G17 to G19 or G17.1 to
// G19.1 names another, an arc block is one the reader does not follow (it
// ends where its words say, which the position takes; see ArcNotFollowed),
// and a cycle's hole, which runs along another axis, is a motion it does not
// follow (below). M98 and M99 (subprogram call and return) are marked: the
// reader reads on where the machine jumps. M2 and M30 end the program (see
// ProgramEnd). Codes that change nothing the reader draws (units and
// distance modes, which the replay names, feed and spindle modes, path
// control, tool length, the cutter compensation the replay names, the
// choice among the work offsets G54 to G59.3) are passed over. Every other
// code is one the reader does not follow:
// - a motion it does not draw (threading and tapping G33 and G33.x, probing
//   G38.x, the lathe's cycles G70 to G76 but G73, boring G87 to G89, splines,
//   and any code it does not know): it is in force, as a motion code is,
//   until the next motion code, and lines holding it or an axis word under
//   it move nothing and are marked;
// - a code that sets or moves in a coordinate system the reader does not
//   keep (G10, G52, G53, G92 and G92.1 to G92.3, polar coordinates G16,
//   scaling, mirroring and rotation G50, G51, G50.1, G51.1, G68, tool
//   length offsets taken from the line, G43.1 and G43.2): the line moves
//   nothing and is marked; the motion in force stays.
// A line that moves nothing leaves the position where it was: the one place
// the reader knows the tool has been. Its words would be a guess (a probe
// stops short of them, a tapping cycle comes back up, G92 moves nothing,
// G53's are machine coordinates), and a guess taken as a position would
// draw the next moves from a place, or at a depth, the tool never reached.
// An arc the reader does not follow is no such line: its end point is where
// the machine stops, no guess, and the next moves are drawn from there (a
// position left at the arc's start would draw moves the machine never made).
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
    // The motion code in force when it is one the reader does not follow.
    static constexpr int32_t mcNotFollowed = -1;

    // G73 and G81 to G86: a hole of a drilling cycle.
    static bool IsDrillingCycle(int32_t code);

    // The plane of arcs and cycles is the one the replay draws: XY, or on a
    // lathe ZX, until G17 to G19 or G17.1 to G19.1 names another.
    bool InDrawnPlane() const;
    // The mode centre words are read in: 1 absolute after G90.1, 2 from the
    // start after G91.1; before either, the description's ArcCenter.
    int32_t CentreMode() const { return m_CentreWord != 0 ? m_CentreWord : ArcCenter; }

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

    // 0 rapid, 1 line, 2 CW arc, 3 CCW arc, 73 and 81..86 cycles, 80 no
    // cycle, mcNotFollowed: a motion the reader does not follow, a line
    // that sets a coordinate system it does not keep, or a cycle's hole in
    // another plane (the cycle stays the modal code).
    int32_t MotionCode = 0;
    int32_t ModalMotionCode = 0;  // carried to the next line
    uint8_t LineKind = lkNothing; // the last event of the line wins
    // Where the line leaves the tool, in the drawing's axes; under a post in
    // incremental mode, the line's steps added to where the line before
    // left it.
    double ReaderX = 0, ReaderY = 0, ReaderZ = 0;
    double ArcI = 0, ArcJ = 0, ArcK = 0, ArcR = 0;
    double ToolDiameter = 0;
    // Drilling cycles, in the milling dialects. G99 sends each hole back up
    // to the R plane, G98 to the initial level, or to R when that is
    // higher; G98 is in force until a G99, as a control starts.
    bool CycleReturnToR = false;
    double CycleR = 0;
    // The bottom of the holes: the Z word of a cycle line, kept for the
    // cycle's next lines.
    double CycleZ = 0;
    // The initial level, as a control keeps it: the height the series of
    // holes began from, the Z before the first hole after a motion that is
    // no cycle (or after G80), raised to that hole's R when below it (the
    // machine goes up to R first). A G98 hole comes back to it even after
    // G99 holes have left the tool on their R.
    double CycleInitialZ = 0;
    // Of the last line: a hole of a drilling cycle (a cycle code in force
    // and a position or depth word). The machine goes straight up to R
    // when it is below it, across to the hole at CycleTravelZ (the height
    // the block started from, or R when that is higher), down to R, down to
    // CycleZ at the feed and back up to ReaderZ, the height it retracts to
    // (R under G99, under G98 the initial level or R when that is higher).
    bool CycleHole = false;
    double CycleTravelZ = 0;
    // Of the last line: an arc code in force and an end point, a centre or
    // a radius read (a line of an F word alone is no arc).
    bool ArcBlock = false;
    // Of the last line: an ISO-like arc block with neither centre offsets
    // nor a radius, which has no arc to draw.
    bool ArcWithoutCentre = false;
    // Of the last line: an ISO-like arc block the reader does not follow, in
    // a plane other than the one drawn, or by centre words in a mode that
    // leaves the centre open (4, the offsets' absolute values, or one
    // unknown). Its end point is the position; its arc values are not kept.
    // The line is marked.
    bool ArcNotFollowed = false;
    // Of the last line: it holds M2 or M30 (ProgramEndWord in LineWords.h),
    // after which the machine runs nothing. The plane and the centre mode go
    // back to where a program starts.
    bool ProgramEnd = false;
    // Of the last line: it holds what the reader cannot read (see
    // HoldsUnreadWord and HoldsDroppedWord in LineWords.h), a code it does
    // not follow (above), M98 or M99, it is an arc block without centre or
    // radius or one it does not follow, or a move or cycle with a repeat
    // count (an L word in the ISO-like dialects). Its moves are missing or
    // drawn in part.
    bool LineSkipped = false;

private:
    // Removes the characters of set that follow pos and returns them.
    std::string TakeRun(size_t pos, std::string_view set);
    // What the G words of a line hold besides the motion code: a motion
    // code, a code the reader does not follow (the line is marked), one of
    // them that sets or moves in a coordinate system, a code whose axis words
    // are no position (a dwell, a return home) unless the line names its
    // motion.
    struct TLineCodes {
        bool Motion = false;
        bool NotFollowed = false;
        bool CoordinateSystem = false;
        bool NoMove = false;
    };
    // Takes every G word out of the line; the last motion or cycle code
    // among them, followed or not, becomes the line's (and the modal)
    // motion code, and a G98 or G99 sets where the cycle's holes retract
    // to.
    TLineCodes ReadMotionCodes();
    // After the line's positions: a hole of a cycle in force takes its
    // heights (see CycleHole); the lathe's cycles are not followed.
    void ReadCycleHole(bool lathe, bool holeWord);
    // Reads the number after the first occurrence of letter; false when the
    // letter is absent or the number does not read.
    bool ReadLetter(std::string_view letter, double& value);

    std::string m_Line;
    // A series of holes is under way (see CycleInitialZ).
    bool m_InCycleSeries = false;
    // The plane named last (G17 is 170, G18.1 181); 0 for none since the
    // program's start, which is the dialect's own.
    int32_t m_Plane = 0;
    // The centre mode of the last G90.1 (1) or G91.1 (2); 0 for none.
    int32_t m_CentreWord = 0;
};
