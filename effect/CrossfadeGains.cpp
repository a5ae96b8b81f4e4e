/*
 * Keeps the gains of recent crossfades, so that a repeated length costs neither a new cosine and
 * sine nor a new pass through the recurrence. A slice decision copies its start and rotation from
 * startFor; a crossfade run then hands its current gains to stepsFrom and reads the rest from the
 * table.
 */
#include "CrossfadeGains.h"

#include <cmath>
#include <cstring>

namespace crossfade {

namespace {

const float kPi = 3.1415927f;
const int32_t kSlots = 16;  // lengths that share a slot differ by a multiple of it

Start starts[kSlots];
Steps steps[kSlots];

// Compares bit patterns, so +0 and -0 count as different and a hit returns exactly what stepping
// would.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool holds(const Steps &s, int32_t length, int32_t step, float oldGain, float newGain, float rotCos, float rotSin)
{
    return s.length == length && step >= s.first && sameBits(s.rotCos, rotCos) && sameBits(s.rotSin, rotSin) &&
           sameBits(s.oldGain[step], oldGain) && sameBits(s.newGain[step], newGain);
}

} // namespace

// A cosine and a sine cost more than the rest of a slice decision.
const Start &startFor(int32_t length)
{
    Start &s = starts[length % kSlots];
    if (s.length == length) return s;
    const float theta = static_cast<float>(static_cast<double>(kPi) / (4.0 * length));
    const float c = std::cos(theta);
    const float sine = std::sin(theta);
    // The double-angle formulas give a rotation of twice theta: length 4 starts at 11.25 degrees
    // and turns by 22.5.
    s = {length, c, sine, static_cast<float>(static_cast<double>(c) * c - static_cast<double>(sine) * sine),
         static_cast<float>(2.0 * c * sine)};
    return s;
}

const Steps &stepsFrom(int32_t length, int32_t step, float oldGain, float newGain, float rotCos, float rotSin)
{
    Steps &s = steps[length % kSlots];
    if (holds(s, length, step, oldGain, newGain, rotCos, rotSin)) return s;
    s.length = length;
    // Entries below this step may belong to another crossfade, so holds refuses them.
    s.first = step;
    s.rotCos = rotCos;
    s.rotSin = rotSin;
    for (int32_t k = step; k < length; ++k) {
        s.oldGain[k] = oldGain;
        s.newGain[k] = newGain;
        stepGains(oldGain, newGain, rotCos, rotSin);
    }
    // One entry past the last step: a run that ends the crossfade reads its closing gains here.
    s.oldGain[length] = oldGain;
    s.newGain[length] = newGain;
    return s;
}

} // namespace crossfade
