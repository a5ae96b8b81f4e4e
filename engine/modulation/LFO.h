#ifndef RITORNEL_LFO_H
#define RITORNEL_LFO_H

#include <cstdint>

class RandomSequence;

// The shapes' names, in the order of their numbers, as users type them.
constexpr const char *kShapeNames[] = {
    "sine", "triangle", "square", "sawtooth",
    "reverse sawtooth", "thorn", "random", "random interpolating",
};

// Tempo-synced low-frequency oscillator with a unipolar output (0 to 1).
// It does no work per sample: its owner advances it by the samples that have
// passed, reads it once and re-times it, all at slice boundaries.
// One cycle is 512 table points, whatever the shape. The six wave tables
// depend on nothing but their index: one set, filled when the library loads
// and never written again, serves every LFO, which picks one by its shape.
class LFO {
public:
    static const int tableSize = 512;
    enum Shape {
        shapeSine, shapeTriangle, shapeSquare, shapeSawtooth,
        shapeReverseSawtooth, shapeThorn, shapeRandom, shapeRandomInterpolating
    };

    // What users set, stored normalised. The owner keeps it with its other
    // settings and hands the LFO what each call needs.
    struct Settings {
        float rateParam;   // table row / 23
        float depthParam;  // modulation depth, read by the owner
        float shapeParam;  // shape number / 7

        int32_t shapeNumber() const;
        void getShapeName(char *buffer) const;  // nothing for a number outside the eight shapes
    };

    float phase;       // in table points, 0 <= phase < 512
    float phaseStep;   // table points per sample
    const float *activeWave; // the shared table of the picked shape
    float randomValue;
    float prevRandomValue;
    RandomSequence *ownRandom; // where the random levels come from; null: the C library's rand()

    // The owner chooses the generator: a sequence of its own, or the C
    // library's, which every LFO without one shares.
    explicit LFO(RandomSequence *random = nullptr);

    // The shared table that shape reads: sine for the random shapes and for
    // any number outside the eight.
    static const float *waveTable(int32_t shape);

    void reset();
    void pickTheLFOwaveform(int32_t shape);
    void advancePhase(int32_t samples);
    float getCurrentValue(int32_t shape) const;
    void updatePhaseStep(float rateParam, float beatsPerSecond, float pointsPerSample);
    static int32_t shapeNamed(const char *name);  // as getShapeName writes it; -1 for none
    void syncToTheBeat(int32_t position);

private:
    LFO(const LFO &);
    LFO &operator=(const LFO &);
    void seedRandom();
    float randomLevel();
    void wrapPhase();
    void wrapAfterAdvance();
};

// Inline: it runs at every slice decision, and mostly stays inside the cycle.
inline void LFO::advancePhase(int32_t samples)
{
    phase = static_cast<float>(phase + static_cast<double>(phaseStep) * samples);
    if (!(phase >= 0.0f && phase < tableSize)) wrapAfterAdvance();
}

#endif
