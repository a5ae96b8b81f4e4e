#ifndef RITORNEL_TEMPORATETABLE_H
#define RITORNEL_TEMPORATETABLE_H

// The 24 tempo-relative LFO rates, in cycles per beat, with display labels.
// Callers index `rates` directly and keep the row within 0 to 23.
class TempoRateTable {
public:
    static const int rowCount = 24;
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
