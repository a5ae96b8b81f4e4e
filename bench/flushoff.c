/* A Pd library for the denormal benchmark: loaded with "-lib flushoff", it
   clears the flush-to-zero and denormals-are-zero bits that Pd sets, so that
   the benchmark can also show the cost of denormals without them. */
#include <m_pd.h>
#include <xmmintrin.h>

void flushoff_setup(void)
{
    _mm_setcsr(_mm_getcsr() & ~(0x8000u | 0x0040u));
    post("flushoff: flush-to-zero and denormals-are-zero cleared (mxcsr %#x)", _mm_getcsr());
}
