// Vertices written by the builder's copier threads make the scene the same
// calls make without them: two builders take one long script of adds (of
// shared vertex blocks, of plain lines written aside, of objects that fill
// their chunks), removals that compact a chunk, updates in place and
// hidings, one plainly and one with its vertices deferred; every chunk
// ends the same, and every live object holds the nodes the script gave it.

#include "cad/scene/OsgSceneBuilder.h"

#include <osg/Geometry>
#include <osg/Group>
#include <osg/PrimitiveSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace deferred_vertices_test {

namespace {

using TVertices = TSceneVertexArray;

struct TRig {
    TRig()
    {
        Entity = Builder.RegisterGroup(TSceneGroup::Entity, EntityNode.get());
        Selection = Builder.RegisterGroup(TSceneGroup::Selection, SelectionNode.get());
    }
    osg::ref_ptr<osg::Group> EntityNode = new osg::Group;
    osg::ref_ptr<osg::Group> SelectionNode = new osg::Group;
    TOsgSceneBuilder Builder;
    TSceneNodeId Entity = NoSceneNode;
    TSceneNodeId Selection = NoSceneNode;
};

TSceneLines Pen(int which)
{
    TSceneLines pen;
    pen.Color = which == 0 ? TSceneColor{1, 0, 0, 1} : TSceneColor{0, 0, 1, 1};
    pen.LineWidth = which == 0 ? 1.0f : 2.0f;
    return pen;
}

// The nodes of count vertices from first on.
std::vector<osg::Vec3> Nodes(const TVertices& vertices, uint32_t first, uint32_t count)
{
    std::vector<osg::Vec3> nodes;
    for (uint32_t i = first; i < first + count; ++i)
        nodes.emplace_back(vertices[i].X, vertices[i].Y, vertices[i].Z);
    return nodes;
}

// What a chunk draws: its vertices, its runs or indices, its box.
struct TChunkContent {
    std::vector<osg::Vec3> Vertices;
    std::vector<GLint> Firsts;
    std::vector<GLsizei> Counts;
    std::vector<GLuint> Indices;
    osg::BoundingBox Box;
};

std::vector<TChunkContent> Contents(const TOsgSceneBuilder& builder, TSceneGroup group)
{
    std::vector<TChunkContent> contents;
    for (const osg::Geometry* chunk : builder.Chunks(group)) {
        TChunkContent c;
        const auto& vertices = *dynamic_cast<const osg::Vec3Array*>(chunk->getVertexArray());
        c.Vertices.assign(vertices.begin(), vertices.end());
        if (const auto* runs = dynamic_cast<const osg::MultiDrawArrays*>(chunk->getPrimitiveSet(0))) {
            c.Firsts = runs->getFirsts();
            c.Counts = runs->getCounts();
        } else if (const auto* indices = dynamic_cast<const osg::DrawElementsUInt*>(chunk->getPrimitiveSet(0))) {
            c.Indices.assign(indices->begin(), indices->end());
        }
        c.Box = chunk->getBoundingBox();
        contents.push_back(std::move(c));
    }
    return contents;
}

} // namespace

TEST(DeferredVertices, MakeTheSceneOfVerticesWrittenAtOnce)
{
    TRig plain;
    TRig deferred;
    deferred.Builder.BeginDeferredVertices(3);
    // Pairs nest: the inner end writes nothing yet.
    deferred.Builder.BeginDeferredVertices(2);

    std::mt19937 random(7);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto coordinate = [&] { return static_cast<float>(uniform(-100000, 100000)) / 100.0f; };
    const auto block = [&](uint32_t count) {
        auto vertices = std::make_shared<TVertices>();
        for (uint32_t i = 0; i < count; ++i)
            vertices->push_back(TSceneVertex{coordinate(), coordinate(), 0.0f});
        return vertices;
    };
    // The nodes each live id holds, as the script gave them.
    std::map<TSceneNodeId, std::vector<osg::Vec3>> expected;
    std::map<TSceneNodeId, int> penOf;
    std::vector<TSceneNodeId> ids;

    const auto addShared = [&](const std::shared_ptr<TVertices>& vertices, uint32_t first, uint32_t count, int pen) {
        float low[3] = {1e30f, 1e30f, 1e30f};
        float high[3] = {-1e30f, -1e30f, -1e30f};
        for (uint32_t i = first; i < first + count; ++i) {
            const float c[3] = {(*vertices)[i].X, (*vertices)[i].Y, (*vertices)[i].Z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], c[axis]);
                high[axis] = std::max(high[axis], c[axis]);
            }
        }
        const TSceneVertex l{low[0], low[1], low[2]};
        const TSceneVertex h{high[0], high[1], high[2]};
        const TSceneNodeId a = plain.Builder.AddVertexLines(plain.Entity, Pen(pen), vertices, first, count, l, h);
        const TSceneNodeId b =
            deferred.Builder.AddVertexLines(deferred.Entity, Pen(pen), vertices, first, count, l, h);
        EXPECT_EQ(a, b);
        expected[a] = Nodes(*vertices, first, count);
        penOf[a] = pen;
        ids.push_back(a);
    };
    const auto addPlain = [&](uint32_t count, int pen) {
        TSceneLines lines = Pen(pen);
        const std::shared_ptr<TVertices> vertices = block(count);
        for (const TSceneVertex& v : *vertices)
            lines.Nodes.push_back(TVector3D{v.X, v.Y, v.Z});
        const TSceneNodeId a = plain.Builder.AddLines(plain.Entity, lines);
        EXPECT_EQ(deferred.Builder.AddLines(deferred.Entity, lines), a);
        expected[a] = Nodes(*vertices, 0, count);
        penOf[a] = pen;
        ids.push_back(a);
    };

    for (int round = 0; round < 400; ++round) {
        const int what = uniform(0, 9);
        if (what <= 3) {
            // A block of objects one after the other (one piece each, or
            // one piece for all), with a gap now and then.
            const std::shared_ptr<TVertices> vertices = block(2000);
            uint32_t at = 0;
            for (int k = 0; k < 12; ++k) {
                const auto count = static_cast<uint32_t>(k % 3 == 0 ? 2 : uniform(3, 120));
                addShared(vertices, at, count, k % 4 == 0 ? 1 : 0);
                at += count + (k % 5 == 4 ? 3 : 0);
            }
        } else if (what == 4) {
            // One that fills most of a chunk: chunks end during the script.
            // Each draw a statement of its own: the order of the arguments
            // of one call is the compiler's.
            const int pen = uniform(0, 1);
            const auto count = static_cast<uint32_t>(uniform(20000, 30000));
            addShared(block(30000), 0, count, pen);
        } else if (what == 5) {
            const int pen = uniform(0, 1);
            addPlain(static_cast<uint32_t>(uniform(2, 50)), pen);
        } else if (what == 6 && !ids.empty()) {
            // Removals, mostly of the newest objects: their chunk, still
            // waiting for its vertices, is compacted or dropped.
            for (int k = 0; k < 10 && !ids.empty(); ++k) {
                const int newest = static_cast<int>(ids.size()) - 1;
                const size_t i = static_cast<size_t>(k < 8 ? uniform(std::max(0, newest - 30), newest)
                                                           : uniform(0, newest));
                plain.Builder.RemoveNode(ids[i]);
                deferred.Builder.RemoveNode(ids[i]);
                expected.erase(ids[i]);
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
            }
        } else if (what == 7 && !ids.empty()) {
            // New nodes in the same place.
            const TSceneNodeId id = ids[static_cast<size_t>(uniform(0, static_cast<int>(ids.size()) - 1))];
            const auto count = static_cast<uint32_t>(expected[id].size());
            const std::shared_ptr<TVertices> vertices = block(count);
            TSceneLines lines = Pen(penOf[id]);
            for (const TSceneVertex& v : *vertices)
                lines.Nodes.push_back(TVector3D{v.X, v.Y, v.Z});
            plain.Builder.UpdateLines(id, lines);
            deferred.Builder.UpdateLines(id, lines);
            expected[id] = Nodes(*vertices, 0, count);
        } else if (what == 8 && !ids.empty()) {
            const TSceneNodeId id = ids[static_cast<size_t>(uniform(0, static_cast<int>(ids.size()) - 1))];
            plain.Builder.SetNodeVisible(id, false);
            deferred.Builder.SetNodeVisible(id, false);
        } else {
            // An object of two parts.
            plain.Builder.BeginObject();
            deferred.Builder.BeginObject();
            const std::shared_ptr<TVertices> vertices = block(40);
            addShared(vertices, 0, 20, 0);
            addShared(vertices, 20, 20, 1);
            const TSceneNodeId object = plain.Builder.EndObject();
            EXPECT_EQ(deferred.Builder.EndObject(), object);
        }
    }
    deferred.Builder.EndDeferredVertices();
    deferred.Builder.EndDeferredVertices();

    ASSERT_GT(plain.Builder.Chunks(TSceneGroup::Entity).size(), 20u);
    const std::vector<TChunkContent> a = Contents(plain.Builder, TSceneGroup::Entity);
    const std::vector<TChunkContent> b = Contents(deferred.Builder, TSceneGroup::Entity);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chunk " << i);
        EXPECT_TRUE(a[i].Vertices == b[i].Vertices);
        EXPECT_EQ(a[i].Firsts, b[i].Firsts);
        EXPECT_EQ(a[i].Counts, b[i].Counts);
        EXPECT_EQ(a[i].Indices, b[i].Indices);
        EXPECT_EQ(a[i].Box._min, b[i].Box._min);
        EXPECT_EQ(a[i].Box._max, b[i].Box._max);
    }
    // Every live object holds its own nodes.
    for (const auto& [id, nodes] : expected) {
        const auto range = deferred.Builder.LinesRange(id);
        ASSERT_TRUE(range) << id;
        ASSERT_EQ(range->Count, nodes.size()) << id;
        const auto& vertices = *dynamic_cast<const osg::Vec3Array*>(range->Chunk->getVertexArray());
        ASSERT_LE(size_t{range->First} + range->Count, vertices.size()) << id;
        for (uint32_t k = 0; k < range->Count; ++k)
            ASSERT_EQ(vertices[range->First + k], nodes[k]) << id << " node " << k;
    }
}

} // namespace deferred_vertices_test
