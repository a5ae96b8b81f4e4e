/*
 * Sorts parameters into the window's sections by matching pieces of their symbols, and gives each
 * section its title.
 */
#include "Sections.h"

#include <cstddef>
#include <cstring>

namespace ui {

namespace {

bool startsWith(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool endsWith(const char *s, const char *suffix)
{
    const size_t n = std::strlen(s), m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

bool isLfoSetting(const char *symbol)
{
    return endsWith(symbol, "_rate") || endsWith(symbol, "_depth") || endsWith(symbol, "_shape");
}

} // namespace

const char *sectionName(Section section)
{
    static const char *const names[] = {"Tempo", "Slices", "Take", "Divisor LFO", "Take LFO", "Output", "Gate"};
    // The section's value is the index into the array, so the names must stand in the enum's
    // order; the assert checks their number only.
    static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(Section::count), "a name per section");
    return names[static_cast<size_t>(section)];
}

// The first match wins, so narrow tests stand before broad ones: "take_rate" goes to takeLfo,
// while "take_size" lacks an LFO ending and falls through to take. A symbol that matches nothing
// lands in output.
Section sectionOf(const char *symbol)
{
    if (startsWith(symbol, "gate")) return Section::gate;
    if (startsWith(symbol, "divisor_") && isLfoSetting(symbol)) return Section::divisorLfo;
    if (startsWith(symbol, "take_") && isLfoSetting(symbol)) return Section::takeLfo;
    if (std::strstr(symbol, "take")) return Section::take;
    if (std::strstr(symbol, "divisor") || std::strstr(symbol, "slice")) return Section::slices;
    if (std::strstr(symbol, "bpm") || std::strstr(symbol, "follow") || std::strstr(symbol, "tempo")) return Section::tempo;
    return Section::output;
}

} // namespace ui
