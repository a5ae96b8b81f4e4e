#include "HeldNotes.h"

#include "ParameterMappings.h"

#include <cmath>

HeldNotes::Change HeldNotes::take(const uint8_t *data, uint32_t size)
{
    if (size < 3) return Change::none;
    const uint32_t status = data[0] & 0xf0u, channel = data[0] & 0x0fu;
    const uint16_t note = static_cast<uint16_t>(channel * kKeys + (data[1] & 0x7fu));
    const bool allOff = status == 0xb0u && (data[1] == 123 || data[1] == 120);  // all notes off, all sound off
    if (status == 0x90u && data[2] != 0) {
        press(note);
        return Change::pressed;
    }
    if (status == 0x80u || status == 0x90u) release(note);  // note on at velocity 0 is a note off
    else if (allOff) releaseChannel(channel);
    else return Change::none;
    return Change::released;
}

void HeldNotes::press(uint16_t note)
{
    release(note);
    stack_[count_++] = note;
}

void HeldNotes::release(uint16_t note)
{
    uint32_t kept = 0;
    for (uint32_t k = 0; k < count_; ++k)
        if (stack_[k] != note) stack_[kept++] = stack_[k];
    count_ = kept;
}

void HeldNotes::releaseChannel(uint32_t channel)
{
    uint32_t kept = 0;
    for (uint32_t k = 0; k < count_; ++k)
        if (stack_[k] / kKeys != channel) stack_[kept++] = stack_[k];
    count_ = kept;
}

namespace notemap {

namespace {

// The divisor the engine reads from what its handler stores for `f`.
double readBack(float f) { return mapping::divisorOf(mapping::divisorSetting(f)); }

// The handler keeps a single-precision square root, and 2 reads back a hair
// below 2, where every take would play straight through: the least value
// that reads back as at least the divisor wanted.
float atLeast(float divisor)
{
    float f = divisor;
    while (readBack(f) < divisor) f = std::nextafter(f, 2 * divisor);
    return f;
}

} // namespace

float divisorFor(int key, float setDivisor)
{
    if (key <= kSetKey) return setDivisor;
    const int halvings = key < kLastKey ? key - kSetKey : kLastKey - kSetKey;
    return atLeast(static_cast<float>(1 << halvings));
}

} // namespace notemap
