#ifndef RITORNEL_REPLAYKERNEL_H
#define RITORNEL_REPLAYKERNEL_H

#include <cstdint>

// Records n input samples at `record` and writes out[k] = replay[k] + zero * in[k],
// the fully wet output, whose gain for the input is +0 or -0. Per group of
// samples it records before it replays, which reads what the sample by
// sample order reads as long as replay <= record. `out` may be `in`.
// On x86-64 it runs on AVX where the processor and the system have it, on
// SSE2 otherwise; elsewhere it is the plain loop.
void recordAndReplayWet(const float *in, float *out, float *record, const float *replay, int32_t n, float zero);

// The forms it chooses from, each callable on its own (the AVX one only
// where the processor has AVX).
namespace replaykernel {
void plain(const float *in, float *out, float *record, const float *replay, int32_t n, float zero);
#if defined(__x86_64__)
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n, float zero);
void withAvx(const float *in, float *out, float *record, const float *replay, int32_t n, float zero);
bool avxUsable();
#endif
} // namespace replaykernel

#endif
