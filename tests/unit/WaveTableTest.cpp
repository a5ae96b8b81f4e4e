#include "ModulationTestSupport.h"

#include <cmath>

namespace {

// Triangle and thorn step by 1/256 and peak at 256; these values are exact.
int triangleSteps(int i) { return i < 256 ? i : 512 - i; }
float triangleFormula(int i) { return triangleSteps(i) / 256.0f; }
float thornFormula(int i) { return triangleSteps(i) * triangleSteps(i) / 65536.0f; }
float squareFormula(int i) { return i < 256 ? 1.0f : 0.0f; }
// The ramps divide by 511 so that they reach both ends exactly.
float sawtoothFormula(int i) { return static_cast<float>(i / 511.0); }
float reverseSawtoothFormula(int i) { return static_cast<float>((511 - i) / 511.0); }

struct TableCase {
    const char *name;
    int shape;
    float (*formula)(int);
};

const TableCase kTableCases[] = {
    {"triangle", LFO::shapeTriangle, triangleFormula},
    {"square", LFO::shapeSquare, squareFormula},
    {"sawtooth", LFO::shapeSawtooth, sawtoothFormula},
    {"reverseSawtooth", LFO::shapeReverseSawtooth, reverseSawtoothFormula},
    {"thorn", LFO::shapeThorn, thornFormula},
};

class WaveTableShape : public testing::TestWithParam<TableCase> {
protected:
    const float *table() const { return LFO::waveTable(GetParam().shape); }
};

TEST_P(WaveTableShape, EveryPointFollowsItsFormula)
{
    for (int i = 0; i < LFO::tableSize; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(sameFloat(GetParam().formula(i), table()[i]));
    }
}

TEST_P(WaveTableShape, StaysWithinZeroToOne)
{
    for (int i = 0; i < LFO::tableSize; ++i) {
        EXPECT_GE(table()[i], 0.0f) << "index " << i;
        EXPECT_LE(table()[i], 1.0f) << "index " << i;
    }
}

// The sine from its minimum at 0 to its peak at 256, held against the curve
// in double precision: within what the float angle, the float pi and the
// rounding of sinf and of the point can move it (about 2.5e-7). The
// landmarks below pin the bits.
TEST(WaveTables, SineFollowsTheCurve)
{
    const float *sine = LFO::waveTable(LFO::shapeSine);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < LFO::tableSize; ++i) {
        const double curve = (std::sin(2.0 * pi * (i / 512.0 - 0.25)) + 1.0) / 2.0;
        ASSERT_NEAR(curve, sine[i], 3e-7) << "index " << i;
        ASSERT_GE(sine[i], 0.0f) << "index " << i;
        ASSERT_LE(sine[i], 1.0f) << "index " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, WaveTableShape, testing::ValuesIn(kTableCases),
                         [](const testing::TestParamInfo<TableCase> &info) { return std::string(info.param.name); });

struct Landmark {
    int shape;
    int index;
    float value;
};

const Landmark kLandmarks[] = {
    {LFO::shapeSine, 0, 0.0f},
    {LFO::shapeSine, 32, 0.0380602479f},
    {LFO::shapeSine, 64, 0.146446615f},
    {LFO::shapeSine, 128, 0.5f},
    {LFO::shapeSine, 192, 0.853553414f},
    {LFO::shapeSine, 256, 1.0f},
    // sinf(pi as a float) is -8.7e-8, not 0, so the point sits one float below 0.5
    {LFO::shapeSine, 384, 0.49999997f},
    // the float angle rounds differently on the way down than on the way up
    {LFO::shapeSine, 448, 0.146446556f},
    {LFO::shapeSine, 511, 3.76403332e-05f},
    {LFO::shapeTriangle, 0, 0.0f},
    {LFO::shapeTriangle, 255, 255.0f / 256.0f},
    {LFO::shapeTriangle, 256, 1.0f},
    {LFO::shapeTriangle, 511, 1.0f / 256.0f},
    {LFO::shapeSquare, 0, 1.0f},
    {LFO::shapeSquare, 255, 1.0f},
    {LFO::shapeSquare, 256, 0.0f},
    {LFO::shapeSquare, 511, 0.0f},
    {LFO::shapeSawtooth, 0, 0.0f},
    {LFO::shapeSawtooth, 511, 1.0f},
    {LFO::shapeReverseSawtooth, 0, 1.0f},
    {LFO::shapeReverseSawtooth, 511, 0.0f},
    {LFO::shapeThorn, 0, 0.0f},
    {LFO::shapeThorn, 128, 0.25f},
    {LFO::shapeThorn, 256, 1.0f},
    {LFO::shapeThorn, 511, 1.0f / 65536.0f},
};

TEST(WaveTables, LandmarkPointsHaveExactValues)
{
    for (const Landmark &mark : kLandmarks) {
        SCOPED_TRACE(mark.index);
        EXPECT_TRUE(sameFloat(mark.value, LFO::waveTable(mark.shape)[mark.index]));
    }
}

TEST(WaveTables, SixSeparateTables)
{
    for (int a = 0; a < kTableShapeCount; ++a)
        for (int b = a + 1; b < kTableShapeCount; ++b)
            EXPECT_NE(LFO::waveTable(a), LFO::waveTable(b)) << a << " and " << b;
}

// The random shapes and any number outside the eight read the sine table.
TEST(WaveTables, OtherShapesReadTheSineTable)
{
    for (int32_t shape : {int32_t(LFO::shapeRandom), int32_t(LFO::shapeRandomInterpolating), 8, 9, -1, INT32_MAX, INT32_MIN})
        EXPECT_EQ(LFO::waveTable(LFO::shapeSine), LFO::waveTable(shape)) << shape;
}

} // namespace
