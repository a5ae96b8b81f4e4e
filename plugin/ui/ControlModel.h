#ifndef RITORNEL_CONTROLMODEL_H
#define RITORNEL_CONTROLMODEL_H

#include "Parameters.h"
#include "Sections.h"

#include "DistrhoPlugin.hpp"

#include <cstddef>
#include <cstdint>

// The window's controls, made from the parameters as the plugin describes
// them to hosts (names, ranges, units, tapers, menus): a new parameter
// shows up without a list of its own here. Each one's section follows the
// way the effect works, from its symbol.
namespace ui {

enum class Face { knob, menu, toggle, hidden };

class ControlModel {
public:
    ControlModel();

    static constexpr uint32_t count() { return params::kCount; }
    const Parameter &parameter(uint32_t index) const { return parameters_[index]; }
    Face face(uint32_t index) const;
    Section section(uint32_t index) const;
    uint32_t indexOf(const char *symbol) const;  // count() for none

    // 0 to 1 along the control's travel, logarithmic where the plugin says so.
    float travelOf(uint32_t index, float value) const;
    float valueAt(uint32_t index, float travel) const;
    float bounded(uint32_t index, float value) const;
    // The value as users read it: a menu's label, On or Off, or the number
    // with its unit.
    void format(uint32_t index, float value, char *text, size_t size) const;
    // A menu's entries
    uint32_t entries(uint32_t index) const { return parameters_[index].enumValues.count; }
    const char *entryLabel(uint32_t index, uint32_t entry) const;
    float entryValue(uint32_t index, uint32_t entry) const;
    uint32_t entryOf(uint32_t index, float value) const;  // the nearest entry

private:
    Parameter parameters_[params::kCount];
};

} // namespace ui

#endif
