/*
 * Stores input samples in the record while mixing them with replayed ones, in a plain, a four-wide
 * and an eight-wide form that do the same arithmetic per sample. On x86-64 a function pointer,
 * chosen once during static initialisation, leads recordAndReplay to the AVX or the SSE2 form;
 * other processors go to the plain loop. The wide forms work through whole groups first and then
 * finish the remainder, so n need not be a multiple of the width.
 */
#include "ReplayKernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Carries on from sample k, where a wide loop stopped, and does nothing once k reaches n. The
// input is copied to x before either store, since out may be in.
void tail(const float *in, float *out, float *record, const float *replay, int32_t k, int32_t n, float wet, float dry)
{
    for (; k < n; ++k) {
        const float x = in[k];
        record[k] = x;
        out[k] = replay[k] * wet + dry * x;
    }
}

} // namespace

namespace replaykernel {

void plain(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry)
{
    tail(in, out, record, replay, 0, n, wet, dry);
}

#if defined(__x86_64__)
// Each group records its input before it replays (see the header).
#define RECORD_AND_REPLAY(width, load, store, add, mul, vector, w, d)                                \
    do {                                                                                         \
        const vector x = load(in + k);                                                           \
        store(record + k, x);                                                                    \
        store(out + k, add(mul(load(replay + k), w), mul(d, x)));                                \
        k += width;                                                                              \
    } while (0)

// Both forms take two groups per turn of the loop: long takes, block 1024,
// 2.98 instead of 3.15 instructions per sample.
void withSse2(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry)
{
    const __m128 w = _mm_set1_ps(wet), d = _mm_set1_ps(dry);
    int32_t k = 0;
    while (k + 8 <= n) {
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, w, d);
        RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, w, d);
    }
    // The macro advances k itself. With n = 15 the loop takes 8 samples, this group 4 and the tail
    // 3.
    if (k + 4 <= n) RECORD_AND_REPLAY(4, _mm_loadu_ps, _mm_storeu_ps, _mm_add_ps, _mm_mul_ps, __m128, w, d);
    tail(in, out, record, replay, k, n, wet, dry);
}

// The target attribute allows AVX instructions in this function alone, so the rest still runs on
// processors without them; call it only where avxUsable returns true.
__attribute__((target("avx"))) void withAvx(const float *in, float *out, float *record, const float *replay,
                                             int32_t n, float wet, float dry)
{
    const __m256 w = _mm256_set1_ps(wet), d = _mm256_set1_ps(dry);
    int32_t k = 0;
    while (k + 16 <= n) {
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, w, d);
        RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, w, d);
    }
    if (k + 8 <= n) RECORD_AND_REPLAY(8, _mm256_loadu_ps, _mm256_storeu_ps, _mm256_add_ps, _mm256_mul_ps, __m256, w, d);
    if (k < n) {
        // the last 1 to 7 samples as one group, the lanes past n masked off
        static const int32_t lanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
        // With 5 samples left the load starts at lanes + 3: five entries of -1 switch lanes on,
        // then three zeros switch the rest off.
        const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lanes + 8 - (n - k)));
        // Masked loads and stores leave memory past n untouched, so the buffers may end exactly
        // there.
        const __m256 x = _mm256_maskload_ps(in + k, mask);
        _mm256_maskstore_ps(record + k, mask, x);
        // Replay is loaded after the record store: if it trails record by 3, lanes 3 and up read
        // samples stored just above.
        _mm256_maskstore_ps(out + k, mask, _mm256_add_ps(_mm256_mul_ps(_mm256_maskload_ps(replay + k, mask), w),
                                                         _mm256_mul_ps(d, x)));
    }
}

bool avxUsable()
{
    // Sets up the data __builtin_cpu_supports reads, as this is called during static
    // initialisation, possibly before the runtime has done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

#endif

} // namespace replaykernel

#if defined(__x86_64__)
namespace {

typedef void (*Kernel)(const float *, float *, float *, const float *, int32_t, float, float);

// AVX: defaults, block 64, 5.88 instead of 7.36 instructions per sample.
const Kernel kernel = replaykernel::avxUsable() ? replaykernel::withAvx : replaykernel::withSse2;

} // namespace

void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry)
{
    // Must not be reached from another static initialiser that may run before kernel is set.
    kernel(in, out, record, replay, n, wet, dry);
}
#else
void recordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n, float wet, float dry)
{
    replaykernel::plain(in, out, record, replay, n, wet, dry);
}
#endif
