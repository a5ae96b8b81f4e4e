// The two LFOs acting on the engine, in real Pd: read off the ramp output.
#include "LFO.h"
#include "PdHarness.h"
#include "RampTrace.h"
#include "Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace pdtest;

namespace {

double divisorOf(const RepeatEngine::State &fx)
{
    return double(fx.settings.divisorParam) * fx.settings.divisorParam * 220.08f + 1.92f;
}

int lengthFor(int take, double divisor) { return static_cast<int>(take / double(static_cast<float>(divisor))); }

} // namespace

TEST(Modulation, DepthZeroChangesNothingWhateverTheShapeAndRate)
{
    Rig still(20000);
    still.set(5, 0);
    still.set(8, 0);
    const std::vector<float> expected = still.run();
    Rig moving(20000);
    moving.set(5, 0);
    moving.set(8, 0);
    moving.set(4, 16);
    moving.set(6, 2);
    moving.set(7, 20);
    moving.set(9, 5);
    EXPECT_EQ(moving.run(), expected);
}

TEST(Modulation, SquareLfoOnTheDivisorAlternatesBetweenTwoSliceLengths)
{
    Rig rig(88200);
    rig.set(8, 0);
    rig.set(4, 7);     // one cycle per beat
    rig.set(5, 0.5f);  // divisor times 1.5 and 0.5
    rig.set(6, 2);     // square
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GT(takes.size(), 10u);
    const int take = takes.front().length;
    const std::set<int> allowed = {lengthFor(take, divisorOf(rig.fx()) * 1.5), lengthFor(take, divisorOf(rig.fx()) * 0.5)};
    std::set<int> seen;
    for (const Take &t : takes) {
        for (size_t i = 0; i + 1 < t.slices.size(); ++i) seen.insert(t.slices[i].length);  // the last is stretched
    }
    EXPECT_EQ(seen, allowed);
}

TEST(Modulation, BufferLfoSetsTheLengthOfEachNewTakeOnly)
{
    Rig rig(132300);
    rig.set(5, 0);
    rig.set(7, 16);    // 16 cycles per beat: many swings within one take
    rig.set(8, 0.5f);  // take times 1.5 and 0.5
    rig.set(9, 2);     // square
    const std::vector<float> out = rig.run();
    const std::vector<Take> takes = takesOf(slicesOf(out));
    ASSERT_GT(takes.size(), 8u);
    const int plain = static_cast<int>(((1.0 - rig.fx().settings.bufferParam) * (1.0 - rig.fx().settings.bufferParam) * 998.0f + 1.0f) *
                                       std::trunc(rig.fx().sampleRate) * 0.001f);
    const std::set<int> allowed = {static_cast<int>(0.5 * plain), static_cast<int>(1.5 * plain)};
    std::set<int> seen;
    const double divisor = divisorOf(rig.fx());
    for (const Take &t : takes) {
        seen.insert(t.length);
        // a take keeps its length to its end: every slice but the last is the
        // same share of it
        for (size_t i = 0; i + 1 < t.slices.size(); ++i)
            EXPECT_EQ(t.slices[i].length, lengthFor(t.length, divisor)) << "take at " << t.start;
    }
    EXPECT_EQ(seen, allowed);
}

// A high take-LFO output makes the take shorter. A slow sawtooth rises once
// over the recording, so each take's length tells the point of the rise it
// started at: depth 0.5 makes the take 1.5 - v times its plain length.
TEST(Modulation, EachTakeLengthFollowsTheTakeLfoAtItsStart)
{
    Rig rig(static_cast<int>(3 * sys_getsr()));
    rig.set(5, 0);
    rig.set(7, 0);     // 1/6 cycle per beat: one rise in 3 s at 120 bpm
    rig.set(8, 0.5f);
    rig.set(9, 3);     // sawtooth
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GT(takes.size(), 20u);
    const RepeatEngine::State &fx = rig.fx();
    const int plain = static_cast<int>(((1.0 - fx.settings.bufferParam) * (1.0 - fx.settings.bufferParam) * 998.0f + 1.0f) *
                                       std::trunc(fx.sampleRate) * 0.001f);
    for (const Take &t : takes) {
        // one point at the first sample, then the LFO's step for every sample since
        const double phase = std::fmod(1.0 + double(fx.bufferLFO.phaseStep) * t.start, 512.0);
        const double output = std::floor(phase) / 511.0;
        EXPECT_NEAR(t.length, (1.5 - output) * plain, 0.01 * plain) << "take at " << t.start << ", LFO " << output;
    }
}

// A long run with settings changing at every few blocks, in and beyond their
// ranges; run under the sanitizers and memcheck this walks every path of the
// engine looking for a read or write outside the buffer.
TEST(Modulation, LongRunWithChangingSettingsStaysFiniteAndInsideTheBuffer)
{
    Rig rig(64);
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    rig.start();
    for (int block = 0; block < 44100 * 20 / 64; ++block) {
        if (block % 7 == 0) {
            const int inlet = 1 + static_cast<int>(random() % 9);
            const float ranges[] = {0, 500, 6000, 1.2f, 24, 2, 9, 24, 2, 9};
            rig.set(inlet, unit(random) * ranges[inlet]);
        }
        tick();
        const RepeatEngine::State &fx = rig.fx();
        ASSERT_LE(fx.takeLength, fx.maxBufferLength);
        ASSERT_GE(fx.takeLength, 2);
        ASSERT_LE(fx.writeIndex, fx.takeLength);
        ASSERT_LE(fx.readIndex, fx.writeIndex);
        // the old material still to be read lies inside the buffer
        if (fx.crossfadeRemaining > 0) {
            ASSERT_LE(fx.readIndex + fx.prevSliceLength + fx.crossfadeRemaining, fx.maxBufferLength);
        }
    }
    rig.record();  // the last block
    tick();
    dspOff();
    for (float v : rig.output()) EXPECT_TRUE(std::isfinite(v));
}
