// Engraved arcs: every G2 or G3 line of a laser engraving carries its
// centre words, whatever the post's engraving line names, so that GRBL
// burns the arc instead of refusing the line. The programs are read back by
// a GRBL 1.1 laser-mode reader of this test: feed moves with the laser on
// and a power above 0 burn, an arc's length follows from its centre words.

#include "cam/chains/EntXCatena.h"
#include "cam/ops/OpKinds.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "cam/toolpath/ToolpathCurves.h"
#include "cam/tools/DatiUtBase.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"
#include "tests/nc/writer/GrblWords.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace LaserEngravedArcs {

using TLines = std::vector<std::string>;

// What the reader found in a program.
struct TBurn {
    double Length = 0;        // burned along feed moves
    int Arcs = 0;             // G2 and G3 lines
    TLines IncompleteArcs;    // arc lines without I and J, or whose ends are not on one circle
};

double Number(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        ADD_FAILURE() << "not a number: " << text;
    return value;
}

// GRBL 1.1 in laser mode: G0 to G3 modal, X and Y absolute, I and J the
// centre from the start; M3 and M4 switch the laser on, M5 off; S the power.
// A full circle when an arc ends where it starts.
TBurn ReadGrblLaser(const std::string& text)
{
    static const std::regex word(R"(([A-Z])(-?[0-9]*\.?[0-9]+))");
    TBurn burn;
    int motion = 0;
    double x = 0, y = 0, power = 0;
    bool on = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string block = std::regex_replace(line, std::regex(R"(\([^)]*\))"), " ");
        std::map<char, double> words;
        for (auto it = std::sregex_iterator(block.begin(), block.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            if (letter == 'G' && value >= 0 && value <= 3)
                motion = static_cast<int>(value);
            else if (letter == 'M' && (value == 3 || value == 4))
                on = true;
            else if (letter == 'M' && value == 5)
                on = false;
            else
                words[letter] = value;
        }
        if (words.count('S'))
            power = words['S'];
        if (!words.count('X') && !words.count('Y'))
            continue;
        const double nx = words.count('X') ? words['X'] : x;
        const double ny = words.count('Y') ? words['Y'] : y;
        double length = std::hypot(nx - x, ny - y);
        if (motion >= 2) {
            ++burn.Arcs;
            if (!words.count('I') || !words.count('J')) {
                burn.IncompleteArcs.push_back(line);
                length = 0;
            } else {
                const double cx = x + words['I'], cy = y + words['J'];
                const double r = std::hypot(x - cx, y - cy);
                if (std::abs(std::hypot(nx - cx, ny - cy) - r) > 0.002)
                    burn.IncompleteArcs.push_back(line);
                double sweep = std::atan2(ny - cy, nx - cx) - std::atan2(y - cy, x - cx);
                if (motion == 2)
                    sweep = -sweep;
                if (sweep <= 1e-9)
                    sweep += 2 * std::numbers::pi;
                length = r * sweep;
            }
        }
        if (motion != 0 && on && power > 0)
            burn.Length += length;
        x = nx, y = ny;
    }
    return burn;
}

// A laser engraving of the drawing as the document holds one: the chains
// of its entities, their curves as the toolpath, each of the code given.
class EngravedDrawing : public ::testing::Test {
protected:
    EngravedDrawing()
    {
        // Two circles, an arc of 170 degrees and an open polyline of lines.
        Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, Point2D(20, 20), Point2D(30, 20)));
        Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, Point2D(55, 20), Point2D(55, 24.5)));
        Doc.AddObject(-1, std::make_unique<TArco2D>(-1, Point2D(20, 60), Point2D(28, 60), std::numbers::pi / 6,
                                                    std::numbers::pi / 6 + 170 * std::numbers::pi / 180));
        Doc.AddObject(-1, std::make_unique<TPolyline2D>(
                              -1, std::vector<TPoint2D>{Point2D(50, 50), Point2D(70, 50), Point2D(70, 65)}));
        Drawn = 2 * std::numbers::pi * 10 + 2 * std::numbers::pi * 4.5 + 8 * 170 * std::numbers::pi / 180 + 20 + 15;
    }

    // The program of one engraving operation through the shipped laser
    // post, as program generation writes it; its text.
    std::string Post(int32_t code, bool millimetres)
    {
        TOpManagerField op(OpKind::LaserEngrave);
        Notifier.Clear(); // the default laser library is not in the test's settings folder
        TDatiUtBase& tool = *op.Parameters->ToolData;
        tool.ToolNumber = 1;
        tool.Feed = 1200;
        tool.SpindleSpeed = 750;
        op.Parameters->ZRapid = 5;
        {
            TTuttoInCatena all(Doc, op.Chains);
        }
        op.Chains.ClearDrawing();
        CurvesFromMachiningCurves(op.Toolpaths, op.Chains);
        for (const std::unique_ptr<TCurvaNci3d>& curve : op.Toolpaths) {
            curve->Code = code;
            for (TAVertice3d& v : curve->Vertices)
                v.Attribute = 600; // the grey engraving's power at the point
        }
        TScriveGCode writer;
        writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, "Laser_GRBL_mm")), "Laser_GRBL_mm", millimetres);
        writer.SetFileName(Dir.File("engrave.nc"));
        const TOpWriterView view(op);
        WriteProgram(writer, {{OpKind::LaserEngrave, false, &view}}, false);
        EXPECT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
        return kbtest::ReadFileText(Dir.File("engrave.nc"));
    }

    kbtest::TTempDir Dir;
    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingWorkMonitor Monitor;
    TQV_01Cmp2D Doc;
    double Drawn = 0; // the drawing's length
};

TEST_F(EngravedDrawing, EveryArcLineIsCompleteAndTheBurnIsTheDrawing)
{
    const struct {
        const char* Name;
        int32_t Code;
        bool Millimetres;
    } cases[] = {{"lines", 78, true}, {"grey lines", 76, true}, {"lines, inch setting", 78, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = Post(c.Code, c.Millimetres);
        kbtest::ExpectGrblAccepts(text, c.Name);
        const TBurn burn = ReadGrblLaser(text);
        EXPECT_GE(burn.Arcs, 5) << "two halves of each circle and the arc";
        EXPECT_TRUE(burn.IncompleteArcs.empty()) << burn.IncompleteArcs.front();
        EXPECT_NEAR(burn.Length, Drawn, 0.01);
    }
}

// --- The engraving line of copied posts ---

const char* const kPost = "[Default]\nDialect=LASER\nXYZModal=0\nOmit_Z=1\n[ArcDef]\nArcCenter=2\nArcOutput=0\n"
                          "[LaserEngRapidMove]\n1=[gcode][x][y]\n";

// One engraving curve from (10, 0): a quarter counter-clockwise to (0, 10)
// about the origin, a line to (0, 0), a half clockwise to (10, 0) about
// (5, 0), a full counter-clockwise circle about (5, 5).
kbtest::TTestOperation Engraving(int32_t code = 78)
{
    kbtest::TTestOperation op;
    op.Tool->SpindleSpeed = 800;
    TCurvaNci3d curve;
    curve.Code = code;
    curve.AddVertex(TAVertice3d::CreateAt({10, 0, 0}));
    curve.AddVertex(TAVertice3d::CreateFull(1, {0, 10, 0}, {0, 0, 0}, 300));
    curve.AddVertex(TAVertice3d::CreateFull(0, {0, 0, 0}, {0, 0, 0}, 300));
    curve.AddVertex(TAVertice3d::CreateFull(-1, {10, 0, 0}, {5, 0, 0}, 300));
    curve.AddVertex(TAVertice3d::CreateFull(1, {10, 0, 0}, {5, 5, 0}, 300));
    op.Curves.push_back(curve);
    return op;
}

TLines Written(const std::string& section, const std::string& lines, const kbtest::TTestOperation& op)
{
    TScriveGCode w = kbtest::LoadedWriter(std::string(kPost) + "[" + section + "]\n" + lines);
    w.ResetOutputState();
    w.ResetModal();
    w.LastTool = op.Tool->ToolNumber;
    w.SetCurrentOperation(&op);
    EXPECT_TRUE(w.WriteLaserEngrave(op));
    return w.ProgramLines;
}

TEST(EngravingLine, ArcsGetTheirCentreWordsAfterTheAxisWords)
{
    struct TCase {
        const char* Name;
        const char* Lines;
        TLines Expected; // after the rapid to the start
    };
    const TCase cases[] = {
        {"the shipped line", "1=[gcode][x][y][feed][power1]\n",
         {"G1 X10.000 Y0.000 F100.0 S800.0", "G3 X0.000 Y10.000 I-10.000 J0.000 F100.0 S800.0",
          "G1 X0.000 Y0.000 F100.0 S800.0", "G2 X10.000 Y0.000 I5.000 J0.000 F100.0 S800.0",
          "G3 X10.000 Y0.000 I-5.000 J5.000 F100.0 S800.0"}},
        {"names in capitals", "1=[GCODE][X][Y]\n",
         {"G1 X10.000 Y0.000", "G3 X0.000 Y10.000 I-10.000 J0.000", "G1 X0.000 Y0.000",
          "G2 X10.000 Y0.000 I5.000 J0.000", "G3 X10.000 Y0.000 I-5.000 J5.000"}},
        {"Y before X: after the last axis word", "1=[gcode][y][x][power1]\n",
         {"G1 Y0.000 X10.000 S800.0", "G3 Y10.000 X0.000 I-10.000 J0.000 S800.0", "G1 Y0.000 X0.000 S800.0",
          "G2 Y0.000 X10.000 I5.000 J0.000 S800.0", "G3 Y0.000 X10.000 I-5.000 J5.000 S800.0"}},
        {"a line that names the centre keeps it once", "1=[gcode][x][y][xy_center]\n",
         {"G1 X10.000 Y0.000", "G3 X0.000 Y10.000 I-10.000 J0.000", "G1 X0.000 Y0.000",
          "G2 X10.000 Y0.000 I5.000 J0.000", "G3 X10.000 Y0.000 I-5.000 J5.000"}},
        {"a line without the move code is no move line", "1=(AT[x])\n2=[gcode][x][y]\n",
         {"(AT X10.000)", "G1 X10.000 Y0.000", "(AT X0.000)", "G3 X0.000 Y10.000 I-10.000 J0.000", "(AT X0.000)",
          "G1 X0.000 Y0.000", "(AT X10.000)", "G2 X10.000 Y0.000 I5.000 J0.000", "(AT X10.000)",
          "G3 X10.000 Y0.000 I-5.000 J5.000"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [code, section] : {std::pair{78, "LaserEngFeedMove"}, {76, "LaserEngGreyFeedMove"}}) {
            SCOPED_TRACE(section);
            TLines expected{"G0 X10.000 Y0.000"};
            expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
            EXPECT_EQ(Written(section, c.Lines, Engraving(code)), expected);
        }
    }
}

// The first vertex is where the rapid ended: written as a move of no
// length, never as an arc (with centre words it would be a full circle).
TEST(EngravingLine, TheFirstVertexIsNoArc)
{
    kbtest::TTestOperation op = Engraving();
    op.Curves[0].Vertices[0].Kind = 1;
    op.Curves[0].Vertices[0].Centre = {5, 0, 0};
    const TLines lines = Written("LaserEngFeedMove", "1=[gcode][x][y]\n", op);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "G1 X10.000 Y0.000");
    EXPECT_EQ(lines[2], "G3 X0.000 Y10.000 I-10.000 J0.000");
}

// Cut and pocket lines are the ordinary move blocks, as they were: the
// shipped post's cut of a half circle and a line after an engraving.
TEST(EngravingLine, CutsAfterAnEngravingAreWrittenAsBefore)
{
    TScriveGCode w;
    w.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, "Laser_GRBL_mm")), "Laser_GRBL_mm", true);
    kbtest::TTestOperation engraving = Engraving();
    kbtest::TTestOperation cut;
    cut.Tool->SpindleSpeed = 800;
    TCurvaNci3d curve;
    curve.AddVertex(TAVertice3d::CreateAt({0, 0, -1}));
    curve.AddVertex(TAVertice3d::CreateFull(-1, {10, 0, -1}, {5, 0, -1}, 0));
    curve.AddVertex(TAVertice3d::CreateFull(0, {10, 10, -1}, {0, 0, 0}, 0));
    cut.Curves.push_back(curve);
    w.ResetOutputState();
    w.ResetModal();
    w.LastTool = 1;
    w.SetCurrentOperation(&engraving);
    ASSERT_TRUE(w.WriteLaserEngrave(engraving));
    w.ProgramLines.clear();
    w.WriteLaserCut(cut, 1);
    EXPECT_EQ(w.ProgramLines, (TLines{"G0 X0.000 Y0.000", "S800.0", "G2 X10.000 Y0.000 I5.000 J0.000 F100",
                                      "G1 X10.000 Y10.000", "S0"}));
}

} // namespace LaserEngravedArcs
