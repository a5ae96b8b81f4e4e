// What a plugin host with a transport adds: tempos beyond the inlet's range
// and LFOs that stand where the song position puts them.
#include "RepeatEngine.h"

#include "ParameterMappings.h"

#include "modulation/LFO.h"

#include <initializer_list>

namespace {

float hostTempo(float bpm)
{
    if (!(bpm >= mapping::hostTempoMinBpm)) return bpm > 0.0f ? mapping::hostTempoMinBpm : 120.0f;  // NaN too
    return bpm < mapping::hostTempoMaxBpm ? bpm : mapping::hostTempoMaxBpm;
}

} // namespace

// In double, rounded once to the float the tempo inlet stores: a bpm from
// 57 to 480 gives the value a patch sends for it.
void RepeatEngine::setTempoBpm(float bpm)
{
    tempoParam = static_cast<float>((static_cast<double>(hostTempo(bpm)) - mapping::tempoMinBpm) / mapping::tempoRangeBpm);
}

// The steps are the ones the next slice decision would set, so the LFOs run
// on from here as if they had run since the song's start. syncToTheBeat
// counts the samples left to the next cycle start; the samples since the
// song's start are the negative of that.
void RepeatEngine::lockLFOsToSong(int32_t position)
{
    const float pointsPerSample = static_cast<float>(LFO::tableSize / static_cast<double>(sampleRate));
    const float beats = static_cast<float>((static_cast<double>(tempoParam) * mapping::tempoRangeBpm + mapping::tempoMinBpm) / 60.0);
    for (LFO *lfo : {&divisorLFO, &bufferLFO}) {
        lfo->updatePhaseStep(beats, rateTable, pointsPerSample);
        lfo->syncToTheBeat(-position);
    }
    // the LFOs moved outside a decision: what the last block's decisions
    // found, a stretch of empty slices among it, no longer holds
    settingsLearned = false;
}
