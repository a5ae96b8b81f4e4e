/*
 * Finds a parameter's row by id or a control's text by symbol, null or empty for none.
 */
#include "Parameters.h"

namespace params {

const controls::Control *controlOf(uint32_t id)
{
    // isControl() indexes kIds, so the bound comes first.
    return id < kCount && isControl(id) ? &control(id) : nullptr;
}

const char *descriptionOf(const controls::Control &row)
{
    for (const ControlText &text : kControlTexts)
        if (same(text.symbol, row.symbol)) return text.description;
    return "";
}

const OwnParameter *ownParameterOf(uint32_t id)
{
    return id < kCount && !isControl(id) ? &own(id) : nullptr;
}

} // namespace params
