#ifndef MODULATION_TEST_SUPPORT_H
#define MODULATION_TEST_SUPPORT_H

#include "LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Bit-exact float comparison: == would let 0.0 match -0.0.
inline testing::AssertionResult sameFloat(float expected, float actual)
{
    uint32_t e, a;
    std::memcpy(&e, &expected, sizeof e);
    std::memcpy(&a, &actual, sizeof a);
    if (e == a) return testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "expected %.9g (0x%08x), got %.9g (0x%08x)",
                  expected, static_cast<unsigned>(e), actual, static_cast<unsigned>(a));
    return testing::AssertionFailure() << text;
}

// The numbers the C library generator gives after srand(seed).
inline std::vector<int> drawsAfterSeed(unsigned seed, int count)
{
    std::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(std::rand());
    return draws;
}

// A random level is a draw over the generator's range, RAND_MAX + 1 (a power
// of two), rounded to float when stored.
inline float levelOf(int draw)
{
    return static_cast<float>(static_cast<double>(draw) / (static_cast<double>(RAND_MAX) + 1.0));
}

// The table shapes, 0 to 5, each reading a table of its own.
const int kTableShapeCount = 6;

inline float shapeParamFor(int shape) { return static_cast<float>(shape) / 7.0f; }

// The shape number of a stored shape setting.
inline int32_t shapeOf(float shapeParam)
{
    const LFO::Settings settings = {0.0f, 0.0f, shapeParam};
    return settings.shapeNumber();
}

// The LFO's table picked as the engine picks it, from a stored shape
// setting; the shape number it reads by.
inline int32_t pickShape(LFO &lfo, float shapeParam)
{
    const int32_t shape = shapeOf(shapeParam);
    lfo.pickTheLFOwaveform(shape);
    return shape;
}

inline bool tableHolds(const float *table, float value)
{
    for (int i = 0; i < LFO::tableSize; ++i)
        if (std::memcmp(&table[i], &value, sizeof value) == 0) return true;
    return false;
}

#endif
