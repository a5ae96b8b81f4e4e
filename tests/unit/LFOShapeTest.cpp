/*
 * Pins what each shape setting selects and what the LFO then returns. A setting of s / 7 becomes
 * shape number s, pickShape points the LFO at a table, and getCurrentValue reads by that same
 * number, so the tests keep it and pass it back. Shapes 0 to 5 read their table at the phase,
 * while 6 and 7 work from prevRandomValue and randomValue. Numbers outside 0 to 7 are expected to
 * select and read the sine and to leave the name buffer as it was.
 */
#include "ModulationTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Indexed by shape number, so the order has to follow the numbering: entry 6 is the name that
// setting 6 / 7 must write.
const char *const kShapeNames[] = {
    "sine", "triangle", "square", "sawtooth",
    "reverse sawtooth", "thorn", "random", "random interpolating",
};

// The table pickTheLFOwaveform selects: random shapes keep the sine table.
int tableAfterPick(int shape) { return shape < kTableShapeCount ? shape : static_cast<int>(LFO::shapeSine); }

class ShapeSetting : public testing::TestWithParam<int> {
protected:
    LFO lfo;
};

TEST_P(ShapeSetting, ParamOfShapeOverSevenGivesThatShape)
{
    EXPECT_EQ(GetParam(), shapeOf(shapeParamFor(GetParam())));
}

TEST_P(ShapeSetting, PickSelectsTheShapesTable)
{
    // start from another table, so that the pick has to move the pointer
    const int other = tableAfterPick(GetParam()) == LFO::shapeSquare ? LFO::shapeThorn : LFO::shapeSquare;
    lfo.pickTheLFOwaveform(other);
    pickShape(lfo, shapeParamFor(GetParam()));
    EXPECT_EQ(LFO::waveTable(tableAfterPick(GetParam())), lfo.activeWave);
}

TEST_P(ShapeSetting, NameIsWrittenWithItsTerminatingZero)
{
    char buffer[32];
    // The fill keeps a stray zero in the buffer from passing for a terminator; the bounded memchr
    // then proves there is one before the string comparison reads on.
    std::memset(buffer, 'x', sizeof buffer);
    const LFO::Settings settings = {0.0f, 0.0f, shapeParamFor(GetParam())};
    settings.getShapeName(buffer);
    ASSERT_NE(nullptr, std::memchr(buffer, '\0', sizeof buffer));
    EXPECT_STREQ(kShapeNames[GetParam()], buffer);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeSetting, testing::Range(0, 8));

TEST(ShapeName, LongestNameFitsTwentyOneBytes)
{
    // The longest name has 20 characters, so with its zero it takes bytes 0 to 20; byte 21 is a
    // guard that an overrun by one would change.
    char buffer[22];
    buffer[21] = 'x';
    const LFO::Settings settings = {0.0f, 0.0f, 1.0f};
    settings.getShapeName(buffer);
    EXPECT_STREQ("random interpolating", buffer);
    EXPECT_EQ('x', buffer[21]);
}

// Settings whose shape number falls outside 0 to 7.
struct OutOfRangeShape {
    // Becomes the end of the test's name, where gtest accepts only letters, digits and
    // underscores, and must differ from the other entries.
    const char *name;
    float shapeParam;
};

const OutOfRangeShape kOutOfRangeShapes[] = {
    {"EightOverSeven", 8.0f / 7.0f},  // shape 9
    {"JustAboveOne", 1.1f},           // shape 8
    {"Negative", -0.5f},
    {"OneSeventhBelowZero", -1.0f / 7.0f},
    {"Huge", 1e30f},
    {"PlusInfinity", INFINITY},
    {"MinusInfinity", -INFINITY},
};

class OutOfRangeShapeSetting : public testing::TestWithParam<OutOfRangeShape> {
protected:
    void SetUp() override
    {
        lfo.pickTheLFOwaveform(LFO::shapeThorn);
    }
    int32_t pick() { return pickShape(lfo, GetParam().shapeParam); }
    LFO lfo;
};

TEST_P(OutOfRangeShapeSetting, PicksTheSineTable)
{
    pick();
    EXPECT_EQ(LFO::waveTable(LFO::shapeSine), lfo.activeWave);
}

TEST_P(OutOfRangeShapeSetting, ReadsAsSine)
{
    const int32_t shape = pick();
    lfo.randomValue = 0.75f;
    lfo.prevRandomValue = 0.25f;
    // Here the levels would show if they were used: the random shape would give 0.75 and the
    // interpolating one the midpoint 0.5, while the sine table has its peak of 1.
    lfo.phase = 256.0f;
    EXPECT_TRUE(sameFloat(LFO::waveTable(LFO::shapeSine)[256], lfo.getCurrentValue(shape)));
}

TEST_P(OutOfRangeShapeSetting, LeavesTheNameBufferUntouched)
{
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    char untouched[32];
    std::memcpy(untouched, buffer, sizeof buffer);
    const LFO::Settings settings = {0.0f, 0.0f, GetParam().shapeParam};
    settings.getShapeName(buffer);
    EXPECT_EQ(0, std::memcmp(untouched, buffer, sizeof buffer));
}

INSTANTIATE_TEST_SUITE_P(Settings, OutOfRangeShapeSetting, testing::ValuesIn(kOutOfRangeShapes),
                         [](const testing::TestParamInfo<OutOfRangeShape> &info) { return std::string(info.param.name); });

TEST(ShapeNumber, SpecialSettingsLandOnTheDocumentedShapes)
{
    // Above 1 the s / 7 pattern does not go on: 8 / 7 yields 9, not 8, while 1 itself still yields
    // the last valid shape.
    EXPECT_EQ(9, shapeOf(8.0f / 7.0f));
    EXPECT_EQ(8, shapeOf(1.1f));
    EXPECT_EQ(7, shapeOf(1.0f));
}

TEST(ShapeNumber, NotANumberBehavesAsSine)
{
    LFO lfo;
    lfo.pickTheLFOwaveform(LFO::shapeThorn);
    const int32_t shape = pickShape(lfo, NAN);
    EXPECT_EQ(LFO::waveTable(LFO::shapeSine), lfo.activeWave);
    lfo.phase = 256.0f;
    EXPECT_TRUE(sameFloat(LFO::waveTable(LFO::shapeSine)[256], lfo.getCurrentValue(shape)));
}

// Table shapes read the point at the whole part of the phase, no interpolation.
const float kReadPhases[] = {0.0f, 0.5f, 127.99f, 128.0f, 255.5f, 256.0f, 383.7f, 511.0f, 511.99997f};

class TableShapeOutput : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        shape = pickShape(lfo, shapeParamFor(GetParam()));
    }
    LFO lfo;
    int32_t shape = LFO::shapeSine;
};

TEST_P(TableShapeOutput, ReadsThePointAtTheWholePartOfThePhase)
{
    const float *table = LFO::waveTable(GetParam());
    for (float phase : kReadPhases) {
        SCOPED_TRACE(phase);
        lfo.phase = phase;
        // The cast truncates: 383.7 reads point 383, and 511.99997, the largest float below 512,
        // reads the last point, 511, instead of running past the table.
        EXPECT_TRUE(sameFloat(table[static_cast<int>(phase)], lfo.getCurrentValue(shape)));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableShapeOutput, testing::Range(0, kTableShapeCount));

class RandomShapeOutput : public testing::Test {
protected:
    void setLevels(float previous, float current)
    {
        lfo.prevRandomValue = previous;
        lfo.randomValue = current;
    }
    // Reads by the shape member, which stays at the sine until the test stores the result of
    // pickShape in it.
    float read() const { return lfo.getCurrentValue(shape); }
    LFO lfo;
    int32_t shape = LFO::shapeSine;
};

TEST_F(RandomShapeOutput, RandomHoldsTheCurrentLevelAtAnyPhase)
{
    shape = pickShape(lfo, shapeParamFor(LFO::shapeRandom));
    setLevels(0.7f, 0.3f);
    for (float phase : kReadPhases) {
        lfo.phase = phase;
        EXPECT_TRUE(sameFloat(0.3f, read())) << "phase " << phase;
    }
}

TEST_F(RandomShapeOutput, InterpolatingStartsExactlyAtThePreviousLevel)
{
    shape = pickShape(lfo, shapeParamFor(LFO::shapeRandomInterpolating));
    setLevels(0.12345679f, 0.98765433f);
    lfo.phase = 0.0f;
    EXPECT_TRUE(sameFloat(0.12345679f, read()));
}

struct LinePoint {
    float phase;
    float value;
};

// From 0.25 at phase 0 towards 0.75 at phase 512: all these points are exact.
const LinePoint kLinePoints[] = {
    {0.0f, 0.25f}, {128.0f, 0.375f}, {256.0f, 0.5f}, {384.0f, 0.625f},
    {1.0f, 0.25f + 0.5f / 512.0f}, {511.0f, 0.25f + 0.5f * 511.0f / 512.0f},
};

TEST_F(RandomShapeOutput, InterpolatingRunsInAStraightLine)
{
    shape = pickShape(lfo, shapeParamFor(LFO::shapeRandomInterpolating));
    setLevels(0.25f, 0.75f);
    for (const LinePoint &point : kLinePoints) {
        lfo.phase = point.phase;
        EXPECT_TRUE(sameFloat(point.value, read())) << "phase " << point.phase;
    }
}

TEST_F(RandomShapeOutput, InterpolatingFollowsItsFormulaForUnevenLevels)
{
    shape = pickShape(lfo, shapeParamFor(LFO::shapeRandomInterpolating));
    setLevels(0.8137f, 0.0291f);
    for (float phase : kReadPhases) {
        lfo.phase = phase;
        // The factor 1 / 512 is a power of two and so exact, and the sum stays in double until one
        // final rounding. At phase 128, a is 0.25 and the value is 0.25 x 0.0291 + 0.75 x 0.8137,
        // about 0.6176.
        const double a = phase * static_cast<double>(1.0f / 512.0f);
        const float expected = static_cast<float>(0.0291f * a + (1.0 - a) * 0.8137f);
        EXPECT_TRUE(sameFloat(expected, read())) << "phase " << phase;
    }
}

// A wrap moves the current level into the previous one, so the line goes on
// from where it was instead of jumping.
TEST_F(RandomShapeOutput, InterpolatingHasNoJumpAcrossAWrap)
{
    shape = pickShape(lfo, shapeParamFor(LFO::shapeRandomInterpolating));
    setLevels(0.1f, 0.9f);
    lfo.phase = 511.0f;
    lfo.phaseStep = 1.0f;
    const float beforeWrap = read();
    lfo.advancePhase(1);
    ASSERT_EQ(0.0f, lfo.phase);
    EXPECT_TRUE(sameFloat(0.9f, read()));
    // Before the wrap the line stands at 0.1 + 0.8 x 511 / 512 = 0.8984375, one step of 0.8 / 512
    // short of 0.9; the extra 1e-6 allows for float rounding.
    EXPECT_NEAR(beforeWrap, read(), 0.8 / 512 + 1e-6);
}

} // namespace
