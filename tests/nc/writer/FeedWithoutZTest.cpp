// The HEI, SBO and XIL posts write feed moves with X and Y only: a curve is
// cut all along at the depth it plunged to. A milling operation with a
// curve that changes depth along it is refused before anything is written;
// every program these posts do write is read back by readers of this test
// (one per dialect) and cuts each toolpath vertex at its own height.

#include "cam/generators/Calculate2D.h"
#include "cam/ops/OpKinds.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ListaTab.h"
#include "core/geometry/Tolerance.h"
#include "core/settings/NumberText.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/nc/writer/ProgramText.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace FeedWithoutZ {

using kbtest::programtext::Number;
using kbtest::programtext::Lines;

// One move as written, with the position in force at its end.
struct TMove {
    double X = 0, Y = 0, Z = 0;
    bool Feed = false;
    int Line = 0; // 1-based
};

// ISO words (the ISO posts and XIL): G0 rapid, G1 to G3 feed, modal;
// comments in brackets.
std::vector<TMove> ReadIso(const std::string& text)
{
    static const std::regex word(R"(([A-Z])([-+]?[0-9]*\.?[0-9]+))");
    std::vector<TMove> moves;
    TMove at;
    int motion = 0, n = 0;
    for (const std::string& raw : Lines(text)) {
        ++n;
        const std::string line = std::regex_replace(raw, std::regex(R"(\([^)]*\))"), " ");
        bool axis = false;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            if (letter == 'G' && value >= 0 && value <= 3)
                motion = static_cast<int>(value);
            else if (letter == 'X' || letter == 'Y' || letter == 'Z') {
                (letter == 'X' ? at.X : letter == 'Y' ? at.Y : at.Z) = value;
                axis = true;
            }
        }
        if (axis) {
            at.Feed = motion != 0;
            at.Line = n;
            moves.push_back(at);
        }
    }
    return moves;
}

// HEI blocks: a block number, then "L" (a line; FMAX a rapid) or "C" (an
// arc's end after its "CC" centre block) with X, Y and Z words.
std::vector<TMove> ReadHei(const std::string& text)
{
    std::vector<TMove> moves;
    TMove at;
    int n = 0;
    for (const std::string& line : Lines(text)) {
        ++n;
        std::istringstream in(line.substr(0, line.find(';')));
        std::vector<std::string> tokens;
        for (std::string t; in >> t;)
            tokens.push_back(t);
        if (!tokens.empty() && std::isdigit(static_cast<unsigned char>(tokens.front()[0])))
            tokens.erase(tokens.begin());
        if (tokens.empty() || (tokens[0] != "L" && tokens[0] != "C"))
            continue;
        bool axis = false, rapid = false;
        for (const std::string& t : tokens) {
            if (t == "FMAX")
                rapid = true;
            else if (t.size() > 1 && (t[0] == 'X' || t[0] == 'Y' || t[0] == 'Z')) {
                (t[0] == 'X' ? at.X : t[0] == 'Y' ? at.Y : at.Z) = Number(t.substr(1));
                axis = true;
            }
        }
        if (axis) {
            at.Feed = !rapid;
            at.Line = n;
            moves.push_back(at);
        }
    }
    return moves;
}

// SBO commands: J (rapid) or M (feed) on X, Y, Z, 2 (X and Y) and 3 (X, Y
// and Z); CG arcs to their end; "'" lines are comments.
std::vector<TMove> ReadSbo(const std::string& text)
{
    std::vector<TMove> moves;
    TMove at;
    int n = 0;
    for (const std::string& line : Lines(text)) {
        ++n;
        if (line.empty() || line[0] == '\'')
            continue;
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string part; std::getline(in, part, ',');)
            f.push_back(part);
        const std::string& c = f[0];
        const auto arg = [&f](size_t i) { return Number(f.at(i)); };
        if (c.size() == 2 && (c[0] == 'J' || c[0] == 'M') && std::string("XYZ23").find(c[1]) != std::string::npos) {
            switch (c[1]) {
            case 'X': at.X = arg(1); break;
            case 'Y': at.Y = arg(1); break;
            case 'Z': at.Z = arg(1); break;
            case '2': at.X = arg(1), at.Y = arg(2); break;
            default: at.X = arg(1), at.Y = arg(2), at.Z = arg(3); break;
            }
            at.Feed = c[0] == 'M';
        } else if (c == "CG") {
            at.X = arg(2), at.Y = arg(3);
            at.Feed = true;
        } else {
            continue;
        }
        at.Line = n;
        moves.push_back(at);
    }
    return moves;
}

std::vector<TMove> ReadProgram(uint8_t dialect, const std::string& text)
{
    if (dialect == PostDialect::HEI)
        return ReadHei(text);
    if (dialect == PostDialect::SBO)
        return ReadSbo(text);
    return ReadIso(text);
}

// Half a unit of the last written decimal, with some room.
constexpr double kTol = 0.0011;

// The first toolpath vertex, in order, that no move of the program reaches
// at its X, Y and Z (a curve's first vertex by any move, the others by feed
// moves after it); none when the program cuts every one.
std::optional<std::string> MissedVertex(const std::vector<TMove>& moves, const TWriterOperation& op)
{
    size_t next = 0;
    for (int32_t c = 0; c < op.ToolpathCount(); ++c) {
        const auto& vertices = op.Toolpath(c).Vertices;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const TVector3D& v = vertices[i].EndPoint;
            while (next < moves.size() &&
                   !((i == 0 || moves[next].Feed) && std::abs(moves[next].X - v.X) < kTol &&
                     std::abs(moves[next].Y - v.Y) < kTol && std::abs(moves[next].Z - v.Z) < kTol))
                ++next;
            if (next == moves.size())
                return "vertex " + std::to_string(i) + " of curve " + std::to_string(c) + " at (" +
                       std::to_string(v.X) + ", " + std::to_string(v.Y) + ", " + std::to_string(v.Z) + ")";
            ++next;
        }
    }
    return std::nullopt;
}

// Whether a curve of the operation changes its height after its first vertex.
bool ChangesDepthAlongACurve(const TWriterOperation& op)
{
    for (int32_t c = 0; c < op.ToolpathCount(); ++c) {
        const auto& vertices = op.Toolpath(c).Vertices;
        for (const TAVertice3d& v : vertices)
            if (std::abs(v.EndPoint.Z - vertices.front().EndPoint.Z) > 1e-6)
                return true;
    }
    return false;
}

const char* const kFlatPosts[] = {"HEI_mm", "SBO_mm", "XIL_mm"};

class FeedMovesWithoutZ : public kbtest::GeneratorTest {
protected:
    // The shipped post of that name, in millimetres, writing to part.nc.
    TScriveGCode Shipped(const std::string& name)
    {
        TScriveGCode writer;
        writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, name)), name, true);
        writer.SetFileName(Dir.File("part.nc"));
        return writer;
    }

    // A pocket of the 60 x 40 rectangle with tool 3 (diameter 6), from the
    // top at 0 to 4 deep in steps of 1.5, calculated as the pages do.
    std::unique_ptr<TOpManagerField> Pocket(int entry, int type)
    {
        std::unique_ptr<TOpManagerField> op = kbtest::MakeOperation(OpKind::Pocket);
        TParametriOperazione& p = *op->Parameters;
        p.ToolData->ToolNumber = 3;
        p.ToolData->Feed = 800;
        p.ToolData->PlungeFeed = 200;
        p.ToolData->SpindleSpeed = 12000;
        p.ZRapid = 5;
        p.ZTop = 0;
        p.ZDepth = -4;
        p.ZStep = 1.5;
        p.CompSide = 1;
        p.CompOffset = 3;
        p.StepOverPercent = 50;
        p.PocketType = type;
        p.OffsetMethod = 1;
        p.DepthOrder = 1;
        p.PocketEntry = entry;
        op->Chains.AddChain(kbtest::ChainThrough({{0, 0}, {60, 0}, {60, 40}, {0, 40}}));
        op->ComputeDepthPasses(FormatCoord(5.0), FormatCoord(0.0), FormatCoord(-4.0), FormatCoord(1.5));
        EXPECT_TRUE(Calculate(*op));
        return op;
    }

    std::string Text() const { return kbtest::ReadFileText(Dir.File("part.nc")); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The one message shown is the refusal of that post and operation,
    // and the old program is all there is in the folder.
    void ExpectRefused(const std::string& post, const std::string& operation)
    {
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        const auto& m = Notifier.Messages()[0];
        EXPECT_EQ(m.Kind, EMessageKind::Warning);
        EXPECT_EQ(m.Text.rfind("The post-processor " + post + " writes feed moves without Z, and the operation " +
                                   operation + " changes its depth along its toolpath",
                               0),
                  0u)
            << m.Text;
        EXPECT_NE(m.Text.find("plunge entry and full holding tabs, or choose an ISO post-processor"),
                  std::string::npos);
        EXPECT_EQ(Files(), std::vector<std::string>{"part.nc"});
        EXPECT_EQ(Text(), "old program");
    }

    kbtest::TTempDir Dir;
};

// Pockets of each entry through every milling post: the posts without Z in
// their feed moves write the plunge pockets, every vertex at its depth, and
// refuse ramp and helix entries; the ISO posts write them all.
TEST_F(FeedMovesWithoutZ, PocketsAreCutAtTheirLevelsOrRefused)
{
    const struct {
        const char* Name;
        int Entry, Type;
    } pockets[] = {{"plunge, parallel passes", 0, 0},
                   {"plunge, rings", 0, 1},
                   {"ramp, rings", 1, 1},
                   {"helix, parallel passes", 2, 0},
                   {"helix, rings", 2, 1}};
    for (const auto& pocket : pockets) {
        const std::unique_ptr<TOpManagerField> op = Pocket(pocket.Entry, pocket.Type);
        const TOpWriterView view(*op);
        EXPECT_EQ(ChangesDepthAlongACurve(view), pocket.Entry != 0) << pocket.Name;
        for (const char* post : {"HEI_mm", "SBO_mm", "XIL_mm", "GRBL_mm", "Mach2-3_mm"}) {
            SCOPED_TRACE(std::string(pocket.Name) + " through " + post);
            Notifier.Clear();
            kbtest::WriteFileText(Dir.File("part.nc"), "old program");
            TScriveGCode writer = Shipped(post);
            WriteProgram(writer, {{OpKind::Pocket, false, &view}}, false);
            if (writer.FeedMovesKeepPlungeDepth() && pocket.Entry != 0) {
                ExpectRefused(post, "Pocket T3");
                continue;
            }
            ASSERT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
            const std::vector<TMove> moves = ReadProgram(writer.Dialect, Text());
            const std::optional<std::string> missed = MissedVertex(moves, view);
            EXPECT_FALSE(missed) << *missed;
            // Feed moves along the part only at the three levels.
            for (const TMove& m : moves) {
                if (m.Feed && pocket.Entry == 0) {
                    EXPECT_TRUE(std::abs(m.Z + 1.5) < kTol || std::abs(m.Z + 3) < kTol || std::abs(m.Z + 4) < kTol)
                        << "line " << m.Line << " at Z " << m.Z;
                }
            }
        }
    }
}

// A contour of the rectangle, 4 deep in steps of 1.5, with a holding tab 1
// thick on its lower side: a partial tab raises the curves of the lower
// passes over it, a full one cuts them open. The posts without Z in their
// feed moves write only the full tab; every vertex is cut at its height.
TEST_F(FeedMovesWithoutZ, ContoursWithTabs)
{
    for (const bool full : {false, true}) {
        std::unique_ptr<TOpManagerField> op = kbtest::MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.ToolData->ToolNumber = 2;
        p.ZRapid = 5;
        p.ZTop = 0;
        p.ZDepth = -4;
        p.ZStep = 1.5;
        p.CompSide = 0;
        p.RoughCount = 1;
        p.MakeTabs = 1;
        p.Tabs.TabWidth = 4;
        p.Tabs.TabThickness = 1;
        p.Tabs.Full = full ? 1 : 0;
        const TCatena& chain = op->Chains.AddChain(kbtest::ChainThrough({{0, 0}, {40, 0}, {40, 30}, {0, 30}}));
        auto tab = std::make_unique<TDatiTab>();
        tab->ChainPoint = {20, 0};
        tab->ChainId = chain.ID;
        p.Tabs.AddTab(std::move(tab));
        op->ComputeDepthPasses(FormatCoord(5.0), FormatCoord(0.0), FormatCoord(-4.0), FormatCoord(1.5));
        ASSERT_TRUE(Calculate(*op));
        const TOpWriterView view(*op);
        EXPECT_EQ(ChangesDepthAlongACurve(view), !full);
        for (const char* post : {"HEI_mm", "SBO_mm", "XIL_mm", "GRBL_mm"}) {
            SCOPED_TRACE(std::string(full ? "full tab through " : "partial tab through ") + post);
            Notifier.Clear();
            kbtest::WriteFileText(Dir.File("part.nc"), "old program");
            TScriveGCode writer = Shipped(post);
            WriteProgram(writer, {{OpKind::Contour, false, &view}}, false);
            if (writer.FeedMovesKeepPlungeDepth() && !full) {
                ExpectRefused(post, "Contour T2");
                continue;
            }
            ASSERT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
            const std::optional<std::string> missed = MissedVertex(ReadProgram(writer.Dialect, Text()), view);
            EXPECT_FALSE(missed) << *missed;
        }
    }
}

// Curves made by hand around the limit and for the other kinds: only the
// milling kinds are refused, when a later vertex of a curve leaves the
// first one's height by more than the system tolerance; drilling, polar and
// laser output are written as they are. The list and the operation being
// edited take the same road.
TEST_F(FeedMovesWithoutZ, OnlyMillingCurvesThatChangeDepthAreRefused)
{
    const double tol = SystemTol();
    struct TCase {
        const char* Name;
        uint8_t Kind;
        std::vector<double> Heights; // of the curve's vertices along X
        bool Refused;
    };
    const TCase cases[] = {
        {"flat contour", OpKind::Contour, {-2, -2, -2, -2}, false},
        {"just within the tolerance", OpKind::Contour, {-2, -2 + 0.5 * tol, -2 - 0.5 * tol, -2}, false},
        {"just beyond the tolerance", OpKind::Contour, {-2, -2, -2 + 2 * tol, -2}, true},
        {"a raised tab", OpKind::Contour, {-2, -1, -1, -2}, true},
        {"the first vertex above the rest", OpKind::Contour, {-1, -2, -2, -2}, true},
        {"a ramp down in a pocket", OpKind::Pocket, {0, -1, -2, -2}, true},
        {"a 3D curve", OpKind::Parallel3D, {-1, -1.2, -1.5, -1.1}, true},
        {"letters", OpKind::Letters, {-1, -0.5, -1, -1}, true},
        {"holes at several depths", OpKind::Drilling, {-2, -3, -4, -5}, false},
        {"polar output", OpKind::Rotary, {-2, -3, -4, -5}, false},
        {"a laser pocket", OpKind::LaserPocket, {-2, -3, -4, -5}, false},
    };
    for (const char* post : kFlatPosts) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " through " + post);
            kbtest::TTestOperation op;
            op.Text = "part 7";
            TCurvaNci3d curve;
            curve.Code = c.Kind == OpKind::Drilling ? 81 : 0;
            for (size_t i = 0; i < c.Heights.size(); ++i)
                curve.AddVertex(TAVertice3d::CreateAt({10.0 * static_cast<double>(i), 0, c.Heights[i]}));
            op.Curves.push_back(curve);
            op.AddCurve({{0, 5, -2}, {30, 5, -2}}); // a flat curve after it
            TScriveGCode writer = Shipped(post);
            const std::string name = std::string(c.Kind == OpKind::Pocket      ? "Pocket T1"
                                                 : c.Kind == OpKind::Parallel3D ? "3D parallel T1"
                                                 : c.Kind == OpKind::Letters    ? "Letters T1"
                                                                                : "Contour T1") +
                                     " (part 7)";
            for (const bool current : {false, true}) {
                SCOPED_TRACE(current ? "the operation being edited" : "the list");
                Notifier.Clear();
                kbtest::WriteFileText(Dir.File("part.nc"), "old program");
                if (current)
                    WriteCurrentOperation(writer, {c.Kind, false, &op}, false, false);
                else
                    WriteProgram(writer, {{c.Kind, false, &op}}, false);
                if (c.Refused) {
                    ExpectRefused(post, name);
                    continue;
                }
                ASSERT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
                EXPECT_NE(Text(), "old program");
            }
        }
    }
    // Switched off, the operation takes no part; the rest is written.
    TScriveGCode writer = Shipped("HEI_mm");
    kbtest::TTestOperation tab, flat(2);
    tab.AddCurve({{0, 0, -2}, {10, 0, -1}, {20, 0, -2}});
    flat.AddCurve({{0, 0, -2}, {20, 0, -2}});
    Notifier.Clear();
    WriteProgram(writer, {{OpKind::Contour, true, &tab}, {OpKind::Contour, false, &flat}}, false);
    EXPECT_TRUE(Notifier.Messages().empty());
    EXPECT_FALSE(MissedVertex(ReadHei(Text()), flat));
}

// A post whose machine has no Z writes no depth anywhere: nothing to lose.
// An ISO post keeps every height. Neither refuses.
TEST_F(FeedMovesWithoutZ, PostsThatWriteZOrNoneAtAllWriteEveryCurve)
{
    kbtest::TTestOperation op;
    op.AddCurve({{0, 0, -2}, {10, 0, -1}, {20, 0, -2}});
    for (const std::string& pst :
         {std::string("[Default]\nDialect=HEI\nOmit_Z=1\n"), std::string("[Default]\nDialect=SBO\nOmit_Z=1\n"),
          std::string("[Default]\nDialect=XIL\nOmit_Z=1\n"), std::string("")}) {
        SCOPED_TRACE(pst);
        TScriveGCode writer = kbtest::LoadedWriter(pst);
        writer.SetFileName(Dir.File("part.nc"));
        std::filesystem::remove(Dir.File("part.nc"));
        Notifier.Clear();
        EXPECT_FALSE(writer.LosesDepthAlongCurves(op));
        WriteProgram(writer, {{OpKind::Contour, false, &op}}, false);
        EXPECT_TRUE(Notifier.Messages().empty());
        EXPECT_TRUE(std::filesystem::exists(Dir.File("part.nc")));
    }
    // The last, the ISO post's: every height kept.
    EXPECT_FALSE(MissedVertex(ReadIso(Text()), op));
}

// Refused after other operations: nothing was begun, not even a
// temporary file beside the program.
TEST_F(FeedMovesWithoutZ, RefusedLaterInTheListLeavesNothingBehind)
{
    for (const char* post : kFlatPosts) {
        SCOPED_TRACE(post);
        TScriveGCode writer = Shipped(post);
        kbtest::TTestOperation first, helix(2);
        first.AddCurve({{0, 0, -2}, {20, 0, -2}});
        helix.AddCurve({{0, 0, 0}, {5, 5, -0.5}, {0, 10, -1}, {0, 10, -1}});
        Notifier.Clear();
        kbtest::WriteFileText(Dir.File("part.nc"), "old program");
        WriteProgram(writer, {{OpKind::Contour, false, &first}, {OpKind::Pocket, false, &helix}}, false);
        ExpectRefused(post, "Pocket T2");
    }
}

} // namespace FeedWithoutZ
