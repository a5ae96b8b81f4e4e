// The audio path: buffer creation, the block loop and the slice decision.
#include "RepeatEngine.h"

#include "Crossfade.h"
#include "ParameterMappings.h"
#include "ReplayKernel.h"

#include "modulation/LFO.h"
#include "modulation/Truncate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// GCC's switch; clang has no such function attribute and goes without.
#if defined(__clang__)
#define NOT_VECTORISED
#else
#define NOT_VECTORISED __attribute__((optimize("no-tree-vectorize")))
#endif

namespace {

const float kFallbackRate = 44100.0f;
const float kBufferSeconds = 0.7f;  // the buffer holds 4 / 0.7 seconds
const float kMsToSeconds = 0.001f;
const float kLfoCycle = 512.0f;

#if defined(__SSE2__)
// two floats at any address, in the low half
inline __m128 twoFloats(const float *p)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}

inline void storeTwoFloats(float *p, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v));
}
#endif

} // namespace

float RepeatEngine::rateOrFallback(float rate) { return rate > 0.0f ? rate : kFallbackRate; }

void RepeatEngine::makeAudioBuffer(float rate)
{
    const float r = rateOrFallback(rate);
    sampleRate = r;
    maxBufferLength = truncToInt(static_cast<double>(r) / kBufferSeconds * 4.0);
    // A take is never shorter than 2 samples, so the buffer never is either.
    if (maxBufferLength < 2) maxBufferLength = 2;
    // Plain malloc: a failure leaves the buffer absent instead of ending the
    // host, which can try again at a later block.
    audioBuffer = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(maxBufferLength)));
    openBuffer = gate.shut ? nullptr : audioBuffer;
}

void RepeatEngine::fitAudioBuffers(float rate)
{
    if (audioBuffer && rateOrFallback(rate) == sampleRate) return;
    std::free(audioBuffer);
    audioBuffer = nullptr;
    resetPlayback();  // the old take's indexes may lie past the new buffer
    makeAudioBuffer(rate);
}

// Most blocks hold no slice boundary: they need no decision and none of the
// values that only decisions read. Each way out is a tail call, so the block
// without a crossfade runs without saving a register. The buffer tested is
// null while the gate is shut as well: one test for both (defaults, block 1:
// 58.5 instead of 77.3 instructions per sample with the gate tested apart).
void RepeatEngine::doTheProcess(const float *in, float *out, int32_t count)
{
    if (openBuffer && count > 0 && count <= sliceLength - readIndex) {
        if (crossfadeRemaining > 0) return fadeAndPlay(in, out, count);
        return plainRun(in, out, count);
    }
    processBlock(in, out, count);
}

// Out of line, so that the blocks without a decision stay a short call:
// defaults, block 1: 59.9 instead of 82.6 instructions per sample. The gate
// is tested here, apart from them (defaults, block 1: 58.5 instead of 79.2
// instructions per sample with the test in the short call).
__attribute__((noinline)) void RepeatEngine::processBlock(const float *in, float *out, int32_t count)
{
    if (gate.shut) return playShut(in, out, count);
    playBlock(in, out, count);
}

// Inlined into the block with decisions, which then pays no call more for
// the gate (a decision at every sample, block 64: 11.6 instead of 11.8
// instructions per sample).
__attribute__((always_inline)) inline void RepeatEngine::playBlock(const float *in, float *out, int32_t count)
{
    if (!audioBuffer) {
        for (int32_t i = 0; i < count; ++i) out[i] = 0.0f;
        return;
    }
    int32_t i = count > 0 && holdGoesOn() ? holdRun(in, out, count) : 0;
    if (i > 0 && i == count) return;
    BlockSettings block = {false, 0, 0, 0.0};
    prepareBlock(block);

    // The block is cut at slice boundaries into runs that need no per-sample
    // boundary test.
    while (i < count) {
        if (readIndex >= sliceLength) {
            decideSlice(block);
            if (holdsUntilTakeEnd()) {
                i += holdRun(in + i, out + i, count - i);
                continue;
            }
        }
        const int32_t run = samplesBeforeBoundary(count - i);
        if (crossfadeRemaining > 0) fadeAndPlay(in + i, out + i, run);
        else plainRun(in + i, out + i, run);
        i += run;
    }
}

// The effect plays on under the join, then unheard; past the join the output
// is the input bit for bit. `in` may be `out`: each chunk of the input is
// kept before the effect overwrites it. A block without a decision plays as
// one with them does, to the bit.
void RepeatEngine::playShut(const float *in, float *out, int32_t count)
{
    const int32_t chunk = 64;
    float dry[chunk];
    for (int32_t done = 0; done < count; done += chunk) {
        const int32_t n = count - done < chunk ? count - done : chunk;
        std::memcpy(dry, in + done, sizeof(float) * static_cast<size_t>(n));
        playBlock(in + done, out + done, n);
        joinInput(dry, out + done, n);
    }
}

void RepeatEngine::joinInput(const float *dry, float *out, int32_t n)
{
    int32_t k = 0;
    for (; k < n && gate.joinRemaining > 0; ++k, --gate.joinRemaining) {
        out[k] = static_cast<float>(out[k] * static_cast<double>(gate.oldGain) + dry[k] * static_cast<double>(gate.newGain));
        crossfade::step(gate.oldGain, gate.newGain, gate.rotCos, gate.rotSin);
    }
    std::memcpy(out + k, dry + k, sizeof(float) * static_cast<size_t>(n - k));
}

// The values a block's decisions share follow the settings alone: while no
// setting has changed since the last block that worked them out, they are
// the ones it found, the LFO steps among them. Crossfade-heavy, block 64:
// 10.5 instead of 11.9 instructions per sample.
void RepeatEngine::prepareBlock(BlockSettings &block)
{
    if (learnedFromSettings()) {
        block = {true, learnedDivisorShape, learnedBufferShape, divisorBase()};
        return;
    }
    learnedWith = settings;
    settingsLearned = false;
    lfoPointsPerSample = lfoPointsAtRate();
    divisorLFO.pickTheLFOwaveform(settings.divisorLFO.shapeNumber());
    bufferLFO.pickTheLFOwaveform(settings.bufferLFO.shapeNumber());
    beatsPerSecond = tempoInBeatsPerSecond();
}

// What the slice decisions re-time the LFOs with, from the buffer's rate and
// the tempo setting: worked out where the settings are learned, and where a
// host locks the LFOs to its song.
float RepeatEngine::lfoPointsAtRate() const { return static_cast<float>(kLfoCycle / static_cast<double>(sampleRate)); }

float RepeatEngine::tempoInBeatsPerSecond() const
{
    return static_cast<float>((static_cast<double>(settings.tempoParam) * mapping::tempoRangeBpm + mapping::tempoMinBpm) / 60.0);
}

// At least the current sample; then every sample until readIndex reaches
// sliceLength.
int32_t RepeatEngine::samplesBeforeBoundary(int32_t left) const
{
    const int64_t untilBoundary = static_cast<int64_t>(sliceLength) - readIndex;
    if (untilBoundary <= 1) return 1;
    return untilBoundary < left ? static_cast<int32_t>(untilBoundary) : left;
}

// Records and replays n samples of the current slice, past its crossfade.
// Recording a group of samples before replaying them reads what the sample
// by sample order reads: a replayed position is never ahead of the recorded
// one (readIndex <= writeIndex).
inline void RepeatEngine::plainRun(const float *in, float *out, int32_t n)
{
    float *const recorded = audioBuffer + writeIndex;
    const float *const replayed = audioBuffer + readIndex;
    readIndex += n;
    writeIndex += n;
    // block size 1, or a slice of one sample: 59.9 instead of 82.6 instructions per sample at block 1
    if (n == 1) {
        const float x = in[0];
        recorded[0] = x;
        out[0] = replayed[0] * wetGain + dryGain * x;
        return;
    }
    recordAndReplay(in, out, recorded, replayed, n);
}

// n samples of the current slice, none past its end, starting with what is
// left of its crossfade. Short crossfades, the common ones, take their gains
// from the table; longer ones step the recurrence ahead of the blend.
// Not vectorised: crossfade-heavy, block 64: 10.52 instead of 11.00 instructions per sample.
NOT_VECTORISED void RepeatEngine::fadeAndPlay(const float *in, float *out, int32_t n)
{
    const int32_t faded = crossfadeRemaining < n ? crossfadeRemaining : n;
    const int32_t step = crossfadeLength - crossfadeRemaining;
    if (!(crossfadeLength <= crossfade::longestTabled && step >= 0 && step + faded <= crossfadeLength))
        return longFadeAndPlay(in, out, n);
    blend(in, out, faded, crossfade::table.oldGain[crossfadeLength] + step,
          crossfade::table.newGain[crossfadeLength] + step);
    if (faded < n) plainRun(in + faded, out + faded, n - faded);
}

void RepeatEngine::longFadeAndPlay(const float *in, float *out, int32_t n)
{
    const int32_t faded = crossfadeRemaining < n ? crossfadeRemaining : n;
    longCrossfadeRun(in, out, faded);
    if (faded < n) plainRun(in + faded, out + faded, n - faded);
}

inline void RepeatEngine::longCrossfadeRun(const float *in, float *out, int32_t n)
{
    const int32_t chunk = 64;
    double oldGain[chunk + 1], newGain[chunk + 1];
    while (n > 0) {
        const int32_t part = n < chunk ? n : chunk;
        float o = fadeOldGain, g = fadeNewGain;
        for (int32_t k = 0; k <= part; ++k) {
            oldGain[k] = o;
            newGain[k] = g;
            crossfade::step(o, g, fadeRotCos, fadeRotSin);
        }
        blend(in, out, part, oldGain, newGain);
        in += part;
        out += part;
        n -= part;
    }
}

// n crossfade samples with these gains (and the gains after them): the new
// slice and the old material that would have followed the slice before. The
// blend is a double: rounding it to float before adding the input's +-0
// would turn a -0 that flush-to-zero makes of a tiny blend into +0.
inline void RepeatEngine::blend(const float *in, float *out, int32_t n, const double *oldGain, const double *newGain)
{
    const float *const replayed = audioBuffer + readIndex, *const old = replayed + prevSliceLength;
    float *const recorded = audioBuffer + writeIndex;
    const double wet = wetGain, dry = dryGain;
    int32_t k = 0;
#if defined(__SSE2__)
    // Two samples at a time, both recorded before either is blended: what
    // the sample by sample order reads, unless the old material lies exactly
    // one sample ahead of the recorded one. Defaults, block 64: 5.88 instead
    // of 6.15 instructions per sample.
    if (old - recorded != 1) {
        const __m128d wet2 = _mm_set1_pd(wet), dry2 = _mm_set1_pd(dry);
        for (; k + 2 <= n; k += 2) {
            const __m128 x = twoFloats(in + k);
            storeTwoFloats(recorded + k, x);
            const __m128d v = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(twoFloats(replayed + k)), _mm_loadu_pd(newGain + k)),
                                         _mm_mul_pd(_mm_cvtps_pd(twoFloats(old + k)), _mm_loadu_pd(oldGain + k)));
            const __m128d mixed = _mm_add_pd(_mm_mul_pd(v, wet2), _mm_mul_pd(dry2, _mm_cvtps_pd(x)));
            storeTwoFloats(out + k, _mm_cvtpd_ps(mixed));
        }
    }
#endif
    for (; k < n; ++k) {
        const float x = in[k];
        recorded[k] = x;  // the old material can be this very sample
        const double v = replayed[k] * newGain[k] + old[k] * oldGain[k];
        out[k] = static_cast<float>(v * wet + dry * x);
    }
    fadeOldGain = static_cast<float>(oldGain[n]);
    fadeNewGain = static_cast<float>(newGain[n]);
    crossfadeRemaining -= n;
    readIndex += n;
    writeIndex += n;
}

// A slice of no samples after another one: the next decision finds the state
// this one left (no LFO moves, the same reads, a crossfade of no samples), and
// so does every one after it until the take is full.
bool RepeatEngine::holdsUntilTakeEnd() const
{
    return sliceLength == 0 && prevSliceLength == 0 && lfosHoldStill();
}

// Phase + 0 x step is the phase itself while the step is finite; an infinite
// or NaN step makes it NaN, which the LFO turns into the start of its cycle.
bool RepeatEngine::lfosHoldStill() const
{
    return std::isfinite(divisorLFO.phaseStep) && std::isfinite(bufferLFO.phaseStep);
}

// Up to the end of the take, every sample is recorded and the output holds
// the take's first sample: one decision per sample, all alike, in one pass
// (decisions at every sample, block 64: 12.0 instead of 139.9 instructions
// per sample), with the held sample read once, so that the pass is a
// vector one (12.0 instead of 17.2).
int32_t RepeatEngine::holdRun(const float *in, float *out, int32_t left)
{
    const int32_t n = takeLength - writeIndex < left ? takeLength - writeIndex : left;
    float *const recorded = audioBuffer + writeIndex;
    const float wet = wetGain, dry = dryGain;
    int32_t k = 0;
    if (writeIndex == 0 && n > 0) {  // the take's first sample, the held one
        const float x = in[0];
        recorded[0] = x;
        out[0] = x * wet + dry * x;
        k = 1;
    }
    const float held = audioBuffer[0];
    for (; k < n; ++k) {
        const float x = in[k];
        recorded[k] = x;
        out[k] = held * wet + dry * x;
    }
    readIndex = 1;
    writeIndex += n;
    return n;
}

// A stretch of empty slices that the last block left unfinished goes on in
// this one as long as no setting has changed since its decisions: the
// decisions of this block would find what they found.
bool RepeatEngine::holdGoesOn() const
{
    if (!(sliceLength == 0 && prevSliceLength == 0 && readIndex == 1 && writeIndex < takeLength)) return false;
    return learnedFromSettings() && lfosHoldStill();
}

// Whether the kept per-block values were worked out from the settings as
// they are, compared as bits (NaN equals itself).
bool RepeatEngine::learnedFromSettings() const
{
    return settingsLearned && std::memcmp(&settings, &learnedWith, sizeof settings) == 0;
}

void RepeatEngine::updateBuffer(int32_t)
{
    BlockSettings fresh = {false, 0, 0, 0.0};
    decideSlice(fresh);
}

// At every slice boundary: the LFOs move on over the slice just played, a new
// take starts when this one is full, the next slice gets its length and its
// crossfade from what would have followed the old one.
void RepeatEngine::decideSlice(BlockSettings &block)
{
    readIndex = 0;
    prevSliceLength = sliceLength;
    const int32_t previousTake = takeLength;
    advanceLFOs();
    if (!block.known) learnBlockSettings(block);
    const bool newTake = writeIndex >= takeLength;
    if (newTake) startTake(block);
    chooseSliceLength(block);
    // a slice that covered its whole take gets no crossfade into the next
    if (newTake && prevSliceLength >= previousTake) {
        crossfadeLength = 0;
        crossfadeRemaining = 0;
        return;
    }
    setUpCrossfade(writeIndex > 0 ? maxBufferLength - prevSliceLength : previousTake - prevSliceLength);
}

// A slice of no samples moves no LFO that holds still: nothing to work out.
// LFOs locked to the song since the last boundary move on over the samples
// played since, and by one sample at least, as the first boundary after
// suspend moves them: a take restarted where they were locked plays what a
// start there plays, to the bit.
void RepeatEngine::advanceLFOs()
{
    const int32_t sinceLocked = prevSliceLength - lfosLockedAt;
    const int32_t samples = lfosLockedAt < 0 ? prevSliceLength : sinceLocked > 1 ? sinceLocked : 1;
    lfosLockedAt = -1;
    if (samples == 0 && lfosHoldStill()) return;
    divisorLFO.advancePhase(samples);
    bufferLFO.advancePhase(samples);
}

// The take counts as full and the slice as played out, so the decision at
// the next sample starts a take as at any take's end: the old material is
// what the slice would have read next, prevSliceLength samples on from the
// new take's start, within what the take recorded; a slice that was playing
// its input live (readIndex == writeIndex) goes on into the new take's live
// input without a crossfade, as a slice covering its whole take does.
void RepeatEngine::restartTake()
{
    takeLength = writeIndex;
    sliceLength = readIndex;
}

// At the first decision of a block, right after the LFO advance: the shape
// numbers and the divisor before the LFO, and the LFOs re-timed. The re-timing
// writes only the phase steps, which the LFO reads of this decision do not
// use, and the steps follow the settings alone, so later decisions of the
// block would set the same steps again.
void RepeatEngine::learnBlockSettings(BlockSettings &block)
{
    block.divisorShape = settings.divisorLFO.shapeNumber();
    block.bufferShape = settings.bufferLFO.shapeNumber();
    block.divisorBase = divisorBase();
    divisorLFO.updatePhaseStep(settings.divisorLFO.rateParam, beatsPerSecond, lfoPointsPerSample);
    bufferLFO.updatePhaseStep(settings.bufferLFO.rateParam, beatsPerSecond, lfoPointsPerSample);
    block.known = true;
    learnedDivisorShape = block.divisorShape;
    learnedBufferShape = block.bufferShape;
    settingsLearned = true;
}

double RepeatEngine::divisorBase() const
{
    return mapping::divisorOf(settings.divisorParam);
}

// A high take-LFO output makes the take shorter; the length stays inside the
// buffer and is never below 2 samples.
void RepeatEngine::startTake(const BlockSettings &block)
{
    writeIndex = 0;
    const double depth = settings.bufferLFO.depthParam;
    const double factor = 2.0 - (2.0 * bufferLFO.getCurrentValue(block.bufferShape) * depth - depth + 1.0);
    takeLength = truncToInt(mapping::takeMsOf(settings.bufferParam) * sampleRate * kMsToSeconds);
    takeLength = truncToInt(factor * takeLength);
    if (takeLength > maxBufferLength) takeLength = maxBufferLength;
    if (takeLength <= 1) takeLength = 2;
}

// Below 2 the divisor plays every take straight through and its LFO has no
// say; from 2 on the LFO scales it, never below 2.
float RepeatEngine::modulatedDivisor(const BlockSettings &block) const
{
    const double d = block.divisorBase;
    if (d < 2.0) return static_cast<float>(d);
    const double depth = settings.divisorLFO.depthParam;
    const double modulated = d * (2.0 * divisorLFO.getCurrentValue(block.divisorShape) * depth - depth + 1.0);
    return modulated < 2.0 ? 2.0f : static_cast<float>(modulated);
}

void RepeatEngine::chooseSliceLength(const BlockSettings &block)
{
    effectiveDivisor = modulatedDivisor(block);
    if (writeIndex == 0) {
        sliceLength = effectiveDivisor < 2.0f ? takeLength
                                              : truncToInt(static_cast<double>(takeLength) / effectiveDivisor);
    } else {
        // less than two slices left: the next one takes the rest of the take
        sliceLength = truncToInt(static_cast<double>(takeLength) / effectiveDivisor);
        if (2 * static_cast<int64_t>(sliceLength) >= takeLength - writeIndex) sliceLength = takeLength - writeIndex;
    }
}

// The old material must stay inside the buffer, and right after a new take
// inside what the previous take recorded: `limit` samples at most.
void RepeatEngine::setUpCrossfade(int32_t limit)
{
    crossfadeLength = truncToInt(static_cast<double>(sliceLength) * crossfadeParam);
    if (crossfadeLength > limit) crossfadeLength = limit;
    crossfadeRemaining = crossfadeLength;
    if (crossfadeLength <= 0) return;  // no crossfade sample will run
    const crossfade::Start start = crossfadeLength <= crossfade::longestTabled
                                       ? crossfade::table.start[crossfadeLength]
                                       : crossfade::startFor(crossfadeLength);
    fadeOldGain = start.oldGain;
    fadeNewGain = start.newGain;
    fadeRotCos = start.rotCos;
    fadeRotSin = start.rotSin;
}
