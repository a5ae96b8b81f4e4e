// The engine's block loop against the plain sample-by-sample loop it stands
// for: two engines get the same long random sequence of settings, block
// sizes and inputs, one through doTheProcess and one through the loop below,
// and must give the same output and state to the bit.
#include "Crossfade.h"
#include "DenormalMode.h"
#include "EngineRig.h"
#include "FloatBits.h"
#include "LFO.h"
#include "ParameterMappings.h"
#include "ReplayKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

using namespace pdtest;

// The engine loop written the plain way: one boundary test, one record and
// one replay per sample, everything on the engine's own state.
class PlainLoop {
public:
    static void process(RepeatEngine &fx, const float *in, float *out, int32_t count)
    {
        if (!fx.audioBuffer) return;
        fx.lfoPointsPerSample = static_cast<float>(512.0f / static_cast<double>(fx.sampleRate));
        fx.divisorLFO.pickTheLFOwaveform(fx.settings.divisorLFO.shapeNumber());
        fx.bufferLFO.pickTheLFOwaveform(fx.settings.bufferLFO.shapeNumber());
        const float dryGain = sqrtf(static_cast<float>(1.0 - fx.mixParam));
        const float wetGain = sqrtf(fx.mixParam);
        fx.beatsPerSecond = static_cast<float>(
            (static_cast<double>(fx.settings.tempoParam) * mapping::tempoRangeBpm + mapping::tempoMinBpm) / 60.0);
        for (int32_t i = 0; i < count; ++i) {
            const float x = in[i];
            if (fx.readIndex >= fx.sliceLength) fx.updateBuffer(i);
            fx.audioBuffer[fx.writeIndex] = x;
            double v = fx.audioBuffer[fx.readIndex];
            if (fx.crossfadeRemaining > 0) {
                const double old = fx.audioBuffer[fx.readIndex + fx.prevSliceLength];
                --fx.crossfadeRemaining;
                v = v * fx.fadeNewGain + old * fx.fadeOldGain;
                fx.fadeNewGain = static_cast<float>(static_cast<double>(fx.fadeNewGain) * fx.fadeRotCos +
                                                    static_cast<double>(fx.fadeOldGain) * fx.fadeRotSin);
                fx.fadeOldGain = static_cast<float>(static_cast<double>(fx.fadeOldGain) * fx.fadeRotCos -
                                                    static_cast<double>(fx.fadeNewGain) * fx.fadeRotSin);
            }
            out[i] = static_cast<float>(v * wetGain + static_cast<double>(dryGain) * x);
            ++fx.readIndex;
            ++fx.writeIndex;
        }
    }

    // A take of `length` samples just filled, its last slice one sample long.
    static void endTakeOnOneSampleSlice(RepeatEngine &fx, int32_t length)
    {
        fx.takeLength = length;
        fx.writeIndex = length;
        fx.sliceLength = 1;
        fx.readIndex = 1;
        fx.crossfadeRemaining = 0;
    }
};

namespace {

bool sameSample(float a, float b) { return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b); }


// Settings users send, the extremes among them: divisor 500 with 1 ms takes
// makes a decision at every sample, 6000 ms fills the buffer, depths above 1
// push the LFO factors negative.
struct Script {
    std::mt19937 random;

    float pick(std::initializer_list<float> values)
    {
        std::uniform_int_distribution<size_t> at(0, values.size() - 1);
        return values.begin()[at(random)];
    }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random); }

    void changeOneSetting(RepeatEngine &a, RepeatEngine &b)
    {
        const int inlet = upTo(9);
        if (inlet == 9) {  // a decision at every sample
            for (RepeatEngine *fx : {&a, &b}) {
                fx->setBuffer(1);
                fx->setDivisor(500);
            }
            return;
        }
        float value = 0;
        switch (inlet) {
        case 0: value = pick({1.95f, 2, 4, 27, 27, 222, 500, 1e9f, uniform(1, 300)}); break;
        case 1: value = pick({1, 2, 81, 81, 250.5f, 999, 6000, uniform(1, 300)}); break;
        case 2: value = pick({0, 1, uniform(0, 1), kInf, kInf}); break;  // infinite: the LFO steps are too
        case 3: case 6: value = pick({0, 23, 40, float(upTo(23))}); break;
        case 4: case 7: value = pick({0, 0.333f, 1, 3, uniform(0, 1)}); break;
        case 5: case 8: value = float(upTo(9)); break;
        }
        set(a, inlet, value);
        set(b, inlet, value);
    }

    static void set(RepeatEngine &fx, int inlet, float value)
    {
        switch (inlet) {
        case 0: fx.setDivisor(value); break;
        case 1: fx.setBuffer(value); break;
        case 2: fx.setTempo(value); break;
        case 3: fx.setDivisorLFOrate(value); break;
        case 4: fx.setDivisorLFOdepth(value); break;
        case 5: fx.setDivisorLFOshape(value); break;
        case 6: fx.setBufferLFOrate(value); break;
        case 7: fx.setBufferLFOdepth(value); break;
        case 8: fx.setBufferLFOshape(value); break;
        }
    }

    int blockSize()
    {
        return static_cast<int>(pick({0, 1, 2, 3, 7, 8, 63, 64, 65, 1024, float(1 + upTo(300))}));
    }

    // mostly ordinary audio, now and then the values that test the mix rule;
    // some blocks hold only values near the smallest normal float, whose
    // blends round to zero or to denormals
    void fillInput(std::vector<float> &in, long &clock)
    {
        const bool tiny = upTo(9) == 0;
        for (float &x : in) {
            ++clock;
            const int r = upTo(999);
            if (tiny) x = pick({1.2e-38f, -1.2e-38f, 2.5e-38f, -3e-38f, 0.0f, -0.0f, 1e-40f, -1e-41f});
            else if (r < 5) x = pick({kNaN, kInf, -kInf, -0.0f, 1e-40f, -1e-42f, 3e38f, -3e38f, 0.0f});
            else if (r < 500) x = static_cast<float>(clock % 100000);  // a ramp shows where replays come from
            else x = uniform(-1, 1);
        }
    }
};

struct Pair {
    RepeatEngine engine, plain;

    Pair()
    {
        engine.createAudioBuffers(enginetest::rate());
        plain.createAudioBuffers(enginetest::rate());
    }

    // both start from the same state and the same random draws
    void restart(unsigned seed)
    {
        for (RepeatEngine *fx : {&engine, &plain}) {
            std::srand(seed);
            fx->initPresets();
            fx->suspend();
        }
    }
};

void expectSameState(const RepeatEngine::State &a, const RepeatEngine::State &b)
{
    EXPECT_EQ(a.readIndex, b.readIndex);
    EXPECT_EQ(a.writeIndex, b.writeIndex);
    EXPECT_EQ(a.sliceLength, b.sliceLength);
    EXPECT_EQ(a.takeLength, b.takeLength);
    EXPECT_EQ(a.prevSliceLength, b.prevSliceLength);
    EXPECT_EQ(a.crossfadeLength, b.crossfadeLength);
    EXPECT_EQ(a.crossfadeRemaining, b.crossfadeRemaining);
    EXPECT_EQ(bitsOf(a.effectiveDivisor), bitsOf(b.effectiveDivisor));
    EXPECT_EQ(bitsOf(a.fadeOldGain), bitsOf(b.fadeOldGain));
    EXPECT_EQ(bitsOf(a.fadeNewGain), bitsOf(b.fadeNewGain));
    EXPECT_EQ(bitsOf(a.fadeRotCos), bitsOf(b.fadeRotCos));
    EXPECT_EQ(bitsOf(a.fadeRotSin), bitsOf(b.fadeRotSin));
    EXPECT_EQ(bitsOf(a.divisorLFO.phase), bitsOf(b.divisorLFO.phase));
    EXPECT_EQ(bitsOf(a.bufferLFO.phase), bitsOf(b.bufferLFO.phase));
    EXPECT_EQ(bitsOf(a.divisorLFO.phaseStep), bitsOf(b.divisorLFO.phaseStep));
    EXPECT_EQ(bitsOf(a.bufferLFO.randomValue), bitsOf(b.bufferLFO.randomValue));
}

struct EquivalenceCase {
    unsigned seed;
    bool flushDenormals;
    bool inPlace;  // the output vector is the input vector
};

void PrintTo(const EquivalenceCase &c, std::ostream *os)
{
    *os << "seed " << c.seed << (c.flushDenormals ? ", denormals flushed" : ", denormals kept")
        << (c.inPlace ? ", in place" : "");
}

class Equivalence : public testing::TestWithParam<EquivalenceCase> {};

// Feeds one block to both objects. The LFOs share the C library's random
// generator, so each object's block starts from the same seed.
void processBoth(Pair &pair, const std::vector<float> &in, bool inPlace, unsigned seed,
                 std::vector<float> &engineOut, std::vector<float> &plainOut)
{
    std::vector<float> plainIn = in;
    engineOut = in;
    plainOut.assign(in.size(), -7.0f);
    if (!inPlace) engineOut.assign(in.size(), -7.0f);
    std::vector<float> engineIn = in;
    std::srand(seed);
    pair.engine.doTheProcess(inPlace ? engineOut.data() : engineIn.data(), engineOut.data(), int32_t(in.size()));
    std::srand(seed);
    PlainLoop::process(pair.plain, plainIn.data(), plainOut.data(), int32_t(in.size()));
}

// One block through both, compared to the bit.
void expectSameBlock(Pair &pair, const std::vector<float> &in, bool inPlace, unsigned seed, const std::string &where)
{
    std::vector<float> engineOut, plainOut;
    processBoth(pair, in, inPlace, seed, engineOut, plainOut);
    for (size_t k = 0; k < in.size(); ++k)
        if (!sameSample(engineOut[k], plainOut[k])) {
            ADD_FAILURE() << where << " (" << in.size() << " samples) sample " << k << ": " << engineOut[k] << " vs "
                          << plainOut[k];
            return;
        }
    expectSameState(pair.engine.state(), pair.plain.state());
}

// Empty slices leave the LFOs where they are while their steps are finite;
// an infinite step (an infinite tempo) brings them back to the start of the
// cycle at the next decision, however short the slice.
TEST(EmptySlices, HoldTheLFOsOnlyWhileTheirStepsAreFinite)
{
    Pair pair;
    pair.restart(11);
    Script script{std::mt19937(11)};
    long clock = 0;
    std::vector<float> in;
    auto run = [&](int blocks, int size, const char *stage) {
        for (int b = 0; b < blocks && !testing::Test::HasFailure(); ++b) {
            in.resize(size_t(size));
            script.fillInput(in, clock);
            expectSameBlock(pair, in, false, unsigned(script.random()), std::string(stage) + " block " + std::to_string(b));
        }
    };
    run(40, 64, "defaults");
    for (RepeatEngine *fx : {&pair.engine, &pair.plain}) {
        fx->setBuffer(1);
        fx->setDivisor(500);
    }
    run(200, 64, "empty slices");
    ASSERT_EQ(pair.plain.state().sliceLength, 0);
    ASSERT_NE(pair.plain.state().divisorLFO.phase, 0.0f);
    for (RepeatEngine *fx : {&pair.engine, &pair.plain}) fx->setTempo(kInf);
    run(3, 64, "infinite tempo");
    run(100, 1, "infinite tempo, block 1");
    run(20, 7, "infinite tempo, block 7");
    EXPECT_EQ(pair.engine.state().divisorLFO.phase, 0.0f);
}

// A host that locks the LFOs to its song moves them between two blocks. In
// a stretch of empty slices (a square LFO holds the divisor high) the move
// takes the divisor LFO to its low half, where the divisor is 2 and a slice
// half a take: the block after it must decide anew, as the plain loop does at
// every sample.
TEST(EmptySlices, EndWhereTheLFOsAreLockedToTheSong)
{
    Pair pair;
    pair.restart(14);
    for (RepeatEngine *fx : {&pair.engine, &pair.plain}) {
        fx->setBuffer(1);
        fx->setDivisor(100);
        fx->setDivisorLFOrate(0);
        fx->setDivisorLFOdepth(1);
        fx->setDivisorLFOshape(2);
        fx->setBufferLFOdepth(0);
    }
    Script script{std::mt19937(14)};
    long clock = 0;
    std::vector<float> in(64);
    for (int b = 0; b < 20; ++b) {
        script.fillInput(in, clock);
        expectSameBlock(pair, in, false, unsigned(script.random()), "held, block " + std::to_string(b));
    }
    ASSERT_EQ(pair.plain.state().sliceLength, 0);
    const double cycle = 512.0 / pair.plain.state().divisorLFO.phaseStep;  // samples
    for (RepeatEngine *fx : {&pair.engine, &pair.plain}) fx->lockLFOsToSong(int32_t(0.75 * cycle));
    ASSERT_GE(pair.plain.state().divisorLFO.phase, 256.0f);
    for (int b = 0; b < 20; ++b) {
        script.fillInput(in, clock);
        expectSameBlock(pair, in, false, unsigned(script.random()), "locked, block " + std::to_string(b));
    }
    EXPECT_GT(pair.plain.state().sliceLength, 0);
}

// A restart (DSP switched off and on) with the same settings: the LFOs start
// their cycle again and are re-timed at the first decision, as at first.
TEST(Restart, WithTheSameSettingsRetimesTheLFOs)
{
    Pair pair;
    Script script{std::mt19937(12)};
    long clock = 0;
    std::vector<float> in(64);
    for (int round = 0; round < 3 && !testing::Test::HasFailure(); ++round) {
        pair.restart(20 + unsigned(round));
        for (int b = 0; b < 30; ++b) {
            script.fillInput(in, clock);
            expectSameBlock(pair, in, false, unsigned(script.random()),
                            "round " + std::to_string(round) + " block " + std::to_string(b));
        }
    }
}

// A take that ended on a slice of one sample: the crossfade into the next
// take reads its old material one sample ahead of where it records, so each
// old sample must be read before the next input sample is recorded over it.
TEST(Crossfade, OldMaterialOneSampleAheadIsReadBeforeItIsRecordedOver)
{
    Pair pair;
    pair.restart(13);
    Script script{std::mt19937(13)};
    long clock = 0;
    std::vector<float> in(64);
    for (int b = 0; b < 80; ++b) {  // a take and more recorded, so the old material is there
        script.fillInput(in, clock);
        expectSameBlock(pair, in, false, unsigned(script.random()), "defaults block " + std::to_string(b));
    }
    for (RepeatEngine *fx : {&pair.engine, &pair.plain}) PlainLoop::endTakeOnOneSampleSlice(*fx, 3000);
    for (float &x : in) x = float(++clock);  // a ramp: each sample tells where it was read
    expectSameBlock(pair, in, false, 1, "the new take");
    ASSERT_EQ(pair.plain.state().prevSliceLength, 1);
    EXPECT_GT(pair.plain.state().crossfadeLength, 2);
}

// A take restarted where a slice is replaying: the next sample starts a
// take that records from the buffer's start, and its first slice joins the
// samples the old slice would have read next; a take restarted while its
// slice plays the input live goes on into the new take's input unjoined.
TEST(RestartTake, JoinsWhatTheSliceWouldHaveReadNext)
{
    Pair pair;
    pair.restart(15);
    Script script{std::mt19937(15)};
    long clock = 0;
    std::vector<float> in(64);
    bool joined = false, live = false;
    for (int b = 0; b < 400 && !(joined && live) && !testing::Test::HasFailure(); ++b) {
        for (float &x : in) x = float(++clock);  // a ramp: each sample tells where it was recorded
        expectSameBlock(pair, in, false, unsigned(script.random()), "block " + std::to_string(b));
        const RepeatEngine::State &s = pair.plain.state();
        const int32_t followed = s.readIndex, recorded = s.writeIndex;
        if (b < 80 || (followed == recorded ? live : joined)) continue;  // a take recorded, then one of each
        const float next = s.audioBuffer[followed];
        for (RepeatEngine *fx : {&pair.engine, &pair.plain}) fx->restartTake();
        for (float &x : in) x = float(++clock);
        std::vector<float> engineOut, plainOut;
        processBoth(pair, in, false, 1, engineOut, plainOut);
        ASSERT_EQ(0, std::memcmp(engineOut.data(), plainOut.data(), in.size() * sizeof(float))) << "block " << b;
        expectSameState(pair.engine.state(), pair.plain.state());
        ASSERT_EQ(in.front(), s.audioBuffer[0]) << "the new take records from the start";
        if (followed == recorded) {
            live = true;
            EXPECT_EQ(in.front(), engineOut.front()) << "live input goes on";
            continue;
        }
        joined = true;
        ASSERT_EQ(followed, s.prevSliceLength);
        ASSERT_GT(s.crossfadeLength, 0);
        const crossfade::Start gains = crossfade::startFor(s.crossfadeLength);
        EXPECT_NEAR(next * gains.oldGain + in.front() * gains.newGain, engineOut.front(), 1e-6 * clock)
            << "the join starts from what the slice would have read next";
    }
    EXPECT_TRUE(joined && live);
}

TEST_P(Equivalence, LongRandomSequenceMatchesThePlainLoopToTheBit)
{
    const EquivalenceCase c = GetParam();
    DenormalMode mode(c.flushDenormals);
    Pair pair;
    Script script{std::mt19937(c.seed)};
    long clock = 0, samples = 0, decisions = 0, faded = 0, held = 0, heldAtInfiniteSteps = 0;
    std::vector<float> in, engineOut, plainOut;
    // segments from a fresh start, so that one long take cannot fill the run
    for (int segment = 0; segment < 8 && !HasFailure(); ++segment) {
        pair.restart(c.seed * 100 + unsigned(segment));
        for (int k = 0; k < 4; ++k) script.changeOneSetting(pair.engine, pair.plain);
        for (int block = 0; block < 600 && !HasFailure(); ++block) {
            if (script.upTo(7) == 0) script.changeOneSetting(pair.engine, pair.plain);
            in.resize(size_t(script.blockSize()));
            script.fillInput(in, clock);
            const int64_t readBefore = pair.plain.state().readIndex;
            const bool fadingBefore = pair.plain.state().crossfadeRemaining > 0;
            processBoth(pair, in, c.inPlace, unsigned(script.random()), engineOut, plainOut);
            for (size_t k = 0; k < in.size(); ++k)
                ASSERT_TRUE(sameSample(engineOut[k], plainOut[k]))
                    << "segment " << segment << " block " << block << " (" << in.size() << " samples) sample " << k
                    << ": " << engineOut[k] << " vs " << plainOut[k];
            expectSameState(pair.engine.state(), pair.plain.state());
            samples += long(in.size());
            decisions += pair.plain.state().readIndex != readBefore + int64_t(in.size());
            faded += fadingBefore || pair.plain.state().crossfadeRemaining > 0;
            const bool holding = pair.plain.state().sliceLength == 0 && pair.plain.state().prevSliceLength == 0 && in.size() > 1;
            held += holding;
            heldAtInfiniteSteps += holding && std::isinf(pair.plain.state().divisorLFO.phaseStep);
        }
    }

    // the sequence went through boundaries and crossfades, not one long slice
    EXPECT_GT(samples, 100000);
    EXPECT_GT(decisions, 300);
    EXPECT_GT(faded, 100);
    // and through stretches of empty slices, the LFO steps finite and not
    EXPECT_GT(held, 50);
    EXPECT_GT(heldAtInfiniteSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Equivalence,
                         testing::Values(EquivalenceCase{1, true, false}, EquivalenceCase{2, true, true},
                                         EquivalenceCase{3, false, false}, EquivalenceCase{4, false, true},
                                         EquivalenceCase{5, true, false}, EquivalenceCase{6, true, true}));

} // namespace

// The record-and-replay kernels on their own: every gap between the replayed
// and the recorded position that a vector group can straddle, each length of
// a group's tail, and the output written over the input.
namespace {

typedef void (*ReplayKernel)(const float *, float *, float *, const float *, int32_t);

// the engine's gains, wet 1 and dry 0, in double
void plainRecordAndReplay(const float *in, float *out, float *record, const float *replay, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) {
        const float x = in[k];
        record[k] = x;
        out[k] = static_cast<float>(replay[k] * 1.0 + 0.0 * x);
    }
}

struct KernelCase {
    const char *name;
    ReplayKernel kernel;
};

void PrintTo(const KernelCase &c, std::ostream *os) { *os << c.name; }

class ReplayKernels : public testing::TestWithParam<KernelCase> {};

// The input holds zeros of both signs, NaN and infinities among its values.
TEST_P(ReplayKernels, MatchSampleBySampleForEveryGapAndLength)
{
#if defined(__x86_64__)
    if (GetParam().kernel == replaykernel::withAvx && !replaykernel::avxUsable()) GTEST_SKIP() << "no AVX here";
#endif
    Script values{std::mt19937(8)};
    for (bool flush : {true, false}) {
        DenormalMode mode(flush);
        for (int gap : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40})
            for (int n = 1; n <= 37; ++n)
                for (bool inPlace : {false, true}) {
                    std::vector<float> buffer(200);
                    std::vector<float> in{std::vector<float>(size_t(n))};
                    long clock = 0;
                    values.fillInput(buffer, clock);
                    values.fillInput(in, clock);
                    std::vector<float> expectedBuffer = buffer, expected(in.size()), out = in;
                    const int write = 60;
                    plainRecordAndReplay(in.data(), expected.data(), &expectedBuffer[write],
                                         &expectedBuffer[size_t(write - gap)], n);
                    float *const source = inPlace ? out.data() : in.data();
                    GetParam().kernel(source, out.data(), &buffer[write], &buffer[size_t(write - gap)], n);
                    for (size_t k = 0; k < in.size(); ++k)
                        ASSERT_TRUE(sameSample(out[k], expected[k]))
                            << "gap " << gap << " n " << n << " sample " << k << (inPlace ? " in place" : "");
                    for (size_t k = 0; k < buffer.size(); ++k)
                        ASSERT_TRUE(sameSample(buffer[k], expectedBuffer[k])) << "buffer " << k;
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplayKernels,
                         testing::Values(KernelCase{"plain", replaykernel::plain},
#if defined(__x86_64__)
                                         KernelCase{"SSE2", replaykernel::withSse2},
                                         KernelCase{"AVX", replaykernel::withAvx},
#endif
                                         KernelCase{"chosen", recordAndReplay}));

} // namespace
