#include "Parameters.h"

namespace params {

const controls::Control *controlOf(uint32_t id)
{
    return id < kCount && isControl(id) ? &control(id) : nullptr;
}

const OwnParameter *ownParameterOf(uint32_t id)
{
    return id < kCount && !isControl(id) ? &own(id) : nullptr;
}

} // namespace params
