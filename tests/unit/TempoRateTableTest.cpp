/*
 * Holds the tempo rate table to the expected rows: as many rows, the same rates to the bit and the
 * same labels. The rising order and the fastest rate are also checked without the expected rates.
 */
#include "TempoRateTable.h"

#include "ExpectedRates.h"
#include "ModulationTestSupport.h"

#include <cmath>

namespace {

TEST(TempoRateTable, HasTwentyFourRows)
{
    // copied first: the class constant has no out-of-line definition
    const int rows = TempoRateTable::rowCount;
    EXPECT_EQ(kExpectedRowCount, rows);
}

TEST(TempoRateTable, RatesAreTheNearestFloats)
{
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(sameFloat(kExpectedRows[row].rate, TempoRateTable::rate(row)));
    }
}

TEST(TempoRateTable, FastestRowIsFinite)
{
    EXPECT_TRUE(std::isfinite(TempoRateTable::rate(23)));
    EXPECT_EQ(3000.0f, TempoRateTable::rate(23));
}

TEST(TempoRateTable, RatesRiseStrictly)
{
    // A strict rise also rules out two equal rows; the loop starts at 1 because each row is held
    // against the one before.
    for (int row = 1; row < kExpectedRowCount; ++row)
        EXPECT_LT(TempoRateTable::rate(row - 1), TempoRateTable::rate(row)) << "row " << row;
}

TEST(TempoRateTable, LabelsReadExactly)
{
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(nullptr, TempoRateTable::label(row));
        EXPECT_STREQ(kExpectedRows[row].label, TempoRateTable::label(row));
    }
}

} // namespace
