// Drilling and laser output, checked as exact program lines.

#include "nc/writer/ScriveGCode.h"

#include "cam/progress/UserBreak_ProgBar.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingSeams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kbtest::LoadedWriter;
using kbtest::TTestOperation;
using TLines = std::vector<std::string>;

// Resets the writer's last position and modal words and sets its last tool to the operation's own
// tool, so the expected lines of these tests hold no tool change; the exploded-tapping test later
// sets another tool on purpose.
void Prepare(TScriveGCode& w, const TTestOperation& op)
{
    w.ResetOutputState(); // last position unknown
    w.ResetModal();
    w.LastTool = op.Tool->ToolNumber;
    w.SetCurrentOperation(&op);
}

// One curve holding a vertex at each given hole; its Code is what DrillingCycle reads to pick the
// cycle (81, 82 and 83 give cycles 1, 2 and 3, other codes cycle 1).
TTestOperation Holes(int32_t code, std::initializer_list<TVector3D> holes)
{
    TTestOperation op;
    op.AddCurve(holes);
    op.Curves.back().Code = code;
    return op;
}

// A post with modal axis words and three canned cycles: cycle 1 has a definition, a move line and
// a cancel; cycle 2 has no move line, so later holes are written as bare position words; cycle 3's
// move line carries text outside its brackets.
const char* const kCanned = "[Default]\nXYZModal=1\n"
                            "[Cycle_1]\nExploded=0\nCycle_def=[n][g98g99] G81[x][y][depth][ref_height][feed]\n"
                            "Cycle_move=[n][x][y]\nCycle_cancel=[n]G80\n"
                            "[Cycle_2]\nExploded=0\nCycle_def=G83[x][y]\nCycle_cancel=G80\n"
                            "[Cycle_3]\nExploded=0\nCycle_def=G84[x][y][pitch]\nCycle_move=G84 X[x]\nCycle_cancel=G80\n";

// Three holes at (0,0), (10,0) and (10,10), 1 deep: the definition drills the first, and with
// modal words the second writes only X10.000 and the third only Y10.000.
TEST(Drilling, CannedCycles)
{
    struct TCase {
        const char* Name;
        int32_t Code;
        TLines Expected;
    };
    const TCase cases[] = {
        {"definition at the first hole, then only the words that changed", 81,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G99 G81 X0.000 Y0.000 Z-1.000 R5.000 F100.0", "X10.000", "Y10.000", "G80",
          "G0 Z5.000"}},
        {"no move line: the hole's position words", 82,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G83 X0.000 Y0.000", "X10.000", "Y10.000", "G80", "G0 Z5.000"}},
        {"text outside the brackets is dropped: the X word alone", 83,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G84 X0.000 Y0.000 F1.250", "X10.000", "G80", "G0 Z5.000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh writer for each case, so modal words and the last position of one case cannot
        // leak into the next.
        TScriveGCode w = LoadedWriter(kCanned);
        TTestOperation op = Holes(c.Code, {{0, 0, -1}, {10, 0, -1}, {10, 10, -1}});
        Prepare(w, op);
        EXPECT_TRUE(w.WriteDrilling(op));
        EXPECT_EQ(w.ProgramLines, c.Expected);
    }
}

// The definition line drills the first hole; no move line may drill (or tap)
// it again, whether or not the axis words are modal. A later curve (another
// chain picked) that comes back to a hole drilled before does not drill it
// again either: the drilling never passes over a hole twice.
TEST(Drilling, EveryHoleIsDrilledOnce)
{
    // Swaps the ten characters of XYZModal=1 for XYZModal=0, so every move line repeats both axis
    // words.
    std::string notModal = kCanned;
    notModal.replace(notModal.find("XYZModal=1"), 10, "XYZModal=0");
    struct TCase {
        const char* Name;
        int32_t Code;
        TLines Expected;
    };
    const TCase cases[] = {
        {"drill", 81,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G99 G81 X0.000 Y0.000 Z-1.000 R5.000 F100.0", "X10.000 Y0.000",
          "X10.000 Y10.000", "G80", "G0 Z5.000"}},
        {"peck", 82,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G83 X0.000 Y0.000", "X10.000 Y0.000", "X10.000 Y10.000", "G80",
          "G0 Z5.000"}},
        {"tap", 83,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G84 X0.000 Y0.000 F1.250", "X10.000", "X10.000", "G80", "G0 Z5.000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriveGCode w = LoadedWriter(notModal);
        TTestOperation op = Holes(c.Code, {{0, 0, -1}, {10, 0, -1}});
        // An empty curve, then a curve that returns to (10,10) and to (0,0); (0,0) was drilled by
        // the definition, so the expected lines stop at (10,10). The tap case writes X10.000 twice
        // because its move line keeps only the X word.
        op.AddCurve({}).AddCurve({{10, 10, -1}, {0, 0, -1}});
        Prepare(w, op);
        EXPECT_TRUE(w.WriteDrilling(op));
        EXPECT_EQ(w.ProgramLines, c.Expected);
    }
    // An empty first curve: the hole the definition drilled is the first of
    // the next curve.
    TScriveGCode w = LoadedWriter(notModal);
    // The first curve has no vertex, so the definition line takes the first hole of the second
    // curve, (3,4).
    TTestOperation op = Holes(81, {});
    op.AddCurve({{3, 4, -1}, {6, 4, -1}});
    Prepare(w, op);
    w.WriteDrilling(op);
    EXPECT_EQ(w.ProgramLines, (TLines{"G0 Z5.000", "G0 X3.000 Y4.000", "G99 G81 X3.000 Y4.000 Z-1.000 R5.000 F100.0",
                                      "X6.000 Y4.000", "G80", "G0 Z5.000"}));
}

// A hole closer to an earlier one (not only the last; of its curve or of an
// earlier curve) than two units of the last digit written is one hole with
// it: the post's decimals and axis scale decide (here 2 decimals of ten
// times the drawing).
TEST(Drilling, HolesWithinTwoWrittenUnitsAreOne)
{
    // Two decimals on axes scaled by 10: one written unit is 0.01, that is 0.001 of the drawing,
    // and two units are 0.002. A gap of 0.0015 writes 0.015, under 0.02, and merges with the hole
    // at (0,0); a gap of 0.003 writes 0.03 and stays a third hole, written X0.00 Y0.03.
    std::string post = kCanned;
    post.replace(post.find("XYZModal=1"), 10, "XYZModal=0");
    post += "[Units]\nMM_FormatAxis=1.2\n[X Axis]\nScale=10\n[Y Axis]\nScale=10\n";
    for (const auto& [gap, third] : {std::pair{0.0015, ""}, std::pair{0.003, "X0.00 Y0.03"}}) {
        // The near hole is put either in the same curve as the first or in a later curve; both
        // must merge the same way.
        for (bool ownCurve : {true, false}) {
            SCOPED_TRACE(std::to_string(gap) + (ownCurve ? " in the curve" : " in a later curve"));
            TScriveGCode w = LoadedWriter(post);
            TTestOperation op = Holes(81, {{0, 0, -1}, {5, 0, -1}});
            if (ownCurve)
                op.Curves.back().AddVertex(TAVertice3d::CreateAt({0, gap, -1}));
            else
                op.AddCurve({{0, gap, -1}});
            Prepare(w, op);
            EXPECT_TRUE(w.WriteDrilling(op));
            // The hole at x 5 is written as X50.00 because of the axis scale of 10.
            TLines expected{"G0 Z5.00", "G0 X0.00 Y0.00", "G99 G81 X0.00 Y0.00 Z-1.00 R5.00 F100.0", "X50.00 Y0.00"};
            if (*third)
                expected.push_back(third);
            expected.insert(expected.end(), {"G80", "G0 Z5.00"});
            EXPECT_EQ(w.ProgramLines, expected);
        }
    }
}

TEST(Drilling, TheFirstCurveChoosesTheCycle)
{
    // Codes 81 to 83 choose cycles 1 to 3; 80, 84 and 0 fall back to cycle 1.
    for (auto [code, cycle] : {std::pair{81, 1}, {82, 2}, {83, 3}, {80, 1}, {84, 1}, {0, 1}}) {
        TTestOperation op = Holes(code, {{0, 0, -1}});
        op.AddCurve({{5, 5, -1}});
        EXPECT_EQ(TScriveGCode::DrillingCycle(op), cycle) << code;
    }
    // The first curve is coded 83 and a later one 81, yet the whole drilling taps: the later hole
    // is written with the tapping move line, X5.000.
    TScriveGCode w = LoadedWriter(kCanned);
    TTestOperation op = Holes(83, {{0, 0, -1}});
    op.AddCurve({}).AddCurve({{5, 0, -1}});
    op.Curves.back().Code = 81;
    Prepare(w, op);
    w.WriteDrilling(op);
    EXPECT_EQ(w.ProgramLines,
              (TLines{"G0 Z5.000", "G0 X0.000 Y0.000", "G84 X0.000 Y0.000 F1.250", "X5.000", "G80", "G0 Z5.000"}));
}

// An empty post has no canned cycle, so the holes are written as plain moves. With a peck of 3 to
// a depth of 10 the feeds go to -3, -6, -9 and -10; after each the tool rapids to Z5, then rapids
// back to 0.3 above the last depth (-3 + 0.3 = -2.7).
TEST(Drilling, ExplodedCycles)
{
    struct TCase {
        const char* Name;
        int32_t Code;
        double Step, Top, HoleZ;
        TLines Expected; // after the approach
    };
    const TCase cases[] = {
        {"pecks of 3 to 10 deep, each re-approached a tenth of a peck above the last", 82, 3, 0, -10,
         {"G0 X0.000 Y0.000", "G1 Z-3.000 F50.0", "G0 Z5.000", "G0 Z-2.700", "G1 Z-6.000", "G0 Z5.000", "G0 Z-5.700",
          "G1 Z-9.000", "G0 Z5.000", "G0 Z-8.700", "G1 Z-10.000", "G0 Z5.000", "G0 Z5.000"}},
        {"peck 0: one pass", 82, 0, 0, -10, {"G0 X0.000 Y0.000", "G1 Z-10.000 F50.0", "G0 Z5.000", "G0 Z5.000"}},
        {"peck dividing the depth: no extra pass", 82, 0.3, 0, -0.9,
         {"G0 X0.000 Y0.000", "G1 Z-0.300 F50.0", "G0 Z5.000", "G0 Z-0.270", "G1 Z-0.600", "G0 Z5.000", "G0 Z-0.570",
          "G1 Z-0.900", "G0 Z5.000", "G0 Z5.000"}},
        {"hole at the top: one pass to it", 82, 3, 0, 0, {"G0 X0.000 Y0.000", "G1 Z0.000 F50.0", "G0 Z5.000", "G0 Z5.000"}},
        {"hole above the top: one pass to it", 82, 3, 0, 2, {"G0 X0.000 Y0.000", "G1 Z2.000 F50.0", "G0 Z5.000", "G0 Z5.000"}},
        {"drill: feed to the bottom, rapid out", 81, 3, 0, -10, {"G0 X0.000 Y0.000", "G1 Z-10.000 F50.0", "G0 Z5.000", "G0 Z5.000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriveGCode w = LoadedWriter("");
        TTestOperation op = Holes(c.Code, {{0, 0, c.HoleZ}});
        op.Step = -c.Step; // the sign of the increment does not matter
        op.Top = c.Top;
        Prepare(w, op);
        EXPECT_TRUE(w.WriteDrilling(op));
        // Every case starts with the rapid plane and the approach to the first hole; the cases'
        // own lines follow.
        TLines expected = {"G0 Z5.000", "G0 X0.000 Y0.000"};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        EXPECT_EQ(w.ProgramLines, expected);
    }
}

// Tapping written as plain moves would pull the tap out at rapid with the
// spindle turning forward: it is refused with nothing written.
TEST(Drilling, ExplodedTappingIsRefused)
{
    // A tool-change template, and a last tool (9) that differs from the operation's tool, so a
    // tool change would be due; the refusal still leaves the program empty.
    TScriveGCode w = LoadedWriter("[Tool_change]\n1=T[tool]\n");
    TTestOperation op = Holes(83, {{0, 0, -5}});
    Prepare(w, op);
    w.LastTool = 9;
    EXPECT_TRUE(w.IsExplodedTapping(op));
    EXPECT_FALSE(w.WriteDrilling(op));
    EXPECT_TRUE(w.ProgramLines.empty());
    // The same tapping with the canned post is not exploded, because cycle 3 there has Exploded=0.
    EXPECT_FALSE(LoadedWriter(kCanned).IsExplodedTapping(op));
}

// The third argument of CycleTemplateLine picks the line: 0 the definition, 1 the move line, 2 the
// cancel. When the cycle has no such line, the string passed in is left as it was.
TEST(Drilling, CycleTemplateLineAndNoVertices)
{
    TScriveGCode w = LoadedWriter(kCanned);
    TTestOperation op = Holes(81, {});
    Prepare(w, op);
    std::string line = "kept";
    w.CycleTemplateLine(TAVertice3d::CreateAt({10, 20, -1}), 1, 0, line);
    EXPECT_EQ(line, "G99 G81 X10.000 Y20.000 Z-1.000 R5.000 F100.0");
    w.CycleTemplateLine(TAVertice3d::CreateAt({10, 20, -1}), 1, 1, line);
    EXPECT_EQ(line, "X10.000 Y20.000");
    line = "kept";
    w.CycleTemplateLine(TAVertice3d::CreateAt({10, 20, -1}), 2, 1, line); // no move line
    EXPECT_EQ(line, "kept");
    // Without any hole only the tool change is written.
    EXPECT_TRUE(w.WriteDrilling(op));
    EXPECT_TRUE(w.ProgramLines.empty());

    // A feed-mode line before the cycle's definition and after its cancel: the echo shows the
    // cycle's own lines.
    TScriveGCode tap = LoadedWriter("[Default]\nXYZModal=1\n[Cycle_3]\nExploded=0\nBeforeCycle_def=G95\n"
                                    "Cycle_def=G84[x][y][pitch]\nCycle_cancel=G80\nAfterCycle_cancel=G94\n");
    TTestOperation holes = Holes(84, {});
    Prepare(tap, holes);
    tap.CycleTemplateLine(TAVertice3d::CreateAt({10, 20, -1}), 3, 0, line);
    EXPECT_EQ(line.rfind("G84", 0), 0u) << line;
    tap.CycleTemplateLine(TAVertice3d::CreateAt({10, 20, -1}), 3, 2, line);
    EXPECT_EQ(line, "G80");
}

// The same text as the opening of kLaser except for Omit_Z=0, so the two prefixes have the same
// length.
const char* const kLaserNoZ = "[Default]\nDialect=LASER\nXYZModal=1\nOmit_Z=0\n";
const char* const kLaser = "[Default]\nDialect=LASER\nXYZModal=1\nOmit_Z=1\n"
                           "[BeforeLaserRapidMove]\n1=(B)\n[LaserEngRapidMove]\n1=[gcode][x][y]\n"
                           "[LaserEngFeedMove]\n1=[gcode][x][y][power1]\n"
                           "[LaserEngGreyFeedMove]\n1=[gcode][x][y][laser_power]\n[AfterLastFeedMove]\n1=(E)\n"
                           "[FirstLaserEngDotMove]\n1=D[x][y]\n[LaserEngDotMove]\n1=d[x][y]\n"
                           "[FirstLaserEngDotGreyMove]\n1=D[x][y][laser_power]\n[LaserEngDotGreyMove]\n1=d[x][y][laser_power]\n";

// The laser post with Z moves.
std::string LaserWithZ()
{
    // Overwrites the opening of kLaser with kLaserNoZ, turning Omit_Z=1 into Omit_Z=0 and leaving
    // the sections after it untouched.
    std::string pst = kLaser;
    pst.replace(0, std::string(kLaserNoZ).size(), kLaserNoZ);
    return pst;
}

// Adds a curve with the given code and sets the vertices' Attribute from power in order; vertices
// beyond the listed powers keep their own attribute.
TTestOperation& AddCoded(TTestOperation& op, int32_t code, std::initializer_list<TVector3D> points,
                         std::initializer_list<int32_t> power = {})
{
    op.AddCurve(points);
    op.Curves.back().Code = code;
    auto p = power.begin();
    for (TAVertice3d& v : op.Curves.back().Vertices)
        if (p != power.end())
            v.Attribute = *p++;
    return op;
}

// Code 78 writes feed moves at the spindle speed as power (S800.0) and closes each with (E); 79
// writes dots, D for the first and d for the rest; 76 writes grey feed moves with each vertex's
// power; 77 writes grey dots. Code 0 matches no section and writes nothing.
TEST(Laser, EngravingSections)
{
    kbtest::TRecordingWorkMonitor monitor;
    TScriveGCode w = LoadedWriter(kLaser);
    TTestOperation op;
    op.Tool->SpindleSpeed = 800;
    AddCoded(op, 78, {{0, 0, 0}, {5, 0, 0}});
    AddCoded(op, 78, {{5, 5, 0}, {0, 5, 0}});
    AddCoded(op, 79, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    AddCoded(op, 76, {{0, 2, 0}, {5, 2, 0}}, {10, 200});
    AddCoded(op, 77, {{0, 3, 0}, {5, 3, 0}}, {30, 40});
    AddCoded(op, 0, {{9, 9, 0}}); // no engraving code: passed over
    Prepare(w, op);
    EXPECT_TRUE(w.WriteLaserEngrave(op));
    EXPECT_EQ(w.ProgramLines,
              (TLines{"(B)", "G0 X0.000 Y0.000", "G1 X0.000 Y0.000 S800.0", "G1 X5.000 Y0.000 S800.0", "(E)",
                      "G0 X5.000 Y5.000", "G1 X5.000 Y5.000 S800.0", "G1 X0.000 Y5.000 S800.0", "(E)",
                      "D X0.000 Y0.000", "d X5.000", "d X10.000",
                      "G0 X0.000 Y2.000", "G1 X0.000 Y2.000 S10", "G1 X5.000 Y2.000 S200", "(E)",
                      "D X0.000 Y3.000 S30", "d X5.000 S40"}));
    EXPECT_FALSE(monitor.StatusMessages.empty()) << "the progress display ran";
}

// Without curves nothing is written (the share of a curve is not computed
// from a count of zero).
TEST(Laser, EngravingWithoutCurvesWritesNothing)
{
    TScriveGCode w = LoadedWriter(kLaser);
    TTestOperation op;
    Prepare(w, op);
    EXPECT_TRUE(w.WriteLaserEngrave(op));
    EXPECT_TRUE(w.ProgramLines.empty());
}

// The first break ends the writing: one warning, and the caller is told.
TEST(Laser, BreakEndsTheEngraving)
{
    // A break is requested from the start.
    kbtest::TRecordingWorkMonitor monitor;
    kbtest::TRecordingNotifier notifier;
    monitor.BreakRequested = true;
    TScriveGCode w = LoadedWriter(kLaser);
    int64_t now = 0;
    // Each clock read moves time on by 2000, so the progress check is due at every curve and the
    // break is seen after the first one.
    w.Progress->SetClock([&now] { return now += 2000; });
    TTestOperation op;
    AddCoded(op, 78, {{0, 0, 0}, {5, 0, 0}});
    AddCoded(op, 78, {{5, 5, 0}, {0, 5, 0}});
    AddCoded(op, 79, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    Prepare(w, op);
    EXPECT_FALSE(w.WriteLaserEngrave(op));
    // The first curve gives five lines: (B), the rapid, two feeds and (E).
    EXPECT_EQ(w.ProgramLines.size(), 5u) << "only the first curve";
    EXPECT_EQ(notifier.Messages().size(), 1u);
    EXPECT_EQ(monitor.ProgressHidden, 1) << "the progress display ended";
}

// The second argument of WriteLaserCut is the operation's place in the program: at 0 the (B)
// section comes before every curve, and at any later place it is not written.
TEST(Laser, CuttingSectionsAndPosition)
{
    struct TCase {
        const char* Name;
        bool OmitZ;
        int32_t Index;
        TLines Expected;
    };
    const TCase cases[] = {
        {"first in the program: the section before every curve", true, 0,
         {"(B)", "G0 X0.000 Y0.000", "G1 X5.000 F100.0", "(E)", "(B)", "G0 X5.000 Y5.000", "G1 X0.000 F100.0",
          "(E)"}},
        {"later in the program: none", true, 1,
         {"G0 X0.000 Y0.000", "G1 X5.000 F100.0", "(E)", "G0 X5.000 Y5.000", "G1 X0.000 F100.0", "(E)"}},
        {"with Z: rapid plane before each approach and at the end, no plunge", false, 1,
         {"G0 Z5.000", "G0 X0.000 Y0.000", "G1 X5.000 Z-1.000 F100.0", "(E)", "G0 Z5.000", "G0 X5.000 Y5.000",
          "G1 X0.000 Z-1.000 F100.0", "(E)", "G0 Z5.000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriveGCode w = LoadedWriter(c.OmitZ ? std::string(kLaser) : LaserWithZ());
        TTestOperation op;
        op.AddCurve({{0, 0, -1}, {5, 0, -1}}).AddCurve({{5, 5, -1}, {0, 5, -1}});
        Prepare(w, op);
        w.WriteLaserCut(op, c.Index);
        EXPECT_EQ(w.ProgramLines, c.Expected);
    }
}

} // namespace
