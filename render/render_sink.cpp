// [render_sink~ CHANNELS BYTES]: the renderer's end of the chain. It appends
// its CHANNELS signal inlets, interleaved, to the file named by "open NAME"
// (beside the patch), as little-endian samples of BYTES bytes: 4 is the
// 32-bit float each sample is, bit for bit; 2 and 3 are integers rounded to
// the nearest step and clipped to the format's range. "close" closes it.
//
// It writes from the DSP routine itself, so Pd can never run ahead of the
// disk: off-line, nothing is lost however fast Pd renders. [writesf~] hands
// its samples to a disk thread through a ring whose free room it misjudges,
// and drops whole rings when that thread falls behind; [tabwrite~] zeroes
// tiny samples. Any write error is posted once, as a Pd error, and ends the
// writing.
#include <m_pd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

t_class *sinkClass;
constexpr std::size_t fileBuffer = 1 << 20;  // a write to disk every megabyte

struct Sink {
    t_object object;
    t_float mainInlet;
    t_canvas *canvas;
    int channels;
    int bytes;
    std::FILE *file;
    t_symbol *name;
    t_sample **inputs;      // one vector per channel
    unsigned char *frames;  // one block, encoded
    std::size_t framesSize;
};

void putLittleEndian(unsigned char *out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t encoded(t_sample sample, int bytes)
{
    if (bytes == 4) {
        float value = sample;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    const double top = bytes == 2 ? 32768.0 : 8388608.0;
    double step = std::floor(static_cast<double>(sample) * top + 0.5);
    if (std::isnan(step)) step = 0;
    if (step < -top) step = -top;
    if (step > top - 1) step = top - 1;
    return static_cast<uint32_t>(static_cast<int32_t>(step));
}

void stopWriting(Sink *x, int error)
{
    pd_error(x, "render_sink~: cannot write %s: %s", x->name->s_name, std::strerror(error));
    std::fclose(x->file);
    x->file = nullptr;
}

t_int *perform(t_int *w)
{
    Sink *x = reinterpret_cast<Sink *>(w[1]);
    const int n = static_cast<int>(w[2]);
    if (!x->file) return w + 3;
    unsigned char *out = x->frames;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < x->channels; ++c, out += x->bytes)
            putLittleEndian(out, encoded(x->inputs[c][i], x->bytes), x->bytes);
    const std::size_t size = static_cast<std::size_t>(n) * x->channels * x->bytes;
    if (std::fwrite(x->frames, 1, size, x->file) != size) stopWriting(x, errno);
    return w + 3;
}

void dsp(Sink *x, t_signal **sp)
{
    for (int c = 0; c < x->channels; ++c) x->inputs[c] = sp[c]->s_vec;
    const std::size_t size = static_cast<std::size_t>(sp[0]->s_n) * x->channels * x->bytes;
    x->frames = static_cast<unsigned char *>(resizebytes(x->frames, x->framesSize, size));
    x->framesSize = size;
    dsp_add(perform, 2, x, static_cast<t_int>(sp[0]->s_n));
}

void closeFile(Sink *x)
{
    if (!x->file) return;
    std::FILE *file = x->file;
    x->file = nullptr;
    if (std::fclose(file) != 0)
        pd_error(x, "render_sink~: cannot write %s: %s", x->name->s_name, std::strerror(errno));
}

void openFile(Sink *x, t_symbol *name)
{
    closeFile(x);
    char path[MAXPDSTRING];
    canvas_makefilename(x->canvas, name->s_name, path, MAXPDSTRING);
    x->name = name;
    x->file = std::fopen(path, "ab");
    if (!x->file) {
        pd_error(x, "render_sink~: cannot open %s: %s", name->s_name, std::strerror(errno));
        return;
    }
    std::setvbuf(x->file, nullptr, _IOFBF, fileBuffer);
}

void *create(t_floatarg channels, t_floatarg bytes)
{
    Sink *x = reinterpret_cast<Sink *>(pd_new(sinkClass));
    x->channels = channels < 1 ? 1 : static_cast<int>(channels);
    x->bytes = bytes == 2 || bytes == 3 ? static_cast<int>(bytes) : 4;
    x->canvas = canvas_getcurrent();
    x->file = nullptr;
    x->name = &s_;
    x->inputs = static_cast<t_sample **>(getbytes(x->channels * sizeof(t_sample *)));
    x->frames = nullptr;
    x->framesSize = 0;
    for (int c = 1; c < x->channels; ++c) inlet_new(&x->object, &x->object.ob_pd, &s_signal, &s_signal);
    return x;
}

void destroy(Sink *x)
{
    closeFile(x);
    freebytes(x->inputs, x->channels * sizeof(t_sample *));
    if (x->frames) freebytes(x->frames, x->framesSize);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void render_sink_tilde_setup()
{
    // Pd calls the creation method with its two float arguments, whatever t_newmethod says
    sinkClass = class_new(gensym("render_sink~"), reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)()>(create)),
                          reinterpret_cast<t_method>(destroy), sizeof(Sink), CLASS_DEFAULT, A_DEFFLOAT,
                          A_DEFFLOAT, A_NULL);
    CLASS_MAINSIGNALIN(sinkClass, Sink, mainInlet);
    class_addmethod(sinkClass, reinterpret_cast<t_method>(dsp), gensym("dsp"), A_CANT, A_NULL);
    class_addmethod(sinkClass, reinterpret_cast<t_method>(openFile), gensym("open"), A_SYMBOL, A_NULL);
    class_addmethod(sinkClass, reinterpret_cast<t_method>(closeFile), gensym("close"), A_NULL);
}
