#ifndef RITORNEL_LILVHOST_H
#define RITORNEL_LILVHOST_H

// A small LV2 host on lilv, as a DAW loads the plugins: the bundle found on
// LV2_PATH, ports found by their symbols, the URID map offered as a feature.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace lv2test {

const char *const kMono = "https://ritornel.invalid/lv2/mono";
const char *const kStereo = "https://ritornel.invalid/lv2/stereo";
const char *const kMonoOwnTempo = "https://ritornel.invalid/lv2/mono-own-tempo";
const char *const kStereoOwnTempo = "https://ritornel.invalid/lv2/stereo-own-tempo";

// The URIDs, handed out when the plugin is made, never in run().
class UridMap {
public:
    UridMap();
    LV2_URID map(const char *uri);
    LV2_URID_Map *feature() { return &map_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char *uri);
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_;
};

class World {
public:
    World();
    ~World();
    const LilvPlugin *plugin(const char *uri) const;
    LilvWorld *world;
};

// One instance, its ports connected to buffers of `maxBlock` samples.
class Instance {
public:
    Instance(const World &world, const char *uri, double rate, bool inPlace = false, int maxBlock = 65536);
    ~Instance();
    bool made() const { return instance_ != nullptr; }

    void set(const char *symbol, float value);
    int channels() const { return static_cast<int>(in_.size()); }
    // The host's transport sends a tempo at `frame` of the next run().
    void sendTempo(float bpm, uint32_t frame);
    // Runs one block of `n` samples per channel.
    void run(const std::vector<const float *> &in, const std::vector<float *> &out, int n);
    // Runs a whole signal through in blocks of `block`.
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>> &in, int block);

private:
    uint32_t portIndex(const char *symbol) const;
    const LilvPlugin *plugin_;
    UridMap urids_;
    LilvInstance *instance_;
    int maxBlock_;
    std::vector<float> controls_;
    std::vector<std::vector<float>> in_, out_;
    std::vector<uint8_t> events_;  // an atom sequence
    LV2_Atom_Forge forge_;
    bool hasTransport_;
    bool inPlace_;
};

// An input that names its own positions: sample n holds n + 1.
std::vector<float> ramp(int samples);

} // namespace lv2test

#endif
