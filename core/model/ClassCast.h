#pragma once
// A downcast asked of every object of a drawing in turn. A dynamic_cast
// that fails compares its target with every class above the object's, by
// name; this one is made once per class met (and per base the object is
// reached through, should a class hold the base twice), and the objects of
// a class already seen are cast statically (the target must be a
// non-virtual base, which the static_cast checks as it compiles).

#include <cstddef>
#include <typeinfo>
#include <vector>

template <class TTarget> class TClassCast {
public:
    // The object as a TTarget, or null when it is none (or null).
    template <class TBase> TTarget* operator()(TBase* object)
    {
        if (!object)
            return nullptr;
        const std::type_info* type = &typeid(*object);
        // Where the pointer sits in the whole object: read from the object's
        // virtual table, without comparing any class.
        const std::ptrdiff_t offset = static_cast<const char*>(static_cast<const void*>(object)) -
                                      static_cast<const char*>(dynamic_cast<const void*>(object));
        for (const TSeen& seen : m_Seen) {
            if (seen.Type == type && seen.Offset == offset)
                return seen.Derives ? static_cast<TTarget*>(object) : nullptr;
        }
        TTarget* cast = dynamic_cast<TTarget*>(object);
        // A class named by two type_info objects is merely seen twice; one
        // whose target does not hold this very base (found by a cast across
        // from another base) is cast dynamically every time.
        if (!cast || static_cast<const TBase*>(cast) == object)
            m_Seen.push_back({type, offset, cast != nullptr});
        return cast;
    }

private:
    struct TSeen {
        const std::type_info* Type;
        std::ptrdiff_t Offset;
        bool Derives;
    };
    std::vector<TSeen> m_Seen;
};
