/*
 * Drives Pure Data inside the test process. A Patch is built from patch text and owns its canvas;
 * boxes are then reached by number, and receivers and arrays by name. Sound is computed only as
 * tests advance the scheduler with tick or runSamples after dspOn. Failed lookups throw
 * std::runtime_error, so a mistake in a patch ends the test with a message.
 */
#include "PdHarness.h"
#include "PdInternals.h"


#include <stdexcept>

namespace pdtest {

namespace {

// Shared by all captures, because Pd's print hook is a plain function without a context pointer.
// Starting a capture clears it.
std::string capturedText;

void captureLine(const char *s) { capturedText += s; }

t_pd *receiverOf(const char *name)
{
    // gensym creates a symbol it does not know, so a wrong name shows only as a symbol with
    // nothing bound to it.
    t_pd *target = gensym(name)->s_thing;
    if (!target) throw std::runtime_error(std::string("no receiver named ") + name);
    return target;
}

} // namespace

Patch::Patch(const std::string &lines) : canvas_(nullptr)
{
    const std::string text = "#N canvas 0 50 600 400 12;\n" + lines;
    t_binbuf *b = binbuf_new();
    binbuf_text(b, text.c_str(), text.size());
    // as Pd does when it reads a file: "#N" makes canvases while it evaluates
    t_symbol *arrays = gensym("#A");
    // These bindings are global to Pd, so they are saved here and put back once the text is
    // evaluated.
    t_pd *boundArrays = arrays->s_thing, *boundN = s__N.s_thing;
    arrays->s_thing = nullptr;
    s__N.s_thing = &pd_canvasmaker;
    glob_setfilename(nullptr, gensym("test.pd"), gensym("."));
    canvas_setargs(0, nullptr);
    binbuf_eval(b, nullptr, 0, nullptr);
    glob_setfilename(nullptr, &s_, &s_);
    arrays->s_thing = boundArrays;
    s__N.s_thing = boundN;
    binbuf_free(b);
    // The text does not pop its own canvas, so "#X" is still bound to the new one and gives its
    // address.
    canvas_ = reinterpret_cast<_glist *>(s__X.s_thing);
    // finish loading as Pd does for a file: pop the canvas, invisible
    pd_vmess(&canvas_->gl_pd, gensym("pop"), const_cast<char *>("i"), 0);
    // Comes last, so that loadbang objects fire into a complete patch.
    canvas_loadbang(canvas_);
}

Patch::~Patch() { pd_free(&canvas_->gl_pd); }

t_object *Patch::object(int index) const { return objectIn(canvas_, index); }

RepeatEngine *Patch::effect(int index) const { return effectOf(object(index)); }

// Boxes count from 0 in the order of the canvas's list, as in Pd's connect lines. The result is
// null if the entry is not a patchable object.
t_object *objectIn(_glist *canvas, int index)
{
    t_gobj *g = canvas->gl_list;
    for (int i = 0; g && i < index; ++i) g = g->g_next;
    if (!g) throw std::runtime_error("no box with that number");
    return pd_checkobject(&g->g_pd);
}

RepeatEngine *effectOf(t_object *box) { return &objectOf(box)->engine(); }

ritornel *objectOf(t_object *box)
{
    // The name is checked first because the cast below would accept any box and read foreign
    // memory as a flext header.
    if (!box || std::string(class_getname(pd_class(&box->te_pd))) != "ritornel~")
        throw std::runtime_error("box is not a ritornel~");
    return static_cast<ritornel *>(reinterpret_cast<flext_hdr *>(box)->data);
}

_glist *subpatchOf(t_object *box)
{
    if (pd_class(&box->te_pd) != canvas_class) throw std::runtime_error("box is not a subpatch");
    // A canvas structure begins with its box, so both share one address.
    return reinterpret_cast<_glist *>(box);
}

void sendFloat(const char *receiver, float value) { pd_float(receiverOf(receiver), value); }

void sendBang(const char *receiver) { pd_bang(receiverOf(receiver)); }

void sendMessage(const char *receiver, const char *selector, const std::vector<t_atom> &args)
{
    pd_typedmess(receiverOf(receiver), gensym(selector), static_cast<int>(args.size()),
                 const_cast<t_atom *>(args.data()));
}

void sendTo(t_object *box, const char *selector, const std::vector<t_atom> &args)
{
    pd_typedmess(&box->te_pd, gensym(selector), static_cast<int>(args.size()), const_cast<t_atom *>(args.data()));
}

t_atom floatAtom(float value)
{
    t_atom a;
    SETFLOAT(&a, value);
    return a;
}

t_atom symbolAtom(const char *name)
{
    t_atom a;
    SETSYMBOL(&a, gensym(name));
    return a;
}

void dspOn() { sendMessage("pd", "dsp", {floatAtom(1)}); }

void dspOff() { sendMessage("pd", "dsp", {floatAtom(0)}); }

void tick(int count)
{
    for (int i = 0; i < count; ++i) sched_tick();
}

// Rounds up to whole blocks: with blocks of 64, 100 samples take 2 ticks and run 128.
void runSamples(int samples) { tick((samples + DEFDACBLKSIZE - 1) / DEFDACBLKSIZE); }

namespace {

// The words stay Pd's own and may move when the array is resized, so callers use them at once.
t_word *arrayWords(const char *name, int &size)
{
    t_garray *array = reinterpret_cast<t_garray *>(pd_findbyclass(gensym(name), garray_class));
    if (!array) throw std::runtime_error(std::string("no array named ") + name);
    t_word *words = nullptr;
    if (!garray_getfloatwords(array, &size, &words)) throw std::runtime_error("array is not of floats");
    return words;
}

} // namespace

void setArrayData(const char *name, const std::vector<float> &data)
{
    int size = 0;
    t_word *words = arrayWords(name, size);
    // Stops at the shorter of the two; the array keeps its size and any points beyond the data.
    for (int i = 0; i < size && i < static_cast<int>(data.size()); ++i) words[i].w_float = data[static_cast<size_t>(i)];
}

void setHostRate(int rate)
{
    t_audiosettings settings;
    sys_get_audio_settings(&settings);
    settings.a_srate = rate;
    sys_set_audio_settings(&settings);
    // Pd 0.55 without audio devices (-nosound) keeps running at the rate it
    // has and takes a new one only from here; Pd 0.53 takes the settings'
    // at the next "dsp 1", which is this same rate
    sys_setchsr(sys_get_inchannels(), sys_get_outchannels(), rate);
}

std::vector<float> arrayData(const char *name)
{
    int size = 0;
    const t_word *words = arrayWords(name, size);
    std::vector<float> data(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) data[static_cast<size_t>(i)] = words[i].w_float;
    return data;
}

ConsoleCapture::ConsoleCapture() : previous_(reinterpret_cast<void *>(STUFF->st_printhook))
{
    capturedText.clear();
    STUFF->st_printhook = captureLine;
}

// Puts back the hook found at construction, so nested captures must end in reverse order.
ConsoleCapture::~ConsoleCapture() { STUFF->st_printhook = reinterpret_cast<t_printhook>(previous_); }

// Pd may print a line in several pieces, so lines are cut from the joined text. A final newline
// adds no empty line, and an unfinished last line is kept.
std::vector<std::string> ConsoleCapture::lines() const
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < capturedText.size()) {
        const size_t end = capturedText.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(capturedText.substr(start));
            break;
        }
        result.push_back(capturedText.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace pdtest
