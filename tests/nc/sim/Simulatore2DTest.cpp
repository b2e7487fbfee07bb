#include "nc/sim/Simulatore2D.h"
#include "nc/sim/ToolpathDisplay.h"
#include "nc/sim/WriterSimEcho.h"
#include "tests/nc/writer/WriterTestSupport.h"
#include "nc/writer/ScriveGCode.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "cam/tools/ToolSolid.h"
#include "tests/nc/sim/SimTestFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using kbtest::TFakeSimOperation;

class Sim2DTest : public ::testing::Test {
protected:
    Sim2DTest() : SimView(View.Scene)
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        GCodeWriter().RapidFeedrate = 2000.0;
        Sim.SetWindow(&Window);
        Sim.SetView(&SimView);
        Sim.SetClock(&Clock);
        Sim.SetEcho(&Echo);
    }
    ~Sim2DTest() override { SetLanguageIni(nullptr); }

    // The operation played to its end, or shown as the whole path; false
    // when a play did not finish.
    bool Show(TSimOperation& op, bool play)
    {
        if (!play) {
            Sim.ShowWholePath(&op, true);
            return true;
        }
        Sim.SelectOperation(&op);
        Sim.Play();
        return Sim.Finished();
    }

    std::unique_ptr<TFakeSimOperation> Op(int32_t kind)
    {
        return std::make_unique<TFakeSimOperation>(View.Scene, kind);
    }
    // The objects of kind T in the operation's group, in order.
    template <class T> std::vector<const T*> Objects(const TFakeSimOperation& op) const
    {
        std::vector<const T*> result;
        for (TSceneNodeId id : View.Scene.Children(op.Group))
            if (const T* t = View.Scene.As<T>(id))
                result.push_back(t);
        return result;
    }
    // The strips drawn in the operation's group: each run of its lines
    // objects with its object's pen, in the order the runs were started.
    std::vector<TSceneLines> Strips(const TFakeSimOperation& op) const
    {
        std::vector<TSceneLines> result;
        for (auto& run : View.Scene.RunsIn(op.Group)) {
            TSceneLines strip = *View.Scene.As<TSceneLines>(run.Lines);
            strip.Nodes = std::move(run.Nodes);
            result.push_back(std::move(strip));
        }
        return result;
    }
    static TAVertice3d Arc(int32_t kind, TVector3D end, TVector3D centre)
    {
        return TAVertice3d::CreateFull(kind, end, centre, 0);
    }
    size_t EchoCount(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& c : Echo.Calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }

    kbtest::TRecordingViewServices View;
    kbtest::TFakeSimView SimView;
    kbtest::TFakeSimWindow Window;
    kbtest::TFakeSimClock Clock;
    kbtest::TFakeSimEcho Echo;
    TSimulatore2D Sim;
};

TEST_F(Sim2DTest, FeedLinesShareAStripRapidsAndArcsStandAlone)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, 5}});
    Sim.SelectOperation(op.get());

    Sim.SimRapid(TAVertice3d::CreateAt({10, 0, -1}), false, 5.0);
    auto lines = Strips(*op);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].Nodes.size(), 2u);
    EXPECT_EQ(lines[0].Nodes[1].Z, 5.0) << "drawn at the rapid height";
    // Timed over the vertex's own Z: sqrt(100 + 36) at 2000 per minute.
    EXPECT_NEAR(Sim.RapidSeconds(), std::sqrt(136.0) / 2000.0 * 60.0, 1e-12);
    EXPECT_EQ(Sim.LastPosition().EndPoint.Z, 5.0);

    Sim.SimLine(Sim.LastPosition(), TAVertice3d::CreateAt({20, 0, 5}), false);
    Sim.SimLine(Sim.LastPosition(), TAVertice3d::CreateAt({20, 10, 5}), false);
    lines = Strips(*op);
    ASSERT_EQ(lines.size(), 2u) << "two feed lines, one strip";
    EXPECT_EQ(lines[1].Nodes.size(), 3u);

    Sim.SimRapid(TAVertice3d::CreateAt({0, 10, 5}), false, 5.0);
    Sim.SimLine(Sim.LastPosition(), TAVertice3d::CreateAt({0, 0, 5}), false);
    lines = Strips(*op);
    ASSERT_EQ(lines.size(), 4u) << "a rapid closes the feed strip";
    EXPECT_EQ(lines[3].Nodes.size(), 2u);

    // Arcs are drawn as the machine moves them: Z runs from where the arc
    // starts to its end in step with the angle (the centre's height plays
    // no part); an arc from where the last one ended goes on with its
    // strip, one from elsewhere starts another.
    Sim.SimArc(Sim.LastPosition(), Arc(1, {-10, 10, 1}, {-10, 0, 2}), false);
    Sim.SimArc(Sim.LastPosition(), Arc(-1, {-20, 20, 1}, {-20, 10, 3}), false);
    lines = Strips(*op);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<TVector3D>& arcs = lines[4].Nodes;
    ASSERT_GT(arcs.size(), 6u);
    EXPECT_EQ(arcs.front().Z, 5.0);
    for (size_t k = 1; k < arcs.size(); ++k)
        EXPECT_LE(arcs[k].Z, arcs[k - 1].Z);
    const auto quarter = std::find_if(arcs.begin(), arcs.end(), [](const TVector3D& n) { return n.X == -10.0; });
    ASSERT_NE(quarter, arcs.end());
    EXPECT_EQ(quarter->Z, 1.0);
    EXPECT_NEAR(quarter->Y, 10.0, 1e-9);
    EXPECT_EQ(arcs.back().Z, 1.0);
    EXPECT_NEAR(arcs.back().X, -20.0, 1e-9);
    EXPECT_NEAR(arcs.back().Y, 20.0, 1e-9);
    // Half way round the first arc (a quarter turn from (0, 0) about
    // (-10, 0)), half way down from 5 to 1.
    const double half = -10 + 10 * std::cos(std::numbers::pi / 4);
    for (const TVector3D& n : arcs) {
        if (std::fabs(n.X - half) < 1e-9 && n.Y > 0) {
            EXPECT_NEAR(n.Z, 3.0, 1e-9);
        }
    }
}

// A run of arcs from (0, 0), each starting where the one before ends: half
// circles of radii 2 to 4 both ways along X, every fifth a clockwise three
// quarters instead, and at the end a full circle of radius 3 made of two
// counter-clockwise halves (as the chain builders make full circles). The
// moves carry their sweeps for the test's own geometry.
struct TArcMove {
    TVector2D Start, Centre;
    TAVertice3d Vertex;
    double Sweep = 0; // radians, signed: positive counter-clockwise
};

std::vector<TArcMove> ArcRun(int count, double z)
{
    std::vector<TArcMove> moves;
    TVector2D p{0, 0};
    auto add = [&](int32_t kind, TVector2D centre, TVector2D end, double sweep) {
        moves.push_back({p, centre, TAVertice3d::CreateFull(kind, {end.X, end.Y, z}, {centre.X, centre.Y, z}, 0),
                         sweep});
        p = end;
    };
    const double pi = std::numbers::pi;
    for (int i = 0; i < count; ++i) {
        const double r = 2.0 + i % 3;
        if (i % 5 == 4) // start at the top of a circle below, end at its left
            add(-1, {p.X, p.Y - r}, {p.X - r, p.Y - r}, -1.5 * pi);
        else
            add(i % 2 ? -1 : 1, {p.X + r, p.Y}, {p.X + 2 * r, p.Y}, i % 2 ? -pi : pi);
    }
    add(1, {p.X + 3, p.Y}, {p.X + 6, p.Y}, pi);
    add(1, {p.X - 3, p.Y}, {p.X - 6, p.Y}, pi);
    return moves;
}

std::unique_ptr<TFakeSimOperation> ArcRunOperation(TSceneBuilder& scene, const std::vector<TArcMove>& moves, double z)
{
    auto op = std::make_unique<TFakeSimOperation>(scene, 1);
    TCurvaNci3d& curve = op->AddCurve({{moves.front().Start.X, moves.front().Start.Y, z}});
    for (const TArcMove& m : moves)
        curve.AddVertex(m.Vertex);
    return op;
}

bool SamePen(const TSceneLines& lines, uint32_t colour, int32_t width)
{
    const TSceneColor c = SceneColorFromWinColor(colour);
    return lines.Color.R == c.R && lines.Color.G == c.G && lines.Color.B == c.B && lines.LineWidth == float(width);
}

TEST_F(Sim2DTest, ArcRunsMakeAFixedNumberOfSceneObjects)
{
    for (const bool play : {false, true}) {
        std::vector<size_t> objects;
        for (const int count : {3, 30, 300}) {
            const auto moves = ArcRun(count, -1.0);
            auto op = ArcRunOperation(View.Scene, moves, -1.0);
            ASSERT_TRUE(Show(*op, play));
            objects.push_back(View.Scene.Children(op->Group).size());
        }
        EXPECT_EQ(objects[1], objects[0]) << (play ? "play" : "whole path");
        EXPECT_EQ(objects[2], objects[0]) << (play ? "play" : "whole path");
        if (!play) {
            EXPECT_EQ(objects[0], 3u) << "one object a pen: rapids, the plunge, the arcs";
        }
    }
}

TEST_F(Sim2DTest, ArcRunVerticesLieOnTheArcsAtTheChordTolerance)
{
    const double z = -2.0;
    const auto moves = ArcRun(30, z);
    auto op = ArcRunOperation(View.Scene, moves, z);
    Sim.ShowWholePath(op.get(), true);

    const TAppConfig& config = AppConfig();
    std::vector<const TSceneLines*> arcs;
    for (const TSceneLines* lines : Objects<TSceneLines>(*op)) {
        if (SamePen(*lines, config.ToolPathG2, config.ToolPathG2LW))
            arcs.push_back(lines);
        else
            EXPECT_TRUE(SamePen(*lines, config.ToolPathG0, config.ToolPathG0LW) ||
                        SamePen(*lines, config.ToolPathG1, config.ToolPathG1LW));
    }
    ASSERT_EQ(arcs.size(), 1u) << "one strip in the arc pen";
    const std::vector<TVector3D>& nodes = arcs[0]->Nodes;
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0].X, 0.0);
    EXPECT_EQ(nodes[0].Y, 0.0);

    // Each arc in turn: its nodes on its circle, each chord turning the
    // arc's way by no more than the tolerance allows and by as much as it
    // allows, the last node on the arc's end.
    const double tol = config.SimulTol;
    size_t j = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
        const TArcMove& m = moves[k];
        const TVector2D c = m.Centre;
        const double r = std::hypot(m.Start.X - c.X, m.Start.Y - c.Y);
        const double widest = 2.0 * std::acos(1.0 - tol / r); // the chord of sagitta tol
        const int fewest = int(std::ceil(std::abs(m.Sweep) / widest - 1e-9));
        double swept = 0.0;
        int chords = 0;
        TVector2D prev = m.Start;
        for (bool atEnd = false; !atEnd; ++chords) {
            ASSERT_LT(++j, nodes.size()) << "arc " << k << " not finished";
            const TVector3D& p = nodes[j];
            EXPECT_NEAR(std::hypot(p.X - c.X, p.Y - c.Y), r, 1e-9) << "arc " << k << " node " << j;
            EXPECT_EQ(p.Z, z);
            const double ax = prev.X - c.X, ay = prev.Y - c.Y, bx = p.X - c.X, by = p.Y - c.Y;
            const double turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
            EXPECT_GT(turn * m.Sweep, 0.0) << "arc " << k << " turns its own way";
            EXPECT_LE(std::abs(turn), widest + 1e-9) << "arc " << k << " chord within the tolerance";
            swept += turn;
            prev = {p.X, p.Y};
            atEnd = std::hypot(p.X - m.Vertex.EndPoint.X, p.Y - m.Vertex.EndPoint.Y) < 1e-9;
        }
        EXPECT_NEAR(swept, m.Sweep, 1e-9) << "arc " << k;
        EXPECT_EQ(chords, fewest) << "arc " << k;
    }
    EXPECT_EQ(j + 1, nodes.size()) << "nothing after the last arc";
    // The full circle at the end went all the way round.
    EXPECT_NEAR(moves[moves.size() - 2].Sweep + moves.back().Sweep, 2.0 * std::numbers::pi, 1e-12);
}

// An arc that starts exactly where the arc pen's last arc ended, at its
// height, grows that run, whatever other pens drew between (the run's end
// and the arc's start are one point: no segment is added); an arc from
// another height starts a run of its own. The other pens never join the
// arc's run.
TEST_F(Sim2DTest, ArcRunsJoinOnlyWhereTheArcsMeet)
{
    const TAVertice3d half = Arc(1, {20, 0, -1}, {15, 0, -1});       // from (10, 0)
    const TAVertice3d back = Arc(-1, {10, 0, -1}, {15, 0, -1});      // from (20, 0)
    const TAVertice3d higher = Arc(-1, {10, 0, 0}, {15, 0, 0});      // from (20, 0), at 0
    struct TCase {
        const char* Name;
        std::function<void(TSimulatore2D&)> Between; // after the first half, before the return
        const TAVertice3d* Return;
        size_t ArcRuns;
    };
    const std::vector<TCase> cases{
        {"arc after arc", [](TSimulatore2D&) {}, &back, 1},
        {"another height", [](TSimulatore2D& sim) { sim.SimZMove(false, 0.0); }, &higher, 2},
        {"a line there and back between",
         [](TSimulatore2D& sim) {
             sim.SimLine(sim.LastPosition(), TAVertice3d::CreateAt({20, 5, -1}), false);
             sim.SimLine(sim.LastPosition(), TAVertice3d::CreateAt({20, 0, -1}), false);
         },
         &back, 1},
        {"a rapid between",
         [](TSimulatore2D& sim) { sim.SimRapid(TAVertice3d::CreateAt({20, 0, -1}), false, -1.0); }, &back, 1},
        {"a feed plunge between", [](TSimulatore2D& sim) { sim.SimZMove(false, -1.0); }, &back, 1},
    };
    const TAppConfig& config = AppConfig();
    for (const TCase& c : cases) {
        auto op = Op(1);
        op->AddCurve({{0, 0, 5}});
        Sim.SelectOperation(op.get());
        Sim.SimRapid(TAVertice3d::CreateAt({10, 0, -1}), false, -1.0);
        Sim.SimArc(Sim.LastPosition(), half, false);
        c.Between(Sim);
        Sim.SimArc(Sim.LastPosition(), *c.Return, false);
        std::vector<TSceneLines> arcs;
        for (const TSceneLines& strip : Strips(*op)) {
            if (SamePen(strip, config.ToolPathG2, config.ToolPathG2LW))
                arcs.push_back(strip);
            else // no other pen drew on the arcs
                for (const TVector3D& p : strip.Nodes)
                    EXPECT_TRUE(p.Y >= 0.0 && std::abs(p.X - 15.0) > 4.9) << c.Name;
        }
        ASSERT_EQ(arcs.size(), c.ArcRuns) << c.Name;
        EXPECT_EQ(arcs.front().Nodes.front().X, 10.0) << c.Name;
        // The last arc run ends with the return arc, at its height.
        EXPECT_NEAR(arcs.back().Nodes.back().X, 10.0, 1e-9) << c.Name;
        EXPECT_NEAR(arcs.back().Nodes.back().Y, 0.0, 1e-9) << c.Name;
        EXPECT_EQ(arcs.back().Nodes.back().Z, c.Return->EndPoint.Z) << c.Name;
        // Every node lies on the circle about (15, 0) of radius 5: nothing
        // joins the arcs but the arcs.
        for (const TSceneLines& run : arcs)
            for (const TVector3D& p : run.Nodes)
                EXPECT_NEAR(std::hypot(p.X - 15.0, p.Y), 5.0, 1e-9) << c.Name;
    }
}

// Contours of a line and a half circle by turns, five cuts each and at
// depths -1 and -2 by turns, each one reached by a rapid and a plunge: the
// common case of a real program, where the pen changes at every move. The
// moves as the whole path draws them come with it: the rapid in at the
// rapid plane, the plunge, the cuts, the rapid up.
struct TPathMove {
    enum TPen { Rapid, Feed, Arc } Pen;
    TVector3D From, To;
    TVector2D Centre; // arcs
    double Sweep = 0; // arcs: +pi counter-clockwise, -pi clockwise
};

std::unique_ptr<TFakeSimOperation> MixedPath(TSceneBuilder& scene, int cuts, TVector3D from,
                                             std::vector<TPathMove>& moves)
{
    auto op = std::make_unique<TFakeSimOperation>(scene, 1);
    const double zr = op->Rapid;
    const double pi = std::numbers::pi;
    TVector3D at = from;
    for (int i = 0, c = 0; i < cuts; ++c) {
        const double z = -1.0 - c % 2;
        TVector3D p{12.0 * c, 3.0 * (c % 3), z};
        TCurvaNci3d& curve = op->AddCurve({p});
        moves.push_back({TPathMove::Rapid, at, {p.X, p.Y, zr}, {}});
        moves.push_back({TPathMove::Feed, {p.X, p.Y, zr}, p, {}});
        for (int k = 0; k < 5 && i < cuts; ++k, ++i) {
            if (k % 2 == 0) {
                const TVector3D q{p.X + 1, p.Y, z};
                curve.AddVertex(TAVertice3d::CreateAt(q));
                moves.push_back({TPathMove::Feed, p, q, {}});
                p = q;
            } else {
                const int32_t kind = (k / 2 + c) % 2 ? -1 : 1;
                const TVector3D q{p.X + 2, p.Y, z};
                curve.AddVertex(TAVertice3d::CreateFull(kind, q, {p.X + 1, p.Y, z}, 0));
                moves.push_back({TPathMove::Arc, p, q, {p.X + 1, p.Y}, kind * pi});
                p = q;
            }
        }
        moves.push_back({TPathMove::Rapid, p, {p.X, p.Y, zr}, {}});
        at = {p.X, p.Y, zr};
    }
    return op;
}

double Dist(const TVector3D& a, const TVector3D& b)
{
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

// p lies on the move (within 1e-9): on the segment of a straight move; on
// the half circle of an arc, at its height, on the side it turns to.
bool OnMove(const TPathMove& m, const TVector3D& p)
{
    if (m.Pen != TPathMove::Arc)
        return Dist(m.From, p) + Dist(p, m.To) - Dist(m.From, m.To) < 1e-9;
    const double r = std::hypot(m.From.X - m.Centre.X, m.From.Y - m.Centre.Y);
    const double cross = (m.To.X - m.From.X) * (p.Y - m.From.Y) - (m.To.Y - m.From.Y) * (p.X - m.From.X);
    return std::abs(std::hypot(p.X - m.Centre.X, p.Y - m.Centre.Y) - r) < 1e-9 && p.Z == m.From.Z &&
           (m.Sweep > 0 ? -cross : cross) > -1e-9;
}

bool Same(const TVector3D& a, const TVector3D& b)
{
    return Dist(a, b) < 1e-9;
}

TEST_F(Sim2DTest, AnyOrderOfMovesMakesAFixedNumberOfSceneObjectsAndDrawsOnlyTheMoves)
{
    const TAppConfig& config = AppConfig();
    const std::pair<uint32_t, int32_t> pens[] = {{config.ToolPathG0, config.ToolPathG0LW},
                                                 {config.ToolPathG1, config.ToolPathG1LW},
                                                 {config.ToolPathG2, config.ToolPathG2LW}};
    for (const bool play : {false, true}) {
        std::vector<size_t> objects;
        for (const int cuts : {3, 30, 300}) {
            SCOPED_TRACE(testing::Message() << (play ? "play, " : "whole path, ") << cuts << " cuts");
            const TAVertice3d last = Sim.LastPosition();
            std::vector<TPathMove> moves;
            auto op = MixedPath(View.Scene, cuts, {last.EndPoint.X, last.EndPoint.Y, 5.0}, moves);
            ASSERT_TRUE(Show(*op, play));
            objects.push_back(View.Scene.Children(op->Group).size());

            // Every drawn segment lies on one move of its pen: none joins
            // two runs (a rapid's end to the next cut's start, in the feed
            // pen, say).
            std::vector<std::vector<std::pair<TVector3D, TVector3D>>> drawn(3);
            for (const TSceneLines& run : Strips(*op)) {
                int pen = -1;
                for (int k = 0; k < 3; ++k)
                    if (SamePen(run, pens[k].first, pens[k].second))
                        pen = k;
                ASSERT_GE(pen, 0);
                for (size_t j = 1; j < run.Nodes.size(); ++j) {
                    const TVector3D& a = run.Nodes[j - 1];
                    const TVector3D& b = run.Nodes[j];
                    const bool onAMove = std::any_of(moves.begin(), moves.end(), [&](const TPathMove& m) {
                        return m.Pen == pen && OnMove(m, a) && OnMove(m, b);
                    });
                    ASSERT_TRUE(onAMove) << "pen " << pen << ": " << a.X << "," << a.Y << "," << a.Z << " to " << b.X
                                         << "," << b.Y << "," << b.Z;
                    drawn[pen].push_back({a, b});
                }
            }
            // And every move is drawn: a straight move as its one segment,
            // an arc from its start to its end.
            for (const TPathMove& m : moves) {
                const auto& segments = drawn[m.Pen];
                if (m.Pen != TPathMove::Arc) {
                    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [&](const auto& s) {
                        return Same(s.first, m.From) && Same(s.second, m.To);
                    })) << "move to " << m.To.X << "," << m.To.Y << "," << m.To.Z;
                } else {
                    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                                            [&](const auto& s) { return Same(s.first, m.From); }));
                    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                                            [&](const auto& s) { return Same(s.second, m.To); }));
                }
            }
        }
        EXPECT_EQ(objects[0], 3u) << "one object a pen";
        EXPECT_EQ(objects[1], objects[0]);
        EXPECT_EQ(objects[2], objects[0]);
    }
}

TEST_F(Sim2DTest, TrueWidthBandsFollowTheMoves)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, 0}});
    Window.TrueWidthBox = true;
    Sim.SelectOperation(op.get());
    Sim.SimRapid(TAVertice3d::CreateAt({0, 0, -1}), false, -1.0);

    op->Comp = 0.0;
    Sim.SimLine(Sim.LastPosition(), TAVertice3d::CreateAt({10, 0, -1}), false);
    EXPECT_TRUE(Objects<TScenePolygon>(*op).empty()) << "no band without an offset";

    op->Comp = 1.0;
    Sim.SimLine(TAVertice3d::CreateAt({0, 0, -1}), TAVertice3d::CreateAt({10, 0, -1}), false);
    auto bands = Objects<TScenePolygon>(*op);
    ASSERT_EQ(bands.size(), 1u);
    const auto& capsule = bands[0]->Nodes;
    EXPECT_EQ(capsule[0].X, 0.0);
    EXPECT_EQ(capsule[0].Y, -1.0) << "starts right of the move";
    EXPECT_EQ(capsule[1].X, 10.0);
    double minX = 1e9, maxX = -1e9;
    for (const TVector3D& p : capsule) {
        const double along = std::clamp(p.X, 0.0, 10.0);
        EXPECT_NEAR(std::hypot(p.X - along, p.Y), 1.0, 1e-9);
        EXPECT_EQ(p.Z, -1.0);
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
    }
    EXPECT_NEAR(maxX, 11.0, 1e-6) << "round end ahead";
    EXPECT_NEAR(minX, -1.0, 1e-6) << "round end behind";

    // A quarter arc of radius 10 about the origin: a band from radius 9 to 11.
    Sim.SimArc(TAVertice3d::CreateAt({10, 0, -2}), Arc(1, {0, 10, -2}, {0, 0, -2}), false);
    bands = Objects<TScenePolygon>(*op);
    ASSERT_EQ(bands.size(), 2u);
    double minR = 1e9, maxR = 0;
    for (const TVector3D& p : bands[1]->Nodes) {
        const double r = std::hypot(p.X, p.Y);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
        const bool onArc = p.X >= -1e-9 && p.Y >= -1e-9;
        if (onArc)
            EXPECT_LE(std::abs(r - 10.0), 1.0 + 1e-9);
        else // on a round end
            EXPECT_NEAR(std::min(std::hypot(p.X - 10, p.Y), std::hypot(p.X, p.Y - 10)), 1.0, 1e-9);
    }
    EXPECT_NEAR(minR, 9.0, 1e-9);
    EXPECT_NEAR(maxR, 11.0, 1e-9);
}

TEST_F(Sim2DTest, DrillCirclesAndLaserDots)
{
    auto drill = Op(3);
    drill->Comp = 2.0;
    drill->AddCurve({{5, 5, -3}}, 81);
    Sim.SelectOperation(drill.get());
    Sim.SimDrillHole(drill->Curves[0]->Vertices[0], 1, 0, false);
    auto lines = Strips(*drill);
    ASSERT_EQ(lines.size(), 4u) << "rapid, circle, the plunge (no length), rapid up";
    EXPECT_EQ(lines[0].Nodes.front().Z, 5.0);
    EXPECT_EQ(lines[0].Nodes.back().Z, 5.0);
    for (const TVector3D& p : lines[1].Nodes) {
        EXPECT_NEAR(std::hypot(p.X - 5, p.Y - 5), 2.0, 1e-9);
        EXPECT_EQ(p.Z, -3.0);
    }
    Sim.SetTrueWidth(true);
    Sim.SimDrillHole(drill->Curves[0]->Vertices[0], 1, 1, false);
    ASSERT_EQ(Objects<TScenePolygon>(*drill).size(), 1u) << "a disc with true width";

    auto laser = Op(8);
    laser->Tool->Diameter = 0.2;
    laser->AddCurve({{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}, 79);
    laser->AddCurve({{5, 5, -1}, {6, 5, -1}}, 79);
    Sim.SelectOperation(laser.get());
    Sim.Play();
    auto dots = Objects<TScenePoints>(*laser);
    ASSERT_EQ(dots.size(), 1u) << "one dot object";
    EXPECT_EQ(dots[0]->Positions.size(), 5u);
    EXPECT_EQ(dots[0]->Positions[4].Z, 0.0);
    EXPECT_FLOAT_EQ(dots[0]->PointSize, 20.0f) << "diameter over the pixel size";
    EXPECT_EQ(SimView.LaserNode, Sim.LaserDots());
    EXPECT_TRUE(Sim.LaserDotsShown());
    EXPECT_EQ(Clock.Sleeps + Clock.Pumps, 0);
}

TEST_F(Sim2DTest, LatheMarkerOffsetsAndHomeRapid)
{
    struct TCase {
        int32_t type;
        int32_t flags;
        double dx, dy;
    } cases[] = {{0, 0, 0.4, 0.4}, {1, 0, 0.4, -0.4}, {0, kLatheGeometryVariant, 0, 0}};
    for (const TCase& c : cases) {
        auto op = Op(7);
        op->Tool->Diameter = 0.4;
        op->Tool->ToolType = c.type;
        op->Tool->LatheFlags = c.flags;
        op->AddCurve({{5, 20, 0}, {0, 20, 0}});
        Sim.SelectOperation(op.get());
        EXPECT_TRUE(Sim.LathePrepared());
        EXPECT_FALSE(Window.ZGaugeVisible);
        EXPECT_EQ(Sim.LatheDx(), c.dx) << c.type << "/" << c.flags;
        EXPECT_EQ(Sim.LatheDy(), c.dy) << c.type << "/" << c.flags;
    }
    // The first rapid of a played lathe path comes from home (z 10, x 50).
    auto op = Op(7);
    op->AddCurve({{5, 20, 0}, {0, 20, 0}});
    Sim.SelectOperation(op.get());
    Sim.Play();
    auto lines = Strips(*op);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].Nodes[0].X, 10.0);
    EXPECT_EQ(lines[0].Nodes[0].Y, 50.0);
    EXPECT_EQ(lines.back().Nodes.back().X, 10.0) << "ends at home";
    EXPECT_TRUE(Sim.Finished());
}

TEST_F(Sim2DTest, LatheMovesEchoTheLatheBlocks)
{
    // A rapid, a feed and an arc: each echoed as the lathe block the
    // program writes for it, the arc's too.
    auto op = Op(7);
    TCurvaNci3d& curve = op->AddCurve({{5, 20, 0}, {0, 20, 0}});
    curve.AddVertex(Arc(-1, {-5, 25, 0}, {-5, 20, 0}));
    Window.GCodeSim = true;
    Sim.SelectOperation(op.get());
    Sim.Play();
    EXPECT_EQ(Echo.Calls, (std::vector<std::string>{"lathe rapid 5,20", "lathe 0,20", "lathe -5,25",
                                                     "lathe rapid 10,50"}));
}

TEST_F(Sim2DTest, MachiningTimeSumsUnroundedSeconds)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, 0}});
    Sim.SelectOperation(op.get());
    struct TCase {
        int moves;
        double length;
        double feed;
        int32_t seconds;
    } cases[] = {{1, 5, 600, 0}, {2, 5, 600, 1}, {1, 5, 300, 1}, {10000, 4, 600, 4000},
                 {1, 5, 0, 0}}; // a tool without a feed rate adds no time
    for (const TCase& c : cases) {
        Sim.PrepareOperation();
        op->Tool->Feed = c.feed;
        TAVertice3d at = TAVertice3d::CreateAt({0, 0, 0});
        for (int i = 0; i < c.moves; ++i) {
            TAVertice3d next = TAVertice3d::CreateAt({at.EndPoint.X + c.length, 0, 0});
            Sim.SimLine(at, next, false);
            at = next;
        }
        EXPECT_EQ(Sim.GetTotalTime(), c.seconds) << c.moves << " x " << c.length << " at " << c.feed;
    }
}

TEST_F(Sim2DTest, SpeedTableAndPacing)
{
    const uint32_t delays[] = {500, 250, 125, 60, 30, 15, 7, 3, 1};
    for (int i = 1; i <= 9; ++i) {
        Sim.SetSpeed(i);
        EXPECT_EQ(Sim.Delay(), delays[i - 1]) << i;
    }
    Sim.SetSpeed(0);
    Sim.SetSpeed(10);
    EXPECT_EQ(Sim.Delay(), 1u);
    EXPECT_EQ(Sim.Speed(), 9);

    auto op = Op(1);
    TCurvaNci3d& curve = op->AddCurve({{0, 0, -1}});
    for (int i = 1; i < 25; ++i)
        curve.AddVertex(TAVertice3d::CreateAt({double(i), 0, -1}));
    Sim.SelectOperation(op.get());
    Sim.Play();
    EXPECT_EQ(Clock.Sleeps, 0) << "speed 9 never sleeps";
    EXPECT_EQ(Clock.Pumps, 3) << "vertices 0, 10 and 20";

    Sim.SetSpeed(8);
    Sim.Rewind();
    Clock = {};
    Sim.Play();
    EXPECT_EQ(Clock.Sleeps, 25);
    EXPECT_EQ(Clock.Now, 75u);
    EXPECT_EQ(Clock.Pumps, 25);
}

// The window paints only when asked: every pump of a play lets a repaint
// through that was asked for after the moves before it were drawn.
TEST_F(Sim2DTest, EveryPumpOfAPlayFollowsARepaintRequest)
{
    auto op = Op(1);
    TCurvaNci3d& curve = op->AddCurve({{0, 0, -1}});
    for (int i = 1; i < 25; ++i)
        curve.AddVertex(TAVertice3d::CreateAt({double(i), 0, -1}));
    for (const int speed : {9, 5}) {
        Sim.SetSpeed(speed);
        Sim.SelectOperation(op.get());
        Sim.Rewind();
        Clock = {};
        SimView.Repaints = 0;
        std::vector<int> askedAtPump;
        Clock.OnPump = [&] { askedAtPump.push_back(SimView.Repaints); };
        Sim.Play();
        ASSERT_FALSE(askedAtPump.empty()) << speed;
        for (size_t i = 0; i < askedAtPump.size(); ++i)
            EXPECT_EQ(askedAtPump[i], static_cast<int>(i) + 1) << "speed " << speed << ", pump " << i;
    }
}

// Laser dots taken off the view in the middle of a simulation (the redraw
// does that) stay off: what is drawn afterwards holds only the dots still
// to come.
TEST_F(Sim2DTest, ClearedLaserDotsDoNotComeBack)
{
    auto laser = Op(8);
    laser->Tool->Diameter = 0.2;
    laser->AddCurve({{0, 0, -1}, {1, 0, -1}, {2, 0, -1}}, 79);
    laser->AddCurve({{5, 5, -1}, {6, 5, -1}}, 79);
    Sim.SelectOperation(laser.get());
    while (Sim.CurveIndex() == 0 && !Sim.Finished())
        Sim.StepMove();
    ASSERT_EQ(Objects<TScenePoints>(*laser).size(), 1u) << "the first curve's dots";
    Sim.ClearPath();
    EXPECT_TRUE(View.Scene.Children(laser->Group).empty());
    EXPECT_FALSE(Sim.LaserDotsShown());
    for (int step = 0; step < 10 && !Sim.Finished(); ++step)
        Sim.StepMove();
    const auto dots = Objects<TScenePoints>(*laser);
    ASSERT_EQ(dots.size(), 1u);
    ASSERT_FALSE(dots[0]->Positions.empty());
    for (const TVector3D& p : dots[0]->Positions)
        EXPECT_EQ(p.Y, 5.0) << "a dot of the first curve came back at " << p.X;
    EXPECT_TRUE(Sim.LaserDotsShown());
}

TEST_F(Sim2DTest, StopResumesAtTheNextVertexAndTheEndBlocksUntilRewind)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}});
    Window.GCodeSim = true;
    Sim.SelectOperation(op.get());
    Sim.SetSpeed(8);
    int moves = 0;
    Clock.OnPump = [&] {
        if (++moves == 3) {
            Sim.Stop();
            // The window's buttons are off meanwhile; refused all the same.
            Sim.Play();
            Sim.StepMove();
            Sim.Rewind();
        }
    };
    Sim.Play();
    EXPECT_EQ(Sim.VertexIndex(), 3);
    EXPECT_FALSE(Sim.Finished());
    EXPECT_EQ(Window.ButtonsRestored, 1);
    EXPECT_EQ(SimView.InfoText, "");
    Clock.OnPump = nullptr;
    Sim.Play();
    EXPECT_TRUE(Sim.Finished());
    EXPECT_EQ(EchoCount("feed "), 4u) << "each line vertex once";
    EXPECT_EQ(Echo.Calls[4], "feed 2,0,-1");
    EXPECT_EQ(Echo.Calls[5], "feed 3,0,-1") << "goes on with the next vertex";
    EXPECT_EQ(SimView.InfoText.rfind(LangText("754"), 0), 0u);
    EXPECT_EQ(Sim.GetTotalTime(), 0) << "the end resets the time";

    const size_t calls = Echo.Calls.size();
    const size_t objects = View.Scene.Children(op->Group).size();
    Sim.Play();
    Sim.StepMove();
    EXPECT_EQ(Echo.Calls.size(), calls);
    EXPECT_EQ(View.Scene.Children(op->Group).size(), objects);

    Sim.Rewind();
    EXPECT_TRUE(View.Scene.Children(op->Group).empty());
    EXPECT_EQ(Window.Status, LangText("717") + "0/5");
    Sim.StepMove();
    EXPECT_GT(Echo.Calls.size(), calls);
}

TEST_F(Sim2DTest, StepsAtCurveStartsAndEnds)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, -1}, {5, 0, -1}});
    Sim.SelectOperation(op.get());
    Sim.StepMove();
    EXPECT_EQ(Sim.VertexIndex(), 0) << "the approach and the plunge";
    Sim.StepMove();
    EXPECT_EQ(Sim.VertexIndex(), 1) << "the plunge again, then on";
    Sim.StepMove();
    EXPECT_TRUE(Sim.Finished());

    auto lathe = Op(7);
    lathe->AddCurve({{5, 20, 0}, {0, 20, 0}});
    Sim.SelectOperation(lathe.get());
    Sim.StepMove(); // home rapid to the first vertex, and on
    EXPECT_EQ(Sim.VertexIndex(), 1);
    Sim.StepMove(); // the last vertex
    EXPECT_FALSE(Sim.Finished());
    Sim.StepMove(); // home
    EXPECT_TRUE(Sim.Finished());
    EXPECT_EQ(Sim.LastPosition().EndPoint.X, 10.0);
}

// A play echoes the cycle's closing after the last hole (which it does not
// drill again); steps end with the last hole.
TEST_F(Sim2DTest, PlayEchoesTheCycleClosingStepsEndWithTheLastHole)
{
    auto op = Op(3);
    op->AddCurve({{0, 0, -2}, {10, 0, -2}, {20, 0, -2}}, 81);
    Window.GCodeSim = true;
    Sim.SelectOperation(op.get());
    Sim.Play();
    EXPECT_EQ(Echo.Calls, (std::vector<std::string>{"cycle 1 phase 0 0", "cycle 1 phase 1 10", "cycle 1 phase 1 20",
                                                     "cycle 1 phase 2 20"}));
    Echo.Calls.clear();
    Sim.Rewind();
    for (int i = 0; i < 10 && !Sim.Finished(); ++i)
        Sim.StepMove();
    EXPECT_EQ(Echo.Calls, (std::vector<std::string>{"cycle 1 phase 0 0", "cycle 1 phase 1 10", "cycle 1 phase 1 20"}));
}

// Three holes 7 mm deep under the rapid plane (their R) at the feed of
// 600 a minute: 2.1 s of feed, whatever road plays them; the rapids (2000
// a minute) across to each hole from the start at the origin and up out
// of it, with the way up to the retract height (20) and back down to the
// first hole, and up to it at the end, when retract is on.
TEST_F(Sim2DTest, HolesAreTimedAtTheFeedInEveryPlay)
{
    struct TCase {
        bool Retract;
        double RapidLength;
    };
    const TCase cases[] = {{false, 3 * 10 + 3 * 7}, {true, 18 + 10 + 18 + 3 * 7 + 2 * 10 + 18}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Retract ? "retract" : "no retract");
        auto op = Op(3);
        op->Comp = 3;
        op->Rapid = 2;
        op->Retract = c.Retract;
        op->AddCurve({{10, 0, -5}, {20, 0, -5}, {30, 0, -5}}, 81);
        const double feed = 21.0 / 600 * 60, rapid = c.RapidLength / 2000 * 60;
        for (const char* road : {"step", "play", "solid run", "whole path"}) {
            SCOPED_TRACE(road);
            Window.SolidSim = std::string(road) == "solid run";
            TSimulatore2D sim; // a fresh start at the origin
            sim.SetWindow(&Window);
            sim.SetView(&SimView);
            sim.SetClock(&Clock);
            sim.SelectOperation(op.get());
            SimView.InfoText.clear();
            if (std::string(road) == "step") {
                for (int i = 0; i < 10 && !sim.Finished(); ++i)
                    sim.StepMove();
                EXPECT_NEAR(sim.FeedSeconds(), feed, 1e-9);
                EXPECT_NEAR(sim.RapidSeconds(), rapid, 1e-9);
            } else if (std::string(road) == "play") {
                sim.Play();
            } else if (std::string(road) == "solid run") {
                sim.RunSolid();
            } else {
                sim.ShowWholePath(op.get(), true);
                EXPECT_NEAR(sim.FeedSeconds(), feed, 1e-9);
                EXPECT_NEAR(sim.RapidSeconds(), rapid, 1e-9);
                continue; // the whole path shows no time
            }
            ASSERT_TRUE(sim.Finished());
            EXPECT_EQ(SimView.InfoText, LangText(LangKeys::String::SimMachiningTime) +
                                            SecondsToHMS(int32_t(std::lround(feed + rapid))));
        }
        Window.SolidSim = false;
    }
}

TEST_F(Sim2DTest, EchoMemoAfterRewindShowsTheLastSixLines)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, -1}, {1, 0, -1}});
    Window.GCodeSim = true;
    Sim.SelectOperation(op.get());
    Sim.Rewind();
    Sim.EchoGCode("G1 X1");
    Sim.EchoGCode("G1 X2");
    EXPECT_EQ(Window.Memo, (std::vector<std::string>{".....", ".....", ".....", ".....", "G1 X1", "G1 X2"}));
    EXPECT_EQ(Window.Selected, 5);
    Sim.EchoGCode("");
    EXPECT_EQ(Window.Memo.back(), "G1 X2") << "empty lines are not echoed";
}

TEST_F(Sim2DTest, ExtentsTakeTheArcBox)
{
    auto op = Op(1);
    const double c = 10.0 * std::cos(std::numbers::pi / 4.0);
    op->AddCurve({{c, c, -1}})
        .AddVertex(Arc(1, {-c, c, -1}, {0, 0, -1}));
    Sim.SelectOperation(op.get());
    Sim.ComputePathBounds();
    EXPECT_NEAR(Sim.Bounds().MaxY, 10.0, 1e-5) << "the arc passes the +Y extreme";
    EXPECT_NEAR(Sim.Bounds().MinY, c, 1e-5);
    EXPECT_NEAR(Sim.Bounds().MaxZ, 0.0, 1e-6) << "at least the top of stock";
    EXPECT_TRUE(Sim.Bounds().Computed);
}

TEST_F(Sim2DTest, ZGaugeOnNewHeightsLowestKept)
{
    Window.Ruler = {2.0, 10.0, 100.0};
    auto op = Op(1);
    op->AddCurve({{0, 0, 0}});
    Sim.SelectOperation(op.get());
    Sim.UpdateZGauge(false, -2.0);
    Sim.UpdateZGauge(false, -2.0);
    ASSERT_EQ(Window.ZTexts.size(), 1u) << "the same height changes nothing";
    ASSERT_EQ(Window.ActiveZ.size(), 1u);
    EXPECT_EQ(Window.ActiveZ[0].second, 96); // -2 x 2 x 10 / 10 + 100
    ASSERT_EQ(Window.LowestFeed.size(), 1u);
    EXPECT_EQ(Window.LowestFeed[0].first, 95);

    Sim.SelectOperation(op.get()); // a new preparation
    Sim.UpdateZGauge(false, -1.0);
    EXPECT_EQ(Window.ZTexts.size(), 2u);
    EXPECT_EQ(Window.LowestFeed.size(), 1u) << "-1 is not below the -2 of before";
    EXPECT_EQ(Sim.LowestFeedZ(), -2.0);
    Sim.UpdateZGauge(true, 3.0);
    EXPECT_TRUE(Window.LowestRapid.empty()) << "the lowest heights start at 0";
}

TEST_F(Sim2DTest, WholePathToggleAndHide)
{
    auto a = Op(1);
    a->AddCurve({{0, 0, -1}, {10, 0, -1}, {10, 10, -1}});
    auto b = Op(1);
    b->AddCurve({{0, 0, -1}, {5, 5, -1}});
    b->Off = true;
    auto empty = Op(1);
    empty->AddCurve({{3, 3, -1}}); // fewer than two vertices: nothing

    Sim.ShowWholePath(a.get(), false);
    EXPECT_TRUE(a->ShownFlag);
    const auto strips = Strips(*a);
    ASSERT_EQ(strips.size(), 3u) << "rapid in, the feed strip, rapid up";
    EXPECT_EQ(strips[1].Nodes.size(), 4u);
    // At the feed of 600 a minute: the plunge of 6 from the rapid plane and
    // the two sides of 10, 2.6 s; the rapids at 2000 a minute add 0.18 s.
    EXPECT_EQ(Sim.GetTotalTime(), std::lround((6.0 + 20.0) / 600 * 60 + 6.0 / 2000 * 60));
    Sim.ShowWholePath(a.get(), false);
    EXPECT_FALSE(a->ShownFlag);
    EXPECT_TRUE(View.Scene.Children(a->Group).empty()) << "twice without force hides";
    Sim.ShowWholePath(empty.get(), true);
    EXPECT_TRUE(View.Scene.Children(empty->Group).empty());

    std::vector<TSimOperation*> ops{a.get(), b.get()};
    bool toggle = true;
    ToggleToolpaths(ops, toggle, Sim); // removes all
    EXPECT_TRUE(View.Scene.Children(a->Group).empty());
    EXPECT_FALSE(toggle);
    ToggleToolpaths(ops, toggle, Sim); // draws all but the switched-off one
    EXPECT_FALSE(View.Scene.Children(a->Group).empty());
    EXPECT_TRUE(View.Scene.Children(b->Group).empty());
    ToggleToolpaths(ops, toggle, Sim);
    EXPECT_TRUE(View.Scene.Children(a->Group).empty());
    EXPECT_TRUE(View.Scene.Children(b->Group).empty());
    ToggleToolpaths(ops, toggle, Sim);
    EXPECT_TRUE(View.Scene.Children(b->Group).empty());

    HideToolpaths(ops, SimView);
    EXPECT_TRUE(View.Scene.Children(a->Group).empty());
    EXPECT_FALSE(a->ShownFlag);
}

TEST_F(Sim2DTest, OperationHeldWeakly)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, -1}, {1, 0, -1}, {2, 0, -1}});
    Sim.SelectOperation(op.get());
    Sim.SetSpeed(8);
    Clock.OnPump = [&] { op.reset(); }; // deleted from inside the play
    Sim.Play();
    EXPECT_EQ(Sim.CurrentOperation(), nullptr);
    EXPECT_FALSE(Sim.Running());
    Clock.OnPump = nullptr;
    Sim.Play();
    Sim.StepMove();
    Sim.Rewind();
    Sim.ClearPath();
    Sim.PrepareOperation();
    EXPECT_EQ(Sim.CurrentOperation(), nullptr);
}

TEST_F(Sim2DTest, HidingTheWindowStopsAPlay)
{
    auto op = Op(1);
    op->AddCurve({{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}});
    Window.ShowTool = true;
    Sim.SelectOperation(op.get());
    const TSceneNodeId tool = ToolSceneObjects().Solid(*op->Tool);
    ASSERT_NE(tool, NoSceneNode);
    EXPECT_TRUE(View.Scene.Node(tool)->Visible);
    Sim.SetSpeed(8);
    Clock.OnPump = [&] { Sim.Finish(); };
    Sim.Play();
    EXPECT_FALSE(Sim.Running());
    EXPECT_FALSE(Sim.Finished());
    EXPECT_EQ(View.Scene.Node(tool), nullptr) << "the tool solid goes with the window";
    EXPECT_EQ(Clock.Pumps, 1);
}

TEST_F(Sim2DTest, MachineMarker)
{
    View.Projection.Scale = 1.0;
    Sim.ShowMachineMarker();
    EXPECT_TRUE(Sim.OperationPrepared());
    const TSceneNodeId marker = ToolSceneObjects().Marker(Sim.MarkerTool());
    ASSERT_NE(marker, NoSceneNode);
    Sim.MoveMarker(5, 6, 7);
    EXPECT_EQ(View.Scene.As<TSceneLines>(marker)->Nodes[2].X, 5.0);
    Sim.HideMachineMarker();
    EXPECT_FALSE(Sim.OperationPrepared());
    EXPECT_EQ(View.Scene.Node(marker), nullptr);
}

} // namespace

namespace {

// An operation both the simulator and the writer read, as the operation
// classes are.
class TWriterSimOperation final : public kbtest::TFakeSimOperation, public TWriterOperation {
public:
    using TFakeSimOperation::TFakeSimOperation;
    const TDatiUtBase* ToolData() const override { return Tool.get(); }
    double ZRapid() const override { return Rapid; }
    double ZTop() const override { return Top; }
    double ZDepth() const override { return -1.0; }
    double ZStep() const override { return 1.0; }
    double StockXY() const override { return 0.0; }
    bool RetractOn() const override { return Retract; }
    double RetractZ() const override { return RetractHeight; }
    std::string Comment() const override { return {}; }
    int32_t ToolpathCount() const override { return static_cast<int32_t>(Curves.size()); }
    const TCurvaNci3d& Toolpath(int32_t i) const override { return *Curves[static_cast<size_t>(i)]; }
};

// The echo of a played contour through a writer of the default ISO post.
TEST_F(Sim2DTest, EchoThroughTheWriterShowsItsBlocks)
{
    TScriveGCode writer = kbtest::LoadedWriter("");
    writer.ResetOutputState();
    writer.ResetModal();
    TWriterSimEcho echo(writer);
    Sim.SetEcho(&echo);
    auto op = std::make_unique<TWriterSimOperation>(View.Scene, 1);
    op->Tool->Feed = 100;
    op->Tool->PlungeFeed = 50;
    op->AddCurve({{0, 0, -1}, {10, 0, -1}});
    Window.GCodeSim = true;
    Sim.SelectOperation(op.get());
    Sim.Rewind();
    Sim.Play();
    ASSERT_EQ(Window.Memo.size(), 6u);
    EXPECT_EQ(Window.Memo[1], "G0 X0.000 Y0.000");
    EXPECT_EQ(Window.Memo[2], "G0 Z5.000");
    EXPECT_EQ(Window.Memo.back(), "G0 Z5.000") << "up to the rapid plane after the curve";
    EXPECT_EQ(Window.Memo[4].rfind("G1 X10.000 Y0.000 Z-1.000", 0), 0u);
}

} // namespace

#include "cam/ops/OpManager.h"
#include "nc/sim/OperationSim.h"

namespace {

std::unique_ptr<TOpManagerField> ListedOperation(double x)
{
    auto op = std::make_unique<TOpManagerField>(1);
    auto curve = std::make_unique<TCurvaNci3d>();
    curve->AddVertex(TAVertice3d::CreateAt({x, 0, -1}));
    curve->AddVertex(TAVertice3d::CreateAt({x + 10, 0, -1}));
    op->Toolpaths.push_back(std::move(curve));
    op->Parameters->ZRapid = 5;
    return op;
}

// The manager's operations: read through their readers, let go when freed.
TEST_F(Sim2DTest, ManagerOperationsToggleHideAndGo)
{
    TOpManager manager;
    TOpManagerField& a = *manager.AddOperation(ListedOperation(0));
    TOpManagerField& b = *manager.AddOperation(ListedOperation(20));
    b.SwitchedOff = 1;

    ToggleToolpaths(manager, Sim); // the first press removes every path
    EXPECT_EQ(manager.ShowToggle, 0);
    EXPECT_TRUE(View.Scene.Children(a.DisplayGroup).empty());
    ToggleToolpaths(manager, Sim);
    EXPECT_EQ(a.Shown, 1);
    EXPECT_FALSE(View.Scene.Children(a.DisplayGroup).empty());
    EXPECT_TRUE(View.Scene.Children(b.DisplayGroup).empty()) << "switched off: never drawn";
    HideToolpaths(manager, SimView);
    EXPECT_TRUE(View.Scene.Children(a.DisplayGroup).empty());
    EXPECT_EQ(a.Shown, 0);

    Sim.SelectOperation(&SimOperation(a));
    EXPECT_EQ(Sim.TotalMoves(), 2);
    manager.DeleteAll();
    EXPECT_EQ(Sim.CurrentOperation(), nullptr) << "clearing the list clears the simulator";
    Sim.Play();
    Sim.Rewind();
}

} // namespace
