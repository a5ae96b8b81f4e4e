/*
 * Folds the input into peak ticks and copies the engine's state on the audio thread, then hands
 * both to one reader through atomics. For each block tap() must come before publish(), which
 * returns at once until a tap has begun an epoch. latest() takes the newest frame, and peaks()
 * uses that frame's epoch and tick count to tell whether the ring still holds what it asks for.
 */
#include "LiveView.h"

#include <cmath>

namespace {

const double kTicksPerSecond = 2000;

} // namespace

// The three slot indices start different and are only ever swapped, so writer and reader never
// hold the same slot.
LiveView::LiveView()
    : watchers_(0), reading_(false), tapping_(false), epoch_(0), sampleRate_(44100), tickLength_(15), ticks_(0), inTick_(0),
      gathering_(), played_(0), serial_(0), lastWrite_(0), lastSliceStart_(-1), markCount_(0), marks_(),
      ringEpoch_(0), claimed_(0), slots_(), back_(0), middle_(1), front_(2)
{
    for (Slot &slot : ring_) {
        slot.low.store(0, std::memory_order_relaxed);
        slot.high.store(0, std::memory_order_relaxed);
    }
}

void LiveView::watch(bool on)
{
    if (on) watchers_.fetch_add(1, std::memory_order_relaxed);
    else watchers_.fetch_sub(1, std::memory_order_relaxed);
}

bool LiveView::claimReading()
{
    // A failed exchange overwrites its expected value, hence the local. Acquire pairs with the
    // release below, so a new reader sees front_ as the last one left it.
    bool free = false;
    return reading_.compare_exchange_strong(free, true, std::memory_order_acquire);
}

void LiveView::releaseReading() { reading_.store(false, std::memory_order_release); }

bool LiveView::latest(Frame &frame)
{
    if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return false;
    // With front_ 2 and middle_ 5 (slot 1, fresh), front_ becomes 1 and middle_ 2, no longer
    // fresh.
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
    frame = slots_[front_];
    return true;
}

bool LiveView::peaks(const Frame &frame, uint32_t from, uint32_t count, Peak *out) const
{
    if (count > kReadable || frame.ticks - from < count) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const Slot &slot = ring_[(from + k) & (kTicks - 1)];
        out[k] = {slot.low.load(std::memory_order_relaxed), slot.high.load(std::memory_order_relaxed)};
    }
    // whole if the writer has not claimed any of their slots since (it
    // claims each before it writes it)
    std::atomic_thread_fence(std::memory_order_acquire);
    // From tick 100 the copy holds up to a claim of 16484; the next claim is for tick 16484, which
    // shares slot 100.
    return ringEpoch_.load(std::memory_order_relaxed) == frame.epoch &&
           claimed_.load(std::memory_order_relaxed) - from <= kTicks;
}

// The channels' rate, when they are made (never on the audio thread while a
// block runs): a tick of about 1/2000 s, so that a take of any length shows
// as finely at any rate.
void LiveView::rate(float sampleRate)
{
    sampleRate_ = sampleRate;
    // 44100 Hz gives 22 samples. A rate that is zero or not a number gives 1, since a length of 0
    // would keep tap() looping forever.
    const double samples = std::floor(sampleRate / kTicksPerSecond + 0.5);
    tickLength_ = samples >= 1 && samples < 1e6 ? static_cast<uint32_t>(samples) : 1;
    // The next tap() starts a new epoch, so ticks of two lengths never mix in one.
    tapping_ = false;
}

void LiveView::startWatching()
{
    tapping_ = true;
    ticks_ = inTick_ = 0;
    played_ = 0;
    lastWrite_ = 0;
    lastSliceStart_ = -1;
    markCount_ = 0;
    ringEpoch_.store(++epoch_, std::memory_order_relaxed);
    claimed_.store(0, std::memory_order_relaxed);
}

void LiveView::tap(const float *const *inputs, uint32_t channels, uint32_t frames)
{
    if (!tapping_) startWatching();
    for (uint32_t i = 0; i < frames;) {
        // Stops at the end of the block or of the tick: with 22 samples a tick, a first block of
        // 64 runs as 22, 22 and 20, and the next block brings the missing 2.
        const uint32_t n = frames - i < tickLength_ - inTick_ ? frames - i : tickLength_ - inTick_;
        // Seeded from a sample, not from 0, so a tick wholly above zero keeps its true low.
        if (inTick_ == 0) gathering_ = {inputs[0][i], inputs[0][i]};
        for (uint32_t c = 0; c < channels; ++c) gather(inputs[c] + i, n);
        inTick_ += n;
        i += n;
        if (inTick_ == tickLength_) {
            // Claimed before the fence and the stores, so a reader that meets a new peak also sees
            // the claim and refuses its copy.
            claimed_.store(ticks_ + 1, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_release);
            Slot &slot = ring_[ticks_++ & (kTicks - 1)];
            slot.low.store(gathering_.low, std::memory_order_relaxed);
            slot.high.store(gathering_.high, std::memory_order_relaxed);
            inTick_ = 0;
        }
    }
    played_ += frames;
}

// One tight loop per channel and tick: 0.84 ns a frame against 5.1 for a
// sample at a time across the channels (bench/liveview.sh, block 256).
void LiveView::gather(const float *x, uint32_t n)
{
    float low = gathering_.low, high = gathering_.high;
    for (uint32_t k = 0; k < n; ++k) {
        low = x[k] < low ? x[k] : low;
        high = x[k] > high ? x[k] : high;
    }
    gathering_ = {low, high};
}

// The start of the slice playing now, as the block ends: slices shorter
// than a block leave no mark of their own.
void LiveView::mark(const RepeatEngine::State &engine)
{
    // A write index that went backwards means a new take has begun.
    if (engine.writeIndex < lastWrite_) markCount_ = 0, lastSliceStart_ = -1;
    lastWrite_ = engine.writeIndex;
    const int32_t start = engine.writeIndex - engine.readIndex;
    if (start == lastSliceStart_ || start < 0) return;
    lastSliceStart_ = start;
    // Once the marks are full, later starts of the take are dropped.
    if (markCount_ < kMarks) marks_[markCount_++] = start;
}

LiveView::Lfo LiveView::lfoOf(const LFO &lfo, const LFO::Settings &settings)
{
    const int32_t shape = settings.shapeNumber();
    return {lfo.phase / LFO::tableSize, lfo.getCurrentValue(shape), settings.depthParam, shape};
}

void LiveView::publish(const RepeatEngine::State &engine, float tempo, bool gateOpen)
{
    if (!tapping_) return;
    mark(engine);
    Frame &f = slots_[back_];
    f.serial = ++serial_;
    f.epoch = epoch_;
    f.sampleRate = sampleRate_;
    f.tickLength = tickLength_;
    f.ticks = ticks_;
    f.played = played_;
    f.takeLength = engine.takeLength;
    f.writeIndex = engine.writeIndex;
    f.readIndex = engine.readIndex;
    f.sliceLength = engine.sliceLength;
    f.crossfadeLength = engine.crossfadeLength;
    f.crossfadeRemaining = engine.crossfadeRemaining;
    f.divisor = engine.effectiveDivisor;
    f.tempo = tempo;
    f.gateOpen = gateOpen;
    f.divisorLfo = lfoOf(engine.divisorLFO, engine.settings.divisorLFO);
    f.takeLfo = lfoOf(engine.bufferLFO, engine.settings.bufferLFO);
    f.markCount = markCount_;
    for (int32_t k = 0; k < markCount_; ++k) f.marks[k] = marks_[k];
    // The writer takes back whatever slot the middle held, read or not, so it never waits; an
    // unread frame is simply overwritten later.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}
