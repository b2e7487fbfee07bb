#include "nc/gcode/LeggeGCode.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// A reader with the defaults of a description, in the given dialect.
TLeggeGCode Reader(const std::string& pst = "")
{
    TIniFile ini;
    ini.LoadFromString(pst);
    TLeggeGCode r;
    r.LoadFromIni(ini, "test", true);
    return r;
}

// Values go through single precision.
double F(double v) { return static_cast<float>(v); }

struct TStep {
    const char* Line;
    bool Result;
    int Code;
    double X, Y, Z;
};

// Feeds the lines in order and checks the result, the motion code and the
// position after each.
void Replay(TLeggeGCode& r, std::initializer_list<TStep> steps)
{
    for (const TStep& s : steps) {
        EXPECT_EQ(r.ParseLine(s.Line), s.Result) << s.Line;
        EXPECT_EQ(r.MotionCode, s.Code) << s.Line;
        EXPECT_EQ(r.ReaderX, F(s.X)) << s.Line;
        EXPECT_EQ(r.ReaderY, F(s.Y)) << s.Line;
        EXPECT_EQ(r.ReaderZ, F(s.Z)) << s.Line;
    }
}

TEST(LeggeGCode, IsoProgramKeepsModalState)
{
    TLeggeGCode r = Reader();
    Replay(r, {
                  {"G1 X10 Y5 F200", true, 1, 10, 5, 0},
                  {"X20", true, 1, 20, 5, 0},          // code and Y carried over
                  {"G01 Z-1.5", true, 1, 20, 5, -1.5}, // leading zero of the code
                  {"G4 P1", false, 1, 20, 5, -1.5},    // 4 is no motion code
                  {"G17 G0 X.5", true, 0, 0.5, 5, -1.5},
                  {"F300", true, 0, 0.5, 5, -1.5},     // a feed alone counts
                  {"M30", false, 0, 0.5, 5, -1.5},
                  {"g1 x10", false, 0, 0.5, 5, -1.5},  // lower case is not read
                  {"G28 X0 Y0", false, 0, 0.5, 5, -1.5},
                  {"X1 G28 Y0", true, 0, 1, 5, -1.5},  // only the part from G28 on goes
                  {"", false, 0, 1, 5, -1.5},
              });
    EXPECT_EQ(r.ModalMotionCode, 0);
}

// The G words leave the line in one pass: a reader that goes back to the
// start for every G takes minutes over a megabyte of them.
TEST(LeggeGCode, GWordsOfALineAreReadInOnePass)
{
    TLeggeGCode r = Reader();
    const std::string many(1 << 20, 'G');
    Replay(r, {
                  {"GG1X5", true, 1, 5, 0, 0},            // an empty G first
                  {"X1G2G3Y2", true, 3, 1, 2, 0},         // the letters around them join
                  {"G99999999999 G0 X7", true, 0, 7, 2, 0}, // beyond int32: no code
                  {(many + "2 X3").c_str(), true, 2, 3, 2, 0},
                  {(many + many).c_str(), false, 2, 3, 2, 0},
              });
}

TEST(LeggeGCode, ArcsByCentreAndByRadius)
{
    TLeggeGCode r = Reader();
    EXPECT_TRUE(r.ParseLine("G2 X0 Y10 I-10 J0"));
    EXPECT_EQ(r.MotionCode, 2);
    EXPECT_EQ(r.ArcI, -10);
    EXPECT_EQ(r.ArcJ, 0);
    EXPECT_TRUE(r.ParseLine("G3 X5 Y5 R2.5"));
    EXPECT_EQ(r.MotionCode, 3);
    EXPECT_EQ(r.ArcR, 2.5);
    EXPECT_TRUE(r.ParseLine("G2 X5 Y5"));
    EXPECT_EQ(r.ArcR, 0); // no R nor U: a centre arc
    EXPECT_TRUE(r.ParseLine("G3 X1 Y1 U7"));
    EXPECT_EQ(r.ArcR, 7);
    EXPECT_TRUE(r.ParseLine("K-3"));
    EXPECT_EQ(r.ArcK, -3);
    EXPECT_EQ(r.MotionCode, 3);
    // Arc values are only read while an arc code is in force.
    EXPECT_TRUE(r.ParseLine("G1 X2 I9"));
    EXPECT_EQ(r.ArcI, -10);
}

// Centre offsets from the start: one left out is 0, as a control reads it;
// absolute centres keep the last arc's values.
TEST(LeggeGCode, RelativeArcOffsetsLeftOutAreZero)
{
    struct TCase {
        const char* Pst;
        std::vector<std::string> Lines;
        double I, J, K;
    };
    const char* relative = "[ArcDef]\nArcCenter=2\n";
    const TCase cases[] = {
        {relative, {"G2 X0 Y6 I0 J3", "G1 X10 Y6", "G2 X20 Y6 I5"}, 5, 0, 0},
        {relative, {"G2 X0 Y6 I1 J3 K2", "G3 X20 Y6 J-4"}, 0, -4, 0},
        {relative, {"G2 X0 Y6 I1 J3", "G3 X1 Y1 K-3"}, 0, 0, -3},
        {"[ArcDef]\nArcCenter=3\n", {"G2 X0 Y6 I0 J3", "G2 X20 Y6 I5"}, 5, 0, 0},
        {"[Default]\nMachineType=Lathe\n[ArcDef]\nArcCenter=2\n", {"G2 X30 Z-10 I8 K2", "G2 X40 Z-12 I3"}, 3, 0, 0},
        {"[Default]\nDialect=LASER\n[ArcDef]\nArcCenter=2\n", {"G3 X1 Y1 I2 J2", "G3 X2 Y2 J1"}, 0, 1, 0},
        {"[ArcDef]\nArcCenter=1\n", {"G2 X0 Y6 I0 J3", "G1 X10 Y6", "G2 X20 Y6 I15"}, 15, 3, 0},
    };
    for (const TCase& c : cases) {
        TLeggeGCode r = Reader(c.Pst);
        for (const std::string& line : c.Lines) {
            SCOPED_TRACE(line);
            EXPECT_TRUE(r.ParseLine(line));
            EXPECT_TRUE(r.ArcBlock || r.MotionCode == 1);
            EXPECT_FALSE(r.LineSkipped);
        }
        SCOPED_TRACE(c.Lines.back());
        EXPECT_EQ(r.ArcI, c.I);
        EXPECT_EQ(r.ArcJ, c.J);
        EXPECT_EQ(r.ArcK, c.K);
    }
}

// What the replay tells of as a line it could not read: "#", "[", O words,
// and X, Y, Z, I, J, K, R, F or G words that do not read (lower case, "+",
// parted from their number, among other letters, cut short), also after a
// comment the reader drops; polar words and repeat counts on moves; an
// ISO-like arc without centre or radius. Letters inside alphabetic tokens
// of the other dialects are no words; a comment alone is never skipped.
TEST(LeggeGCode, LinesItCannotReadAreMarked)
{
    using namespace std::string_view_literals;
    struct TCase {
        const char* Pst;
        const char* Before; // lines read first, "\n" between them
        std::string_view Line;
        bool Skipped;
    };
    const char* iso = "[ArcDef]\nArcCenter=2\n";
    const char* hei = "[Default]\nDialect=HEI\nStartComment=;\nEndComment=\n[Feed]\nRapid=FMAX\n";
    const char* lathe = "[Default]\nMachineType=Lathe\n[ArcDef]\nArcCenter=2\n";
    const char* laser = "[Default]\nDialect=LASER\n";
    const char* sbo = "[Default]\nDialect=SBO\nStartComment='\nEndComment=\n";
    const char* xil = "[Default]\nDialect=XIL\n";
    const TCase cases[] = {
        // Skipped.
        {iso, "", "g1 x10", true},
        {iso, "", "G1 X10 y5", true},
        {iso, "", "G1 X+5", true},
        {iso, "", "G1 X5 F+100", true},
        {iso, "", "G1 X1-2", true},
        {iso, "", "G1 X 5", true},
        {iso, "", "G1 X Y5", true},
        {iso, "", "G X5", true},
        {iso, "", "#1=2", true},
        {iso, "", "G1 X#1", true},
        {iso, "", "G1 X[1+2]", true},
        {iso, "", "O100 sub", true},
        {iso, "", "o100 endsub", true},
        {iso, "", "O<square> call", true},
        {iso, "", "G1 X1 (to the corner) Y2", true},
        {iso, "", "(first) G1 X1", true},
        {iso, "", "G2 X10 Y0", true},
        {iso, "G2 X0 Y10 I-10 J0", "X5 Y5", true},
        {"[ArcDef]\nArcCenter=1\n", "G2 X0 Y10 I-10 J0", "G3 X5 Y5", true},
        {lathe, "", "G2 X10 Z-5", true},
        {hei, "", "L X+10 Y5 FMAX", true},
        {hei, "", "L x10", true},
        {hei, "", "CC X+10 Y5", true},
        // A letter without its number, or with a number the reader does
        // not take whole.
        {iso, "", "G1 XY5", true},
        {iso, "", "G1 XF100 Y5", true},
        {iso, "", "G1 X5 FY", true},
        {iso, "", "G1 Xabc Y5", true},
        {iso, "", "G1 Xinf Y5", true},
        {iso, "", "G1 X5 Ynan", true},
        {iso, "", "G1 X1\0" "0 Y10"sv, true},
        {iso, "", "G1\0 X1 Y10"sv, true},
        {iso, "", "G1 X1,5 Y2", true},
        {lathe, "", "G1 XZ5", true},
        {laser, "", "G1 X1\0" "0 Y10 S100"sv, true},
        {iso, "", "G1 X1.2.3", true},
        {iso, "", "G1 X--", true},
        // Polar words, a repeat count on a move or cycle (here and after a
        // comment), G10, which sets offsets the reader does not keep.
        {iso, "", "G1 @10 ^45", true},
        {iso, "", "G1 ^30", true},
        {laser, "", "G1 @5", true},
        {iso, "", "G1 X1 (polar) @5", true},
        {iso, "", "G81 X10 Y10 Z-3 R2 L5", true},
        {iso, "G81 X0 Y0 Z-3 R2", "X10 L3", true},
        {iso, "G91", "G81 X10 Z-3 R2 (six) L6", true},
        {iso, "", "G1 X5 l2", true},
        {lathe, "", "G0 X10 Z5 L2", true},
        {iso, "", "G10 L20 P1 X0", true},
        // Subprogram calls and returns: the machine jumps, the reader reads
        // on.
        {iso, "", "M98 P100 L2", true},
        {iso, "", "N20 M98P1000", true},
        {iso, "", "m99", true},
        {iso, "", "G0 X1 (call) M98 P10", true},
        {lathe, "", "N90 M99", true},
        {laser, "", "M98 P5", true},
        // An arc in another plane, and one whose centre mode leaves its
        // centre open (more in ArcsAndCyclesInAnotherPlane).
        {iso, "", "G18 G2 X20 Z0 I10 K0", true},
        {iso, "G19", "G3 Y10 Z0 R5", true},
        {lathe, "", "G17 G2 X10 Z-5 I1 J0", true},
        {"[ArcDef]\nArcCenter=4\n", "", "G2 X10 Y0 I5 J0", true},
        // Codes the reader does not follow (more in MotionsItDoesNotFollow).
        {iso, "", "G17 G40 G90.1 G38.2 Z-5", true},
        {iso, "", "G92 X0 Y0", true},
        // ";" inside a parenthesis comment is part of it: the code after
        // its end is dropped.
        {iso, "", "(a;b) X5", true},
        {iso, "", "G1 X1 (a) Y2 ; b", true},
        // Not skipped.
        {iso, "", "; [RS274NGC]", false},
        {iso, "", ";G1 X#1 @5 ^3 O100 L2 XY", false},
        {iso, "", "G0 Z5 ; lift, next X40", false},
        {iso, "", "G1 X1 ; (c) Y+2", false},
        {iso, "", "(c) ; X5", false},
        {laser, "", "; G1 XY5 @1", false},
        {lathe, "", "G1 X5 Z1 ;XZ", false},
        {iso, "", "G1 X1.5Y2", false},
        {iso, "", "G1 X1 Y2\r", false},
        {iso, "", "G1 X1\tY2", false},
        {iso, "", "M66 P0 L3 Q5", false},
        {iso, "", "M9", false},
        {iso, "", "M980", false},
        {iso, "", "(M98 P100)", false},
        {iso, "", "M30 ; M99", false},
        {iso, "", "G18 G1 X20 Z0", false},
        {lathe, "", "N10 G18 G2 X10 Z-5 I1 K0", false},
        {"[ArcDef]\nArcCenter=4\n", "", "G2 X10 Y0 R5", false},
        {"[ArcDef]\nArcCenter=4\n", "", "G90.1 G2 X10 Y0 I5 J0", false},
        {iso, "", "G80 L2", false},
        {hei, "", "5 L X10 Y5 R0 FMAX", false},
        {iso, "", "", false},
        {iso, "", "   ", false},
        {iso, "", "%", false},
        {iso, "", "M3 S1000", false},
        {iso, "", "T1 M6", false},
        {iso, "", "G4 P1", false},
        {iso, "", "(only a comment: g1 x+1 #1 O100)", false},
        {iso, "", "G1 X1 (y+2) (Z3)", false},
        {iso, "", "N10 G0 X0 Y0", false},
        {iso, "", "G1X10Y5F200", false},
        {iso, "", "G1 X1. Y.5 Z-0.5", false},
        {iso, "", "G17 G40 G90.1 Z-5", false},
        {iso, "", "G28 X0 Y0", false},
        {iso, "", "G2 X10 Y0 R5", false},
        {iso, "", "G2 X10 Y0 I5", false},
        {iso, "", "G2 I5", false},
        {iso, "G2 X0 Y10 I-10 J0", "F300", false},
        {iso, "", "G81 X5 Y5 Z-3 R2", false},
        {lathe, "", "G3 X10 Z-5 K-2", false},
        {lathe, "", "G2 X10 Z-5 U3", false},
        {hei, "", "0 BEGIN PGM PART.NC MM", false},
        {hei, "", "0 BEGIN PGM X.NC MM", false},
        {hei, "", "90 END PGM X.NC MM", false},
        {hei, "", "2 TOOL CALL 1 Z S12000", false},
        {hei, "", "3 L Z5.000 R0 FMAX M3", false},
        {hei, "", "11 CC X40.000 Y5.000", false},
        {hei, "CC X40 Y5", "12 C X45.000 Y5.000 DR-", false},
        {hei, "", "1 ;Outline X+1", false},
        {sbo, "", "J2,10.000,0.000", false},
        {sbo, "", "MS,800.0,300.0", false},
        {sbo, "", "CG,,0.000,25.000,0.000,-5.000,T,-1", false},
        {sbo, "", "'Tool 1 ENDMILL 6", false},
        {xil, "", "N10 G71 G17 G40 G90", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Before) + " | " + std::string(c.Line));
        TLeggeGCode r = Reader(c.Pst);
        std::string before = c.Before;
        for (size_t eol = 0; !before.empty(); before.erase(0, eol == std::string::npos ? eol : eol + 1)) {
            eol = before.find('\n');
            r.ParseLine(before.substr(0, eol));
        }
        r.ParseLine(c.Line);
        EXPECT_EQ(r.LineSkipped, c.Skipped);
    }
}

// A line with a code the reader does not follow moves nothing and is
// marked: a motion it does not draw (in force, as motion codes are, until
// the next one: the lines under it with an axis word are marked and move
// nothing too), a code that sets or moves in a coordinate system it does
// not keep (the motion in force stays). The position stays where the tool
// was last seen. A dwell's or a return home's axis words are no move, and
// not marked; the codes that change nothing drawn are passed over.
TEST(LeggeGCode, MotionsItDoesNotFollow)
{
    constexpr int kNot = TLeggeGCode::mcNotFollowed;
    struct TCase {
        const char* Line; // after "G1 X10 Y5 Z-1 F100"
        bool Skipped;
        int Code;         // the line's
        int Modal;        // the code in force for the next line
        double X = 10;    // where the line leaves the tool
    };
    const TCase cases[] = {
        // Motions it does not draw.
        {"G38.2 Z-5 F50", true, kNot, kNot},
        {"G38.3 X30", true, kNot, kNot},
        {"G38.2", true, kNot, kNot},
        {"G33.1 X10 Y5 Z-5 K1", true, kNot, kNot},
        {"G33 Z-10 K1.5", true, kNot, kNot},
        {"G76 P1 Z-10 I-1 J1 K1", true, kNot, kNot},
        {"G74 X20 Z-5 R2", true, kNot, kNot},
        {"G87 X20 Y5 Z-5 R2 I1 K1", true, kNot, kNot},
        {"G88 X20 Z-5 R2 P1", true, kNot, kNot},
        {"G89 X20 Z-5 R2 P1", true, kNot, kNot},
        {"G5.2 X20 Y5 P1", true, kNot, kNot},
        {"G12 I5", true, kNot, kNot},
        {"G100 X20", true, kNot, kNot},
        {"G1.5 X20", true, kNot, kNot},
        {"G38.25 X20", true, kNot, kNot},
        // A motion code after it on the line is the one in force (a control
        // refuses the line).
        {"G38.2 G1 X30", true, 1, 1, 30},
        // Coordinate systems it does not keep.
        {"G92 X0 Y0", true, kNot, 1},
        {"G92.1", true, kNot, 1},
        {"G92.2", true, kNot, 1},
        {"G92.3", true, kNot, 1},
        {"G10 L2 P1 X5 Y5", true, kNot, 1},
        {"G10 L20 P1 X0", true, kNot, 1},
        {"G52 X10 Y10", true, kNot, 1},
        {"G53 G0 Z0", true, kNot, 0},
        {"G16 X20 Y30", true, kNot, 1},
        {"G68 X0 Y0 R45", true, kNot, 1},
        {"G51 X0 Y0 P2", true, kNot, 1},
        {"G43.1 Z1", true, kNot, 1},
        // No move, and nothing to tell.
        {"G4 X1.5", false, 1, 1},
        {"G04 P1", false, 1, 1},
        {"G30 X0 Y0", false, 1, 1},
        {"G028 X0 Y0", false, 1, 1},
        {"G30.1", false, 1, 1},
        // A motion code on the line takes the axis words.
        {"G4 P1 G1 X12", false, 1, 1, 12},
        // Passed over.
        {"G54 G17 G40 G49 G43 H1 G64 P0.01 G61.1 G94 G97 G90.1 G9 X15", false, 1, 1, 15},
        {"G55 G59.3 G21 G90 G15 G69 X16", false, 1, 1, 16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TLeggeGCode r = Reader();
        r.ParseLine("G1 X10 Y5 Z-1 F100");
        r.ParseLine(c.Line);
        EXPECT_EQ(r.LineSkipped, c.Skipped);
        EXPECT_EQ(r.ReaderX, F(c.X));
        EXPECT_EQ(r.ReaderY, 5);
        EXPECT_EQ(r.ReaderZ, -1);
        EXPECT_FALSE(r.CycleHole);
        EXPECT_FALSE(r.ArcBlock);
        EXPECT_EQ(r.MotionCode, c.Code);
        EXPECT_EQ(r.ModalMotionCode, c.Modal);
        // The next line under the code in force.
        r.ParseLine("X40 Z-2");
        EXPECT_EQ(r.LineSkipped, c.Modal == kNot);
        EXPECT_EQ(r.ReaderX, F(c.Modal == kNot ? c.X : 40));
        EXPECT_EQ(r.ReaderZ, F(c.Modal == kNot ? -1 : -2));
        // A feed alone under it is no move to tell of.
        r.ParseLine("F200");
        EXPECT_FALSE(r.LineSkipped);
    }

    // The next motion code ends it.
    TLeggeGCode r = Reader();
    Replay(r, {{"G1 X10 Y5 Z-1 F100", true, 1, 10, 5, -1},
               {"G38.2 Z-5", false, kNot, 10, 5, -1},
               {"Z-6", false, kNot, 10, 5, -1},
               {"G0 Z5", true, 0, 10, 5, 5}});
    EXPECT_FALSE(r.LineSkipped);

    // The lathe's own cycles; the lathe's vertex is (Z, X).
    TLeggeGCode lathe = Reader("[Default]\nMachineType=Lathe\n");
    lathe.ParseLine("G1 X20 Z-5");
    for (const char* line : {"G76 X18 Z-30 P1 K1", "G71 U1 R0.5", "G70 P10 Q20", "X25 Z-10"}) {
        SCOPED_TRACE(line);
        lathe.ParseLine(line);
        EXPECT_TRUE(lathe.LineSkipped);
        EXPECT_EQ(lathe.ReaderX, -5);
        EXPECT_EQ(lathe.ReaderY, 20);
    }
}

// Arcs and cycles are followed in the plane the replay draws, the dialect's
// own (XY; ZX on a lathe, G18), until G17 to G19 or G17.1 to G19.1 names
// another: there an arc block ends where its words say, its arc values are
// dropped, and it is marked; a cycle's hole (along another axis) moves
// nothing and is marked, the cycle staying in force. The program's end
// brings the dialect's plane back.
TEST(LeggeGCode, ArcsAndCyclesInAnotherPlane)
{
    const char* mill = "[ArcDef]\nArcCenter=2\n";
    const char* lathe = "[Default]\nMachineType=Lathe\n[ArcDef]\nArcCenter=2\n"; // X a radius
    struct TCase {
        const char* Pst;
        std::vector<std::string> Lines; // after "G0 X0 Z0"
        bool NotFollowed;               // the last line
        double X, Y, Z;                 // the position after it
    };
    const TCase cases[] = {
        {mill, {"G18 G2 X20 Z0 I10 K0"}, true, 20, 0, 0},
        {mill, {"G19 G3 Y10 Z-2 J5 K0"}, true, 0, 10, -2},
        {mill, {"G18", "G3 X4 Z4 R4"}, true, 4, 0, 4},
        {mill, {"G18", "G2 I5"}, true, 0, 0, 0}, // a full turn in ZX
        {mill, {"G17.1 G2 X20 Y0 I10 J0"}, true, 20, 0, 0},
        {mill, {"G18.1 G2 X20 I10"}, true, 20, 0, 0},
        {mill, {"G19.1 G3 Y10 J5"}, true, 0, 10, 0},
        {mill, {"G18 G2 X20 Z0 I10 K0", "G17 G2 X30 Y0 I5 J0"}, false, 30, 0, 0},
        {mill, {"G18", "G1 X5 Z-1", "G2 X15 Y0 I5 J0 Z-1"}, true, 15, 0, -1},
        {mill, {"G18", "M30", "G2 X20 Y0 I10 J0"}, false, 20, 0, 0},
        {mill, {"G18", "(M30)", "G2 X20 Y0 I10 J0"}, true, 20, 0, 0},
        // The lathe's vertex is (Z, X).
        {lathe, {"G18 G2 X26 Z-15 I5 K0"}, false, -15, 26, 0},
        {lathe, {"G3 X26 Z-15 I5 K0"}, false, -15, 26, 0},
        {lathe, {"G17 G2 X26 Z-15 I5 J0"}, true, -15, 26, 0},
        {lathe, {"G19", "G2 X26 Z-15 R10"}, true, -15, 26, 0},
        {lathe, {"G17", "N100 M2", "G2 X26 Z-15 I5 K0"}, false, -15, 26, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines.back());
        TLeggeGCode r = Reader(c.Pst);
        r.ParseLine("G0 X0 Z0");
        for (const std::string& line : c.Lines)
            r.ParseLine(line);
        EXPECT_EQ(r.ArcNotFollowed, c.NotFollowed);
        EXPECT_EQ(r.LineSkipped, c.NotFollowed);
        EXPECT_TRUE(r.ArcBlock);
        EXPECT_FALSE(r.ArcWithoutCentre);
        EXPECT_EQ(r.ReaderX, c.X);
        EXPECT_EQ(r.ReaderY, c.Y);
        EXPECT_EQ(r.ReaderZ, c.Z);
    }

    // The arc values of another plane are not kept for the arcs of this one.
    TLeggeGCode r = Reader("[ArcDef]\nArcCenter=1\n");
    r.ParseLine("G2 X0 Y10 I-10 J3");
    r.ParseLine("G18 G2 X20 Z0 I10 K3");
    r.ParseLine("G3 X4 Z4 R4");
    EXPECT_EQ(r.ArcI, -10);
    EXPECT_EQ(r.ArcJ, 3);
    EXPECT_EQ(r.ArcK, 0);
    EXPECT_EQ(r.ArcR, 0);

    // A cycle in another plane drills along another axis: its holes move
    // nothing; back in XY they drill.
    constexpr int kNot = TLeggeGCode::mcNotFollowed;
    TLeggeGCode cycle = Reader(mill);
    const TStep steps[] = {{"G0 X1 Y2 Z5", true, 0, 1, 2, 5},
                           {"G18 G81 X10 Y-3 Z4 R2 F100", true, kNot, 1, 2, 5},
                           {"X20", false, kNot, 1, 2, 5},
                           {"F50", true, kNot, 1, 2, 5},
                           {"G17 X30 Y5 Z-3 R2", true, 81, 30, 5, 5}};
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Line);
        Replay(cycle, {s});
        const bool axisWord = std::string_view(s.Line).find_first_of("XYZ") != std::string_view::npos;
        EXPECT_EQ(cycle.LineSkipped, s.Code == kNot && axisWord);
        EXPECT_EQ(cycle.ModalMotionCode, s.Code == 0 ? 0 : 81);
        EXPECT_EQ(cycle.CycleHole, s.Code == 81);
    }
}

// G90.1 and G91.1 set the mode centre words are read in, absolute or from
// the start, until the program ends (M2, M30); before either, and after the
// end, the description's. An arc by centre words in a mode that leaves the
// centre open (4) ends where its words say and is marked; a radius arc, or
// one after G90.1, is followed.
TEST(LeggeGCode, ArcCentreModeWords)
{
    struct TCase {
        int32_t Post;
        std::vector<std::string> Lines;
        int32_t Mode;
    };
    const TCase cases[] = {
        {2, {}, 2},
        {2, {"G90.1"}, 1},
        {2, {"G90.1 G17 G90", "G1 X5"}, 1},
        {2, {"G90.1", "G91.1"}, 2},
        {1, {"G91.1"}, 2},
        {3, {"G91.1"}, 2},
        {3, {"G90.1"}, 1},
        {2, {"G90.1", "M30"}, 2},
        {1, {"G91.1", "N99 M02"}, 1},
        {2, {"G90.1", "(M30)", "; M2"}, 1},
        {2, {"G90.1", "M20"}, 1},
        {4, {"G91.1"}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Post << " " << (c.Lines.empty() ? "" : c.Lines.back()));
        TLeggeGCode r = Reader("[ArcDef]\nArcCenter=" + std::to_string(c.Post) + "\n");
        for (const std::string& line : c.Lines)
            r.ParseLine(line);
        EXPECT_EQ(r.CentreMode(), c.Mode);
    }

    // Offsets left out are 0 from the start, kept when absolute.
    TLeggeGCode r = Reader("[ArcDef]\nArcCenter=2\n");
    r.ParseLine("G90.1 G2 X24 Y10 I22 J10");
    r.ParseLine("G2 X20 Y10 I22");
    EXPECT_EQ(r.ArcJ, 10);
    r.ParseLine("G91.1 G2 X24 Y10 I2");
    EXPECT_EQ(r.ArcJ, 0);

    TLeggeGCode open = Reader("[ArcDef]\nArcCenter=4\n");
    Replay(open, {{"G2 X20 Y0 I10 J0", true, 2, 20, 0, 0}});
    EXPECT_TRUE(open.ArcNotFollowed);
    EXPECT_TRUE(open.LineSkipped);
    for (const char* line : {"G2 X0 Y0 R10", "G90.1 G3 X20 Y0 I10 J0", "G91.1 G2 X0 Y0 I-10 J0"}) {
        SCOPED_TRACE(line);
        open.ParseLine(line);
        EXPECT_FALSE(open.ArcNotFollowed);
        EXPECT_FALSE(open.LineSkipped);
    }
}

// M2 and M30 end the program in the dialects the reader reads and XIL, as
// code (not in a comment; the code after one is the machine's too), the
// line's move read first; ShopBot's M2 is a move.
TEST(LeggeGCode, ProgramEndWords)
{
    struct TCase {
        const char* Pst;
        const char* Line;
        bool End;
    };
    const char* iso = "";
    const char* hei = "[Default]\nDialect=HEI\nStartComment=;\nEndComment=\n";
    const char* sbo = "[Default]\nDialect=SBO\nStartComment='\nEndComment=\n";
    const TCase cases[] = {
        {iso, "M30", true},
        {iso, "M2", true},
        {iso, "N100 M02", true},
        {iso, "m30", true},
        {iso, "M 30", true},
        {iso, "(end) M30", true},
        {iso, "G0 X5 Y5 M30", true},
        {"[Default]\nDialect=LASER\n", "M2", true},
        {"[Default]\nMachineType=Lathe\n", "N290 M30", true},
        {"[Default]\nDialect=XIL\n", "N780 M30", true},
        {hei, "80 M30", true},
        {hei, "3 L Z5.000 R0 FMAX M2", true},
        {iso, "(M30)", false},
        {iso, "; M2", false},
        {iso, "M20", false},
        {iso, "M300", false},
        {iso, "M2.5", false},
        {iso, "M3", false},
        {hei, "81 END PGM PART.NC MM", false},
        {hei, "2 ;M30", false},
        {sbo, "M2,1.000,2.000", false},
        {sbo, "'M30", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TLeggeGCode r = Reader(c.Pst);
        r.ParseLine(c.Line);
        EXPECT_EQ(r.ProgramEnd, c.End);
        EXPECT_FALSE(r.LineSkipped);
    }
    TLeggeGCode r = Reader();
    Replay(r, {{"G0 X5 Y5 M30", true, 0, 5, 5, 0}});
}

// A cycle line drills where its X and Y put it, down to its Z (kept for
// the cycle's next lines), from its R (kept too); the machine crosses at
// the height the block started from, or at R when that is higher, and
// stays where the hole retracts to: under G98 (in force until a G99) the
// initial level, the height the series of holes began from (raised to the
// first R when below it), or R when that is higher; R under G99. A motion
// that is no cycle, G80 among them, ends the series. G73 drills as G83. An
// F or R word alone drills nothing; a hole whose R lies below its bottom,
// which the control refuses, and a lathe's cycle are marked as lines the
// replay does not follow.
TEST(LeggeGCode, CyclesDrillFromTheirRAndRetractAsG98OrG99Says)
{
    struct TLine {
        const char* Text;
        bool Hole;
        double Travel, R, Bottom, Stay; // Stay: the reader's Z after the line
        bool Skipped = false;
    };
    struct TCase {
        const char* Name;
        const char* Pst;
        std::vector<TLine> Lines;
    };
    const char* lathe = "[Default]\nMachineType=Lathe\n";
    const TCase cases[] = {
        {"G98 by default, from above R",
         "",
         {{"G0 Z10", false, 0, 0, 0, 10},
          {"G81 X5 Y5 Z-3 R2 F100", true, 10, 2, -3, 10},
          {"X10", true, 10, 2, -3, 10},
          {"F200", false, 10, 2, -3, 10},
          {"R4", false, 10, 4, -3, 10},
          {"G80", false, 10, 4, -3, 10}}},
        {"G99, R changing across the top",
         "",
         {{"G0 Z5", false, 0, 0, 0, 5},
          {"G99 G82 X5 Y5 Z-3 R2 P0.5", true, 5, 2, -3, 2},
          {"X10 R-1", true, 2, -1, -3, -1},
          {"X15 R-2 Z-4", true, -1, -2, -4, -2},
          {"X20 R1", true, 1, 1, -4, 1}}},
        {"G98 from below R climbs to R first and stays at the highest",
         "",
         {{"G1 Z-1", false, 0, 0, 0, -1},
          {"G98 G83 X5 Y5 Z-3 R2 Q1", true, 2, 2, -3, 2},
          {"X10 R-0.5", true, 2, -0.5, -3, 2},
          {"G99 X15 R3", true, 3, 3, -3, 3},
          {"X20 R-0.5", true, 3, -0.5, -3, -0.5},
          {"G80", false, 3, -0.5, -3, -0.5},
          {"G0 X0 Y0", false, 3, -0.5, -3, -0.5}}},
        {"G98 after G99 goes back to the initial level",
         "",
         {{"G0 Z5", false, 0, 0, 0, 5},
          {"G99 G81 X10 Y0 Z-5 R-1", true, 5, -1, -5, -1},
          {"G98 X30", true, -1, -1, -5, 5},
          {"X50", true, 5, -1, -5, 5},
          {"G99 X60 R7", true, 7, 7, -5, 7},
          {"G98 X70 R1", true, 7, 1, -5, 5}}},
        {"a new series starts at the height of its first hole",
         "",
         {{"G0 Z5", false, 0, 0, 0, 5},
          {"G99 G81 X10 Y0 Z-5 R-1", true, 5, -1, -5, -1},
          {"G80", false, 5, -1, -5, -1},
          {"G0 Z2", false, 5, -1, -5, 2},
          {"G99 G82 X20 Y0 Z-5 R-1 P1", true, 2, -1, -5, -1},
          {"G98 X30", true, -1, -1, -5, 2},
          {"G1 Z3", false, -1, -1, -5, 3},
          {"G98 G81 X40 Z-4 R1", true, 3, 1, -4, 3}}},
        {"G73 drills as G83",
         "",
         {{"G0 X0 Y0 Z5", false, 0, 0, 0, 5},
          {"G98 G73 X0 Y0 Z-5 R2 Q1", true, 5, 2, -5, 5},
          {"X20", true, 5, 2, -5, 5},
          {"G99 X40", true, 5, 2, -5, 2}}},
        {"a depth alone drills where the tool is",
         "",
         {{"G0 X3 Y4 Z5", false, 0, 0, 0, 5}, {"G81 Z-2 R1", true, 5, 1, -2, 5}}},
        {"R below the bottom is refused",
         "",
         {{"G0 Z5", false, 0, 0, 0, 5}, {"G81 X5 Y5 Z-3 R-4", false, 0, -4, -3, 5, true}}},
        {"no cycle on the lathe",
         lathe,
         {{"G0 X10 Z5", false, 0, 0, 0, 0}, {"G81 X0 Z-10 R2", false, 0, 2, 0, 0, true}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLeggeGCode r = Reader(c.Pst);
        for (const TLine& line : c.Lines) {
            SCOPED_TRACE(line.Text);
            EXPECT_EQ(r.ParseLine(line.Text), std::string_view(line.Text) != "G80");
            EXPECT_EQ(r.CycleHole, line.Hole);
            EXPECT_EQ(r.LineSkipped, line.Skipped);
            if (line.Hole) {
                EXPECT_EQ(r.CycleTravelZ, F(line.Travel));
                EXPECT_EQ(r.CycleZ, F(line.Bottom));
            }
            if (r.MotionCode >= 81) {
                EXPECT_EQ(r.CycleR, F(line.R));
            }
            EXPECT_EQ(r.ReaderZ, F(line.Stay));
        }
    }
}

TEST(LeggeGCode, CommentsAndToolDiameter)
{
    TLeggeGCode r = Reader();
    EXPECT_TRUE(r.ParseLine("(T1 TLDIA=6.35)"));
    EXPECT_EQ(r.ToolDiameter, F(6.35));
    EXPECT_EQ(r.LineKind, TLeggeGCode::lkToolDiameter);
    EXPECT_FALSE(r.ParseLine("(TLDIA=-6)"));
    EXPECT_EQ(r.ToolDiameter, F(6.35));
    EXPECT_FALSE(r.ParseLine("(X99 Y99)"));
    Replay(r, {{"G0 X1 (move Y9)", true, 0, 1, 0, 0}});
    EXPECT_EQ(r.LineKind, TLeggeGCode::lkNumber);
    // The diameter comes first, so a number read later in the line wins.
    EXPECT_TRUE(r.ParseLine("X2 (TLDIA=3)"));
    EXPECT_EQ(r.LineKind, TLeggeGCode::lkNumber);
    EXPECT_EQ(r.ToolDiameter, 3);

    // Another comment opener; an empty one means there are no comments.
    TLeggeGCode semi = Reader("[Default]\nStartComment=;\n");
    Replay(semi, {{"G1 X3 ; Y7", true, 1, 3, 0, 0}});
    TLeggeGCode none = Reader("[Default]\nStartComment=\n");
    Replay(none, {{"G1 X3 Y7", true, 1, 3, 7, 0}});
}

// In the ISO-like dialects ";" starts a comment to the end of the line, as
// their controllers read it: "G0 Z5 ; lift, next X40" goes straight up. It
// carries a tool diameter as a parenthesis comment does. The other dialects
// keep their own marks.
TEST(LeggeGCode, SemicolonStartsACommentInTheIsoLikeDialects)
{
    struct TCase {
        const char* Pst;
        const char* Move;   // to (20, 10, -1) or, on the lathe, X20 Z-1
        const char* Lift;   // the line with ";"
        TStep After;        // the state after it
    };
    const TCase cases[] = {
        {"", "G1 X20 Y10 Z-1", "G0 Z5 ; lift, next X40", {"", true, 0, 20, 10, 5}},
        {"", "G1 X20 Y10 Z-1", "G0 Z5;X40 Y0", {"", true, 0, 20, 10, 5}},
        {"", "G1 X20 Y10 Z-1", "G0 Z5 (up) ; X40", {"", true, 0, 20, 10, 5}},
        {"", "G1 X20 Y10 Z-1", "; G0 X40", {"", false, 1, 20, 10, -1}},
        {"[Default]\nStartComment=\nEndComment=\n", "G1 X20 Y10 Z-1", "G0 Z5 ; X40", {"", true, 0, 20, 10, 5}},
        {"[Default]\nDialect=LASER\n", "G1 X20 Y10 Z-1", "G0 Z5 ; X40", {"", true, 0, 20, 10, 5}},
        // The lathe: the vertex is (Z, X).
        {"[Default]\nMachineType=Lathe\n", "G1 X20 Z-1", "G0 Z5 ; X40", {"", true, 0, 5, 20, 0}},
        // Not ISO-like: ";" is no comment of XIL.
        {"[Default]\nDialect=XIL\n", "G1 X20 Y10 Z-1", "G0 Z5 ; X40", {"", true, 0, 40, 10, 5}},
        {"[Default]\nDialect=HEI\nStartComment=;\nEndComment=\n", "L X20 Y10 Z-1", "L Z5 ; X40",
         {"", true, 1, 20, 10, 5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Pst) + c.Lift);
        TLeggeGCode r = Reader(c.Pst);
        r.ParseLine(c.Move);
        TStep after = c.After;
        after.Line = c.Lift;
        Replay(r, {after});
        EXPECT_FALSE(r.LineSkipped);
    }

    TLeggeGCode r = Reader();
    EXPECT_TRUE(r.ParseLine("; T2 TLDIA=4"));
    EXPECT_EQ(r.ToolDiameter, 4);
    EXPECT_TRUE(r.ParseLine("G0 X1 ; TLDIA=5"));
    EXPECT_EQ(r.ToolDiameter, 5);
    EXPECT_EQ(r.LineKind, TLeggeGCode::lkNumber);
}

TEST(LeggeGCode, MalformedNumbersAreSkipped)
{
    TLeggeGCode r = Reader();
    Replay(r, {{"G1 X10 Y20 Z30", true, 1, 10, 20, 30},
               {"X1-2 Y- Z.", false, 1, 10, 20, 30},
               {"X+5", false, 1, 10, 20, 30},
               {"Y1e40", true, 1, 10, 1, 30}, // "1" is read, "e40" is left
               {"X99999999999999999999999999999999999999999", false, 1, 10, 1, 30},
               {"G X5", true, 1, 5, 1, 30},
               // A code beyond int32 is one the reader does not know.
               {"G99999999999999999 X4", false, TLeggeGCode::mcNotFollowed, 5, 1, 30}});
}

TEST(LeggeGCode, RapidWordMakesARapid)
{
    TLeggeGCode r = Reader("[Feed]\nRapid=FMAX\n");
    Replay(r, {{"G1 X5 FMAX", true, 0, 5, 0, 0}});
    EXPECT_EQ(r.ModalMotionCode, 0);
    Replay(r, {{"G2 X6 FMAX", true, 2, 6, 0, 0}}); // only lines and rapids become rapids
}

TEST(LeggeGCode, LatheAxesAndDiameterMode)
{
    TLeggeGCode r = Reader("[Default]\nMachineType=Lathe\n[X Axis]\nX_Mode=Diameter\n");
    Replay(r, {{"G1 X20 Z-5", true, 1, -5, 10, 0}});
    EXPECT_TRUE(r.ParseLine("G2 X30 Z-10 I8 K0"));
    EXPECT_EQ(r.ArcI, 8) << "a radius value, as the writer writes it";
    EXPECT_EQ(r.ArcK, 0);

    TLeggeGCode radius = Reader("[Default]\nMachineType=Lathe\n");
    Replay(radius, {{"G1 X20 Z-5", true, 1, -5, 20, 0}});
}

// Under an incremental post a line's words are steps: the position read is
// where they lead from the last one, a word left out no step (Z too); on a
// lathe the X step is a step of the diameter.
TEST(LeggeGCode, IncrementalLinesStepFromWhereTheLastEnded)
{
    TLeggeGCode r = Reader("[Default]\nIncremental_mode=1\n");
    Replay(r, {{"G1 X10 Y5 Z1", true, 1, 10, 5, 1},
               {"Z2", true, 1, 10, 5, 3},
               {"X-4", true, 1, 6, 5, 3},
               {"G2 X2 Y2 I1 J1", true, 2, 8, 7, 3},
               {"F200", true, 2, 8, 7, 3}});

    TLeggeGCode lathe = Reader("[Default]\nIncremental_mode=1\nMachineType=Lathe\n[X Axis]\nX_Mode=Diameter\n");
    Replay(lathe, {{"G0 X20 Z2", true, 0, 2, 10, 0}, {"G1 Z-7", true, 1, -5, 10, 0}, {"X4", true, 1, -5, 12, 0}});
}

TEST(LeggeGCode, HeiDialect)
{
    TLeggeGCode r = Reader("[Default]\nDialect=HEI\n[Feed]\nRapid=FMAX\n");
    Replay(r, {{"L X5 Y5 FMAX", true, 0, 5, 5, 0}});
    EXPECT_FALSE(r.ParseLine("CC X10 Y0"));
    EXPECT_EQ(r.ArcI, 10);
    EXPECT_EQ(r.ArcJ, 0);
    Replay(r, {{"C X20 Y0 DR-", true, 2, 20, 0, 0},
               {"C X10 Y10 DR+", true, 3, 10, 10, 0},
               {"L Z-2 F100", true, 1, 10, 10, -2}});
    EXPECT_EQ(r.ArcR, 0);
}

TEST(LeggeGCode, OtherDialectsReadOnlyPositions)
{
    TLeggeGCode r = Reader("[Default]\nDialect=XIL\n");
    Replay(r, {{"G2 X5 Y6 I1", true, 0, 5, 6, 0}});
    EXPECT_EQ(r.ArcI, 0);
}

} // namespace
