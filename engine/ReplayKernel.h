#ifndef RITORNEL_REPLAYKERNEL_H
#define RITORNEL_REPLAYKERNEL_H

#include <cstdint>

// Records n input samples at `record` and writes the effect alone,
// out[k] = replay[k] + 0 x in[k]: the dry/wet mix of the engine's gains, wet
// 1 and dry 0, bit for bit, the input's NaN and the sign of a zero carried
// through. Per group of samples it records before it replays, which reads
// what the sample by sample order reads as long as replay <= record. `out`
// may be `in`. On x86-64 it runs on AVX where the processor and the system
// have it, on SSE2 otherwise; elsewhere it is the plain loop. No gain to
// multiply by: defaults, block 64, 5.47 instead of 5.69 instructions per sample.
void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n);

// The forms it chooses from, each callable on its own (the AVX one only
// where the processor has AVX).
namespace replaykernel {
void plain(const float *in, float *out, float *record, const float *replay, int32_t n);
#if defined(__x86_64__)
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n);
void withAvx(const float *in, float *out, float *record, const float *replay, int32_t n);
bool avxUsable();
#endif
} // namespace replaykernel

#endif
