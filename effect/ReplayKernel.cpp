/*
 * Replays recorded samples while recording new ones, in a scalar, an SSE2 and an AVX form. On
 * x86-64 a function pointer set during static initialisation picks the vector form, and each call
 * goes through it. The vector forms work down from pairs of groups to a single group and leave the
 * last samples to the scalar loop, which is the whole kernel on other processors.
 */
#include "ReplayKernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void tail(const float *in, float *out, float *record, const float *replay, int32_t k, int32_t n, float zero)
{
    for (; k < n; ++k) {
        // The input is read before either store, because out may be the same vector, and it is
        // recorded before replay[k] is read, because replay may equal record.
        const float x = in[k];
        record[k] = x;
        // The product with zero is not redundant: -0 plus +0 gives +0, and an infinite input gives
        // NaN, so dropping it would change the output.
        out[k] = replay[k] + zero * x;
    }
}

} // namespace

namespace replaykernel {

void plain(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    tail(in, out, record, replay, 0, n, zero);
}

#if defined(__x86_64__)
// Each group records its input before it replays (see the header).
#define RECORD_AND_REPLAY(width, load, store, add, mul, vector, z)                                   \
    do {                                                                                         \
        const vector x = load(in + k);                                                           \
        store(record + k, x);                                                                    \
        store(out + k, add(load(replay + k), mul(z, x)));                                        \
        k += width;                                                                              \
    } while (0)

// A run of 15 samples goes as one pair of groups (8), one group of 4 and 3 in the tail. Loads and
// stores are unaligned because the record and replay positions can be any sample.
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    const __m128 z = _mm_set1_ps(zero);
    int32_t k = 0;
    while (k + 8 <= n) {
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, z);
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, z);
    }
    if (k + 4 <= n) RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, z);
    tail(in, out, record, replay, k, n, zero);
}

// The target attribute allows AVX in this function alone, so the rest of the file still runs on
// processors without it. A run of 31 goes as 16, 8, 4 and 3.
__attribute__((target("avx"))) void withAvx(const float *in, float *out, float *record, const float *replay,
                                             int32_t n, float zero)
{
    const __m256 z = _mm256_set1_ps(zero);
    int32_t k = 0;
    while (k + 16 <= n) {
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, z);
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, z);
    }
    if (k + 8 <= n) RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, z);
    const __m128 z4 = _mm256_castps256_ps128(z);
    if (k + 4 <= n) RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, z4);
    tail(in, out, record, replay, k, n, zero);
}

bool avxUsable()
{
    // Needed because the kernel choice below runs during static initialisation, possibly before
    // the compiler's own CPU detection.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

#endif

} // namespace replaykernel

#if defined(__x86_64__)
namespace {

typedef void (*Kernel)(const float *, float *, float *, const float *, int32_t, float);

// Null until this file's static initialisation has run, so no other static initialiser may call
// recordAndReplayWet.
const Kernel kernel = replaykernel::avxUsable() ? replaykernel::withAvx : replaykernel::withSse2;

} // namespace

void recordAndReplayWet(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    kernel(in, out, record, replay, n, zero);
}
#else
void recordAndReplayWet(const float *in, float *out, float *record, const float *replay, int32_t n, float zero)
{
    replaykernel::plain(in, out, record, replay, n, zero);
}
#endif
