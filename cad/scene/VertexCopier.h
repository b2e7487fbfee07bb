#pragma once
// Threads that write the vertices of the view's line chunks while the main
// thread goes on placing objects (a rebuild of a large drawing): the main
// thread hands over a chunk whose ranges are all placed, with the pieces of
// vertices that fill them, and touches that chunk's vertex array no more
// until Wait has returned. A job sizes the array within the room the main
// thread gave it and copies its pieces: fresh pages are faulted in and
// written on these threads, and no array is made there (what a thread
// makes lands in its own heap arena, whose pages stay taken when long-lived
// arrays sit among freed ones).

#include "core/model/ViewInterfaces.h"

#include <osg/Array>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Count vertices of Data from From on, for the chunk's vertices from To on.
struct TVertexPiece {
    std::shared_ptr<const TSceneVertexArray> Data;
    uint32_t From = 0;
    uint32_t To = 0;
    uint32_t Count = 0;
};

struct TVertexJob {
    // The chunk keeps the array; the builder outlives its jobs and drops
    // no chunk before they are done (OSG's reference count is left to the
    // main thread).
    osg::Vec3Array* Vertices = nullptr;
    uint32_t End = 0; // the array's size once written, within its capacity
    std::vector<TVertexPiece> Pieces;
};

class TVertexCopier {
public:
    // Starts up to threads threads; none may start (Running is then false).
    explicit TVertexCopier(unsigned threads);
    // Waits for the jobs submitted, then ends the threads.
    ~TVertexCopier();
    TVertexCopier(const TVertexCopier&) = delete;
    TVertexCopier& operator=(const TVertexCopier&) = delete;

    bool Running() const { return !m_Threads.empty(); }
    void Submit(TVertexJob job);
    // Returns once every job submitted is done; rethrows the first failure
    // of a job since the last Wait (that job's array is then short).
    void Wait();

private:
    void Work();
    static void Run(TVertexJob& job);

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_JobCame;
    std::condition_variable m_AllDone;
    std::deque<TVertexJob> m_Jobs;
    size_t m_Busy = 0;
    bool m_Stop = false;
    std::exception_ptr m_Failure;
};
