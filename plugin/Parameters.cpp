#include "Parameters.h"

#include <cstring>

namespace params {

const controls::Control &tableRow(uint32_t index)
{
    uint32_t k = 0;
    for (const controls::Control &row : controls::kControls)
        if (row.symbol[0] != '\0' && k++ == index) return row;
    return controls::kControls[0];  // not reached: index < kTableCount
}

// By name: each unit that includes the table holds a copy of it.
uint32_t indexOf(const controls::Control &row)
{
    for (uint32_t k = 0; k < kTableCount; ++k)
        if (std::strcmp(tableRow(k).name, row.name) == 0) return k;
    return kCount;
}

uint32_t indexOf(const char *name)
{
    const controls::Control *row = controls::named(name);
    return row ? indexOf(*row) : kCount;
}

const Preset kPresets[] = {
    {"Factory: light buzz", {27, 81, 0.1489f, 6, 0.333f, 0, 0, 0.06f, 3}},
    {"Subtle stutter", {4, 400, 0.1489f, 7, 0.1f, 0, 0, 0, 0}},
    {"Long take, slow drift", {12, 999, 0.1489f, 0, 0.6f, 1, 1, 0.3f, 0}},
    {"Fast random haze", {90, 30, 0.5f, 19, 0.8f, 7, 17, 0.6f, 6}},
    {"No repeats", {1, 81, 0.1489f, 6, 0, 0, 0, 0, 0}},
};
const uint32_t kPresetCount = sizeof kPresets / sizeof kPresets[0];

// The tempo inlet has no parameter of its own: its 0 to 1 goes to the bpm
// parameter, which reaches the same handler.
PresetValue presetValue(uint32_t preset, int inlet)
{
    const float value = kPresets[preset].inlets[inlet - 2];
    const controls::Control *row = controls::atInlet(inlet);
    if (row->symbol[0] != '\0') return {indexOf(*row), value};
    return {indexOf("bpm"), mapping::tempoToBpm(value)};
}

} // namespace params
