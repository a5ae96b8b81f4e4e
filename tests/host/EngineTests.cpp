// The repeat engine in real Pd: a ramp goes in through Pd objects, the output
// is recorded by Pd and read back; takes, slices and crossfades are read off it.
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "RampTrace.h"
#include "Rig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

using namespace pdtest;

namespace {

float hostRate() { return sys_getsr(); }
bool at44k() { return hostRate() == 44100.0f; }

// take length in samples for a take setting in ms, as the engine computes it
int takeFor(float ms)
{
    return static_cast<int>(static_cast<double>(ms) * std::trunc(hostRate()) * 0.001f);
}

int defaultTake() { return at44k() ? 3572 : takeFor(float((1.0 - 0.716874003f) * (1.0 - 0.716874003f) * 998.0f + 1.0f)); }

// The slices of one take for a fixed divisor: the first is never stretched,
// a later one takes the rest of the take when less than two would fit.
std::vector<int> slicesFor(int take, float divisor)
{
    const int slice = static_cast<int>(take / double(divisor));
    std::vector<int> lengths{slice};
    int written = slice;
    while (written < take) {
        const int next = 2 * slice >= take - written ? take - written : slice;
        lengths.push_back(next);
        written += next;
    }
    return lengths;
}

int fadeFor(int slice) { return static_cast<int>(slice * double(0.06f)); }

// LFOs that change nothing

// The crossfade at the start of `slice`, sample by sample, from the
// recurrence in double precision; `oldTake` is where the material it fades
// out was recorded, `oldLength` the length of the slice that just ended.
std::vector<float> expectedCrossfade(const Slice &slice, int oldTake, int oldLength)
{
    const float theta = static_cast<float>(3.1415927f / (4.0 * slice.crossfade));
    const float c = std::cos(theta), s = std::sin(theta);
    float oldGain = c, newGain = s;
    const float rotCos = static_cast<float>(double(c) * c - double(s) * s);
    const float rotSin = static_cast<float>(2.0 * c * s);
    std::vector<float> out;
    for (int r = 0; r < slice.crossfade; ++r) {
        const double fresh = slice.take + r + 1;
        const double old = oldTake + r + oldLength + 1;
        out.push_back(static_cast<float>(fresh * newGain + old * oldGain));
        const float nextNew = static_cast<float>(double(newGain) * rotCos + double(oldGain) * rotSin);
        oldGain = static_cast<float>(double(oldGain) * rotCos - double(nextNew) * rotSin);
        newGain = nextNew;
    }
    return out;
}

} // namespace

TEST(Engine, DefaultsGiveTakesOf81msIn27SlicesWithCrossfades)
{
    const int take = defaultTake();
    Rig rig(take * 4 + 500);
    steady(rig);
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_EQ(takes.size(), 4u);
    const std::vector<int> expected = slicesFor(take, rig.fx().effectiveDivisor);
    if (at44k()) {
        std::vector<int> at44(26, 132);
        at44.back() = 140;  // 25 slices of 132, then the stretched rest
        at44.insert(at44.begin(), 132);
        EXPECT_EQ(expected, at44);
    }
    for (size_t t = 0; t < takes.size(); ++t) {
        SCOPED_TRACE(testing::Message() << "take " << t);
        EXPECT_EQ(takes[t].length, take);
        ASSERT_EQ(takes[t].slices.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Slice &s = takes[t].slices[i];
            EXPECT_EQ(s.take, takes[t].start);
            EXPECT_EQ(s.length, expected[i]) << "slice " << i;
            // the first take starts at the first sample with no crossfade;
            // later takes fade in from the stretched slice before them
            EXPECT_EQ(s.crossfade, t == 0 && i == 0 ? 0 : fadeFor(expected[i])) << "slice " << i;
        }
    }
    if (at44k()) {
        EXPECT_EQ(takes[1].slices[0].crossfade, 7);
        EXPECT_EQ(takes[0].slices[26].crossfade, 8);
    }
}

TEST(Engine, FirstSliceOfATakePlaysTheInputAndLaterOnesRepeatItsStart)
{
    Rig rig(4000);
    steady(rig);
    const std::vector<float> out = rig.run();
    const int slice = slicesFor(defaultTake(), 27.0f).front();
    for (int n = 0; n < slice; ++n) ASSERT_EQ(out[size_t(n)], float(n + 1)) << n;
    for (int n = slice + fadeFor(slice); n < 2 * slice; ++n) ASSERT_EQ(out[size_t(n)], float(n - slice + 1)) << n;
}

// Settings whose crossfades differ in length: steady ones give two lengths,
// a deep divisor LFO dozens, among them lengths 16 apart, which share a slot
// of the kept crossfade starts.
struct FadeCase {
    const char *name;
    std::vector<std::pair<int, float>> settings;  // inlet, value
    int takes;                                    // takes to record, of `takeMs`
    float takeMs;
    size_t lengthsAtLeast;                        // different crossfade lengths seen
    bool lengths16Apart;                          // two of them share a slot
};

void PrintTo(const FadeCase &c, std::ostream *os) { *os << c.name; }

class Crossfades : public testing::TestWithParam<FadeCase> {};

TEST_P(Crossfades, FollowTheGainRecurrenceToTheBit)
{
    const FadeCase &c = GetParam();
    Rig rig(takeFor(c.takeMs) * c.takes + 100);
    for (const auto &setting : c.settings) rig.set(setting.first, setting.second);
    const std::vector<float> out = rig.run();
    const std::vector<Slice> slices = slicesOf(out);
    std::set<int> lengths;
    int checked = 0;
    for (size_t i = 1; i < slices.size(); ++i) {
        const Slice &s = slices[i], &before = slices[i - 1];
        if (s.crossfade > 0) lengths.insert(s.crossfade);
        const std::vector<float> expected = expectedCrossfade(s, before.take, before.length);
        for (int r = 0; r < s.crossfade; ++r, ++checked)
            ASSERT_EQ(bitsOf(out[size_t(s.start + r)]), bitsOf(expected[size_t(r)]))
                << "slice at " << s.start << ", crossfade of " << s.crossfade << ", sample " << r << ": "
                << out[size_t(s.start + r)] << " vs " << expected[size_t(r)];
    }
    EXPECT_GT(checked, 400);
    EXPECT_GE(lengths.size(), c.lengthsAtLeast);
    bool sharing = false;
    for (int l : lengths) sharing = sharing || lengths.count(l + 16);
    EXPECT_EQ(sharing, c.lengths16Apart);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Crossfades,
    testing::Values(FadeCase{"steady defaults", {{5, 0}, {8, 0}}, 3, 81, 2, false},
                    FadeCase{"deep divisor LFO", {{2, 400}, {4, 12}, {5, 0.8f}, {6, 1}, {8, 0}}, 6, 400, 40, true}),
    [](const testing::TestParamInfo<FadeCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Engine, TakeOf250msWithDivisor4)
{
    const int take = at44k() ? 11047 : takeFor(250.5f);
    Rig rig(take * 3 + 100);
    steady(rig);
    rig.set(2, 250.5f);
    rig.set(1, 4);
    ASSERT_EQ(rig.fx().settings.bufferParam, 0.5f);
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GE(takes.size(), 2u);
    ASSERT_EQ(rig.fx().effectiveDivisor, 4.0f);
    const std::vector<int> expected = slicesFor(take, 4.0f);
    for (const Take &t : takes) {
        EXPECT_EQ(t.length, take);
        ASSERT_EQ(t.slices.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t.slices[i].length, expected[i]);
    }
    if (at44k()) {
        EXPECT_EQ(takes[0].slices[3].length, 2764);
    }
}

// Everyday settings whose stored value depends on the square root being
// taken in single precision: a root in double lands one unit in the last
// place away and moves the take or the slice by one sample. With both LFO
// depths 0 the lengths at 44.1 kHz follow from the stored value alone.
struct RootCase {
    int inlet;        // 1 divisor (on the default take), 2 take in ms
    float sent;
    uint32_t stored;  // bits of divisorParam or bufferParam
    int samples;      // at 44.1 kHz: the first slice, or the take
};

const RootCase kRootCases[] = {
    {2, 100.0f, 0x3F2F5EEE, 4409}, {2, 130.0f, 0x3F23F624, 5733}, {2, 170.0f, 0x3F16A76C, 7497},
    {2, 420.0f, 0x3EB43FDA, 18521}, {1, 19.0f, 0x3E8EA259, 188},   {1, 9.4f, 0x3E3CC82D, 380},
    {1, 37.6f, 0x3ECE2777, 94},     {1, 47.0f, 0x3EE7B96E, 75},
};

TEST(Engine, EverydaySettingsStoreTheirSinglePrecisionRootAndGiveItsLengths)
{
    for (const RootCase &c : kRootCases) {
        SCOPED_TRACE(testing::Message() << "inlet " << c.inlet << " value " << c.sent);
        Rig rig(3 * (c.inlet == 2 ? c.samples : defaultTake()) + 500);
        steady(rig);
        rig.set(c.inlet, c.sent);
        const RepeatEngine::State &fx = rig.fx();
        EXPECT_EQ(bitsOf(c.inlet == 1 ? fx.settings.divisorParam : fx.settings.bufferParam), c.stored);
        if (!at44k()) continue;
        const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
        ASSERT_GE(takes.size(), 2u);
        if (c.inlet == 2)
            EXPECT_EQ(takes[0].length, c.samples);
        else
            EXPECT_EQ(takes[0].slices[0].length, c.samples);
    }
}

// A divisor of 2 exactly, as users reach it: just above 2, its LFO pulls it
// below, and it is held at 2.
TEST(Engine, DivisorHeldAt2PlaysHalfLiveThenRepeatsTheRest)
{
    const int take = takeFor(250.5f);
    Rig rig(take * 3 + 100);
    steady(rig);
    rig.set(2, 250.5f);
    rig.set(1, 2.001f);
    rig.set(3, 0);  // 57 bpm
    rig.set(4, 0);  // 1/6 cycle per beat: the sine stays below its middle for 1.6 s
    rig.set(5, 1);
    rig.set(6, 0);
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GE(takes.size(), 2u);
    EXPECT_EQ(rig.fx().effectiveDivisor, 2.0f);
    for (const Take &t : takes) {
        ASSERT_EQ(t.slices.size(), 2u);
        EXPECT_EQ(t.slices[0].length, take / 2);
        EXPECT_EQ(t.slices[1].length, take - take / 2);
    }
    if (at44k()) {
        EXPECT_EQ(takes[0].slices[0].length, 5523);
    }
}

TEST(Engine, DivisorBelow2PlaysEveryTakeWholeAndTheInputPassesUnchanged)
{
    Rig rig(20000);
    rig.set(1, 1.95f);
    const std::vector<float> out = rig.run();
    for (size_t n = 0; n < out.size(); ++n) ASSERT_EQ(out[n], float(n + 1)) << n;
    EXPECT_LT(rig.fx().effectiveDivisor, 2.0f);
}

TEST(Engine, TakeShorterThanTheDivisorRepeatsItsFirstSample)
{
    const int take = at44k() ? 44 : takeFor(1.0f);
    Rig rig(take * 20);
    steady(rig);
    rig.set(2, 1);
    rig.set(1, at44k() ? 50 : 100);
    const std::vector<float> out = rig.run();
    for (size_t n = 0; n < out.size(); ++n) ASSERT_EQ(out[n], float(n / size_t(take) * size_t(take) + 1)) << n;
    EXPECT_EQ(rig.fx().sliceLength, 0);
    // every decision advanced the LFOs by the empty slice before it
    EXPECT_EQ(rig.fx().divisorLFO.phase, rig.fx().bufferLFO.phase);
}

TEST(Engine, BufferIsMadeAtTheFirstBlockForTheHostRate)
{
    Rig rig(64);
    ASSERT_EQ(rig.fx().audioBuffer, nullptr);
    rig.run();
    ASSERT_NE(rig.fx().audioBuffer, nullptr);
    const float rate = hostRate();
    const int expected = rate == 44100.0f ? 252000 : rate == 48000.0f ? 274285 : rate == 96000.0f ? 548571 : -1;
    EXPECT_EQ(rig.fx().maxBufferLength, expected);
    EXPECT_EQ(rig.fx().sampleRate, rate);
    EXPECT_EQ(rig.fx().lfoPointsPerSample, static_cast<float>(512.0 / rate));
}

TEST(Engine, LongestTakeIsBoundedByTheBuffer)
{
    Rig rig(64);
    rig.set(2, 1e6f);  // far beyond the buffer
    rig.set(8, 0);
    rig.run();
    EXPECT_EQ(rig.fx().takeLength, rig.fx().maxBufferLength);
}

// Pd hands ritornel~ one vector for input and output when nothing else reads
// the input; the result must not depend on it.
TEST(Engine, SameOutputWhetherPdSharesTheInputAndOutputVector)
{
    RigOptions shared, separate;
    shared.samples = separate.samples = 9000;
    separate.inputReadLater = true;
    Rig a(shared), b(separate);
    a.start();
    b.start();
    runSamples(9000);
    dspOff();
    EXPECT_EQ(a.object().InSig()[0], a.object().OutSig()[0]);
    EXPECT_NE(b.object().InSig()[0], b.object().OutSig()[0]);
    EXPECT_EQ(a.output(), b.output());
    // the object takes its outlet's vector as the one after its inlet's
    for (const Rig *rig : {&a, &b}) EXPECT_EQ(rig->object().InSig() + 1, rig->object().OutSig());
}

TEST(Engine, BlockSizeChangesNothingInTheOutput)
{
    const int samples = 12000;
    RigOptions top;
    top.samples = samples;
    Rig reference(top);
    const std::vector<float> expected = reference.run();
    for (int block : {1, 8, 64, 256}) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        RigOptions o = top;
        o.blockSize = block;
        Rig rig(o);
        rig.start();
        rig.advance(5000);
        rig.setBlockSize(block == 1 ? 64 : 1);  // and a change of size half way
        dspOn();
        rig.advance(samples - 5000 + 256);
        dspOff();
        EXPECT_EQ(rig.output(), expected);
    }
}

namespace {

struct Playback {
    int takeLength, writeIndex, readIndex, sliceLength;
    float divisorPhase, bufferPhase;
    bool operator==(const Playback &o) const
    {
        return takeLength == o.takeLength && writeIndex == o.writeIndex && readIndex == o.readIndex &&
               sliceLength == o.sliceLength && divisorPhase == o.divisorPhase && bufferPhase == o.bufferPhase;
    }
};

Playback playbackOf(const RepeatEngine::State &fx)
{
    return {fx.takeLength, fx.writeIndex, fx.readIndex, fx.sliceLength, fx.divisorLFO.phase, fx.bufferLFO.phase};
}

} // namespace

TEST(Engine, DisabledObjectKeepsItsStateAndResumesFromIt)
{
    Rig rig(64);
    steady(rig);
    rig.start();
    runSamples(3000);
    const Playback before = playbackOf(rig.fx());
    ASSERT_LT(before.writeIndex + 64, before.takeLength);
    sendTo(rig.effectBoxObject(), "enable", {floatAtom(0)});
    runSamples(3000);
    EXPECT_TRUE(playbackOf(rig.fx()) == before);
    sendTo(rig.effectBoxObject(), "enable", {floatAtom(1)});
    runSamples(64);
    dspOff();
    EXPECT_EQ(rig.fx().writeIndex, before.writeIndex + 64);
    EXPECT_EQ(rig.fx().takeLength, before.takeLength);
}

TEST(Engine, LaterDspAtAnotherRateKeepsTheBufferAndItsRate)
{
    const int rate = static_cast<int>(hostRate());
    Rig rig(64);
    rig.run();
    const RepeatEngine::State &fx = rig.fx();
    const float *buffer = fx.audioBuffer;
    const int capacity = fx.maxBufferLength;
    const float points = fx.lfoPointsPerSample;
    setHostRate(rate == 48000 ? 44100 : 48000);
    rig.start();
    runSamples(640);
    dspOff();
    EXPECT_NE(rig.object().Samplerate(), float(rate));  // flext took the new rate
    setHostRate(rate);
    dspOn();  // the rate changes when DSP starts; later tests build at it
    dspOff();
    ASSERT_EQ(hostRate(), float(rate));
    EXPECT_EQ(fx.audioBuffer, buffer);
    EXPECT_EQ(fx.maxBufferLength, capacity);
    EXPECT_EQ(fx.sampleRate, float(rate));
    EXPECT_EQ(fx.lfoPointsPerSample, points);
}
