/*
 * Finds a plugin through lilv, gives it the features and port buffers it needs, and drives it
 * block by block. The constructor maps URIDs, allocates the buffers, instantiates the plugin,
 * connects its ports and activates it. From then on, control values, audio and events pass through
 * memory that host and plugin share. Control values and transport events are written before a run,
 * which copies audio in and out around the plugin's call and then empties the event buffers. State
 * and presets go through lilv, whose callbacks read and write the same control array.
 */
#include "LilvHost.h"

#include "HeapCount.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lv2test {

// Both feature structs carry this object's address as their handle, so the map has to stay where
// it was built; a copy's features would still point at the first object.
UridMap::UridMap() : map_{this, mapUri}, unmap_{this, unmapUri} {}

// An id is the URI's place in uris_ plus one: the first URI gets 1, the second 2. Zero is never
// handed out, as LV2 reserves it for "no URID".
LV2_URID UridMap::map(const char *uri)
{
    // A URI seen before gets its old id back, so ids can be compared as numbers.
    auto found = ids_.find(uri);
    if (found != ids_.end()) return found->second;
    uris_.push_back(uri);
    const LV2_URID id = static_cast<LV2_URID>(uris_.size());
    ids_[uri] = id;
    return id;
}

// Undoes the plus one of map(): id 3 reads uris_[2]. Zero and ids not yet handed out give null.
const char *UridMap::unmap(LV2_URID id) const { return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr; }

LV2_URID UridMap::mapUri(LV2_URID_Map_Handle handle, const char *uri) { return static_cast<UridMap *>(handle)->map(uri); }

const char *UridMap::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id)
{
    return static_cast<UridMap *>(handle)->unmap(id);
}

// Owns the lilv world. Each Instance keeps a reference to it and a plugin pointer that belongs to
// it, so the World must outlive them.
World::World() : world(lilv_world_new()) { lilv_world_load_all(world); }

World::~World() { lilv_world_free(world); }

const LilvPlugin *World::plugin(const char *uri) const
{
    // The node serves only the lookup and is freed before the throw, so a missing plugin leaks
    // nothing.
    LilvNode *node = lilv_new_uri(world, uri);
    const LilvPlugin *p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    if (!p) throw std::runtime_error(std::string("no plugin ") + uri + " on LV2_PATH");
    return p;
}

namespace {

// Size of each event buffer, atom header included. All events sent before one run() must fit in it
// together.
const size_t kEventBytes = 8192;

// The plugin's worker is never asked for anything here: the host sends no
// state messages while it runs.
LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle, uint32_t, const void *) { return LV2_WORKER_SUCCESS; }

// An input holds a valid sequence without events: its size covers just the 8-byte body header, so
// the first event starts at byte 16. An output instead tells the plugin its room: type 0 and a
// size of 8192 - 8 = 8184 bytes.
void emptySequence(std::vector<uint8_t> &buffer, LV2_URID sequenceType, bool forInput)
{
    LV2_Atom_Sequence *seq = reinterpret_cast<LV2_Atom_Sequence *>(buffer.data());
    seq->atom.type = forInput ? sequenceType : 0;
    seq->atom.size = forInput ? sizeof(LV2_Atom_Sequence_Body) : static_cast<uint32_t>(buffer.size() - sizeof(LV2_Atom));
    seq->body.unit = 0;
    seq->body.pad = 0;
}

} // namespace

// Throws if the plugin is not found, but a plugin that refuses to instantiate only leaves made()
// false; nothing may be run on such an instance.
Instance::Instance(const World &world, const char *uri, double rate, bool inPlace, int maxBlock)
    : world_(world), plugin_(world.plugin(uri)), optionValues_{maxBlock, maxBlock},
      sampleRate_(static_cast<float>(rate)), worker_{nullptr, scheduleWork}, instance_(nullptr), maxBlock_(maxBlock),
      events_(kEventBytes), eventsOut_(kEventBytes), forge_(), hasTransport_(false), inPlace_(inPlace)
{
    const LV2_URID intType = urids_.map(LV2_ATOM__Int), floatType = urids_.map(LV2_ATOM__Float);
    // The entries point at members, not locals, so the plugin can read the values for as long as
    // the instance lives. The entry with key 0 ends the list.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, urids_.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &optionValues_[0]},
        {LV2_OPTIONS_INSTANCE, 0, urids_.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType,
         &optionValues_[1]},
        {LV2_OPTIONS_INSTANCE, 0, urids_.map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &sampleRate_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    // These feature structs are locals that last through instantiation; the data they point to are
    // members and stay valid afterwards.
    LV2_Feature mapFeature = {LV2_URID__map, urids_.feature()};
    LV2_Feature unmapFeature = {LV2_URID__unmap, urids_.unmapFeature()};
    LV2_Feature optionsFeature = {LV2_OPTIONS__options, options_.data()};
    LV2_Feature workerFeature = {LV2_WORKER__schedule, &worker_};
    const LV2_Feature *features[] = {&mapFeature, &unmapFeature, &optionsFeature, &workerFeature, nullptr};
    lv2_atom_forge_init(&forge_, urids_.feature());
    // the host's buffers first: a plugin short of memory finds them made
    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    // One slot for every port, whatever its kind, so that a port's index is also its index here.
    // The vector must not be resized later, because the plugin holds the addresses of its
    // elements.
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    LilvNode *audio = lilv_new_uri(world.world, LV2_CORE__AudioPort);
    LilvNode *control = lilv_new_uri(world.world, LV2_CORE__ControlPort);
    LilvNode *input = lilv_new_uri(world.world, LV2_CORE__InputPort);
    LilvNode *atom = lilv_new_uri(world.world, LV2_ATOM__AtomPort);
    std::vector<std::pair<uint32_t, bool>> audioPorts, atomPorts;  // index, is input
    std::vector<uint32_t> controlPorts;
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort *port = lilv_plugin_get_port_by_index(plugin_, i);
        const bool isInput = lilv_port_is_a(plugin_, port, input);
        if (lilv_port_is_a(plugin_, port, control)) {
            // lilv reports NaN for a port without a default; such a port starts at 0.
            controls_[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            controlPorts.push_back(i);
        } else if (lilv_port_is_a(plugin_, port, atom)) {
            hasTransport_ = hasTransport_ || isInput;
            atomPorts.push_back({i, isInput});
        } else if (lilv_port_is_a(plugin_, port, audio)) {
            audioPorts.push_back({i, isInput});
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);
    int inputs = 0;
    // A true flag adds 1, so this counts the audio inputs; the remaining audio ports are outputs.
    for (auto &p : audioPorts) inputs += p.second;
    in_.assign(inputs, std::vector<float>(maxBlock));
    out_.assign(audioPorts.size() - inputs, std::vector<float>(maxBlock));

    instance_ = lilv_plugin_instantiate(plugin_, rate, features);
    if (!instance_) return;
    for (uint32_t i : controlPorts) lilv_instance_connect_port(instance_, i, &controls_[i]);
    for (auto &p : atomPorts) lilv_instance_connect_port(instance_, p.first, p.second ? events_.data() : eventsOut_.data());
    // Ports are paired by order within their direction: the second audio input takes the second
    // buffer. In place, that is out_[1], and in_ is kept only for its channel count.
    int i = 0, o = 0;
    // in place: a channel's input and output port share the output buffer
    for (auto &p : audioPorts)
        lilv_instance_connect_port(instance_, p.first,
                                   p.second ? (inPlace ? out_[i++] : in_[i++]).data() : out_[o++].data());
    const LV2_URID sequence = urids_.map(LV2_ATOM__Sequence);
    // Both sequences need valid headers before the first run, and the ports are connected before
    // the plugin is activated.
    emptySequence(events_, sequence, true);
    emptySequence(eventsOut_, sequence, false);
    lilv_instance_activate(instance_);
}

Instance::~Instance()
{
    if (!instance_) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Throws for an unknown symbol, and so do set() and get(), which look up their slot here.
uint32_t Instance::portIndex(const char *symbol) const
{
    LilvNode *node = lilv_new_string(world_.world, symbol);
    const LilvPort *port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    if (!port) throw std::runtime_error(std::string("no port ") + symbol);
    return lilv_port_get_index(plugin_, port);
}

// Writes only to the shared slot; the plugin reads the new value when it next runs.
void Instance::set(const char *symbol, float value) { controls_[portIndex(symbol)] = value; }

float Instance::get(const char *symbol) const { return controls_[portIndex(symbol)]; }

// Derives the song position from the frame: frame 96000 at 48000 Hz is 2 seconds, which at 120 bpm
// makes 4 beats, the start of bar 1 counted from 0.
void Instance::sendPosition(const Position &p)
{
    // the bar and beat the host counts; none for a tempo no host sends
    double beats = p.frame / static_cast<double>(sampleRate_) * p.bpm / 60.0;
    // The negated comparison also catches NaN, which a plain >= would let through. The limit keeps
    // the bar number within int64_t.
    if (!(std::fabs(beats) < 1e15)) beats = 0;
    const Bars bars = {beats, 4, 4};
    sendPosition(p, 0, &bars);
}

// Calls before one run() add up in call order. Nothing sorts them, so offsets should not decrease
// from one call to the next.
void Instance::sendPosition(const Position &p, uint32_t offset, const Bars *bars)
{
    if (!hasTransport_) throw std::runtime_error("this plugin has no transport port");
    LV2_Atom_Sequence *seq = reinterpret_cast<LV2_Atom_Sequence *>(events_.data());
    // append to the sequence the next run() reads
    lv2_atom_forge_set_buffer(&forge_, events_.data() + sizeof(LV2_Atom) + seq->atom.size,
                              events_.size() - sizeof(LV2_Atom) - seq->atom.size);
    const uint32_t start = static_cast<uint32_t>(forge_.offset);
    lv2_atom_forge_frame_time(&forge_, offset);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge_, &object, 0, urids_.map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__frame));
    lv2_atom_forge_long(&forge_, p.frame);
    lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__speed));
    lv2_atom_forge_float(&forge_, p.rolling ? 1.0f : 0.0f);
    if (bars) {
        const double perBar = bars->beatsPerBar;
        lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__bar));
        // floor keeps the beat within the bar on both sides of zero. In 4/4, beat 9.5 is bar 2,
        // beat 1.5, and beat -1 is bar -1, beat 3. beatsPerBar must be above zero.
        lv2_atom_forge_long(&forge_, static_cast<int64_t>(std::floor(bars->beats / perBar)));
        lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge_, static_cast<float>(bars->beats - std::floor(bars->beats / perBar) * perBar));
        lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge_, bars->beatUnit);
        lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge_, static_cast<float>(perBar));
    }
    lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, p.bpm);
    // Takes the local frame off the forge's stack, which would otherwise keep a pointer to it
    // after the return.
    lv2_atom_forge_pop(&forge_, &object);
    // The event becomes part of the sequence only here. The growth includes the forge's padding,
    // so the next event starts aligned.
    seq->atom.size += static_cast<uint32_t>(forge_.offset - start);
}

// Needs one pointer per channel in each list, each with room for n samples.
void Instance::run(const std::vector<const float *> &in, const std::vector<float *> &out, int n)
{
    if (n > maxBlock_) throw std::runtime_error("block larger than the buffers");
    // In place, the input goes into the output buffer, since that is where the plugin's input port
    // reads.
    for (size_t c = 0; c < in_.size(); ++c) std::copy(in[c], in[c] + n, inPlace_ ? out_[c].data() : in_[c].data());
    {
        // The inner scope limits the watch to the plugin's own call; the URID lookups below may
        // allocate and must not be counted.
        HeapWatch watch;
        lilv_instance_run(instance_, static_cast<uint32_t>(n));
    }
    for (size_t c = 0; c < out_.size(); ++c) std::copy(out_[c].data(), out_[c].data() + n, out[c]);
    // the sequences are read once: empty again for the next run
    const LV2_URID sequence = urids_.map(LV2_ATOM__Sequence);
    emptySequence(events_, sequence, true);
    // Restores the capacity in the output's header, which the plugin replaces with the size of
    // what it wrote.
    emptySequence(eventsOut_, sequence, false);
}

// The caller keeps n within maxBlock. Input events are not cleared, so a position sent beforehand
// is read again at each call until run() empties the sequence.
void Instance::runAsIs(int n)
{
    lilv_instance_run(instance_, static_cast<uint32_t>(n));
    emptySequence(eventsOut_, 0, false);  // an output sequence has no type
}

// Needs at least one channel, all as long as the first, and a block above 0, or the loop would not
// advance.
std::vector<std::vector<float>> Instance::process(const std::vector<std::vector<float>> &in, int block)
{
    const size_t length = in[0].size();
    std::vector<std::vector<float>> out(out_.size(), std::vector<float>(length));
    for (size_t at = 0; at < length; at += block) {
        // The last block takes what is left: 1000 samples in blocks of 256 run as 256, 256, 256
        // and 232.
        const int n = static_cast<int>(std::min<size_t>(block, length - at));
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (auto &c : in) ins.push_back(c.data() + at);
        for (auto &c : out) outs.push_back(c.data() + at);
        run(ins, outs, n);
    }
    return out;
}

// lilv calls this for port values while saving. The pointer it returns leads straight into
// controls_.
const void *Instance::portValue(const char *symbol, void *self, uint32_t *size, uint32_t *type)
{
    Instance *fx = static_cast<Instance *>(self);
    *size = sizeof(float);
    *type = fx->urids_.map(LV2_ATOM__Float);
    return &fx->controls_[fx->portIndex(symbol)];
}

// lilv calls this for each port value it restores. Size and type must both match float, double or
// int32; a value of another type leaves the port as it was.
void Instance::setPortValue(const char *symbol, void *self, const void *value, uint32_t size, uint32_t type)
{
    Instance *fx = static_cast<Instance *>(self);
    float &port = fx->controls_[fx->portIndex(symbol)];
    if (size == sizeof(float) && type == fx->urids_.map(LV2_ATOM__Float)) std::memcpy(&port, value, sizeof(float));
    else if (size == sizeof(double) && type == fx->urids_.map(LV2_ATOM__Double))
        port = static_cast<float>(*static_cast<const double *>(value));
    else if (size == sizeof(int32_t) && type == fx->urids_.map(LV2_ATOM__Int))
        port = static_cast<float>(*static_cast<const int32_t *>(value));
}

std::string Instance::saveState()
{
    LilvState *state = lilv_state_new_from_instance(plugin_, instance_, urids_.feature(), nullptr, nullptr, nullptr,
                                                    nullptr, portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                    nullptr);
    char *text = lilv_state_to_string(world_.world, urids_.feature(), urids_.unmapFeature(), state,
                                      "urn:ritornel:test-state", nullptr);
    // The text belongs to lilv, so it is copied before being freed.
    const std::string saved = text;
    lilv_free(text);
    lilv_state_free(state);
    return saved;
}

void Instance::restoreState(const std::string &saved)
{
    LilvState *state = lilv_state_new_from_string(world_.world, urids_.feature(), saved.c_str());
    if (!state) throw std::runtime_error("cannot read the saved state");
    // Port values return through setPortValue into controls_, while the plugin's own state goes to
    // the instance directly.
    lilv_state_restore(state, instance_, setPortValue, this, 0, nullptr);
    lilv_state_free(state);
}

std::vector<std::string> Instance::presetLabels() const
{
    std::vector<std::string> labels;
    LilvNode *presetClass = lilv_new_uri(world_.world, LV2_PRESETS__Preset);
    LilvNode *label = lilv_new_uri(world_.world, LILV_NS_RDFS "label");
    LilvNodes *presets = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode *preset = lilv_nodes_get(presets, i);
        // A preset's label may lie in a file of its own that lilv does not read until asked, so
        // the resource is loaded before the search.
        lilv_world_load_resource(world_.world, preset);
        LilvNodes *names = lilv_world_find_nodes(world_.world, preset, label, nullptr);
        // Presets without a label are left out.
        if (names) labels.push_back(lilv_node_as_string(lilv_nodes_get_first(names)));
        lilv_nodes_free(names);
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return labels;
}

// Labels must match exactly. The loop does not stop at a match, so of two presets with the same
// label the later one has the last word.
void Instance::loadPreset(const char *wanted)
{
    LilvNode *presetClass = lilv_new_uri(world_.world, LV2_PRESETS__Preset);
    LilvNode *label = lilv_new_uri(world_.world, LILV_NS_RDFS "label");
    LilvNodes *presets = lilv_plugin_get_related(plugin_, presetClass);
    bool found = false;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode *preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world_.world, preset);
        LilvNodes *names = lilv_world_find_nodes(world_.world, preset, label, nullptr);
        if (names && std::strcmp(lilv_node_as_string(lilv_nodes_get_first(names)), wanted) == 0) {
            LilvState *state = lilv_state_new_from_world(world_.world, urids_.feature(), preset);
            lilv_state_restore(state, instance_, setPortValue, this, 0, nullptr);
            lilv_state_free(state);
            found = true;
        }
        lilv_nodes_free(names);
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    // Thrown only after the nodes are freed, so a wrong label leaks nothing.
    if (!found) throw std::runtime_error(std::string("no preset ") + wanted);
}

// Counting from 1 keeps 0 free to mean silence. Floats hold these whole numbers exactly up to
// 16777216.
std::vector<float> ramp(int samples)
{
    std::vector<float> r(samples);
    for (int n = 0; n < samples; ++n) r[n] = static_cast<float>(n + 1);
    return r;
}

} // namespace lv2test
