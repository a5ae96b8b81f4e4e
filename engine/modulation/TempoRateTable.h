#ifndef RITORNEL_TEMPORATETABLE_H
#define RITORNEL_TEMPORATETABLE_H

#include <cstdint>

// The 24 tempo-relative LFO rates, in cycles per beat, with the labels every
// face shows them by.
struct TempoRate {
    float rate;
    const char *label;
};

constexpr TempoRate kTempoRates[] = {
    {1.0f / 6.0f, "1/6"}, {1.0f / 5.0f, "1/5"}, {1.0f / 4.0f, "1/4"},
    {1.0f / 3.0f, "1/3"}, {1.0f / 2.0f, "1/2"}, {2.0f / 3.0f, "2/3"},
    {3.0f / 4.0f, "3/4"}, {1.0f, "1"},         {2.0f, "2"},
    {3.0f, "3"},          {4.0f, "4"},         {5.0f, "5"},
    {6.0f, "6"},          {7.0f, "7"},         {8.0f, "8"},
    {12.0f, "12"},        {16.0f, "16"},       {24.0f, "24"},
    {32.0f, "32"},        {48.0f, "48"},       {64.0f, "64"},
    {96.0f, "96"},        {333.0f, "333"},
    // the fastest row is finite: "infinity" is only its name
    {3000.0f, "infinity"},
};

// The table an LFO is re-timed from: constants that every LFO of every
// engine reads, nothing made per engine. Callers keep the row within 0 to 23.
struct TempoRateTable {
    static const int rowCount = sizeof kTempoRates / sizeof kTempoRates[0];
    static float rate(int32_t row) { return kTempoRates[row].rate; }
    static const char *label(int32_t row) { return kTempoRates[row].label; }
};

#endif
