#ifndef RITORNEL_CROSSFADEGAINS_H
#define RITORNEL_CROSSFADEGAINS_H

#include <cstdint>

// The equal-power crossfade's gains. They follow a recurrence whose start
// and rotation depend on the crossfade's length alone, so the values of
// recent lengths are kept in fixed tables shared by all objects (Pd runs DSP
// on one thread; nothing is allocated on the audio thread).
namespace crossfade {

// One step of the recurrence: the updated new gain feeds the old one.
inline void stepGains(float &oldGain, float &newGain, double rotCos, double rotSin)
{
    newGain = static_cast<float>(newGain * rotCos + oldGain * rotSin);
    oldGain = static_cast<float>(oldGain * rotCos - newGain * rotSin);
}

// The first gains and their rotation for a crossfade of `length` samples:
// the old gain starts at the cosine of pi / (4 length), the new one at its sine.
struct Start {
    int32_t length;  // 0 while empty
    float oldGain, newGain, rotCos, rotSin;
};
const Start &startFor(int32_t length);

// Gains of the steps of one crossfade, for lengths up to `longestKept`.
const int32_t longestKept = 256;
struct Steps {
    int32_t length;  // 0 while empty
    int32_t first;   // the first step held
    float rotCos, rotSin;
    float oldGain[longestKept + 1];
    float newGain[longestKept + 1];
};

// Steps `step` to `length` of a crossfade that is at step `step` with these
// gains and this rotation; `length` at most `longestKept`. What is returned
// holds exactly the gains the recurrence gives from there.
const Steps &stepsFrom(int32_t length, int32_t step, float oldGain, float newGain, float rotCos, float rotSin);

} // namespace crossfade

#endif
