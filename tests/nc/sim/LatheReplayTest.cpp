// The 2D simulation of a lathe operation against its program: the shipped
// lathe sample's roughing is posted with the lathe post, the program is
// read back by a small reader of this test (G0 to G3, X in diameter, Z),
// and the moves the simulation draws, played, stepped or shown whole, must
// be exactly the program's: each rapid in the rapid pen, each feed in the
// feed pen, none drawn that the program does not make.

#include "cam/ops/OpManager.h"
#include "cam/tools/DatiUtBase.h"
#include "core/entities/EntityRegistration.h"
#include "core/file/DocumentFile.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "nc/sim/OperationSim.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/nc/sim/SimTestFakes.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace LatheReplay {

// A straight move in the drawing's lathe plane: X along the spindle axis
// (the program's Z), Y the radius (half the program's X).
struct TMove {
    bool Rapid = false;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

std::string Describe(const TMove& m)
{
    std::ostringstream out;
    out << (m.Rapid ? "rapid " : "feed ") << m.X1 << "," << m.Y1 << " to " << m.X2 << "," << m.Y2;
    return out.str();
}

// The same move in the same pen, to the program's last written decimal.
bool Same(const TMove& a, const TMove& b)
{
    constexpr double tol = 1e-3;
    return a.Rapid == b.Rapid && std::abs(a.X1 - b.X1) < tol && std::abs(a.Y1 - b.Y1) < tol &&
           std::abs(a.X2 - b.X2) < tol && std::abs(a.Y2 - b.Y2) < tol;
}

double Number(const std::string& text)
{
    double value = 0;
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
    return value;
}

// The program's straight moves from start: G0 and G1 modal, X a diameter,
// comments in brackets skipped. Arcs would fail the test (the roughing has
// none). Moves that go nowhere are left out.
std::vector<TMove> ReadLatheProgram(const std::string& text, double startX, double startY)
{
    static const std::regex word(R"(([A-Z])\s*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)))");
    std::vector<TMove> moves;
    double x = startX, y = startY;
    int motion = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = std::regex_replace(line, std::regex(R"(\([^)]*\))"), " ");
        double nx = x, ny = y;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const char letter = (*it)[1].str()[0];
            const double value = Number((*it)[2].str());
            if (letter == 'G' && value >= 0 && value <= 3)
                motion = static_cast<int>(value);
            else if (letter == 'X')
                ny = value / 2;
            else if (letter == 'Z')
                nx = value;
        }
        if (nx == x && ny == y)
            continue;
        EXPECT_LE(motion, 1) << "an arc in: " << line;
        moves.push_back({motion == 0, x, y, nx, ny});
        x = nx, y = ny;
    }
    return moves;
}

class LatheReplay : public ::testing::Test {
protected:
    LatheReplay()
        : Config(Dir.Path().string()), SavedPost(GCodeWriter()), SavedFile(GCodeWriter().OutputFileName()),
          SimView(View.Scene)
    {
        RegisterEntityClasses();
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        Sim.SetWindow(&Window);
        Sim.SetView(&SimView);
        Sim.SetClock(&Clock);
    }
    ~LatheReplay() override
    {
        // The operations hold chains of the drawing: they go first.
        OpManager().DeleteAll();
        OpManager().LastIndex = -1;
        SetLanguageIni(nullptr);
        static_cast<TPostProcessor&>(GCodeWriter()) = SavedPost;
        GCodeWriter().SetFileName(SavedFile);
    }

    static bool InPen(const TSceneLines& lines, uint32_t colour)
    {
        const TSceneColor c = SceneColorFromWinColor(colour);
        return lines.Color.R == c.R && lines.Color.G == c.G && lines.Color.B == c.B;
    }
    // The drawn segments of the operation's group, each with its pen (the
    // rapid pen's or the feed pen's), in the drawing's plane.
    std::vector<TMove> Drawn(const TOpManagerField& op) const
    {
        const TAppConfig& config = AppConfig();
        std::vector<TMove> drawn;
        for (auto& run : View.Scene.RunsIn(op.DisplayGroup)) {
            const TSceneLines& lines = *View.Scene.As<TSceneLines>(run.Lines);
            const bool rapid = InPen(lines, config.ToolPathG0);
            EXPECT_TRUE(rapid || InPen(lines, config.ToolPathG1)) << "an arc drawn";
            for (size_t j = 1; j < run.Nodes.size(); ++j)
                drawn.push_back({rapid, run.Nodes[j - 1].X, run.Nodes[j - 1].Y, run.Nodes[j].X, run.Nodes[j].Y});
        }
        return drawn;
    }

    kbtest::TTempDir Dir;
    TAppConfig Config;
    kbtest::TRecordingNotifier Notifier;
    TOperationsHooks Hooks;
    TPostProcessor SavedPost;
    std::string SavedFile;
    kbtest::TRecordingViewServices View;
    kbtest::TFakeSimView SimView;
    kbtest::TFakeSimWindow Window;
    kbtest::TFakeSimClock Clock;
    TSimulatore2D Sim;
    TQV_01Cmp2D Doc;
};

TEST_F(LatheReplay, RoughingIsDrawnAsItsProgramMovesTheTool)
{
    ASSERT_FALSE(Doc.LoadFromFile(std::string(KB_DATA_SOURCE_DIR) + "/samples/lathe.kvx", false).Partial);
    ASSERT_GE(OpManager().Count(), 1);
    TOpManagerField& rough = OpManager().Operation(0);
    ASSERT_EQ(rough.Kind, OpKind::LatheRough);
    const TParametriOperazione& p = *rough.Parameters;

    // The roughing alone, posted with the lathe post.
    AppConfig().SetPst("Lathe_ISO_mm");
    ASSERT_EQ(GCodeWriter().LoadPst(KB_DATA_SOURCE_DIR), "");
    GCodeWriter().SetFileName(Dir.File("rough.nc"));
    const TOpWriterView written(rough);
    WriteProgram(GCodeWriter(), {TProgramEntry{static_cast<uint8_t>(rough.Kind), false, &written}}, false);
    ASSERT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
    // The simulation starts the tool at the operation's home position.
    const std::vector<TMove> program =
        ReadLatheProgram(kbtest::ReadFileText(Dir.File("rough.nc")), p.LatheHome.Z, p.LatheHome.X);
    ASSERT_GT(program.size(), 10u);

    enum class TWay { Play, Step, Whole };
    for (const TWay way : {TWay::Play, TWay::Step, TWay::Whole}) {
        SCOPED_TRACE(way == TWay::Play ? "played" : way == TWay::Step ? "stepped" : "shown whole");
        if (way == TWay::Whole) {
            Sim.ShowWholePath(&SimOperation(rough), true);
        } else {
            Sim.SelectOperation(&SimOperation(rough));
            if (way == TWay::Play)
                Sim.Play();
            for (int i = 0; i < 1000 && !Sim.Finished(); ++i)
                Sim.StepMove();
            ASSERT_TRUE(Sim.Finished());
        }
        std::vector<TMove> drawn = Drawn(rough);
        // A play ends with the way back home, which the program leaves to
        // the machine.
        if (way != TWay::Whole) {
            const TMove back{true, program.back().X2, program.back().Y2, p.LatheHome.Z, p.LatheHome.X};
            const auto home =
                std::find_if(drawn.begin(), drawn.end(), [&](const TMove& d) { return Same(d, back); });
            ASSERT_NE(home, drawn.end());
            drawn.erase(home);
        }
        // Each move of the program drawn once in its pen, nothing else.
        for (const TMove& m : program) {
            const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const TMove& d) { return Same(d, m); });
            if (found == drawn.end())
                ADD_FAILURE() << "not drawn: " << Describe(m);
            else
                drawn.erase(found);
        }
        for (const TMove& d : drawn)
            ADD_FAILURE() << "drawn, not in the program: " << Describe(d);
        SimView.ClearSceneGroup(rough.DisplayGroup);
    }
}

} // namespace LatheReplay
