// The repeat engine as an LV2 plugin, mono and stereo: the nine settings as
// control ports in a musician's units, the tempo also from the host's
// transport, and an equal-power dry/wet mix.
#include "DryWet.h"
#include "PluginPorts.h"

#include "RandomSequence.h"
#include "RepeatEngine.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

// One channel: an engine with a random sequence of its own, seeded as the
// Pd object seeds the C library's, so that no other plugin or thread
// changes what its random shapes play.
struct ChannelParts {
    RandomSequence random;
    RepeatEngine engine;  // built after `random`, which it seeds
    const float *in;
    float *out;

    ChannelParts() : random(), engine(&random), in(nullptr), out(nullptr) {}
};

// The URIDs of the transport's tempo, when the host maps them.
struct TimeUrids {
    bool known;
    LV2_URID atomBlank, atomObject, atomFloat, atomDouble, atomInt, atomLong, timePosition, timeBeatsPerMinute;
};

class Plugin {
public:
    static const int maxChannels = 2;

    Plugin(bool followsTransport, double rate, const LV2_Feature *const *features);
    ~Plugin();
    // the channels, each with its repeat buffer; false when memory is short
    bool build(int channels, double rate);

    void connect(uint32_t port, void *data);
    void activate();
    void run(uint32_t frames);

private:
    void applySettings(bool first);
    float tempoIn(const LV2_Atom_Event *ev) const;
    void process(uint32_t from, uint32_t to);
    void applyTempo(float bpm);

    const uint32_t firstAudio;
    int channelCount;
    ChannelParts *channels[maxChannels];
    const float *controls[port::controlCount];
    float applied[port::controlCount];  // the values the engines last took
    const LV2_Atom_Sequence *events;
    TimeUrids urids;
    float hostBpm;  // NaN until the host's transport sends a tempo
    bool ran;       // since the last activation
    DryWet mix;
};

void mapTimeUrids(TimeUrids &u, const LV2_Feature *const *features)
{
    u = TimeUrids();
    const LV2_URID_Map *map = nullptr;
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map *>(features[i]->data);
    if (!map) return;  // without it the bpm port alone sets the tempo
    u.atomBlank = map->map(map->handle, LV2_ATOM__Blank);
    u.atomObject = map->map(map->handle, LV2_ATOM__Object);
    u.atomFloat = map->map(map->handle, LV2_ATOM__Float);
    u.atomDouble = map->map(map->handle, LV2_ATOM__Double);
    u.atomInt = map->map(map->handle, LV2_ATOM__Int);
    u.atomLong = map->map(map->handle, LV2_ATOM__Long);
    u.timePosition = map->map(map->handle, LV2_TIME__Position);
    u.timeBeatsPerMinute = map->map(map->handle, LV2_TIME__beatsPerMinute);
    u.known = true;
}

Plugin::Plugin(bool followsTransport, double rate, const LV2_Feature *const *features)
    : firstAudio(port::firstAudio(followsTransport)), channelCount(0), channels(), controls(), applied(),
      events(nullptr), urids(), hostBpm(NAN), ran(false), mix(static_cast<float>(rate))
{
    if (followsTransport) mapTimeUrids(urids, features);
    // the engines start at these: a port left at its default calls no handler
    for (uint32_t p = 0; p < port::controlCount; ++p) applied[p] = port::controls[p].defaultValue;
}

bool Plugin::build(int channelsWanted, double rate)
{
    try {
        for (int c = 0; c < channelsWanted; ++c) {
            channels[c] = new ChannelParts;
            ++channelCount;
            // the repeat buffer is made here, never in run()
            channels[c]->engine.createAudioBuffers(static_cast<float>(rate));
            if (!channels[c]->engine.state().audioBuffer) return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

Plugin::~Plugin()
{
    for (int c = 0; c < channelCount; ++c) delete channels[c];
}

void Plugin::connect(uint32_t index, void *data)
{
    if (index < port::controlCount) {
        controls[index] = static_cast<const float *>(data);
    } else if (index < firstAudio) {
        events = static_cast<const LV2_Atom_Sequence *>(data);
    } else {
        // inputs, then outputs
        const uint32_t k = index - firstAudio, n = static_cast<uint32_t>(channelCount);
        if (k < n) channels[k]->in = static_cast<const float *>(data);
        else if (k < 2 * n) channels[k - n]->out = static_cast<float *>(data);
    }
}

// A host that restarts the plugin after it ran gets a new first take, as from
// a new Pd object; settings and the buffer stay. The first activation finds
// the engines as they were built.
void Plugin::activate()
{
    if (ran)
        for (int c = 0; c < channelCount; ++c) channels[c]->engine.suspend();
    ran = false;
    mix.jumpTo(applied[port::mix]);
}

// A changed port reaches its handler once, like a Pd message between blocks.
// A mix moved while the plugin runs glides; the first run takes it at once.
void Plugin::applySettings(bool first)
{
    for (uint32_t p = 0; p < port::controlCount; ++p) {
        if (!controls[p]) continue;
        const float v = *controls[p];
        if (std::memcmp(&v, &applied[p], sizeof v) == 0) continue;
        applied[p] = v;
        if (p == port::mix) {
            if (first) mix.jumpTo(v);
            else mix.glideTo(v);
        } else if (p == port::bpm) {
            if (std::isnan(hostBpm)) applyTempo(v);
        } else {
            for (int c = 0; c < channelCount; ++c) port::controls[p].handler(channels[c]->engine, v);
        }
    }
}

void Plugin::applyTempo(float bpm)
{
    for (int c = 0; c < channelCount; ++c) port::setBpm(channels[c]->engine, bpm);
}

// The tempo a transport event carries, or NaN when it carries none.
float Plugin::tempoIn(const LV2_Atom_Event *ev) const
{
    const LV2_Atom_Object *obj = reinterpret_cast<const LV2_Atom_Object *>(&ev->body);
    if (obj->atom.type != urids.atomObject && obj->atom.type != urids.atomBlank) return NAN;
    if (obj->body.otype != urids.timePosition) return NAN;
    const LV2_Atom *bpm = nullptr;
    lv2_atom_object_get(obj, urids.timeBeatsPerMinute, &bpm, 0);
    if (!bpm) return NAN;
    if (bpm->type == urids.atomFloat) return reinterpret_cast<const LV2_Atom_Float *>(bpm)->body;
    if (bpm->type == urids.atomDouble) return static_cast<float>(reinterpret_cast<const LV2_Atom_Double *>(bpm)->body);
    if (bpm->type == urids.atomInt) return static_cast<float>(reinterpret_cast<const LV2_Atom_Int *>(bpm)->body);
    if (bpm->type == urids.atomLong) return static_cast<float>(reinterpret_cast<const LV2_Atom_Long *>(bpm)->body);
    return NAN;
}

void Plugin::process(uint32_t from, uint32_t to)
{
    if (to <= from) return;
    for (int c = 0; c < channelCount; ++c) {
        ChannelParts &ch = *channels[c];
        if (!ch.in || !ch.out) continue;
        mix.apply(ch.engine, ch.in + from, ch.out + from, to - from);
    }
    mix.advance(to - from);
}

// The block is cut where the transport's tempo changes: the engines take
// the new tempo between two parts, as between two Pd blocks.
void Plugin::run(uint32_t frames)
{
    applySettings(!ran);
    ran = true;
    uint32_t done = 0;
    if (events && urids.known) {
        LV2_ATOM_SEQUENCE_FOREACH(events, ev)
        {
            const float bpm = tempoIn(ev);
            if (std::isnan(bpm)) continue;
            uint32_t at = ev->time.frames < 0 ? 0 : static_cast<uint32_t>(ev->time.frames);
            if (at > frames) at = frames;
            process(done, at);
            done = at > done ? at : done;
            hostBpm = bpm;
            applyTempo(bpm);
        }
    }
    process(done, frames);
}

LV2_Handle instantiate(int channels, bool followsTransport, double rate, const LV2_Feature *const *features)
{
    Plugin *p = new (std::nothrow) Plugin(followsTransport, rate, features);
    if (p && !p->build(channels, rate)) {
        delete p;  // the host reports a plugin it cannot instantiate
        p = nullptr;
    }
    return p;
}

template <int channels, bool followsTransport>
LV2_Handle instantiateThis(const LV2_Descriptor *, double rate, const char *, const LV2_Feature *const *features)
{
    return instantiate(channels, followsTransport, rate, features);
}

void connectPort(LV2_Handle h, uint32_t port, void *data) { static_cast<Plugin *>(h)->connect(port, data); }
void activate(LV2_Handle h) { static_cast<Plugin *>(h)->activate(); }
void run(LV2_Handle h, uint32_t frames) { static_cast<Plugin *>(h)->run(frames); }
void cleanup(LV2_Handle h) { delete static_cast<Plugin *>(h); }

const LV2_Descriptor kDescriptors[] = {
    {"https://ritornel.invalid/lv2/mono", instantiateThis<1, true>, connectPort, activate, run, nullptr, cleanup,
     nullptr},
    {"https://ritornel.invalid/lv2/stereo", instantiateThis<2, true>, connectPort, activate, run, nullptr, cleanup,
     nullptr},
    {"https://ritornel.invalid/lv2/mono-own-tempo", instantiateThis<1, false>, connectPort, activate, run, nullptr,
     cleanup, nullptr},
    {"https://ritornel.invalid/lv2/stereo-own-tempo", instantiateThis<2, false>, connectPort, activate, run, nullptr,
     cleanup, nullptr},
};
const uint32_t kDescriptorCount = sizeof kDescriptors / sizeof kDescriptors[0];

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index)
{
    return index < kDescriptorCount ? &kDescriptors[index] : nullptr;
}
