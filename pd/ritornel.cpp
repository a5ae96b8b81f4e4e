// Registration, the console lines, the inlets and outlet and their handlers.
#include "ritornel.h"
#include "Export.h"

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

ritornel::ritornel(int, t_atom *)
{
    post("_ ____ritornel~ --_ - __ _____");

    AddInSignal(1);
    AddInFloat(9);
    AddOutSignal(1);

    FLEXT_ADDMETHOD(1, setDivisor);
    FLEXT_ADDMETHOD(2, setBuffer);
    FLEXT_ADDMETHOD(3, setTempo);
    FLEXT_ADDMETHOD(4, setDivisorLFOrate);
    FLEXT_ADDMETHOD(5, setDivisorLFOdepth);
    FLEXT_ADDMETHOD(6, setDivisorLFOshape);
    FLEXT_ADDMETHOD(7, setBufferLFOrate);
    FLEXT_ADDMETHOD(8, setBufferLFOdepth);
    FLEXT_ADDMETHOD(9, setBufferLFOshape);

    // This flext hands the float inlets to the object under selectors of its
    // own, so "ft1" to "ft9" at the left inlet are bound here to reach the
    // same handlers; it also has no help callback of its own.
    FLEXT_ADDMETHOD_F(0, "ft1", setDivisor);
    FLEXT_ADDMETHOD_F(0, "ft2", setBuffer);
    FLEXT_ADDMETHOD_F(0, "ft3", setTempo);
    FLEXT_ADDMETHOD_F(0, "ft4", setDivisorLFOrate);
    FLEXT_ADDMETHOD_F(0, "ft5", setDivisorLFOdepth);
    FLEXT_ADDMETHOD_F(0, "ft6", setDivisorLFOshape);
    FLEXT_ADDMETHOD_F(0, "ft7", setBufferLFOrate);
    FLEXT_ADDMETHOD_F(0, "ft8", setBufferLFOdepth);
    FLEXT_ADDMETHOD_F(0, "ft9", setBufferLFOshape);
    FLEXT_ADDMETHOD_(0, "help", m_help);
    addNamedMessages();

    post("_ ____ ____ _");
}

void ritornel::m_help() {}

// flext keeps the signal vectors in one array, the inlets' first: with one
// signal inlet the outlet's vector follows its vector (a test holds flext to
// it). 57.8 instead of 63.8 instructions per sample at block 1 against OutSig().
void ritornel::CbSignal()
{
    if (!engine_.state().audioBuffer) return firstBlock();
    t_sample *const *vectors = InSig();
    engine_.doTheProcess(vectors[0], vectors[1], Blocksize());
}

// The buffer is made at the first block, for Pd's rate then; without the
// memory the engine plays silence and the next block tries again. Apart, so
// that the blocks after it save no register.
void ritornel::firstBlock()
{
    engine_.createAudioBuffers(Samplerate());
    engine_.doTheProcess(InSig()[0], OutSig()[0], Blocksize());
}
