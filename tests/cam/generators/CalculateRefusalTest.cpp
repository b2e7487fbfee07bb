// Operations whose parameters cannot be cut as asked are refused before any
// generator runs: one warning naming the fault, and no toolpath (an earlier
// one included).

#include "tests/cam/generators/GeneratorTestSupport.h"

#include "core/settings/LangKeys.h"
#include "core/settings/NumberText.h"

#include <functional>
#include <string>

using namespace kbtest;

namespace {

// Adds nothing to GeneratorTest; the cases below rely on its MakeOperation, Calculate and
// Notifier.
class CalculateRefusalTest : public GeneratorTest {};

// Builds an operation of the given kind that calculates as it stands: a named tool, compensation
// side 1, one rough pass of 3 with a step-over of 60, cut at -1 around a square of side 40. Each
// case then breaks or nudges one parameter, so the refusal it sees comes from that change alone.
std::unique_ptr<TOpManagerField> SquareOperation(int kind)
{
    auto op = MakeOperation(kind);
    TParametriOperazione& p = *op->Parameters;
    // The tool name is the first argument of every ToolNoDiameter message, so it must match the
    // "Flat 6" in the diameter lambda below.
    p.ToolData->ToolName = "Flat 6";
    p.CompSide = 1;
    p.StepOverPercent = 60;
    p.PocketType = 1;
    p.RoughCount = 1;
    p.RoughSize = 3;
    p.ZDepth = -1;
    op->Chains.AddChain(Square(0, 0, 40));
    return op;
}

// A placed tab at the middle of the square's lower side.
void PlaceTab(TParametriOperazione& p, int32_t chainId)
{
    auto tab = std::make_unique<TDatiTab>();
    tab->ChainPoint = {20, 0};
    // The tab is tied to its chain by ID, so the caller must pass the ID of a chain already in the
    // operation.
    tab->ChainId = chainId;
    p.Tabs.AddTab(std::move(tab));
}

} // namespace

TEST_F(CalculateRefusalTest, BadParametersAreRefusedWithTheirMessage)
{
    using namespace LangKeys::String;
    // These two messages are compared as literal English text, while the others are built through
    // LangText and LangFormat.
    const std::string depth = "The top of part is below the depth.";
    const std::string rapid = "The top of part is not below the feed plane.";
    const std::string noTab = LangText(NoTabPlaced);
    // Formats ToolNoDiameter with the tool name and the diameter as written in the case, e.g.
    // diameter("-2") gives the message for "Flat 6" and "-2"; the string must match the value the
    // case sets.
    const auto diameter = [](const char* d) {
        return LangFormat(LangText(ToolNoDiameter), {"Flat 6", d});
    };
    struct TCase {
        const char* Name;
        int Kind;
        std::function<void(TOpManagerField&)> Change;
        std::string Message; // empty: calculated
    };
    // Most faults are paired with a near value that must pass: depth 2 is refused but depth 0 at
    // the top is not, a feed plane at 0 is refused but 0.01 is not, and a peck increment of 0 is
    // refused but 0.5 is not.
    const TCase cases[] = {
        {"pocket, depth above the top", OpKind::Pocket, [](TOpManagerField& op) { op.Parameters->ZDepth = 2; }, depth},
        {"contour, depth above the top", OpKind::Contour, [](TOpManagerField& op) { op.Parameters->ZDepth = 2; },
         depth},
        {"pocket, depth at the top", OpKind::Pocket, [](TOpManagerField& op) { op.Parameters->ZDepth = 0; }, ""},
        {"pocket, top above a depth above 0", OpKind::Pocket,
         [](TOpManagerField& op) {
             // Feed plane 7, top 5 and depth 4 keep their order, so depths above 0 are accepted as
             // long as they stay below the top.
             op.Parameters->ZRapid = 7;
             op.Parameters->ZTop = 5;
             op.Parameters->ZDepth = 4;
         },
         ""},
        {"contour, tool of diameter 0", OpKind::Contour,
         [](TOpManagerField& op) { op.Parameters->ToolData->Diameter = 0; }, diameter("0")},
        {"pocket, negative diameter", OpKind::Pocket,
         [](TOpManagerField& op) { op.Parameters->ToolData->Diameter = -2; }, diameter("-2")},
        {"drilling, tool of diameter 0", OpKind::Drilling,
         [](TOpManagerField& op) { op.Parameters->ToolData->Diameter = 0; }, diameter("0")},
        {"contour, tabs on, none placed", OpKind::Contour, [](TOpManagerField& op) { op.Parameters->MakeTabs = 1; },
         noTab},
        {"contour, tabs on, one placed", OpKind::Contour,
         [](TOpManagerField& op) {
             op.Parameters->MakeTabs = 1;
             PlaceTab(*op.Parameters, op.Chains.Items.front()->ID);
         },
         ""},
        {"contour, tabs off, none placed", OpKind::Contour, [](TOpManagerField& op) { op.Parameters->MakeTabs = 0; },
         ""},
        {"contour, feed plane below the top", OpKind::Contour, [](TOpManagerField& op) { op.Parameters->ZRapid = -1; },
         rapid},
        {"pocket, feed plane at the top", OpKind::Pocket, [](TOpManagerField& op) { op.Parameters->ZRapid = 0; },
         rapid},
        {"drilling, feed plane below the top", OpKind::Drilling,
         [](TOpManagerField& op) { op.Parameters->ZRapid = -1; }, rapid},
        {"letters, top raised to the feed plane", OpKind::Letters,
         [](TOpManagerField& op) {
             // The top moves up while the feed plane is left alone, and the depth stays below the
             // new top, so only the feed-plane rule can fail.
             op.Parameters->ZTop = 2;
             op.Parameters->ZDepth = 1;
         },
         rapid},
        {"pocket, feed plane just above the top", OpKind::Pocket,
         [](TOpManagerField& op) { op.Parameters->ZRapid = 0.01; }, ""},
        {"peck drilling, increment 0", OpKind::Drilling,
         [](TOpManagerField& op) {
             // Cycle type 1 makes ZStep the peck increment, and its zero value is echoed in the
             // message.
             op.Parameters->CycleType = 1;
             op.Parameters->ZStep = 0;
         },
         LangFormat(LangText(PeckIncrementZero), {"0"})},
        {"peck drilling, increment 0.5", OpKind::Drilling,
         [](TOpManagerField& op) {
             op.Parameters->CycleType = 1;
             op.Parameters->ZStep = 0.5;
         },
         ""},
        {"tapping, pitch 0", OpKind::Drilling,
         [](TOpManagerField& op) {
             // Cycle type 2 reads the pitch from StockXY.
             op.Parameters->CycleType = 2;
             op.Parameters->StockXY = 0;
         },
         LangFormat(LangText(TapPitchZero), {"0"})},
        {"tapping, left-hand pitch", OpKind::Drilling,
         [](TOpManagerField& op) {
             op.Parameters->CycleType = 2;
             // A negative pitch is accepted; only zero is refused.
             op.Parameters->StockXY = -1.25;
         },
         ""},
        {"plain drilling, increment and pitch 0", OpKind::Drilling,
         [](TOpManagerField& op) {
             // With the cycle type as MakeOperation leaves it, neither a zero increment nor a zero
             // pitch is refused.
             op.Parameters->ZStep = 0;
             op.Parameters->StockXY = 0;
         },
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto op = SquareOperation(c.Kind);
        // A first successful calculation must leave toolpaths, so a refused case shows that the
        // earlier toolpath is dropped as well.
        ASSERT_TRUE(Calculate(*op));
        ASSERT_FALSE(op->Toolpaths.empty());
        c.Change(*op);
        // Calculate must return true exactly when no message is expected.
        EXPECT_EQ(Calculate(*op), c.Message.empty());
        if (c.Message.empty()) {
            EXPECT_FALSE(op->Toolpaths.empty());
            EXPECT_TRUE(Notifier.Messages().empty());
            continue;
        }
        EXPECT_TRUE(op->Toolpaths.empty());
        // Exactly one warning: the refusal stops at one fault and adds no further message.
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text, c.Message);
    }
}
