// Registration, the console lines, the inlets and outlet and their handlers.
#include "ritornel.h"
#include "Export.h"

#include "Controls.h"

#include <cstdio>
#include <cstdint>
#include <type_traits>

// the engine's samples are Pd's
static_assert(std::is_same<t_sample, float>::value, "Pd built with single-precision samples");

// The one symbol the binary exports; everything else is hidden.
extern "C" RITORNEL_EXPORT void ritornel_tilde_setup();

FLEXT_NEW_DSP_V("ritornel~", ritornel)

// flext's allocator keeps its size word in front of the blocks it hands out,
// so they are aligned to that word alone (4 bytes on a 32-bit processor).
static_assert(alignof(ritornel) <= sizeof(size_t), "the object fits flext's alignment");

// Each float inlet reaches its row's handler, and so does "ftK" at the left
// inlet: this flext hands the float inlets to the object under selectors of
// its own, and the left inlet's "ft1" to "ft9" are bound here to do the same.
template <int Row>
bool ritornel::setAtInlet(flext_base *object, float &f)
{
    RepeatEngine &engine = static_cast<ritornel *>(object)->engine_;
    (engine.*controls::kControls[Row].handler)(f);
    return true;
}

template <int Row>
void ritornel::bindInlets(t_classid c)
{
    const int inlet = controls::kControls[Row].inlet - 1;  // flext counts the signal inlet as 0
    if (inlet > 0) {
        char selector[8];
        std::snprintf(selector, sizeof selector, "ft%d", inlet);
        AddMethod(c, inlet, setAtInlet<Row>);
        AddMethod(c, 0, selector, setAtInlet<Row>);
    }
    bindInlets<Row + 1>(c);
}

template <>
void ritornel::bindInlets<controls::kControlCount>(t_classid) {}

// This flext has no help callback of its own.
void ritornel::setUpClass(t_classid c)
{
    bindInlets<0>(c);
    FLEXT_CADDMETHOD_(c, 0, "help", m_help);
    addNamedMessages(c);
}

ritornel::ritornel(int, t_atom *) : consoleName_(MakeSymbol("ritornel~")), quiet_(false)
{
    post("ritornel~ " RITORNEL_VERSION ": repeats slices of each take of its input, in tempo");

    AddInSignal(1);
    AddInFloat(controls::kInletCount);
    AddOutSignal(1);

    post("ritornel~: right-click > Help for its help; [print( posts its settings by name (divisor 8, bpm 96 ...)");
}

void ritornel::m_help() {}

// Pd's audio starts, or its graph is rebuilt: a new rate gets a new buffer
// here, never in the audio routine, as Pd's delay lines are re-made.
bool ritornel::CbDsp()
{
    engine_.fitAudioBuffers(Samplerate());
    if (!engine_.state().audioBuffer)
        complain("no memory for its repeat buffer at %g Hz, so it plays silence until Pd's audio starts again",
                 static_cast<double>(Samplerate()));
    return flext_dsp::CbDsp();
}

// flext keeps the signal vectors in one array, the inlets' first: with one
// signal inlet the outlet's vector follows its vector (a test holds flext to
// it). Defaults, block 1: 59.9 instead of 65.9 instructions per sample with OutSig().
void ritornel::CbSignal()
{
    if (!engine_.state().audioBuffer) return silence();
    t_sample *const *vectors = InSig();
    engine_.doTheProcess(vectors[0], vectors[1], Blocksize());
}

// Apart, so that the blocks with a buffer save no register.
void ritornel::silence()
{
    t_sample *out = OutSig()[0];
    for (int i = 0; i < Blocksize(); ++i) out[i] = 0;
}
