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
    // At each start of Pd's audio: the repeat buffer fitted to Pd's rate.
    virtual bool CbDsp();
    // flext's per-block callback itself, not the m_signal it calls by
    // default: one virtual call less per block, which block size 1 feels
    // (defaults, block 1: 59.9 instead of 72.0 instructions per sample).
    virtual void CbSignal();

    // "divisor 8", "bpm 96", "take-shape random" ... at the left inlet
    void setByName(const t_symbol *name, int argc, const t_atom *argv);
    // "print": the current settings, as they would be typed, in one line
    void printSettings(int argc, t_atom *argv);
    // "console NAME": the name its console lines begin with (an abstraction
    // gives its own); "console off": it posts nothing, for a second channel
    // that gets the messages its first one answers.
    void setConsole(int argc, t_atom *argv);
    // "report WORDS": one error line of WORDS under that name, for an
    // abstraction that finds a message wrong
    void report(int argc, t_atom *argv);

    // Every message is checked here first: "enable" takes 0 or 1 alone.
    virtual bool CbMethodHandler(int inlet, const t_symbol *s, int argc, const t_atom *argv);
    // A message nothing is bound to: one error line in the object's words.
    virtual bool CbMethodResort(int inlet, const t_symbol *s, int argc, const t_atom *argv);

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

    __attribute__((noinline, cold)) void silence();
    // One error line "NAME: ..." unless the box keeps quiet.
    void complain(const char *format, ...) __attribute__((format(printf, 2, 3)));
    const char *consoleName() const { return consoleName_->s_name; }

    RepeatEngine engine_;
    const t_symbol *consoleName_;
    bool quiet_;

    FLEXT_CALLBACK(m_help)
    FLEXT_CALLBACK_A(setByName)
    FLEXT_CALLBACK_V(printSettings)
    FLEXT_CALLBACK_V(setConsole)
    FLEXT_CALLBACK_V(report)
};

#endif
