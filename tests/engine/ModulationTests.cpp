// The two LFOs acting on the engine: read off the ramp output and held
// against lengths counted by hand at each rate.
#include "EngineRig.h"
#include "RampTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace enginetest;
using pdtest::Take;
using pdtest::slicesOf;
using pdtest::takesOf;

namespace {

// 81 ms, the factory take
int defaultTake() { return atRate(3572, 3888, 7776); }

} // namespace

TEST(Modulation, DepthZeroChangesNothingWhateverTheShapeAndRate)
{
    Rig still(20000);
    still.steady();
    const std::vector<float> expected = still.run();
    Rig moving(20000);
    moving.steady();
    moving.set(4, 16);
    moving.set(6, 2);
    moving.set(7, 20);
    moving.set(9, 5);
    EXPECT_EQ(moving.run(), expected);
}

// Divisor 27 times 1.5 and 0.5: 40.5 and 13.5 slices to the take.
TEST(Modulation, SquareLfoOnTheDivisorAlternatesBetweenTwoSliceLengths)
{
    Rig rig(2 * static_cast<int>(rate()));
    rig.set(8, 0);
    rig.set(4, 7);     // one cycle per beat
    rig.set(5, 0.5f);  // divisor times 1.5 and 0.5
    rig.set(6, 2);     // square
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GT(takes.size(), 10u);
    const std::set<int> allowed = {atRate(88, 96, 192), atRate(264, 288, 576)};
    std::set<int> seen;
    for (const Take &t : takes) {
        for (size_t i = 0; i + 1 < t.slices.size(); ++i) seen.insert(t.slices[i].length);  // the last is stretched
    }
    EXPECT_EQ(seen, allowed);
}

// Takes of 81 ms times 0.5 and 1.5, each in slices of 1/27 of it.
TEST(Modulation, BufferLfoSetsTheLengthOfEachNewTakeOnly)
{
    Rig rig(3 * static_cast<int>(rate()));
    rig.set(5, 0);
    rig.set(7, 16);    // 16 cycles per beat: many swings within one take
    rig.set(8, 0.5f);  // take times 1.5 and 0.5
    rig.set(9, 2);     // square
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GT(takes.size(), 8u);
    const int shortTake = atRate(1786, 1944, 3888), longTake = atRate(5358, 5832, 11664);
    std::set<int> seen;
    for (const Take &t : takes) {
        seen.insert(t.length);
        // a take keeps its length to its end: every slice but the last is the
        // same share of it
        const int slice = t.length == shortTake ? atRate(66, 72, 144) : atRate(198, 216, 432);
        for (size_t i = 0; i + 1 < t.slices.size(); ++i)
            EXPECT_EQ(t.slices[i].length, slice) << "take at " << t.start;
    }
    EXPECT_EQ(seen, (std::set<int>{shortTake, longTake}));
}

// A high take-LFO output makes the take shorter. A slow sawtooth rises once
// over the recording, so each take's length tells the point of the rise it
// started at: depth 0.5 makes the take 1.5 - v times its plain length.
TEST(Modulation, EachTakeLengthFollowsTheTakeLfoAtItsStart)
{
    Rig rig(3 * static_cast<int>(rate()));
    rig.set(5, 0);
    rig.set(7, 0);     // 1/6 cycle per beat: one rise in 3 s at 120 bpm
    rig.set(8, 0.5f);
    rig.set(9, 3);     // sawtooth
    const std::vector<Take> takes = takesOf(slicesOf(rig.run()));
    ASSERT_GT(takes.size(), 20u);
    const RepeatEngine::State &fx = rig.fx();
    const int plain = defaultTake();
    for (const Take &t : takes) {
        // one point at the first sample, then the LFO's step for every sample since
        const double phase = std::fmod(1.0 + double(fx.bufferLFO.phaseStep) * t.start, 512.0);
        const double output = std::floor(phase) / 511.0;
        EXPECT_NEAR(t.length, (1.5 - output) * plain, 0.01 * plain) << "take at " << t.start << ", LFO " << output;
    }
}
