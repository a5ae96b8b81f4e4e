#ifndef RITORNEL_FLOATBITS_H
#define RITORNEL_FLOATBITS_H

// Floats as bits, for tests that compare to the bit.
#include <cstdint>
#include <cstring>
#include <limits>

namespace pdtest {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A float's bits: compares -0 with +0 and NaN with NaN as different values.
inline uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

} // namespace pdtest

#endif
