/*
 * Seeding fills a ring of 31 words and throws away 310 draws; each later draw adds two words of
 * the ring, stores the sum and returns it without its lowest bit.
 */
#include "RandomSequence.h"

namespace {

const int kSeparation = 3;
const int kWarmUp = 10 * RandomSequence::degree;  // draws thrown away after seeding
const float kLevelScale = 4.656612873077393e-10f; // 2^-31

} // namespace

RandomSequence::RandomSequence() : state(), front(kSeparation), rear(0) { seed(1); }

void RandomSequence::seed(uint32_t s)
{
    if (s == 0) s = 1;
    state[0] = static_cast<int32_t>(s);
    // the Park-Miller steps, in Schrage's form, on a 64-bit word
    int64_t word = s;
    for (int i = 1; i < degree; ++i) {
        const int64_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        state[i] = static_cast<int32_t>(word);
    }
    // A reseeded object must start from the same taps as a new one, or equal seeds would give
    // different sequences.
    front = kSeparation;
    rear = 0;
    for (int i = 0; i < kWarmUp; ++i) next();
}

uint32_t RandomSequence::next()
{
    // The front word is 31 draws old, the rear one 3; unsigned addition wraps where signed
    // overflow would be undefined.
    const uint32_t sum = static_cast<uint32_t>(state[front]) + static_cast<uint32_t>(state[rear]);
    state[front] = static_cast<int32_t>(sum);
    if (++front == degree) front = 0;
    if (++rear == degree) rear = 0;
    return sum >> 1;
}

float RandomSequence::nextLevel() { return static_cast<float>(static_cast<double>(next()) * kLevelScale); }
