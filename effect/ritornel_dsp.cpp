// The audio path: buffer creation, the per-block loop and the slice decision.
#include "RepeatEngine.h"

#include "CrossfadeGains.h"
#include "ParameterMappings.h"
#include "ReplayKernel.h"

#include "../modulation/LFO.h"
#include "../modulation/TempoRateTable.h"
#include "../modulation/Truncate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const float kFallbackRate = 44100.0f;
const float kBufferSeconds = 0.7f;  // the buffer holds 4 / 0.7 seconds
const float kMsToSeconds = 0.001f;
const float kLfoCycle = 512.0f;

// Out of line: the fully wet runs, the usual ones, stay a short call.
__attribute__((noinline)) void recordAndReplayMixed(float *recorded, const float *replayed, const float *in,
                                                    float *__restrict out, int32_t n, RepeatEngine::Mix mix)
{
    // the input is taken back from the buffer: the output may be the input vector
    std::memcpy(recorded, in, sizeof(float) * static_cast<size_t>(n));
    const double wet = mix.wet, dry = mix.dry;
    for (int32_t k = 0; k < n; ++k) out[k] = static_cast<float>(replayed[k] * wet + dry * recorded[k]);
}

// Recording a group of samples before replaying them reads what the sample
// by sample order reads: a replayed position is never ahead of the recorded
// one (readIndex <= writeIndex).
inline void recordAndReplay(float *recorded, const float *replayed, const float *in, float *out, int32_t n,
                            RepeatEngine::Mix mix)
{
    if (mix.fullyWet && n == 1) {  // a slice decision at every sample
        const float x = in[0];
        recorded[0] = x;
        out[0] = replayed[0] + mix.dry * x;
    } else if (mix.fullyWet) {
        recordAndReplayWet(in, out, recorded, replayed, n, mix.dry);
    } else {
        recordAndReplayMixed(recorded, replayed, in, out, n, mix);
    }
}

// The crossfade's locals: the gains and their step, and where the new and
// the old material are read.
struct Fade {
    float *buffer;
    int32_t read, old, write;
    double rotCos, rotSin;
    float oldGain, newGain;

    double blend(int32_t k)
    {
        const double v = buffer[read + k] * static_cast<double>(newGain) + buffer[old + k] * static_cast<double>(oldGain);
        crossfade::stepGains(oldGain, newGain, rotCos, rotSin);
        return v;
    }
};

const int32_t kShortestKeptRun = 4;  // shorter runs step the recurrence for less

// The run recorded first, then blended: right for every run whose old
// material does not lie ahead of the record position within the run.
void blendWithKeptGains(const Fade &f, const float *oldGain, const float *newGain, const float *in,
                        float *__restrict out, int32_t n, RepeatEngine::Mix mix)
{
    std::memcpy(f.buffer + f.write, in, sizeof(float) * static_cast<size_t>(n));
    const float *replayed = f.buffer + f.read, *old = f.buffer + f.old, *recorded = f.buffer + f.write;
    const double wet = mix.wet, dry = mix.dry;
    for (int32_t k = 0; k < n; ++k) {
        const double v = replayed[k] * static_cast<double>(newGain[k]) + old[k] * static_cast<double>(oldGain[k]);
        out[k] = static_cast<float>(v * wet + dry * recorded[k]);
    }
}

} // namespace

void RepeatEngine::createAudioBuffers()
{
    float r = hostSampleRate();
    if (!(r > 0.0f)) r = kFallbackRate;
    sampleRate = r;
    maxBufferLength = truncToInt(static_cast<double>(r) / kBufferSeconds * 4.0);
    // A take is never shorter than 2 samples, so the buffer never is either.
    if (maxBufferLength < 2) maxBufferLength = 2;
    // Plain malloc: a failure leaves the buffer absent instead of ending the host,
    // and the next block tries again.
    audioBuffer = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(maxBufferLength)));
}

void RepeatEngine::doTheProcess(float *const *inputs, float *const *outputs, int32_t count)
{
    const float *in = inputs[0];
    float *out = outputs[0];

    // Most blocks lie inside one slice, past its crossfade: one plain run.
    // Only the slice decisions read the per-block LFO values, so such a
    // block needs none of them.
    if (audioBuffer && count > 0 && crossfadeRemaining <= 0 &&
        static_cast<int64_t>(readIndex) + count <= sliceLength) {
        plainRun(in, out, count, blockMix());
        return;
    }
    processBlock(in, out, count);
}

// Out of line, so that the plain blocks above stay a short call.
__attribute__((noinline)) void RepeatEngine::processBlock(const float *in, float *out, int32_t count)
{
    if (!audioBuffer) createAudioBuffers();
    if (!audioBuffer) {
        for (int32_t i = 0; i < count; ++i) out[i] = 0.0f;
        return;
    }
    lfoPointsPerSample = static_cast<float>(kLfoCycle / static_cast<double>(sampleRate));
    divisorLFO->pickTheLFOwaveform();
    bufferLFO->pickTheLFOwaveform();
    beatsPerSecond = static_cast<float>((static_cast<double>(tempoParam) * mapping::tempoRangeBpm + mapping::tempoMinBpm) / 60.0);
    processRuns(in, out, count, blockMix());
}

// The gains of one block. Fully wet (mixParam has no inlet) the square roots
// are exactly 1 and 0, and the input's gain is +0 or -0: the float form of
// the mix is exact.
RepeatEngine::Mix RepeatEngine::blockMix() const
{
    Mix mix = {1.0f, 0.0f, false};
    if (mixParam != 1.0f)
        mix = {mapping::rootOf(mixParam), mapping::rootOf(1.0 - mixParam), false};
    mix.fullyWet = mix.wet == 1.0f && mix.dry == 0.0f;
    return mix;
}

// The block is cut at slice boundaries into runs that need no per-sample
// boundary test; each run starts with what is left of the crossfade.
void RepeatEngine::processRuns(const float *in, float *out, int32_t count, Mix mix)
{
    BlockSettings block = {false, 0, 0, 0.0};
    int32_t i = 0;
    while (i < count) {
        if (readIndex >= sliceLength) decideSlice(block);
        int32_t run = samplesBeforeBoundary(count - i);
        if (crossfadeRemaining > 0) {
            const int32_t faded = crossfadeRemaining < run ? crossfadeRemaining : run;
            crossfadeRun(in + i, out + i, faded, mix);
            i += faded;
            run -= faded;
        }
        if (run > 0) {
            plainRun(in + i, out + i, run, mix);
            i += run;
        }
    }
}

// Records and replays n samples of the current slice, past its crossfade.
inline void RepeatEngine::plainRun(const float *in, float *out, int32_t n, Mix mix)
{
    recordAndReplay(audioBuffer + writeIndex, audioBuffer + readIndex, in, out, n, mix);
    readIndex += n;
    writeIndex += n;
}

// At least the current sample; then every sample until readIndex reaches
// sliceLength.
int32_t RepeatEngine::samplesBeforeBoundary(int32_t left) const
{
    const int64_t untilBoundary = static_cast<int64_t>(sliceLength) - readIndex;
    if (untilBoundary <= 1) return 1;
    return untilBoundary < left ? static_cast<int32_t>(untilBoundary) : left;
}

// The gains follow a recurrence: sample by sample, or from the kept gains
// of the same crossfade.
void RepeatEngine::crossfadeRun(const float *in, float *out, int32_t n, Mix mix)
{
    Fade f = {audioBuffer, readIndex, readIndex + prevSliceLength, writeIndex, fadeRotCos, fadeRotSin,
              fadeOldGain, fadeNewGain};
    const int32_t step = crossfadeLength - crossfadeRemaining;
    const int64_t oldAhead = static_cast<int64_t>(f.old) - f.write;
    const bool kept = n >= kShortestKeptRun && crossfadeLength <= crossfade::longestKept && step >= 0 &&
                      step + n <= crossfadeLength && !(oldAhead > 0 && oldAhead < n);
    if (kept) {
        const crossfade::Steps &g =
            crossfade::stepsFrom(crossfadeLength, step, fadeOldGain, fadeNewGain, fadeRotCos, fadeRotSin);
        blendWithKeptGains(f, g.oldGain + step, g.newGain + step, in, out, n, mix);
        f.oldGain = g.oldGain[step + n];
        f.newGain = g.newGain[step + n];
    } else {
        // The blend is a double: rounding it to float before adding the input's
        // +-0 would turn a -0 that flush-to-zero makes of a tiny blend into +0.
        const double wet = mix.wet, dry = mix.dry;
        for (int32_t k = 0; k < n; ++k) {
            const float x = in[k];
            f.buffer[f.write + k] = x;  // the old material can be this very sample
            out[k] = static_cast<float>(f.blend(k) * wet + dry * x);
        }
    }
    fadeOldGain = f.oldGain;
    fadeNewGain = f.newGain;
    crossfadeRemaining -= n;
    readIndex += n;
    writeIndex += n;
}

void RepeatEngine::updateBuffer(int32_t)
{
    BlockSettings fresh = {false, 0, 0, 0.0};
    decideSlice(fresh);
}

// At the first decision of a block, right after the LFO advance: the shape
// numbers and the divisor before the LFO, and the LFOs re-timed. The re-timing
// writes only the phase steps, which the LFO reads of this decision do not
// use, and the steps follow the settings alone, so later decisions of the
// block would set the same steps again.
void RepeatEngine::learnBlockSettings(BlockSettings &block)
{
    block.divisorShape = divisorLFO->shapeNumber();
    block.bufferShape = bufferLFO->shapeNumber();
    block.divisorBase = static_cast<double>(divisorParam) * divisorParam * mapping::divisorRange + mapping::divisorMin;
    divisorLFO->updatePhaseStep(beatsPerSecond, *rateTable, lfoPointsPerSample);
    bufferLFO->updatePhaseStep(beatsPerSecond, *rateTable, lfoPointsPerSample);
    block.known = true;
}

void RepeatEngine::decideSlice(BlockSettings &block)
{
    readIndex = 0;
    prevSliceLength = sliceLength;
    const int32_t previousTake = takeLength;

    divisorLFO->advancePhase(prevSliceLength);
    bufferLFO->advancePhase(prevSliceLength);

    if (!block.known) learnBlockSettings(block);
    const double divisorValue = divisorLFO->valueForShape(block.divisorShape);
    const double bufferValue = bufferLFO->valueForShape(block.bufferShape);
    const double divisorDepth = divisorLFO->depthParam;
    const double bufferDepth = bufferLFO->depthParam;
    const double divisorFactor = 2.0 * divisorValue * divisorDepth - divisorDepth + 1.0;
    const double bufferFactor = 2.0 - (2.0 * bufferValue * bufferDepth - bufferDepth + 1.0);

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

    const double d = block.divisorBase;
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

    const crossfade::Start &start = crossfade::startFor(crossfadeLength);
    fadeOldGain = start.oldGain;
    fadeNewGain = start.newGain;
    fadeRotCos = start.rotCos;
    fadeRotSin = start.rotSin;
}
