#ifndef RITORNEL_DRYWET_H
#define RITORNEL_DRYWET_H

#include <cstdint>

class RepeatEngine;

// The equal-power dry/wet stage after the engine, as in ritornel-mix~:
// wet gain sin(mix x pi/2), dry gain cos(mix x pi/2), a changed mix gliding
// over 20 ms. At mix 1 the output is the engine's exactly, at mix 0 the
// input exactly. Holds no memory but its own: nothing is allocated.
class DryWet {
public:
    explicit DryWet(float sampleRate);

    void jumpTo(float mix);
    void glideTo(float mix);

    // Runs the engine over n samples (`out` may be `in`) and mixes in the
    // input, at the gains `advance` has reached.
    void apply(RepeatEngine &engine, const float *in, float *out, uint32_t n);
    void advance(uint32_t n);

private:
    static const uint32_t chunk = 256;

    struct Gains {
        double wet, dry;
    };
    static Gains gainsOf(float mix);
    Gains gainsAt(uint32_t offset) const;
    void mixChunk(RepeatEngine &engine, const float *in, float *out, uint32_t n, uint32_t offset);

    uint32_t glideLength;
    Gains from, to;     // the glide's ends
    uint32_t glided;    // samples of the glide already played
    float dry[chunk];   // the input of one chunk, kept before the engine overwrites it
};

#endif
