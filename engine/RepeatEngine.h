#ifndef RITORNEL_REPEATENGINE_H
#define RITORNEL_REPEATENGINE_H

#include "modulation/LFO.h"

#include <cstdint>

class RandomSequence;

// Everything the engine keeps between two calls, by the names the engine's
// code uses. Only the engine writes it; hosts and tests read it through
// RepeatEngine::state().
struct RepeatEngineState {
    explicit RepeatEngineState(RandomSequence *random);

    // The nine stored settings, as the handlers store them: all that users
    // change and the slice decisions read. Floats alone, so no padding: two
    // copies with the same bits are the same settings.
    struct Settings {
        float divisorParam;
        float bufferParam;  // 1 is the shortest take, 0 the longest
        float tempoParam;
        LFO::Settings divisorLFO, bufferLFO;
    };

    // What nothing changes. No inlet changes the mix, so the output is the
    // effect alone: wet x v + dry x x is v itself, with NaN input carried
    // through and the sign of a zero kept.
    static constexpr float crossfadeParam = 0.06f;  // fraction of the slice
    static constexpr float mixParam = 1.0f;         // all wet
    static constexpr float wetGain = 1.0f, dryGain = 0.0f;  // the equal-power pair of mixParam

    Settings settings;
    int32_t takeLength;
    float *audioBuffer;    // maxBufferLength samples; null until a host makes it
    int32_t writeIndex;
    int32_t sliceLength;
    int32_t prevSliceLength;
    int32_t readIndex;
    float effectiveDivisor;
    float lfoPointsPerSample;
    float beatsPerSecond;
    int32_t maxBufferLength;
    float sampleRate;      // the rate the buffer was made for
    int32_t crossfadeLength;
    int32_t crossfadeRemaining;
    LFO divisorLFO;
    LFO bufferLFO;
    float fadeOldGain;
    float fadeNewGain;
    float fadeRotCos;
    float fadeRotSin;
};

// The repeat effect itself, free of any host: records takes of its input and
// replays slices of each take, joined by short equal-power crossfades, while
// two tempo-synced LFOs modulate the slice divisor and the take length.
// A host holds one per channel: it makes the buffer at its rate before the
// first block, forwards the nine settings to the handlers and its audio
// blocks to doTheProcess.
class RepeatEngine : private RepeatEngineState {
public:
    typedef RepeatEngineState State;

    // The LFOs draw from `random`, or from the C library's generator when null.
    explicit RepeatEngine(RandomSequence *random = nullptr);
    ~RepeatEngine();

    void suspend();
    void initPresets();
    // Both LFOs back to the start of their cycle with two fresh random
    // levels each, as suspend leaves them; the playback stays as it is.
    void resetLFOs();

    // parameter handlers: each stores one normalised value
    void setDivisor(float f);
    void setBuffer(float f);
    void setTempo(float f);
    void setDivisorLFOrate(float f);
    void setDivisorLFOdepth(float f);
    void setDivisorLFOshape(float f);
    void setBufferLFOrate(float f);
    void setBufferLFOdepth(float f);
    void setBufferLFOshape(float f);
    // The gate a musician plays. Open (as made) the effect plays, and each
    // opening starts a new take at the next sample, so the repeats start from
    // the hit; shut, the output returns to the input through an equal-power
    // join as long as the playing slice's own. Above 0 opens, 0 or below
    // shuts, not a number changes nothing.
    void setGate(float f);
    bool gateOpen() const { return !gate.shut; }
    // The buffer made and the gate open: the blocks a host can hand over
    // with no test of its own.
    bool playsOpen() const { return openBuffer != nullptr; }

    // For hosts with a transport (engine/SongSync.cpp): the tempo in bpm over
    // the range hosts use, 20 to 999 (the tempo inlet's 0 to 1 is 57 to 480),
    // and both LFOs put where they stand `position` samples after the song's
    // start at the current tempo and rates; the next slice boundary moves them
    // on over the samples played from here, and by one sample at least, as
    // the first boundary after suspend or restartTake moves them.
    void setTempoBpm(float bpm);
    void lockLFOsToSong(int32_t position);
    // Ends the take and its slice where they are: the next sample starts a
    // new take, and its first slice crossfades, with the join every slice
    // has, from what would have followed the slice playing now. The LFOs move
    // on at that boundary over the samples played since the last one.
    void restartTake();

    // Makes the repeat buffer for this rate, once: later calls change
    // nothing. Without the memory audioBuffer stays null; the audio path then
    // plays silence and the host may try again.
    void createAudioBuffers(float rate)
    {
        if (!audioBuffer) makeAudioBuffer(rate);
    }
    // Makes the repeat buffer again when it was made for another rate (or
    // not at all), as a host does at each start of its audio: the old buffer
    // goes and a new take starts, so takes keep their length in ms. Without
    // the memory audioBuffer stays null.
    void fitAudioBuffers(float rate);
    // audio path; `in` may be `out`
    void doTheProcess(const float *in, float *out, int32_t count);
    void updateBuffer(int32_t position);

    const State &state() const { return *this; }

private:
    RepeatEngine(const RepeatEngine &);
    RepeatEngine &operator=(const RepeatEngine &);
    // the equivalence test's sample-by-sample loop, which runs on the state itself
    friend class PlainLoop;

    // What the slice decisions of one block derive from the settings alone,
    // worked out at the first of them.
    struct BlockSettings {
        bool known;
        int32_t divisorShape, bufferShape;
        double divisorBase;  // the divisor before the LFO
    };
    // One slice decision: the LFOs advanced, the take boundary, the slice
    // length and its crossfade.
    void decideSlice(BlockSettings &block);

    static float rateOrFallback(float rate);
    void makeAudioBuffer(float rate);
    void resetPlayback();
    void processBlock(const float *in, float *out, int32_t count);
    int32_t samplesBeforeBoundary(int32_t left) const;
    void plainRun(const float *in, float *out, int32_t n);
    void fadeAndPlay(const float *in, float *out, int32_t n);
    void longFadeAndPlay(const float *in, float *out, int32_t n);
    void longCrossfadeRun(const float *in, float *out, int32_t n);
    void blend(const float *in, float *out, int32_t n, const double *oldGain, const double *newGain);
    bool holdsUntilTakeEnd() const;
    bool lfosHoldStill() const;
    int32_t holdRun(const float *in, float *out, int32_t left);
    bool holdGoesOn() const;

    bool learnedFromSettings() const;
    void prepareBlock(BlockSettings &block);
    float lfoPointsAtRate() const;
    float tempoInBeatsPerSecond() const;
    // What the last block's decisions worked out, and from which settings;
    // not known after suspend, which restarts the LFOs. No double is kept
    // (the divisor before the LFO is worked out again): the engine needs no
    // more than 4-byte alignment on 32-bit processors, all flext gives there.
    Settings learnedWith;
    int32_t learnedDivisorShape, learnedBufferShape;
    bool settingsLearned;
    int32_t lfosLockedAt;  // readIndex where a host locked the LFOs, until the next boundary; -1: not locked
    double divisorBase() const;

    // The gate's state: shut, the effect runs on (its takes and LFOs keep
    // time) while its output joins the input; the join's gains step as a
    // crossfade's do.
    struct Gate {
        bool shut;
        int32_t joinRemaining;
        float oldGain, newGain, rotCos, rotSin;
    };
    Gate gate;
    float *openBuffer;  // audioBuffer while the gate is open, else null
    void openGate();
    void shutGate();
    void playBlock(const float *in, float *out, int32_t count);
    void playShut(const float *in, float *out, int32_t count);
    void joinInput(const float *dry, float *out, int32_t n);

    void advanceLFOs();
    void learnBlockSettings(BlockSettings &block);
    void startTake(const BlockSettings &block);
    float modulatedDivisor(const BlockSettings &block) const;
    void chooseSliceLength(const BlockSettings &block);
    void setUpCrossfade(int32_t limit);
};

#endif
