// The sequence an owner gives its LFOs instead of the C library's generator.
#include "ModulationTestSupport.h"
#include "RandomSequence.h"

#include <ctime>

namespace {

std::vector<int> sequenceAfterSeed(uint32_t seed, int count)
{
    RandomSequence sequence;
    sequence.seed(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(static_cast<int>(sequence.next()));
    return draws;
}

} // namespace

// Seeded alike, the random shapes of an object with a sequence of its own
// play what the C library's generator gives them on glibc.
TEST(RandomSequence, GivesGlibcsNumbersOnEveryPlatform)
{
    // glibc's first draws after srand(1), the same on every glibc machine
    const std::vector<int> glibcAfterSeedOne = {1804289383, 846930886, 1681692777, 1714636915, 1957747793};
    EXPECT_EQ(glibcAfterSeedOne, sequenceAfterSeed(1, 5));
    EXPECT_EQ(glibcAfterSeedOne, sequenceAfterSeed(0, 5)) << "seed 0 counts as 1";
#ifdef __GLIBC__
    for (uint32_t seed : {2u, 12345u, 1766400000u, 2147483647u})
        EXPECT_EQ(drawsAfterSeed(seed, 2000), sequenceAfterSeed(seed, 2000)) << "seed " << seed;
#endif
}

TEST(RandomSequence, LevelsLieInTheUnitRangeAndSpreadOverIt)
{
    RandomSequence sequence;
    sequence.seed(7);
    int quarters[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const float level = sequence.nextLevel();
        ASSERT_GE(level, 0.0f);
        ASSERT_LT(level, 1.0f);
        ++quarters[static_cast<int>(level * 4.0f)];
    }
    for (int q : quarters) EXPECT_GT(q, 850);
}

// Draws from its own sequence, seeded from the clock as the C library's
// generator would be, and leaves the process-wide generator alone.
TEST(RandomSequence, LfoWithItsOwnSequenceLeavesTheCLibrarysGeneratorAlone)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        std::srand(99);
        RandomSequence own;
        LFO lfo(&own);
        lfo.reset();
        const int next = std::rand();
        EXPECT_EQ(drawsAfterSeed(99, 1)[0], next);
        if (std::time(nullptr) != before) continue;  // the clock moved on during construction
        RandomSequence expected;
        expected.seed(static_cast<uint32_t>(before));
        expected.nextLevel();
        expected.nextLevel();
        EXPECT_TRUE(sameFloat(expected.nextLevel(), lfo.prevRandomValue));
        EXPECT_TRUE(sameFloat(expected.nextLevel(), lfo.randomValue));
        return;
    }
    FAIL() << "the clock kept moving";
}
