// The shipped milling sample opened operation by operation and calculated
// again unchanged, as the window does it (the pages filled from the
// operation, read back by its Calculate button): each toolpath comes out as
// the sample stores it, point for point.

#include "app/machining/OperationPages.h"
#include "cam/ops/OpManager.h"
#include "core/file/DocumentFile.h"
#include "tests/app/MachiningPagesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SampleRecalculation {

struct MillingSample : kbtest::MachiningPages {
    MillingSample()
    {
        // The font file is registered before the operation pages are built on the base fixture's
        // window and monitor.
        CADSysRegisterFontFromFile(0, std::string(KB_DATA_DIR) + "/RomanC.fnd");
        Pages = std::make_unique<TOperationPages>(*Win, &Monitor);
    }
    ~MillingSample() override
    {
        // Teardown hides the window, destroys the pages, empties the manager and sets LastIndex
        // back to -1, so the next test starts from the same manager state.
        Win->hide();
        Pages.reset();
        OpManager().DeleteAll();
        OpManager().LastIndex = -1;
    }

    TOperationsHooks Hooks;
    std::unique_ptr<TOperationPages> Pages;
};

// A toolpath's vertices, curve by curve.
std::vector<std::vector<TAVertice3d>> Vertices(const TOpManagerField& op)
{
    std::vector<std::vector<TAVertice3d>> curves;
    for (const auto& curve : op.Toolpaths)
        curves.push_back(curve->Vertices);
    return curves;
}

TEST_F(MillingSample, OperationsCalculateAgainAsStored)
{
    // The sample must load whole and hold three operations.
    EXPECT_FALSE(Doc.LoadFromFile(std::string(KB_DATA_SOURCE_DIR) + "/samples/milling.kvx", false).Partial);
    ASSERT_EQ(OpManager().Count(), 3);
    for (int i = 0; i < OpManager().Count(); ++i) {
        TOpManagerField& op = OpManager().Operation(i);
        SCOPED_TRACE(op.Comment);
        const std::vector<std::vector<TAVertice3d>> stored = Vertices(op);
        // Edit fills the pages from the operation and shows the window. The kind picks the
        // Calculate button: drilling and pocket have their own, and every other kind uses the
        // contour one.
        Pages->Edit(op);
        ASSERT_TRUE(Win->isVisible());
        Click(op.Kind == OpKind::Drilling ? "sbtDriCalculate"
              : op.Kind == OpKind::Pocket ? "sbtPocCalculate"
                                          : "sbtConCalculate");
        // The streamed text is built only when the assertion fails, which is when a first message
        // exists.
        ASSERT_TRUE(Notifier.Messages().empty()) << Notifier.Messages()[0].Text;
        // A calculation that raises no messages closes the window.
        EXPECT_FALSE(Win->isVisible());
        const std::vector<std::vector<TAVertice3d>> again = Vertices(op);
        ASSERT_EQ(again.size(), stored.size());
        for (size_t c = 0; c < stored.size(); ++c) {
            ASSERT_EQ(again[c].size(), stored[c].size()) << "curve " << c;
            for (size_t v = 0; v < stored[c].size(); ++v) {
                const TAVertice3d& a = again[c][v];
                const TAVertice3d& s = stored[c][v];
                SCOPED_TRACE("curve " + std::to_string(c) + " vertex " + std::to_string(v));
                EXPECT_EQ(a.Kind, s.Kind);
                EXPECT_NEAR(a.EndPoint.X, s.EndPoint.X, 1e-6);
                EXPECT_NEAR(a.EndPoint.Y, s.EndPoint.Y, 1e-6);
                EXPECT_NEAR(a.EndPoint.Z, s.EndPoint.Z, 1e-6);
                // Every vertex is held to 1e-6 on its end point. Centres are compared only for
                // vertices whose Kind is not 0.
                if (a.Kind != 0) {
                    EXPECT_NEAR(a.Centre.X, s.Centre.X, 1e-6);
                    EXPECT_NEAR(a.Centre.Y, s.Centre.Y, 1e-6);
                }
            }
        }
    }
}

} // namespace SampleRecalculation
