/*
 * A small CLAP host for tests: it loads a plugin's library, makes a plugin from it and runs audio,
 * events and state through it. Module holds the library and its factory, and a Plugin made from it
 * must be gone before the Module is. Parameter changes, notes and MIDI wait in one queue until the
 * next block is processed, which hands them over together with the transport and then empties the
 * queue. Calls that the plugin refuses mostly end in an exception, so a test stops where the
 * trouble starts.
 */
#include "ClapHost.h"

#include <clap/ext/audio-ports.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace claptest {

namespace {

#ifdef _WIN32
void *load(const std::string &file) { return LoadLibraryA(file.c_str()); }
void *symbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void unload(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
// RTLD_NOW resolves every function at load time, so a missing one makes the load fail here instead
// of in the middle of a test.
void *load(const std::string &file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void *symbol(void *library, const char *name) { return dlsym(library, name); }
void unload(void *library) { dlclose(library); }
#endif

// The frame counts from the start of the block that will carry the event, not from the start of
// the song.
clap_event_header headerOf(uint32_t size, uint16_t type, uint32_t frame)
{
    clap_event_header h = {};
    h.size = size;
    h.time = frame;
    h.space_id = CLAP_CORE_EVENT_SPACE_ID;
    h.type = type;
    return h;
}

} // namespace

// The order is CLAP's: the entry's version is checked before anything is called through it, and
// init must succeed before a factory is asked for.
Module::Module(const std::string &file) : library_(load(file)), entry_(nullptr), factory_(nullptr)
{
    if (!library_) throw std::runtime_error("cannot load " + file);
    entry_ = static_cast<const clap_plugin_entry *>(symbol(library_, "clap_entry"));
    if (!entry_) throw std::runtime_error(file + " has no clap_entry");
    if (!clap_version_is_compatible(entry_->clap_version)) throw std::runtime_error(file + ": another CLAP version");
    if (!entry_->init(file.c_str())) throw std::runtime_error(file + ": its entry's init failed");
    factory_ = static_cast<const clap_plugin_factory *>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory_) throw std::runtime_error(file + " has no plugin factory");
}

Module::~Module()
{
    // The entry's code lives in the library, so deinit has to run before the unload.
    entry_->deinit();
    unload(library_);
}

namespace {

// A host that shows a plugin's window in one of its own and fires the
// plugin's timer when it idles: it takes whatever the window asks.
void guiNothing(const clap_host *) {}
bool guiResize(const clap_host *, uint32_t, uint32_t) { return true; }
bool guiRequest(const clap_host *) { return true; }
void guiClosed(const clap_host *, bool) {}
// The initialiser goes by position: guiRequest stands twice, once for the request to show the
// window and once for the request to hide it.
const clap_host_gui kHostGui = {guiNothing, guiResize, guiRequest, guiRequest, guiClosed};

bool registerTimer(const clap_host *, uint32_t, clap_id *id)
{
    *id = 1;
    return true;
}
bool unregisterTimer(const clap_host *, clap_id) { return true; }
const clap_host_timer_support kHostTimer = {registerTimer, unregisterTimer};

} // namespace

// A null answer tells the plugin that this host lacks the extension.
const void *Plugin::extension(const clap_host *, const char *id)
{
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kHostGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kHostTimer;
    return nullptr;
}

// Follows the life cycle CLAP prescribes: create, init, query the extensions, activate, start
// processing. The extensions are asked for only after init, and the port and parameter lists are
// read while the plugin is still inactive.
Plugin::Plugin(const Module &module, const char *id, double rate, uint32_t maxBlock)
    : host_(), plugin_(nullptr), params_(nullptr), state_(nullptr), positionSent_(false), playing_(false),
      transport_(), channels_(0), maxBlock_(maxBlock), steadyTime_(0), rate_(rate)
{
    host_.clap_version = CLAP_VERSION;
    host_.name = "ritornel's test host";
    host_.vendor = "ritornel developers";
    host_.url = "";
    host_.version = "1";
    host_.get_extension = extension;
    host_.request_restart = request;
    host_.request_process = request;
    host_.request_callback = request;
    plugin_ = module.factory()->create_plugin(module.factory(), &host_, id);
    if (!plugin_ || !plugin_->init(plugin_)) throw std::runtime_error(std::string("cannot make ") + id);
    params_ = static_cast<const clap_plugin_params *>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ = static_cast<const clap_plugin_state *>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    const clap_plugin_audio_ports *ports =
        static_cast<const clap_plugin_audio_ports *>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    if (!params_ || !state_ || !ports) throw std::runtime_error("no parameters, state or audio ports");
    clap_audio_port_info info;
    // Exactly one input port is accepted, and its channel count also serves for the output buffer
    // in process.
    if (ports->count(plugin_, true) != 1 || !ports->get(plugin_, 0, true, &info))
        throw std::runtime_error("not one audio input");
    channels_ = static_cast<int>(info.channel_count);
    for (uint32_t k = 0; k < params_->count(plugin_); ++k) {
        clap_param_info p;
        if (!params_->get_info(plugin_, k, &p)) throw std::runtime_error("no parameter info");
        // Tests address parameters by their displayed name, so if two share a name the later one
        // replaces the earlier.
        parameters_[p.name] = {p.id, p.name, p.min_value, p.max_value, p.default_value, p.flags};
    }
    if (!plugin_->activate(plugin_, rate, 1, maxBlock) || !plugin_->start_processing(plugin_))
        throw std::runtime_error("cannot activate");
    // The transport's header never changes after this; the metre is 4/4 until setMetre says
    // otherwise.
    transport_.header.size = sizeof transport_;
    transport_.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    transport_.header.type = CLAP_EVENT_TRANSPORT;
    transport_.tsig_num = 4;
    transport_.tsig_denom = 4;
}

// Undoes the constructor's steps in reverse, as a plugin may be destroyed only once it is
// deactivated.
Plugin::~Plugin()
{
    plugin_->stop_processing(plugin_);
    plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

double Plugin::get(const char *name) const
{
    // Starts as NAN, so a value the plugin does not fill in fails any equality check. An unknown
    // name throws from at().
    double value = NAN;
    params_->get_value(plugin_, parameters_.at(name).id, &value);
    return value;
}

std::string Plugin::text(const char *name, double value) const
{
    char shown[256] = "";
    if (!params_->value_to_text(plugin_, parameters_.at(name).id, value, shown, sizeof shown)) return "(none)";
    return shown;
}

// Only queues the change, for the first frame of the next block; the plugin hears nothing until
// process runs.
void Plugin::set(const char *name, double value)
{
    clap_event_param_value e = {};
    e.header = headerOf(sizeof e, CLAP_EVENT_PARAM_VALUE, 0);
    e.param_id = parameters_.at(name).id;
    // In CLAP -1 is a wildcard, so the value applies to the parameter as a whole and not to one
    // note, port, channel or key.
    e.note_id = e.port_index = e.channel = e.key = -1;
    e.value = value;
    Event event;
    event.param = e;
    pending_.push_back(event);
}

void Plugin::sendNote(uint32_t frame, bool on, int16_t key, int16_t channel)
{
    Event event;
    clap_event_note &e = event.note;
    e = {};
    e.header = headerOf(sizeof e, on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, frame);
    e.note_id = -1;
    e.channel = channel;
    e.key = key;
    e.velocity = on ? 0.8 : 0.0;
    pending_.push_back(event);
}

void Plugin::sendMidi(uint32_t frame, const std::vector<uint8_t> &bytes)
{
    Event event;
    clap_event_midi &e = event.midi;
    e = {};
    e.header = headerOf(sizeof e, CLAP_EVENT_MIDI, frame);
    // A MIDI event holds three bytes: further ones are dropped, and missing ones stay zero.
    for (size_t k = 0; k < bytes.size() && k < 3; ++k) e.data[k] = bytes[k];
    pending_.push_back(event);
}

void Plugin::sendPosition(const Position &p)
{
    transport_.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                       (p.playing ? static_cast<uint32_t>(CLAP_TRANSPORT_IS_PLAYING) : 0u);
    // CLAP counts beats in fixed point, hence the factor and the rounding.
    transport_.song_pos_beats = static_cast<clap_beattime>(std::llround(p.beats * CLAP_BEATTIME_FACTOR));
    transport_.tempo = p.bpm;
    // a bar of the metre, in quarter notes
    const double bar = transport_.tsig_num * 4.0 / transport_.tsig_denom;
    // At 7.5 beats in 3/4 a bar is 3 quarter notes, so floor(2.5) gives bar 2, starting at beat 6.
    // In 6/8 a bar is 6 * 4 / 8 = 3 quarter notes as well. Floor also keeps positions before zero
    // right: beat -1 in 4/4 lies in bar -1, which starts at -4.
    transport_.bar_start = static_cast<clap_beattime>(std::llround(std::floor(p.beats / bar) * bar * CLAP_BEATTIME_FACTOR));
    transport_.bar_number = static_cast<int32_t>(std::floor(p.beats / bar));
    playing_ = p.playing;
    positionSent_ = true;
}

// The bar's start and number are worked out in sendPosition, so call this before it.
void Plugin::setMetre(int beatsPerBar, int beatUnit)
{
    transport_.tsig_num = static_cast<uint16_t>(beatsPerBar);
    transport_.tsig_denom = static_cast<uint16_t>(beatUnit);
}

// The list's ctx is the vector of header pointers that process builds on its stack, valid for that
// one call.
uint32_t Plugin::eventCount(const clap_input_events *list)
{
    return static_cast<uint32_t>(static_cast<const std::vector<const clap_event_header *> *>(list->ctx)->size());
}

const clap_event_header *Plugin::eventAt(const clap_input_events *list, uint32_t index)
{
    return (*static_cast<const std::vector<const clap_event_header *> *>(list->ctx))[index];
}

void Plugin::process(const std::vector<const float *> &in, const std::vector<float *> &out, uint32_t n)
{
    if (n > maxBlock_) throw std::runtime_error("block larger than the host said");
    // in time order, as CLAP hosts send them
    std::vector<const clap_event_header *> events;
    // These pointers lead into pending_, so the queue must not change until the plugin's process
    // returns.
    for (const Event &e : pending_) events.push_back(&e.header);
    // The sort is stable so that events on the same frame keep the order in which the test queued
    // them, such as a parameter set before a note at frame 0.
    std::stable_sort(events.begin(), events.end(),
                     [](const clap_event_header *a, const clap_event_header *b) { return a->time < b->time; });
    const clap_input_events inEvents = {&events, eventCount, eventAt};
    const clap_output_events outEvents = {nullptr, pushEvent};
    // The cast is needed because CLAP uses one buffer type for inputs and outputs. Both vectors
    // must hold at least channels_ pointers.
    clap_audio_buffer inBuffer = {const_cast<float **>(in.data()), nullptr, static_cast<uint32_t>(channels_), 0, 0};
    clap_audio_buffer outBuffer = {const_cast<float **>(out.data()), nullptr, static_cast<uint32_t>(channels_), 0, 0};
    clap_process process = {};
    process.steady_time = steadyTime_;
    process.frames_count = n;
    // Until the first sendPosition the plugin gets no transport at all, as from a host without a
    // timeline.
    process.transport = positionSent_ ? &transport_ : nullptr;
    process.audio_inputs = &inBuffer;
    process.audio_outputs = &outBuffer;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    process.in_events = &inEvents;
    process.out_events = &outEvents;
    if (plugin_->process(plugin_, &process) == CLAP_PROCESS_ERROR) throw std::runtime_error("process failed");
    pending_.clear();
    // Counts frames whether or not the song plays. The song position below moves only while
    // playing: at 120 bpm and 48000 Hz a beat is 24000 frames, so a block of 480 adds 0.02 beats.
    steadyTime_ += n;
    // the song rolls on until the next position sent
    if (positionSent_ && playing_)
        transport_.song_pos_beats += static_cast<clap_beattime>(std::llround(n / (60.0 / transport_.tempo * rate_) * CLAP_BEATTIME_FACTOR));
}

// Cuts the input into blocks, the last one shorter if need be: 1000 samples in blocks of 256 give
// 256, 256, 256 and 232. Events queued beforehand all go with the first block, so their frames
// must lie within it. The channels must be of equal length, and block must be above zero or the
// loop never advances.
std::vector<std::vector<float>> Plugin::process(const std::vector<std::vector<float>> &in, uint32_t block)
{
    const size_t length = in[0].size();
    std::vector<std::vector<float>> out(channels_, std::vector<float>(length));
    for (size_t at = 0; at < length; at += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, length - at));
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (auto &c : in) ins.push_back(c.data() + at);
        for (auto &c : out) outs.push_back(c.data() + at);
        process(ins, outs, n);
    }
    return out;
}

namespace {

int64_t writeTo(const clap_ostream *stream, const void *buffer, uint64_t size)
{
    static_cast<std::string *>(stream->ctx)->append(static_cast<const char *>(buffer), size);
    // Reports everything as written, so the plugin never has to send a remainder.
    return static_cast<int64_t>(size);
}

struct Reading {
    const std::string *saved;
    size_t at;
};

// Hands out at most what is left, so a read may be shorter than asked for, and 0 marks the end of
// the state. The position never passes the end, which keeps the subtraction from wrapping.
int64_t readFrom(const clap_istream *stream, void *buffer, uint64_t size)
{
    Reading &r = *static_cast<Reading *>(stream->ctx);
    const size_t n = std::min<size_t>(size, r.saved->size() - r.at);
    std::memcpy(buffer, r.saved->data() + r.at, n);
    r.at += n;
    return static_cast<int64_t>(n);
}

} // namespace

std::string Plugin::saveState() const
{
    std::string saved;
    const clap_ostream stream = {&saved, writeTo};
    if (!state_->save(plugin_, &stream)) throw std::runtime_error("the state was not saved");
    return saved;
}

void Plugin::loadState(const std::string &saved)
{
    Reading reading = {&saved, 0};
    const clap_istream stream = {&reading, readFrom};
    if (!state_->load(plugin_, &stream)) throw std::runtime_error("the state was not loaded");
}

// Starts at 1, so no sample can be mistaken for silence and each value tells its own position. A
// float holds these whole numbers exactly up to 16777216.
std::vector<float> ramp(int samples)
{
    std::vector<float> r(samples);
    for (int n = 0; n < samples; ++n) r[n] = static_cast<float>(n + 1);
    return r;
}

} // namespace claptest
