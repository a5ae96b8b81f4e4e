// Registration, the console lines, the inlets and outlet and their handlers.
#include "ritornel.h"
#include "Export.h"

#include "Controls.h"

#include <cstdio>

#include <cmath>
#include <cstdint>
#include <type_traits>

// the engine's samples are Pd's
static_assert(std::is_same<t_sample, float>::value, "Pd built with single-precision samples");

// The one symbol the binary exports; everything else is hidden.
extern "C" RITORNEL_EXPORT void ritornel_tilde_setup();

FLEXT_NEW_DSP_V("ritornel~", ritornel)

// The flext block's start is kept in the word just before the object.
void *ritornel::operator new(size_t bytes)
{
    const uintptr_t align = alignof(ritornel);
    char *block = static_cast<char *>(flext_dsp::operator new(bytes + sizeof(void *) + align - 1));
    const uintptr_t first = reinterpret_cast<uintptr_t>(block) + sizeof(void *);
    void **object = reinterpret_cast<void **>((first + align - 1) & ~(align - 1));
    object[-1] = block;
    return object;
}

void ritornel::operator delete(void *object)
{
    if (object) flext_dsp::operator delete(static_cast<void **>(object)[-1]);
}

// Each float inlet reaches its row's handler, and so does "ftK" at the left
// inlet: this flext hands the float inlets to the object under selectors of
// its own, and the left inlet's "ft1" to "ft9" are bound here to do the same.
template <int Row>
bool ritornel::setAtInlet(flext_base *object, float &f)
{
    RepeatEngine &engine = *static_cast<ritornel *>(object);
    (engine.*controls::kControls[Row].handler)(f);
    return true;
}

template <int Row>
void ritornel::bindInlets()
{
    const int inlet = controls::kControls[Row].inlet - 1;  // flext counts the signal inlet as 0
    if (inlet > 0) {
        char selector[8];
        std::snprintf(selector, sizeof selector, "ft%d", inlet);
        AddMethod(inlet, setAtInlet<Row>);
        AddMethod(0, selector, setAtInlet<Row>);
    }
    bindInlets<Row + 1>();
}

template <>
void ritornel::bindInlets<controls::kControlCount>() {}

ritornel::ritornel(int, t_atom *)
{
    post("ritornel~ " RITORNEL_VERSION ": repeats slices of each take of its input, in tempo");

    sampleRate = std::trunc(Samplerate());

    AddInSignal(1);
    AddInFloat(controls::kInletCount);
    AddOutSignal(1);

    bindInlets<0>();
    FLEXT_ADDMETHOD_(0, "help", m_help);
    addNamedMessages();

    post("ritornel~: right-click > Help for its help; [print( posts its settings by name (divisor 8, bpm 96 ...)");
}

void ritornel::m_help() {}

// flext keeps the signal vectors in one array, the inlets' first: with one
// signal inlet the outlet's vector follows its vector.
void ritornel::CbSignal()
{
    t_sample *const *vectors = InSig();
    doTheProcess(vectors, vectors + 1, Blocksize());
}

float ritornel::hostSampleRate() const { return Samplerate(); }
