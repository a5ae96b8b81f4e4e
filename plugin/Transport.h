#ifndef RITORNEL_TRANSPORT_H
#define RITORNEL_TRANSPORT_H

#include <cstdint>

// Follows the host's transport from block to block and tells when the
// engines must start afresh from the song position: when play starts and
// whenever the position jumps (a relocate, a loop going round). Any passage
// then sounds the same on every play, loop and bounce.
class Transport {
public:
    // What the host says at the start of a block. `frame` is the host's
    // sample count (the song position in LV2 and VST3, a steady count in
    // CLAP); `beats` the song position in beats, when the host gives it.
    struct Song {
        bool playing;
        uint64_t frame;
        bool beatsKnown;
        double beats;
        double samplesPerBeat;  // at today's tempo
    };

    Transport() : wasPlaying_(false), expectedFrame_(0), beatsKnown_(false), expectedBeats_(0) {}

    // Called at every block; true with the song position in samples, as
    // the LFOs count it, when the engines restart there.
    bool restartsAt(const Song &song, uint32_t frames, int32_t &position);

private:
    bool wasPlaying_;
    uint64_t expectedFrame_;  // where the song is at the next block if nothing jumps
    bool beatsKnown_;
    double expectedBeats_;
};

#endif
