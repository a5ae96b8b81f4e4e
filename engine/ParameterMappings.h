#ifndef RITORNEL_PARAMETERMAPPINGS_H
#define RITORNEL_PARAMETERMAPPINGS_H

#include <cmath>

// Single-precision constants that map the stored, normalised parameters to
// and from the values users send: the handlers use them one way, the engine
// the other.
namespace mapping {

constexpr float divisorMin = 1.92f;      // divisor = p^2 * 220.08 + 1.92
constexpr float divisorRange = 220.08f;
constexpr float takeMinMs = 1.0f;        // ms = (1 - p)^2 * 998 + 1
constexpr float takeRangeMs = 998.0f;
constexpr float tempoMinBpm = 57.0f;     // bpm = p * 423 + 57
constexpr float tempoRangeBpm = 423.0f;
constexpr float hostTempoMinBpm = 20.0f;  // the tempos a plugin host may set
constexpr float hostTempoMaxBpm = 999.0f;
constexpr float rateRows = 23.0f;        // p = row / 23
constexpr float shapeCount = 7.0f;       // p = shape / 7

// The square roots of the handlers and of the dry/wet gains are taken in
// single precision: the quotient is rounded to float first, as sqrtf takes
// it. A root in double differs in the last place for everyday settings
// (take 100 ms, divisor 19) and moves a take or a slice by one sample.
inline float rootOf(double x) { return std::sqrt(static_cast<float>(x)); }  // sqrtf

// The stored divisor and take settings, 0 to 1, of a divisor and of a take
// in ms, as the handlers keep them (at or below the least value: 0 and 1);
// and, in double, the divisor and the take in ms a stored setting stands for,
// as the engine reads them.
inline float divisorSetting(float divisor)
{
    return divisor > divisorMin ? rootOf((static_cast<double>(divisor) - divisorMin) / divisorRange) : 0.0f;
}
inline float takeSetting(float ms)
{
    return ms > takeMinMs ? static_cast<float>(1.0 - rootOf((static_cast<double>(ms) - takeMinMs) / takeRangeMs)) : 1.0f;
}
inline double divisorOf(float p) { return static_cast<double>(p) * p * divisorRange + divisorMin; }
inline double takeMsOf(float p)
{
    const double shortness = 1.0 - p;
    return shortness * shortness * takeRangeMs + takeMinMs;
}

// A tempo in bpm as the tempo handler takes it, 0 to 1, in single precision
// as Pd's [- 57] and [/ 423] work it out: a patch and a host reach the same
// stored tempo from the same bpm.
constexpr float bpmToTempo(float bpm) { return (bpm - tempoMinBpm) / tempoRangeBpm; }
constexpr float tempoToBpm(float tempo) { return tempo * tempoRangeBpm + tempoMinBpm; }

// A host's tempo held to the range hosts use; not a number or none: 120.
inline float hostTempo(float bpm)
{
    if (!(bpm >= hostTempoMinBpm)) return bpm > 0.0f ? hostTempoMinBpm : 120.0f;
    return bpm < hostTempoMaxBpm ? bpm : hostTempoMaxBpm;
}

// A host's tempo as the tempo handler takes it, in double and rounded once,
// as the renderer sends a bpm to the tempo inlet. It differs from
// bpmToTempo in the last place for about 1 float bpm in 60.
inline float hostBpmToTempo(float bpm)
{
    return static_cast<float>((static_cast<double>(bpm) - tempoMinBpm) / tempoRangeBpm);
}

// The equal-power dry/wet law: wet = sin(mix x pi/2), dry = cos(mix x pi/2).
// The ends are exact, so mix 1 is the effect alone and 0 the input alone;
// outside 0 to 1 the nearest end, and not a number the effect alone.
struct MixGains {
    double wet, dry;
};

inline MixGains mixGains(float mix)
{
    const double quarterTurn = 1.5707963267948966;
    if (!(mix < 1.0f)) return {1.0, 0.0};
    if (!(mix > 0.0f)) return {0.0, 1.0};
    return {std::sin(mix * quarterTurn), std::cos(mix * quarterTurn)};
}

} // namespace mapping

#endif
