#include "Transport.h"

bool Transport::restartsAt(bool playing, uint64_t frame, uint32_t frames, uint64_t &position)
{
    const bool restart = playing && (!wasPlaying_ || frame != expected_);
    wasPlaying_ = playing;
    expected_ = frame + frames;
    position = frame;
    return restart;
}

// A multiplicative hash of the position (Knuth's golden-ratio constant), so
// that neighbouring positions give unrelated sequences.
uint32_t Transport::seedAt(uint32_t seed, uint64_t position)
{
    const uint64_t mixed = position * 0x9E3779B97F4A7C15ull;
    return seed + static_cast<uint32_t>(mixed >> 32);
}
