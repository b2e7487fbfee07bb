/*
 * Implements the points sets' storage. Slot blocks come from the entities' pool through NewSlots
 * and FreeSlots. Put is the one place that stores a point, grows the block and raises the count,
 * and the firing methods call Put and then NotifyChanged. The callback lives in a union whose
 * active member m_CallbackHeld selects, so DropCallback runs before either member is replaced and
 * in the destructor. Both bounds methods start from the first point made cartesian and widen over
 * the rest, so an empty set returns the box as default-constructed.
 */
#include "core/geometry/PointsSet.h"

#include "core/model/CADSysException.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

template <class TPointT, class TSelf>
TPointsSetBase<TPointT, TSelf>::TPointsSetBase(int capacity)
{
    // Clamping before the cast keeps the uint16 capacity from wrapping: -5 gives an empty set with
    // no block, and 70000 gives 65,535 slots.
    capacity = std::clamp(capacity, 0, kMaxPoints);
    m_Points = NewSlots(capacity, nullptr, 0);
    m_Capacity = static_cast<uint16_t>(capacity);
}

template <class TPointT, class TSelf>
TPointsSetBase<TPointT, TSelf>::~TPointsSetBase()
{
    // A held std::function is deleted before the slots are freed; a plain function pointer needs
    // nothing.
    DropCallback();
    FreeSlots(m_Points, m_Capacity);
}

template <class TPointT, class TSelf>
TPointT* TPointsSetBase<TPointT, TSelf>::NewSlots(int n, const TPointT* from, int keep)
{
    // Copying old slots with memcpy and freeing them without destructor calls hold only for such
    // point types, so any other type fails to compile here.
    static_assert(std::is_trivially_copyable_v<TPointT> && std::is_trivially_destructible_v<TPointT>);
    // Capacity 0 owns no block, which FreeSlots matches by skipping null.
    if (n == 0)
        return nullptr;
    auto* slots = static_cast<TPointT*>(AllocateEntityMemory(static_cast<size_t>(n) * sizeof(TPointT)));
    if (keep > 0)
        std::memcpy(static_cast<void*>(slots), from, static_cast<size_t>(keep) * sizeof(TPointT));
    // Every slot past keep is filled with TPointT{}, so no slot between count and capacity is left
    // uninitialized.
    std::uninitialized_fill(slots + keep, slots + n, TPointT{});
    return slots;
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::FreeSlots(TPointT* slots, int n) noexcept
{
    // The size handed back to the pool is n slots, so callers pass the capacity the block was made
    // with.
    if (slots)
        FreeEntityMemory(slots, static_cast<size_t>(n) * sizeof(TPointT));
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::DropCallback() noexcept
{
    // Only when m_CallbackHeld is set does the shared word hold a heap TOnChange; otherwise it
    // holds the plain pointer and nothing is freed.
    if (m_CallbackHeld)
        delete m_Held;
    m_CallbackHeld = false;
    // Nulling m_Notify clears the shared word, so no callback of either form remains.
    m_Notify = nullptr;
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::SetOnChange(TOnChange onChange)
{
    // The new callback is moved to the heap before the old one is dropped, so a failing new leaves
    // the previous callback in place; an empty TOnChange just drops the old one.
    auto* held = onChange ? new TOnChange(std::move(onChange)) : nullptr;
    DropCallback();
    if (held) {
        m_Held = held;
        m_CallbackHeld = true;
    }
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::SetOnChange(TNotify notify)
{
    DropCallback();
    m_Notify = notify;
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::Raise(const char* method, const char* what) const
{
    // For a 2D set, Get's refusal reads "TPointsSet2D.Get: Index out of bound".
    throw ECADOutOfBound(std::string(TSelf::kClassName) + "." + method + ": " + what);
}

template <class TPointT, class TSelf>
TPointT TPointsSetBase<TPointT, TSelf>::Get(int index) const
{
    // An index equal to count is refused even when the capacity has a slot there: Get reads only
    // stored points.
    if (index < 0 || index >= m_Count)
        Raise("Get", "Index out of bound");
    return m_Points[static_cast<size_t>(index)];
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::EnsureCapacity(int n)
{
    if (n <= m_Capacity)
        return;
    // Any n up to 65,535 is granted, even for a set that is not growable.
    if (n > kMaxPoints)
        Raise("EnsureCapacity", "Vector out of bound");
    // All old capacity slots are copied, not only count, so points stored beyond count survive
    // growth.
    TPointT* grown = NewSlots(n, m_Points, m_Capacity);
    FreeSlots(m_Points, m_Capacity);
    m_Points = grown;
    m_Capacity = static_cast<uint16_t>(n);
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::Put(int index, const TPointT& point)
{
    // The last index keeps count + 1 within the uint16 range.
    if (index < 0 || index >= kMaxPoints)
        Raise("Put", "Vector out of bound");
    if (index >= m_Capacity) {
        if (!m_Growable)
            Raise("Put", "Vector out of bound");
        // Example: capacity 4 and Put at 5 grows to max(6, 9) = 9; capacity 40000 and Put at 40000
        // grows to min(80001, 65535) = 65,535. The +1 lets capacity 0 grow too.
        EnsureCapacity(std::min(std::max(index + 1, 2 * m_Capacity + 1), static_cast<int>(kMaxPoints)));
    }
    m_Points[static_cast<size_t>(index)] = point;
    // A store below count replaces a point; one at or past count makes count index + 1, and slots
    // skipped in between keep what they held.
    if (index >= m_Count)
        m_Count = static_cast<uint16_t>(index + 1);
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::SetPoint(int index, const TPointT& point)
{
    Put(index, point);
    NotifyChanged();
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::Add(const TPointT& point)
{
    // Appending through Put means a full growable set grows and a full fixed one raises before any
    // callback fires.
    SetPoint(m_Count, point);
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::CopyFrom(const TSelf& source)
{
    if (&source == this)
        return;
    // The new block is made before the old one is freed, so a failed allocation leaves this set as
    // it was.
    TPointT* copy = NewSlots(source.m_Capacity, source.m_Points, source.m_Capacity);
    FreeSlots(m_Points, m_Capacity);
    m_Points = copy;
    m_Capacity = source.m_Capacity;
    m_Count = source.m_Count;
    m_Growable = source.m_Growable;
}

template <class TPointT, class TSelf>
void TPointsSetBase<TPointT, TSelf>::NotifyChanged()
{
    // A callback that changes its own set finds m_DisableEvents already true and returns here,
    // which stops re-entry.
    if (m_DisableEvents || (!m_CallbackHeld && !m_Notify))
        return;
    m_DisableEvents = true;
    // The flag is set only when it was false, so putting false back from a destructor restores the
    // prior state even when the callback throws.
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = false; }
    } restore{m_DisableEvents};
    if (m_CallbackHeld)
        (*m_Held)(static_cast<TSelf&>(*this));
    else
        m_Notify(static_cast<TSelf&>(*this));
}

// Explicit instantiation for the two sets, matching the extern declarations in the header.
template class TPointsSetBase<TPoint2D, TPointsSet2D>;
template class TPointsSetBase<TPoint3D, TPointsSet3D>;

void TPointsSet2D::AddPoints(std::span<const TPoint2D> points)
{
    const size_t k = points.size();
    const size_t needed = static_cast<size_t>(m_Count) + k;
    // Checking before any store lets a refused call leave the set unchanged; the size_t sum cannot
    // overflow for a huge span.
    if (needed > static_cast<size_t>(kMaxPoints) || (!m_Growable && needed > m_Capacity))
        Raise("AddPoints", "Vector out of bound");
    // Room for exactly the points added: a set made with the capacity of
    // the points it is given is filled without growing.
    if (m_Growable)
        EnsureCapacity(static_cast<int>(needed));
    // Each Put appends at the current count without firing; the one NotifyChanged follows the
    // loop.
    for (const TPoint2D& p : points)
        Put(m_Count, p);
    NotifyChanged();
}

void TPointsSet2D::Insert(int index, const TPoint2D& point)
{
    if (index < 0 || index >= m_Count)
        Raise("Insert", "Vector out of bound");
    // Appending a copy first lets Put grow or refuse before anything moves. Example: [a,b,c] with
    // Insert(1,x): Put gives [a,b,c,x], move_backward gives [a,b,b,c], then the store gives
    // [a,x,b,c].
    Put(m_Count, point);
    std::move_backward(m_Points + index, m_Points + (m_Count - 1), m_Points + m_Count);
    m_Points[static_cast<size_t>(index)] = point;
    NotifyChanged();
}

void TPointsSet2D::Delete(int index)
{
    if (index < 0 || index >= m_Count)
        Raise("Delete", "Vector out of bound");
    // Shifting down overwrites the point; the old last slot keeps a copy beyond count, and the
    // capacity never shrinks.
    std::move(m_Points + index + 1, m_Points + m_Count, m_Points + index);
    --m_Count;
    NotifyChanged();
}

TRect2D TPointsSet2D::BoundsOf(std::span<const TPoint2D> points)
{
    TRect2D r;
    if (points.empty())
        return r;
    // Starting from the first point rather than from infinities keeps the box at real coordinates;
    // both corners are built with weight 1.
    const TPoint2D first = CartesianPoint2D(points[0]);
    r.FirstEdge = TPoint2D{first.X, first.Y, 1.0};
    r.SecondEdge = r.FirstEdge;
    for (const TPoint2D& stored : points) {
        const TPoint2D p = CartesianPoint2D(stored);
        r.FirstEdge.X = std::min(r.FirstEdge.X, p.X);
        r.FirstEdge.Y = std::min(r.FirstEdge.Y, p.Y);
        r.SecondEdge.X = std::max(r.SecondEdge.X, p.X);
        r.SecondEdge.Y = std::max(r.SecondEdge.Y, p.Y);
    }
    return r;
}

TBox3D TPointsSet3D::GetBounds() const
{
    TBox3D b;
    if (m_Count == 0)
        return b;
    // Same walk as the 2D BoundsOf, with Z added.
    const TPoint3D first = CartesianPoint3D(m_Points[0]);
    b.FirstEdge = TPoint3D{first.X, first.Y, first.Z, 1.0};
    b.SecondEdge = b.FirstEdge;
    for (const TPoint3D& stored : Points()) {
        const TPoint3D p = CartesianPoint3D(stored);
        b.FirstEdge.X = std::min(b.FirstEdge.X, p.X);
        b.FirstEdge.Y = std::min(b.FirstEdge.Y, p.Y);
        b.FirstEdge.Z = std::min(b.FirstEdge.Z, p.Z);
        b.SecondEdge.X = std::max(b.SecondEdge.X, p.X);
        b.SecondEdge.Y = std::max(b.SecondEdge.Y, p.Y);
        b.SecondEdge.Z = std::max(b.SecondEdge.Z, p.Z);
    }
    return b;
}

void CopyPointsRange(TPointsSet2D& destination, const TPointsSet2D& source, int first, int last)
{
    try {
        // Growth beyond the maximum, a negative first, or a read past the source's count raises
        // into the catch; the indices stored before the refusal stay copied.
        destination.EnsureCapacity(last + 1);
        for (int i = first; i <= last; ++i)
            destination.Put(i, source.Get(i));
    } catch (const ECADOutOfBound&) {
        // The copy ends at the first refusal; the callback still fires.
    }
    destination.NotifyChanged();
}
