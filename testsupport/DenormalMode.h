#ifndef RITORNEL_TEST_DENORMALMODE_H
#define RITORNEL_TEST_DENORMALMODE_H

// Switches the processor between flushing denormals (to zero, on input and on
// output) and keeping them, for the life of the object. Pd's DSP flushes on
// Linux x86; the engine must give what the plain arithmetic gives either way.
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class DenormalMode {
public:
    explicit DenormalMode(bool flush) : saved_(read())
    {
        write(flush ? (saved_ | kFlushBits) : (saved_ & ~kFlushBits));
    }
    ~DenormalMode() { write(saved_); }
    DenormalMode(const DenormalMode &) = delete;
    DenormalMode &operator=(const DenormalMode &) = delete;

private:
#if defined(__SSE2__)
    // MXCSR: flush-to-zero and denormals-are-zero
    static const unsigned kFlushBits = 0x8040u;
    static unsigned read() { return _mm_getcsr(); }
    static void write(unsigned bits) { _mm_setcsr(bits); }
#elif defined(__aarch64__)
    // FPCR.FZ flushes inputs and results alike
    static const unsigned long kFlushBits = 1ul << 24;
    static unsigned long read()
    {
        unsigned long bits;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(bits));
        return bits;
    }
    static void write(unsigned long bits) { __asm__ __volatile__("msr fpcr, %0" : : "r"(bits)); }
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    // FPSCR.FZ, the same for the VFP unit
    static const unsigned kFlushBits = 1u << 24;
    static unsigned read()
    {
        unsigned bits;
        __asm__ __volatile__("vmrs %0, fpscr" : "=r"(bits));
        return bits;
    }
    static void write(unsigned bits) { __asm__ __volatile__("vmsr fpscr, %0" : : "r"(bits)); }
#else
#error "no denormal mode for this processor"
#endif
    decltype(read()) saved_;
};

#endif
