#pragma once
// Allocation failures planted by a test in the threaded redraw: a point,
// once armed with a count, raises std::bad_alloc at the pass that brings
// its count to zero, on whichever thread passes it, and only then. The
// points sit where the redraw's threads take memory; unarmed (always,
// outside the tests) a pass costs one relaxed atomic load.

#include <atomic>
#include <cstddef>
#include <cstdint>

enum class TAllocationFault : uint8_t {
    RedrawWorker,    // a worker taking an object into its block
    RedrawPlacement, // the main thread placing a recorded object's lines
    VertexCopy,      // a copying thread taking a chunk's vertices
};

// Fails the pass-th pass from now (1 for the next one) through point; 0
// disarms it.
void ArmAllocationFault(TAllocationFault point, int pass);

namespace allocation_faults {
extern std::atomic<int> Countdowns[3];
void Fail();
} // namespace allocation_faults

inline void PassAllocationFault(TAllocationFault point)
{
    std::atomic<int>& countdown = allocation_faults::Countdowns[static_cast<size_t>(point)];
    // Of threads passing together, only the one that takes the count to
    // zero fails.
    if (countdown.load(std::memory_order_relaxed) > 0 && countdown.fetch_sub(1, std::memory_order_relaxed) == 1)
        allocation_faults::Fail();
}
