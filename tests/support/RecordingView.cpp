/*
 * Implements the drawing fakes. The scene keeps every node in a map keyed by ids that only grow,
 * so walking the map gives nodes in creation order. Add refuses a parent that is missing or is not
 * a group. A lines object keeps its run boundaries and a scene-wide stamp for each run, so RunsIn
 * can return the runs of several objects in the order they were started. The canvas and the
 * read-out turn each call into one text line through Num and Pt, and the projection is a plain
 * scale-and-offset mapping.
 */
#include "tests/support/RecordingView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kbtest {

namespace {

// Writes the shortest text that reads back as the same double, e.g. 3.0 gives "3" and 1.5 gives
// "1.5"; 64 bytes are enough for any double in general format.
std::string Num(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general);
    return std::string(buffer, result.ptr);
}

std::string Pt(double x, double y)
{
    return Num(x) + "," + Num(y);
}

// std::nearbyint follows the current rounding mode, by default to nearest with ties to even, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

// --- TRecordingScene ----------------------------------------------------------

TRecordingScene::TRecordingScene()
{
    // The root is made first and gets id 1 because m_NextId starts at 1. Each fixed group then
    // becomes its child, and Objects maps to the root itself.
    const TSceneNodeId root = Add(NoSceneNode, TKind::Group, std::monostate{}, "Root");
    for (TSceneGroup g : {TSceneGroup::Entity, TSceneGroup::Selection, TSceneGroup::Stl, TSceneGroup::Chain,
                          TSceneGroup::ChainArrow, TSceneGroup::Axes, TSceneGroup::Grid, TSceneGroup::Stock})
        m_Groups[g] = Add(root, TKind::Group, std::monostate{});
    m_Groups[TSceneGroup::Objects] = root;
}

TSceneNodeId TRecordingScene::Add(TSceneNodeId parent, TKind kind, decltype(TNode::Data) data, std::string name)
{
    if (parent != NoSceneNode) {
        const TNode* p = Node(parent);
        if (!p || p->Kind != TKind::Group)
            return NoSceneNode;
    }
    // Ids are never reused, even after RemoveNode, so a removed id stays unknown to Node.
    const TSceneNodeId id = m_NextId++;
    // A new node starts visible and not an overlay, with no run starts and no run stamps.
    m_Nodes[id] = TNode{kind, parent, std::move(name), true, std::move(data), false, {}, {}};
    return id;
}

TSceneNodeId TRecordingScene::Group(TSceneGroup group) const
{
    return m_Groups.at(group);
}

TSceneNodeId TRecordingScene::CreateGroup(TSceneNodeId parent, const std::string& name)
{
    return Add(parent, TKind::Group, std::monostate{}, name);
}

TSceneNodeId TRecordingScene::CreateOverlayGroup(TSceneNodeId parent, const std::string& name)
{
    const TSceneNodeId id = CreateGroup(parent, name);
    if (id != NoSceneNode)
        m_Nodes[id].Overlay = true;
    return id;
}

TSceneNodeId TRecordingScene::AddLines(TSceneNodeId group, const TSceneLines& lines)
{
    const TSceneNodeId id = Add(group, TKind::Lines, lines);
    // The first run of a new lines object takes its place in the scene-wide run order here;
    // AppendLinesRun stamps each later run.
    if (id != NoSceneNode)
        m_Nodes[id].RunOrder.push_back(m_NextRun++);
    return id;
}

TSceneNodeId TRecordingScene::AddPoints(TSceneNodeId group, const TScenePoints& points)
{
    return Add(group, TKind::Points, points);
}

TSceneNodeId TRecordingScene::AddPolygon(TSceneNodeId group, const TScenePolygon& polygon)
{
    return Add(group, TKind::Polygon, polygon);
}

TSceneNodeId TRecordingScene::AddPlane(TSceneNodeId group, const TScenePlane& plane)
{
    return Add(group, TKind::Plane, plane);
}

TSceneNodeId TRecordingScene::AddMesh(TSceneNodeId group, const TSceneMesh& mesh)
{
    return Add(group, TKind::Mesh, mesh);
}

TSceneNodeId TRecordingScene::AddSolid(TSceneNodeId group, const TSceneSolid& solid)
{
    return Add(group, TKind::Solid, solid);
}

void TRecordingScene::UpdateLines(TSceneNodeId node, const TSceneLines& lines)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end() && it->second.Kind == TKind::Lines) {
        it->second.Data = lines;
        // New lines collapse the object to a single run. resize(1) keeps the first run's original
        // stamp, so the object still sorts where it was first added.
        it->second.RunStarts.clear();
        it->second.RunOrder.resize(1);
    }
}

void TRecordingScene::UpdateSolid(TSceneNodeId node, const TSceneSolid& solid)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end() && it->second.Kind == TKind::Solid)
        it->second.Data = solid;
}

void TRecordingScene::UpdatePlane(TSceneNodeId node, const TScenePlane& plane)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end() && it->second.Kind == TKind::Plane)
        it->second.Data = plane;
}

void TRecordingScene::AppendLines(TSceneNodeId node, const std::vector<TVector3D>& nodes)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end() && it->second.Kind == TKind::Lines) {
        auto& lines = std::get<TSceneLines>(it->second.Data);
        // The nodes extend the last run without starting a new one, so RunStarts and RunOrder stay
        // as they are.
        lines.Nodes.insert(lines.Nodes.end(), nodes.begin(), nodes.end());
    }
}

void TRecordingScene::AppendLinesRun(TSceneNodeId node, const std::vector<TVector3D>& nodes)
{
    auto it = m_Nodes.find(node);
    // An empty run is ignored: it neither starts a run nor uses up a stamp.
    if (it != m_Nodes.end() && it->second.Kind == TKind::Lines && !nodes.empty()) {
        auto& lines = std::get<TSceneLines>(it->second.Data);
        // The new run begins at the current node count, e.g. after 3 nodes it starts at index 3.
        it->second.RunStarts.push_back(lines.Nodes.size());
        it->second.RunOrder.push_back(m_NextRun++);
        lines.Nodes.insert(lines.Nodes.end(), nodes.begin(), nodes.end());
    }
}

std::vector<std::vector<TVector3D>> TRecordingScene::Runs(TSceneNodeId id) const
{
    std::vector<std::vector<TVector3D>> runs;
    const TNode* n = Node(id);
    const TSceneLines* lines = As<TSceneLines>(id);
    if (!lines)
        return runs;
    // Each run start closes the run before it: with 5 nodes and RunStarts {2}, the runs are nodes
    // 0-1 and 2-4. The last run always reaches the end, so a lines object yields at least one run,
    // even when it has no nodes.
    size_t first = 0;
    for (size_t end : n->RunStarts) {
        runs.emplace_back(lines->Nodes.begin() + first, lines->Nodes.begin() + end);
        first = end;
    }
    runs.emplace_back(lines->Nodes.begin() + first, lines->Nodes.end());
    return runs;
}

std::vector<TRecordingScene::TRun> TRecordingScene::RunsIn(TSceneNodeId group) const
{
    std::vector<std::pair<uint64_t, TRun>> ordered;
    for (TSceneNodeId id : Children(group)) {
        const TNode& n = *Node(id);
        std::vector<std::vector<TVector3D>> runs = Runs(id);
        // Runs are paired with their stamps by position; the bound on RunOrder keeps the index
        // inside both vectors.
        for (size_t i = 0; i < runs.size() && i < n.RunOrder.size(); ++i)
            ordered.push_back({n.RunOrder[i], TRun{id, std::move(runs[i])}});
    }
    // Sorting by stamp interleaves the runs of different objects by when each began, not by
    // object.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TRun> result;
    for (auto& [order, run] : ordered)
        result.push_back(std::move(run));
    return result;
}

void TRecordingScene::MoveMesh(TSceneNodeId node, const TVector3D& position)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end() && it->second.Kind == TKind::Mesh)
        std::get<TSceneMesh>(it->second.Data).Position = position;
}

void TRecordingScene::SetNodeVisible(TSceneNodeId node, bool visible)
{
    auto it = m_Nodes.find(node);
    if (it != m_Nodes.end())
        it->second.Visible = visible;
}

void TRecordingScene::RemoveNode(TSceneNodeId node)
{
    if (!Node(node))
        return;
    // Children go first, depth first, so removing a group drops its whole subtree. Children
    // returns a copy, so no map iteration is in progress while entries are erased.
    ClearGroup(node);
    m_Nodes.erase(node);
}

void TRecordingScene::ClearGroup(TSceneNodeId group)
{
    for (TSceneNodeId child : Children(group))
        RemoveNode(child);
}

const TRecordingScene::TNode* TRecordingScene::Node(TSceneNodeId id) const
{
    auto it = m_Nodes.find(id);
    return it == m_Nodes.end() ? nullptr : &it->second;
}

std::vector<TSceneNodeId> TRecordingScene::Children(TSceneNodeId group) const
{
    std::vector<TSceneNodeId> children;
    // Every node is scanned; the map is ordered by id, so children come out in creation order.
    for (const auto& [id, node] : m_Nodes)
        if (node.Parent == group)
            children.push_back(id);
    return children;
}

// --- TRecordingCanvas ---------------------------------------------------------

void TRecordingCanvas::SetPenColor(uint32_t color)
{
    Calls.push_back("pen color " + std::to_string(color));
}

void TRecordingCanvas::SetPenWidth(int32_t width)
{
    Calls.push_back("pen width " + std::to_string(width));
}

void TRecordingCanvas::SetPenStyle(TPenStyle style)
{
    // The style is logged as its integer value.
    Calls.push_back("pen style " + std::to_string(static_cast<int>(style)));
}

void TRecordingCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Calls.push_back("line " + Pt(x1, y1) + "-" + Pt(x2, y2));
}

void TRecordingCanvas::Polyline(const std::vector<TIntPoint>& points)
{
    std::string call = "polyline";
    for (const TIntPoint& p : points)
        call += " " + Pt(p.X, p.Y);
    Calls.push_back(call);
}

void TRecordingCanvas::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Calls.push_back("frame " + Pt(left, top) + "-" + Pt(right, bottom));
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, const std::string& text)
{
    Calls.push_back("text " + Pt(x, y) + " " + text);
}

// --- TLinearProjection --------------------------------------------------------

TIntPoint TLinearProjection::PointToScreen(const TPoint2D& p) const
{
    // World Y is subtracted from OriginY because screen Y grows downward: with Scale 2 and origin
    // (10, 100), the point (3, 4) maps to (16, 92).
    return TIntPoint{RoundHalfEven(p.X * Scale + OriginX), RoundHalfEven(OriginY - p.Y * Scale)};
}

TIntPoint TLinearProjection::Point3DToScreen(const TPoint3D& p) const
{
    // The Z coordinate is dropped, and the point goes through the 2D mapping.
    return PointToScreen(TPoint2D{p.X, p.Y, 1.0});
}

std::optional<TPoint3D> TLinearProjection::ScreenToWorld(int32_t x, int32_t y) const
{
    // This is the inverse of PointToScreen without rounding, always at Z 0, and it never returns
    // an empty result.
    return TPoint3D{(x - OriginX) / Scale, (OriginY - y) / Scale, 0.0, 1.0};
}

// --- TRecordingReadout --------------------------------------------------------

void TRecordingReadout::ShowLineInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    Calls.push_back("line " + Pt(p1.X, p1.Y) + " " + Pt(p2.X, p2.Y));
}

void TRecordingReadout::ShowFrameInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    Calls.push_back("frame " + Pt(p1.X, p1.Y) + " " + Pt(p2.X, p2.Y));
}

void TRecordingReadout::ShowCircleInfo(const TPoint2D& p1, const TPoint2D& p2, double value)
{
    Calls.push_back("circle " + Pt(p1.X, p1.Y) + " " + Pt(p2.X, p2.Y) + " " + Num(value));
}

void TRecordingReadout::ShowArcInfo(double x, double y, double r, double a1, double a2)
{
    // The centre and the two angles are each printed as comma pairs, with the radius between them.
    Calls.push_back("arc " + Pt(x, y) + " " + Num(r) + " " + Pt(a1, a2));
}

void TRecordingReadout::ShowSizeInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    Calls.push_back("size " + Pt(p1.X, p1.Y) + " " + Pt(p2.X, p2.Y));
}

void TRecordingReadout::ShowVertexCounts(int32_t n1, int32_t n2)
{
    Calls.push_back("vertices " + std::to_string(n1) + " " + std::to_string(n2));
}

// --- TRecordingViewServices -----------------------------------------------------------

TRecordingViewServices::TRecordingViewServices() : m_Scope(TViewServices{&Scene, &Projection, &Readout, &Commands}) {}

} // namespace kbtest
