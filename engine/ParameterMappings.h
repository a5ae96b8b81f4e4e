#ifndef RITORNEL_PARAMETERMAPPINGS_H
#define RITORNEL_PARAMETERMAPPINGS_H

#include <cmath>

// Single-precision constants that map the stored, normalised parameters to
// and from the values users send: the handlers use them one way, the engine
// the other.
namespace mapping {

const float divisorMin = 1.92f;      // divisor = p^2 * 220.08 + 1.92
const float divisorRange = 220.08f;
const float takeMinMs = 1.0f;        // ms = (1 - p)^2 * 998 + 1
const float takeRangeMs = 998.0f;
const float tempoMinBpm = 57.0f;     // bpm = p * 423 + 57
const float tempoRangeBpm = 423.0f;
const float rateRows = 23.0f;        // p = row / 23
const float shapeCount = 7.0f;       // p = shape / 7

// The square roots of the handlers and of the dry/wet gains are taken in
// single precision: the quotient is rounded to float first, as sqrtf takes
// it. A root in double differs in the last place for everyday settings
// (take 100 ms, divisor 19) and moves a take or a slice by one sample.
inline float rootOf(double x) { return std::sqrt(static_cast<float>(x)); }  // sqrtf

} // namespace mapping

#endif
