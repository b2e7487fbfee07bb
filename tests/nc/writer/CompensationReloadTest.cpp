// The cutter-compensation codes of a contour are not stored with its
// toolpath: a document read back must still post the same program.

#include "cam/ops/OpManager.h"
#include "core/file/Stream.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"
#include "platform/IniFile.h"
#include "tests/cam/generators/GeneratorTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace kbtest;

const char* const kCompPost = "[BeforeFirstFeedMove]\n1=[ccomp] D1\n[AfterLastFeedMove]\n1=[ccomp_cancel]\n";

class CompensationReload : public GeneratorTest {
protected:
    ~CompensationReload() override { GCodeWriter().LoadFromIni(TIniFile(), "default", true); }

    std::string Post(const TOpManager& manager)
    {
        TIniFile ini;
        ini.LoadFromString(kCompPost);
        TScriveGCode& writer = GCodeWriter();
        writer.LoadFromIni(ini, "comp", true);
        writer.SetFileName(Dir.File("part.nc"));
        WriteProgram(manager, false);
        return ReadFileText(Dir.File("part.nc"));
    }

    TTempDir Dir;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(CompensationReload, AContourReadBackPostsTheSameProgram)
{
    struct TCase {
        int Side;
        bool Reversed;
        int Rough;
        int Finish;
        const char* Code; // of the main curve
    };
    // Outside (-1) is G42 and inside G41 on chains that run as drawn; the
    // reversed direction swaps them. Three passes tag the main curve apart
    // from the others.
    const TCase cases[] = {
        {-1, false, 1, 0, "G42 D1"},
        {1, false, 1, 0, "G41 D1"},
        {-1, true, 2, 1, "G41 D1"},
        {1, true, 1, 0, "G42 D1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Side * 10 + c.Reversed);
        auto op = MakeOperation(OpKind::Contour);
        TParametriOperazione& p = *op->Parameters;
        p.CompSide = c.Side;
        p.EmitG41G42 = true;
        p.RoughCount = c.Rough;
        p.FinishCount = c.Finish;
        p.PassCount = 2;
        p.ZDepth = -2;
        p.ZStep = 1;
        op->Chains.AddChain(Square(0, 0, 20));
        op->Chains.DirectionReversed = c.Reversed ? 1 : 0;
        ASSERT_TRUE(Calculate(*op));
        TOpManager manager;
        manager.AddOperation(std::move(op));
        const std::string before = Post(manager);
        // Every pass at each of the two depths starts compensated and
        // cancels it.
        const auto curves = static_cast<size_t>(2 * (c.Rough + c.Finish));
        ASSERT_EQ(manager.Operation(0).Toolpaths.size(), curves);
        EXPECT_EQ(Count(before, c.Code), curves) << before;
        EXPECT_EQ(Count(before, "G40"), curves);

        TMemoryStream saved;
        manager.SaveToStream(saved);
        TOpManager reloaded;
        saved.SetPosition(0);
        reloaded.LoadFromStream(saved, "QV-3.6");
        EXPECT_EQ(Post(reloaded), before);
    }
}

// A square of side 40 holding a square hole of side 20, joined to the
// outline by a slit of no width along x = 20: the hole is an island of
// the offsets on either side.
std::unique_ptr<TCatena> Keyhole()
{
    return ChainThrough(
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {30, 30}, {30, 10}, {20, 10}, {20, 0}, {40, 0}, {40, 40}, {0, 40}});
}

// The codes of the curves, in order.
std::vector<int16_t> Codes(const TOpManagerField& op)
{
    std::vector<int16_t> codes;
    for (const auto& curve : op.Toolpaths)
        codes.push_back(curve->CompCode);
    return codes;
}

// A curve whose box lies inside the box of another curve of its depth.
bool HasIsland(const TOpManagerField& op)
{
    const auto box = [](const TCurvaNci3d& c) {
        std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
        for (const TAVertice3d& v : c.Vertices) {
            b[0] = std::min(b[0], v.EndPoint.X), b[1] = std::min(b[1], v.EndPoint.Y);
            b[2] = std::max(b[2], v.EndPoint.X), b[3] = std::max(b[3], v.EndPoint.Y);
        }
        return b;
    };
    for (const auto& a : op.Toolpaths)
        for (const auto& b : op.Toolpaths) {
            const auto in = box(*a), out = box(*b);
            if (a != b && a->Vertices.front().EndPoint.Z == b->Vertices.front().EndPoint.Z && in[0] > out[0] &&
                in[1] > out[1] && in[2] < out[2] && in[3] < out[3])
                return true;
        }
    return false;
}

// Contours with islands, in one and in three passes, on both sides and in
// both directions: read back, every curve carries the code the generator
// gave it (the islands none) and the program is the same.
TEST_F(CompensationReload, IslandsOfAContourReadBackWithoutCompensation)
{
    for (int side : {-1, 1})
        for (bool reversed : {false, true})
            for (int passes : {1, 3}) {
                SCOPED_TRACE(std::to_string(side) + (reversed ? " reversed, " : ", ") + std::to_string(passes));
                auto op = MakeOperation(OpKind::Contour);
                TParametriOperazione& p = *op->Parameters;
                p.CompSide = side;
                p.EmitG41G42 = true;
                p.RoughCount = passes == 1 ? 1 : 2;
                p.FinishCount = passes == 1 ? 0 : 1;
                p.RoughSize = 1;
                p.FinishSize = 0.5;
                p.PassCount = 2;
                p.ZDepth = -2;
                p.ZStep = 1;
                op->Chains.AddChain(Keyhole());
                op->Chains.DirectionReversed = reversed ? 1 : 0;
                ASSERT_TRUE(Calculate(*op));
                EXPECT_TRUE(HasIsland(*op));
                const std::vector<int16_t> codes = Codes(*op);
                TOpManager manager;
                manager.AddOperation(std::move(op));
                const std::string before = Post(manager);
                EXPECT_EQ(Count(before, "G41 D1") + Count(before, "G42 D1"), static_cast<size_t>(2 * passes))
                    << "one main curve per pass and level";

                TMemoryStream saved;
                manager.SaveToStream(saved);
                TOpManager reloaded;
                saved.SetPosition(0);
                reloaded.LoadFromStream(saved, "QV-3.6");
                EXPECT_EQ(Codes(reloaded.Operation(0)), codes);
                EXPECT_EQ(Post(reloaded), before);
            }
}

// A document written before the main curves were told apart from the
// islands in their tags gives the code to every curve of the main curve's
// tag, as it did.
TEST_F(CompensationReload, OlderDocumentsKeepTheirRule)
{
    auto op = MakeOperation(OpKind::Contour);
    TParametriOperazione& p = *op->Parameters;
    p.CompSide = -1;
    p.EmitG41G42 = true;
    p.RoughCount = 1;
    op->Chains.AddChain(Square(0, 0, 20));
    ASSERT_TRUE(Calculate(*op));
    ASSERT_EQ(op->Toolpaths.size(), 1u);
    op->Toolpaths[0]->Tag &= 0xFF;
    TOpManager manager;
    manager.AddOperation(std::move(op));
    TMemoryStream saved;
    manager.SaveToStream(saved);
    TOpManager reloaded;
    saved.SetPosition(0);
    reloaded.LoadFromStream(saved, "QV-3.6");
    EXPECT_EQ(Codes(reloaded.Operation(0)), std::vector<int16_t>{42});
}

} // namespace
