#ifndef RITORNEL_PDHARNESS_H
#define RITORNEL_PDHARNESS_H

// Drives real Pd from inside a loaded external: patches are built from patch
// text through Pd's own object maker, DSP runs through Pd's scheduler tick,
// arrays and console lines are read back.
#include "ritornel.h"

#include <string>
#include <vector>

struct _glist;

namespace pdtest {

// A top-level patch made from the lines of a .pd file (without its "#N canvas"
// header); it is freed with everything in it when the Patch goes.
class Patch {
public:
    explicit Patch(const std::string &lines);
    ~Patch();
    Patch(const Patch &) = delete;
    Patch &operator=(const Patch &) = delete;

    t_object *object(int index) const;        // box number, as in "#X connect"
    RepeatEngine *effect(int index) const;    // the engine behind a ritornel~ box
    _glist *canvas() const { return canvas_; }

private:
    _glist *canvas_;
};

t_object *objectIn(_glist *canvas, int index);
RepeatEngine *effectOf(t_object *box);
ritornel *objectOf(t_object *box);  // the flext object of a ritornel~ box
_glist *subpatchOf(t_object *box);

void sendFloat(const char *receiver, float value);
void sendBang(const char *receiver);
void sendMessage(const char *receiver, const char *selector, const std::vector<t_atom> &args);
void sendTo(t_object *box, const char *selector, const std::vector<t_atom> &args);
t_atom floatAtom(float value);
t_atom symbolAtom(const char *name);

void dspOn();
void dspOff();
void tick(int count = 1);        // one scheduler tick: 64 samples at the top level
void runSamples(int samples);    // whole ticks covering at least this many samples

std::vector<float> arrayData(const char *name);
void setArrayData(const char *name, const std::vector<float> &data);  // as much as fits

// the host's sample rate, for the DSP runs from the next "dsp 1" on
void setHostRate(int rate);

// Collects the lines Pd posts to its console while it lives.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines() const;

private:
    void *previous_;
};

} // namespace pdtest

#endif
