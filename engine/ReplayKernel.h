#ifndef RITORNEL_REPLAYKERNEL_H
#define RITORNEL_REPLAYKERNEL_H

#include <cstdint>

// Records n input samples at `record` and writes the dry/wet mix
// out[k] = replay[k] * wet + dry * in[k], in single precision: exact for the
// engine's gains of 1 and 0, the input's NaN and the sign of zero carried
// through as the same sum in double would carry them. Per group of
// samples it records before it replays, which reads what the sample by
// sample order reads as long as replay <= record. `out` may be `in`.
// On x86-64 it runs on AVX where the processor and the system have it, on
// SSE2 otherwise; elsewhere it is the plain loop.
void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry);

// The forms it chooses from, each callable on its own (the AVX one only
// where the processor has AVX).
namespace replaykernel {
void plain(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry);
#if defined(__x86_64__)
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry);
void withAvx(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry);
bool avxUsable();
#endif
} // namespace replaykernel

#endif
