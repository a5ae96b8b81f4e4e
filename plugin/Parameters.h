#ifndef RITORNEL_PARAMETERS_H
#define RITORNEL_PARAMETERS_H

#include "Controls.h"

#include <cstdint>

// The plugin's parameters, by index: first every control of the table that
// has a plugin symbol, in the table's order, then the plugin's own.
namespace params {

constexpr uint32_t tableCountFrom(int row)
{
    return row == controls::kControlCount ? 0
         : (controls::kControls[row].symbol[0] != '\0') + tableCountFrom(row + 1);
}
constexpr uint32_t kTableCount = tableCountFrom(0);

enum : uint32_t {
    kMix = kTableCount,  // dry/wet in percent
    kGain,               // output gain in dB
    kFollow,             // follow the host's tempo
    kTakeNote,           // the take length as a note value, or off
    kBypass,
    kTempoInUse,         // output: the tempo the LFOs follow
    kGateMode,           // always, by the Gate parameter or by MIDI notes
    kGate,               // the gate in gate mode
    kSliceNote,          // the slice as a note value, or off
    kGateOpen,           // output: whether the effect plays
    kCount,
};

// The table's row of a parameter below kTableCount.
const controls::Control &tableRow(uint32_t index);
// The parameter of a row, or kCount for a row the plugin has no parameter for.
uint32_t indexOf(const controls::Control &row);
uint32_t indexOf(const char *name);

// The take lengths in note values, a beat being a quarter note; the first
// is off (the take length in ms), the last a bar of the host's metre.
struct NoteValue {
    const char *label;
    double beats;  // 0: off; -1: a bar
};
constexpr NoteValue kNoteValues[] = {
    {"Off (ms)", 0},          {"1/32", 0.125},          {"1/16 triplet", 1.0 / 6}, {"1/16", 0.25},
    {"1/16 dotted", 0.375},   {"1/8 triplet", 1.0 / 3}, {"1/8", 0.5},              {"1/8 dotted", 0.75},
    {"1/4 triplet", 2.0 / 3}, {"1/4", 1},               {"1/4 dotted", 1.5},       {"1/2 triplet", 4.0 / 3},
    {"1/2", 2},               {"1/2 dotted", 3},        {"1 bar", -1},
};
constexpr uint32_t kNoteValueCount = sizeof kNoteValues / sizeof kNoteValues[0];

// The slice lengths in note values; the first is off (the Divisor).
constexpr NoteValue kSliceValues[] = {
    {"Off (divisor)", 0},   {"1/64 triplet", 1.0 / 24}, {"1/64", 0.0625},         {"1/64 dotted", 0.09375},
    {"1/32 triplet", 1.0 / 12}, {"1/32", 0.125},         {"1/32 dotted", 0.1875},  {"1/16 triplet", 1.0 / 6},
    {"1/16", 0.25},         {"1/16 dotted", 0.375},     {"1/8 triplet", 1.0 / 3}, {"1/8", 0.5},
    {"1/8 dotted", 0.75},   {"1/4 triplet", 2.0 / 3},   {"1/4", 1},               {"1/4 dotted", 1.5},
};
constexpr uint32_t kSliceValueCount = sizeof kSliceValues / sizeof kSliceValues[0];

// What the gate follows.
enum GateMode : uint32_t { kAlways, kByParameter, kByMidi, kGateModeCount };
constexpr const char *kGateModeLabels[kGateModeCount] = {"Always", "Gate", "MIDI"};

// The help patch's presets: the nine numbers of the Pd inlets, 2nd to 10th.
struct Preset {
    const char *name;
    float inlets[controls::kInletCount];
};
extern const Preset kPresets[];
extern const uint32_t kPresetCount;

// What a preset sets for the Pd inlet `inlet` (2 to 10).
struct PresetValue {
    uint32_t index;
    float value;
};
PresetValue presetValue(uint32_t preset, int inlet);

} // namespace params

#endif
