// Two drill centres closer than two units of the last digit a post writes
// land on one written position, or on two next to each other: on the machine
// that is one hole, drilled (or tapped) once, however the centres were
// picked (all points, one window, a click each). From the drawing (circles)
// through the drilling's chains as the picks make them, Calculate and every
// shipped post, in millimetres and in inches, to the program text, read back
// here.

#include "nc/writer/ProgramGeneration.h"

#include "cad/program/QV_00Prog.h"
#include "cad/states/QV_50SelectObjectsParam.h"
#include "cam/chains/ChainPicking.h"
#include "cam/chains/EntXCatena.h"
#include "core/entities/Cerchio2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "nc/post/PostProcessor.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"
#include "tests/cam/ChainTestSupport.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace DrillHolesProgramTest {

using namespace kbtest;

struct TPosition {
    double X = 0, Y = 0;
};

// Where a program drills: the position of every canned-cycle line (from G81
// to G84 up to G80) and of every run into the part (below Z 0) that is not
// the next peck of the hole before: a run at the place of the run before
// that goes no deeper than it went drills that hole again. Reads the ISO
// words ("X20.000"), the HEI_mm post's ("L X+20.000") and the SBO_mm post's
// comma blocks ("J2,20.000,20.000", "JY,20.001", "MZ,-3.000"). decimals: the most
// decimals of any number read.
std::vector<TPosition> DrilledPositions(const std::string& text, int& decimals)
{
    std::vector<TPosition> drilled;
    double x = 0, y = 0, z = 0;
    bool cycle = false;
    // The run into the part going on (its deepest Z) and the place and
    // depth of the hole drilled last.
    std::optional<double> run;
    std::optional<TPosition> hole;
    double holeDepth = 0;
    const auto endRun = [&] {
        if (!run)
            return;
        const bool again = hole && hole->X == x && hole->Y == y;
        if (!again || *run >= holeDepth)
            drilled.push_back({x, y});
        holeDepth = *run;
        hole = TPosition{x, y};
        run.reset();
    };
    decimals = 0;
    const auto number = [&decimals](std::string_view word) -> std::optional<double> {
        while (!word.empty() && (word.front() == '+' || word.front() == '=' || word.front() == ','))
            word.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end == word.data())
            return std::nullopt;
        const std::string_view read(word.data(), static_cast<size_t>(end - word.data()));
        if (const size_t point = read.find('.'); point != std::string_view::npos)
            decimals = std::max(decimals, static_cast<int>(read.size() - point - 1));
        return value;
    };
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool moved = false, cycleLine = false;
        if (line.size() > 2 && (line[0] == 'J' || line[0] == 'M') && line.find(',') == 2) {
            // The SBO_mm post's blocks: the axis (2: X and Y, 3: X, Y and Z) and its values.
            std::vector<double> values;
            for (size_t at = 2; at != std::string::npos; at = line.find(',', at + 1))
                if (const auto value = number(std::string_view(line).substr(at)))
                    values.push_back(*value);
            const char axis = line[1];
            if ((axis == '2' || axis == '3') && values.size() >= 2)
                x = values[0], y = values[1], moved = true;
            if (axis == '3' && values.size() >= 3)
                z = values[2];
            if (axis == 'X' && !values.empty())
                x = values[0], moved = true;
            if (axis == 'Y' && !values.empty())
                y = values[0], moved = true;
            if (axis == 'Z' && !values.empty())
                z = values[0];
        } else {
            for (size_t i = 0; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '(') {
                    i = std::min(line.find(')', i), line.size());
                    continue;
                }
                const std::optional<double> value = number(std::string_view(line).substr(i + 1));
                if (!std::isupper(static_cast<unsigned char>(c)) || (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1]))) || !value)
                    continue;
                if (c == 'G' && *value >= 81 && *value <= 84)
                    cycle = cycleLine = true;
                else if (c == 'G' && *value == 80)
                    cycle = false;
                else if (c == 'X')
                    x = *value, moved = true;
                else if (c == 'Y')
                    y = *value, moved = true;
                else if (c == 'Z' && !cycle && !cycleLine)
                    z = *value;
            }
        }
        if (cycleLine || (cycle && moved)) {
            drilled.push_back({x, y});
        } else if (z < 0) {
            run = std::min(run.value_or(z), z);
        } else {
            endRun();
        }
    }
    endRun();
    return drilled;
}

// How the centres become the drilling's chains: all points of the drawing
// (one chain), one window over them (one chain), or a click on each (a
// chain each), through the chain page's own picking state.
enum class TPick { AllPoints, Window, Clicks };

const char* PickName(TPick pick)
{
    return pick == TPick::AllPoints ? "all points" : pick == TPick::Window ? "one window" : "a click each";
}

class DrillHolesProgram : public GeneratorTest {
protected:
    DrillHolesProgram() { ChainPointFlags = kChainArcs | kChainCircles; }
    ~DrillHolesProgram() override { ChainPointFlags = kChainPoints; }

    // Circles of radius 2 about the centres, picked; the drilling of their
    // centres (cycle 0 drill, 1 peck by 1, 2 tap), calculated.
    std::unique_ptr<TOpManagerField> Drilling(const std::vector<TVector2D>& centres, int cycle, TPick pick)
    {
        Doc.DeleteAllObjects();
        std::vector<TObject2D*> circles;
        for (const TVector2D& c : centres)
            circles.push_back(
                Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, TPoint2D{c.X, c.Y, 1}, TPoint2D{c.X + 2, c.Y, 1})));
        auto op = MakeOperation(OpKind::Drilling);
        TParametriOperazione& p = *op->Parameters;
        p.CycleType = cycle;
        p.StockXY = 1.25; // the tapping pitch
        p.ZRapid = 2;
        p.ZDepth = -3;
        p.ZStep = 1;
        p.ToolData->ToolNumber = 1;
        p.ToolData->Feed = 300;
        p.ToolData->PlungeFeed = 100;
        if (pick == TPick::AllPoints) {
            TTuttoInCatena::CreatePoints(Doc, op->Chains, TDrillFilter{}, kChainArcs | kChainCircles);
        } else if (pick == TPick::Window) {
            Pick(circles, op->Chains);
        } else {
            for (TObject2D* circle : circles)
                Pick({circle}, op->Chains);
        }
        EXPECT_EQ(op->Chains.Count(), pick == TPick::Clicks ? static_cast<int>(centres.size()) : 1);
        EXPECT_TRUE(Calculate(*op));
        return op;
    }
    std::unique_ptr<TOpManagerField> Drilling(double gap, int cycle, TPick pick)
    {
        return Drilling({{20, 20}, {20, 20 + gap}}, cycle, pick);
    }

    // The objects handed to the points-picking state as the selection state
    // hands over one pick.
    void Pick(const std::vector<TObject2D*>& objects, TListaCatene& chains)
    {
        auto selection = std::make_unique<TQV_50SelectObjectsParam>(5, kPickForOperation, &chains, nullptr);
        for (TObject2D* object : objects)
            selection->Select(*object);
        Prg.StartOperation(StateClassOf<TSelezionePuntiInCatena>(), std::move(selection));
    }

    std::string Posted(const TOpManagerField& op, TScriveGCode& writer)
    {
        const std::string file = Dir.File("holes.nc");
        std::filesystem::remove(file);
        writer.SetFileName(file);
        const TOpWriterView view(op);
        WriteProgram(writer, {{op.Kind, false, &view}}, false, TPostFamilyCheck::AnyPost);
        return std::filesystem::exists(file) ? ReadFileText(file) : std::string();
    }

    TFakeChainContext Context;
    TQV_01Cmp2D Doc;
    TQV_00Prog Prg;
    TTempDir Dir;
};

// Every shipped post, in millimetres (3 decimals) and inches (4), drilling,
// peck drilling and, where the post has a tapping cycle, tapping, the centres
// picked in each way: centres closer than two written units give one hole,
// farther ones two, each drilled once.
TEST_F(DrillHolesProgram, CentresCloserThanTwoWrittenUnitsAreOneHole)
{
    const std::vector<std::string> posts = ListPostNames(KB_DATA_SOURCE_DIR);
    ASSERT_GE(posts.size(), 9u);
    int tapped = 0;
    for (const std::string& post : posts) {
        for (bool millimetres : {true, false}) {
            TScriveGCode writer;
            writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, post)), post, millimetres);
            for (int cycle : {0, 1, 2}) {
                // A post that writes tapping as moves refuses it (the tap
                // would leave at rapid, turning forward).
                if (cycle == 2 && writer.CycleTemplates[2].Exploded)
                    continue;
                tapped += cycle == 2 ? 1 : 0;
                for (TPick pick : {TPick::AllPoints, TPick::Window, TPick::Clicks}) {
                    for (double gap : {0.0003, 0.0006, 0.0019, 0.0021, 0.01}) {
                        SCOPED_TRACE(post + (millimetres ? " mm" : " inch") + " cycle " + std::to_string(cycle) + ", " +
                                     PickName(pick) + ", gap " + std::to_string(gap));
                        auto op = Drilling(gap, cycle, pick);
                        const std::string text = Posted(*op, writer);
                        int decimals = 0;
                        const std::vector<TPosition> drilled = DrilledPositions(text, decimals);
                        ASSERT_EQ(decimals, millimetres ? 3 : 4) << text;
                        const double unit = std::pow(10.0, -decimals);
                        const size_t holes = gap < 2 * unit ? 1 : 2;
                        ASSERT_EQ(drilled.size(), holes) << text;
                        EXPECT_DOUBLE_EQ(drilled[0].X, 20.0);
                        EXPECT_DOUBLE_EQ(drilled[0].Y, 20.0);
                        if (holes == 2) {
                            EXPECT_DOUBLE_EQ(drilled[1].X, 20.0);
                            EXPECT_NEAR(drilled[1].Y - drilled[0].Y, gap, unit / 2 + 1e-9) << text;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(tapped, 0) << "a shipped post taps with its cycle";
}

// Holes picked one click each, one of them twice (a hair apart): the first
// pick in the program's order is drilled, the others keep their order.
TEST_F(DrillHolesProgram, AHolePickedTwiceIsDrilledWhereFirstPicked)
{
    TScriveGCode writer;
    writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, "GRBL_mm")), "GRBL_mm", true);
    struct TCase {
        std::vector<TVector2D> Picked;
        std::vector<std::pair<double, double>> Drilled;
    };
    const TCase cases[] = {
        {{{20, 20}, {40, 20}, {20.0004, 20}, {60, 20}}, {{20, 20}, {40, 20}, {60, 20}}},
        {{{20.0004, 20}, {40, 20}, {20, 20}, {60, 20}}, {{20, 20}, {40, 20}, {60, 20}}},
        {{{40, 20}, {20, 20.0012}, {60, 20}, {20, 20}}, {{40, 20}, {20, 20.001}, {60, 20}}},
    };
    for (int cycle : {0, 1}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", first pick at " + std::to_string(c.Picked[0].X));
            auto op = Drilling(c.Picked, cycle, TPick::Clicks);
            int decimals = 0;
            const std::string text = Posted(*op, writer);
            const std::vector<TPosition> drilled = DrilledPositions(text, decimals);
            ASSERT_EQ(drilled.size(), c.Drilled.size()) << text;
            for (size_t i = 0; i < drilled.size(); ++i) {
                EXPECT_DOUBLE_EQ(drilled[i].X, c.Drilled[i].first) << i;
                EXPECT_DOUBLE_EQ(drilled[i].Y, c.Drilled[i].second) << i;
            }
        }
    }
}

} // namespace DrillHolesProgramTest
