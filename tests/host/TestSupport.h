#ifndef RITORNEL_TEST_SUPPORT_H
#define RITORNEL_TEST_SUPPORT_H

// Small helpers that many of the in-host tests share.
#include "FloatBits.h"
#include "Rig.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace pdtest {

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
