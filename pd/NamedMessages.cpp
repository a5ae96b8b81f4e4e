// Settings by name at the left inlet: "divisor 8" does what 8 at the divisor
// inlet does, through the same handler. A box typed at its default width
// shows its ten inlets as one bar; a message box can still reach every one.
#include "ritornel.h"

#include "Controls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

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

// "sine, triangle, ..., random interpolating", for the error line.
void listShapeNames(char *buffer, std::size_t size)
{
    buffer[0] = '\0';
    for (int n = 0; n < controls::kShapeCount; ++n) {
        std::strncat(buffer, n ? ", " : "", size - std::strlen(buffer) - 1);
        std::strncat(buffer, kShapeNames[n], size - std::strlen(buffer) - 1);
    }
}

// The factory setting as users type it: a shape by its name, a rate by its row.
void writeFactory(const controls::Control &control, char *buffer, std::size_t size)
{
    if (control.kind == controls::Kind::shape)
        std::snprintf(buffer, size, "%s", kShapeNames[static_cast<int>(control.factory)]);
    else if (control.kind == controls::Kind::rateRow)
        std::snprintf(buffer, size, "%d", static_cast<int>(control.factory));
    else
        std::snprintf(buffer, size, "%g", static_cast<double>(control.factory));
}

// Appends to a fixed buffer; what does not fit is left out.
void append(char *line, std::size_t size, const char *text)
{
    std::strncat(line, text, size - std::strlen(line) - 1);
}

// A stored setting as users type it: a whole shape number by its name.
void writeSetting(const controls::Control &control, float value, char *buffer, std::size_t size)
{
    const bool named = control.kind == controls::Kind::shape && value >= 0.0f &&
                       value < static_cast<float>(controls::kShapeCount) && value == static_cast<int>(value);
    if (named)
        std::snprintf(buffer, size, "%s %s", control.name, kShapeNames[static_cast<int>(value)]);
    else
        std::snprintf(buffer, size, "%s %g", control.name, static_cast<double>(value));
}

// A message as it was typed, "[divisr 8(", cut short where the buffer ends.
void writeMessage(const t_symbol *selector, int argc, const t_atom *argv, char *buffer, std::size_t size)
{
    std::snprintf(buffer, size, "[%s", selector ? selector->s_name : "");
    char word[MAXPDSTRING];
    for (int i = 0; i < argc; ++i) {
        atom_string(const_cast<t_atom *>(argv + i), word, sizeof word);
        append(buffer, size, " ");
        append(buffer, size, word);
    }
    append(buffer, size, "(");
}

// "divisor, take, ..., take-shape": every name the table gives.
void listSettingNames(char *buffer, std::size_t size)
{
    buffer[0] = '\0';
    for (const controls::Control &control : controls::kControls) {
        append(buffer, size, buffer[0] ? ", " : "");
        append(buffer, size, control.name);
    }
}

bool isOnOrOff(int argc, const t_atom *argv)
{
    if (argc != 1 || !flext::IsFloat(argv[0])) return false;
    const float f = flext::GetFloat(argv[0]);
    return f == 0.0f || f == 1.0f;
}

// Words of a message as one line: numbers as %g, symbols as they are.
void writeWords(int argc, const t_atom *argv, char *buffer, std::size_t size)
{
    char item[64];
    buffer[0] = '\0';
    for (int i = 0; i < argc; ++i) {
        if (flext::IsFloat(argv[i]))
            std::snprintf(item, sizeof item, "%g", static_cast<double>(flext::GetFloat(argv[i])));
        else if (flext::IsSymbol(argv[i]))
            std::snprintf(item, sizeof item, "%s", flext::GetString(argv[i]));
        else
            continue;
        append(buffer, size, buffer[0] ? " " : "");
        append(buffer, size, item);
    }
}

} // namespace

void ritornel::addNamedMessages(t_classid c)
{
    for (const controls::Control &control : controls::kControls) FLEXT_CADDMETHOD_(c, 0, control.name, setByName);
    FLEXT_CADDMETHOD_(c, 0, "print", printSettings);
    FLEXT_CADDMETHOD_(c, 0, "console", setConsole);
    FLEXT_CADDMETHOD_(c, 0, "report", report);
}

void ritornel::complain(const char *format, ...)
{
    if (quiet_) return;
    char text[MAXPDSTRING];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    pd_error(thisHdr(), "%s: %s", consoleName(), text);
}

bool ritornel::CbMethodHandler(int inlet, const t_symbol *s, int argc, const t_atom *argv)
{
    static const t_symbol *const enable = MakeSymbol("enable");
    if (inlet == 0 && s == enable && !isOnOrOff(argc, argv)) {
        char got[160];
        writeMessage(s, argc, argv, got, sizeof got);
        complain("enable takes 0 (off) or 1 (on), as in [enable 0(, not %s; nothing changed", got);
        return true;
    }
    return flext_dsp::CbMethodHandler(inlet, s, argc, argv);
}

// Only the left inlet gets here: Pd's own float inlets answer what reaches
// the others.
bool ritornel::CbMethodResort(int, const t_symbol *s, int argc, const t_atom *argv)
{
    char got[160];
    writeMessage(s, argc, argv, got, sizeof got);
    char names[320];
    listSettingNames(names, sizeof names);
    complain("%s is not a message it takes: it takes %s (each with one number, a shape also by its name), "
             "print, and enable 0 or 1; nothing changed", got, names);
    return true;
}

void ritornel::setConsole(int argc, t_atom *argv)
{
    if (argc == 1 && IsSymbol(argv[0])) {
        quiet_ = std::strcmp(GetString(argv[0]), "off") == 0;
        if (!quiet_) consoleName_ = GetSymbol(argv[0]);
        return;
    }
    char got[160];
    writeMessage(MakeSymbol("console"), argc, argv, got, sizeof got);
    complain("console takes a name for its console lines, or off, not %s; nothing changed", got);
}

void ritornel::report(int argc, t_atom *argv)
{
    char words[MAXPDSTRING];
    writeWords(argc, argv, words, sizeof words);
    complain("%s", words);
}

// One line, the settings comma-separated as a message box takes them, then
// whatever followed "print" (the abstractions add their mix).
void ritornel::printSettings(int argc, t_atom *argv)
{
    const RepeatEngine::State &engine = engine_.state();
    char line[640] = "";
    char item[64];
    for (const controls::Control &control : controls::kControls) {
        if (!control.reading) continue;
        writeSetting(control, control.reading(engine), item, sizeof item);
        append(line, sizeof line, line[0] ? ", " : "");
        append(line, sizeof line, item);
    }
    char words[MAXPDSTRING];
    writeWords(argc, argv, words, sizeof words);
    if (words[0]) {
        append(line, sizeof line, ", ");
        append(line, sizeof line, words);
    }
    if (!quiet_) post("%s: %s", consoleName(), line);
}

void ritornel::setByName(const t_symbol *name, int argc, const t_atom *argv)
{
    const controls::Control *control = controls::named(flext::GetString(name));
    if (!control) return;  // only the table's names are bound
    RepeatEngine &engine = engine_;
    if (argc == 1 && IsFloat(argv[0])) {
        (engine.*control->handler)(control->toHandler(GetFloat(argv[0])));
        return;
    }
    char example[32], got[160];
    writeFactory(*control, example, sizeof example);
    writeMessage(name, argc, argv, got, sizeof got);
    if (control->kind == controls::Kind::shape) {
        const int32_t shape = shapeFromWords(argc, argv);
        if (shape >= 0) {
            (engine.*control->handler)(static_cast<float>(shape));
            return;
        }
        char names[160];
        listShapeNames(names, sizeof names);
        complain("%s takes a shape number 0 to %d or a name (%s), as in [%s %s(, not %s; nothing changed",
                 control->name, controls::kShapeCount - 1, names, control->name, example, got);
        return;
    }
    complain("%s takes one number, as in [%s %s(, not %s; nothing changed", control->name, control->name,
             example, got);
}
