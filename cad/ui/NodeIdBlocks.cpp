/*
 * Keeps a sorted list of keys as a vector of blocks, plus a parallel vector with each block's
 * starting index. push_back fills the last block and opens a new one when it is full. operator[]
 * and IndexOf binary-search the starts or the blocks' last keys. Erase removes one key, drops or
 * merges blocks, then recomputes the starts after the change. No block is left empty, which
 * BlockOf relies on when it reads block.back().
 */
#include "cad/ui/NodeIdBlocks.h"

#include <algorithm>

TNodeIdBlocks::TNodeIdBlocks(size_t blockSize) : m_BlockSize(std::max<size_t>(blockSize, 2)) {}

TNodeKey TNodeIdBlocks::operator[](size_t index) const
{
    // Finds the block holding index: with starts {0, 3, 5} and index 4, upper_bound stops at 5,
    // giving block 1 and offset 1.
    const auto after = std::upper_bound(m_Starts.begin(), m_Starts.end(), index);
    const auto block = static_cast<size_t>(after - m_Starts.begin()) - 1;
    return m_Blocks[block][index - m_Starts[block]];
}

void TNodeIdBlocks::push_back(TNodeKey key)
{
    if (m_Blocks.empty() || m_Blocks.back().size() >= m_BlockSize) {
        // Reserving first means the later push_back onto m_Starts cannot fail after the block was
        // added, keeping both vectors the same length.
        m_Starts.reserve(m_Starts.size() + 1);
        std::vector<TNodeKey> block;
        block.reserve(m_BlockSize);
        m_Blocks.push_back(std::move(block));
        m_Starts.push_back(m_Size);
    }
    m_Blocks.back().push_back(key);
    ++m_Size;
}

size_t TNodeIdBlocks::BlockOf(TNodeKey key) const
{
    const auto it = std::lower_bound(m_Blocks.begin(), m_Blocks.end(), key,
                                     [](const std::vector<TNodeKey>& block, TNodeKey value) {
                                         return block.back() < value;
                                     });
    return static_cast<size_t>(it - m_Blocks.begin());
}

std::ptrdiff_t TNodeIdBlocks::IndexOf(TNodeKey key) const
{
    const size_t block = BlockOf(key);
    if (block >= m_Blocks.size())
        return -1;
    const std::vector<TNodeKey>& keys = m_Blocks[block];
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    if (it == keys.end() || *it != key)
        return -1;
    return static_cast<std::ptrdiff_t>(m_Starts[block]) + (it - keys.begin());
}

bool TNodeIdBlocks::Erase(TNodeKey key)
{
    size_t block = BlockOf(key);
    if (block >= m_Blocks.size())
        return false;
    std::vector<TNodeKey>& keys = m_Blocks[block];
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    if (it == keys.end() || *it != key)
        return false;
    keys.erase(it);
    --m_Size;
    // An empty block goes; a short one joins a neighbour when both fit in
    // half a block, so that deletes do not leave many near-empty blocks.
    if (keys.empty()) {
        RemoveBlock(block);
    } else if (block + 1 < m_Blocks.size() && keys.size() + m_Blocks[block + 1].size() <= m_BlockSize / 2) {
        keys.insert(keys.end(), m_Blocks[block + 1].begin(), m_Blocks[block + 1].end());
        RemoveBlock(block + 1);
    } else if (block > 0 && keys.size() + m_Blocks[block - 1].size() <= m_BlockSize / 2) {
        m_Blocks[block - 1].insert(m_Blocks[block - 1].end(), keys.begin(), keys.end());
        RemoveBlock(block);
        // The merged keys now live in the previous block, so the starts are recomputed from there.
        --block;
    }
    RestartFrom(block);
    return true;
}

void TNodeIdBlocks::RemoveBlock(size_t block)
{
    m_Blocks.erase(m_Blocks.begin() + static_cast<std::ptrdiff_t>(block));
    m_Starts.erase(m_Starts.begin() + static_cast<std::ptrdiff_t>(block));
}

void TNodeIdBlocks::RestartFrom(size_t block)
{
    // The first start is reset to 0 because removing block 0 moves another block into that slot.
    if (!m_Starts.empty())
        m_Starts[0] = 0;
    for (size_t i = std::max<size_t>(block, 1); i < m_Blocks.size(); ++i)
        m_Starts[i] = m_Starts[i - 1] + m_Blocks[i - 1].size();
}

void TNodeIdBlocks::clear()
{
    m_Blocks.clear();
    m_Starts.clear();
    m_Size = 0;
}

size_t TNodeIdBlocks::HeldBytes() const
{
    size_t bytes = m_Blocks.capacity() * sizeof(m_Blocks[0]) + m_Starts.capacity() * sizeof(size_t);
    for (const std::vector<TNodeKey>& block : m_Blocks)
        bytes += block.capacity() * sizeof(TNodeKey);
    return bytes;
}
