#ifndef RITORNEL_TEMPORATETABLE_H
#define RITORNEL_TEMPORATETABLE_H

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

// The table an LFO is re-timed from. Callers index `rates` directly and keep
// the row within 0 to 23.
class TempoRateTable {
public:
    static const int rowCount = sizeof kTempoRates / sizeof kTempoRates[0];
    static const int labelSize = 16;

    float *rates;
    char **labels;

    TempoRateTable();
    ~TempoRateTable();

private:
    TempoRateTable(const TempoRateTable &);
    TempoRateTable &operator=(const TempoRateTable &);
};

#endif
