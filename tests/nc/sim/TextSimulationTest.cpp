// The simulation of the G-code editor's text on a list of lines: radius
// arcs, tool lines, drilling cycles, lathe arcs, play, stop and step.

#include "core/settings/AppConfig.h"
#include "core/settings/NumberText.h"
#include "tests/nc/sim/TextSimulationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kbtest {
namespace {

using TextSimulation = TTextSimFixture;

// A drawn run as its pen and its nodes: "rapid 0,0,0 0,0,10".
std::string RunText(const TSceneLines& run)
{
    const TSceneColor rapid = SceneColorFromWinColor(AppConfig().ToolPathG0);
    std::string text = run.Color.R == rapid.R && run.Color.G == rapid.G && run.Color.B == rapid.B ? "rapid" : "feed";
    for (const TVector3D& p : run.Nodes)
        text += " " + FormatCoord(p.X) + "," + FormatCoord(p.Y) + "," + FormatCoord(p.Z);
    return text;
}

TEST_F(TextSimulation, RadiusArcsTakeTheShortArcForAPositiveRadius)
{
    struct TCase {
        const char* Line;
        double Cx, Cy;
        double MaxX; // the drawn arc's reach to the right
    };
    const TCase cases[] = {
        {"G2 X10 Y0 R5", 5, 0, 10},     {"G2 X10 Y0 R-5", 5, 0, 10}, // a half turn either way
        {"G3 X10 Y10 R10", 0, 10, 10},  // the quarter about (0, 10)
        {"G3 X10 Y10 R-10", 10, 0, 20}, // three quarters about (10, 0)
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        UsePost("GRBL_mm");
        Text.Lines = {c.Line};
        StepAll();
        const TAVertice3d& v = Sim.LastPosition();
        EXPECT_EQ(v.Kind, c.Line[1] == '2' ? -1 : 1);
        EXPECT_NEAR(v.Centre.X, c.Cx, 1e-4);
        EXPECT_NEAR(v.Centre.Y, c.Cy, 1e-4);
        const auto strips = Strips();
        ASSERT_FALSE(strips.empty());
        double maxX = -1e9, minY = 1e9;
        for (const TVector3D& p : strips.back().Nodes) {
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
        }
        EXPECT_NEAR(maxX, c.MaxX, 0.05); // drawn as chords
        // The clockwise half circle from (0, 0) to (10, 0) bulges up.
        if (c.Line[1] == '2') {
            EXPECT_NEAR(minY, 0.0, 1e-3);
        }
        Sim.EndTextSimulation();
    }
}

// An arc with its centre that ends where it starts is one full turn, drawn
// and timed, a helix when Z changes; one ending a hundredth away is the
// short or the long arc its direction gives.
TEST_F(TextSimulation, CentreArcsBackToTheirStartAreFullTurns)
{
    struct TCase {
        const char* Line;
        double MaxX;   // the drawn arc's reach to the right (centre (8, 5), radius 3)
        double Length; // the tool's travel along the arc, Z included
    };
    const double turn = 2 * M_PI * 3;
    const double shortArc = 3 * std::atan2(0.01, 3.0);
    const TCase cases[] = {
        {"G2 X5 Y5 I3 J0", 11, turn},
        {"G3 X5 Y5 I3 J0", 11, turn},
        {"G3 X5 Y5 Z-2 I3 J0", 11, std::hypot(turn, 2)},
        {"G2 X5 Y5 Z-0.5 I3", 11, std::hypot(turn, 0.5)},
        {"G2 X5 Y5.01 I3 J0", 5, shortArc},
        {"G3 X5 Y5.01 I3 J0", 11, turn - shortArc},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        UsePost("GRBL_mm");
        Sim.TextOperation().Tool().Feed = 600; // 10 mm a second
        Text.Lines = {"G1 X5 Y5", c.Line};
        Text.Caret = 0;
        Sim.StepText(Text);
        const double before = Sim.FeedSeconds();
        Sim.StepText(Text);
        EXPECT_NEAR(Sim.FeedSeconds() - before, c.Length / 10, 1e-3 * c.Length / 10 + 1e-9);
        const auto strips = Strips();
        ASSERT_FALSE(strips.empty());
        const std::vector<TVector3D>& nodes = strips.back().Nodes;
        const TVector3D far = *std::max_element(nodes.begin(), nodes.end(),
                                                [](const TVector3D& a, const TVector3D& b) { return a.X < b.X; });
        EXPECT_NEAR(far.X, c.MaxX, 0.05);
        // Z runs with the angle: half way round, half way down.
        const double endZ = Sim.LastPosition().EndPoint.Z;
        if (c.MaxX == 11 && c.Length >= turn) {
            EXPECT_NEAR(far.Z, endZ / 2, 0.05);
        }
        EXPECT_EQ(nodes.back().X, 5);
        EXPECT_EQ(nodes.back().Z, endZ);
        Sim.EndTextSimulation();
    }
}

TEST_F(TextSimulation, ToolLineSetsTheBandWidthAndGoesToTheRapidPlane)
{
    UsePost("GRBL_mm");
    Sim.SetTrueWidth(true);
    Text.Lines = {"G1 X0 Y0 Z-1", "(TLDIA=6)", "G1 X10 Y0 Z-1"};
    Text.Caret = 0;
    Sim.StepText(Text);
    Sim.StepText(Text);
    EXPECT_EQ(Sim.TextOperation().CompOffset(), 3.0);
    EXPECT_EQ(Sim.TextOperation().ToolData()->Diameter, 6.0);
    EXPECT_EQ(Sim.LastPosition().EndPoint.Z, 5.0);
    EXPECT_EQ(Sim.Reader().ReaderZ, 5.0);
    Sim.StepText(Text);
    const auto bands = Drawn<TScenePolygon>();
    ASSERT_EQ(bands.size(), 1u);
    double maxY = 0;
    for (const TVector3D& p : bands[0]->Nodes)
        maxY = std::max(maxY, std::abs(p.Y));
    EXPECT_NEAR(maxY, 3.0, 1e-9) << "the band is the tool's width";
}

// A cycle's hole as the machine drills it: up to R when below it, across
// at the height the block started from (or R), down to R, the depth at the
// feed, back up to that height under G98 (in force from the start) or to R
// under G99; the rapid plane of a later tool line follows. Drawn: the
// rapids in one run, the plunge in the feed pen, the way up. G73 drills as
// G81 does.
TEST_F(TextSimulation, DrillingCycleCrossesAtItsStartHeightAndRetractsAsG98OrG99Says)
{
    struct TCase {
        const char* Start;
        const char* Cycle;
        std::vector<std::string> Runs;
        double Clear; // where the hole retracts to
    };
    const TCase cases[] = {
        {"G0 X0 Y0 Z10",
         "G81 X10 Y10 Z-3 R2",
         {"rapid 0,0,0 0,0,10 10,10,10 10,10,2", "feed 10,10,2 10,10,-3", "rapid 10,10,-3 10,10,10"},
         10},
        {"G0 X0 Y0 Z10",
         "G98 G81 X10 Y10 Z-3 R2",
         {"rapid 0,0,0 0,0,10 10,10,10 10,10,2", "feed 10,10,2 10,10,-3", "rapid 10,10,-3 10,10,10"},
         10},
        {"G0 X0 Y0 Z10",
         "G99 G81 X10 Y10 Z-3 R2",
         {"rapid 0,0,0 0,0,10 10,10,10 10,10,2", "feed 10,10,2 10,10,-3", "rapid 10,10,-3 10,10,2"},
         2},
        {"G0 X0 Y0 Z-1",
         "G81 X10 Y10 Z-3 R2",
         {"rapid 0,0,0 0,0,-1 0,0,2 10,10,2", "feed 10,10,2 10,10,-3", "rapid 10,10,-3 10,10,2"},
         2},
        {"G0 X0 Y0 Z10",
         "G98 G73 X10 Y10 Z-3 R2 Q1",
         {"rapid 0,0,0 0,0,10 10,10,10 10,10,2", "feed 10,10,2 10,10,-3", "rapid 10,10,-3 10,10,10"},
         10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cycle);
        UsePost("GRBL_mm");
        Sim.TextOperation().Tool().Feed = 600; // 10 mm a second
        Text.Lines = {c.Start, c.Cycle};
        Text.Heights.clear();
        StepAll();
        std::vector<std::string> runs;
        for (const TSceneLines& run : Strips())
            runs.push_back(RunText(run));
        EXPECT_EQ(runs, c.Runs);
        EXPECT_NEAR(Sim.FeedSeconds(), 0.5, 1e-12) << "5 mm at the feed";
        EXPECT_EQ(Sim.LastPosition().EndPoint.Z, c.Clear);
        EXPECT_EQ(Sim.TextOperation().ZRapid(), c.Clear);
        EXPECT_EQ(Sim.Bounds().MinZ, -3.0f);
        ASSERT_FALSE(Text.Heights.empty());
        EXPECT_EQ(Text.Heights.back(), -3.0) << "the hole shows its bottom";
        Sim.EndTextSimulation();
    }
}

// A G98 hole after G99 holes goes back up to the initial level, the height
// the series began from, and the tool crosses to the next hole there: from
// X30 to X50 at Z5, not at the R plane the G99 hole left it on.
TEST_F(TextSimulation, G98AfterG99GoesBackToTheInitialLevel)
{
    for (bool play : {true, false}) {
        SCOPED_TRACE(play ? "play" : "steps");
        UsePost("GRBL_mm");
        Text.Lines = {"G0 X0 Y0 Z5", "G99 G81 X10 Y0 Z-5 R-1 F100", "G98 X30", "X50", "G80"};
        if (play)
            Sim.PlayText(Text);
        else
            StepAll();
        std::vector<std::string> runs;
        for (const TSceneLines& run : Strips())
            runs.push_back(RunText(run));
        const std::vector<std::string> machine = {
            "rapid 0,0,0 0,0,5 10,0,5 10,0,-1",  "feed 10,0,-1 10,0,-5",
            "rapid 10,0,-5 10,0,-1 30,0,-1",     "feed 30,0,-1 30,0,-5",
            "rapid 30,0,-5 30,0,5 50,0,5 50,0,-1", "feed 50,0,-1 50,0,-5",
            "rapid 50,0,-5 50,0,5",
        };
        EXPECT_EQ(runs, machine);
        EXPECT_EQ(Sim.LastPosition().EndPoint.Z, 5.0);
        Sim.EndTextSimulation();
    }
}

// Three holes 7 mm deep from their R at 600 a minute: 2.1 s of feed, played
// or stepped; the rapids up from the origin, across to each hole and up.
TEST_F(TextSimulation, ThreeHolesAreTimedAtTheFeed)
{
    for (bool play : {true, false}) {
        SCOPED_TRACE(play ? "play" : "steps");
        UsePost("GRBL_mm");
        Sim.TextOperation().Tool().Feed = 600;
        Text.Lines = {"G0 X0 Y0 Z2", "G99 G81 X10 Y0 Z-5 R2 F100", "X20", "X30", "G80"};
        if (play)
            Sim.PlayText(Text);
        else
            StepAll();
        EXPECT_NEAR(Sim.FeedSeconds(), 21.0 / 600 * 60, 1e-9);
        EXPECT_NEAR(Sim.RapidSeconds(), (2 + 3 * 10 + 3 * 7) / GCodeWriter().RapidFeedrate * 60, 1e-9);
        Sim.EndTextSimulation();
    }
}

TEST_F(TextSimulation, PlayToTheEndStartsAgainStopGoesOn)
{
    UsePost("GRBL_mm");
    for (int i = 1; i <= 20; ++i)
        Text.Lines.push_back("G1 X" + std::to_string(i) + " Y0 Z-1");
    Sim.SetSpeed(5); // 30 ms a line
    Sim.PlayText(Text);
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 20.0);
    EXPECT_EQ(Sim.TextLineIndex(), 0);
    EXPECT_TRUE(Sim.TextIdle());
    EXPECT_FALSE(Sim.Running());
    EXPECT_TRUE(Sim.Bounds().Computed);
    EXPECT_EQ(Text.Scrolled, std::vector<int>{15});
    EXPECT_EQ(Clock.Now, 20u * 30u);
    EXPECT_EQ(Text.Heights, std::vector<double>{-1.0}) << "shown when it changes";
    EXPECT_EQ(SimView.Repaints, Clock.Pumps) << "each line's pump shows its move";
    EXPECT_GE(SimView.Repaints, 20);

    Text.Read.clear();
    Clock.OnPump = [this] {
        if (Text.Read.size() == 5)
            Sim.Stop();
    };
    Sim.PlayText(Text);
    ASSERT_FALSE(Text.Read.empty());
    EXPECT_EQ(Text.Read.front(), 0) << "the finished play starts at the first line";
    EXPECT_EQ(Text.Read.size(), 5u);
    EXPECT_EQ(Sim.TextLineIndex(), 5);
    EXPECT_TRUE(Sim.TextIdle());

    Clock.OnPump = nullptr;
    Text.Read.clear();
    Sim.PlayText(Text);
    ASSERT_FALSE(Text.Read.empty());
    EXPECT_EQ(Text.Read.front(), 5) << "the stopped play goes on";
    EXPECT_EQ(Sim.TextLineIndex(), 0);
}

TEST_F(TextSimulation, StepPlaysTheCaretLineAndRewindGoesToTheTop)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G0 X1 Y1 Z5", "G1 X2 Y1 Z-1", "G1 X3 Y4 Z-1"};
    Text.Caret = 2;
    Sim.StepText(Text);
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 3.0);
    EXPECT_EQ(Sim.LastPosition().EndPoint.Y, 4.0);
    EXPECT_EQ(Text.Read, std::vector<int>{2});
    EXPECT_EQ(Sim.TextLineIndex(), 3);
    EXPECT_TRUE(Text.Selected.empty()) << "no line after the last";

    Sim.RewindText(Text);
    EXPECT_EQ(Text.Caret, 0);
    EXPECT_EQ(Text.Scrolled.back(), -3);
    EXPECT_EQ(Sim.TextLineIndex(), 0);
    EXPECT_TRUE(Drawn<TSceneLines>().empty());
}

TEST_F(TextSimulation, LatheStepUsesTheLatheMovesAndTheRelativeCentre)
{
    UsePost("Lathe_ISO_mm");
    ASSERT_EQ(Sim.Reader().Dialect, PostDialect::Lathe);
    EXPECT_TRUE(Sim.LathePrepared());
    // Diameter mode: X words are halved; the vertex holds (Z, X / 2).
    Text.Lines = {"G0 X16 Z2", "G1 X16 Z-10", "G2 X26 Z-15 I5 K0"};
    StepAll();
    const TAVertice3d& v = Sim.LastPosition();
    EXPECT_EQ(v.Kind, -1);
    EXPECT_NEAR(v.EndPoint.X, -15.0, 1e-9);
    EXPECT_NEAR(v.EndPoint.Y, 13.0, 1e-9);
    EXPECT_NEAR(v.Centre.X, -10.0, 1e-9);
    EXPECT_NEAR(v.Centre.Y, 13.0, 1e-9);
}

TEST_F(TextSimulation, EndClearsTheDrawingAndTheState)
{
    UsePost("GRBL_mm");
    Text.Lines = {"G1 X5 Y0 Z-1"};
    Sim.PlayText(Text);
    ASSERT_FALSE(Drawn<TSceneLines>().empty());
    EXPECT_TRUE(Sim.OperationPrepared());
    Sim.EndTextSimulation();
    EXPECT_TRUE(Drawn<TSceneLines>().empty());
    EXPECT_FALSE(Sim.OperationPrepared());
    EXPECT_FALSE(Sim.Bounds().Computed);
    EXPECT_EQ(Sim.CurrentOperation(), &Sim.TextOperation());
}

TEST_F(TextSimulation, ClearingTheDrawingsTakesTheTextMovesOffTheView)
{
    // The drawing the text was simulated over is replaced (New, another
    // open): nothing of the play stays, whether it was ended or not.
    UsePost("GRBL_mm");
    Text.Lines = {"G1 X5 Y0 Z-1", "G1 X5 Y5"};
    Sim.PlayText(Text);
    ASSERT_FALSE(Drawn<TSceneLines>().empty());
    Sim.ClearDrawings();
    EXPECT_TRUE(Drawn<TSceneLines>().empty());
    EXPECT_FALSE(Sim.OperationPrepared());
    EXPECT_FALSE(Sim.Bounds().Computed);
}

} // namespace
} // namespace kbtest
