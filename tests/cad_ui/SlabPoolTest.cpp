#include "cad/ui/SlabPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uintptr_t Address(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}

// Blocks of a few sizes, over three slabs: within a slab each lies one block
// size after the one before, aligned, and filling each whole block leaves
// the others as they were.
TEST(SlabPool, BlocksInARowLieOneAfterTheOtherWithinASlab)
{
    for (const size_t size : {size_t(1), size_t(8), size_t(24), size_t(144)}) {
        SCOPED_TRACE(size);
        constexpr size_t PerSlab = 5;
        TSlabPool pool(size, PerSlab);
        EXPECT_GE(pool.BlockSize(), size);
        std::vector<void*> blocks;
        for (size_t i = 0; i < 3 * PerSlab; ++i) {
            blocks.push_back(pool.Allocate());
            EXPECT_EQ(Address(blocks.back()) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
            std::memset(blocks.back(), static_cast<int>(i), pool.BlockSize());
        }
        EXPECT_EQ(pool.LiveBlocks(), 3 * PerSlab);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
            EXPECT_EQ(bytes[0], i);
            EXPECT_EQ(bytes[pool.BlockSize() - 1], i);
            if (i % PerSlab != 0) {
                EXPECT_EQ(Address(blocks[i]) - Address(blocks[i - 1]), pool.BlockSize()) << i;
            }
        }
        for (void* block : blocks)
            pool.Release(block);
    }
}

// Released blocks are handed out again, the last released first; once all
// are released the next block is the first slab's first again.
TEST(SlabPool, ReleasedBlocksAreReusedAndAnEmptyPoolStartsOver)
{
    TSlabPool pool(32, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(pool.Allocate());
    pool.Release(blocks[2]);
    pool.Release(blocks[7]);
    pool.Release(nullptr);
    EXPECT_EQ(pool.LiveBlocks(), 8u);
    EXPECT_EQ(pool.Allocate(), blocks[7]);
    EXPECT_EQ(pool.Allocate(), blocks[2]);
    void* fresh = pool.Allocate();
    for (void* block : blocks)
        EXPECT_NE(fresh, block);

    for (void* block : blocks)
        pool.Release(block);
    pool.Release(fresh);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.Allocate(), blocks[0]);
    EXPECT_EQ(pool.Allocate(), blocks[1]);
    EXPECT_EQ(pool.LiveBlocks(), 2u);
}

} // namespace
