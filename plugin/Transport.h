#ifndef RITORNEL_TRANSPORT_H
#define RITORNEL_TRANSPORT_H

#include <cstdint>

// Follows the host's transport from block to block and tells when the
// engines must start from the song position: when play starts, and when the
// position jumps while the song rolls (a relocate, a loop going round). A
// change of tempo is no jump: the song rolls on through it. Any passage then
// sounds the same on every play, loop and bounce.
class Transport {
public:
    // What a block's frame count is, by plugin format.
    enum class Frames {
        songPosition,  // LV2 and VST3: the song position in samples
        steadyCount,   // CLAP: a count that never jumps
    };

    // What the host says at the start of a block. `beats` is the song
    // position in beats, when the host gives it.
    struct Song {
        bool playing;
        uint64_t frame;
        bool beatsKnown;
        double beats;
        double samplesPerBeat;  // at today's tempo
        double beatsPerBar;     // of the metre, in the beats of `beats`
    };

    enum class Change {
        none,
        start,  // play starts here
        jump,   // the rolling song moved elsewhere
    };

    explicit Transport(Frames frames)
        : frames_(frames), wasPlaying_(false), expectedFrame_(0), beatsKnown_(false), beats_(0), saidBeats_(0),
          samplesPerBeat_(0),
          lastFrames_(0)
    {
    }

    // Called at every block: what changed, and while the song plays the song
    // position in samples, as the LFOs count it.
    Change follow(const Song &song, uint32_t frames, int32_t &position);

private:
    bool jumped(const Song &song, uint32_t frames) const;
    double beatsHere(const Song &song, Change change) const;

    Frames frames_;
    bool wasPlaying_;
    uint64_t expectedFrame_;  // where the song is at this block if nothing jumped
    bool beatsKnown_;
    double beats_;            // the song position in beats at the last block
    double saidBeats_;        // what the host, or the wrapper, said it was
    double samplesPerBeat_;   // the tempo at the last block
    uint32_t lastFrames_;     // the last block's length
};

#endif
