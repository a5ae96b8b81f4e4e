#ifndef RITORNEL_CHANNEL_H
#define RITORNEL_CHANNEL_H

#include "Controls.h"
#include "RandomSequence.h"
#include "RepeatEngine.h"

#include <cstdint>

// One channel of the plugin: the repeat engine with a random sequence of its
// own, so that no other instance or thread changes what its random shapes
// play. The plugin reaches the engine only through here.
class Channel {
public:
    // Builds the repeat buffer for this rate; throws std::bad_alloc without the memory.
    explicit Channel(float sampleRate);

    void set(const controls::Control &control, float value) { (engine_.*control.handler)(control.toHandler(value)); }
    void setTempoBpm(float bpm) { engine_.setTempoBpm(bpm); }
    void setGate(bool open) { engine_.setGate(open ? 1.0f : 0.0f); }

    // A new first take, with the random levels and the LFOs' starting point
    // of a new Pd object whose clock read `seed`; settings and buffer stay.
    void restart(uint32_t seed);
    // The LFOs where `position` samples of the song at today's tempo put them.
    void lockToSong(int32_t position) { engine_.lockLFOsToSong(position); }
    // A new take from the next sample, joined with the effect's own crossfade
    // to what was playing, with the random levels and the LFOs of a restart
    // at song position `position`: past the join it plays what restart(seed)
    // and lockToSong(position) play.
    void rejoin(uint32_t seed, int32_t position);

    void process(const float *in, float *out, uint32_t n);
    const RepeatEngine::State &state() const { return engine_.state(); }

private:
    void seedAsANewObject(uint32_t seed);  // the generator, up to the LFOs' restart

    RandomSequence random_;  // built before the engine, which seeds it
    RepeatEngine engine_;
};

#endif
