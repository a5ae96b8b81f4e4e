/*
 * Registers a signal class whose perform routine appends each block to a vector owned by the box,
 * which capturedBy hands out by reference.
 */
#include "Capture.h"

#include <stdexcept>

namespace pdtest {

namespace {

t_class *captureClass = nullptr;

struct Capture {
    // Must stay first, since Pd and the casts here use one pointer for both box and Capture.
    t_object object;
    t_float scalar;  // for the main signal inlet
    // A pointer because pd_new runs no C++ constructors.
    std::vector<float> *samples;
};

void *newCapture()
{
    Capture *x = reinterpret_cast<Capture *>(pd_new(captureClass));
    x->samples = new std::vector<float>;
    return x;
}

void freeCapture(Capture *x) { delete x->samples; }

t_int *performCapture(t_int *w)
{
    Capture *x = reinterpret_cast<Capture *>(w[1]);
    const t_sample *in = reinterpret_cast<t_sample *>(w[2]);
    x->samples->insert(x->samples->end(), in, in + static_cast<int>(w[3]));
    // Steps over the routine's address in w[0] and its three arguments.
    return w + 4;
}

void dspCapture(Capture *x, t_signal **sp) { dsp_add(performCapture, 3, x, sp[0]->s_vec, sp[0]->s_n); }

} // namespace

void setupCapture()
{
    captureClass = class_new(gensym("capture~"), reinterpret_cast<t_newmethod>(newCapture),
                             reinterpret_cast<t_method>(freeCapture), sizeof(Capture), CLASS_DEFAULT, A_NULL);
    CLASS_MAINSIGNALIN(captureClass, Capture, scalar);
    class_addmethod(captureClass, reinterpret_cast<t_method>(dspCapture), gensym("dsp"), A_CANT, A_NULL);
}

std::vector<float> &capturedBy(t_object *box)
{
    // Checked before the cast; the returned reference dies with the box.
    if (!box || pd_class(&box->te_pd) != captureClass) throw std::runtime_error("box is not a capture~");
    return *reinterpret_cast<Capture *>(box)->samples;
}

} // namespace pdtest
