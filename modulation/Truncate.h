#ifndef RITORNEL_TRUNCATE_H
#define RITORNEL_TRUNCATE_H

#include <cstdint>

// The one float-to-int conversion of the project: truncation toward zero,
// defined for every input. Values beyond the 32-bit range saturate at its
// limits; NaN becomes 0, which every caller treats as "nothing": row 0, shape
// 0, an empty slice or crossfade, a take that the take bounds then lift to 2.
inline int32_t truncToInt(double x)
{
    if (x != x) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

#endif
