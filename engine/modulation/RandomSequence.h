#ifndef RITORNEL_RANDOMSEQUENCE_H
#define RITORNEL_RANDOMSEQUENCE_H

#include <cstdint>

// A pseudo-random sequence of its own, for an owner that must not share the
// C library's process-wide generator (a plugin host runs instances on
// several threads, and glibc's rand() takes a lock). It is glibc's additive
// feedback generator (the one behind rand() and random()): seeded alike, it
// gives glibc's numbers on every platform.
class RandomSequence {
public:
    static const int degree = 31;

    RandomSequence();

    void seed(uint32_t s);
    uint32_t next();       // 0 to 2^31 - 1
    float nextLevel();     // next() x 2^-31: 0 <= level < 1

private:
    int32_t state[degree];
    int front, rear;       // the two taps, 3 apart
};

#endif
