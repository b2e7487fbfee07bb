#pragma once
// A facet for the surfaces the drop benches build: its corners, its normal
// turned up, its box.

#include "core/geometry/Tri.h"

namespace kbbench {

inline TTri Tri(const float (&a)[3], const float (&b)[3], const float (&c)[3])
{
    TTri t;
    for (int i = 0; i < 3; ++i) {
        t.A[i] = a[i];
        t.B[i] = b[i];
        t.C[i] = c[i];
    }
    t.ComputeNormal();
    t.UpNormal();
    t.UpdateBox();
    return t;
}

} // namespace kbbench
