#pragma once
// TNodeIdBlocks: the entity nodes of one layer of the entity tree, in
// order, each as its key: its id less the first id the tree handed out
// since it was last emptied (4 bytes where an id takes 8). Keys only join
// at the end and are handed out growing, so the list stays sorted. They
// are kept in blocks of at most BlockSize keys with the index each block
// starts at, so that finding a key or the key at an index is a binary
// search and removing one moves the keys of one block and the starts of the
// blocks after it, however long the layer is.

#include <cstddef>
#include <cstdint>
#include <vector>

using TNodeKey = uint32_t;

class TNodeIdBlocks {
public:
    explicit TNodeIdBlocks(size_t blockSize = 1024);

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // index < size().
    TNodeKey operator[](size_t index) const;
    // Adds a key larger than every key of the list at its end.
    void push_back(TNodeKey key);
    // The index of the key; -1 when the list does not hold it.
    std::ptrdiff_t IndexOf(TNodeKey key) const;
    // Removes the key; false when the list does not hold it.
    bool Erase(TNodeKey key);
    void clear();
    // Bytes held by the blocks and their starts, capacity included.
    size_t HeldBytes() const;

    template <class F>
    void ForEach(F&& visit) const
    {
        for (const std::vector<TNodeKey>& block : m_Blocks) {
            for (const TNodeKey key : block)
                visit(key);
        }
    }

private:
    // The block that holds key if any: the first whose last key is not less.
    size_t BlockOf(TNodeKey key) const;
    void RemoveBlock(size_t block);
    // The starts of the blocks from this one on, after a change in it.
    void RestartFrom(size_t block);

    size_t m_BlockSize;
    size_t m_Size = 0;
    std::vector<std::vector<TNodeKey>> m_Blocks;
    // The index of each block's first key.
    std::vector<size_t> m_Starts;
};
