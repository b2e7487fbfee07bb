/*
 * Holds one countdown per TAllocationFault value; arming stores the pass count, and Fail throws.
 */
#include "core/model/AllocationFaults.h"

#include <new>

namespace allocation_faults {

std::atomic<int> Countdowns[3];

void Fail()
{
    throw std::bad_alloc();
}

} // namespace allocation_faults

void ArmAllocationFault(TAllocationFault point, int pass)
{
    allocation_faults::Countdowns[static_cast<size_t>(point)].store(pass, std::memory_order_relaxed);
}
