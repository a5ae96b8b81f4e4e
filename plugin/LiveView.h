#ifndef RITORNEL_LIVEVIEW_H
#define RITORNEL_LIVEVIEW_H

#include "RepeatEngine.h"

#include <atomic>
#include <cstdint>

// What the plugin's window shows of the running effect, handed from the
// audio thread to the window without a lock or an allocation on the audio
// thread: a frame of the engine's state after each block (a triple buffer:
// the window always gets the latest whole frame), and the input's peaks,
// one minimum and maximum per tick of about 1/2000 s, in a ring that the
// window reads behind the writer. While no window watches, the audio
// thread does nothing here but count the samples. Nothing here writes to
// the audio or to the engine.
class LiveView {
public:
    static const int kMarks = 48;           // slice starts kept for one take
    static const uint32_t kTicks = 1u << 14;  // a take of 5.7 s at 2000 ticks/s and room for the writer
    static const uint32_t kReadable = kTicks - 4096;  // at most this many ticks behind the writer

    struct Lfo {
        float phase;  // 0 to 1 of a cycle, where the last slice decision put it
        float value;  // its output then, 0 to 1
        float depth;
        int32_t shape;
    };

    struct Frame {
        uint32_t serial;        // 0: nothing published yet
        uint32_t epoch;         // changes whenever watching starts anew
        float sampleRate;
        uint32_t tickLength;    // samples per peak tick
        uint32_t ticks;         // ticks written since watching began
        uint64_t played;        // samples since watching began
        int32_t takeLength, writeIndex, readIndex, sliceLength, crossfadeLength, crossfadeRemaining;
        float divisor;          // the divisor the current slice was cut with
        float tempo;            // bpm in use
        bool gateOpen;
        Lfo divisorLfo, takeLfo;
        int32_t markCount;      // slice starts of this take, in samples from its start
        int32_t marks[kMarks];
    };

    struct Peak {
        float low, high;
    };

    LiveView();

    // The window's side. Every open window watches; one at a time reads
    // (a host may open two on one instance): a window that holds the
    // reading gives it back when it closes, and the next one to ask gets it.
    void watch(bool on);
    bool claimReading();
    void releaseReading();
    // The newest frame, if one came since the last call; for the reader.
    bool latest(Frame &frame);
    // Copies the ticks [from, from + count) of the frame's epoch; false when
    // the writer has moved past them meanwhile.
    bool peaks(const Frame &frame, uint32_t from, uint32_t count, Peak *out) const;

    // The audio thread's side: rate() when the channels are made, tap()
    // before the engines run on a block (the input may be overwritten by
    // them), publish() after.
    void rate(float sampleRate);
    bool watched() const { return watchers_.load(std::memory_order_relaxed) > 0; }
    void tap(const float *const *inputs, uint32_t channels, uint32_t frames);
    void publish(const RepeatEngine::State &engine, float tempo, bool gateOpen);

private:
    void startWatching();
    void gather(const float *x, uint32_t n);
    void mark(const RepeatEngine::State &engine);
    static Lfo lfoOf(const LFO &lfo, const LFO::Settings &settings);

    std::atomic<int> watchers_;
    std::atomic<bool> reading_;
    // producer's own
    bool tapping_;
    uint32_t epoch_;
    float sampleRate_;
    uint32_t tickLength_;
    uint32_t ticks_;
    uint32_t inTick_;  // samples of the tick being gathered
    Peak gathering_;
    uint64_t played_;
    uint32_t serial_;
    int32_t lastWrite_, lastSliceStart_;
    int32_t markCount_;
    int32_t marks_[kMarks];  // of this take, kept between frames

    std::atomic<uint32_t> ringEpoch_;
    std::atomic<uint32_t> claimed_;  // ticks begun: the slot of each is being or has been written
    struct Slot {
        std::atomic<float> low, high;
    };
    Slot ring_[kTicks];

    // triple buffer: the writer fills slots_[back_], then swaps it with the
    // middle; the reader swaps the middle with its front when it is fresh
    static const uint32_t kFresh = 4;
    Frame slots_[3];
    uint32_t back_;
    std::atomic<uint32_t> middle_;
    uint32_t front_;
};

#endif
