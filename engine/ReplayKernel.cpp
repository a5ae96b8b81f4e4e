/*
 * Stores a run of input samples and plays back older ones in the same pass, with 0 x input added
 * to each. On x86-64 a function pointer, set once during static initialisation, picks the AVX or
 * the SSE2 form; elsewhere the scalar loop does all the work. That loop also finishes what the
 * SSE2 groups leave over, while the AVX form masks its last group instead. A count of zero or less
 * writes nothing.
 */
#include "ReplayKernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void tail(const float *in, float *out, float *record, const float *replay, int32_t k, int32_t n)
{
    for (; k < n; ++k) {
        const float x = in[k];
        record[k] = x;
        // The zero product cannot be dropped: NaN or infinite input makes the sum NaN, and a
        // replayed -0 stays -0 only where the product is -0 too.
        out[k] = replay[k] + 0.0f * x;
    }
}

} // namespace

namespace replaykernel {

void plain(const float *in, float *out, float *record, const float *replay, int32_t n)
{
    tail(in, out, record, replay, 0, n);
}

#if defined(__x86_64__)
// Each group records its input before it replays (see the header).
#define RECORD_AND_REPLAY(width, load, store, add, mul, vector, zero)                               \
    do {                                                                                         \
        const vector x = load(in + k);                                                           \
        store(record + k, x);                                                                    \
        store(out + k, add(load(replay + k), mul(zero, x)));                                     \
        k += width;                                                                              \
    } while (0)

// Both forms take two groups per turn of the loop: long takes, block 1024,
// 2.98 instead of 3.15 instructions per sample.
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n)
{
    const __m128 zero = _mm_setzero_ps();
    int32_t k = 0;
    while (k + 8 <= n) {
        // The store to record must come before the load from replay. With replay one sample behind
        // record, the load covers record[k - 1] to record[k + 2], and three of those were written
        // just now.
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, zero);
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, zero);
    }
    if (k + 4 <= n) RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, zero);
    tail(in, out, record, replay, k, n);
}

__attribute__((target("avx"))) void withAvx(const float *in, float *out, float *record, const float *replay,
                                             int32_t n)
{
    const __m256 zero = _mm256_setzero_ps();
    int32_t k = 0;
    while (k + 16 <= n) {
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, zero);
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, zero);
    }
    if (k + 8 <= n) RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, zero);
    if (k < n) {
        // the last 1 to 7 samples as one group, the lanes past n masked off
        static const int32_t lanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
        // With 3 samples left the load starts at lanes + 5 and takes three -1 and five 0. Masked
        // lanes are neither read from the buffers nor written, so nothing past n is touched.
        const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lanes + 8 - (n - k)));
        const __m256 x = _mm256_maskload_ps(in + k, mask);
        _mm256_maskstore_ps(record + k, mask, x);
        _mm256_maskstore_ps(out + k, mask, _mm256_add_ps(_mm256_maskload_ps(replay + k, mask), _mm256_mul_ps(zero, x)));
    }
}

bool avxUsable()
{
    // Fills in the processor data that the next call reads; it comes first because this runs
    // during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

#endif

} // namespace replaykernel

#if defined(__x86_64__)
namespace {

typedef void (*Kernel)(const float *, float *, float *, const float *, int32_t);

// AVX: defaults, block 64, 5.88 instead of 7.36 instructions per sample.
const Kernel kernel = replaykernel::avxUsable() ? replaykernel::withAvx : replaykernel::withSse2;

} // namespace

void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n)
{
    // The pointer is set by a run-time initialiser, so static initialisers in other source files
    // must not call this function.
    kernel(in, out, record, replay, n);
}
#else
void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n)
{
    replaykernel::plain(in, out, record, replay, n);
}
#endif
