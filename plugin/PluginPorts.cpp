#include "PluginPorts.h"

#include "ParameterMappings.h"
#include "RepeatEngine.h"

namespace port {

namespace {
void divisorOf(RepeatEngine &e, float v) { e.setDivisor(v); }
void takeOf(RepeatEngine &e, float v) { e.setBuffer(v); }
void divisorRateOf(RepeatEngine &e, float v) { e.setDivisorLFOrate(v); }
void divisorDepthOf(RepeatEngine &e, float v) { e.setDivisorLFOdepth(v); }
void divisorShapeOf(RepeatEngine &e, float v) { e.setDivisorLFOshape(v); }
void takeRateOf(RepeatEngine &e, float v) { e.setBufferLFOrate(v); }
void takeDepthOf(RepeatEngine &e, float v) { e.setBufferLFOdepth(v); }
void takeShapeOf(RepeatEngine &e, float v) { e.setBufferLFOshape(v); }
} // namespace

const Control controls[controlCount] = {
    {"divisor", 27.0f, divisorOf},
    {"take", 81.0f, takeOf},
    {"bpm", 120.0f, nullptr},
    {"divisor_rate", 6.0f, divisorRateOf},
    {"divisor_depth", 0.333f, divisorDepthOf},
    {"divisor_shape", 0.0f, divisorShapeOf},
    {"take_rate", 0.0f, takeRateOf},
    {"take_depth", 0.06f, takeDepthOf},
    {"take_shape", 3.0f, takeShapeOf},
    {"mix", 1.0f, nullptr},
};

// In double, rounded once to the float the object stores, as the off-line
// renderer sends a bpm to the object's tempo inlet.
void setBpm(RepeatEngine &engine, float bpm)
{
    engine.setTempo(static_cast<float>((static_cast<double>(bpm) - mapping::tempoMinBpm) / mapping::tempoRangeBpm));
}

} // namespace port
