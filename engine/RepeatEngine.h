#ifndef RITORNEL_REPEATENGINE_H
#define RITORNEL_REPEATENGINE_H

#include <cstdint>

class LFO;
class RandomSequence;
class TempoRateTable;

// The repeat effect itself, free of any host: records takes of its input and
// replays slices of each take, joined by short equal-power crossfades, while
// two tempo-synced LFOs modulate the slice divisor and the take length.
// A host object derives from it, forwards the nine settings to the handlers
// and its audio blocks to doTheProcess, and tells it the sample rate.
class RepeatEngine {
public:
    // The LFOs draw from `random`, or from the C library's generator when null.
    explicit RepeatEngine(RandomSequence *random = nullptr);
    virtual ~RepeatEngine();

    void suspend();
    void initPresets();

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

    // For hosts with a transport (engine/SongSync.cpp): the tempo in bpm over
    // the range hosts use, 20 to 999 (the tempo inlet's 0 to 1 is 57 to 480),
    // and both LFOs put where they stand `position` samples after the song's
    // start at the current tempo and rates.
    void setTempoBpm(float bpm);
    void lockLFOsToSong(int32_t position);

    // audio path; `outputs` may be `inputs`
    void doTheProcess(float *const *inputs, float *const *outputs, int32_t count);
    // Makes the repeat buffer at hostSampleRate(); leaves audioBuffer null when
    // the memory is not there (the audio path then plays silence and tries again).
    void createAudioBuffers();
    void updateBuffer(int32_t position);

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

    float divisorParam;
    float bufferParam;     // 1 is the shortest take, 0 the longest
    float crossfadeParam;  // fraction of the slice
    float mixParam;        // 1 = all wet; no inlet changes it
    float tempoParam;
    int32_t takeLength;
    float *audioBuffer;    // maxBufferLength samples
    int32_t writeIndex;
    int32_t sliceLength;
    int32_t prevSliceLength;
    int32_t readIndex;
    float effectiveDivisor;
    float lfoPointsPerSample;
    float beatsPerSecond;
    TempoRateTable *rateTable;
    int32_t maxBufferLength;
    float sampleRate;
    int32_t crossfadeLength;
    int32_t crossfadeRemaining;
    LFO *divisorLFO;
    LFO *bufferLFO;
    float fadeOldGain;
    float fadeNewGain;
    float fadeRotCos;
    float fadeRotSin;
    float wetGain, dryGain;  // the equal-power pair of mixParam

protected:
    // the rate the repeat buffer is made for, asked when it is made
    virtual float hostSampleRate() const = 0;

private:
    RepeatEngine(const RepeatEngine &);
    RepeatEngine &operator=(const RepeatEngine &);

    void processBlock(const float *in, float *out, int32_t count);
    int32_t samplesBeforeBoundary(int32_t left) const;
    void plainRun(const float *in, float *out, int32_t n);
    void fadeAndPlay(const float *in, float *out, int32_t n);
    void fadeOneSample(const float *in, float *out);
    void longFadeAndPlay(const float *in, float *out, int32_t n);
    void longCrossfadeRun(const float *in, float *out, int32_t n);
    void blend(const float *in, float *out, int32_t n, const double *oldGain, const double *newGain);
    bool holdsUntilTakeEnd() const;
    bool lfosHoldStill() const;
    int32_t holdRun(const float *in, float *out, int32_t left);
    bool holdGoesOn() const;

    // The settings the slice decisions read, as bits (NaN equals itself).
    struct DecisionSettings {
        uint32_t bits[10];
    };
    DecisionSettings decisionSettings() const;
    bool learnedFrom(const DecisionSettings &now) const;
    void prepareBlock(BlockSettings &block);
    // What the last block's decisions worked out, and from which settings;
    // not known after suspend, which restarts the LFOs.
    DecisionSettings learnedWith;
    BlockSettings learned;
    bool settingsLearned;

    void advanceLFOs();
    void learnBlockSettings(BlockSettings &block);
    void startTake(const BlockSettings &block);
    float modulatedDivisor(const BlockSettings &block) const;
    void chooseSliceLength(const BlockSettings &block);
    void setUpCrossfade(int32_t limit);
};

#endif
