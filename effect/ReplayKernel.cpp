#include "ReplayKernel.h"

#include <immintrin.h>

namespace {

typedef void (*Kernel)(const float *, float *, float *, const float *, int32_t, float);

void tail(const float *in, float *out, float *record, const float *replay, int32_t k, int32_t n, float zero)
{
    for (; k < n; ++k) {
        const float x = in[k];
        record[k] = x;
        out[k] = replay[k] + zero * x;
    }
}

} // namespace

namespace replaykernel {

void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    const __m128 z = _mm_set1_ps(zero);
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 x = _mm_loadu_ps(in + k);
        _mm_storeu_ps(record + k, x);
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(replay + k), _mm_mul_ps(z, x)));
    }
    tail(in, out, record, replay, k, n, zero);
}

__attribute__((target("avx"))) void withAvx(const float *in, float *out, float *record, const float *replay,
                                             int32_t n, float zero)
{
    const __m256 z = _mm256_set1_ps(zero);
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256 x = _mm256_loadu_ps(in + k);
        _mm256_storeu_ps(record + k, x);
        _mm256_storeu_ps(out + k, _mm256_add_ps(_mm256_loadu_ps(replay + k), _mm256_mul_ps(z, x)));
    }
    tail(in, out, record, replay, k, n, zero);
}

bool avxUsable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

} // namespace replaykernel

namespace {

const Kernel kernel = replaykernel::avxUsable() ? replaykernel::withAvx : replaykernel::withSse2;

} // namespace

void recordAndReplayWet(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    kernel(in, out, record, replay, n, zero);
}
