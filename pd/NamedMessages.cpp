// Settings by name at the left inlet: "divisor 8" does what 8 at the divisor
// inlet does, through the same handler. A box typed at its default width
// shows its ten inlets as one bar; a message box can still reach every one.
#include "ritornel.h"

#include "ParameterMappings.h"

#include "modulation/LFO.h"

#include <cstring>

namespace {

float sameValue(float f) { return f; }

// bpm to the tempo inlet's 0 to 1, in single precision as [- 57] and [/ 423] do it
float bpmToTempo(float bpm) { return (bpm - mapping::tempoMinBpm) / mapping::tempoRangeBpm; }

struct NamedSetting {
    const char *name;
    void (RepeatEngine::*handler)(float);  // the handler of the inlet
    float (*toInletValue)(float);
    bool takesShapeName;
    const char *example;  // the default, for the console line about a wrong argument
};

const NamedSetting kNamedSettings[] = {
    {"divisor", &RepeatEngine::setDivisor, sameValue, false, "27"},
    {"take", &RepeatEngine::setBuffer, sameValue, false, "81"},
    {"tempo", &RepeatEngine::setTempo, sameValue, false, "0.1489"},
    {"bpm", &RepeatEngine::setTempo, bpmToTempo, false, "120"},
    {"divisor-rate", &RepeatEngine::setDivisorLFOrate, sameValue, false, "6"},
    {"divisor-depth", &RepeatEngine::setDivisorLFOdepth, sameValue, false, "0.333"},
    {"divisor-shape", &RepeatEngine::setDivisorLFOshape, sameValue, true, "sine"},
    {"take-rate", &RepeatEngine::setBufferLFOrate, sameValue, false, "0"},
    {"take-depth", &RepeatEngine::setBufferLFOdepth, sameValue, false, "0.06"},
    {"take-shape", &RepeatEngine::setBufferLFOshape, sameValue, true, "sawtooth"},
};

const NamedSetting *settingNamed(const t_symbol *name)
{
    for (const NamedSetting &setting : kNamedSettings)
        if (std::strcmp(flext::GetString(name), setting.name) == 0) return &setting;
    return nullptr;
}

// A shape name may arrive as one symbol or, typed in a message box, as words.
// Joined in a fixed buffer: a message allocates nothing.
int32_t shapeFromWords(int argc, const t_atom *argv)
{
    char name[32] = "";  // longer than any shape's name
    std::size_t used = 0;
    for (int i = 0; i < argc; ++i) {
        if (!flext::IsSymbol(argv[i])) return -1;
        const char *word = flext::GetString(argv[i]);
        const std::size_t length = std::strlen(word);
        if (used + (i ? 1 : 0) + length >= sizeof name) return -1;
        if (i) name[used++] = ' ';
        std::memcpy(name + used, word, length + 1);
        used += length;
    }
    return LFO::shapeNamed(name);
}

} // namespace

void ritornel::addNamedMessages()
{
    for (const NamedSetting &setting : kNamedSettings) FLEXT_ADDMETHOD_(0, setting.name, setByName);
}

void ritornel::setByName(const t_symbol *name, int argc, const t_atom *argv)
{
    const NamedSetting *setting = settingNamed(name);
    if (!setting) return;  // only the names above are bound
    RepeatEngine &engine = engine_;
    if (argc == 1 && IsFloat(argv[0])) {
        (engine.*setting->handler)(setting->toInletValue(GetFloat(argv[0])));
        return;
    }
    if (setting->takesShapeName) {
        const int32_t shape = shapeFromWords(argc, argv);
        if (shape >= 0) {
            (engine.*setting->handler)(static_cast<float>(shape));
            return;
        }
        pd_error(thisHdr(), "ritornel~: %s takes a shape number 0 to 7 or a name (sine, triangle, square, "
                 "sawtooth, reverse sawtooth, thorn, random, random interpolating), as in [%s %s(; "
                 "nothing changed", setting->name, setting->name, setting->example);
        return;
    }
    pd_error(thisHdr(), "ritornel~: %s takes one number, as in [%s %s(; nothing changed", setting->name,
             setting->name, setting->example);
}
