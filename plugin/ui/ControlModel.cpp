/*
 * Describes each parameter once into a table, then answers from it how a parameter is shown, how
 * its value maps to a control's travel and back, and how it reads as text. face() picks the kind
 * of control and format() follows that choice; travelOf() and valueAt() both go through bounded(),
 * so they keep to the parameter's range. No current value is kept here: callers pass it in, with
 * an index below count().
 */
#include "ControlModel.h"

#include "PluginFaces.h"

#include <cmath>
#include <cstdio>

namespace ui {

ControlModel::ControlModel()
{
    for (uint32_t k = 0; k < count(); ++k) DISTRHO::describeParameter(k, parameters_[k]);
}

Face ControlModel::face(uint32_t index) const
{
    const Parameter &p = parameters_[index];
    // The order of these tests decides: a hidden parameter is hidden whatever else it is, and a
    // boolean stays a toggle even if it also has enum values.
    if ((p.hints & kParameterIsOutput) || p.designation != kParameterDesignationNull) return Face::hidden;
    if (p.hints & kParameterIsBoolean) return Face::toggle;
    if (p.enumValues.count > 0) return Face::menu;
    return Face::knob;
}

Section ControlModel::section(uint32_t index) const { return sectionOf(parameters_[index].symbol.buffer()); }

uint32_t ControlModel::indexOf(const char *symbol) const
{
    for (uint32_t k = 0; k < count(); ++k)
        if (parameters_[k].symbol == symbol) return k;
    return count();
}

float ControlModel::bounded(uint32_t index, float value) const
{
    const ParameterRanges &r = parameters_[index].ranges;
    if (!(value >= r.min)) return r.min;  // not a number reads as the lower end
    return value > r.max ? r.max : value;
}

float ControlModel::travelOf(uint32_t index, float value) const
{
    const Parameter &p = parameters_[index];
    const float v = bounded(index, value);
    // From 20 to 2000, the value 200 gives log(10) / log(100) = 0.5. A range starting at 0 or
    // below runs linearly, here and in valueAt() alike, so the two stay inverse.
    if ((p.hints & kParameterIsLogarithmic) && p.ranges.min > 0)
        return static_cast<float>(std::log(v / p.ranges.min) / std::log(p.ranges.max / p.ranges.min));
    return p.ranges.max > p.ranges.min ? (v - p.ranges.min) / (p.ranges.max - p.ranges.min) : 0.0f;
}

float ControlModel::valueAt(uint32_t index, float travel) const
{
    const Parameter &p = parameters_[index];
    const double t = travel < 0 ? 0 : travel > 1 ? 1 : travel;
    double v;
    if ((p.hints & kParameterIsLogarithmic) && p.ranges.min > 0)
        v = p.ranges.min * std::pow(static_cast<double>(p.ranges.max) / p.ranges.min, t);
    else
        v = p.ranges.min + (static_cast<double>(p.ranges.max) - p.ranges.min) * t;
    // Halves go up: 2.5 becomes 3, -2.5 becomes -2.
    if (p.hints & kParameterIsInteger) v = std::floor(v + 0.5);
    return bounded(index, static_cast<float>(v));
}

const char *ControlModel::entryLabel(uint32_t index, uint32_t entry) const
{
    return parameters_[index].enumValues.values[entry].label.buffer();
}

float ControlModel::entryValue(uint32_t index, uint32_t entry) const
{
    return parameters_[index].enumValues.values[entry].value;
}

uint32_t ControlModel::entryOf(uint32_t index, float value) const
{
    uint32_t best = 0;
    // Strictly nearer, so a tie keeps the earlier entry.
    for (uint32_t e = 1; e < entries(index); ++e)
        if (std::fabs(entryValue(index, e) - value) < std::fabs(entryValue(index, best) - value)) best = e;
    return best;
}

void ControlModel::format(uint32_t index, float value, char *text, size_t size) const
{
    const Parameter &p = parameters_[index];
    switch (face(index)) {
    case Face::toggle:
        std::snprintf(text, size, "%s", value > 0.5f ? "On" : "Off");
        return;
    case Face::menu:
        std::snprintf(text, size, "%s", entryLabel(index, entryOf(index, value)));
        return;
    default:
        break;
    }
    const float magnitude = std::fabs(value);
    // 0.25 reads 0.250, 5 reads 5.00, 50 reads 50.0.
    const int decimals = (p.hints & kParameterIsInteger) ? 0 : magnitude < 1 ? 3 : magnitude < 10 ? 2 : magnitude < 100 ? 1 : 0;
    if (p.unit.isEmpty()) std::snprintf(text, size, "%.*f", decimals, static_cast<double>(value));
    else std::snprintf(text, size, "%.*f %s", decimals, static_cast<double>(value), p.unit.buffer());
}

} // namespace ui
