/*
 * Checks how an LFO moves through its 512-point cycle and when it takes random levels from the C
 * library's generator. That generator is state shared by the whole process, so the tests that
 * predict levels first work out the expected draws for a seed, then seed again just before the
 * call under test. A further draw afterwards shows how many numbers the call consumed.
 * Parameterised tables cover advancing and beat syncing, and the last tests feed steps that are
 * not finite and check that phase and table reads stay in bounds.
 */
#include "ModulationTestSupport.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace {

const unsigned kSeed = 20240613u;

TEST(LFOConstruction, StartsTheCycleAndDrawsTwoLevelsFromAClockSeed)
{
    // Retry if the clock second changes during construction.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The constructor's seed is the clock second, so it can be predicted only if the same
        // second is read before and after.
        const std::time_t before = std::time(nullptr);
        LFO lfo;
        // Taken straight after construction, before anything else seeds or draws; matching the
        // third expected draw proves that the constructor drew exactly two.
        const int nextDraw = std::rand();
        if (std::time(nullptr) != before) continue;
        const std::vector<int> draws = drawsAfterSeed(static_cast<unsigned>(before), 3);
        EXPECT_EQ(0.0f, lfo.phase);
        EXPECT_EQ(1.0f, lfo.phaseStep);
        EXPECT_EQ(LFO::waveTable(LFO::shapeSine), lfo.activeWave);
        EXPECT_TRUE(sameFloat(levelOf(draws[0]), lfo.prevRandomValue));
        EXPECT_TRUE(sameFloat(levelOf(draws[1]), lfo.randomValue));
        EXPECT_EQ(draws[2], nextDraw);
        return;
    }
    FAIL() << "the clock kept changing second during construction";
}

TEST(LFOReset, RestartsTheCycleAndDrawsPreviousLevelFirst)
{
    LFO lfo;
    // Every field starts at a value reset must not leave behind, so a field it skipped would show.
    lfo.phase = 300.5f;
    lfo.phaseStep = 7.0f;
    lfo.randomValue = 0.5f;
    lfo.prevRandomValue = 0.5f;
    const std::vector<int> draws = drawsAfterSeed(kSeed, 3);
    // Seeding comes after the expected draws are worked out, so that reset starts at the first
    // number of the sequence.
    std::srand(kSeed);
    lfo.reset();
    EXPECT_EQ(0.0f, lfo.phase);
    EXPECT_EQ(1.0f, lfo.phaseStep);
    EXPECT_TRUE(sameFloat(levelOf(draws[0]), lfo.prevRandomValue));
    EXPECT_TRUE(sameFloat(levelOf(draws[1]), lfo.randomValue));
    EXPECT_EQ(draws[2], std::rand()) << "reset must draw exactly twice";
}

TEST(LFOReset, KeepsTheWaveChoice)
{
    LFO lfo;
    lfo.pickTheLFOwaveform(LFO::shapeThorn);
    lfo.reset();
    EXPECT_EQ(LFO::waveTable(LFO::shapeThorn), lfo.activeWave);
}

TEST(RandomLevel, IsTheDrawOverTheGeneratorsRange)
{
    LFO lfo;
    for (unsigned seed = 1; seed <= 50; ++seed) {
        const std::vector<int> draws = drawsAfterSeed(seed, 2);
        std::srand(seed);
        lfo.reset();
        ASSERT_TRUE(sameFloat(levelOf(draws[0]), lfo.prevRandomValue)) << "seed " << seed;
        ASSERT_TRUE(sameFloat(levelOf(draws[1]), lfo.randomValue)) << "seed " << seed;
    }
}

// What the random shapes give a listener: levels anywhere in [0, 1), new
// ones at every wrap, different from one clock seed to the next, whatever
// range the C library's generator has.
TEST(RandomLevel, LevelsSpreadOverTheUnitRangeAcrossSeeds)
{
    LFO lfo;
    const int32_t shape = LFO::shapeRandom;
    std::vector<float> levels;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::srand(seed);
        lfo.reset();
        levels.push_back(lfo.getCurrentValue(shape));
        // Reset left the step at 1, so a full table length brings the phase from 0 exactly to the
        // end.
        lfo.advancePhase(LFO::tableSize);  // one wrap: one more level
        levels.push_back(lfo.getCurrentValue(shape));
    }
    float lowest = 1, highest = 0;
    for (float level : levels) {
        ASSERT_GE(level, 0.0f);
        ASSERT_LT(level, 1.0f);
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    // The 400 levels must come near both ends: dividing by a range larger than the generator's own
    // would crowd them near 0 and fail the upper check.
    EXPECT_LT(lowest, 0.1f);
    EXPECT_GT(highest, 0.9f);
}

struct AdvanceCase {
    const char *name;
    float phase;
    float phaseStep;
    int32_t samples;
    float expectedPhase;
    // Whether the call must draw a level; one draw is expected however many cycles it passes.
    bool wraps;
};

// The expected phase is phase + phaseStep * samples, taken modulo 512. For example 500 + 2 * 10 =
// 520 gives 8, and 0 + 100 * 10 = 1000 gives 488. Landing exactly on 512 counts as a wrap to 0.
const AdvanceCase kAdvanceCases[] = {
    {"WrapsPastTheEnd", 500.0f, 2.0f, 10, 8.0f, true},
    {"SeveralCyclesDrawOnce", 0.0f, 100.0f, 10, 488.0f, true},
    {"ExactCyclesDrawOnce", 0.0f, 512.0f, 3, 0.0f, true},
    {"LandsOnTheEnd", 0.0f, 1.0f, 512, 0.0f, true},
    {"StopsBeforeTheEnd", 0.0f, 1.0f, 511, 511.0f, false},
    {"FractionalStep", 100.0f, 0.5f, 21, 110.5f, false},
    {"ZeroSamples", 300.25f, 3.0f, 0, 300.25f, false},
    // 511.99997 + 0.00002 rounds to 512 when stored, and that is a wrap
    {"RoundsUpToTheEnd", 511.99997f, 2e-5f, 1, 0.0f, true},
};

class AdvancePhase : public testing::TestWithParam<AdvanceCase> {
protected:
    void SetUp() override
    {
        lfo.phase = GetParam().phase;
        lfo.phaseStep = GetParam().phaseStep;
        // Two different levels, both exact in binary, so that a shift from one field to the other
        // can be told from no change.
        lfo.prevRandomValue = 0.125f;
        lfo.randomValue = 0.625f;
    }
    LFO lfo;
};

TEST_P(AdvancePhase, MovesThePhaseOnAndWraps)
{
    lfo.advancePhase(GetParam().samples);
    EXPECT_TRUE(sameFloat(GetParam().expectedPhase, lfo.phase));
}

TEST_P(AdvancePhase, DrawsOneLevelPerWrapCall)
{
    const std::vector<int> draws = drawsAfterSeed(kSeed, 2);
    std::srand(kSeed);
    lfo.advancePhase(GetParam().samples);
    const int nextDraw = std::rand();
    if (GetParam().wraps) {
        // On a wrap the current level becomes the previous one, and the new draw takes its place.
        EXPECT_TRUE(sameFloat(0.625f, lfo.prevRandomValue));
        EXPECT_TRUE(sameFloat(levelOf(draws[0]), lfo.randomValue));
        EXPECT_EQ(draws[1], nextDraw) << "exactly one draw";
    } else {
        EXPECT_TRUE(sameFloat(0.125f, lfo.prevRandomValue));
        EXPECT_TRUE(sameFloat(0.625f, lfo.randomValue));
        EXPECT_EQ(draws[0], nextDraw) << "no draw";
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AdvancePhase, testing::ValuesIn(kAdvanceCases),
                         [](const testing::TestParamInfo<AdvanceCase> &info) { return std::string(info.param.name); });

struct SyncCase {
    float phaseStep;
    int32_t position;
    float expectedPhase;
};

// The position is how many samples remain until the cycle starts, so the phase is 512 minus
// (position * phaseStep modulo 512), or 0 when nothing is left over. With step 0.5 and position
// 1124, 562 leaves 50, which gives 462.
const SyncCase kSyncCases[] = {
    {1.0f, 100, 412.0f},
    {1.0f, 612, 412.0f},
    {1.0f, 511, 1.0f},
    {1.0f, 0, 0.0f},
    {1.0f, 512, 0.0f},
    {1.0f, 5120, 0.0f},
    {1.0f, 512 * 4096, 0.0f},
    {2.0f, 100, 312.0f},   // cycle of 256 samples
    {0.5f, 100, 462.0f},   // cycle of 1024 samples
    {0.5f, 1124, 462.0f},
    {4.0f, 0, 0.0f},
};

class SyncToTheBeat : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncToTheBeat, SetsThePhaseFromThePosition)
{
    LFO lfo;
    // A starting phase that no case expects, so a sync that did nothing would fail.
    lfo.phase = 77.0f;
    lfo.phaseStep = GetParam().phaseStep;
    lfo.syncToTheBeat(GetParam().position);
    EXPECT_TRUE(sameFloat(GetParam().expectedPhase, lfo.phase)) << "position " << GetParam().position;
}

INSTANTIATE_TEST_SUITE_P(Positions, SyncToTheBeat, testing::ValuesIn(kSyncCases));

TEST(SyncToTheBeatLevels, DrawsNothing)
{
    LFO lfo;
    lfo.prevRandomValue = 0.125f;
    lfo.randomValue = 0.625f;
    const std::vector<int> draws = drawsAfterSeed(kSeed, 1);
    std::srand(kSeed);
    lfo.syncToTheBeat(100);
    EXPECT_EQ(draws[0], std::rand());
    EXPECT_TRUE(sameFloat(0.125f, lfo.prevRandomValue));
    EXPECT_TRUE(sameFloat(0.625f, lfo.randomValue));
}

// A step that is not finite (an infinite tempo gives one) must neither leave
// the phase outside the cycle nor make a table read go outside its table.
struct BadStep {
    const char *name;
    float phaseStep;
    int32_t samples;
};

// With zero samples an infinite step still does harm, since infinity times 0 is not a number.
const BadStep kBadSteps[] = {
    {"InfiniteTenSamples", INFINITY, 10},
    {"InfiniteZeroSamples", INFINITY, 0},
    {"MinusInfiniteTenSamples", -INFINITY, 10},
    {"NotANumberTenSamples", NAN, 10},
};

class NonFiniteStep : public testing::TestWithParam<BadStep> {
protected:
    // Sets phase and step afresh on each call, so a test can loop over shapes with one LFO.
    void runWithBadStepOnShape(int shape)
    {
        lfo.pickTheLFOwaveform(shape);
        readShape = shape;
        lfo.phase = 100.5f;
        lfo.phaseStep = GetParam().phaseStep;
        lfo.advancePhase(GetParam().samples);
    }
    // A phase that is not a number fails both comparisons too.
    void expectPhaseInsideTheCycle() const
    {
        EXPECT_GE(lfo.phase, 0.0f);
        EXPECT_LT(lfo.phase, 512.0f);
    }
    LFO lfo;
    int32_t readShape = LFO::shapeSine;
};

TEST_P(NonFiniteStep, TableShapesReadAPointOfTheirTable)
{
    for (int shape = 0; shape < kTableShapeCount; ++shape) {
        SCOPED_TRACE(shape);
        runWithBadStepOnShape(shape);
        expectPhaseInsideTheCycle();
        // Which point is read after a bad step is left open; the value only has to come from this
        // shape's table.
        EXPECT_TRUE(tableHolds(LFO::waveTable(shape), lfo.getCurrentValue(readShape)));
    }
}

TEST_P(NonFiniteStep, InterpolatingOutputStaysWithinZeroToOne)
{
    runWithBadStepOnShape(LFO::shapeRandomInterpolating);
    expectPhaseInsideTheCycle();
    const float value = lfo.getCurrentValue(readShape);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
}

TEST_P(NonFiniteStep, RunsNormallyOnceTheStepIsFiniteAgain)
{
    runWithBadStepOnShape(LFO::shapeTriangle);
    lfo.phaseStep = 1.0f;
    // The phase a bad step leaves is not prescribed beyond its range, so the expected value is
    // built from whatever it is.
    const float start = lfo.phase;
    lfo.advancePhase(100);
    float expected = static_cast<float>(start + 100.0);
    if (expected >= 512.0f) expected = std::fmod(expected, 512.0f);
    EXPECT_TRUE(sameFloat(expected, lfo.phase));
    // The table index is the phase with its fraction dropped: 200.5 reads entry 200.
    EXPECT_TRUE(sameFloat(LFO::waveTable(LFO::shapeTriangle)[static_cast<int>(expected)], lfo.getCurrentValue(readShape)));
}

INSTANTIATE_TEST_SUITE_P(Steps, NonFiniteStep, testing::ValuesIn(kBadSteps),
                         [](const testing::TestParamInfo<BadStep> &info) { return std::string(info.param.name); });

// Here the infinite tempo goes through updatePhaseStep instead of the step being written into the
// field, so the calculation and the advance are tested together.
TEST(InfiniteTempo, StepFromTheRateTableKeepsReadsInsideTheTable)
{
    LFO lfo;
    lfo.pickTheLFOwaveform(LFO::shapeSawtooth);
    lfo.updatePhaseStep(0.5f, INFINITY, 512.0f / 44100.0f);
    lfo.advancePhase(64);
    EXPECT_GE(lfo.phase, 0.0f);
    EXPECT_LT(lfo.phase, 512.0f);
    EXPECT_TRUE(tableHolds(LFO::waveTable(LFO::shapeSawtooth), lfo.getCurrentValue(LFO::shapeSawtooth)));
}

} // namespace
