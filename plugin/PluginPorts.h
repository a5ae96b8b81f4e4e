#ifndef RITORNEL_PLUGINPORTS_H
#define RITORNEL_PLUGINPORTS_H

#include <cstdint>

class RepeatEngine;

// The plugins' ports, in the order of ritornel.ttl: the ten controls, the
// transport's events in the plugins that follow it, then the audio inputs and
// the audio outputs.
namespace port {

enum : uint32_t {
    divisor, take, bpm, divisorRate, divisorDepth, divisorShape, takeRate, takeDepth, takeShape, mix,
    controlCount,
    events = controlCount,
};

inline uint32_t firstAudio(bool followsTransport) { return followsTransport ? events + 1 : events; }

struct Control {
    const char *symbol;
    float defaultValue;                         // the Pd object's defaults
    void (*handler)(RepeatEngine &, float);    // null for the plugin's own: bpm, mix
};
extern const Control controls[controlCount];

// bpm = 57 + 423 x the object's tempo setting
void setBpm(RepeatEngine &engine, float bpm);

} // namespace port

#endif
