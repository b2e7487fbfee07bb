// Template lines and the template variables of the G-code writer.

#include "nc/writer/ScriveGCode.h"

#include "cam/tools/DatiUtBase.h"
#include "core/settings/NumberText.h"
#include "nc/writer/WriterOperation.h"
#include "platform/AsciiText.h"

#include <filesystem>
#include <stdexcept>

// The names a template may put in brackets, in the order of the EVariable enumeration below. A
// name's position here is the index VariableIndex returns and VariableValue switches on, so a name
// added or moved has to be added or moved in both lists at the same place.
const std::array<const char*, TScriveGCode::kVariableCount> TScriveGCode::VariableNames = {
    "n",          "toolname",     "tool_info",     "gcode",        "xy_center",       "speed",
    "spindle_on", "spindle_off",  "feed",          "feedplunge",   "offlen",          "progname",
    "progn",      "coolant_on",   "coolant_off",   "spindle_and_coolant_on",          "zrapid",
    "xrapid",     "yrapid",       "f_xrapid",      "f_yrapid",     "f_zrapid",        "depth",
    "ref_height", "peck_increment", "pitch",       "x",            "y",               "tool",
    "ccomp",      "ccomp_cancel", "ccomp_offset",  "postname",     "mm_inch",         "units",
    "tr",         "cutviewer_ltool", "laser_power", "laser_off",   "dwell1",          "dwell2",
    "gas_value",  "gas_delay",    "if_gason",      "power1",       "power2",          "feedplane",
    "op_comment", "rapid_zretract", "rapid_xy",    "retract_height", "g98g99",
};

// Help lines for the user, each beginning with "[name]" and followed by what the variable writes;
// they take no part in looking up names or values.
const std::array<const char*, TScriveGCode::kVariableHelpCount> TScriveGCode::VariableHelp = {
    "[postname] Output the name of postprocessor",
    "[progname] Output the filename of CNC file",
    "[mm_inch] Output the code of unit (ex G20/G21)",
    "[n] Output the block/line number",
    "[gcode] Output G0/G1/G2/G3 code",
    "[x] Output X value",
    "[y] Output Y value",
    "[z] Output Z value",
    "[a] Output 4th axis value (N/A)",
    "[xrapid] Output first X rapid move",
    "[yrapid] Output first Y rapid move",
    "[zrapid] Output first Z rapid move",
    "[rapid_xy] Output first XY rapid move",
    "[retract_height] Output Z rapid move to retract plane",
    "[f_xrapid] Forced output first X rapid move",
    "[f_yrapid] Forced output first Y rapid move",
    "[f_zrapid] Forced output first Z rapid move",
    "[tool] Output number of tool",
    "[toolname] Output name of tool",
    "[tool_info] Output tool info (TLDIA for Simulation)",
    "[offlen] Output tool length compensation",
    "[speed] Spindle speed",
    "[spindle_on] Code for Spindle On",
    "[spindle_off] Code for Spindle Off",
    "[spindle_and_coolant_on] Code for Spindle and Coolant On",
    "[feed] Feedrate in XY move",
    "[feedplunge] Feedrate of Z move",
    "[coolant_on] Code for Coolant On",
    "[coolant_off] Code for Coolant Off",
    "[depth] Output depth of cycle",
    "[retract_height] Output retract plane of cycle",
    "[g98g99] Output G98/G99 in cycle(ex. Fanuc style post)",
    "[ref_height] Output rapid plane of cycle",
    "[peck_increment] Output increment in G83 cycle",
    "[pitch] Output pitch in thread cycle",
    "[ccomp] Output cutter compensation in cnc (ex G41/G42)",
    "[ccomp_cancel] Output cutter compensation cancel (ex G40)",
    "[ccomp_offset] Output cutter compensation offset (ex D1)",
    "[units] Output code used to set mm or inch",
    "[laser_power] Output code to turn on the laser/plasma/waterjet",
    "[laser_off] Output code to turn off the laser/plasma/waterjet",
    "[dwell1] Output dwelltime 1 (ex G4 Px)",
    "[dwell2] Output dwelltime 2 (ex G4 Px)",
};

namespace {

// One enumerator for each entry of VariableNames, at the same position, so the index from
// VariableIndex casts straight to it.
enum EVariable : int {
    vN = 0, vToolName, vToolInfo, vGCode, vXYCenter, vSpeed, vSpindleOn, vSpindleOff, vFeed, vFeedPlunge,
    vOffLen, vProgName, vProgN, vCoolantOn, vCoolantOff, vSpindleAndCoolantOn, vZRapid, vXRapid, vYRapid,
    vFXRapid, vFYRapid, vFZRapid, vDepth, vRefHeight, vPeckIncrement, vPitch, vX, vY, vTool, vCComp,
    vCCompCancel, vCCompOffset, vPostName, vMmInch, vUnits, vTr, vCutviewerLTool, vLaserPower, vLaserOff,
    vDwell1, vDwell2, vGasValue, vGasDelay, vIfGasOn, vPower1, vPower2, vFeedPlane, vOpComment,
    vRapidZRetract, vRapidXY, vRetractHeight, vG98G99,
};
// Catches a name added to one list only, as long as the last enumerator stays paired with the last
// name.
static_assert(vG98G99 == TScriveGCode::kVariableCount - 1);

// Switches modal axis words off for one word and back whatever happens.
class TForcedWord {
public:
    // Saves the flag, clears it for the object's lifetime and restores the saved value in the
    // destructor, also when building the word throws; the f_ cases of VariableValue create one
    // around a single axis word.
    explicit TForcedWord(bool& xyzModal) : m_Flag(xyzModal), m_Saved(xyzModal) { m_Flag = false; }
    ~TForcedWord() { m_Flag = m_Saved; }
    TForcedWord(const TForcedWord&) = delete;
    TForcedWord& operator=(const TForcedWord&) = delete;

private:
    // A reference to the writer's own flag, so the object must not outlive it; each one here lives
    // only inside one case of VariableValue.
    bool& m_Flag;
    bool m_Saved;
};

// The non-empty words joined by the separator.
std::string JoinTwo(const std::string& a, const std::string& b, const std::string& separator)
{
    // An empty word adds no separator: with " " as separator, JoinTwo("", "Y5", " ") gives "Y5"
    // and JoinTwo("G0", "Z10", " ") gives "G0 Z10".
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + separator + b;
}

} // namespace

// A linear search that ignores ASCII case, so "X" and "x" give the same index; a name not in the
// list gives no index, and VariableValue then writes the name itself back.
std::optional<int> TScriveGCode::VariableIndex(std::string_view name)
{
    for (int i = 0; i < kVariableCount; ++i)
        if (SameTextAscii(name, VariableNames[static_cast<size_t>(i)]))
            return i;
    return std::nullopt;
}

const TWriterOperation& TScriveGCode::Operation() const
{
    // Throws when no operation is being written; ExpandLine catches this, and the line it is
    // expanding comes out empty.
    if (!m_CurrentOperation)
        throw std::logic_error("no operation to write");
    return *m_CurrentOperation;
}

const TDatiUtBase& TScriveGCode::Tool() const
{
    // Goes through Operation, so it throws both without an operation and for an operation without
    // tool data; any variable that reads the tool therefore empties its whole line in ExpandLine.
    const TDatiUtBase* tool = Operation().ToolData();
    if (!tool)
        throw std::logic_error("the operation has no tool");
    return *tool;
}

// Mill tools store 0 clockwise, 1 counter-clockwise, 2 off; lathe tools 0
// off, 1 and 2 clockwise (RPM, CSS), 3 and 4 counter-clockwise; a laser
// has no direction and is switched on as a clockwise spindle.
std::string TScriveGCode::SpindleOnCode() const
{
    const TDatiUtBase& tool = Tool();
    const int32_t choice = tool.SpindleChoice;
    switch (tool.Kind()) {
    case EToolKind::Mill:
        // For example, a lathe tool with choice 2 gives the clockwise code, while a mill tool with
        // choice 2 gives an empty word and the template writes nothing for it.
        return choice == 0 ? MCodes[mcSpindleCW] : choice == 1 ? MCodes[mcSpindleCCW] : std::string();
    case EToolKind::Lathe:
        if (choice == 1 || choice == 2)
            return MCodes[mcSpindleCW];
        if (choice == 3 || choice == 4)
            return MCodes[mcSpindleCCW];
        return {};
    case EToolKind::Laser:
        return MCodes[mcSpindleCW];
    }
    // Reached only for a tool kind outside the three cases above.
    return {};
}

// Every character that starts an occurrence of a comment delimiter made a
// blank, so the text can neither close the comment it is written into nor
// open another; line breaks too, which end a comment that runs to the end
// of its line. The occurrences are those of the original text (one pass);
// an empty delimiter marks nothing.
std::string TScriveGCode::UserText(const std::string& text) const
{
    // safe begins as a copy and keeps the length of text, so every character that matches nothing
    // stays where it was.
    std::string safe = text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            safe[i] = ' ';
        for (const std::string* delimiter : {&StartComment, &EndComment})
            if (!delimiter->empty() && text.compare(i, delimiter->size(), *delimiter) == 0)
                safe[i] = ' ';
    }
    return safe;
}

// The tool name, upper-cased, as a text of the user's.
std::string TScriveGCode::ToolNameText() const
{
    // Delimiters are blanked first and the result is then upper-cased.
    return AsciiUpperCopy(UserText(Tool().ToolName));
}

std::string TScriveGCode::VariableValue(std::string_view name)
{
    // An unknown name comes back as the name itself, so a bracketed word the writer does not know
    // is written as plain text. Several cases also change FirstMove, LastPosition or XYZModal, so
    // a variable used twice in one line need not give the same word twice.
    const std::optional<int> index = VariableIndex(name);
    if (!index)
        return std::string(name);
    // The end point of the vertex being written; every axis and rapid case takes its coordinates
    // from here.
    const TVector3D& v = CurrentVertex.EndPoint;
    switch (static_cast<EVariable>(*index)) {
    case vN:
        return BlockNumber();
    case vToolName:
        return ToolNameText();
    case vToolInfo:
        // The diameter is a number and goes out without UserText; only the fixed label and the
        // formatted value sit between the delimiters.
        return StartComment + "TLDIA=" + FormatCoord(Tool().Diameter) + EndComment;
    case vGCode:
        // The first [gcode] after FirstMove is set writes the rapid code and clears the flag.
        // Later ones follow the vertex kind: 0 linear, 1 counter-clockwise arc, any other value
        // clockwise.
        if (FirstMove) {
            FirstMove = false;
            return GCodeWord(gcRapid);
        }
        return GCodeWord(CurrentVertex.Kind == 0 ? gcLinear : CurrentVertex.Kind == 1 ? gcCircularCCW : gcCircularCW);
    case vXYCenter:
        return ArcWords(CurrentVertex);
    case vSpeed:
        return "S" + std::to_string(Tool().SpindleSpeed);
    case vSpindleOn:
        return SpindleOnCode();
    case vSpindleOff:
        return MCodes[mcSpindleOff];
    case vFeed:
        return FeedWord(Tool().Feed);
    case vFeedPlunge:
        return FeedWord(Tool().PlungeFeed);
    case vOffLen:
        return ToolOffsetPref + std::to_string(Tool().ToolNumber);
    case vProgName:
        // Only the last part of the output path, without folders, then blanked and upper-cased: an
        // output "/tmp/part.nc" writes "PART.NC".
        return AsciiUpperCopy(UserText(std::filesystem::path(m_OutputFileName).filename().string()));
    case vProgN:
        return "O0001";
    case vCoolantOn:
        return Tool().Coolant ? MCodes[mcCoolantOn] : std::string();
    case vCoolantOff:
        return MCodes[mcCoolantOff];
    case vSpindleAndCoolantOn:
        // A tool with coolant gets the one combined code, one without gets the plain clockwise
        // code, whatever its spindle choice.
        return Tool().Coolant ? MCodes[mcSpindleCWCoolOn] : MCodes[mcSpindleCW];
    case vZRapid:
        // In the lathe dialect the vertex's X goes out as the Z word and its Y as the lathe X word
        // (next case); a mill takes Z from the operation's rapid height instead.
        if (Dialect == PostDialect::Lathe)
            return ZWord(v.X);
        return ZWord(Operation().ZRapid());
    case vXRapid:
        if (Dialect == PostDialect::Lathe)
            return LatheXWord(v.Y);
        // LastPosition takes the vertex X before the word is built, whether or not XWord writes
        // anything for it.
        LastPosition.EndPoint.X = v.X;
        return XWord(v.X);
    case vYRapid:
        LastPosition.EndPoint.Y = v.Y;
        return YWord(v.Y);
    case vFXRapid: {
        // The destructor of forced runs after the returned word has been built, so XWord sees the
        // flag cleared, and the flag is back to its old value once the case returns.
        TForcedWord forced(XYZModal);
        LastPosition.EndPoint.X = v.X;
        return XWord(v.X);
    }
    case vFYRapid: {
        TForcedWord forced(XYZModal);
        LastPosition.EndPoint.Y = v.Y;
        return YWord(v.Y);
    }
    case vFZRapid: {
        // The rapid height is read before the flag is touched, so if Operation throws, XYZModal
        // stays as it was.
        const double z = Operation().ZRapid();
        TForcedWord forced(XYZModal);
        return ZWord(z);
    }
    case vDepth:
        // The four cycle words share the axis format and differ only in their prefix and the
        // operation value they write.
        return CycleWord(DepthPrefix, AxisFormat, Operation().ZDepth());
    case vRefHeight:
        return CycleWord(RefHeightPrefix, AxisFormat, Operation().ZRapid());
    case vPeckIncrement:
        return CycleWord(PeckPrefix, AxisFormat, Operation().ZStep());
    case vPitch:
        return CycleWord(PitchPrefix, AxisFormat, Operation().StockXY());
    case vX:
        return XWord(v.X);
    case vY:
        return YWord(v.Y);
    case vTool:
        return ToolWord(Tool().ToolNumber);
    case vCComp:
        // Only codes 41 and 42 give a word; any other code, 0 included, writes nothing.
        return CurrentCompCode == 41 ? CompLeft : CurrentCompCode == 42 ? CompRight : std::string();
    case vCCompCancel:
        return CurrentCompCode != 0 ? CompNone : std::string();
    case vCCompOffset:
        // A post without an offset letter has no compensation offset: a bare
        // number would be no word at all.
        if (CurrentCompCode == 0 || CompOffsetPref.empty())
            return {};
        return CompOffsetPref + std::to_string(Tool().ToolNumber);
    case vPostName:
        return AsciiUpperCopy(UserText(PostName));
    case vMmInch:
        return UnitGCode;
    case vUnits:
        return UnitWord;
    case vTr:
        return FormatCoord(Tool().Diameter);
    case vCutviewerLTool: {
        const TDatiUtBase& tool = Tool();
        // A Cutviewer tool line of five fields: tool angle, 90 minus the tool and edge angles,
        // diameter, corner radius and a fixed 3. With ToolAngle 10 and EdgeAngle1 20 the second
        // field is the text of 60.
        return StartComment + "TOOL/STANDARD," + FormatCoordSpacedTrim(tool.ToolAngle) + "," +
               FormatCoordSpacedTrim(90.0 - tool.ToolAngle - tool.EdgeAngle1) + "," +
               FormatCoordSpacedTrim(tool.Diameter) + "," + FormatCoordSpacedTrim(tool.CornerRadius) + ",3" +
               EndComment;
    }
    case vLaserPower:
        // The power comes from the current vertex's Attribute, not from the tool, so it can change
        // from one vertex to the next.
        return "S" + std::to_string(CurrentVertex.Attribute);
    case vLaserOff:
        return "S0";
    case vDwell1:
        return CycleWord(DwellPref, DwellFormat, Tool().Dwell1);
    case vDwell2:
        return CycleWord(DwellPref, DwellFormat, Tool().Dwell2);
    case vGasValue:
        // With gas off, both gas words are empty and add no separator to the line.
        return Tool().GasOn ? CycleWord(GasValuePref, DwellFormat, Tool().GasValue) : std::string();
    case vGasDelay:
        return Tool().GasOn ? CycleWord(GasDelayPref, DwellFormat, Tool().GasDelay) : std::string();
    case vIfGasOn:
        return {}; // a line control, handled by ExpandLine
    case vPower1:
        return CycleWord(Power1Pref, DwellFormat, Tool().SpindleSpeed);
    case vPower2:
        return CycleWord(Power2Pref, DwellFormat, Tool().SpindleChoice);
    case vFeedPlane:
        return ZWord(Operation().ZDepth());
    case vOpComment: {
        const std::string comment = Operation().Comment();
        return comment.empty() ? std::string() : StartComment + UserText(comment) + EndComment;
    }
    case vRapidZRetract: {
        // With retract off, or a retract Z whose word comes out empty, nothing at all is written,
        // not even the rapid code; otherwise the rapid code, the separator and the Z word.
        if (!Operation().RetractOn())
            return {};
        const std::string z = ZWord(Operation().RetractZ());
        return z.empty() ? std::string() : JoinTwo(GCodeWord(gcRapid), z, Separator);
    }
    case vRapidXY: {
        // Both coordinates go into LastPosition first. The rapid code is written only when X or Y
        // gives a word.
        LastPosition.EndPoint.X = v.X;
        LastPosition.EndPoint.Y = v.Y;
        const std::string x = XWord(v.X);
        const std::string words = JoinTwo(x, YWord(v.Y), Separator);
        return words.empty() ? std::string() : JoinTwo(GCodeWord(gcRapid), words, Separator);
    }
    case vRetractHeight:
        return Operation().RetractOn() ? CycleWord(RetractHeightPrefix, AxisFormat, Operation().RetractZ())
                                       : std::string();
    case vG98G99:
        // Retract on selects ReturnZPlane, retract off ReturnRPlane.
        return Operation().RetractOn() ? ReturnZPlane : ReturnRPlane;
    }
    // Not reached for an index from VariableIndex, since every one of those has its own case.
    return {};
}

// Copies the text between brackets as it stands and replaces each bracketed name by its value,
// with Separator before the value. A value that comes out empty adds neither itself nor a
// separator, so "[gcode][x]" gives the G word, the separator and the X word, or just the G word
// when X writes nothing.
std::string TScriveGCode::ExpandLine(std::string_view line)
{
    try {
        std::string result;
        bool blockNumberWanted = false;
        std::string_view rest = line;
        for (;;) {
            const size_t open = rest.find('[');
            // Both searches cover all of what is left, so a stray "]" before the next "[" ends the
            // expansion.
            const size_t close = rest.find(']');
            // No pair of brackets left (no "]", or a "]" before the first
            // "["): what is left is copied as it stands.
            if (close == std::string_view::npos || (open != std::string_view::npos && close < open)) {
                result += rest;
                break;
            }
            // With no "[" at all, the name is everything before the "]".
            const size_t nameStart = open == std::string_view::npos ? 0 : open + 1;
            std::string_view name = rest.substr(nameStart, close - nameStart);
            if (open != std::string_view::npos)
                result += rest.substr(0, open);
            rest.remove_prefix(close + 1);
            // Compared exactly, in lower case. It only marks the line for a block number, which
            // goes to the front once, wherever [n] stands in the line.
            if (name == "n") {
                blockNumberWanted = true;
                name = {};
            } else if (SameTextAscii(name, "if_gason")) {
                const TDatiUtBase& tool = Tool();
                if (!tool.GasOn)
                    break; // gas off: the rest of the line is dropped
                name = {};
            }
            // An empty name, as in "[]", writes nothing.
            std::string value = name.empty() ? std::string() : VariableValue(name);
            if (value.empty())
                continue;
            // Without sequence output, a value of more than one character loses one leading space
            // when it follows a line break that ends a result of more than one character.
            if (!OutputSeq && result.size() > 1 && result.back() == '\n' && value.size() > 1 && value.front() == ' ')
                value.erase(0, 1);
            // The first value of an empty result gets no separator in front of it.
            if (!result.empty()) {
                // No separator right after a comment opener that ends the text
                // so far: "([postname])" writes "(MILL)".
                const size_t comment = StartComment.empty() ? std::string::npos : result.find(StartComment);
                // Only the first StartComment in the result counts, and the separator is skipped
                // only when that occurrence ends the text so far.
                const bool afterCommentOpener =
                    comment != std::string::npos && comment + StartComment.size() == result.size();
                if (!afterCommentOpener)
                    result += Separator;
            }
            result += value;
        }
        if (blockNumberWanted && !result.empty()) {
            const std::string number = BlockNumber();
            if (!number.empty())
                result = number + (result.front() == ' ' ? std::string() : Separator) + result;
        }
        return result;
    } catch (const std::exception&) {
        return {};
    }
}
