/*
 * Hands out equal-sized blocks carved in order from slabs, reusing released blocks first through a
 * free list threaded through the blocks themselves.
 */
#include "cad/ui/SlabPool.h"

#include <algorithm>
#include <new>

namespace {

// At least a pointer wide so a released block can hold its free-list link, then rounded up to the
// alignment: with 16, a size of 20 gives 32.
size_t RoundedBlockSize(size_t size)
{
    constexpr size_t Alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    size = std::max({size, sizeof(void*), size_t(1)});
    return (size + Alignment - 1) / Alignment * Alignment;
}

} // namespace

TSlabPool::TSlabPool(size_t blockSize, size_t blocksPerSlab)
    : m_BlockSize(RoundedBlockSize(blockSize)), m_BlocksPerSlab(std::max<size_t>(blocksPerSlab, 1))
{
}

void* TSlabPool::Allocate()
{
    if (m_Free) {
        TFreeBlock* block = m_Free;
        m_Free = block->Next;
        block->~TFreeBlock();
        ++m_Live;
        return block;
    }
    if (m_Slabs.empty() || m_UsedInLast == m_BlocksPerSlab) {
        // Left uninitialised: the pages are touched as blocks are used.
        m_Slabs.emplace_back(new std::byte[m_BlockSize * m_BlocksPerSlab]);
        m_UsedInLast = 0;
    }
    void* block = m_Slabs.back().get() + m_UsedInLast * m_BlockSize;
    ++m_UsedInLast;
    ++m_Live;
    return block;
}

void TSlabPool::Release(void* block)
{
    if (!block)
        return;
    m_Free = new (block) TFreeBlock{m_Free};
    if (--m_Live > 0)
        return;
    // No block is live: only the first slab stays, and the free list, which points into the slabs,
    // is dropped.
    m_Slabs.resize(1);
    m_UsedInLast = 0;
    m_Free = nullptr;
}
