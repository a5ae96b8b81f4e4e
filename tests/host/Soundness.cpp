/*
 * Turns an engine state or a recording into something a test can assert on. The two fault finders
 * return text, empty when every check passes, so a failing test can print what is out of range.
 * The bounds check gathers the faults of both LFOs first, then those of the take, slice and
 * crossfade indices. The snapshot flattens the state into one list of integers, taken before and
 * after an action and compared whole. Nothing here changes the state it reads.
 */
#include "Soundness.h"

#include "LFO.h"
#include "TempoRateTable.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace pdtest {

namespace {

// The range tests are written as !(inside) because every comparison with NaN is false: a NaN phase
// is reported, where phase < 0 || phase >= 512 would let it through.
std::string lfoFault(const LFO &lfo, const char *name)
{
    std::ostringstream why;
    bool known = false;
    for (int32_t shape = LFO::shapeSine; shape <= LFO::shapeThorn; ++shape)
        known = known || lfo.activeWave == LFO::waveTable(shape);
    if (!known) why << name << " reads none of the six tables; ";
    if (!(lfo.phase >= 0.0f && lfo.phase < 512.0f)) why << name << " phase " << lfo.phase << "; ";
    if (!(lfo.randomValue >= 0.0f && lfo.randomValue < 1.0f)) why << name << " random " << lfo.randomValue << "; ";
    return why.str();
}

std::int64_t addressOf(const void *p) { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)); }

} // namespace

std::string boundsFault(const RepeatEngine::State &fx)
{
    std::ostringstream why;
    why << lfoFault(fx.divisorLFO, "divisorLFO") << lfoFault(fx.bufferLFO, "bufferLFO");
    // Without a buffer the indices are not checked, so only LFO faults are returned.
    if (!fx.audioBuffer) return why.str();
    // a buffer made at a DSP start, its first take to start at the next sample
    const bool takeToStart = fx.takeLength == 1 && fx.writeIndex == 1 && fx.readIndex >= fx.sliceLength;
    if (!takeToStart && (fx.takeLength < 2 || fx.takeLength > fx.maxBufferLength))
        why << "takeLength " << fx.takeLength << "; ";
    if (fx.writeIndex < 0 || fx.writeIndex > fx.takeLength) why << "writeIndex " << fx.writeIndex << "; ";
    if (fx.readIndex < 0 || fx.readIndex > fx.writeIndex) why << "readIndex " << fx.readIndex << "; ";
    if (fx.sliceLength < 0) why << "sliceLength " << fx.sliceLength << "; ";
    // the next block writes at writeIndex only until the slice ends, and the
    // slice never runs past the take
    if (fx.writeIndex - fx.readIndex + fx.sliceLength > fx.takeLength && fx.readIndex < fx.sliceLength)
        why << "slice " << fx.sliceLength << " runs past the take; ";
    // The first cast makes the whole sum 64-bit, so corrupt indices cannot overflow it. With
    // readIndex 10, prevSliceLength 400 and 22 samples remaining the fade ends at 432, which a
    // maxBufferLength of 432 still allows.
    const std::int64_t fadeEnd = std::int64_t(fx.readIndex) + fx.prevSliceLength + fx.crossfadeRemaining;
    if (fx.crossfadeRemaining < 0 || (fx.crossfadeRemaining > 0 && fadeEnd > fx.maxBufferLength))
        why << "crossfade of " << fx.crossfadeRemaining << " ends at " << fadeEnd << "; ";
    return why.str();
}

// Floats are kept as bit patterns, so an unchanged NaN equals itself. Pointers are kept as
// addresses, so snapshots of two boxes with buffers differ even at equal settings. The samples in
// the buffer are not included.
Settings settingsOf(const RepeatEngine::State &fx)
{
    std::vector<float> floats = storedOf(fx);
    const float engine[] = {fx.effectiveDivisor, fx.lfoPointsPerSample, fx.beatsPerSecond, fx.sampleRate,
                            fx.fadeOldGain, fx.fadeNewGain, fx.fadeRotCos, fx.fadeRotSin};
    floats.insert(floats.end(), std::begin(engine), std::end(engine));
    for (const LFO *lfo : {&fx.divisorLFO, &fx.bufferLFO}) {
        const float more[] = {lfo->phase, lfo->phaseStep, lfo->randomValue, lfo->prevRandomValue};
        floats.insert(floats.end(), std::begin(more), std::end(more));
    }
    Settings s;
    for (float f : floats) s.push_back(bitsOf(f));
    s.push_back(addressOf(fx.divisorLFO.activeWave));
    s.push_back(addressOf(fx.bufferLFO.activeWave));
    const std::int64_t ints[] = {fx.takeLength, fx.writeIndex, fx.sliceLength, fx.prevSliceLength, fx.readIndex,
                                 fx.maxBufferLength, fx.crossfadeLength, fx.crossfadeRemaining,
                                 addressOf(fx.audioBuffer)};
    // The 9 must match the length of ints: an entry added there is otherwise left out.
    s.insert(s.end(), ints, ints + 9);
    return s;
}

// Reports only the first sample beyond the limit. The limit itself passes, on either side of zero;
// NaN fails whatever the limit.
std::string unboundedSample(const std::vector<float> &samples, float limit)
{
    for (size_t n = 0; n < samples.size(); ++n) {
        if (!(std::fabs(samples[n]) <= limit)) {
            std::ostringstream why;
            why << "sample " << n << " is " << samples[n] << " (limit " << limit << ")";
            return why.str();
        }
    }
    return "";
}

} // namespace pdtest
