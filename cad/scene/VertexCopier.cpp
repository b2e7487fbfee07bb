/*
 * Worker threads take vertex jobs from one queue under one mutex. Submit appends a job and wakes
 * one worker. Work pops a job, counts itself busy and runs it outside the lock, then drops the job
 * and the busy count. Wait and the destructor block until the queue is empty and no worker is
 * busy. Run sizes the chunk's array within its reserved capacity and copies each piece into place.
 * The first failure is kept and rethrown by the next Wait.
 */
#include "cad/scene/VertexCopier.h"

#include "core/model/AllocationFaults.h"

#include <cstring>
#include <pthread.h>
#include <stdexcept>
#include <system_error>
#include <utility>

static_assert(sizeof(TSceneVertex) == sizeof(osg::Vec3), "a scene vertex is laid out as the chunk's");

TVertexCopier::TVertexCopier(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_Threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // A thread that cannot start ends the loop, keeping those already running; with none
            // started, Running reports false.
            break;
        }
    }
}

TVertexCopier::~TVertexCopier()
{
    {
        std::unique_lock lock(m_Mutex);
        // The busy count is checked as well, because a popped job has left the queue but may still
        // be writing its array.
        m_AllDone.wait(lock, [&] { return m_Jobs.empty() && m_Busy == 0; });
        m_Stop = true;
    }
    m_JobCame.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void TVertexCopier::Submit(TVertexJob job)
{
    {
        const std::lock_guard lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
    }
    m_JobCame.notify_one();
}

void TVertexCopier::Wait()
{
    std::unique_lock lock(m_Mutex);
    m_AllDone.wait(lock, [&] { return m_Jobs.empty() && m_Busy == 0; });
    if (m_Failure)
        std::rethrow_exception(std::exchange(m_Failure, nullptr));
}

void TVertexCopier::Work()
{
    // Named for a profiler's or debugger's list of threads.
    pthread_setname_np(pthread_self(), "kb-copy");
    for (;;) {
        TVertexJob job;
        {
            std::unique_lock lock(m_Mutex);
            m_JobCame.wait(lock, [&] { return m_Stop || !m_Jobs.empty(); });
            // Only a stop with the queue empty ends a worker, so jobs still queued are run first.
            if (m_Jobs.empty())
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            ++m_Busy;
        }
        std::exception_ptr failure;
        try {
            Run(job);
        } catch (...) {
            failure = std::current_exception();
        }
        // The pieces' vertices go here, off the main thread, when this job
        // held their last use.
        job = TVertexJob{};
        {
            const std::lock_guard lock(m_Mutex);
            if (failure && !m_Failure)
                m_Failure = failure;
            --m_Busy;
        }
        m_AllDone.notify_all();
    }
}

void TVertexCopier::Run(TVertexJob& job)
{
    PassAllocationFault(TAllocationFault::VertexCopy);
    std::vector<osg::Vec3>& vertices = job.Vertices->asVector();
    // A resize past capacity would reallocate the array on this thread and leave the main thread
    // with a stale buffer, so the job fails instead.
    if (job.End > vertices.capacity())
        throw std::logic_error("a deferred chunk's vertices were given no room");
    vertices.resize(job.End);
    for (const TVertexPiece& piece : job.Pieces) {
        if (piece.Count == 0)
            continue;
        std::memcpy(static_cast<void*>(&vertices[piece.To]), piece.Data->data() + piece.From,
                    size_t{piece.Count} * sizeof(TSceneVertex));
    }
}
