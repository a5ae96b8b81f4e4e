#ifndef RITORNEL_H
#define RITORNEL_H

// flext in its inline, single-threaded form: the build defines PD and
// FLEXT_INLINE and never FLEXT_THREADS. Its map code trips a false
// array-bounds warning of this compiler; it is silenced for flext alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <flext.h>
#pragma GCC diagnostic pop

#include "RepeatEngine.h"

// One "ritornel~" box: Pd's inlets and outlet around the repeat engine it holds.
class ritornel : public flext_dsp {
    FLEXT_HEADER(ritornel, flext_dsp)

public:
    ritornel(int argc, t_atom *argv);

    // the engine behind the box, for the tests and the benchmark that drive it
    RepeatEngine &engine() { return engine_; }

    virtual void m_help();
    // flext's per-block callback itself, not the m_signal it calls by
    // default: one virtual call less per block, which block size 1 feels.
    virtual void CbSignal();

    // "divisor 8", "bpm 96", "take-shape random" ... at the left inlet
    void setByName(const t_symbol *name, int argc, const t_atom *argv);

private:
    __attribute__((noinline, cold)) void firstBlock();
    void addNamedMessages();
    void setDivisor(float f) { engine_.setDivisor(f); }
    void setBuffer(float f) { engine_.setBuffer(f); }
    void setTempo(float f) { engine_.setTempo(f); }
    void setDivisorLFOrate(float f) { engine_.setDivisorLFOrate(f); }
    void setDivisorLFOdepth(float f) { engine_.setDivisorLFOdepth(f); }
    void setDivisorLFOshape(float f) { engine_.setDivisorLFOshape(f); }
    void setBufferLFOrate(float f) { engine_.setBufferLFOrate(f); }
    void setBufferLFOdepth(float f) { engine_.setBufferLFOdepth(f); }
    void setBufferLFOshape(float f) { engine_.setBufferLFOshape(f); }

    RepeatEngine engine_;

    FLEXT_CALLBACK(m_help)
    FLEXT_CALLBACK_A(setByName)
    FLEXT_CALLBACK_F(setDivisor)
    FLEXT_CALLBACK_F(setBuffer)
    FLEXT_CALLBACK_F(setTempo)
    FLEXT_CALLBACK_F(setDivisorLFOrate)
    FLEXT_CALLBACK_F(setDivisorLFOdepth)
    FLEXT_CALLBACK_F(setDivisorLFOshape)
    FLEXT_CALLBACK_F(setBufferLFOrate)
    FLEXT_CALLBACK_F(setBufferLFOdepth)
    FLEXT_CALLBACK_F(setBufferLFOshape)
};

#endif
