#ifndef RITORNEL_CLAPHOST_H
#define RITORNEL_CLAPHOST_H

// A small CLAP host, as a DAW loads a .clap file: the entry, the plugin
// factory, the parameters by name, the audio process with parameter and
// transport events, and the state saved and loaded as a session does.
// The CLAP headers are the ones DPF ships.
#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/process.h>

#include <map>
#include <string>
#include <vector>

namespace claptest {

// What the host's transport says at the start of the next process(); it
// rolls on from there, as a host's does, until the next position sent.
struct Position {
    bool playing;
    double beats;
    double bpm;
};

class Module {
public:
    explicit Module(const std::string &file);
    ~Module();
    const clap_plugin_factory *factory() const { return factory_; }

private:
    void *library_;
    const clap_plugin_entry *entry_;
    const clap_plugin_factory *factory_;
};

class Plugin {
public:
    Plugin(const Module &module, const char *id, double rate, uint32_t maxBlock = 4096);
    ~Plugin();

    const clap_plugin_descriptor *descriptor() const { return plugin_->desc; }
    struct Parameter {
        clap_id id;
        std::string name;
        double min, max, factory;
        uint32_t flags;
    };
    const std::map<std::string, Parameter> &parameters() const { return parameters_; }
    double get(const char *name) const;
    std::string text(const char *name, double value) const;  // as the host shows the value
    void set(const char *name, double value);  // sent with the next process()
    void sendPosition(const Position &position);
    void setMetre(int beatsPerBar, int beatUnit);  // 4/4 until set
    // A note on the note port at `frame` of the next process(), as a CLAP
    // note event or as a MIDI message.
    void sendNote(uint32_t frame, bool on, int16_t key, int16_t channel = 0);
    void sendMidi(uint32_t frame, const std::vector<uint8_t> &bytes);
    int channels() const { return channels_; }
    void process(const std::vector<const float *> &in, const std::vector<float *> &out, uint32_t n);
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>> &in, uint32_t block);

    std::string saveState() const;
    void loadState(const std::string &saved);

    // For a window of the plugin's: its own extensions, and the host's
    // window and timer support.
    const void *pluginExtension(const char *id) const { return plugin_->get_extension(plugin_, id); }
    const clap_plugin *plugin() const { return plugin_; }

private:
    static const void *extension(const clap_host *, const char *id);
    static void request(const clap_host *) {}
    static uint32_t eventCount(const clap_input_events *list);
    static const clap_event_header *eventAt(const clap_input_events *list, uint32_t index);
    static bool pushEvent(const clap_output_events *, const clap_event_header *) { return true; }

    clap_host host_;
    const clap_plugin *plugin_;
    const clap_plugin_params *params_;
    const clap_plugin_state *state_;
    std::map<std::string, Parameter> parameters_;
    // the next process()'s events, each in a block of the largest size
    union Event {
        clap_event_header header;
        clap_event_param_value param;
        clap_event_note note;
        clap_event_midi midi;
    };
    std::vector<Event> pending_;
    bool positionSent_, playing_;
    clap_event_transport transport_;
    int channels_;
    uint32_t maxBlock_;
    int64_t steadyTime_;
    double rate_;
};

std::vector<float> ramp(int samples);

} // namespace claptest

#endif
