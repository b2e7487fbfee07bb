#pragma once
// TObjectIdIndex: the index from object ID to list node of TGraphicObjList.
// A drawing's IDs are handed out growing, so they lie close together: the
// index keeps pages of PageSize consecutive IDs, each entry the handle of
// one node, and finds a page through a small table, so that an object costs
// about the size of its handle (an unordered_multimap took five times as
// much: a node and a bucket per object). Where IDs are shared, the handles
// after the first of an ID wait in a multimap of their own (rare: copies
// made and not yet renumbered). The handles of an ID are visited in the
// order they were inserted, so that a list that indexes its nodes as it
// appends them finds the first of an ID without keeping an order of its own.
//
// THandle is copyable and compares with == (only handles that were stored
// are compared).

#include <array>
#include <cstdint>
#include <memory>
#include <map>
#include <unordered_map>

template <class THandle>
class TObjectIdIndex {
public:
    static constexpr uint32_t PageSize = 64;

    // Adds the handle under id; may raise std::bad_alloc, and then the
    // index is as it was.
    void Insert(int32_t id, THandle handle)
    {
        const auto [page, slot] = Place(id);
        auto found = m_Pages.find(page);
        if (found == m_Pages.end())
            found = m_Pages.emplace(page, std::make_unique<TPage>()).first;
        TPage& entries = *found->second;
        if (!entries.Holds(slot)) {
            entries.Handles[slot] = handle;
            entries.Used |= Bit(slot);
        } else {
            try {
                m_Shared.emplace(id, handle);
            } catch (...) {
                if (entries.Used == 0)
                    m_Pages.erase(found);
                throw;
            }
        }
        ++m_Size;
    }

    // Calls visit(handle) for every handle under id, in the order they
    // were inserted.
    template <class TVisit>
    void ForEach(int32_t id, TVisit&& visit) const
    {
        const auto [page, slot] = Place(id);
        const auto found = m_Pages.find(page);
        if (found == m_Pages.end() || !found->second->Holds(slot))
            return;
        visit(found->second->Handles[slot]);
        if (m_Shared.empty())
            return;
        const auto [from, to] = m_Shared.equal_range(id);
        for (auto entry = from; entry != to; ++entry)
            visit(entry->second);
    }

    // Removes the handle stored under id; false when it is not there.
    bool Erase(int32_t id, THandle handle) noexcept
    {
        const auto [page, slot] = Place(id);
        const auto found = m_Pages.find(page);
        if (found == m_Pages.end())
            return false;
        TPage& entries = *found->second;
        if (entries.Holds(slot) && entries.Handles[slot] == handle) {
            // A shared ID's next handle (the earliest inserted) takes the
            // entry.
            const auto next = m_Shared.find(id);
            if (next != m_Shared.end()) {
                entries.Handles[slot] = next->second;
                m_Shared.erase(next);
            } else {
                entries.Handles[slot] = THandle{};
                entries.Used &= ~Bit(slot);
                if (entries.Used == 0)
                    m_Pages.erase(found);
            }
            --m_Size;
            return true;
        }
        const auto [from, to] = m_Shared.equal_range(id);
        for (auto entry = from; entry != to; ++entry)
            if (entry->second == handle) {
                m_Shared.erase(entry);
                --m_Size;
                return true;
            }
        return false;
    }

    // Removes the handle wherever it is stored; false when it is nowhere.
    bool EraseAnywhere(THandle handle) noexcept
    {
        for (const auto& [page, entries] : m_Pages)
            for (uint32_t slot = 0; slot < PageSize; ++slot)
                if (entries->Holds(slot) && entries->Handles[slot] == handle)
                    return Erase(IdOf(page, slot), handle);
        for (auto entry = m_Shared.begin(); entry != m_Shared.end(); ++entry)
            if (entry->second == handle) {
                m_Shared.erase(entry);
                --m_Size;
                return true;
            }
        return false;
    }

    void Clear() noexcept
    {
        m_Pages.clear();
        m_Shared.clear();
        m_Size = 0;
    }

    size_t Size() const { return m_Size; }

    // Bytes held: the pages, the page table and the shared handles (their
    // tree nodes estimated as a handle, a key, three links and a colour).
    size_t HeldBytes() const
    {
        return m_Pages.size() * sizeof(TPage) +
               m_Pages.bucket_count() * sizeof(void*) + m_Pages.size() * (sizeof(void*) * 3) +
               m_Shared.size() * (sizeof(THandle) + sizeof(void*) * 4 + sizeof(int32_t));
    }

private:
    struct TPage {
        std::array<THandle, PageSize> Handles{};
        uint64_t Used = 0; // a bit per entry that holds a handle
        bool Holds(uint32_t slot) const { return (Used & Bit(slot)) != 0; }
    };
    static constexpr uint64_t Bit(uint32_t slot) { return uint64_t{1} << slot; }
    struct TPlace {
        uint32_t Page;
        uint32_t Slot;
    };
    static TPlace Place(int32_t id)
    {
        const auto key = static_cast<uint32_t>(id);
        return {key / PageSize, key % PageSize};
    }
    static int32_t IdOf(uint32_t page, uint32_t slot) { return static_cast<int32_t>(page * PageSize + slot); }

    std::unordered_map<uint32_t, std::unique_ptr<TPage>> m_Pages;
    // Ordered: equal keys keep the order of their insertion.
    std::multimap<int32_t, THandle> m_Shared;
    size_t m_Size = 0;
};
