// The gate: a new take from each opening, and the way back to the input.
#include "RepeatEngine.h"

#include "Crossfade.h"

#include "modulation/Truncate.h"

void RepeatEngine::setGate(float f)
{
    if (f > 0.0f) openGate();
    else if (f <= 0.0f) shutGate();
}

// The slice playing ends here and the take with it: the next sample starts a
// new take, joined to what would have followed as every take is. Where the
// output was the input alone (or a take from it is already due), the take
// ends with its slice, as a slice that covers its take does, and no join
// leads into the next one. The LFOs move on over what the slice played.
void RepeatEngine::openGate()
{
    const bool dry = gate.shut && gate.joinRemaining == 0;
    gate.shut = false;
    gate.joinRemaining = 0;
    openBuffer = audioBuffer;
    if (!dry && takeLength > sliceLength) return restartTake();
    if (readIndex < sliceLength) sliceLength = readIndex;
    takeLength = sliceLength;
}

// A take's first slice past its crossfade plays the input itself: the output
// is the input at once. Elsewhere the join is the playing slice's crossfade,
// at least one sample.
void RepeatEngine::shutGate()
{
    if (gate.shut) return;
    gate.shut = true;
    openBuffer = nullptr;
    if (readIndex == writeIndex && crossfadeRemaining == 0) {
        gate.joinRemaining = 0;
        return;
    }
    const int32_t length = truncToInt(static_cast<double>(sliceLength) * crossfadeParam);
    gate.joinRemaining = length > 1 ? length : 1;
    const crossfade::Start start = crossfade::startFor(gate.joinRemaining);
    gate.oldGain = start.oldGain;
    gate.newGain = start.newGain;
    gate.rotCos = start.rotCos;
    gate.rotSin = start.rotSin;
}
