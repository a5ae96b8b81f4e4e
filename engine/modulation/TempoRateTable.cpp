#include "TempoRateTable.h"

#include <cstring>

namespace {

struct Row {
    float rate;
    const char *label;
};

const Row kRows[TempoRateTable::rowCount] = {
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

} // namespace

TempoRateTable::TempoRateTable()
    : rates(new float[rowCount]), labels(new char *[rowCount])
{
    for (int i = 0; i < rowCount; ++i) labels[i] = new char[labelSize];
    for (int i = 0; i < rowCount; ++i) {
        rates[i] = kRows[i].rate;
        std::strcpy(labels[i], kRows[i].label);
    }
}

TempoRateTable::~TempoRateTable()
{
    delete[] rates;
    for (int i = 0; i < rowCount; ++i) delete[] labels[i];
    delete[] labels;
    labels = nullptr;
}
