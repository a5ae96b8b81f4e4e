#include "LilvHost.h"

#include "HeapCount.h"

#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv2test {

UridMap::UridMap() : map_{this, mapUri} {}

LV2_URID UridMap::map(const char *uri)
{
    auto found = ids_.find(uri);
    if (found != ids_.end()) return found->second;
    const LV2_URID id = static_cast<LV2_URID>(ids_.size() + 1);
    ids_[uri] = id;
    return id;
}

LV2_URID UridMap::mapUri(LV2_URID_Map_Handle handle, const char *uri) { return static_cast<UridMap *>(handle)->map(uri); }

World::World() : world(lilv_world_new()) { lilv_world_load_all(world); }

World::~World() { lilv_world_free(world); }

const LilvPlugin *World::plugin(const char *uri) const
{
    LilvNode *node = lilv_new_uri(world, uri);
    const LilvPlugin *p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    if (!p) throw std::runtime_error(std::string("no plugin ") + uri + " on LV2_PATH");
    return p;
}

namespace {
const size_t kEventBytes = 4096;
}

Instance::Instance(const World &world, const char *uri, double rate, bool inPlace, int maxBlock)
    : plugin_(world.plugin(uri)), instance_(nullptr), maxBlock_(maxBlock), events_(kEventBytes), forge_(),
      hasTransport_(false), inPlace_(inPlace)
{
    LV2_Feature mapFeature = {LV2_URID__map, urids_.feature()};
    const LV2_Feature *features[] = {&mapFeature, nullptr};
    lv2_atom_forge_init(&forge_, urids_.feature());
    instance_ = lilv_plugin_instantiate(plugin_, rate, features);
    if (!instance_) return;

    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    LilvNode *audio = lilv_new_uri(world.world, LV2_CORE__AudioPort);
    LilvNode *control = lilv_new_uri(world.world, LV2_CORE__ControlPort);
    LilvNode *input = lilv_new_uri(world.world, LV2_CORE__InputPort);
    LilvNode *atom = lilv_new_uri(world.world, LV2_ATOM__AtomPort);
    std::vector<std::pair<uint32_t, bool>> audioPorts;  // index, is input
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvPort *port = lilv_plugin_get_port_by_index(plugin_, i);
        if (lilv_port_is_a(plugin_, port, control)) {
            controls_[i] = defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        } else if (lilv_port_is_a(plugin_, port, atom)) {
            hasTransport_ = true;
            lilv_instance_connect_port(instance_, i, events_.data());
        } else if (lilv_port_is_a(plugin_, port, audio)) {
            audioPorts.push_back({i, lilv_port_is_a(plugin_, port, input)});
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);
    int inputs = 0;
    for (auto &p : audioPorts) inputs += p.second;
    in_.assign(inputs, std::vector<float>(maxBlock));
    out_.assign(audioPorts.size() - inputs, std::vector<float>(maxBlock));
    int i = 0, o = 0;
    // in place: a channel's input and output port share the output buffer
    for (auto &p : audioPorts)
        lilv_instance_connect_port(instance_, p.first,
                                   p.second ? (inPlace ? out_[i++] : in_[i++]).data() : out_[o++].data());
    // an empty sequence until the transport sends something
    lv2_atom_forge_set_buffer(&forge_, events_.data(), events_.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge_, &frame, 0);
    lilv_instance_activate(instance_);
}

Instance::~Instance()
{
    if (!instance_) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

uint32_t Instance::portIndex(const char *symbol) const
{
    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    for (uint32_t i = 0; i < ports; ++i) {
        const LilvNode *s = lilv_port_get_symbol(plugin_, lilv_plugin_get_port_by_index(plugin_, i));
        if (std::strcmp(lilv_node_as_string(s), symbol) == 0) return i;
    }
    throw std::runtime_error(std::string("no port ") + symbol);
}

void Instance::set(const char *symbol, float value) { controls_[portIndex(symbol)] = value; }

void Instance::sendTempo(float bpm, uint32_t frame)
{
    if (!hasTransport_) throw std::runtime_error("this plugin has no transport port");
    LV2_Atom_Sequence *seq = reinterpret_cast<LV2_Atom_Sequence *>(events_.data());
    // append to the sequence the next run() reads
    lv2_atom_forge_set_buffer(&forge_, events_.data() + sizeof(LV2_Atom) + seq->atom.size,
                              events_.size() - sizeof(LV2_Atom) - seq->atom.size);
    const uint32_t start = static_cast<uint32_t>(forge_.offset);
    lv2_atom_forge_frame_time(&forge_, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge_, &object, 0, urids_.map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, urids_.map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, bpm);
    lv2_atom_forge_pop(&forge_, &object);
    seq->atom.size += static_cast<uint32_t>(forge_.offset - start);
}

void Instance::run(const std::vector<const float *> &in, const std::vector<float *> &out, int n)
{
    if (n > maxBlock_) throw std::runtime_error("block larger than the buffers");
    for (size_t c = 0; c < in_.size(); ++c) std::copy(in[c], in[c] + n, inPlace_ ? out_[c].data() : in_[c].data());
    {
        HeapWatch watch;
        lilv_instance_run(instance_, static_cast<uint32_t>(n));
    }
    for (size_t c = 0; c < out_.size(); ++c) std::copy(out_[c].data(), out_[c].data() + n, out[c]);
    // the sequence is read once: empty again for the next run
    LV2_Atom_Sequence *seq = reinterpret_cast<LV2_Atom_Sequence *>(events_.data());
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
}

std::vector<std::vector<float>> Instance::process(const std::vector<std::vector<float>> &in, int block)
{
    const size_t length = in[0].size();
    std::vector<std::vector<float>> out(out_.size(), std::vector<float>(length));
    for (size_t at = 0; at < length; at += block) {
        const int n = static_cast<int>(std::min<size_t>(block, length - at));
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (auto &c : in) ins.push_back(c.data() + at);
        for (auto &c : out) outs.push_back(c.data() + at);
        run(ins, outs, n);
    }
    return out;
}

std::vector<float> ramp(int samples)
{
    std::vector<float> r(samples);
    for (int n = 0; n < samples; ++n) r[n] = static_cast<float>(n + 1);
    return r;
}

} // namespace lv2test
