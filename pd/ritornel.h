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
    FLEXT_HEADER_S(ritornel, flext_dsp, setUpClass)

public:
    ritornel(int argc, t_atom *argv);

    // the engine behind the box, for the tests that drive it directly
    RepeatEngine &engine() { return engine_; }

    virtual void m_help();
    // flext's per-block callback itself, not the m_signal it calls by
    // default: one virtual call less per block, which block size 1 feels
    // (defaults, block 1: 59.9 instead of 72.0 instructions per sample).
    virtual void CbSignal();

    // "divisor 8", "bpm 96", "take-shape random" ... at the left inlet
    void setByName(const t_symbol *name, int argc, const t_atom *argv);
    // "print": the current settings, as they would be typed, in one line
    void printSettings(int argc, t_atom *argv);

    // A float at the float inlet of the table's row Row.
    template <int Row>
    static bool setAtInlet(flext_base *object, float &f);

private:
    // The methods are the class's, bound once when the class is set up: an
    // object holds no table of its own.
    static void setUpClass(t_classid c);
    template <int Row>
    static void bindInlets(t_classid c);
    static void addNamedMessages(t_classid c);

    __attribute__((noinline, cold)) void firstBlock();

    RepeatEngine engine_;

    FLEXT_CALLBACK(m_help)
    FLEXT_CALLBACK_A(setByName)
    FLEXT_CALLBACK_V(printSettings)
};

#endif
