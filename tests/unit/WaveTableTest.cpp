#include "ModulationTestSupport.h"

#include <math.h>

namespace {

// (sin(x) + 1) * 0.5 with x = (i * 1/512 - 0.25) * 2 * pi, single-precision
// constants, double arithmetic, x rounded to float for sinf.
float sineFormula(int i)
{
    const float x = static_cast<float>((i * static_cast<double>(1.0f / 512.0f) - 0.25f) * 2.0 * 3.1415927f);
    return static_cast<float>((static_cast<double>(::sinf(x)) + 1.0) * 0.5f);
}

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
    WaveTable table;
    float (*formula)(int);
};

const TableCase kTableCases[] = {
    {"sine", &LFO::sineWave, sineFormula},
    {"triangle", &LFO::triangleWave, triangleFormula},
    {"square", &LFO::squareWave, squareFormula},
    {"sawtooth", &LFO::sawtoothWave, sawtoothFormula},
    {"reverseSawtooth", &LFO::reverseSawtoothWave, reverseSawtoothFormula},
    {"thorn", &LFO::thornWave, thornFormula},
};

class WaveTableShape : public testing::TestWithParam<TableCase> {
protected:
    const float *table() const { return lfo.*GetParam().table; }
    LFO lfo;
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

INSTANTIATE_TEST_SUITE_P(Tables, WaveTableShape, testing::ValuesIn(kTableCases),
                         [](const testing::TestParamInfo<TableCase> &info) { return std::string(info.param.name); });

struct Landmark {
    WaveTable table;
    int index;
    float value;
};

const Landmark kLandmarks[] = {
    {&LFO::sineWave, 0, 0.0f},
    {&LFO::sineWave, 128, 0.5f},
    {&LFO::sineWave, 256, 1.0f},
    // sinf(pi as a float) is -8.7e-8, not 0, so the point sits one float below 0.5
    {&LFO::sineWave, 384, 0.49999997f},
    {&LFO::triangleWave, 0, 0.0f},
    {&LFO::triangleWave, 255, 255.0f / 256.0f},
    {&LFO::triangleWave, 256, 1.0f},
    {&LFO::triangleWave, 511, 1.0f / 256.0f},
    {&LFO::squareWave, 0, 1.0f},
    {&LFO::squareWave, 255, 1.0f},
    {&LFO::squareWave, 256, 0.0f},
    {&LFO::squareWave, 511, 0.0f},
    {&LFO::sawtoothWave, 0, 0.0f},
    {&LFO::sawtoothWave, 511, 1.0f},
    {&LFO::reverseSawtoothWave, 0, 1.0f},
    {&LFO::reverseSawtoothWave, 511, 0.0f},
    {&LFO::thornWave, 0, 0.0f},
    {&LFO::thornWave, 128, 0.25f},
    {&LFO::thornWave, 256, 1.0f},
    {&LFO::thornWave, 511, 1.0f / 65536.0f},
};

TEST(WaveTables, LandmarkPointsHaveExactValues)
{
    const LFO lfo;
    for (const Landmark &mark : kLandmarks) {
        SCOPED_TRACE(mark.index);
        EXPECT_TRUE(sameFloat(mark.value, (lfo.*mark.table)[mark.index]));
    }
}

TEST(WaveTables, SixSeparateTables)
{
    const LFO lfo;
    for (int a = 0; a < kTableShapeCount; ++a)
        for (int b = a + 1; b < kTableShapeCount; ++b)
            EXPECT_NE(lfo.*kTableOfShape[a], lfo.*kTableOfShape[b]) << a << " and " << b;
}

// All LFOs read one set of tables: an LFO built after others have come and
// gone reads every point as the first one did.
TEST(WaveTables, LaterLFOsReadTheSamePointsAfterOthersAreGone)
{
    std::vector<float> first;
    {
        const LFO a, b;
        for (WaveTable table : kTableOfShape) first.insert(first.end(), a.*table, a.*table + LFO::tableSize);
    }
    const LFO later;
    size_t k = 0;
    for (WaveTable table : kTableOfShape)
        for (int i = 0; i < LFO::tableSize; ++i) ASSERT_TRUE(sameFloat(first[k++], (later.*table)[i])) << i;
}

} // namespace
