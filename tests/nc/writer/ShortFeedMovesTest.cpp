// Feed moves shorter than the last digit the post writes: a machine reads an
// arc whose written end is its written start as a full circle. A short arc
// (a lead made as long as fits, a few thousandths long) is written as the
// move it is, or, where its ends are written alike, left out (or, when it
// changes Z, written as the line it nearly is); an arc of more than half a
// turn with its ends written alike stays the circle it nearly is. In
// millimetres (three decimals) and inches (four), read back as a machine
// reads the program.

#include "nc/writer/ScriveGCode.h"

#include "nc/post/PostInfoOfPost.h"

#include "tests/nc/writer/ProgramText.h"
#include "tests/nc/writer/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

namespace short_feed_moves_test {

using kbtest::LoadedWriter;
using kbtest::TTestOperation;
using kbtest::programtext::Number;

// A feed move as a machine reads it: its written start and end, and for an
// arc its direction (2 or 3) and centre offsets.
struct TReadMove {
    int Code = 1;
    double X0 = 0, Y0 = 0, Z0 = 0, X = 0, Y = 0, Z = 0, I = 0, J = 0;
};

std::vector<TReadMove> FeedMoves(const std::vector<std::string>& lines)
{
    static const std::regex word(R"(([A-Z])([-+]?[0-9]*\.?[0-9]+))");
    std::vector<TReadMove> moves;
    double x = 0, y = 0, z = 0;
    int motion = 0;
    for (const std::string& line : lines) {
        TReadMove m;
        m.X0 = x, m.Y0 = y, m.Z0 = z;
        bool axis = false;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            switch (letter) {
            case 'G': motion = value >= 0 && value <= 3 ? static_cast<int>(value) : motion; break;
            case 'X': x = value, axis = true; break;
            case 'Y': y = value, axis = true; break;
            case 'Z': z = value, axis = true; break;
            case 'I': m.I = value; break;
            case 'J': m.J = value; break;
            default: break;
            }
        }
        if (!axis || motion == 0)
            continue;
        m.Code = motion, m.X = x, m.Y = y, m.Z = z;
        moves.push_back(m);
    }
    return moves;
}

// The angle a read arc turns through, as a machine makes it: a whole turn
// where its end is its start.
double Turn(const TReadMove& m)
{
    const double cx = m.X0 + m.I, cy = m.Y0 + m.J;
    const double a0 = std::atan2(m.Y0 - cy, m.X0 - cx), a1 = std::atan2(m.Y - cy, m.X - cx);
    if (m.X == m.X0 && m.Y == m.Y0)
        return 2 * std::numbers::pi;
    double sweep = m.Code == 3 ? a1 - a0 : a0 - a1;
    if (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    return sweep;
}

TAVertice3d At(double x, double y, double z)
{
    return TAVertice3d::CreateAt({x, y, z});
}

TEST(ShortFeedMoves, AnArcShorterThanTheLastDigitIsNeverWrittenAsAFullCircle)
{
    struct TUnit {
        const char* Name;
        bool Millimetres;
        double Digit;
    };
    const TUnit units[] = {{"mm", true, 0.001}, {"inch", false, 0.0001}};
    // The lead's radius and where the pass starts, in digits; the arc turns
    // a quarter from (x - r, y + r) about (x, y + r) to (x, y).
    struct TLead {
        double Radius, X, Y;
        double DropZ; // digits the lead goes down by
    };
    const TLead leads[] = {{0.4, 0.4, -0.4, 0},  {0.7, 0.45, -0.45, 0}, {0.7, 0.1, 0.3, 0}, {1.0, 0.2, 0.2, 0},
                           {1.6, 0.3, -0.3, 0},  {5.0, 0.0, 0.0, 0},    {0.4, 0.4, -0.4, 20}};
    for (const TUnit& unit : units) {
        for (const TLead& lead : leads) {
            SCOPED_TRACE(std::string(unit.Name) + ", radius " + std::to_string(lead.Radius) + " at " +
                         std::to_string(lead.X) + " " + std::to_string(lead.Y) + ", down " +
                         std::to_string(lead.DropZ));
            const double d = unit.Digit;
            const double x = 40 + lead.X * d, y = 15 + lead.Y * d, r = lead.Radius * d;
            TTestOperation op;
            TCurvaNci3d curve;
            curve.AddVertex(At(x - r, y + r, -1 + lead.DropZ * d));
            curve.AddVertex(TAVertice3d::CreateFull(1, {x, y, -1}, {x, y + r, -1}, 0));
            curve.AddVertex(At(60, y, -1));
            op.Curves.push_back(curve);
            TScriveGCode w = LoadedWriter("", "mill", unit.Millimetres);
            ASSERT_TRUE(w.BeginProgram(op));
            w.WriteMilling(op);
            const std::vector<TReadMove> moves = FeedMoves(w.ProgramLines);
            ASSERT_FALSE(moves.empty());
            // The plunge, then the lead if it is written, then the pass.
            bool leadWritten = false;
            for (const TReadMove& m : moves) {
                if (m.Code == 2 || m.Code == 3) {
                    leadWritten = true;
                    EXPECT_LT(Turn(m), std::numbers::pi) << "an arc read as a turn of " << Turn(m);
                }
            }
            // An arc longer than a digit and a half is written.
            if (lead.Radius >= 1.6) {
                EXPECT_TRUE(leadWritten);
            }
            // The pass is cut at its depth from where the lead ends, within
            // a digit, and nothing of the program wanders from the lead's
            // start and end farther than a digit.
            const TReadMove& last = moves.back();
            EXPECT_EQ(last.Code, 1);
            EXPECT_NEAR(last.X, 60, d / 2);
            EXPECT_NEAR(last.Y0, y, d);
            EXPECT_NEAR(last.X0, x, d);
            EXPECT_NEAR(last.Z, -1, d / 2);
            EXPECT_NEAR(last.Z0, -1, d / 2);
        }
    }
}

// An arc of more than half a turn whose ends are written alike is the
// circle it nearly is: written, and read as a full turn.
TEST(ShortFeedMoves, ANearlyFullTurnWithEndsWrittenAlikeStaysACircle)
{
    // Radians short of a full turn (0: the whole circle, its end its
    // start), counter-clockwise and clockwise.
    for (const double a : {2e-5, 0.0}) {
        for (const int kind : {1, -1}) {
            SCOPED_TRACE(std::to_string(a) + (kind == 1 ? " ccw" : " cw"));
            TTestOperation op;
            TCurvaNci3d curve;
            const double end = kind == 1 ? -a : a;
            curve.AddVertex(At(15, 10, -1));
            curve.AddVertex(
                TAVertice3d::CreateFull(kind, {10 + 5 * std::cos(end), 10 + 5 * std::sin(end), -1}, {10, 10, -1}, 0));
            op.Curves.push_back(curve);
            TScriveGCode w = LoadedWriter("");
            ASSERT_TRUE(w.BeginProgram(op));
            w.WriteMilling(op);
            const std::vector<TReadMove> moves = FeedMoves(w.ProgramLines);
            ASSERT_EQ(moves.size(), 2u);
            EXPECT_EQ(moves[1].Code, kind == 1 ? 3 : 2);
            EXPECT_NEAR(Turn(moves[1]), 2 * std::numbers::pi, 1e-9);
        }
    }
}

// The last digit the loaded post writes, as the operations read it (a lead
// shorter than it is left out): three decimals in millimetres, four in
// inches, finer where the post scales the drawing up.
TEST(ShortFeedMoves, ThePostTellsItsLastDigitInTheDrawingsUnit)
{
    struct TCase {
        const char* Pst;
        bool Millimetres;
        double Digit;
    };
    const TCase cases[] = {{"", true, 0.001},
                           {"", false, 0.0001},
                           {"[Units]\nMM_FormatAxis=1.2\n", true, 0.01},
                           {"[X Axis]\nScale=10\n", true, 0.0001},
                           {"[Y Axis]\nScale=-4\n", true, 0.00025}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pst);
        const TScriveGCode w = LoadedWriter(c.Pst, "mill", c.Millimetres);
        EXPECT_NEAR(TPostInfoOfPost(w).LastDigit(), c.Digit, c.Digit * 1e-9);
    }
}

// The lathe writes the drawing's Y as its X word (a diameter here, twice the
// radius) and the drawing's X as its Z word: an arc of the profile whose ends
// are written alike in those words is left out; one whose diameter already
// tells its ends apart, and a plain arc, are written with their ends apart.
TEST(ShortFeedMoves, TheLatheWritesNoArcWithItsEndsAlike)
{
    struct TCase {
        double Radius; // in the drawing's unit
        bool Written;
    };
    const TCase cases[] = {{0.0002, false}, {0.0004, true}, {1.0, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.Radius));
        TTestOperation op;
        TCurvaNci3d curve;
        curve.AddVertex(At(20, 5, 0));
        curve.AddVertex(At(10, 5, 0));
        // A clockwise quarter turn about (10, 5 + r) to (10 - r, 5 + r), then
        // along.
        curve.AddVertex(TAVertice3d::CreateFull(2, {10 - c.Radius, 5 + c.Radius, 0}, {10, 5 + c.Radius, 0}, 0));
        curve.AddVertex(At(0, 5 + c.Radius, 0));
        op.Curves.push_back(curve);
        TScriveGCode w = LoadedWriter("[Default]\nMachineType=Lathe\n[X Axis]\nX_Mode=Diameter\n");
        w.ResetOutputState();
        w.ResetModal();
        w.SetCurrentOperation(&op);
        w.LastPosition = At(1e8, 1e8, 0);
        w.WriteLathe(op);
        int arcs = 0;
        std::string last;
        for (const std::string& line : w.ProgramLines) {
            static const std::regex words(R"(G[23] X([-0-9.]+) Z([-0-9.]+))");
            std::smatch m;
            if (std::regex_search(line, m, words)) {
                ++arcs;
                EXPECT_NE(m[1].str() + " " + m[2].str(), last) << "an arc written to where it starts: " << line;
            }
            static const std::regex end(R"(X([-0-9.]+) Z([-0-9.]+))");
            if (std::regex_search(line, m, end))
                last = m[1].str() + " " + m[2].str();
        }
        EXPECT_EQ(arcs, c.Written ? 1 : 0);
        // The last move ends where the profile does.
        ASSERT_FALSE(w.ProgramLines.empty());
        std::smatch m;
        const std::string& final = w.ProgramLines.back();
        ASSERT_TRUE(std::regex_search(final, m, std::regex(R"(X([-0-9.]+) Z([-0-9.]+))")));
        EXPECT_NEAR(Number(m[1].str()), 2 * (5 + c.Radius), 0.001);
        EXPECT_NEAR(Number(m[2].str()), 0, 0.0005);
    }
}

} // namespace short_feed_moves_test
