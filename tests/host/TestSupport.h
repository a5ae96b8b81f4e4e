#ifndef RITORNEL_TEST_SUPPORT_H
#define RITORNEL_TEST_SUPPORT_H

// Small helpers that many of the in-host tests share.
#include "Rig.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// LFOs that change nothing: both depths 0.
inline void steady(const Rig &rig)
{
    rig.set(5, 0);
    rig.set(8, 0);
}

// The settings the nine handlers store, in their own units.
inline std::vector<float> storedOf(const RepeatEngine::State &fx)
{
    return {fx.settings.divisorParam, fx.settings.bufferParam, fx.settings.tempoParam,
            fx.settings.divisorLFO.rateParam, fx.settings.divisorLFO.depthParam, fx.settings.divisorLFO.shapeParam,
            fx.settings.bufferLFO.rateParam, fx.settings.bufferLFO.depthParam, fx.settings.bufferLFO.shapeParam};
}

inline std::vector<float> storedOf(const RepeatEngine &engine) { return storedOf(engine.state()); }

} // namespace pdtest

#endif
