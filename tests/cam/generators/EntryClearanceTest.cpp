// The entry moves of the pockets, measured from outside: no point of a ramp
// or a helix comes nearer the walls or the islands than the tool radius,
// on pockets whose first rings run round islands and bumps.

#include "cam/generators/Tasca.h"
#include "core/geometry/Tolerance.h"

#include "tests/cam/generators/CutCheck.h"
#include "tests/cam/generators/GeneratorTestSupport.h"

#include <string>

using namespace kbtest;

namespace entry_clearance_test {

// The part as the test reads it: the chain's lines and arcs as drawn.
TCutLoop LoopOf(const TACurva& chain)
{
    TCutLoop loop;
    for (size_t i = 1; i < chain.Vertices.size(); ++i) {
        const TAVertice& from = chain.Vertices[i - 1];
        const TAVertice& to = chain.Vertices[i];
        loop.push_back({from.EndPoint, to.EndPoint, to.Centre, to.Kind});
    }
    return loop;
}

// A w x h rectangle from the origin with corner fillets of radius 1, a half
// round bump of radius 1 on its bottom wall at bx and a half round notch of
// radius 1 in its top wall at nx.
std::unique_ptr<TCatena> BumpedRectangle(double w, double h, double bx, double nx)
{
    auto c = std::make_unique<TCatena>();
    const auto line = [&](double x, double y) { c->AddVertex(TAVertice::CreateAt({x, y}, 0)); };
    const auto arc = [&](int kind, double x, double y, double cx, double cy) {
        c->AddVertex(TAVertice::CreateFull(kind, {x, y}, {cx, cy}, 0));
    };
    line(1, 0);
    line(bx - 1, 0);
    arc(-1, bx + 1, 0, bx, 0);
    line(w - 1, 0);
    arc(1, w, 1, w - 1, 1);
    line(w, h - 1);
    arc(1, w - 1, h, w - 1, h - 1);
    line(nx + 1, h);
    arc(1, nx - 1, h, nx, h);
    line(1, h);
    arc(1, 0, h - 1, 1, h - 1);
    line(0, 1);
    arc(1, 1, 0, 1, 1);
    c->Closed = 1;
    c->ID = GestioneID().NextID();
    return c;
}

std::vector<TCutMove> MovesOf(const TCurva3d& curve)
{
    std::vector<TCutMove> moves;
    for (size_t i = 1; i < curve.Vertices.size(); ++i) {
        const TAVertice3d& from = curve.Vertices[i - 1];
        const TAVertice3d& to = curve.Vertices[i];
        const TCutSeg xy{{from.EndPoint.X, from.EndPoint.Y}, {to.EndPoint.X, to.EndPoint.Y},
                         {to.Centre.X, to.Centre.Y}, to.Kind};
        moves.push_back({xy, from.EndPoint.Z, to.EndPoint.Z});
    }
    return moves;
}

struct TEntryShape {
    std::string Name;
    std::vector<std::unique_ptr<TCatena>> (*Chains)();
    double Diameter;
};

std::vector<std::unique_ptr<TCatena>> ChainList(std::unique_ptr<TCatena> a, std::unique_ptr<TCatena> b = nullptr,
                                                std::unique_ptr<TCatena> c = nullptr,
                                                std::unique_ptr<TCatena> d = nullptr)
{
    std::vector<std::unique_ptr<TCatena>> chains;
    for (auto* chain : {&a, &b, &c, &d}) {
        if (*chain)
            chains.push_back(std::move(*chain));
    }
    return chains;
}

// R30 pockets with three R5 islands that the first rings run round, and a
// rectangle whose first ring runs round a bump of its wall; the tool of
// each is about as wide as the gaps.
const TEntryShape kShapes[] = {
    {"islands left and right",
     [] { return ChainList(Circle(0, 0, 30), Circle(15, 0, 5), Circle(-8, 13, 5), Circle(-8, -13, 5)); }, 6},
    {"islands below and above",
     [] { return ChainList(Circle(30, 30, 30), Circle(30, 45, 5), Circle(18, 22, 5), Circle(42, 22, 5)); }, 6},
    {"bump and notch", [] { return ChainList(BumpedRectangle(40, 30, 35, 10)); }, 3},
};

struct TStrategy {
    const char* Name;
    int PocketType;
    uint8_t SpiralInOut;
};

const TStrategy kStrategies[] = {{"rings outside in", 1, 0}, {"rings inside out", 1, 1}, {"zig-zag", 0, 0}};

// What the entries of one pocket come to.
struct TEntryReport {
    int Entries = 0;
    // The nearest an entry point comes to a wall, less what it may: the tool
    // radius less 0.001, or less where the entry reaches its pass when that
    // is nearer (the rings are made at the chain tolerance and stray that
    // far themselves).
    double WorstMargin = 1e300;
    TVector2D Worst;
    double WorstLanding = 1e300;
    int PointsOutside = 0;
};

} // namespace entry_clearance_test

using namespace entry_clearance_test;

class EntryClearanceTest : public GeneratorTest {
protected:
    TEntryReport Run(const TEntryShape& shape, const TStrategy& strategy, int entry, int finishCount)
    {
        auto op = MakeOperation(OpKind::Pocket);
        TParametriOperazione& p = *op->Parameters;
        p.PocketType = strategy.PocketType;
        p.SpiralInOut = strategy.SpiralInOut;
        p.PocketEntry = entry;
        p.ToolData->Diameter = shape.Diameter;
        p.CompOffset = shape.Diameter / 2;
        p.StepOverPercent = 60;
        p.FinishCount = finishCount;
        p.FinishSize = 0.5;
        p.ZStep = 1;
        p.PassCount = 4;
        std::vector<TCutLoop> part;
        for (auto& chain : shape.Chains()) {
            part.push_back(LoopOf(*chain));
            op->Chains.AddChain(std::move(chain));
        }
        EXPECT_TRUE(Calculate(*op));

        TEntryReport report;
        for (const auto& curve : op->Toolpaths) {
            const TCutEntry e = EntryOf(MovesOf(*curve));
            if (e.Moves.empty())
                continue;
            ++report.Entries;
            double landing = 1e300;
            for (const TVector2D& at : e.Landing)
                landing = std::min(landing, WallDistance(part, at));
            report.WorstLanding = std::min(report.WorstLanding, landing);
            const TClearance c = CheckClearance(part, e.Moves);
            const double margin = c.MinWallDistance - std::min(p.CompOffset - 0.001, landing);
            if (margin < report.WorstMargin) {
                report.WorstMargin = margin;
                report.Worst = c.Nearest;
            }
            report.PointsOutside += c.PointsOutside;
        }
        return report;
    }
};

TEST_F(EntryClearanceTest, RampsAndHelicesKeepTheToolRadiusFromWallsAndIslands)
{
    for (const TEntryShape& shape : kShapes) {
        for (const TStrategy& strategy : kStrategies) {
            for (int entry : {1, 2}) {
                for (int finish : {0, 1}) {
                    SCOPED_TRACE(shape.Name + ", " + strategy.Name + (entry == 1 ? ", ramp" : ", helix") +
                                 (finish ? ", finishing ring" : ""));
                    const TEntryReport r = Run(shape, strategy, entry, finish);
                    EXPECT_GE(r.WorstMargin, 0.0) << "at " << r.Worst.X << " " << r.Worst.Y;
                    EXPECT_EQ(r.PointsOutside, 0);
                    EXPECT_GE(r.WorstLanding, shape.Diameter / 2 - ChainTol());
                    // An entry at every level at least: not every place is refused.
                    EXPECT_GE(r.Entries, 4);
                }
            }
        }
    }
}
