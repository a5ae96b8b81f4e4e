#ifndef RITORNEL_TRUNCATE_H
#define RITORNEL_TRUNCATE_H

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The one float-to-int conversion of the project: truncation toward zero,
// defined for every input and the same on every processor. Values beyond the
// 32-bit range saturate at its limits; NaN becomes 0, which every caller
// treats as "nothing": row 0, shape 0, an empty slice or crossfade, a take
// that the take bounds then lift to 2. It runs at every slice decision.
#if defined(__SSE2__)
// The processor's truncation answers INT32_MIN for NaN and for anything out
// of range, so only that answer needs a second look.
inline int32_t truncToInt(double x)
{
    const int32_t t = _mm_cvttsd_si32(_mm_set_sd(x));
    if (t != INT32_MIN) return t;
    if (x != x) return 0;
    return x > 0 ? INT32_MAX : INT32_MIN;
}
#else
// C++ leaves the conversion of an out-of-range value undefined, so the range
// is checked first; inside it the conversion truncates.
inline int32_t truncToInt(double x)
{
    if (x != x) return 0;
    if (x >= 2147483648.0) return INT32_MAX;
    if (x <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}
#endif

#endif
