// A redraw of the whole drawing with worker threads builds the scene a
// serial one builds: every object the same ids, the same chunk, range and
// vertices, and the chunks the same members, whichever objects were drawn
// on a worker and which on the main thread, and with the vertices written
// by the builder's own threads. A redraw whose threads run out of memory
// ends in that one failure, its threads joined and no object drawn.

#include "core/model/ThreadedRedraw.h"

#include "cad/scene/OsgSceneBuilder.h"
#include "core/model/AllocationFaults.h"
#include "core/entities/Arco2D.h"
#include "core/entities/Cerchio2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/Line2D.h"
#include "core/entities/Polyline2D.h"
#include "core/entities/Punto2D.h"
#include "core/geometry/BulgeArc.h"
#include "core/geometry/Matrix4.h"
#include "core/model/QV_01Cmp2D.h"
#include "platform/Processors.h"

#include <osg/Geometry>
#include <osg/Group>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sched.h>

namespace threaded_redraw_test {

namespace {

// What the scene holds of one object.
struct TDrawnObject {
    TSceneNodeId ViewNode = NoSceneNode;
    TSceneNodeId SceneNode = NoSceneNode;
    bool Lines = false;
    size_t Chunk = 0; // its position among the Entity group's chunks
    uint32_t First = 0;
    uint32_t Index = 0;
    std::vector<osg::Vec3> Vertices;
    bool operator==(const TDrawnObject&) const = default;
};

struct TDrawnScene {
    std::vector<TDrawnObject> Objects;
    size_t Chunks = 0;
    size_t ObjectsInEntity = 0;
    size_t Drawn = 0; // objects drawn on workers
};

// A builder with the groups a view registers.
struct TRig {
    TRig()
    {
        Builder.RegisterGroup(TSceneGroup::Entity, EntityNode.get());
        Builder.RegisterGroup(TSceneGroup::Selection, SelectionNode.get());
    }
    osg::ref_ptr<osg::Group> EntityNode = new osg::Group;
    osg::ref_ptr<osg::Group> SelectionNode = new osg::Group;
    TOsgSceneBuilder Builder;
};

// The redraw's and the copier's threads still running in this process.
size_t RedrawThreadsRunning()
{
    size_t running = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        running += name == "kb-redraw" || name == "kb-copy" ? 1 : 0;
    }
    return running;
}

// A fault armed for one case, disarmed whatever happens.
struct TArmedFault {
    TArmedFault(TAllocationFault point, int pass) : Point(point) { ArmAllocationFault(point, pass); }
    ~TArmedFault() { ArmAllocationFault(Point, 0); }
    TAllocationFault Point;
};

struct ThreadedRedraw : ::testing::Test {
    ThreadedRedraw()
    {
        RegisterEntityClasses();
        Doc.Layers().GetLayer(1).SetPenColor(0x00FF0000);
        Doc.Layers().GetLayer(2).SetPenColor(0x0000FF00);
        Doc.Layers().GetLayer(3).SetVisible(0);
        // Lines, arcs, circles and polylines (of owed points, with bulges)
        // on three layers; points and filled polygons, which draw on the
        // main thread; a transformed polyline; objects on a hidden layer.
        for (int i = 0; i < 200; ++i) {
            const double x = 3.0 * i;
            // Now and then a long one: chunks fill up during the redraw.
            if (i % 50 == 25) {
                std::vector<TPoint2D> points;
                for (int k = 0; k < 40000; ++k)
                    points.push_back(Point2D(x + 0.001 * k, 70 + (k % 2)));
                Doc.AddObjectOnLayer(-1, 0, std::make_unique<TPolyline2D>(-1, points));
            }
            const int layer = i % 4 == 3 ? (i % 8 == 3 ? 3 : 0) : i % 3;
            switch (i % 7) {
            case 0:
                Doc.AddObjectOnLayer(-1, layer, std::make_unique<TLine2D>(-1, Point2D(x, 0), Point2D(x + 2, 5)));
                break;
            case 1:
                Doc.AddObjectOnLayer(-1, layer,
                                     std::make_unique<TArco2D>(-1, Point2D(x, 10), Point2D(x + 1, 10), 0.2, 2.5));
                break;
            case 2:
                Doc.AddObjectOnLayer(-1, layer, std::make_unique<TCerchio2D>(-1, Point2D(x, 20), Point2D(x + 1.5, 20)));
                break;
            case 3: {
                const std::vector<TBulgeVertex> vertices{{x, 30, 0.0}, {x + 1, 31, 0.5}, {x + 2, 30, 0.0}};
                Doc.AddObjectOnLayer(-1, layer, std::make_unique<TPolyline2D>(-1, vertices, i % 2 == 0));
                break;
            }
            case 4:
                Doc.AddObjectOnLayer(-1, layer, std::make_unique<TPunto2D>(-1, Point2D(x, 40)));
                break;
            case 5: {
                const std::vector<TPoint2D> corners{Point2D(x, 50), Point2D(x + 1, 50), Point2D(x + 1, 51)};
                if (i % 2 == 0)
                    Doc.AddObjectOnLayer(-1, layer, std::make_unique<TPolygon2D>(-1, corners));
                else
                    Doc.AddObjectOnLayer(-1, layer,
                                         std::make_unique<TPolyline2D>(-1, corners, 0x00FFFFFF, 2,
                                                                       TMatrix4::CreateTranslation(1, 2, 0)));
                break;
            }
            default: {
                const std::vector<TPoint2D> points{Point2D(x, 60), Point2D(x + 1, 61), Point2D(x + 2, 60),
                                                   Point2D(x + 3, 62)};
                Doc.AddObjectOnLayer(-1, layer, std::make_unique<TPolyline2D>(-1, points));
                break;
            }
            }
        }
    }

    // The scene a fresh builder gets from a redraw with threads.
    TDrawnScene Redraw(const TThreadedRedraw& threads)
    {
        TRig rig;
        TGraphicObjIterator it = Doc.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            object->SetViewNode(NoSceneNode);
            object->SetSceneNode(NoSceneNode);
        }
        const TViewServicesScope services(TViewServices{&rig.Builder, nullptr, nullptr, nullptr});
        TDrawnScene scene;
        scene.Drawn = RedrawObjects(Doc, threads);
        return Scene(rig.Builder, scene.Drawn);
    }

    // What builder holds of the document's objects.
    TDrawnScene Scene(const TOsgSceneBuilder& builder, size_t drawn)
    {
        TDrawnScene scene;
        scene.Drawn = drawn;
        TGraphicObjIterator it = Doc.ObjectsIterator();
        const std::vector<const osg::Geometry*> chunks = builder.Chunks(TSceneGroup::Entity);
        scene.Chunks = chunks.size();
        scene.ObjectsInEntity = builder.ObjectsIn(builder.Group(TSceneGroup::Entity));
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            TDrawnObject drawn;
            drawn.ViewNode = object->ViewNode();
            drawn.SceneNode = object->SceneNode();
            if (const auto range = builder.LinesRange(object->ViewNode())) {
                drawn.Lines = true;
                drawn.Chunk = static_cast<size_t>(std::find(chunks.begin(), chunks.end(), range->Chunk) - chunks.begin());
                drawn.First = range->First;
                drawn.Index = range->Index;
                const auto& vertices = *dynamic_cast<const osg::Vec3Array*>(range->Chunk->getVertexArray());
                drawn.Vertices.assign(vertices.begin() + range->First, vertices.begin() + range->First + range->Count);
            }
            scene.Objects.push_back(std::move(drawn));
        }
        return scene;
    }

    TQV_01Cmp2D Doc;
};

} // namespace

TEST_F(ThreadedRedraw, BuildsTheSceneOfTheSerialRedraw)
{
    const TDrawnScene serial = Redraw(TThreadedRedraw{});
    ASSERT_EQ(serial.Drawn, 0u);
    // The drawing as this test made it: every object on a shown layer has
    // a scene object, and those of lines have their vertices.
    size_t lines = 0;
    size_t shown = 0;
    TGraphicObjIterator it = Doc.ObjectsIterator();
    size_t i = 0;
    for (TGraphicObject* object = it.First(); object; object = it.Next(), ++i) {
        const bool visible = Doc.Layers().GetLayer(object->Layer()).Visible();
        shown += visible ? 1 : 0;
        EXPECT_EQ(serial.Objects[i].ViewNode != NoSceneNode, visible) << i;
        if (serial.Objects[i].Lines) {
            ++lines;
            EXPECT_GE(serial.Objects[i].Vertices.size(), 2u) << i;
        }
    }
    ASSERT_GT(lines, 100u);
    // Seven pens; the long polylines fill three chunks of one of them.
    EXPECT_EQ(serial.Chunks, 10u);
    ASSERT_LT(lines, shown); // points and polygons are nodes of their own

    // Blocks of one object, of a few (ending inside and between the
    // objects the main thread draws), and of all; one worker and several.
    const TThreadedRedraw cases[] = {{1, 1}, {3, 5}, {4, 7}, {2, 1000}};
    for (const TThreadedRedraw& threads : cases) {
        SCOPED_TRACE(testing::Message() << threads.Workers << " workers, blocks of " << threads.Block);
        const TDrawnScene threaded = Redraw(threads);
        // Arcs, circles, lines and polylines were drawn on workers.
        EXPECT_EQ(threaded.Drawn, lines);
        EXPECT_EQ(threaded.Chunks, serial.Chunks);
        EXPECT_EQ(threaded.ObjectsInEntity, serial.ObjectsInEntity);
        ASSERT_EQ(threaded.Objects.size(), serial.Objects.size());
        for (size_t k = 0; k < serial.Objects.size(); ++k)
            EXPECT_TRUE(threaded.Objects[k] == serial.Objects[k]) << "object " << k;
    }
}

TEST_F(ThreadedRedraw, AFailureOfMemoryLeavesNoObjectDrawnAndTheBuilderWhole)
{
    const TDrawnScene serial = Redraw(TThreadedRedraw{});
    // On a worker (in the first block, in a later one), while the main
    // thread places the recorded lines (the first object, a later one), on
    // a copying thread (the first chunk handed over, a later one).
    struct TCase {
        TAllocationFault Point;
        int Pass;
    };
    const TCase cases[] = {{TAllocationFault::RedrawWorker, 1},    {TAllocationFault::RedrawWorker, 120},
                           {TAllocationFault::RedrawPlacement, 1}, {TAllocationFault::RedrawPlacement, 70},
                           {TAllocationFault::VertexCopy, 1},      {TAllocationFault::VertexCopy, 4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << static_cast<int>(c.Point) << ", pass " << c.Pass);
        TRig rig;
        const TViewServicesScope services(TViewServices{&rig.Builder, nullptr, nullptr, nullptr});
        // The drawing shown before, drawn serially.
        RedrawObjects(Doc, TThreadedRedraw{});
        ASSERT_EQ(rig.Builder.ObjectsIn(rig.Builder.Group(TSceneGroup::Entity)), serial.ObjectsInEntity);
        {
            const TArmedFault fault(c.Point, c.Pass);
            EXPECT_THROW(RedrawObjects(Doc, TThreadedRedraw{3, 7}), std::bad_alloc);
        }
        EXPECT_EQ(RedrawThreadsRunning(), 0u);
        // Nothing of the drawing stays, and no object points into the scene.
        EXPECT_EQ(rig.Builder.ObjectsIn(rig.Builder.Group(TSceneGroup::Entity)), 0u);
        EXPECT_TRUE(rig.Builder.Chunks(TSceneGroup::Entity).empty());
        TGraphicObjIterator it = Doc.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            ASSERT_EQ(object->ViewNode(), NoSceneNode) << object->ID();
            ASSERT_EQ(object->SceneNode(), NoSceneNode) << object->ID();
        }
        // The builder takes the next redraw as a fresh one: every object
        // has the vertices of the serial scene again.
        RedrawObjects(Doc, TThreadedRedraw{3, 7});
        const TDrawnScene again = Scene(rig.Builder, 0);
        EXPECT_EQ(again.ObjectsInEntity, serial.ObjectsInEntity);
        EXPECT_EQ(again.Chunks, serial.Chunks);
        ASSERT_EQ(again.Objects.size(), serial.Objects.size());
        for (size_t k = 0; k < serial.Objects.size(); ++k) {
            EXPECT_EQ(again.Objects[k].ViewNode != NoSceneNode, serial.Objects[k].ViewNode != NoSceneNode) << k;
            EXPECT_EQ(again.Objects[k].Lines, serial.Objects[k].Lines) << k;
            EXPECT_TRUE(again.Objects[k].Vertices == serial.Objects[k].Vertices) << "object " << k;
        }
    }
}

TEST(ThreadedRedrawFor, ThreadsComeFromTheProcessorsTheProcessMayUse)
{
    // A small drawing draws serially. A large one gets threads only where
    // each, the main thread's included, has a processor of its own, and
    // some machine has that many.
    EXPECT_EQ(ThreadedRedrawFor(100, 8).Workers, 0u);
    EXPECT_EQ(ThreadedRedrawFor(0, 8).Workers, 0u);
    bool someThreads = false;
    for (const unsigned processors : {1u, 2u, 3u, 4u, 8u, 64u}) {
        const TThreadedRedraw threads = ThreadedRedrawFor(2000000, processors);
        someThreads = someThreads || threads.Workers > 0;
        if (threads.Workers > 0) {
            EXPECT_LE(1 + threads.Workers + CopyingThreads(threads), processors) << processors;
        }
        if (processors <= 2) {
            EXPECT_EQ(threads.Workers, 0u) << processors;
        }
    }
    EXPECT_TRUE(someThreads);

    // Held to two of its processors (as taskset holds it), the process
    // counts two, whatever the machine has, and draws serially.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before))
            CPU_SET(cpu, &two);
    }
    if (CPU_COUNT(&two) < 2)
        GTEST_SKIP() << "this process may use one processor";
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned usable = UsableProcessors();
    const TThreadedRedraw threads = ThreadedRedrawFor(2000000);
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_GE(usable, 1u);
    EXPECT_LE(usable, 2u);
    EXPECT_EQ(threads.Workers, 0u);
}

} // namespace threaded_redraw_test
