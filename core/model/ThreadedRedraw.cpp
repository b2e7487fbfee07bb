#include "core/model/ThreadedRedraw.h"

#include "core/model/AllocationFaults.h"
#include "core/model/ObjectPrefetch.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/ViewInterfaces.h"
#include "platform/Processors.h"

#include <algorithm>
#include <cfloat>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Ids a recording builder hands out: this bit and the index of the lines in
// their block. Far above every id a real builder reaches.
constexpr TSceneNodeId RecordedBit = TSceneNodeId{1} << 61;

// Objects asked for ahead of their adoption.
constexpr size_t PrefetchAhead = 8;

// Below this many objects the threads cost more than they save: on eight
// processors a rebuild of 100,000 mixed entities took from 0.9 times (a
// quiet machine) to 1.5 times (a loaded one) the serial one's wall time, at
// over 4 times its CPU; one of a million from 0.6 times to about the same.
constexpr size_t ThreadedObjects = 1000000;

// The workers of a redraw with threads. Fewer measured slower than the
// serial redraw at every size (one worker 1.4 to 2.9 times its wall time),
// more no faster: the main thread's placing is what the others wait for.
constexpr unsigned RedrawWorkers = 4;

struct TRecordedLines {
    TSceneNodeId Group = NoSceneNode;
    TSceneColor Color;
    float Width = 1.0f;
    bool NodesVisible = false;
    uint32_t First = 0; // in the block's vertices
    uint32_t Count = 0;
    TSceneVertex Low;
    TSceneVertex High;
};

enum class TDrawn : uint8_t { Hidden, Recorded, OnMain };

struct TRecordedObject {
    TGraphicObject* Object = nullptr;
    TDrawn How = TDrawn::OnMain;
    uint32_t FirstLines = 0;
    uint32_t LinesCount = 0;
    TSceneNodeId SceneNode = NoSceneNode; // as the drawing left it
    TSceneNodeId Target = NoSceneNode;    // the builder's target group after it
};

using TObjectArray = std::vector<TRecordedObject, TPageAllocator<TRecordedObject>>;
using TLinesArray = std::vector<TRecordedLines, TPageAllocator<TRecordedLines>>;

struct TBlock {
    TObjectArray Objects;
    TLinesArray Lines;
    // Shared with the builder, which may copy them later.
    std::shared_ptr<TSceneVertexArray> Vertices;
    bool Ready = false;
    // What stopped the worker drawing it; the block is then not adopted.
    std::exception_ptr Failure;
};

// The arrays of blocks done, kept for the blocks to come: a fresh array for
// every block took pages from the system and gave them back each time,
// which makes every thread of the process wait on its memory map. A
// vertex array comes back when its last use goes (the builder's copy);
// everything goes back to the system with the pool.
class TArrayPool : public std::enable_shared_from_this<TArrayPool> {
public:
    void TakeLists(TBlock& block, size_t room)
    {
        {
            const std::lock_guard lock(m_Mutex);
            if (!m_Objects.empty()) {
                block.Objects.swap(m_Objects.back());
                m_Objects.pop_back();
                block.Lines.swap(m_Lines.back());
                m_Lines.pop_back();
            }
        }
        block.Objects.reserve(room);
        block.Lines.reserve(room);
    }
    void GiveLists(TBlock& block)
    {
        block.Objects.clear();
        block.Lines.clear();
        const std::lock_guard lock(m_Mutex);
        m_Objects.push_back(std::move(block.Objects));
        m_Lines.push_back(std::move(block.Lines));
    }
    std::shared_ptr<TSceneVertexArray> TakeVertices(size_t room)
    {
        std::unique_ptr<TSceneVertexArray> vertices;
        {
            const std::lock_guard lock(m_Mutex);
            if (!m_Vertices.empty()) {
                vertices = std::move(m_Vertices.back());
                m_Vertices.pop_back();
            }
        }
        if (!vertices)
            vertices = std::make_unique<TSceneVertexArray>();
        vertices->reserve(room);
        // The deleter holds the pool: the last use may go after the run.
        return std::shared_ptr<TSceneVertexArray>(vertices.release(),
                                                  [pool = shared_from_this()](TSceneVertexArray* given) {
                                                      pool->GiveVertices(std::unique_ptr<TSceneVertexArray>(given));
                                                  });
    }

private:
    void GiveVertices(std::unique_ptr<TSceneVertexArray> vertices)
    {
        vertices->clear();
        const std::lock_guard lock(m_Mutex);
        m_Vertices.push_back(std::move(vertices));
    }

    std::mutex m_Mutex;
    std::vector<TObjectArray> m_Objects;
    std::vector<TLinesArray> m_Lines;
    std::vector<std::unique_ptr<TSceneVertexArray>> m_Vertices;
};

// A builder that keeps the lines added into the Entity group; anything
// else spoils the object being drawn, which is then drawn on the main
// thread instead.
class TSceneRecorder final : public TSceneBuilder {
public:
    explicit TSceneRecorder(TSceneNodeId entity) : m_Entity(entity) {}

    // Draws object into block; false when it has to be drawn on the main
    // thread (block is as it was then).
    bool Record(TGraphicObject& object, TBlock& block)
    {
        m_Block = &block;
        m_Spoilt = false;
        const size_t lines = block.Lines.size();
        const size_t vertices = block.Vertices->size();
        const TSceneNodeId before = object.SceneNode();
        SetCurrentTargetGroup(NoSceneNode);
        try {
            object.Draw();
        } catch (...) {
            m_Spoilt = true;
        }
        const TSceneNodeId after = object.SceneNode();
        const bool known = after == NoSceneNode ||
                           ((after & RecordedBit) != 0 && (after & ~RecordedBit) >= lines &&
                            (after & ~RecordedBit) < block.Lines.size());
        if (m_Spoilt || !known) {
            block.Lines.resize(lines);
            block.Vertices->resize(vertices);
            object.SetSceneNode(before);
            return false;
        }
        block.Objects.push_back(TRecordedObject{&object, TDrawn::Recorded, static_cast<uint32_t>(lines),
                                                static_cast<uint32_t>(block.Lines.size() - lines), after,
                                                CurrentTargetGroup()});
        return true;
    }

    TSceneNodeId Group(TSceneGroup group) const override
    {
        return group == TSceneGroup::Entity ? m_Entity : Spoil();
    }
    TSceneNodeId CreateGroup(TSceneNodeId, const std::string&) override { return Spoil(); }

    // The nodes as the view keeps them: single precision, converted as the
    // builder converts them.
    TSceneNodeId AddLines(TSceneNodeId group, const TSceneLines& lines) override
    {
        if (group != m_Entity)
            return Spoil();
        TSceneVertexArray& out = *m_Block->Vertices;
        const size_t first = out.size();
        for (const TVector3D& n : lines.Nodes)
            out.push_back(TSceneVertex{static_cast<float>(n.X), static_cast<float>(n.Y), static_cast<float>(n.Z)});
        return Add(lines, first);
    }
    TSceneNodeId AddFlatLines(TSceneNodeId group, const TSceneLines& pen, std::span<const TPoint2D> points) override
    {
        if (group != m_Entity)
            return Spoil();
        TSceneVertexArray& out = *m_Block->Vertices;
        const size_t first = out.size();
        for (const TPoint2D& p : points)
            out.push_back(TSceneVertex{static_cast<float>(p.X), static_cast<float>(p.Y), 0.0f});
        return Add(pen, first);
    }
    TSceneNodeId AddPoints(TSceneNodeId, const TScenePoints&) override { return Spoil(); }
    TSceneNodeId AddPolygon(TSceneNodeId, const TScenePolygon&) override { return Spoil(); }
    TSceneNodeId AddPlane(TSceneNodeId, const TScenePlane&) override { return Spoil(); }
    TSceneNodeId AddMesh(TSceneNodeId, const TSceneMesh&) override { return Spoil(); }
    TSceneNodeId AddSolid(TSceneNodeId, const TSceneSolid&) override { return Spoil(); }
    void UpdateLines(TSceneNodeId, const TSceneLines&) override { Spoil(); }
    void UpdateSolid(TSceneNodeId, const TSceneSolid&) override { Spoil(); }
    void UpdatePlane(TSceneNodeId, const TScenePlane&) override { Spoil(); }
    void AppendLines(TSceneNodeId, const std::vector<TVector3D>&) override { Spoil(); }
    void AppendLinesRun(TSceneNodeId, const std::vector<TVector3D>&) override { Spoil(); }
    void MoveMesh(TSceneNodeId, const TVector3D&) override { Spoil(); }
    void SetNodeVisible(TSceneNodeId, bool) override { Spoil(); }
    void RemoveNode(TSceneNodeId) override { Spoil(); }
    void ClearGroup(TSceneNodeId) override { Spoil(); }
    void BeginObject() override { Spoil(); }
    TSceneNodeId EndObject() override { return Spoil(); }

private:
    TSceneNodeId Spoil() const
    {
        m_Spoilt = true;
        return NoSceneNode;
    }
    // The lines of the vertices from first on, with their box, taken as
    // the builder takes a box (a NaN coordinate moves no edge).
    TSceneNodeId Add(const TSceneLines& pen, size_t first)
    {
        const std::span<const TSceneVertex> vertices = std::span(*m_Block->Vertices).subspan(first);
        float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const TSceneVertex& v : vertices) {
            const float c[3] = {v.X, v.Y, v.Z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], c[axis]);
                high[axis] = std::max(high[axis], c[axis]);
            }
        }
        const TSceneNodeId id = RecordedBit | m_Block->Lines.size();
        m_Block->Lines.push_back(TRecordedLines{m_Entity, pen.Color, pen.LineWidth, pen.NodesVisible,
                                                static_cast<uint32_t>(first), static_cast<uint32_t>(vertices.size()),
                                                TSceneVertex{low[0], low[1], low[2]},
                                                TSceneVertex{high[0], high[1], high[2]}});
        return id;
    }

    TSceneNodeId m_Entity;
    TBlock* m_Block = nullptr;
    mutable bool m_Spoilt = false;
};

// Removes what the document drew of an object on a hidden layer.
void LeaveUndrawn(TGraphicObject& object, TSceneBuilder* scene)
{
    if (scene && object.ViewNode() != NoSceneNode)
        scene->RemoveNode(object.ViewNode());
    object.SetViewNode(NoSceneNode);
}

// Adds a recorded object's lines to the scene as its Draw would have, in
// the frame TQV_01Cmp::DrawObject puts around it.
void Adopt(TQV_01Cmp& document, TSceneBuilder& scene, const TBlock& block,
           const std::shared_ptr<const TSceneVertexArray>& vertices, const TRecordedObject& recorded)
{
    TGraphicObject& object = *recorded.Object;
    if (object.ViewNode() != NoSceneNode)
        scene.RemoveNode(object.ViewNode());
    scene.BeginObject();
    TSceneLines pen;
    TSceneNodeId sceneNode = NoSceneNode;
    try {
        for (uint32_t i = 0; i < recorded.LinesCount; ++i) {
            const uint32_t index = recorded.FirstLines + i;
            const TRecordedLines& r = block.Lines[index];
            pen.Color = r.Color;
            pen.LineWidth = r.Width;
            pen.NodesVisible = r.NodesVisible;
            PassAllocationFault(TAllocationFault::RedrawPlacement);
            const TSceneNodeId id = scene.AddVertexLines(r.Group, pen, vertices, r.First, r.Count, r.Low, r.High);
            if (recorded.SceneNode == (RecordedBit | index))
                sceneNode = id;
        }
    } catch (...) {
        // The scope ends with the failed placing, as with a failed Draw;
        // what it placed is dropped.
        const TSceneNodeId placed = scene.EndObject();
        object.SetViewNode(NoSceneNode);
        object.SetSceneNode(NoSceneNode);
        scene.RemoveNode(placed);
        throw;
    }
    scene.SetCurrentTargetGroup(recorded.Target);
    object.SetSceneNode(sceneNode);
    object.SetViewNode(scene.EndObject());
    object.SetChangeListener(&document);
}

void RedrawSerially(TQV_01Cmp& document)
{
    TGraphicObjIterator it = document.ObjectsIterator();
    for (TGraphicObject* object = it.First(), *next = nullptr; object; object = next) {
        next = it.Next();
        PrefetchObject(next);
        if (document.Layers().GetLayer(object->Layer()).Visible())
            document.DrawObject(*object);
        else
            LeaveUndrawn(*object, ViewServices().Scene);
    }
}

// The workers and the main thread's walk over their blocks.
class TRedrawRun {
public:
    TRedrawRun(TQV_01Cmp& document, TSceneBuilder& scene, std::vector<TGraphicObject*> objects, size_t block)
        : m_Document(document), m_Scene(scene), m_Objects(std::move(objects)), m_BlockSize(block),
          m_Blocks((m_Objects.size() + block - 1) / block), m_Entity(scene.Group(TSceneGroup::Entity))
    {
    }
    TRedrawRun(const TRedrawRun&) = delete;
    TRedrawRun& operator=(const TRedrawRun&) = delete;
    ~TRedrawRun() { Stop(); }

    // False when no worker could be started.
    bool Start(unsigned workers)
    {
        // Blocks drawn ahead of the main thread, at most: their points wait
        // in memory.
        m_Ahead = 4 * size_t{workers};
        for (unsigned i = 0; i < workers; ++i) {
            try {
                m_Threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return !m_Threads.empty();
    }

    // Returns the objects drawn on workers.
    size_t Adopt()
    {
        size_t recorded = 0;
        for (size_t b = 0; b < m_Blocks.size(); ++b) {
            {
                std::unique_lock lock(m_Mutex);
                m_ReadyChanged.wait(lock, [&] { return m_Blocks[b].Ready; });
            }
            TBlock& block = m_Blocks[b];
            if (block.Failure)
                std::rethrow_exception(block.Failure);
            const std::shared_ptr<const TSceneVertexArray> vertices = block.Vertices;
            for (size_t k = 0; k < block.Objects.size(); ++k) {
                // A worker's core drew the objects: they come from memory
                // here, asked for ahead as the other walks do.
                if (k + PrefetchAhead < block.Objects.size())
                    PrefetchObject(block.Objects[k + PrefetchAhead].Object);
                const TRecordedObject& object = block.Objects[k];
                if (object.How == TDrawn::Recorded) {
                    ::Adopt(m_Document, m_Scene, block, vertices, object);
                    ++recorded;
                } else if (object.How == TDrawn::Hidden) {
                    LeaveUndrawn(*object.Object, &m_Scene);
                } else {
                    m_Document.DrawObject(*object.Object);
                }
            }
            // Its lists serve again; its points once they are in the scene.
            m_Pool->GiveLists(block);
            block.Vertices.reset();
            {
                const std::lock_guard lock(m_Mutex);
                m_Adopted = b + 1;
            }
            m_RoomChanged.notify_all();
        }
        return recorded;
    }

private:
    void Stop()
    {
        {
            const std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_RoomChanged.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
        m_Threads.clear();
    }

    void Work()
    {
        // Named for a profiler's or debugger's list of threads.
        pthread_setname_np(pthread_self(), "kb-redraw");
        TSceneRecorder recorder(m_Entity);
        const TThreadSceneScope scope(&recorder);
        for (;;) {
            size_t b = 0;
            {
                std::unique_lock lock(m_Mutex);
                m_RoomChanged.wait(lock, [&] { return m_Stop || m_Next >= m_Blocks.size() || m_Next < m_Adopted + m_Ahead; });
                if (m_Stop || m_Next >= m_Blocks.size())
                    return;
                b = m_Next++;
            }
            // A failure (memory, mostly) goes to the main thread with the
            // block, which it reaches in its turn; no block after it is
            // taken, those before it are drawn to the end.
            std::exception_ptr failure;
            try {
                Draw(recorder, b);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_Mutex);
                m_Blocks[b].Failure = failure;
                m_Blocks[b].Ready = true;
                m_Stop = m_Stop || failure;
            }
            m_ReadyChanged.notify_all();
            if (failure) {
                m_RoomChanged.notify_all();
                return;
            }
        }
    }

    void Draw(TSceneRecorder& recorder, size_t b)
    {
        TBlock& block = m_Blocks[b];
        const size_t end = std::min(m_Objects.size(), (b + 1) * m_BlockSize);
        // Room at once: the arrays start as pages of their own, not as
        // small blocks of this thread's heap that double their way up.
        const size_t objects = end - b * m_BlockSize;
        m_Pool->TakeLists(block, objects);
        block.Vertices = m_Pool->TakeVertices(4 * objects);
        for (size_t i = b * m_BlockSize; i < end; ++i) {
            TGraphicObject& object = *m_Objects[i];
            PassAllocationFault(TAllocationFault::RedrawWorker);
            if (!std::as_const(m_Document).Layers().GetLayer(object.Layer()).Visible())
                block.Objects.push_back(TRecordedObject{&object, TDrawn::Hidden});
            else if (!object.DrawsOnWorker() || !recorder.Record(object, block))
                block.Objects.push_back(TRecordedObject{&object, TDrawn::OnMain});
        }
    }

    TQV_01Cmp& m_Document;
    TSceneBuilder& m_Scene;
    const std::vector<TGraphicObject*> m_Objects;
    const size_t m_BlockSize;
    std::vector<TBlock> m_Blocks;
    const std::shared_ptr<TArrayPool> m_Pool = std::make_shared<TArrayPool>();
    const TSceneNodeId m_Entity;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_ReadyChanged;
    std::condition_variable m_RoomChanged;
    size_t m_Next = 0;
    size_t m_Adopted = 0;
    size_t m_Ahead = 0;
    bool m_Stop = false;
};

} // namespace

TThreadedRedraw ThreadedRedrawFor(size_t objects)
{
    // The processors are counted (files of the system read) only for a
    // drawing large enough for threads.
    if (objects < ThreadedObjects)
        return TThreadedRedraw{};
    return ThreadedRedrawFor(objects, UsableProcessors());
}

TThreadedRedraw ThreadedRedrawFor(size_t objects, unsigned processors)
{
    // The main thread, the workers and the copying threads each need a
    // processor of their own: a thread that waits for one holds up the
    // others (on two processors a million objects redrew 1.2 times slower
    // with threads than without).
    const TThreadedRedraw threads{RedrawWorkers};
    if (objects < ThreadedObjects || 1 + threads.Workers + CopyingThreads(threads) > processors)
        return TThreadedRedraw{};
    return threads;
}

unsigned CopyingThreads(const TThreadedRedraw& threads)
{
    // Copying is lighter than drawing.
    return std::max(1u, threads.Workers / 2);
}

namespace {

// Returns the objects drawn on workers; serially, returns 0.
size_t Redraw(TQV_01Cmp& document, TSceneBuilder* scene, const TThreadedRedraw& threads)
{
    if (threads.Workers == 0 || !scene || scene->Group(TSceneGroup::Entity) == NoSceneNode ||
        !scene->TakesVertexLines(scene->Group(TSceneGroup::Entity))) {
        RedrawSerially(document);
        return 0;
    }
    std::vector<TGraphicObject*> objects;
    TGraphicObjIterator it = document.ObjectsIterator();
    for (TGraphicObject* object = it.First(); object; object = it.Next())
        objects.push_back(object);
    TRedrawRun run(document, *scene, std::move(objects), std::max<size_t>(1, threads.Block));
    if (!run.Start(threads.Workers)) {
        RedrawSerially(document);
        return 0;
    }
    // The builder writes the vertices on threads of its own as well.
    scene->BeginDeferredVertices(CopyingThreads(threads));
    size_t recorded = 0;
    try {
        recorded = run.Adopt();
    } catch (...) {
        scene->EndDeferredVertices();
        throw;
    }
    scene->EndDeferredVertices();
    return recorded;
}

} // namespace

size_t RedrawObjects(TQV_01Cmp& document, const TThreadedRedraw& threads)
{
    TSceneBuilder* scene = ViewServices().Scene;
    try {
        return Redraw(document, scene, threads);
    } catch (...) {
        // The threads are joined and their blocks freed by now. Part of a
        // drawing would pass for the whole: no object stays drawn, none
        // keeps a node of the scene.
        TGraphicObjIterator it = document.ObjectsIterator();
        for (TGraphicObject* object = it.First(); object; object = it.Next()) {
            LeaveUndrawn(*object, scene);
            object->SetSceneNode(NoSceneNode);
        }
        throw;
    }
}
