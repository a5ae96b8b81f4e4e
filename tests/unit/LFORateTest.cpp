/*
 * Pins the phase step that updatePhaseStep derives from a rate setting, a tempo in beats per
 * second and a number of points per sample. The first tests hold tempo and points at 1, so the
 * step shows which row was picked; the later ones vary all three and check the arithmetic to the
 * bit. Expected rates come from kExpectedRows, and gtest builds a fresh LFO for each test.
 */
#include "ExpectedRates.h"
#include "ModulationTestSupport.h"

#include <cmath>

namespace {

// With one beat per second and one point per sample the step is the row's rate.
class RateRow : public testing::Test {
protected:
    float stepFor(float rateParam)
    {
        lfo.updatePhaseStep(rateParam, 1.0f, 1.0f);
        return lfo.phaseStep;
    }
    LFO lfo;
};

TEST_F(RateRow, RowOverTwentyThreeGivesThatRow)
{
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        // The quotient is rounded to a float and can sit a hair below its row; taking the lower
        // row must still not slip to the one before it.
        EXPECT_TRUE(sameFloat(kExpectedRows[row].rate, stepFor(static_cast<float>(row) / 23.0f)));
    }
}

struct RowCase {
    float rateParam;
    int expectedRow;
};

const RowCase kRowCases[] = {
    {0.0f, 0},
    {1.0f, 23},
    {2.0f, 23},
    {1e30f, 23},
    {INFINITY, 23},
    {-1.0f, 0},
    {-1e-30f, 0},
    {-INFINITY, 0},
    {11.0f / 23.0f, 11},
    {0.5f, 11},
    // between two rows the lower one is chosen
    {11.5f / 23.0f, 11},
    {22.9f / 23.0f, 22},
};

TEST_F(RateRow, SettingsAreBoundedBeforeTheRowIsChosen)
{
    for (const RowCase &c : kRowCases) {
        SCOPED_TRACE(c.rateParam);
        EXPECT_TRUE(sameFloat(kExpectedRows[c.expectedRow].rate, stepFor(c.rateParam)));
    }
}

TEST_F(RateRow, NotANumberStillPicksOneOfTheRows)
{
    // NaN fails every ordered comparison, so a bound written with < or > may not catch it. Which
    // row results is left open; the step just has to be one of the table's rates.
    const float step = stepFor(NAN);
    bool isARate = false;
    for (const ExpectedRow &row : kExpectedRows) isARate = isARate || sameFloat(row.rate, step);
    EXPECT_TRUE(isARate) << "step " << step;
}

struct StepCase {
    float beatsPerSecond;
    int row;
    float pointsPerSample;
};

const StepCase kStepCases[] = {
    {140.0f / 60.0f, 22, 512.0f / 48000.0f},
    {140.0f / 60.0f, 1, 512.0f / 44100.0f},
    {70.0f / 60.0f, 22, 512.0f / 96000.0f},
    {2.0f, 7, 512.0f / 44100.0f},
    {8.0f, 23, 512.0f / 44100.0f},
    {0.95f, 0, 512.0f / 96000.0f},
};

// tempo x rate x points per sample, evaluated in double and stored as float
float stepFormula(const StepCase &c)
{
    // Widening the first factor is enough: the multiplication runs left to right, so both products
    // are double and the outer cast is the single rounding to float.
    return static_cast<float>(static_cast<double>(c.beatsPerSecond) * kExpectedRows[c.row].rate * c.pointsPerSample);
}

TEST_F(RateRow, StepIsTempoTimesRateTimesPointsPerSample)
{
    for (const StepCase &c : kStepCases) {
        SCOPED_TRACE(c.row);
        lfo.updatePhaseStep(static_cast<float>(c.row) / 23.0f, c.beatsPerSecond, c.pointsPerSample);
        EXPECT_TRUE(sameFloat(stepFormula(c), lfo.phaseStep));
    }
}

TEST_F(RateRow, StepIsNotRoundedBetweenTheProducts)
{
    const StepCase c = kStepCases[0];
    const float roundedEachTime = (c.beatsPerSecond * kExpectedRows[c.row].rate) * c.pointsPerSample;
    // the case only tells the two apart if single-precision steps would differ
    ASSERT_FALSE(sameFloat(stepFormula(c), roundedEachTime));
    lfo.updatePhaseStep(static_cast<float>(c.row) / 23.0f, c.beatsPerSecond, c.pointsPerSample);
    EXPECT_TRUE(sameFloat(stepFormula(c), lfo.phaseStep));
}

TEST_F(RateRow, ReadsOnlyTheRateSetting)
{
    lfo.phase = 123.0f;
    lfo.randomValue = 0.625f;
    lfo.prevRandomValue = 0.125f;
    stepFor(0.5f);
    EXPECT_EQ(123.0f, lfo.phase);
    EXPECT_EQ(0.625f, lfo.randomValue);
    EXPECT_EQ(0.125f, lfo.prevRandomValue);
}

} // namespace
