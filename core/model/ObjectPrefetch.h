#pragma once
// A walk of a large drawing otherwise waits on memory for each object it
// reaches: the list holds the objects wherever they were made.

#include "core/model/GraphicObject.h"

// Asks for the object's first lines ahead of their use (the next object of
// a walk while the current one is worked on). Null asks for nothing.
inline void PrefetchObject(const TGraphicObject* object)
{
    if (!object)
        return;
    const auto* bytes = reinterpret_cast<const char*>(object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
}
