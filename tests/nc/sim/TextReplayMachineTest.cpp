// The replay of the editor's text against a machine's reading of the same
// text, worked out here: arcs in the planes XY, ZX and YZ with their centres
// from the start (G91.1) or absolute (G90.1), a lathe's ZX arcs, the
// program's end at M2 or M30, a subprogram call. Every stretch the replay
// draws lies on the machine's path, every move in the plane the replay draws
// ends on a drawn node, the replay ends where the machine does, and what it
// does not follow is told, in one message at the end of the run; in
// millimetres and in inches, played and stepped.

#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "tests/nc/sim/TextSimulationFixture.h"
#include "tests/support/RecordingNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kbtest {
namespace textreplaymachine {

TVector3D Add(const TVector3D& a, const TVector3D& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TVector3D Sub(const TVector3D& a, const TVector3D& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TVector3D Mul(const TVector3D& a, double f) { return {a.X * f, a.Y * f, a.Z * f}; }
double Dot(const TVector3D& a, const TVector3D& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
double Length(const TVector3D& a) { return std::sqrt(Dot(a, a)); }

// A move of the machine in the drawing's axes: a straight line from A to
// B, or an arc from A to B about C in the plane of the unit axes U and V,
// from the angle A0 over Sweep (counter-clockwise from U towards V when
// positive), of radius R.
struct TMove {
    bool Arc = false;
    TVector3D A, B, C, U, V;
    double R = 0, A0 = 0, Sweep = 0;
    bool InDrawnPlane = true; // a line, or an arc in the plane the replay draws
};

// The angle turned from a0 to a in the direction of sweep, in [0, 2 pi).
double Turned(double a0, double a, double sweep)
{
    double t = std::fmod(sweep >= 0 ? a - a0 : a0 - a, 2 * std::numbers::pi);
    return t < 0 ? t + 2 * std::numbers::pi : t;
}

double Distance(const TMove& m, const TVector3D& p)
{
    if (!m.Arc) {
        const TVector3D ab = Sub(m.B, m.A);
        const double l2 = Dot(ab, ab);
        const double t = l2 > 0 ? std::clamp(Dot(Sub(p, m.A), ab) / l2, 0.0, 1.0) : 0.0;
        return Length(Sub(p, Add(m.A, Mul(ab, t))));
    }
    const TVector3D d = Sub(p, m.C);
    const double pu = Dot(d, m.U), pv = Dot(d, m.V);
    const double off = Length(Sub(d, Add(Mul(m.U, pu), Mul(m.V, pv))));
    if (Turned(m.A0, std::atan2(pv, pu), m.Sweep) <= std::fabs(m.Sweep))
        return std::hypot(std::hypot(pu, pv) - m.R, off);
    return std::min(Length(Sub(p, m.A)), Length(Sub(p, m.B)));
}

struct TReading {
    std::vector<TMove> Moves;
    TVector3D End;
};

// The number at the start of text, as a control reads it; used: how many
// characters it took.
double NumberAt(std::string_view text, size_t& used)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    used = ec == std::errc() ? size_t(end - text.data()) : 0;
    return value;
}

// The words of a line without its comments ("(...)", and ";" to the end),
// each letter with its number.
std::vector<std::pair<char, double>> Words(std::string line)
{
    line = line.substr(0, line.find(';'));
    for (size_t open; (open = line.find('(')) != std::string::npos;)
        line.erase(open, line.find(')', open) - open + 1);
    std::vector<std::pair<char, double>> words;
    for (size_t k = 0; k < line.size(); ++k) {
        if (!std::isupper(static_cast<unsigned char>(line[k])))
            continue;
        size_t used = 0;
        const double value = NumberAt(std::string_view(line).substr(k + 1), used);
        if (used > 0)
            words.emplace_back(line[k], value);
        k += used;
    }
    return words;
}

// The text as a control runs it from the origin: G0 to G3 (modal), the
// planes G17 (XY), G18 (ZX) and G19 (YZ), G18 on a lathe, centre words from
// the start (G91.1, in force at the start) or absolute (G90.1), axis words
// absolute (G90, at the start) or steps (G91), nothing
// after the line that holds M2 or M30; other words move nothing here. On a
// lathe X is a diameter, I a radius, and the drawing's axes are (Z, X / 2).
TReading MachineReading(const std::vector<std::string>& lines, bool lathe)
{
    // The drawing's direction of each machine axis.
    const TVector3D axisX = lathe ? TVector3D{0, 1, 0} : TVector3D{1, 0, 0};
    const TVector3D axisY = lathe ? TVector3D{0, 0, 1} : TVector3D{0, 1, 0};
    const TVector3D axisZ = lathe ? TVector3D{1, 0, 0} : TVector3D{0, 0, 1};
    const double xScale = lathe ? 0.5 : 1.0;
    TReading reading;
    TVector3D at{0, 0, 0};
    int motion = 0;
    int plane = lathe ? 18 : 17;
    bool absoluteCentre = false;
    bool steps = false;
    for (const std::string& line : lines) {
        double coordinate[3] = {Dot(at, axisX), Dot(at, axisY), Dot(at, axisZ)};
        double centre[3] = {0, 0, 0};
        bool position = false, centreWord = false, end = false;
        for (const auto& [letter, value] : Words(line)) {
            const int tenths = int(std::lround(value * 10));
            if (letter == 'G' && tenths <= 30 && tenths % 10 == 0)
                motion = tenths / 10;
            else if (letter == 'G' && (tenths == 170 || tenths == 180 || tenths == 190))
                plane = tenths / 10;
            else if (letter == 'G' && (tenths == 901 || tenths == 911))
                absoluteCentre = tenths == 901;
            else if (letter == 'G' && (tenths == 900 || tenths == 910))
                steps = tenths == 910;
            else if (letter == 'M' && (tenths == 20 || tenths == 300))
                end = true;
            else if (const size_t axis = std::string_view("XYZ").find(letter); axis != std::string_view::npos) {
                coordinate[axis] = (steps ? coordinate[axis] : 0) + (letter == 'X' ? value * xScale : value);
                position = true;
            } else if (const size_t word = std::string_view("IJK").find(letter); word != std::string_view::npos) {
                centre[word] = value;
                centreWord = true;
            }
        }
        const TVector3D to = Add(Add(Mul(axisX, coordinate[0]), Mul(axisY, coordinate[1])), Mul(axisZ, coordinate[2]));
        if (position && motion <= 1) {
            TMove m;
            m.A = at;
            m.B = to;
            reading.Moves.push_back(m);
        } else if ((position || centreWord) && motion >= 2) {
            TMove m;
            m.Arc = true;
            m.A = at;
            m.B = to;
            const TVector3D axes[3] = {axisX, axisY, axisZ};
            const int u = plane == 17 ? 0 : plane == 18 ? 2 : 1, v = plane == 17 ? 1 : plane == 18 ? 0 : 2;
            m.U = axes[u];
            m.V = axes[v];
            // The centre in the plane: from the start, or the words
            // themselves; across it, the start's.
            const double cu = absoluteCentre ? centre[u] : Dot(at, m.U) + centre[u];
            const double cv = absoluteCentre ? centre[v] : Dot(at, m.V) + centre[v];
            m.C = Add(Sub(at, Add(Mul(m.U, Dot(at, m.U)), Mul(m.V, Dot(at, m.V)))), Add(Mul(m.U, cu), Mul(m.V, cv)));
            const TVector3D s = Sub(at, m.C), e = Sub(to, m.C);
            m.R = std::hypot(Dot(s, m.U), Dot(s, m.V));
            EXPECT_NEAR(std::hypot(Dot(e, m.U), Dot(e, m.V)), m.R, 1e-9) << "no arc: " << line;
            EXPECT_NEAR(Dot(Sub(to, at), axes[3 - u - v]), 0, 1e-9) << "a helix: " << line;
            m.A0 = std::atan2(Dot(s, m.V), Dot(s, m.U));
            const double a1 = std::atan2(Dot(e, m.V), Dot(e, m.U));
            double turn = Turned(m.A0, a1, motion == 3 ? 1 : -1);
            if (turn == 0)
                turn = 2 * std::numbers::pi;
            m.Sweep = motion == 3 ? turn : -turn;
            m.InDrawnPlane = plane == (lathe ? 18 : 17);
            reading.Moves.push_back(m);
        }
        at = to;
        if (end)
            break;
    }
    reading.End = at;
    return reading;
}

// The line with every number of an X, Y, Z, I, J, K or R word scaled.
std::string Scaled(const std::string& line, double scale)
{
    std::string out;
    for (size_t k = 0; k < line.size();) {
        const char letter = line[k];
        out += line[k++];
        if (std::string_view("XYZIJKR").find(letter) == std::string_view::npos)
            continue;
        size_t used = 0;
        const double value = NumberAt(std::string_view(line).substr(k), used);
        if (used > 0)
            out += FormatFixed(value * scale, 6);
        k += used;
    }
    return out;
}

struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    // What the run tells at its end: the lines it did not follow (how many,
    // the first, 1-based) and the program's end before moves (its word and
    // line, how many lines with moves after it, the first); 0 for none.
    int Skipped = 0, FirstSkipped = 0;
    const char* EndWord = "";
    int EndLine = 0, AfterEnd = 0, FirstAfterEnd = 0;
};

class TextReplayMachine : public TTextSimFixture {
protected:
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : Notifier.Messages())
            texts.push_back(m.Text);
        return texts;
    }

    // The case's text in the post's unit, played or stepped, against the
    // machine's reading of it.
    void ExpectReplayIsTheMachines(const TCase& c, const char* post, bool millimetres, bool lathe, bool step,
                                   bool incremental = false)
    {
        SCOPED_TRACE(std::string(c.Name) + ", " + post + (millimetres ? ", mm" : ", inch") +
                     (step ? ", stepped" : ", played"));
        // The settings in the unit of the run: the arcs' chords keep to its
        // tolerance.
        TAppConfig config("");
        config.SetUnit(millimetres);
        Sim.EndTextSimulation();
        UsePost(post, millimetres);
        GCodeWriter().IncrementalMode = incremental;
        const double scale = millimetres ? 1.0 : 1.0 / 32;
        Text.Lines.clear();
        for (const std::string& line : c.Lines)
            Text.Lines.push_back(Scaled(line, scale));
        Notifier.Clear();
        if (step)
            StepAll();
        else
            Sim.PlayText(Text);
        const TReading machine = MachineReading(Text.Lines, lathe);

        // Drawn chords lie within the chord tolerance of the arcs, or within
        // what 200 chords to an arc leave (radii up to 10); straight moves
        // on the machine's.
        const double tolerance = AppConfig().SimulTol + 2e-3 * scale;
        const auto nearest = [&machine](const TVector3D& p) {
            double d = 1e300;
            for (const TMove& m : machine.Moves)
                d = std::min(d, Distance(m, p));
            return d;
        };
        const auto expectOnPath = [&](const TVector3D& p) {
            EXPECT_LE(nearest(p), tolerance) << "drawn off the machine's path: " << p.X << " " << p.Y << " " << p.Z;
        };
        std::vector<TVector3D> nodes;
        for (const TSceneLines& strip : Strips()) {
            for (size_t k = 0; k < strip.Nodes.size(); ++k) {
                const TVector3D& p = strip.Nodes[k];
                nodes.push_back(p);
                expectOnPath(p);
                for (double t : {0.25, 0.5, 0.75})
                    if (k > 0)
                        expectOnPath(Add(strip.Nodes[k - 1], Mul(Sub(p, strip.Nodes[k - 1]), t)));
            }
        }
        for (const TMove& m : machine.Moves) {
            if (!m.InDrawnPlane)
                continue;
            double d = 1e300;
            for (const TVector3D& p : nodes)
                d = std::min(d, Length(Sub(p, m.B)));
            EXPECT_LE(d, 1e-9) << "a move not drawn to " << m.B.X << " " << m.B.Y << " " << m.B.Z;
        }
        const TVector3D end = Sim.LastPosition().EndPoint;
        EXPECT_NEAR(end.X, machine.End.X, 1e-9);
        EXPECT_NEAR(end.Y, machine.End.Y, 1e-9);
        EXPECT_NEAR(end.Z, machine.End.Z, 1e-9);

        std::string expected;
        if (c.Skipped > 0)
            expected = LangFormat(LangText(LangKeys::String::ReplaySkippedLines),
                                  {std::to_string(c.Skipped), std::to_string(c.FirstSkipped),
                                   Text.Lines[size_t(c.FirstSkipped - 1)]});
        if (c.AfterEnd > 0)
            expected += (expected.empty() ? "" : "\r\n") +
                        LangFormat(LangText(LangKeys::String::ReplayProgramEnd),
                                   {c.EndWord, std::to_string(c.EndLine), std::to_string(c.AfterEnd),
                                    std::to_string(c.FirstAfterEnd), Text.Lines[size_t(c.FirstAfterEnd - 1)]});
        EXPECT_EQ(Texts(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }

    TRecordingNotifier Notifier;
};

} // namespace textreplaymachine

using textreplaymachine::TextReplayMachine;

// Milling programs through the shipped posts in both units.
TEST_F(TextReplayMachine, MillingProgramsReplayAsTheMachineRunsThem)
{
    using textreplaymachine::TCase;
    const TCase cases[] = {
        // A half circle in ZX that dives 10 below its ends and one in YZ:
        // not drawn, the next moves drawn from where they end.
        {"arcs in ZX and YZ",
         {"G0 X0 Y0 Z0", "G18 G2 X20 Z0 I10 K0", "G1 X30 F100", "G19 G3 Y10 Z0 J5 K0", "G17 G2 X40 Y10 I5 J0",
          "G0 Z5"},
         2,
         2},
        {"centres absolute, then from the start",
         {"G0 X20 Y10 Z0", "G90.1 G2 X24 Y10 I22 J10", "G91.1 G3 X20 Y10 I-2 J0", "G90.1 G3 X16 Y10 I18 J10",
          "G1 X0 F100"}},
        {"three moves after M30",
         {"G0 X0 Y0 Z1", "G1 Z-1 F100", "G1 X10", "M30", "G1 Y3", "G1 X0", "G1 Y0"}, 0, 0, "M30", 4, 3, 5},
        {"M2 before lines without moves", {"G0 X0 Y0 Z1", "G1 X5 F100", "M2", "%", "", "(end of the file)"}},
        {"the end on a line with a move", {"G0 X0 Y0 Z1", "G1 X5 F100 M30", "G1 X9"}, 0, 0, "M30", 2, 1, 3},
        // The call is told; the body after the end is neither drawn nor
        // read.
        {"a subprogram called, its body after M30",
         {"G0 X0 Y0 Z1", "M98 P100 L2", "G1 X5 F100", "M30", "O100", "G1 X5 Y5", "G1 X0", "M99"},
         1,
         2,
         "M30",
         4,
         2,
         6},
    };
    for (const bool step : {false, true})
        for (const auto& [post, millimetres] : {std::pair{"GRBL_mm", true}, std::pair{"Mach2-3_inch", false}})
            for (const TCase& c : cases)
                ExpectReplayIsTheMachines(c, post, millimetres, false, step);
}

// The lathe post writes its arcs in ZX (G18), the plane the replay draws
// on a lathe, with centres from the start; absolute centres (G90.1) are its
// K and I as well. An arc in XY (G17) is not drawn and is told.
TEST_F(TextReplayMachine, LatheArcsReplayAsTheMachineRunsThem)
{
    using textreplaymachine::TCase;
    const TCase cases[] = {
        {"arcs in ZX",
         {"N10 G18 G40 G90", "N20 G0 X16 Z2", "N30 G1 Z-10 F80", "N40 G2 X26 Z-15 I5 K0", "N50 G1 Z-30",
          "N60 G90.1 G3 X26 Z-40 I13 K-35", "N70 G91.1 G3 X16 Z-45 I-5 K0", "N80 G0 X30", "N90 M30"}},
        {"an arc in XY",
         {"N10 G18 G40 G90", "N20 G0 X8 Z2", "N30 G1 Z-10 F80", "N40 G17 G2 X12 Z-10 I1 J0", "N50 G18 G1 Z-20",
          "N60 M30"},
         1,
         4},
    };
    for (const bool step : {false, true})
        for (const bool millimetres : {true, false})
            for (const TCase& c : cases)
                ExpectReplayIsTheMachines(c, "Lathe_ISO_mm", millimetres, true, step);
}

// Programs of a post that writes steps (incremental mode), milling and
// lathe: each line's words are steps from where the line before ended, a
// word left out no step, arcs' centres from their start.
TEST_F(TextReplayMachine, IncrementalProgramsReplayAsTheMachineRunsThem)
{
    using textreplaymachine::TCase;
    const TCase milling[] = {
        {"steps",
         {"G91", "G0 X10 Y5 Z2", "G1 Z-3 F100", "G1 X10", "G3 X0 Y10 I0 J5", "G1 Y5", "X-5 Y-5", "G2 X-10 Y0 I-5 J0",
          "G0 Z3"}},
    };
    const TCase lathe[] = {
        {"steps on a lathe", {"N10 G18 G91", "N20 G0 X16 Z2", "N30 G1 Z-12 F80", "N40 G2 X10 Z-5 I5 K0", "N50 G1 X4",
                              "N60 Z-5", "N70 M30"}},
    };
    for (const bool step : {false, true}) {
        for (const auto& [post, millimetres] : {std::pair{"GRBL_mm", true}, std::pair{"Mach2-3_inch", false}})
            for (const TCase& c : milling)
                ExpectReplayIsTheMachines(c, post, millimetres, false, step, true);
        for (const TCase& c : lathe)
            ExpectReplayIsTheMachines(c, "Lathe_ISO_mm", true, true, step, true);
    }
}

} // namespace kbtest
