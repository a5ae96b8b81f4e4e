// What a plugin host with a transport adds: tempos beyond the inlet's range
// and LFOs that stand where the song position puts them.
#include "RepeatEngine.h"

#include "ParameterMappings.h"

#include "modulation/LFO.h"

// Rounded once, as the renderer sends a bpm: from 57 to 480 a host reaches
// the tempo a render of the same bpm stores.
void RepeatEngine::setTempoBpm(float bpm) { settings.tempoParam = mapping::hostBpmToTempo(mapping::hostTempo(bpm)); }

// The steps are the ones the next slice decision would set, so the LFOs run
// on from here as if they had run since the song's start. syncToTheBeat
// counts the samples left to the next cycle start; the samples since the
// song's start are the negative of that.
void RepeatEngine::lockLFOsToSong(int32_t position)
{
    const float beats = tempoInBeatsPerSecond(), pointsPerSample = lfoPointsAtRate();
    divisorLFO.updatePhaseStep(settings.divisorLFO.rateParam, beats, pointsPerSample);
    bufferLFO.updatePhaseStep(settings.bufferLFO.rateParam, beats, pointsPerSample);
    divisorLFO.syncToTheBeat(-position);
    bufferLFO.syncToTheBeat(-position);
    // the LFOs moved outside a decision: what the last block's decisions
    // found, a stretch of empty slices among it, no longer holds
    settingsLearned = false;
    lfosLockedAt = readIndex;
}
