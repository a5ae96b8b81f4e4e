#ifndef RITORNEL_TRANSPORT_H
#define RITORNEL_TRANSPORT_H

#include <cstdint>

// Follows the host's transport from block to block and tells when the
// engines must start afresh from the song position: when play starts and
// whenever the position jumps (a relocate, a loop going round). Any passage
// then sounds the same on every play, loop and bounce.
class Transport {
public:
    Transport() : wasPlaying_(false), expected_(0) {}

    // Called at every block; true with the position to restart at.
    bool restartsAt(bool playing, uint64_t frame, uint32_t frames, uint64_t &position);

    // A song position as the LFOs count it; wraps after 2^31 samples (12 hours at 48 kHz).
    static int32_t lfoPosition(uint64_t position) { return static_cast<int32_t>(position & 0x7fffffffu); }

private:
    bool wasPlaying_;
    uint64_t expected_;  // where the song is at the next block if nothing jumps
};

#endif
