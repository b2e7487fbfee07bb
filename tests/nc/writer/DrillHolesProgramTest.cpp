// Two drill centres closer than two units of the last digit a post writes
// land on one written position, or on two next to each other: on the machine
// that is one hole, drilled (or tapped) once. From the drawing (two circles)
// through the drilling's chain, Calculate and every shipped post, in
// millimetres and in inches, to the program text, read back here.

#include "nc/writer/ProgramGeneration.h"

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

// Where a program drills: the position of every plunge from above the top
// of the part (Z 0) into it, and of every canned-cycle line (from G81 to G84
// up to G80). Reads the ISO words ("X20.000"), Heidenhain's ("L X+20.000")
// and ShopBot's comma blocks ("J2,20.000,20.000", "JY,20.001", "MZ,-3.000").
// decimals: the most decimals of any number read.
std::vector<TPosition> DrilledPositions(const std::string& text, int& decimals)
{
    std::vector<TPosition> drilled;
    double x = 0, y = 0, z = 0;
    bool cycle = false;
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
        const double zBefore = z;
        bool moved = false, cycleLine = false;
        if (line.size() > 2 && (line[0] == 'J' || line[0] == 'M') && line.find(',') == 2) {
            // ShopBot: the axis (2: X and Y, 3: X, Y and Z) and its values.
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
        if (cycleLine || (cycle && moved) || (zBefore >= 0 && z < 0))
            drilled.push_back({x, y});
    }
    return drilled;
}

class DrillHolesProgram : public GeneratorTest {
protected:
    // Circles about (20, 20) and (20, 20 + gap); the drilling of their
    // centres, calculated.
    std::unique_ptr<TOpManagerField> Drilling(double gap, int cycle)
    {
        Doc.DeleteAllObjects();
        for (double y : {20.0, 20.0 + gap})
            Doc.AddObject(-1, std::make_unique<TCerchio2D>(-1, TPoint2D{20, y, 1}, TPoint2D{22, y, 1}));
        auto op = MakeOperation(OpKind::Drilling);
        TParametriOperazione& p = *op->Parameters;
        p.CycleType = cycle;
        p.StockXY = 1.25; // the tapping pitch
        p.ZRapid = 2;
        p.ZDepth = -3;
        p.ToolData->ToolNumber = 1;
        p.ToolData->Feed = 300;
        p.ToolData->PlungeFeed = 100;
        TTuttoInCatena::CreatePoints(Doc, op->Chains, TDrillFilter{}, kChainArcs | kChainCircles);
        EXPECT_TRUE(Calculate(*op));
        return op;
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
    TTempDir Dir;
};

// Every shipped post, in millimetres (3 decimals) and inches (4), drilling
// and, where the post has a tapping cycle, tapping: centres closer than two
// written units give one hole, farther ones two, each drilled once.
TEST_F(DrillHolesProgram, CentresCloserThanTwoWrittenUnitsAreOneHole)
{
    const std::vector<std::string> posts = ListPostNames(KB_DATA_SOURCE_DIR);
    ASSERT_GE(posts.size(), 9u);
    int tapped = 0;
    for (const std::string& post : posts) {
        for (bool millimetres : {true, false}) {
            TScriveGCode writer;
            writer.LoadFromIni(TIniFile(PostFileName(KB_DATA_SOURCE_DIR, post)), post, millimetres);
            for (int cycle : {0, 2}) {
                // A post that writes tapping as moves refuses it (the tap
                // would leave at rapid, turning forward).
                if (cycle == 2 && writer.CycleTemplates[2].Exploded)
                    continue;
                tapped += cycle == 2 ? 1 : 0;
                for (double gap : {0.0003, 0.0006, 0.0019, 0.0021, 0.01}) {
                    SCOPED_TRACE(post + (millimetres ? " mm" : " inch") + " cycle " + std::to_string(cycle) + " gap " +
                                 std::to_string(gap));
                    auto op = Drilling(gap, cycle);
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
    EXPECT_GT(tapped, 0) << "a shipped post taps with its cycle";
}

} // namespace DrillHolesProgramTest
