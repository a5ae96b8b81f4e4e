#ifndef RITORNEL_OUTPUTSTAGE_H
#define RITORNEL_OUTPUTSTAGE_H

#include <cstdint>

class Channel;

// What follows the engine: the equal-power dry/wet mix, the output gain and
// the bypass, all three as one pair of gains on the effect and on the input
// that glides over 20 ms when a setting moves. At 100 % wet, 0 dB, not
// bypassed, the output is the engine's bit for bit; bypassed or at 0 % and
// 0 dB it is the input bit for bit. Holds no memory but its own.
class OutputStage {
public:
    struct Setting {
        float mixPercent;
        float gainDb;
        bool bypassed;
    };

    explicit OutputStage(double sampleRate);

    void jumpTo(const Setting &setting);
    void glideTo(const Setting &setting);

    // Runs the channel over n samples (`out` may be `in`) and mixes in the
    // input, at the gains `advance` has reached.
    void apply(Channel &channel, const float *in, float *out, uint32_t n);
    void advance(uint32_t n);

    static double gainOf(float db);  // within Output gain's range; 0 dB for not a number

private:
    static const uint32_t chunk = 256;

    struct Gains {
        double wet, dry;
    };
    static Gains gainsOf(const Setting &setting);
    Gains gainsAt(uint32_t offset) const;
    void mixChunk(Channel &channel, const float *in, float *out, uint32_t n, uint32_t offset);

    uint32_t glideLength;
    Gains from, to;     // the glide's ends
    uint32_t glided;    // samples of the glide already played
    float dry[chunk];   // the input of one chunk, kept before the engine overwrites it
};

#endif
