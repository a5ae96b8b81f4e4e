// The repeat engine with no host: a ramp goes in, takes, slices and
// crossfades are read off the output and held against lengths counted by
// hand at 44.1, 48 and 96 kHz.
#include "EngineRig.h"
#include "FloatBits.h"
#include "RampTrace.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

using namespace enginetest;
using pdtest::bitsOf;
using pdtest::Slice;
using pdtest::Take;
using pdtest::slicesOf;
using pdtest::takesOf;

namespace {

// Samples enough for `takes` takes of `ms`, and some.
int recordingFor(float ms, int takes) { return static_cast<int>(rate() * ms / 1000.0f) * takes + 500; }

// A case's name as GoogleTest takes it for a test's name: '_' for every
// character but letters and digits.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.name;
    for (char &ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The lengths of the runs of one repeated output value, the first and the
// last left out: where a take is shorter than its divisor, every sample of
// it is its first recorded one.
std::vector<int> heldRuns(const std::vector<float> &out)
{
    std::vector<int> runs;
    size_t start = 0;
    for (size_t n = 1; n <= out.size(); ++n) {
        if (n < out.size() && out[n] == out[start]) continue;
        if (start > 0 && n < out.size()) runs.push_back(static_cast<int>(n - start));
        start = n;
    }
    return runs;
}

struct TakeCase {
    const char *name;
    float ms;
    float depth;   // of the take LFO, square and slow: high for the first takes
    int at44k, at48k, at96k;
};

void PrintTo(const TakeCase &c, std::ostream *os) { *os << c.name; }

// The take lengths a listener counts. One row per bound: 1 ms at the
// shortest, the buffer at the longest, and never a take of one sample: a deep
// take LFO makes 1 ms about one sample (44 x 0.03 at depth 0.97, 96 x 0.015
// at depth 0.985), and the take is held at 2.
const TakeCase kTakeCases[] = {
    {"1 ms", 1.0f, 0.0f, 44, 48, 96},
    {"81 ms", 81.0f, 0.0f, 3572, 3888, 7776},
    {"100 ms", 100.0f, 0.0f, 4409, 4799, 9599},
    {"250.5 ms", 250.5f, 0.0f, 11047, 12024, 24048},
    {"999 ms", 999.0f, 0.0f, 44055, 47952, 95904},
    {"past the buffer", 1e6f, 0.0f, 252000, 274285, 548571},
    {"1 ms, deep LFO near one sample at 44.1 and 48 kHz", 1.0f, 0.97f, 2, 2, 2},
    {"1 ms, deep LFO near one sample at 96 kHz", 1.0f, 0.985f, 2, 2, 2},
};

class TakeLength : public testing::TestWithParam<TakeCase> {};

TEST_P(TakeLength, IsTheCountOfItsSetting)
{
    const TakeCase &c = GetParam();
    const int expected = atRate(c.at44k, c.at48k, c.at96k);
    const bool held = c.ms <= 1.0f;  // shorter than the divisor
    Rig rig(held ? 2000 : 2 * expected + 2000);
    rig.steady();
    rig.set(2, c.ms);
    rig.set(1, held ? 222.0f : 27.0f);
    rig.set(7, 0);  // 1/6 cycle per beat: the square stays high for 1.5 s
    rig.set(8, c.depth);
    rig.set(9, 2);
    const std::vector<float> out = rig.run();
    if (held) {
        const std::vector<int> runs = heldRuns(out);
        ASSERT_GT(runs.size(), 10u);
        for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], expected) << "take " << i + 1;
        return;
    }
    const std::vector<Take> takes = takesOf(slicesOf(out));
    ASSERT_GE(takes.size(), 1u);
    EXPECT_EQ(takes[0].length, expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, TakeLength, testing::ValuesIn(kTakeCases), caseName<TakeCase>);

// The slices of one take, as counted: `count` slices of `length`, the last
// stretched to `last`, and the crossfades into each.
struct SliceCount {
    int take, count, length, last, fade, lastFade;
};

// 81 ms in 27: at 44.1 kHz 26 slices of 132 and the rest, 140; at 48 and
// 96 kHz 27 fit exactly, so the 26th takes the last two.
SliceCount defaultSlices()
{
    return {atRate(3572, 3888, 7776), atRate(27, 26, 26), atRate(132, 144, 288), atRate(140, 288, 576),
            atRate(7, 8, 17), atRate(8, 17, 34)};
}

} // namespace

TEST(Engine, DefaultsGiveTakesOf81msIn27SlicesWithCrossfades)
{
    const SliceCount expected = defaultSlices();
    Rig rig(expected.take * 4 + 500);
    rig.steady();
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_EQ(takes.size(), 4u);
    for (size_t t = 0; t < takes.size(); ++t) {
        SCOPED_TRACE(testing::Message() << "take " << t);
        EXPECT_EQ(takes[t].length, expected.take);
        ASSERT_EQ(takes[t].slices.size(), size_t(expected.count));
        for (int i = 0; i < expected.count; ++i) {
            const Slice &s = takes[t].slices[size_t(i)];
            const bool last = i == expected.count - 1;
            EXPECT_EQ(s.take, takes[t].start);
            EXPECT_EQ(s.length, last ? expected.last : expected.length) << "slice " << i;
            // the first take starts at the first sample with no crossfade;
            // later takes fade in from the stretched slice before them
            EXPECT_EQ(s.crossfade, t == 0 && i == 0 ? 0 : last ? expected.lastFade : expected.fade) << "slice " << i;
        }
    }
}

TEST(Engine, FirstSliceOfATakePlaysTheInputAndLaterOnesRepeatItsStart)
{
    const SliceCount expected = defaultSlices();
    Rig rig(4000);
    rig.steady();
    const std::vector<float> out = rig.run();
    const int slice = expected.length;
    for (int n = 0; n < slice; ++n) ASSERT_EQ(out[size_t(n)], float(n + 1)) << n;
    for (int n = slice + expected.fade; n < 2 * slice; ++n) ASSERT_EQ(out[size_t(n)], float(n - slice + 1)) << n;
}

namespace {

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

} // namespace

TEST_P(Crossfades, FollowTheGainRecurrenceToTheBit)
{
    const FadeCase &c = GetParam();
    Rig rig(recordingFor(c.takeMs, c.takes));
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
    caseName<FadeCase>);

// 250.5 ms in 4: at 44.1 kHz three slices of 2761 and the stretched 2764;
// at 48 and 96 kHz the take divides by 4, so the third slice is the last two.
TEST(Engine, TakeOf250msWithDivisor4)
{
    const std::vector<int> expected = {atRate(2761, 3006, 6012), atRate(2761, 3006, 6012),
                                       atRate(2761, 6012, 12024)};
    std::vector<int> slices = expected;
    if (at44k()) slices.push_back(2764);
    Rig rig(recordingFor(250.5f, 3));
    rig.steady();
    rig.set(2, 250.5f);
    rig.set(1, 4);
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GE(takes.size(), 2u);
    for (const Take &t : takes) {
        EXPECT_EQ(t.length, atRate(11047, 12024, 24048));
        std::vector<int> lengths;
        for (const Slice &s : t.slices) lengths.push_back(s.length);
        EXPECT_EQ(lengths, slices);
    }
}

namespace {

// Everyday settings whose stored value depends on the square root being
// taken in single precision: a root in double lands one unit in the last
// place away and moves the take or the slice by one sample. With both LFO
// depths 0 the lengths follow from the stored value alone.
struct RootCase {
    int inlet;        // 1 divisor (on the default take), 2 take in ms
    float sent;
    uint32_t stored;  // bits of divisorParam or bufferParam
    int at44k, at48k, at96k;  // the first slice, or the take
};

const RootCase kRootCases[] = {
    {2, 100.0f, 0x3F2F5EEE, 4409, 4799, 9599},   {2, 130.0f, 0x3F23F624, 5733, 6240, 12480},
    {2, 170.0f, 0x3F16A76C, 7497, 8160, 16320},  {2, 420.0f, 0x3EB43FDA, 18521, 20159, 40319},
    {1, 19.0f, 0x3E8EA259, 188, 204, 409},       {1, 9.4f, 0x3E3CC82D, 380, 413, 827},
    {1, 37.6f, 0x3ECE2777, 94, 103, 206},        {1, 47.0f, 0x3EE7B96E, 75, 82, 165},
};

} // namespace

TEST(Engine, EverydaySettingsStoreTheirSinglePrecisionRootAndGiveItsLengths)
{
    for (const RootCase &c : kRootCases) {
        SCOPED_TRACE(testing::Message() << "inlet " << c.inlet << " value " << c.sent);
        const int expected = atRate(c.at44k, c.at48k, c.at96k);
        Rig rig(3 * (c.inlet == 2 ? expected : defaultSlices().take) + 500);
        rig.steady();
        rig.set(c.inlet, c.sent);
        const RepeatEngine::State &fx = rig.fx();
        EXPECT_EQ(bitsOf(c.inlet == 1 ? fx.settings.divisorParam : fx.settings.bufferParam), c.stored);
        const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
        ASSERT_GE(takes.size(), 2u);
        EXPECT_EQ(c.inlet == 2 ? takes[0].length : takes[0].slices[0].length, expected);
    }
}

// A divisor of 2 exactly, as users reach it: just above 2, its LFO pulls it
// below, and it is held at 2.
TEST(Engine, DivisorHeldAt2PlaysHalfLiveThenRepeatsTheRest)
{
    Rig rig(recordingFor(250.5f, 3));
    rig.steady();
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
        EXPECT_EQ(t.slices[0].length, atRate(5523, 6012, 12024));
        EXPECT_EQ(t.slices[1].length, atRate(5524, 6012, 12024));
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
    const int take = atRate(44, 48, 96);
    Rig rig(take * 20);
    rig.steady();
    rig.set(2, 1);
    rig.set(1, at44k() ? 50 : 100);
    const std::vector<float> out = rig.run();
    for (size_t n = 0; n < out.size(); ++n) ASSERT_EQ(out[n], float(n / size_t(take) * size_t(take) + 1)) << n;
    EXPECT_EQ(rig.fx().sliceLength, 0);
    // every decision advanced the LFOs by the empty slice before it
    EXPECT_EQ(rig.fx().divisorLFO.phase, rig.fx().bufferLFO.phase);
}

// The block size a host gives is its own affair: the output is the same.
TEST(Engine, BlockSizeChangesNothingInTheOutput)
{
    Rig reference(12000);
    const std::vector<float> expected = reference.run(64);
    for (int block : {1, 7, 256, 4096}) {
        Rig rig(12000);
        EXPECT_EQ(rig.run(block), expected) << "block " << block;
    }
}
