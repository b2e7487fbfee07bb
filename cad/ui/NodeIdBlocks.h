#pragma once
// TNodeIdBlocks: the entity node ids of one layer of the entity tree, in
// order. Ids only join at the end and are handed out growing, so the list
// stays sorted. They are kept in blocks of at most BlockSize ids with the
// index each block starts at, so that finding an id or the id at an index
// is a binary search and removing one moves the ids of one block and the
// starts of the blocks after it, however long the layer is.

#include "core/model/ViewInterfaces.h"

#include <cstddef>
#include <vector>

class TNodeIdBlocks {
public:
    explicit TNodeIdBlocks(size_t blockSize = 1024);

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // index < size().
    TTreeNodeId operator[](size_t index) const;
    // Adds an id larger than every id of the list at its end.
    void push_back(TTreeNodeId id);
    // The index of the id; -1 when the list does not hold it.
    std::ptrdiff_t IndexOf(TTreeNodeId id) const;
    // Removes the id; false when the list does not hold it.
    bool Erase(TTreeNodeId id);
    void clear();
    // Bytes held by the blocks and their starts, capacity included.
    size_t HeldBytes() const;

    template <class F>
    void ForEach(F&& visit) const
    {
        for (const std::vector<TTreeNodeId>& block : m_Blocks) {
            for (const TTreeNodeId id : block)
                visit(id);
        }
    }

private:
    // The block that holds id if any: the first whose last id is not less.
    size_t BlockOf(TTreeNodeId id) const;
    void RemoveBlock(size_t block);
    // The starts of the blocks from this one on, after a change in it.
    void RestartFrom(size_t block);

    size_t m_BlockSize;
    size_t m_Size = 0;
    std::vector<std::vector<TTreeNodeId>> m_Blocks;
    // The index of each block's first id.
    std::vector<size_t> m_Starts;
};
