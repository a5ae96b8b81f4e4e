#ifndef RITORNEL_LILVHOST_H
#define RITORNEL_LILVHOST_H

// A small LV2 host on lilv, as a DAW loads the plugins: the bundle found on
// LV2_PATH, ports found by their symbols, the URID map, the options and a
// worker offered as features, the state saved and restored as a DAW does.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <map>
#include <string>
#include <vector>

namespace lv2test {

const char *const kMono = "urn:ritornel:mono";
const char *const kStereo = "urn:ritornel:stereo";

// What the host's transport says at the start of a run().
struct Position {
    bool rolling;
    int64_t frame;
    float bpm;
};

// The URIDs, handed out when the plugin is made, never in run().
class UridMap {
public:
    UridMap();
    LV2_URID map(const char *uri);
    const char *unmap(LV2_URID id) const;
    LV2_URID_Map *feature() { return &map_; }
    LV2_URID_Unmap *unmapFeature() { return &unmap_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char *uri);
    static const char *unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id);
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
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
    float get(const char *symbol) const;  // an input's value or an output's last
    int channels() const { return static_cast<int>(in_.size()); }
    // The host's transport, sent at the start of the next run(), in 4/4,
    // the bars and beats counted from the frame at this tempo.
    void sendPosition(const Position &position);
    // The same `offset` frames into the next run(), with the song position
    // in beats and the metre, or with the frame alone (`bars` null).
    struct Bars {
        double beats;
        int beatsPerBar, beatUnit;
    };
    void sendPosition(const Position &position, uint32_t offset, const Bars *bars);
    // The plugin's state as a DAW saves it in a session, and restored.
    std::string saveState();
    void restoreState(const std::string &saved);
    // A preset of the bundle, by its label.
    void loadPreset(const char *label);
    std::vector<std::string> presetLabels() const;
    // What the plugin's window is given to reach this instance.
    LilvInstance *lilv() const { return instance_; }
    const LilvPlugin *plugin() const { return plugin_; }
    LV2_URID_Map *uridMap() { return urids_.feature(); }
    // Runs one block of `n` samples per channel.
    void run(const std::vector<const float *> &in, const std::vector<float *> &out, int n);
    // Runs a whole signal through in blocks of `block`.
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>> &in, int block);
    // Runs one block on the instance's own buffers, as they are, with no
    // copying and no heap watch: what a benchmark times.
    void runAsIs(int n);
    std::vector<float> &input(int channel) { return in_[static_cast<size_t>(channel)]; }

private:
    uint32_t portIndex(const char *symbol) const;
    static const void *portValue(const char *symbol, void *self, uint32_t *size, uint32_t *type);
    static void setPortValue(const char *symbol, void *self, const void *value, uint32_t size, uint32_t type);
    const World &world_;
    const LilvPlugin *plugin_;
    UridMap urids_;
    int32_t optionValues_[2];
    float sampleRate_;
    std::vector<LV2_Options_Option> options_;
    LV2_Worker_Schedule worker_;
    LilvInstance *instance_;
    int maxBlock_;
    std::vector<float> controls_;
    std::vector<std::vector<float>> in_, out_;
    std::vector<uint8_t> events_;     // an atom sequence
    std::vector<uint8_t> eventsOut_;
    LV2_Atom_Forge forge_;
    bool hasTransport_;
    bool inPlace_;
};

// An input that names its own positions: sample n holds n + 1.
std::vector<float> ramp(int samples);

} // namespace lv2test

#endif
