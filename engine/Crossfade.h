#ifndef RITORNEL_CROSSFADE_H
#define RITORNEL_CROSSFADE_H

#include <cstdint>

// The equal-power crossfade's gains. A crossfade of `length` samples starts
// with the old material's gain at the cosine of pi / (4 length) and the new
// slice's at its sine; per sample the pair turns by twice that angle through
// a recurrence whose rounding makes every later gain depend on the ones
// before. So the gains depend on the length alone.
namespace crossfade {

struct Start {
    float oldGain, newGain, rotCos, rotSin;
};
Start startFor(int32_t length);

// One step of the recurrence: the updated new gain feeds the old one.
inline void step(float &oldGain, float &newGain, double rotCos, double rotSin)
{
    newGain = static_cast<float>(newGain * rotCos + oldGain * rotSin);
    oldGain = static_cast<float>(oldGain * rotCos - newGain * rotSin);
}

// Every gain of every crossfade up to `longestTabled` samples, worked out
// when the library loads and never written again: steps 0 to `length` of a
// crossfade of `length` samples. Short crossfades, the common ones, then
// cost no cosine, no sine and no chain of dependent rounding steps. The
// gains are floats, kept as the doubles the blend multiplies with.
const int32_t longestTabled = 32;
struct Table {
    Start start[longestTabled + 1];
    double oldGain[longestTabled + 1][longestTabled + 1];
    double newGain[longestTabled + 1][longestTabled + 1];
};
extern const Table table;

} // namespace crossfade

#endif
