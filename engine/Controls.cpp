/*
 * Linear searches over kControls find a control's row, and one pass sends factory values through
 * the engine's handlers.
 */
#include "Controls.h"

#include <cstring>

namespace controls {

const Control *atInlet(int inlet)
{
    // Inlet 0 marks name-only rows, so it finds nothing.
    for (const Control &control : kControls)
        if (control.inlet == inlet && inlet != 0) return &control;
    return nullptr;
}

const Control *named(const char *name)
{
    for (const Control &control : kControls)
        if (std::strcmp(control.name, name) == 0) return &control;
    return nullptr;
}

void applyFactorySettings(RepeatEngine &engine)
{
    // Skips bpm: the tempo row already sets 120 bpm through the same handler.
    for (const Control &control : kControls)
        if (control.inlet != 0) (engine.*control.handler)(control.toHandler(control.factory));
}

} // namespace controls
