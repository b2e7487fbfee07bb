#pragma once
// TSlabPool: blocks of one size handed out one after the other from large
// slabs, so that blocks allocated in a row lie together in memory, apart
// from whatever else the program allocates meanwhile (the entity tree's
// items: the view reads them in order whenever it lays out its rows).
//
// Promises:
// - Blocks are aligned as operator new aligns them and hold at least the
//   size asked for.
// - A released block is handed out again before a new one.
// - When every block has been released, the next ones are handed out from
//   the start of the first slab again; the other slabs are freed.
// - No locking: one thread per pool.

#include <cstddef>
#include <memory>
#include <vector>

class TSlabPool {
public:
    TSlabPool(size_t blockSize, size_t blocksPerSlab);
    TSlabPool(const TSlabPool&) = delete;
    TSlabPool& operator=(const TSlabPool&) = delete;

    void* Allocate();
    // Nothing for null.
    void Release(void* block);

    // The distance between blocks handed out in a row within a slab.
    size_t BlockSize() const { return m_BlockSize; }
    size_t BlocksPerSlab() const { return m_BlocksPerSlab; }
    size_t LiveBlocks() const { return m_Live; }

private:
    struct TFreeBlock {
        TFreeBlock* Next;
    };

    size_t m_BlockSize;
    size_t m_BlocksPerSlab;
    std::vector<std::unique_ptr<std::byte[]>> m_Slabs;
    // Blocks handed out of the last slab so far.
    size_t m_UsedInLast = 0;
    TFreeBlock* m_Free = nullptr;
    size_t m_Live = 0;
};
