// Writes the table of controls as JSON, for the faces that are not C++: the
// renderer reads it for its options, and the tests hold the README, the help
// patches and the plugin's description against it.
#include "Controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shortest plain decimal that reads back as the same float: 1.92, not
// 1.91999996; 5700, not 5.7e+03.
void writeNumber(float f, char *buffer, std::size_t size)
{
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, size, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buffer, nullptr) == f && !std::strchr(buffer, 'e')) return;
    }
}

const char *kindName(controls::Kind kind)
{
    switch (kind) {
    case controls::Kind::rateRow: return "rate";
    case controls::Kind::shape: return "shape";
    default: return "number";
    }
}

// The table holds no character that JSON would have to escape.
void writeList(const char *key, const char *const *items, int count, const char *after)
{
    std::printf("  \"%s\": [", key);
    for (int i = 0; i < count; ++i) std::printf("%s\"%s\"", i ? ", " : "", items[i]);
    std::printf("]%s\n", after);
}

void writeControl(const controls::Control &c, bool last)
{
    char min[16], max[16], factory[16];
    writeNumber(c.min, min, sizeof min);
    writeNumber(c.max, max, sizeof max);
    writeNumber(c.factory, factory, sizeof factory);
    std::printf("    {\"name\": \"%s\", \"inlet\": %d, \"symbol\": \"%s\", \"label\": \"%s\", \"unit\": \"%s\", "
                "\"min\": %s, \"max\": %s, \"factory\": %s, \"kind\": \"%s\", \"ends\": \"%s\"}%s\n",
                c.name, c.inlet, c.symbol, c.label, c.unit, min, max, factory, kindName(c.kind), c.ends,
                last ? "" : ",");
}

} // namespace

int main()
{
    const char *rates[TempoRateTable::rowCount];
    for (int row = 0; row < TempoRateTable::rowCount; ++row) rates[row] = kTempoRates[row].label;
    std::printf("{\n");
    writeList("rates", rates, TempoRateTable::rowCount, ",");
    writeList("shapes", kShapeNames, controls::kShapeCount, ",");
    std::printf("  \"controls\": [\n");
    for (int i = 0; i < controls::kControlCount; ++i) writeControl(controls::kControls[i], i + 1 == controls::kControlCount);
    std::printf("  ]\n}\n");
    return 0;
}
