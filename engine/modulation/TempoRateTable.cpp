/*
 * Copies the constant rate table into heap arrays that the object owns until its destructor frees
 * them.
 */
#include "TempoRateTable.h"

#include <cstring>

TempoRateTable::TempoRateTable()
    : rates(new float[rowCount]), labels(new char *[rowCount])
{
    for (int i = 0; i < rowCount; ++i) labels[i] = new char[labelSize];
    for (int i = 0; i < rowCount; ++i) {
        rates[i] = kTempoRates[i].rate;
        // The longest label, "infinity", takes 9 of the 16 bytes.
        std::strcpy(labels[i], kTempoRates[i].label);
    }
}

TempoRateTable::~TempoRateTable()
{
    delete[] rates;
    for (int i = 0; i < rowCount; ++i) delete[] labels[i];
    delete[] labels;
    labels = nullptr;
}
