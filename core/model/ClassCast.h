#pragma once
// A downcast asked of every object of a drawing in turn. A dynamic_cast
// that fails compares its target with every class above the object's, by
// name; this one is made once per class met, and the objects of a class
// already seen are cast statically (the target must be a non-virtual base
// of the classes cast, which the static_cast checks as it compiles).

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
        for (const TSeen& seen : m_Seen) {
            if (seen.Type == type)
                return seen.Derives ? static_cast<TTarget*>(object) : nullptr;
        }
        TTarget* cast = dynamic_cast<TTarget*>(object);
        // A class named by two type_info objects is merely seen twice.
        m_Seen.push_back({type, cast != nullptr});
        return cast;
    }

private:
    struct TSeen {
        const std::type_info* Type;
        bool Derives;
    };
    std::vector<TSeen> m_Seen;
};
