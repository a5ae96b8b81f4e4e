#ifndef RITORNEL_SOUNDNESS_H
#define RITORNEL_SOUNDNESS_H

// Checks that hold for a ritornel~ whatever it has been sent: every index it
// will use lies inside its repeat buffer and its tables, and every setting can
// be compared before and after a message.
#include "ritornel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pdtest {

// Empty when the engine's next reads and writes stay inside its memory;
// otherwise the broken rule.
std::string boundsFault(const RepeatEngine::State &fx);

// Every field of the object and of its two LFOs that a message could change.
// Floats are kept as their bits, so that NaN compares equal to itself;
// pointers as their addresses.
typedef std::vector<std::int64_t> Settings;
Settings settingsOf(const RepeatEngine::State &fx);

// Empty when every sample is finite and no larger than `limit`.
std::string unboundedSample(const std::vector<float> &samples, float limit);

} // namespace pdtest

#endif
