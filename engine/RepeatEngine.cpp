// Construction, destruction, presets and the nine parameter handlers.
#include "RepeatEngine.h"

#include "Controls.h"
#include "ParameterMappings.h"

#include <cstdlib>

namespace {

float positiveOrZero(float f) { return f > 0.0f ? f : 0.0f; }

float normalisedRate(float row) { return static_cast<float>(static_cast<double>(row) / mapping::rateRows); }

float normalisedShape(float shape)
{
    return shape > 0.0f ? static_cast<float>(static_cast<double>(shape) / mapping::shapeCount) : 0.0f;
}

} // namespace

RepeatEngineState::RepeatEngineState(RandomSequence *random)
    : divisorParam(0), bufferParam(0), crossfadeParam(0), mixParam(0), tempoParam(0),
      takeLength(0), audioBuffer(nullptr), writeIndex(0), sliceLength(0), prevSliceLength(0),
      readIndex(0), effectiveDivisor(0), lfoPointsPerSample(0), beatsPerSecond(0),
      rateTable(), maxBufferLength(252000), sampleRate(0), crossfadeLength(0),
      crossfadeRemaining(0), divisorLFO(random), bufferLFO(random), fadeOldGain(0),
      fadeNewGain(0), fadeRotCos(0), fadeRotSin(0), wetGain(0), dryGain(0)
{
}

RepeatEngine::RepeatEngine(RandomSequence *random)
    : RepeatEngineState(random), learnedWith(), learnedDivisorShape(0), learnedBufferShape(0),
      settingsLearned(false), lfosLockedToSong(false)
{
    suspend();
    initPresets();
    beatsPerSecond = 2.0f;  // the factory tempo, 120 bpm
}

RepeatEngine::~RepeatEngine() { std::free(audioBuffer); }

void RepeatEngine::suspend()
{
    takeLength = 1;
    readIndex = 1;
    writeIndex = 1;
    sliceLength = 1;
    prevSliceLength = 0;
    crossfadeLength = 0;
    crossfadeRemaining = 0;
    settingsLearned = false;
    lfosLockedToSong = false;
    resetLFOs();
}

void RepeatEngine::resetLFOs()
{
    divisorLFO.reset();
    bufferLFO.reset();
}

void RepeatEngine::initPresets()
{
    crossfadeParam = 0.06f;
    mixParam = 1.0f;
    // No inlet changes the mix, so its gains are worked out here: exactly 1
    // and 0, and wet x v + dry x x is v itself, with NaN input carried
    // through and the sign of a zero kept.
    const mapping::MixGains gains = mapping::mixGains(mixParam);
    wetGain = static_cast<float>(gains.wet);
    dryGain = static_cast<float>(gains.dry);
    controls::applyFactorySettings(*this);
}

void RepeatEngine::setDivisor(float f)
{
    divisorParam = f > mapping::divisorMin
        ? mapping::rootOf((static_cast<double>(f) - mapping::divisorMin) / mapping::divisorRange)
        : 0.0f;
}

void RepeatEngine::setBuffer(float f)
{
    bufferParam = f > mapping::takeMinMs
        ? static_cast<float>(1.0 - mapping::rootOf((static_cast<double>(f) - mapping::takeMinMs) / mapping::takeRangeMs))
        : 1.0f;
}

void RepeatEngine::setTempo(float f) { tempoParam = positiveOrZero(f); }

void RepeatEngine::setDivisorLFOrate(float f) { divisorLFO.rateParam = normalisedRate(f); }

void RepeatEngine::setDivisorLFOdepth(float f) { divisorLFO.depthParam = positiveOrZero(f); }

void RepeatEngine::setDivisorLFOshape(float f) { divisorLFO.shapeParam = normalisedShape(f); }

void RepeatEngine::setBufferLFOrate(float f) { bufferLFO.rateParam = normalisedRate(f); }

void RepeatEngine::setBufferLFOdepth(float f) { bufferLFO.depthParam = positiveOrZero(f); }

void RepeatEngine::setBufferLFOshape(float f) { bufferLFO.shapeParam = normalisedShape(f); }
