// The audio path: buffer creation, the per-block loop and the slice decision.
#include "ritornel.h"

#include "ParameterMappings.h"

#include "../modulation/LFO.h"
#include "../modulation/TempoRateTable.h"
#include "../modulation/Truncate.h"

#include <cmath>
#include <cstdlib>

namespace {

const float kFallbackRate = 44100.0f;
const float kBufferSeconds = 0.7f;  // the buffer holds 4 / 0.7 seconds
const float kMsToSeconds = 0.001f;
const float kPi = 3.1415927f;
const float kLfoCycle = 512.0f;

} // namespace

void ritornel::m_signal(int n, t_sample *const *insigs, t_sample *const *outsigs)
{
    doTheProcess(insigs, outsigs, n);
}

void ritornel::createAudioBuffers()
{
    float r = Samplerate();
    if (!(r > 0.0f)) r = kFallbackRate;
    sampleRate = r;
    maxBufferLength = truncToInt(static_cast<double>(r) / kBufferSeconds * 4.0);
    // A take is never shorter than 2 samples, so the buffer never is either.
    if (maxBufferLength < 2) maxBufferLength = 2;
    // Plain malloc: a failure leaves the buffer absent instead of ending Pd,
    // and the next block tries again.
    audioBuffer = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(maxBufferLength)));
}

void ritornel::doTheProcess(t_sample *const *inputs, t_sample *const *outputs, int32_t count)
{
    const t_sample *in = inputs[0];
    t_sample *out = outputs[0];

    if (!audioBuffer) createAudioBuffers();
    if (!audioBuffer) {
        for (int32_t i = 0; i < count; ++i) out[i] = 0.0f;
        return;
    }

    lfoPointsPerSample = static_cast<float>(kLfoCycle / static_cast<double>(sampleRate));
    divisorLFO->pickTheLFOwaveform();
    bufferLFO->pickTheLFOwaveform();
    const float dryGain = static_cast<float>(std::sqrt(1.0 - mixParam));
    const float wetGain = static_cast<float>(std::sqrt(static_cast<double>(mixParam)));
    beatsPerSecond = static_cast<float>((static_cast<double>(tempoParam) * mapping::tempoRangeBpm + mapping::tempoMinBpm) / 60.0);

    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i];
        if (readIndex >= sliceLength) updateBuffer(i);
        audioBuffer[writeIndex] = x;
        double v = audioBuffer[readIndex];
        if (crossfadeRemaining > 0) {
            const double old = audioBuffer[readIndex + prevSliceLength];
            --crossfadeRemaining;
            v = v * fadeNewGain + old * fadeOldGain;
            fadeNewGain = static_cast<float>(static_cast<double>(fadeNewGain) * fadeRotCos +
                                             static_cast<double>(fadeOldGain) * fadeRotSin);
            fadeOldGain = static_cast<float>(static_cast<double>(fadeOldGain) * fadeRotCos -
                                             static_cast<double>(fadeNewGain) * fadeRotSin);
        }
        out[i] = static_cast<float>(v * wetGain + static_cast<double>(dryGain) * x);
        ++readIndex;
        ++writeIndex;
    }
}

void ritornel::updateBuffer(int32_t)
{
    readIndex = 0;
    prevSliceLength = sliceLength;
    const int32_t previousTake = takeLength;

    divisorLFO->advancePhase(prevSliceLength);
    bufferLFO->advancePhase(prevSliceLength);

    const double divisorValue = divisorLFO->getCurrentValue();
    const double bufferValue = bufferLFO->getCurrentValue();
    const double divisorDepth = divisorLFO->depthParam;
    const double bufferDepth = bufferLFO->depthParam;
    const double divisorFactor = 2.0 * divisorValue * divisorDepth - divisorDepth + 1.0;
    const double bufferFactor = 2.0 - (2.0 * bufferValue * bufferDepth - bufferDepth + 1.0);

    divisorLFO->updatePhaseStep(beatsPerSecond, *rateTable, lfoPointsPerSample);
    bufferLFO->updatePhaseStep(beatsPerSecond, *rateTable, lfoPointsPerSample);

    bool crossfadeWanted = true;
    if (writeIndex >= takeLength) {
        // a slice that covered its whole take gets no crossfade into the next
        crossfadeWanted = prevSliceLength < previousTake;
        writeIndex = 0;
        const double shortness = 1.0 - bufferParam;
        const double ms = shortness * shortness * mapping::takeRangeMs + mapping::takeMinMs;
        takeLength = truncToInt(ms * sampleRate * kMsToSeconds);
        takeLength = truncToInt(bufferFactor * takeLength);
        if (takeLength > maxBufferLength) takeLength = maxBufferLength;
        if (takeLength <= 1) takeLength = 2;
    }

    const double d = static_cast<double>(divisorParam) * divisorParam * mapping::divisorRange + mapping::divisorMin;
    if (d < 2.0) {
        effectiveDivisor = static_cast<float>(d);
    } else {
        const double modulated = d * divisorFactor;
        effectiveDivisor = modulated < 2.0 ? 2.0f : static_cast<float>(modulated);
    }

    if (writeIndex == 0) {
        sliceLength = effectiveDivisor < 2.0f ? takeLength
                                              : truncToInt(static_cast<double>(takeLength) / effectiveDivisor);
    } else {
        // less than two slices left: the next one takes the rest of the take
        sliceLength = truncToInt(static_cast<double>(takeLength) / effectiveDivisor);
        if (2 * sliceLength >= takeLength - writeIndex) sliceLength = takeLength - writeIndex;
    }

    if (!crossfadeWanted) {
        crossfadeLength = 0;
        crossfadeRemaining = 0;
        return;
    }
    crossfadeLength = truncToInt(static_cast<double>(sliceLength) * crossfadeParam);
    // the old material must stay inside the buffer, and right after a new take
    // inside what the previous take recorded
    const int32_t limit = writeIndex > 0 ? maxBufferLength - prevSliceLength : previousTake - prevSliceLength;
    if (crossfadeLength > limit) crossfadeLength = limit;
    crossfadeRemaining = crossfadeLength;
    if (crossfadeLength <= 0) return;  // no crossfade sample will run

    const float theta = static_cast<float>(static_cast<double>(kPi) / (4.0 * crossfadeLength));
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    fadeOldGain = c;
    fadeNewGain = s;
    fadeRotCos = static_cast<float>(static_cast<double>(c) * c - static_cast<double>(s) * s);
    fadeRotSin = static_cast<float>(2.0 * c * s);
}
