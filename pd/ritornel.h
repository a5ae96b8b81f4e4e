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

// One "ritornel~" box: the repeat engine with Pd's inlets and outlet.
class ritornel : public flext_dsp, public RepeatEngine {
    FLEXT_HEADER(ritornel, flext_dsp)

public:
    ritornel(int argc, t_atom *argv);

    // flext's allocator keeps its size word in front of the blocks it hands
    // out, so on a 32-bit processor they are only 4-byte aligned, and the
    // engine holds doubles: the object is placed inside a flext block at its
    // own alignment.
    static void *operator new(size_t bytes);
    static void operator delete(void *object);

    virtual void m_help();
    // flext's per-block callback itself, not the m_signal it calls by
    // default: one virtual call less per block, which block size 1 feels.
    virtual void CbSignal();

    // "divisor 8", "bpm 96", "take-shape random" ... at the left inlet
    void setByName(const t_symbol *name, int argc, const t_atom *argv);
    // "print": the current settings, as they would be typed, in one line
    void printSettings(int argc, t_atom *argv);

    // A float at the float inlet of the table's row Row.
    template <int Row>
    static bool setAtInlet(flext_base *object, float &f);

protected:
    // Pd's rate at the first processed block
    virtual float hostSampleRate() const;

private:
    template <int Row>
    void bindInlets();
    void addNamedMessages();

    FLEXT_CALLBACK(m_help)
    FLEXT_CALLBACK_A(setByName)
    FLEXT_CALLBACK_V(printSettings)
};

#endif
