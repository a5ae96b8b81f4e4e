#ifndef RITORNEL_H
#define RITORNEL_H

// flext in its inline, single-threaded form: the build defines PD and
// FLEXT_INLINE and never FLEXT_THREADS. Its map code trips a false
// array-bounds warning of this compiler; it is silenced for flext alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <flext.h>
#pragma GCC diagnostic pop

#include <cstdint>

class LFO;
class TempoRateTable;

// One "ritornel~" box: records takes of its input and replays slices of each
// take, joined by short equal-power crossfades, while two tempo-synced LFOs
// modulate the slice divisor and the take length.
class ritornel : public flext_dsp {
    FLEXT_HEADER(ritornel, flext_dsp)

public:
    ritornel(int argc, t_atom *argv);
    virtual ~ritornel();

    virtual void m_help();
    virtual void m_signal(int n, t_sample *const *insigs, t_sample *const *outsigs);
    virtual void suspend();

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

    // "divisor 8", "bpm 96", "take-shape random" ... at the left inlet
    void setByName(const t_symbol *name, int argc, const t_atom *argv);

    // audio path
    void doTheProcess(t_sample *const *inputs, t_sample *const *outputs, int32_t count);
    void createAudioBuffers();
    void updateBuffer(int32_t position);

    struct Mix {
        float wet, dry;  // gains of one block
        bool fullyWet;    // wet exactly 1, dry exactly 0
    };

    // What the slice decisions of one block derive from the settings alone,
    // worked out at the first of them.
    struct BlockSettings {
        bool known;
        int32_t divisorShape, bufferShape;
        double divisorBase;  // the divisor before the LFO
    };
    void decideSlice(BlockSettings &block);

    float divisorParam;
    float bufferParam;     // 1 is the shortest take, 0 the longest
    float crossfadeParam;  // fraction of the slice
    float mixParam;        // 1 = all wet
    float tempoParam;
    int32_t takeLength;
    float *audioBuffer;    // maxBufferLength samples, made at the first block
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

private:
    void learnBlockSettings(BlockSettings &block);
    void processBlock(const t_sample *in, t_sample *out, int32_t count);
    Mix blockMix() const;
    void processRuns(const t_sample *in, t_sample *out, int32_t count, Mix mix);
    void plainRun(const t_sample *in, t_sample *out, int32_t n, Mix mix);
    int32_t samplesBeforeBoundary(int32_t left) const;
    void crossfadeRun(const t_sample *in, t_sample *out, int32_t n, Mix mix);

    void addNamedMessages();

    FLEXT_CALLBACK(m_help)
    FLEXT_CALLBACK_A(setByName)
    FLEXT_CALLBACK_F(setDivisor)
    FLEXT_CALLBACK_F(setBuffer)
    FLEXT_CALLBACK_F(setTempo)
    FLEXT_CALLBACK_F(setDivisorLFOrate)
    FLEXT_CALLBACK_F(setDivisorLFOdepth)
    FLEXT_CALLBACK_F(setDivisorLFOshape)
    FLEXT_CALLBACK_F(setBufferLFOrate)
    FLEXT_CALLBACK_F(setBufferLFOdepth)
    FLEXT_CALLBACK_F(setBufferLFOshape)
};

#endif
