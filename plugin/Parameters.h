#ifndef RITORNEL_PARAMETERS_H
#define RITORNEL_PARAMETERS_H

#include "Controls.h"

#include <cstdint>

// The plugin's parameters: the table's controls that have a plugin symbol
// and the plugin's own, each by a fixed id, and the presets.
namespace params {

// Every parameter by its id, which is its index in LV2, VST3 and CLAP alike.
// Hosts store these numbers in sessions, automation and presets: an id once
// given stays that parameter's for good. A new parameter takes the next
// number at the end; none is ever moved, reused or taken out.
constexpr const char *kIds[] = {
    "divisor",        // 0
    "take",           // 1
    "bpm",            // 2
    "divisor_rate",   // 3
    "divisor_depth",  // 4
    "divisor_shape",  // 5
    "take_rate",      // 6
    "take_depth",     // 7
    "take_shape",     // 8
    "mix",            // 9
    "gain",           // 10
    "follow",         // 11
    "take_note",      // 12
    "bypass",         // 13
    "tempo_in_use",   // 14
};
constexpr uint32_t kCount = sizeof kIds / sizeof kIds[0];

constexpr bool same(const char *a, const char *b) { return *a == *b && (*a == '\0' || same(a + 1, b + 1)); }

// The id of a symbol, kCount for none.
constexpr uint32_t idOf(const char *symbol, uint32_t id = 0)
{
    return id == kCount || same(kIds[id], symbol) ? id : idOf(symbol, id + 1);
}

constexpr uint32_t kDivisor = idOf("divisor");
constexpr uint32_t kTake = idOf("take");
constexpr uint32_t kBpm = idOf("bpm");
constexpr uint32_t kDivisorRate = idOf("divisor_rate");
constexpr uint32_t kDivisorDepth = idOf("divisor_depth");
constexpr uint32_t kDivisorShape = idOf("divisor_shape");
constexpr uint32_t kTakeRate = idOf("take_rate");
constexpr uint32_t kTakeDepth = idOf("take_depth");
constexpr uint32_t kTakeShape = idOf("take_shape");
constexpr uint32_t kMix = idOf("mix");
constexpr uint32_t kGain = idOf("gain");
constexpr uint32_t kFollow = idOf("follow");
constexpr uint32_t kTakeNote = idOf("take_note");
constexpr uint32_t kBypass = idOf("bypass");
constexpr uint32_t kTempoInUse = idOf("tempo_in_use");

// The plugin's own parameters, beside the table's controls.
enum OwnFlag : unsigned {
    kAutomatable = 1,
    kSwitch = 2,     // off or on
    kStepped = 4,    // whole numbers only
    kReadOnly = 8,   // shown to the user, set by the plugin
    kIsBypass = 16,  // the host's own bypass
};

struct OwnParameter {
    const char *symbol, *label, *unit;
    float min, max, factory;
    unsigned flags;
    const char *description;
};

// The menus' labels, in a DAW user's words. Within a menu no label begins
// with another: Ardour 7 orders a menu's labels by comparing their numbers
// and keeps one of two that differ only by what the longer adds ("1" and
// "1/6", "1/8" and "1/8 triplet"), so the other vanished from its menu.

// The LFO rates, row by row of kTempoRates.
constexpr const char *kRateLabels[] = {
    "1 cycle / 6 beats",  "1 cycle / 5 beats",  "1 cycle / 4 beats",  "1 cycle / 3 beats",
    "1 cycle / 2 beats",  "2 cycles / 3 beats", "3 cycles / 4 beats", "1 cycle / beat",
    "2 cycles / beat",    "3 cycles / beat",    "4 cycles / beat",    "5 cycles / beat",
    "6 cycles / beat",    "7 cycles / beat",    "8 cycles / beat",    "12 cycles / beat",
    "16 cycles / beat",   "24 cycles / beat",   "32 cycles / beat",   "48 cycles / beat",
    "64 cycles / beat",   "96 cycles / beat",   "333 cycles / beat",  "3000 cycles / beat",
};
static_assert(sizeof kRateLabels / sizeof kRateLabels[0] == TempoRateTable::rowCount, "a label for every rate");

// The LFO shapes, by number as kShapeNames names them.
constexpr const char *kShapeLabels[] = {"Sine",    "Triangle", "Square",       "Sawtooth",
                                        "Reverse sawtooth", "Thorn", "Random steps", "Random glides"};
static_assert(sizeof kShapeLabels / sizeof kShapeLabels[0] == controls::kShapeCount, "a label for every shape");

// The take lengths in note values, a beat being a quarter note; the first
// is off (the take length in ms), the last a bar of the host's metre.
struct NoteValue {
    const char *label;
    double beats;  // 0: off; -1: a bar
};
constexpr NoteValue kNoteValues[] = {
    {"Off (ms)", 0},          {"1/32 note", 0.125},     {"1/16 triplet", 1.0 / 6}, {"1/16 note", 0.25},
    {"1/16 dotted", 0.375},   {"1/8 triplet", 1.0 / 3}, {"1/8 note", 0.5},         {"1/8 dotted", 0.75},
    {"1/4 triplet", 2.0 / 3}, {"1/4 note", 1},          {"1/4 dotted", 1.5},       {"1/2 triplet", 4.0 / 3},
    {"1/2 note", 2},          {"1/2 dotted", 3},        {"1 bar", -1},
};
constexpr uint32_t kNoteValueCount = sizeof kNoteValues / sizeof kNoteValues[0];

// What each control of the table does, as the plugin's hosts show it.
struct ControlText {
    const char *symbol, *description;
};
constexpr ControlText kControlTexts[] = {
    {"divisor", "How many slices each take is cut into: the take's opening slice repeats, so a higher divisor "
                "gives shorter, faster repeats; below 2 every take plays straight through"},
    {"take", "How long each take is: the plugin records that much of the input, repeats its opening slice until "
             "the take is full, then starts the next"},
    {"bpm", "The tempo the LFOs follow when the host sends none or Follow host tempo is off; the host's tempo is "
            "used from 20 to 999 bpm and held at the nearer end outside"},
    {"divisor_rate", "How fast the divisor LFO moves the divisor, in cycles per beat, locked to the song"},
    {"divisor_depth", "How far the divisor LFO moves the divisor: 0 leaves it as set, 1 swings it from 2 slices "
                      "up to twice the Divisor"},
    {"divisor_shape", "The wave the divisor LFO follows; the random shapes jump or glide to a new random level each "
                      "cycle"},
    {"take_rate", "How fast the take LFO changes the length of each new take, in cycles per beat, locked to the "
                  "song"},
    {"take_depth", "How far the take LFO changes the length of each new take: 0 leaves it as set, 1 from almost "
                   "nothing up to twice the Take length"},
    {"take_shape", "The wave the take LFO follows; the random shapes jump or glide to a new random level each "
                   "cycle"},
};
constexpr uint32_t kControlTextCount = sizeof kControlTexts / sizeof kControlTexts[0];

constexpr OwnParameter kOwn[] = {
    {"mix", "Dry/wet", "%", 0, 100, 100, kAutomatable,
     "The equal-power mix of the effect with the input: 100 % is the effect alone, 0 % the input alone"},
    // a span of 32 dB puts 0 dB at 0.8125 of it, which a VST3 host's
    // normalised default gives back exactly (at -24 to +6, 0.8: 3.6e-07 dB)
    {"gain", "Output gain", "dB", -26, 6, 0, kAutomatable,
     "A join of two like signals can rise up to 3 dB above the input; lower this to keep the peaks below full scale"},
    {"follow", "Follow host tempo", "", 0, 1, 1, kAutomatable | kSwitch | kStepped,
     "On: the LFOs follow the host's tempo while it sends one; off: the Tempo parameter"},
    {"take_note", "Take in note values", "", 0, kNoteValueCount - 1, 0, kAutomatable | kStepped,
     "Off: the take length in ms; else a note value at the tempo in use, takes one after another from where play "
     "starts"},
    {"bypass", "Bypass", "", 0, 1, 0, kIsBypass, ""},
    {"tempo_in_use", "Tempo in use", "bpm", 0, mapping::hostTempoMaxBpm, 120, kReadOnly,
     "The tempo the LFOs follow now"},
};
constexpr uint32_t kOwnCount = sizeof kOwn / sizeof kOwn[0];

// The table's row or the own parameter of a symbol; kControlCount and
// kOwnCount for none.
constexpr int rowOf(const char *symbol, int row = 0)
{
    return row == controls::kControlCount || same(controls::kControls[row].symbol, symbol) ? row
                                                                                         : rowOf(symbol, row + 1);
}
constexpr uint32_t ownOf(const char *symbol, uint32_t own = 0)
{
    return own == kOwnCount || same(kOwn[own].symbol, symbol) ? own : ownOf(symbol, own + 1);
}

// Each table row with a plugin symbol and each own parameter has exactly
// one id, and each id is one of them.
constexpr uint32_t idsOf(const char *symbol, uint32_t id = 0)
{
    return id == kCount ? 0 : same(kIds[id], symbol) + idsOf(symbol, id + 1);
}
constexpr bool rowsHaveOneIdFrom(int row)
{
    return row == controls::kControlCount ||
           ((controls::kControls[row].symbol[0] == '\0' || idsOf(controls::kControls[row].symbol) == 1) &&
            rowsHaveOneIdFrom(row + 1));
}
constexpr bool ownHaveOneIdFrom(uint32_t own)
{
    return own == kOwnCount || (idsOf(kOwn[own].symbol) == 1 && ownHaveOneIdFrom(own + 1));
}
constexpr bool idsNameOneParameterFrom(uint32_t id)
{
    return id == kCount ||
           ((rowOf(kIds[id]) < controls::kControlCount) != (ownOf(kIds[id]) < kOwnCount) && kIds[id][0] != '\0' &&
            idsNameOneParameterFrom(id + 1));
}
constexpr uint32_t textsOf(const char *symbol, uint32_t k = 0)
{
    return k == kControlTextCount ? 0 : same(kControlTexts[k].symbol, symbol) + textsOf(symbol, k + 1);
}
constexpr bool rowsHaveOneTextFrom(int row)
{
    return row == controls::kControlCount ||
           ((controls::kControls[row].symbol[0] == '\0') == (textsOf(controls::kControls[row].symbol) == 0) &&
            textsOf(controls::kControls[row].symbol) <= 1 && rowsHaveOneTextFrom(row + 1));
}
static_assert(rowsHaveOneTextFrom(0), "every control of the table with a plugin symbol has one description");
static_assert(rowsHaveOneIdFrom(0), "every control of the table with a plugin symbol has exactly one id");
static_assert(ownHaveOneIdFrom(0), "every own parameter has exactly one id");
static_assert(idsNameOneParameterFrom(0), "every id is one control of the table or one own parameter");

// The table's row of a parameter, null for an own parameter.
const controls::Control *controlOf(uint32_t id);
// What a control of the table does, for the plugin's hosts.
const char *descriptionOf(const controls::Control &row);
// The own parameter of an id, null for a control of the table.
const OwnParameter *ownParameterOf(uint32_t id);

constexpr bool isControl(uint32_t id) { return rowOf(kIds[id]) < controls::kControlCount; }
constexpr const OwnParameter &own(uint32_t id) { return kOwn[ownOf(kIds[id])]; }
constexpr const controls::Control &control(uint32_t id) { return controls::kControls[rowOf(kIds[id])]; }

// A parameter's factory setting; a rate row's is the row it lies in.
constexpr float factoryOf(uint32_t id)
{
    return !isControl(id) ? own(id).factory
         : control(id).kind == controls::Kind::rateRow ? static_cast<float>(static_cast<int>(control(id).factory))
                                                       : control(id).factory;
}
constexpr float minOf(uint32_t id) { return isControl(id) ? control(id).min : own(id).min; }
constexpr float maxOf(uint32_t id) { return isControl(id) ? control(id).max : own(id).max; }

// A preset sets every parameter the user sets, but the bypass: loading one
// leaves a bypassed plugin bypassed.
constexpr bool presetSets(uint32_t id) { return isControl(id) || !(own(id).flags & (kReadOnly | kIsBypass)); }
constexpr uint32_t presetSetCountFrom(uint32_t id) { return id == kCount ? 0 : presetSets(id) + presetSetCountFrom(id + 1); }
constexpr uint32_t kPresetSettingCount = presetSetCountFrom(0);

struct Setting {
    uint32_t id;
    float value;
};

struct Preset {
    const char *name;
    Setting settings[kPresetSettingCount];
};

// Each names the parameters it sets, so a setting left out (a new
// parameter, say) fails the checks below instead of reading 0. The first
// is the table's factory settings.
constexpr Preset kPresets[] = {
    {"Factory: light buzz",
     {{kDivisor, 27}, {kTake, 81}, {kBpm, 120}, {kDivisorRate, 6}, {kDivisorDepth, 0.333f}, {kDivisorShape, 0},
      {kTakeRate, 0}, {kTakeDepth, 0.06f}, {kTakeShape, 3}, {kMix, 100}, {kGain, 0}, {kFollow, 1}, {kTakeNote, 0}}},
    {"Subtle stutter",
     {{kDivisor, 4}, {kTake, 400}, {kBpm, 120}, {kDivisorRate, 7}, {kDivisorDepth, 0.1f}, {kDivisorShape, 0},
      {kTakeRate, 0}, {kTakeDepth, 0}, {kTakeShape, 0}, {kMix, 100}, {kGain, 0}, {kFollow, 1}, {kTakeNote, 0}}},
    {"Long take, slow drift",
     {{kDivisor, 12}, {kTake, 999}, {kBpm, 120}, {kDivisorRate, 0}, {kDivisorDepth, 0.6f}, {kDivisorShape, 1},
      {kTakeRate, 1}, {kTakeDepth, 0.3f}, {kTakeShape, 0}, {kMix, 100}, {kGain, 0}, {kFollow, 1}, {kTakeNote, 0}}},
    {"Fast random haze",
     {{kDivisor, 90}, {kTake, 30}, {kBpm, 268.5f}, {kDivisorRate, 19}, {kDivisorDepth, 0.8f}, {kDivisorShape, 7},
      {kTakeRate, 17}, {kTakeDepth, 0.6f}, {kTakeShape, 6}, {kMix, 100}, {kGain, 0}, {kFollow, 1}, {kTakeNote, 0}}},
    // below a divisor of 2 every take plays straight through: the input
    {"No repeats",
     {{kDivisor, 1.92f}, {kTake, 81}, {kBpm, 120}, {kDivisorRate, 6}, {kDivisorDepth, 0}, {kDivisorShape, 0},
      {kTakeRate, 0}, {kTakeDepth, 0}, {kTakeShape, 0}, {kMix, 100}, {kGain, 0}, {kFollow, 1}, {kTakeNote, 0}}},
};
constexpr uint32_t kPresetCount = sizeof kPresets / sizeof kPresets[0];

constexpr uint32_t timesSet(const Preset &p, uint32_t id, uint32_t k = 0)
{
    return k == kPresetSettingCount ? 0 : (p.settings[k].id == id) + timesSet(p, id, k + 1);
}
constexpr bool setsEachOnceFrom(const Preset &p, uint32_t id)
{
    return id == kCount || (timesSet(p, id) == (presetSets(id) ? 1u : 0u) && setsEachOnceFrom(p, id + 1));
}
constexpr bool inRangeFrom(const Preset &p, uint32_t k)
{
    return k == kPresetSettingCount || (p.settings[k].id < kCount && minOf(p.settings[k].id) <= p.settings[k].value &&
                                        p.settings[k].value <= maxOf(p.settings[k].id) && inRangeFrom(p, k + 1));
}
constexpr bool presetsRightFrom(uint32_t preset)
{
    return preset == kPresetCount ||
           (setsEachOnceFrom(kPresets[preset], 0) && inRangeFrom(kPresets[preset], 0) && presetsRightFrom(preset + 1));
}
constexpr bool isFactoryFrom(const Preset &p, uint32_t k)
{
    return k == kPresetSettingCount ||
           (p.settings[k].value == factoryOf(p.settings[k].id) && isFactoryFrom(p, k + 1));
}
static_assert(presetsRightFrom(0), "every preset sets each parameter but the bypass once, within its range");
static_assert(isFactoryFrom(kPresets[0], 0), "the first preset is the factory settings");

} // namespace params

#endif
