/*
 * Checks that truncToInt cuts a double toward zero, gives 0 for not-a-number and stops at the ends
 * of the int32_t range. A plain cast is undefined for such inputs.
 */
#include "Truncate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct TruncCase {
    double input;
    int32_t expected;
};

// The cases sit on both sides of each limit: 2147483648.0 is one too many and saturates, while
// 2147483646.75 still fits and must only lose its fraction.
const TruncCase kTruncCases[] = {
    {std::numeric_limits<double>::quiet_NaN(), 0},
    {-std::numeric_limits<double>::quiet_NaN(), 0},
    {INFINITY, INT32_MAX},
    {-INFINITY, INT32_MIN},
    {1e30, INT32_MAX},
    {-1e30, INT32_MIN},
    {2147483648.0, INT32_MAX},
    {2147483647.0, INT32_MAX},
    {2147483646.75, 2147483646},
    {-2147483648.0, INT32_MIN},
    {-2147483649.0, INT32_MIN},
    {-2147483647.75, -2147483647},
    {2.7, 2},
    {-2.7, -2},
    {0.999, 0},
    {-0.999, 0},
    {-0.0, 0},
    {3.0, 3},
    {-3.0, -3},
    {1e-300, 0},
    // the shape product at the top shape: 1 * 7.99f
    {static_cast<double>(7.99f), 7},
    // a table index just below the end of the cycle
    {static_cast<double>(511.99997f), 511},
};

class TruncToInt : public testing::TestWithParam<TruncCase> {};

TEST_P(TruncToInt, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(GetParam().expected, truncToInt(GetParam().input)) << "input " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Inputs, TruncToInt, testing::ValuesIn(kTruncCases));

} // namespace
