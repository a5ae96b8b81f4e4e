// Construction, destruction, presets and the parameter handlers.
#include "RepeatEngine.h"

#include "Controls.h"
#include "ParameterMappings.h"

#include <cstdlib>

namespace {

float positiveOrZero(float f) { return f > 0.0f ? f : 0.0f; }

// Nothing is clamped here: updatePhaseStep limits the setting to 0 to 1 and multiplies by 23.1, so
// truncation lands on the row asked for. Row 7 is stored as 0.3043, which gives 7.03 and then 7.
float normalisedRate(float row) { return static_cast<float>(static_cast<double>(row) / mapping::rateRows); }

float normalisedShape(float shape)
{
    // shapeNumber multiplies by 7.99 and truncates: shape 3 is stored as 0.4286 and gives 3.42, so
    // 3. NaN is stored as 0.
    return shape > 0.0f ? static_cast<float>(static_cast<double>(shape) / mapping::shapeCount) : 0.0f;
}

} // namespace

constexpr float RepeatEngineState::crossfadeParam;
constexpr float RepeatEngineState::mixParam;
constexpr float RepeatEngineState::wetGain;
constexpr float RepeatEngineState::dryGain;

RepeatEngineState::RepeatEngineState(RandomSequence *random)
    : settings(), takeLength(0), audioBuffer(nullptr), writeIndex(0), sliceLength(0), prevSliceLength(0),
      readIndex(0), effectiveDivisor(0), lfoPointsPerSample(0), beatsPerSecond(0), maxBufferLength(252000),
      sampleRate(0), crossfadeLength(0), crossfadeRemaining(0), divisorLFO(random), bufferLFO(random),
      fadeOldGain(0), fadeNewGain(0), fadeRotCos(0), fadeRotSin(0)
{
}

RepeatEngine::RepeatEngine(RandomSequence *random)
    : RepeatEngineState(random), learnedWith(), learnedDivisorShape(0), learnedBufferShape(0),
      settingsLearned(false), lfosLockedAt(-1), gate(), openBuffer(nullptr)
{
    suspend();
    initPresets();
    beatsPerSecond = 2.0f;  // the factory tempo, 120 bpm
}

RepeatEngine::~RepeatEngine() { std::free(audioBuffer); }

void RepeatEngine::suspend()
{
    resetPlayback();
    resetLFOs();
}

// The next sample starts a take, as at the first block.
void RepeatEngine::resetPlayback()
{
    // readIndex has reached sliceLength and sliceLength has reached takeLength, the same finished
    // state openGate leaves behind. The gate, the settings and the buffer are not touched.
    takeLength = 1;
    readIndex = 1;
    writeIndex = 1;
    sliceLength = 1;
    prevSliceLength = 0;
    crossfadeLength = 0;
    crossfadeRemaining = 0;
    settingsLearned = false;
    lfosLockedAt = -1;
}

void RepeatEngine::resetLFOs()
{
    // Both LFOs draw two levels from the same generator, so this order decides which LFO gets
    // which levels.
    divisorLFO.reset();
    bufferLFO.reset();
}

void RepeatEngine::initPresets() { controls::applyFactorySettings(*this); }

void RepeatEngine::setDivisor(float f) { settings.divisorParam = mapping::divisorSetting(f); }

// 100 ms is stored as 1 - sqrt(99 / 998), about 0.685; NaN gives 1, the shortest take.
void RepeatEngine::setBuffer(float f) { settings.bufferParam = mapping::takeSetting(f); }

// Takes the 0 to 1 form, not bpm: 120 bpm arrives as 63 / 423, about 0.149. Negative values and
// NaN become 0, whereas setTempoBpm writes the setting directly and can leave it negative, as 20
// bpm does.
void RepeatEngine::setTempo(float f) { settings.tempoParam = positiveOrZero(f); }

void RepeatEngine::setDivisorLFOrate(float f) { settings.divisorLFO.rateParam = normalisedRate(f); }

void RepeatEngine::setDivisorLFOdepth(float f) { settings.divisorLFO.depthParam = positiveOrZero(f); }

void RepeatEngine::setDivisorLFOshape(float f) { settings.divisorLFO.shapeParam = normalisedShape(f); }

void RepeatEngine::setBufferLFOrate(float f) { settings.bufferLFO.rateParam = normalisedRate(f); }

void RepeatEngine::setBufferLFOdepth(float f) { settings.bufferLFO.depthParam = positiveOrZero(f); }

void RepeatEngine::setBufferLFOshape(float f) { settings.bufferLFO.shapeParam = normalisedShape(f); }
