#ifndef RITORNEL_SECTIONS_H
#define RITORNEL_SECTIONS_H

// The window's sections, in the order they stand left to right, the way
// the effect works; the gate last, under the window's gate indicator.
namespace ui {

enum class Section { tempo, slices, take, divisorLfo, takeLfo, output, gate, count };

const char *sectionName(Section section);
// A parameter's section, from its symbol.
Section sectionOf(const char *symbol);

} // namespace ui

#endif
