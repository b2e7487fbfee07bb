/*
 * Hands out small blocks from large anonymous memory regions, with one LIFO free list per size
 * class, and falls back to the heap for blocks above kLargestBlock or for every block under the
 * address sanitizer. Allocate and Free share m_Mutex with the helper threads started by
 * TouchAhead. TouchAhead moves a target address forward, and TouchLoop claims one huge page of
 * that range at a time and makes it resident with the lock released. Two process-wide pools, one
 * for entities and one for list nodes, are reached only through the free functions at the end.
 */
#include "core/geometry/EntityMemory.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Two MiB, the x86-64 huge page size; it is used both as the smallest region and as the alignment
// of each region's usable start.
constexpr size_t HugePage = size_t{2} << 20;

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer, AllocateFrom and FreeTo pass every block to the ordinary heap, so
// the pools are never touched.
constexpr bool UseHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UseHeap = true;
#else
constexpr bool UseHeap = false;
#endif
#else
constexpr bool UseHeap = false;
#endif

} // namespace

// A region smaller than one huge page is raised to one. Any granule other than 8 becomes 16, so a
// granule of 4 gives 16-byte classes.
TBlockPool::TBlockPool(size_t regionBytes, size_t granule)
    : m_RegionBytes(regionBytes < HugePage ? HugePage : regionBytes),
      m_Granule(granule == kSmallestGranule ? kSmallestGranule : kGranule)
{
}

TBlockPool::~TBlockPool()
{
    {
        // m_Stopping is set under the lock so that a helper between testing its wait predicate and
        // blocking cannot miss it.
        const std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_TouchWake.notify_all();
    // The helpers are joined before unmapping, so none can still be populating a range that is
    // about to be unmapped.
    for (std::thread& toucher : m_Touchers)
        if (toucher.joinable())
            toucher.join();
    // Each region is unmapped by the address and length mmap returned, not by the aligned start.
    for (const auto& [start, bytes] : m_Regions)
        munmap(start, bytes);
}

void TBlockPool::NewRegion()
{
    // One huge page more than asked, so that the region can start on a huge
    // page boundary.
    const size_t mapped = m_RegionBytes + HugePage;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    m_Regions.emplace_back(start, mapped);
    const auto address = reinterpret_cast<uintptr_t>(start);
    // Rounds up to the next 2 MiB boundary; for example, 0x7f0000123000 becomes 0x7f0000200000.
    // The extra huge page mapped above leaves room for all m_RegionBytes after that point.
    char* aligned = reinterpret_cast<char*>((address + HugePage - 1) & ~(HugePage - 1));
    // Only a hint: without huge pages the region works all the same.
    madvise(aligned, m_RegionBytes, MADV_HUGEPAGE);
    // The unused tail of the previous region is left as it is. Resetting m_Touched and
    // m_TouchTarget points the helpers at the new region.
    m_Next = aligned;
    m_End = aligned + m_RegionBytes;
    m_Touched = aligned;
    m_TouchTarget = aligned;
}

void TBlockPool::TouchAhead()
{
    if (m_TouchFailed || m_Stopping)
        return;
    // The target is rounded up to a huge page and capped at the region's end. With the cursor 1
    // MiB into a region, the target is 9 MiB, rounded up to 10 MiB.
    const auto ahead = reinterpret_cast<uintptr_t>(m_Next) + kTouchAhead;
    char* target = std::min(reinterpret_cast<char*>((ahead + HugePage - 1) & ~(HugePage - 1)), m_End);
    // The target only moves forward, so repeated calls with the same cursor wake nobody.
    if (target <= m_TouchTarget)
        return;
    m_TouchTarget = target;
    // Both helpers are started together on first need. If even the first one cannot start,
    // touching is given up for good, and pages fault in when the allocator writes them.
    if (!m_Touchers[0].joinable()) {
        try {
            for (std::thread& toucher : m_Touchers)
                toucher = std::thread([this] { TouchLoop(); });
        } catch (const std::exception&) {
            // No thread to spare: the pages fault in as they are used.
            if (!m_Touchers[0].joinable())
                m_TouchFailed = true;
        }
    }
    m_TouchWake.notify_all();
}

void TBlockPool::TouchLoop()
{
    std::unique_lock lock(m_Mutex);
    while (true) {
        // The helper sleeps until there is an untouched range or it has to quit. The predicate is
        // rechecked after every wake-up.
        m_TouchWake.wait(lock, [this] { return m_Stopping || m_TouchFailed || m_Touched < m_TouchTarget; });
        if (m_Stopping || m_TouchFailed)
            return;
        // One huge page (or the rest up to the target) is this helper's.
        char* const from = m_Touched;
        // The helper claims at most one huge page and advances m_Touched before unlocking, so the
        // other helper takes the next page instead of the same one.
        char* const to = static_cast<size_t>(m_TouchTarget - from) > HugePage ? from + HugePage : m_TouchTarget;
        m_Touched = to;
        // The lock is released during the populate call, so Allocate and Free are not held up
        // while the kernel clears pages.
        lock.unlock();
        // The range lies inside a region that stays mapped while the pool
        // lives; pages already resident are left as they are.
        const bool done = madvise(from, static_cast<size_t>(to - from), MADV_POPULATE_WRITE) == 0;
        lock.lock();
        // One failed populate stops both helpers: the flag ends the other helper's wait, and
        // TouchAhead returns early from then on.
        if (!done) {
            m_TouchFailed = true;
            m_TouchWake.notify_all();
            return;
        }
    }
}

void* TBlockPool::Allocate(size_t bytes)
{
    // Large blocks skip the mutex; only their running total, an atomic, is updated.
    if (bytes > kLargestBlock) {
        void* block = ::operator new(bytes);
        m_Large.fetch_add(bytes, std::memory_order_relaxed);
        return block;
    }
    // A 40-byte request with granule 16 is class 3 and takes 48 bytes. With granule 8, a 24-byte
    // request is class 3 and takes exactly 24.
    const size_t sizeClass = ClassOf(bytes);
    const size_t size = sizeClass * m_Granule;
    const std::lock_guard lock(m_Mutex);
    // A freed block stores the list link in its own first bytes, which is why every class is at
    // least one 8-byte granule.
    if (TFreeBlock* block = m_Free[sizeClass]) {
        m_Free[sizeClass] = block->Next;
        m_InUse += size;
        return block;
    }
    // The cursor moves to a new region only when the current tail cannot hold the whole block.
    if (static_cast<size_t>(m_End - m_Next) < size)
        NewRegion();
    void* block = m_Next;
    m_Next += size;
    m_InUse += size;
    // Touching is rescheduled once the cursor comes within half of kTouchAhead of the target,
    // which keeps resident pages ahead of it.
    if (reinterpret_cast<uintptr_t>(m_Next) + kTouchAhead / 2 > reinterpret_cast<uintptr_t>(m_TouchTarget))
        TouchAhead();
    return block;
}

void TBlockPool::Free(void* block, size_t bytes) noexcept
{
    // A null block is ignored, for both small and large sizes.
    if (!block)
        return;
    if (bytes > kLargestBlock) {
        ::operator delete(block);
        m_Large.fetch_sub(bytes, std::memory_order_relaxed);
        return;
    }
    // The size must be the one given to Allocate; a different size would put the block on another
    // class's list.
    const size_t sizeClass = ClassOf(bytes);
    const std::lock_guard lock(m_Mutex);
    m_InUse -= sizeClass * m_Granule;
    auto* freed = static_cast<TFreeBlock*>(block);
    freed->Next = m_Free[sizeClass];
    m_Free[sizeClass] = freed;
}

size_t TBlockPool::RegionCount() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Regions.size();
}

TBlockPool::TUsage TBlockPool::Usage() const
{
    const std::lock_guard lock(m_Mutex);
    TUsage usage{m_InUse, m_Large.load(std::memory_order_relaxed), 0};
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident;
    for (const auto& [start, bytes] : m_Regions) {
        // mincore writes one byte per page, and bit 0 means the page is resident. Pages are
        // counted using the system page size, not the huge page size.
        resident.assign((bytes + page - 1) / page, 0);
        // A region whose residency cannot be read adds nothing to Resident.
        if (mincore(start, bytes, resident.data()) != 0)
            continue;
        for (const unsigned char r : resident)
            usage.Resident += (r & 1) * page;
    }
    return usage;
}

namespace {

// The pools are never destroyed: entities and lists freed during the
// process's exit still come back to them.
TBlockPool& EntityPool()
{
    // The pool is created on first use and deliberately never deleted, so blocks freed late in the
    // process's exit still have their pool.
    static TBlockPool* pool = new TBlockPool();
    return *pool;
}

TBlockPool& ListNodePool()
{
    // 32 MiB regions with 8-byte classes, so list nodes that are allocated in sequence sit next to
    // each other.
    static TBlockPool* pool = new TBlockPool(size_t{32} << 20, ListNodeAlignment);
    return *pool;
}

void* AllocateFrom(TBlockPool& pool, size_t bytes)
{
    // Chosen at compile time, so a sanitizer build never constructs either pool.
    if constexpr (UseHeap)
        return ::operator new(bytes);
    else
        return pool.Allocate(bytes);
}

void FreeTo(TBlockPool& pool, void* block, size_t bytes) noexcept
{
    if constexpr (UseHeap)
        ::operator delete(block);
    else
        pool.Free(block, bytes);
}

} // namespace

void* AllocateEntityMemory(size_t bytes)
{
    return AllocateFrom(EntityPool(), bytes);
}

void FreeEntityMemory(void* block, size_t bytes) noexcept
{
    FreeTo(EntityPool(), block, bytes);
}

void* AllocateListNodeMemory(size_t bytes)
{
    return AllocateFrom(ListNodePool(), bytes);
}

void FreeListNodeMemory(void* block, size_t bytes) noexcept
{
    FreeTo(ListNodePool(), block, bytes);
}

TBlockPool::TUsage EntityMemoryUsage()
{
    // Reports zeros under the sanitizer rather than constructing a pool only to measure it.
    return UseHeap ? TBlockPool::TUsage{} : EntityPool().Usage();
}

TBlockPool::TUsage ListNodeMemoryUsage()
{
    return UseHeap ? TBlockPool::TUsage{} : ListNodePool().Usage();
}
