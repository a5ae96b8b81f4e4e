#ifndef RITORNEL_HELDNOTES_H
#define RITORNEL_HELDNOTES_H

#include <cstdint>

// The notes held on the plugin's MIDI input, in the order they were pressed:
// the gate is open while any is held, and the last one pressed of those still
// held chooses the slice. A note pressed twice counts once; all notes off and
// all sound off release a channel's notes; nothing can stay held past them.
class HeldNotes {
public:
    // What one MIDI message does to the held notes.
    enum class Change { none, pressed, released };
    Change take(const uint8_t *data, uint32_t size);

    void releaseAll() { count_ = 0; }
    bool any() const { return count_ > 0; }
    int lastKey() const { return count_ > 0 ? stack_[count_ - 1] & 0x7f : -1; }

private:
    static const uint32_t kChannels = 16, kKeys = 128;
    void press(uint16_t note);
    void release(uint16_t note);
    void releaseChannel(uint32_t channel);

    uint16_t stack_[kChannels * kKeys];  // channel x 128 + key, the last pressed on top
    uint32_t count_ = 0;
};

// The slice a key chooses, a musician's way: C3 (MIDI note 60) and below play
// the divisor as set, each key above it halves the slice, C#3 half the take,
// D3 a quarter ... up to G3, 1/128 of the take, and the keys above it as G3.
namespace notemap {
const int kSetKey = 60;   // C3
const int kLastKey = 67;  // G3
float divisorFor(int key, float setDivisor);
} // namespace notemap

#endif
