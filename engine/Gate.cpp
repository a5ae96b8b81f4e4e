// The gate: a new take from each opening, and the way back to the input.
#include "RepeatEngine.h"

#include "Crossfade.h"

#include "modulation/Truncate.h"

#include <cstring>

void RepeatEngine::setGate(float f)
{
    if (f > 0.0f) openGate();
    else if (f <= 0.0f) shutGate();
}

// The slice playing ends here and the take with it: the next sample starts a
// new take, joined to what would have followed as every take is, or with no
// join where the output was the input alone. The LFOs move on over what the
// slice played.
void RepeatEngine::openGate()
{
    gate.dryBeforeTake = gate.dryBeforeTake || (gate.shut && gate.joinRemaining == 0);
    gate.shut = false;
    gate.joinRemaining = 0;
    if (readIndex < sliceLength) sliceLength = readIndex;
    takeLength = writeIndex;
}

// A take's first slice past its crossfade plays the input itself: the output
// is the input at once. Elsewhere the join is the playing slice's crossfade,
// at least one sample.
void RepeatEngine::shutGate()
{
    if (gate.shut) return;
    gate.shut = true;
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

// The effect plays on under the join, then unheard; past the join the output
// is the input bit for bit. `in` may be `out`: each chunk of the input is
// kept before the effect overwrites it.
void RepeatEngine::playShut(const float *in, float *out, int32_t count)
{
    const int32_t chunk = 64;
    float dry[chunk];
    for (int32_t done = 0; done < count; done += chunk) {
        const int32_t n = count - done < chunk ? count - done : chunk;
        std::memcpy(dry, in + done, sizeof(float) * static_cast<size_t>(n));
        playEffect(in + done, out + done, n);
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
