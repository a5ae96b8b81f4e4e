/*
 * A constant table of rates and their labels, with a row count for loops over it.
 */
#ifndef MODULATION_EXPECTED_RATES_H
#define MODULATION_EXPECTED_RATES_H

// The 24 tempo rates in cycles per beat, as the nearest floats, with labels.
struct ExpectedRow {
    float rate;
    const char *label;
};

// The last row is a finite 3000, although its label says infinity.
const ExpectedRow kExpectedRows[] = {
    {0.16666667f, "1/6"}, {0.2f, "1/5"},  {0.25f, "1/4"},  {0.33333334f, "1/3"},
    {0.5f, "1/2"},        {0.6666667f, "2/3"}, {0.75f, "3/4"}, {1.0f, "1"},
    {2.0f, "2"},          {3.0f, "3"},    {4.0f, "4"},     {5.0f, "5"},
    {6.0f, "6"},          {7.0f, "7"},    {8.0f, "8"},     {12.0f, "12"},
    {16.0f, "16"},        {24.0f, "24"},  {32.0f, "32"},   {48.0f, "48"},
    {64.0f, "64"},        {96.0f, "96"},  {333.0f, "333"}, {3000.0f, "infinity"},
};
// Worked out from the array, so it follows when rows are added or removed.
const int kExpectedRowCount = sizeof kExpectedRows / sizeof kExpectedRows[0];

#endif
