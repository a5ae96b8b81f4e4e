#ifndef RITORNEL_CONTROLS_H
#define RITORNEL_CONTROLS_H

#include "ParameterMappings.h"
#include "RepeatEngine.h"

#include "modulation/LFO.h"
#include "modulation/TempoRateTable.h"

// Every control of the effect, described once. The Pd object's inlets and
// named messages, its factory settings, the plugin's parameters, the
// renderer's options and the tables in the help and the README are made
// from this table or checked against it.
namespace controls {

enum class Kind {
    number,   // any float; the range is what users are offered
    rateRow,  // a row of kTempoRates, by number
    shape,    // an LFO shape, by number or by one of kShapeNames
};

struct Control {
    const char *name;    // as users type it: [divisor 8(, --divisor 8
    int inlet;           // counted as Pd's help does, the signal inlet being the 1st; 0: by name only
    const char *symbol;  // the plugin's parameter
    const char *label;   // the plugin's and the docs' name for it
    const char *unit;    // "" for none
    float min, max;      // the range users are offered
    float factory;       // the factory setting, as users give it
    Kind kind;
    void (RepeatEngine::*handler)(float);
    float (*toHandler)(float);  // the user's value as the handler takes it
    const char *ends;    // what the range does at its ends
    // The stored setting as users give it, the handler's mapping reversed (a
    // value the handler bounded reads as the bound); null where another row
    // shows the same setting, and for the gate, which is played, not set.
    float (*reading)(const RepeatEngine::State &);
};

constexpr float asGiven(float f) { return f; }

namespace stored {
inline float divisor(const RepeatEngine::State &e) { return static_cast<float>(mapping::divisorOf(e.settings.divisorParam)); }
inline float take(const RepeatEngine::State &e) { return static_cast<float>(mapping::takeMsOf(e.settings.bufferParam)); }
inline float bpm(const RepeatEngine::State &e) { return mapping::tempoToBpm(e.settings.tempoParam); }
inline float row(float p) { return static_cast<float>(static_cast<double>(p) * mapping::rateRows); }
inline float shape(float p) { return static_cast<float>(static_cast<double>(p) * mapping::shapeCount); }
inline float divisorRate(const RepeatEngine::State &e) { return row(e.settings.divisorLFO.rateParam); }
inline float divisorDepth(const RepeatEngine::State &e) { return e.settings.divisorLFO.depthParam; }
inline float divisorShape(const RepeatEngine::State &e) { return shape(e.settings.divisorLFO.shapeParam); }
inline float takeRate(const RepeatEngine::State &e) { return row(e.settings.bufferLFO.rateParam); }
inline float takeDepth(const RepeatEngine::State &e) { return e.settings.bufferLFO.depthParam; }
inline float takeShape(const RepeatEngine::State &e) { return shape(e.settings.bufferLFO.shapeParam); }
} // namespace stored

constexpr Control kControls[] = {
    {"divisor", 2, "divisor", "Divisor", "", 1.92f, 222.0f, 27.0f, Kind::number,
     &RepeatEngine::setDivisor, asGiven,
     "below 2 every take plays straight through; higher values cut shorter slices", stored::divisor},
    {"take", 3, "take", "Take length", "ms", 1.0f, 5700.0f, 81.0f, Kind::number,
     &RepeatEngine::setBuffer, asGiven,
     "1 ms at the shortest; the repeat buffer holds about 5.7 seconds", stored::take},
    {"tempo", 4, "", "Tempo", "0 to 1", 0.0f, 1.0f, mapping::bpmToTempo(120.0f), Kind::number,
     &RepeatEngine::setTempo, asGiven,
     "0 is 57 bpm and 1 is 480 bpm", nullptr},
    {"bpm", 0, "bpm", "Tempo", "bpm", 57.0f, 480.0f, 120.0f, Kind::number,
     &RepeatEngine::setTempo, mapping::bpmToTempo,
     "the tempo at the 4th inlet in beats per minute", stored::bpm},
    {"divisor-rate", 5, "divisor_rate", "Divisor LFO rate", "", 0.0f, 23.0f, 6.0f, Kind::rateRow,
     &RepeatEngine::setDivisorLFOrate, asGiven,
     "rows outside 0 to 23 act as the nearest end", stored::divisorRate},
    {"divisor-depth", 6, "divisor_depth", "Divisor LFO depth", "", 0.0f, 1.0f, 0.333f, Kind::number,
     &RepeatEngine::setDivisorLFOdepth, asGiven,
     "0 keeps the divisor fixed; above 1 throws the LFO past its range", stored::divisorDepth},
    {"divisor-shape", 7, "divisor_shape", "Divisor LFO shape", "", 0.0f, 7.0f, 0.0f, Kind::shape,
     &RepeatEngine::setDivisorLFOshape, asGiven,
     "shapes outside 0 to 7 act as sine", stored::divisorShape},
    {"take-rate", 8, "take_rate", "Take LFO rate", "", 0.0f, 23.0f, 0.0f, Kind::rateRow,
     &RepeatEngine::setBufferLFOrate, asGiven,
     "rows outside 0 to 23 act as the nearest end", stored::takeRate},
    {"take-depth", 9, "take_depth", "Take LFO depth", "", 0.0f, 1.0f, 0.06f, Kind::number,
     &RepeatEngine::setBufferLFOdepth, asGiven,
     "0 keeps the take length fixed; above 1 throws the LFO past its range", stored::takeDepth},
    {"take-shape", 10, "take_shape", "Take LFO shape", "", 0.0f, 7.0f, 3.0f, Kind::shape,
     &RepeatEngine::setBufferLFOshape, asGiven,
     "shapes outside 0 to 7 act as sine", stored::takeShape},
    {"gate", 0, "", "Gate", "", 0.0f, 1.0f, 1.0f, Kind::number, &RepeatEngine::setGate, asGiven,
     "0 returns to the input through a short join; 1 plays the effect from a new take at once", nullptr},
};

constexpr int kControlCount = sizeof kControls / sizeof kControls[0];
constexpr int kShapeCount = sizeof kShapeNames / sizeof kShapeNames[0];
constexpr int kInletCount = 9;  // the float inlets, 2nd to 10th

// The table's own rules, checked where it is compiled.
constexpr bool inletsFrom(int row, int inlet, int found)
{
    return row == kControlCount ? found == kInletCount
         : kControls[row].inlet == 0 ? inletsFrom(row + 1, inlet, found)
         : kControls[row].inlet == inlet && inletsFrom(row + 1, inlet + 1, found + 1);
}
static_assert(inletsFrom(0, 2, 0), "the nine float inlets are the 2nd to the 10th, in the table's order");
static_assert(kShapeCount == LFO::shapeRandomInterpolating + 1, "one name for every shape");
static_assert(TempoRateTable::rowCount == 24, "rate rows 0 to 23");

// The row of the float inlet (2nd to 10th), or of a name; null for none.
const Control *atInlet(int inlet);
const Control *named(const char *name);

// The factory settings, through the handlers.
void applyFactorySettings(RepeatEngine &engine);

} // namespace controls

#endif
