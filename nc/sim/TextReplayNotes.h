#pragma once
// What the replay of the editor's text tells the user of what it does not
// follow. The reader is no general interpreter: it reads in the drawing's
// unit and the post-processor's distance mode, and leaves out what it cannot
// read. So a run (from the text's preparation, a rewind or the end of the
// last run, to the end of the text) says, once each:
// - before it draws, the words of the text that set another unit, distance
//   mode or (on a lathe) X mode, and those that turn cutter compensation on
//   (the path is drawn without it), named;
// - when it has gone through the text's last line, or the line that ends
//   the program, how many lines it could not read or follow, and the first
//   of them (its number and text); and, when the program ends (M2, M30)
//   before lines that hold moves, that the replay stops there as the machine
//   does, how many of them it leaves out and the first.
// A text read whole says nothing. The messages go through UserNotifier.

#include <cstdint>
#include <string>
#include <vector>

class TGCodeTextSource;
class TLeggeGCode;

// Where the program ends as a machine runs it from the top: the first line
// whose code (comments left out) holds M2 or M30 (ProgramEndWord).
struct TProgramEnd {
    int32_t Line = -1; // 0-based; -1 when no line ends the program
    std::string Word;  // as written
    // The lines after it that hold moves (HoldsMoveWord): how many, the
    // first (0-based, -1 for none) and its text.
    int32_t MoveLines = 0;
    int32_t FirstMoveLine = -1;
    std::string FirstMoveText;
};

class TTextReplayNotes {
public:
    // The end of the text's program as the reader's dialect and comment
    // marks read it.
    static TProgramEnd FindProgramEnd(const TLeggeGCode& reader, const TGCodeTextSource& text);

    // A new run: no look at the modes yet, no line skipped, the end not told.
    void Reset();
    // Once a run, before it draws: looks over the whole text for words of
    // another unit, distance mode or X mode than the reader's, and for the
    // words that turn cutter compensation on, and names them.
    void CheckModes(const TLeggeGCode& reader, const TGCodeTextSource& text);
    bool ModesChecked() const { return m_ModesChecked; }
    // The line (0-based) could not be read; a line noted again counts once.
    void NoteSkipped(int32_t line, const std::string& text);
    int32_t SkippedCount() const { return m_Count; }
    // The run went through the last line, or through the program's end:
    // the skipped lines are told, and the lines the end leaves out, and a
    // new run starts. Steps after the end end their runs too: the end is
    // told once, until a run goes through lines before it again.
    void EndOfRun(const TProgramEnd& end = {});
    // A line at or before the program's end is run: the next end is told.
    void BeforeEnd() { m_EndTold = false; }

    // The notice of the skipped lines, empty for none.
    std::string SkippedText() const;
    // The notice of the lines with moves after the program's end, empty for
    // none.
    static std::string EndText(const TProgramEnd& end);
    // The notice of the mode words that differ from the reader's (the
    // drawing's unit as the reader's unit word says it, its incremental
    // mode, its X diameter mode) and of the compensation words (G41, G42,
    // G41.1, G42.1 and the reader's post's own), empty when there are none.
    // Words after the program's end are none.
    static std::string ModeText(const TLeggeGCode& reader, const std::string& text);

private:
    bool m_ModesChecked = false;
    bool m_EndTold = false;
    std::vector<bool> m_Skipped;
    int32_t m_Count = 0;
    int32_t m_FirstLine = -1;
    std::string m_FirstText;
};
