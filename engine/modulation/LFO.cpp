#include "LFO.h"

#include "RandomSequence.h"

#include "TempoRateTable.h"
#include "Truncate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Constants are single precision; expressions are evaluated in double.
const float kPi = 3.1415927f;
const float kQuarter = 0.25f;
const float kHalf = 0.5f;
const float kStep256 = 1.0f / 256.0f;
const float kStep512 = 1.0f / 512.0f;
const float kRampTop = 511.0f;
const float kCycle = 512.0f;
const float kShapeScale = 7.99f;
const float kRowScale = 23.1f;

// A draw of a generator that gives 0 to drawMax, scaled into [0, 1). The
// scale is a power of two for the C library's generators (2^-31 with glibc,
// 2^-15 on Windows), so the level is the draw exactly, rounded once to float.
float levelOfDraw(int draw, int drawMax)
{
    return static_cast<float>(draw * (1.0 / (static_cast<double>(drawMax) + 1.0)));
}

float newRandomLevel()
{
    return levelOfDraw(std::rand(), RAND_MAX);
}

// rises by 1/256 per point to exactly 1 at 256, then falls by the same step
double triangleAt(int i)
{
    return i < 256 ? i * static_cast<double>(kStep256)
                   : 1.0 - (i - 256) * static_cast<double>(kStep256);
}

// The six tables of one cycle, in shape order.
struct WaveTables {
    float sine[LFO::tableSize];
    float triangle[LFO::tableSize];
    float square[LFO::tableSize];
    float sawtooth[LFO::tableSize];
    float reverseSawtooth[LFO::tableSize];
    float thorn[LFO::tableSize];
};

WaveTables fillLFOtables()
{
    WaveTables t;
    for (int i = 0; i < LFO::tableSize; ++i) {
        const float x = static_cast<float>((i * static_cast<double>(kStep512) - kQuarter) * 2.0 * kPi);
        t.sine[i] = static_cast<float>((static_cast<double>(std::sin(x)) + 1.0) * kHalf);
    }
    for (int i = 0; i < LFO::tableSize; ++i) t.triangle[i] = static_cast<float>(triangleAt(i));
    for (int i = 0; i < LFO::tableSize; ++i) t.square[i] = i < 256 ? 1.0f : 0.0f;
    for (int i = 0; i < LFO::tableSize; ++i) t.sawtooth[i] = static_cast<float>(i / static_cast<double>(kRampTop));
    for (int i = 0; i < LFO::tableSize; ++i)
        t.reverseSawtooth[i] = static_cast<float>((static_cast<double>(kRampTop) - i) / kRampTop);
    for (int i = 0; i < LFO::tableSize; ++i) t.thorn[i] = std::pow(static_cast<float>(triangleAt(i)), 2.0f);
    return t;
}

// Filled when the library loads, read only from then on: sharing it is
// sharing constants.
const WaveTables tables = fillLFOtables();

} // namespace

const float *LFO::waveTable(int32_t shape)
{
    switch (shape) {
    case shapeTriangle: return tables.triangle;
    case shapeSquare: return tables.square;
    case shapeSawtooth: return tables.sawtooth;
    case shapeReverseSawtooth: return tables.reverseSawtooth;
    case shapeThorn: return tables.thorn;
    default: return tables.sine;  // sine, and any number outside the six tables
    }
}

LFO::LFO(RandomSequence *random)
    : phase(0), phaseStep(1), activeWave(waveTable(shapeSine)), randomValue(0), prevRandomValue(0),
      ownRandom(random)
{
    seedRandom();
    prevRandomValue = randomLevel();
    randomValue = randomLevel();
}

// Seeded from the clock at every construction, whichever the generator.
void LFO::seedRandom()
{
    const unsigned seed = static_cast<unsigned>(std::time(nullptr));
    if (ownRandom) ownRandom->seed(seed);
    else std::srand(seed);
}

float LFO::randomLevel() { return ownRandom ? ownRandom->nextLevel() : newRandomLevel(); }

void LFO::reset()
{
    phase = 0;
    phaseStep = 1;
    prevRandomValue = randomLevel();
    randomValue = randomLevel();
}

int32_t LFO::Settings::shapeNumber() const
{
    return truncToInt(static_cast<double>(shapeParam) * kShapeScale);
}

void LFO::pickTheLFOwaveform(int32_t shape) { activeWave = waveTable(shape); }

// A phase outside 0..512 can only come from an infinite or NaN step; it is
// brought back to the start of the cycle so that the LFO keeps running once
// the settings are sane again.
void LFO::wrapPhase()
{
    if (phase >= kCycle) phase = std::fmod(phase, kCycle);
    if (!(phase >= 0.0f && phase < kCycle)) phase = 0.0f;
}

// The rest of advancePhase, once the phase has left the cycle.
void LFO::wrapAfterAdvance()
{
    if (phase >= kCycle) {
        phase = std::fmod(phase, kCycle);
        prevRandomValue = randomValue;
        randomValue = randomLevel();
    }
    wrapPhase();
}

// The shape number holds while the settings do: a caller that reads the LFO
// often within one block works it out once.
float LFO::getCurrentValue(int32_t n) const
{
    if (n == shapeRandomInterpolating) {
        const double a = phase * static_cast<double>(kStep512);
        return static_cast<float>(randomValue * a + (1.0 - a) * prevRandomValue);
    }
    if (n == shapeRandom) return randomValue;
    const int32_t index = truncToInt(phase);
    return activeWave[(index >= 0 && index < tableSize) ? index : 0];
}

void LFO::updatePhaseStep(float rateParam, float beatsPerSecond, float pointsPerSample)
{
    float r = rateParam;
    if (r < 0.0f) r = 0.0f;
    if (r > 1.0f) r = 1.0f;
    const int32_t row = truncToInt(static_cast<double>(r) * kRowScale); // NaN gives row 0
    phaseStep = static_cast<float>(static_cast<double>(beatsPerSecond) * TempoRateTable::rate(row) * pointsPerSample);
}

void LFO::Settings::getShapeName(char *buffer) const
{
    const int32_t n = shapeNumber();
    if (n >= shapeSine && n <= shapeRandomInterpolating) std::strcpy(buffer, kShapeNames[n]);
}

int32_t LFO::shapeNamed(const char *name)
{
    for (int32_t n = shapeSine; n <= shapeRandomInterpolating; ++n)
        if (std::strcmp(name, kShapeNames[n]) == 0) return n;
    return -1;
}

void LFO::syncToTheBeat(int32_t position)
{
    const float cycle = static_cast<float>(kCycle / static_cast<double>(phaseStep));
    const float r = std::fmod(static_cast<float>(position), cycle);
    phase = static_cast<float>((static_cast<double>(cycle) - r) * phaseStep);
    wrapPhase();
}
