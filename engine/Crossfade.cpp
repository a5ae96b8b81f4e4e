/*
 * Works out a crossfade's start gains and rotation, and fills the shared table by running the
 * recurrence itself, so an entry carries the same rounding as stepping sample by sample.
 */
#include "Crossfade.h"

#include <cmath>

namespace crossfade {

namespace {

const float kPi = 3.1415927f;

Table filledTable()
{
    Table t = {};
    // Starts at 1 because startFor divides by the length; row 0 stays zero.
    for (int32_t length = 1; length <= longestTabled; ++length) {
        const Start s = startFor(length);
        t.start[length] = s;
        float oldGain = s.oldGain, newGain = s.newGain;
        for (int32_t k = 0; k <= length; ++k) {
            t.oldGain[length][k] = oldGain;
            t.newGain[length][k] = newGain;
            step(oldGain, newGain, s.rotCos, s.rotSin);
        }
    }
    return t;
}

} // namespace

Start startFor(int32_t length)
{
    const float theta = static_cast<float>(static_cast<double>(kPi) / (4.0 * length));
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // Double-angle formulas: length 2 starts at about 0.924 and 0.383 and turns by 45 degrees a
    // step.
    const Start start = {c, s, static_cast<float>(static_cast<double>(c) * c - static_cast<double>(s) * s),
                         static_cast<float>(2.0 * c * s)};
    return start;
}

const Table table = filledTable();

} // namespace crossfade
