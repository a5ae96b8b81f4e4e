#include "TempoRateTable.h"

#include "ExpectedRates.h"
#include "ModulationTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

TEST(TempoRateTable, HasTwentyFourRowsOfSixteenByteLabels)
{
    // copied first: the class constants have no out-of-line definition
    const int rows = TempoRateTable::rowCount;
    const int labelBytes = TempoRateTable::labelSize;
    EXPECT_EQ(kExpectedRowCount, rows);
    EXPECT_EQ(16, labelBytes);
}

TEST(TempoRateTable, RatesAreTheNearestFloats)
{
    const TempoRateTable table;
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(sameFloat(kExpectedRows[row].rate, table.rates[row]));
    }
}

TEST(TempoRateTable, FastestRowIsFinite)
{
    const TempoRateTable table;
    EXPECT_TRUE(std::isfinite(table.rates[23]));
    EXPECT_EQ(3000.0f, table.rates[23]);
}

TEST(TempoRateTable, RatesRiseStrictly)
{
    const TempoRateTable table;
    for (int row = 1; row < kExpectedRowCount; ++row)
        EXPECT_LT(table.rates[row - 1], table.rates[row]) << "row " << row;
}

TEST(TempoRateTable, LabelsReadExactlyAndEndWithinTheirBuffer)
{
    const TempoRateTable table;
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(nullptr, table.labels[row]);
        // the terminating zero must lie inside the 16 bytes before strcmp reads on
        ASSERT_NE(nullptr, std::memchr(table.labels[row], '\0', TempoRateTable::labelSize));
        EXPECT_STREQ(kExpectedRows[row].label, table.labels[row]);
    }
}

// Every engine holds a table: one gone leaves the others their rows, as
// they were (the sanitizers and memcheck watch this run too).
void expectRows(const TempoRateTable &table)
{
    for (int row = 0; row < kExpectedRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(sameFloat(kExpectedRows[row].rate, table.rates[row]));
        EXPECT_STREQ(kExpectedRows[row].label, table.labels[row]);
    }
}

TEST(TempoRateTable, ATableGoneLeavesTheOthersTheirRows)
{
    const TempoRateTable kept;
    TempoRateTable *gone = new TempoRateTable;
    delete gone;
    expectRows(kept);
    gone = new TempoRateTable;
    const TempoRateTable later;
    delete gone;
    expectRows(kept);
    expectRows(later);
}

} // namespace
