/*
 * Keeps graphic objects in a node list with an ID index, and tracks every constructed iterator by
 * address, so Add, Remove and Clear refuse while any is registered. Iterators register when made,
 * hand their registration over when moved, and unregister when detached or destroyed; the list's
 * destructor instead nulls each registered iterator's list pointer. Every removal goes in one
 * order: tell the watcher, drop the index entry, erase the node, then delete the object only when
 * the list owns its objects.
 */
#include "core/model/GraphicObjList.h"

#include "core/model/CADSysException.h"

#include <algorithm>
#include <stdexcept>

// --- TGraphicObjIterator ----------------------------------------------------

TGraphicObjIterator::TGraphicObjIterator(TGraphicObjList& list, bool exclusive)
    : m_List(&list), m_Current(list.m_Nodes.begin()), m_Exclusive(exclusive)
{
    // From here until this iterator detaches, the list refuses Add, Remove and Clear, and it
    // counts this one as exclusive when made so.
    list.Register(this);
}

TGraphicObjIterator::TGraphicObjIterator(TGraphicObjIterator&& other) noexcept
    : m_List(other.m_List), m_Current(other.m_Current), m_Exclusive(other.m_Exclusive)
{
    // The registry swaps the moved-from address for this one, so the number of iterators stays the
    // same and the moved-from destructor finds nothing to unregister.
    if (m_List)
        m_List->Replace(&other, this);
    other.m_List = nullptr;
}

TGraphicObjIterator& TGraphicObjIterator::operator=(TGraphicObjIterator&& other) noexcept
{
    if (&other == this)
        return *this;
    // This iterator's own registration is dropped before it takes over the other's.
    Detach();
    m_List = other.m_List;
    m_Current = other.m_Current;
    m_Exclusive = other.m_Exclusive;
    if (m_List)
        m_List->Replace(&other, this);
    other.m_List = nullptr;
    return *this;
}

TGraphicObjIterator::~TGraphicObjIterator()
{
    Detach();
}

void TGraphicObjIterator::Detach() noexcept
{
    if (m_List)
        m_List->Unregister(this);
    m_List = nullptr;
}

TGraphicObject* TGraphicObjIterator::First()
{
    if (!m_List)
        return nullptr;
    // On an empty list begin is end, so First returns null.
    m_Current = m_List->m_Nodes.begin();
    return Current();
}

TGraphicObject* TGraphicObjIterator::Next()
{
    // At the end Next stays there and returns null, never stepping past end.
    if (!m_List || m_Current == m_List->m_Nodes.end())
        return nullptr;
    ++m_Current;
    return Current();
}

TGraphicObject* TGraphicObjIterator::Current() const
{
    if (!m_List || m_Current == m_List->m_Nodes.end())
        return nullptr;
    return m_Current->Object;
}

TGraphicObject* TGraphicObjIterator::Search(int32_t id)
{
    if (!m_List)
        return nullptr;
    // A miss keeps the current position; a hit moves it to the first node still holding id.
    const auto found = m_List->FindNode(id);
    if (found == m_List->m_Nodes.end())
        return nullptr;
    m_Current = found;
    return found->Object;
}

int32_t TGraphicObjIterator::Count() const
{
    return m_List ? m_List->Count() : 0;
}

// --- TExclusiveGraphicObjIterator -------------------------------------------

TGraphicObject* TExclusiveGraphicObjIterator::Unlink()
{
    // A detached iterator, or one at the end, unlinks nothing and returns null.
    if (!m_List || m_Current == m_List->m_Nodes.end())
        return nullptr;
    std::lock_guard lock(m_List->m_Lock);
    auto& nodes = m_List->m_Nodes;
    TGraphicObject* object = m_Current->Object;
    // The watcher hears of the removal while the object is still in the list and the index.
    if (m_List->m_Watcher)
        m_List->m_Watcher->ObjectRemoved(*object);
    m_List->Unindex(m_Current);
    m_Current = nodes.erase(m_Current);
    // Erasing the last node moves the position to the new last node rather than end, so Current
    // still returns an object; erasing an inner node leaves the position on the node that
    // followed.
    if (m_Current == nodes.end() && !nodes.empty())
        m_Current = std::prev(nodes.end());
    return object;
}

void TExclusiveGraphicObjIterator::DeleteCurrent()
{
    const bool owns = m_List && m_List->m_OwnsObjects;
    TGraphicObject* object = Unlink();
    if (owns)
        delete object;
}

std::unique_ptr<TGraphicObject> TExclusiveGraphicObjIterator::RemoveCurrent()
{
    const bool owns = m_List && m_List->m_OwnsObjects;
    TGraphicObject* object = Unlink();
    // For a list that does not own its objects null is returned and the object stays the caller's.
    return owns ? std::unique_ptr<TGraphicObject>(object) : nullptr;
}

// --- TGraphicObjList ---------------------------------------------------------

TGraphicObjList::~TGraphicObjList()
{
    std::lock_guard lock(m_Lock);
    // Nulling each iterator's list pointer makes later calls on it return null or 0 and lets its
    // destructor skip Unregister.
    for (TGraphicObjIterator* it : m_Iterators)
        it->m_List = nullptr;
    m_Iterators.clear();
    FreeAll();
}

TGraphicObjIterator TGraphicObjList::GetIterator()
{
    std::lock_guard lock(m_Lock);
    // A shared iterator is refused only while an exclusive one lives; shared ones may coexist.
    if (m_ExclusiveCount > 0)
        throw ECADListBlocked("TGraphicObjList.GetIterator: The list has exclusive iterator.");
    return TGraphicObjIterator(*this, false);
}

TExclusiveGraphicObjIterator TGraphicObjList::GetExclusiveIterator()
{
    std::lock_guard lock(m_Lock);
    // An exclusive iterator needs the registry empty of iterators of either kind.
    if (!m_Iterators.empty())
        throw ECADListBlocked("TGraphicObjList.GetExclusiveIterator: The list has active iterators.");
    return TExclusiveGraphicObjIterator(*this, true);
}

// Registered as exclusive without either check: it blocks later GetIterator calls yet coexists
// with iterators made before.
TGraphicObjIterator TGraphicObjList::GetExclusiveIteratorUnchecked()
{
    std::lock_guard lock(m_Lock);
    return TGraphicObjIterator(*this, true);
}

void TGraphicObjList::AddNode(TGraphicObject* object, bool owned, std::optional<int32_t> id)
{
    if (!object)
        throw std::invalid_argument("TGraphicObjList.Add: null object");
    // The call must match the list's kind: Add on a referencing list, or AddReference on an owning
    // one, is refused before the lock is taken.
    if (owned != m_OwnsObjects)
        throw std::logic_error(owned ? "TGraphicObjList.Add: the list does not own its objects"
                                     : "TGraphicObjList.AddReference: the list owns its objects");
    std::lock_guard lock(m_Lock);
    if (!m_Iterators.empty())
        throw ECADListBlocked("TGraphicObjList.Add: The list has active iterators.");
    // The old ID is kept so any failure below puts it back; with no id given the object keeps its
    // own.
    const int32_t oldID = object->ID();
    if (id)
        object->SetID(*id);
    try {
        m_Nodes.push_back(TNode{object});
        try {
            // Each failing step undoes the ones before: an index failure pops the node, a watcher
            // throw unindexes and pops, and the outer catch restores the ID, so a refused add
            // leaves list, index and object as they were.
            Index(std::prev(m_Nodes.end()));
        } catch (...) {
            m_Nodes.pop_back();
            throw;
        }
        try {
            if (m_Watcher)
                m_Watcher->ObjectAdded(*object);
        } catch (...) {
            Unindex(std::prev(m_Nodes.end()));
            m_Nodes.pop_back();
            throw;
        }
    } catch (...) {
        object->SetID(oldID);
        throw;
    }
}

void TGraphicObjList::AddReference(TGraphicObject& object)
{
    AddNode(&object, false, std::nullopt);
}

TGraphicObjList::TNodes::iterator TGraphicObjList::FindNode(int32_t id) const
{
    // The index visits the nodes of an ID in list order: the first that
    // still has the ID is the answer (an entry whose object has changed its
    // ID since is none).
    auto found = m_Nodes.end();
    // Example: A and B indexed under 7, then A's ID set to 8: Find(7) skips A's entry and returns
    // B.
    m_Index.ForEach(id, [&](TNodes::iterator node) {
        if (found == m_Nodes.end() && node->Object->ID() == id)
            found = node;
    });
    return found;
}

TGraphicObjList::TNodes::iterator TGraphicObjList::NodeOf(const TGraphicObject& object) const
{
    auto found = m_Nodes.end();
    // Matched by address under the object's current ID, so an object renamed after indexing is not
    // found here until Reindex.
    m_Index.ForEach(object.ID(), [&](TNodes::iterator node) {
        if (node->Object == &object)
            found = node;
    });
    return found;
}

bool TGraphicObjList::Holds(const TGraphicObject& object) const
{
    return NodeOf(object) != m_Nodes.end();
}

bool TGraphicObjList::ObjectAfter(const TGraphicObject& object, TGraphicObject*& next) const
{
    auto node = NodeOf(object);
    if (node == m_Nodes.end())
        return false;
    ++node;
    // True with null in next when the object is last; false leaves next untouched.
    next = node == m_Nodes.end() ? nullptr : node->Object;
    return true;
}

bool TGraphicObjList::Remove(const TGraphicObject& object)
{
    std::lock_guard lock(m_Lock);
    if (!m_Iterators.empty())
        throw ECADListBlocked("TGraphicObjList.Delete: The list has active iterators.");
    const auto node = NodeOf(object);
    if (node == m_Nodes.end())
        return false;
    TGraphicObject* removed = node->Object;
    if (m_Watcher)
        m_Watcher->ObjectRemoved(*removed);
    Unindex(node);
    m_Nodes.erase(node);
    if (m_OwnsObjects)
        delete removed;
    return true;
}

TGraphicObject* TGraphicObjList::Find(int32_t id) const
{
    const auto found = FindNode(id);
    return found == m_Nodes.end() ? nullptr : found->Object;
}

void TGraphicObjList::Index(TNodes::iterator node)
{
    m_Index.Insert(node->Object->ID(), node);
}

void TGraphicObjList::Unindex(TNodes::iterator node) noexcept
{
    // The entry sits under the ID the object had when it was indexed, which
    // is its ID now unless it was changed behind the list's back.
    if (!m_Index.Erase(node->Object->ID(), node))
        m_Index.EraseAnywhere(node);
}

void TGraphicObjList::Reindex()
{
    std::lock_guard lock(m_Lock);
    // Rebuilding from the list puts every node under its object's current ID, in list order.
    m_Index.Clear();
    for (auto node = m_Nodes.begin(); node != m_Nodes.end(); ++node)
        Index(node);
}

bool TGraphicObjList::Delete(int32_t id)
{
    // A miss raises rather than returning false, so true is the only value returned; the exclusive
    // iterator unregisters as it leaves scope.
    if (IsBlocked())
        throw ECADListBlocked("TGraphicObjList.Delete: The list has active iterators.");
    TExclusiveGraphicObjIterator it = GetExclusiveIterator();
    if (!it.Search(id))
        throw ECADListObjNotFound("TGraphicObjList.Delete: Object not found");
    it.DeleteCurrent();
    return true;
}

void TGraphicObjList::Clear()
{
    std::lock_guard lock(m_Lock);
    if (!m_Iterators.empty())
        throw ECADListBlocked("TGraphicObjList.Clear: The list has active iterators.");
    FreeAll();
}

bool TGraphicObjList::IsBlocked() const
{
    std::lock_guard lock(m_Lock);
    return !m_Iterators.empty();
}

bool TGraphicObjList::HasExclusiveIterator() const
{
    std::lock_guard lock(m_Lock);
    return m_ExclusiveCount > 0;
}

int32_t TGraphicObjList::IteratorCount() const
{
    std::lock_guard lock(m_Lock);
    return static_cast<int32_t>(m_Iterators.size());
}

void TGraphicObjList::Register(TGraphicObjIterator* it)
{
    std::lock_guard lock(m_Lock);
    m_Iterators.push_back(it);
    // m_ExclusiveCount follows the exclusive entries of m_Iterators, which GetIterator reads.
    if (it->m_Exclusive)
        ++m_ExclusiveCount;
}

void TGraphicObjList::Unregister(TGraphicObjIterator* it) noexcept
{
    std::lock_guard lock(m_Lock);
    const auto found = std::find(m_Iterators.begin(), m_Iterators.end(), it);
    if (found == m_Iterators.end())
        return;
    m_Iterators.erase(found);
    // Only an address found in the registry lowers the count, and the guard keeps it from going
    // below zero.
    if (it->m_Exclusive && m_ExclusiveCount > 0)
        --m_ExclusiveCount;
}

void TGraphicObjList::Replace(TGraphicObjIterator* from, TGraphicObjIterator* to) noexcept
{
    std::lock_guard lock(m_Lock);
    std::replace(m_Iterators.begin(), m_Iterators.end(), from, to);
}

void TGraphicObjList::FreeAll() noexcept
{
    std::lock_guard lock(m_Lock);
    // ListCleared is sent only when there were nodes; clearing an empty list is silent.
    if (m_Watcher && !m_Nodes.empty())
        m_Watcher->ListCleared();
    TNodes nodes;
    // Swapping the nodes out first leaves the list and its index empty before any object is
    // deleted.
    nodes.swap(m_Nodes);
    m_Index.Clear();
    if (m_OwnsObjects)
        for (const TNode& node : nodes)
            delete node.Object;
}
