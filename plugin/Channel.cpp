#include "Channel.h"

#include <new>

Channel::Channel(float sampleRate) : random_(), engine_(&random_)
{
    engine_.createAudioBuffers(sampleRate);  // never in the audio callback
    if (!engine_.state().audioBuffer) throw std::bad_alloc();
}

// A new object's LFOs each seed the generator and draw two levels, then
// both restart and draw two more each: the levels they play are the 3rd to
// the 6th after the seed: seedAsANewObject draws the first two, the LFOs'
// reset (in suspend, or on its own in rejoin) the other four.
void Channel::restart(uint32_t seed)
{
    seedAsANewObject(seed);
    engine_.suspend();
}

void Channel::rejoin(uint32_t seed, int32_t position)
{
    seedAsANewObject(seed);
    engine_.resetLFOs();
    engine_.lockLFOsToSong(position);
    engine_.restartTake();
}

void Channel::seedAsANewObject(uint32_t seed)
{
    random_.seed(seed);
    random_.next();
    random_.next();
}

void Channel::process(const float *in, float *out, uint32_t n)
{
    engine_.doTheProcess(in, out, static_cast<int32_t>(n));
}
