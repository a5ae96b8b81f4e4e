// The repeat engine as a DAW plugin, one class that DPF builds as LV2, VST3
// and CLAP, mono and stereo: the table's controls as parameters in a
// musician's units, the LFOs locked to the song, the tempo from the host or
// its own, random shapes seeded from a saved seed and the song position,
// then the dry/wet mix, the output gain and the bypass.
#include "Channel.h"
#include "HeldNotes.h"
#include "LiveView.h"
#include "OutputStage.h"
#include "PluginFaces.h"
#include "Parameters.h"
#include "Transport.h"

#include "DistrhoPlugin.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <new>

START_NAMESPACE_DISTRHO

namespace {

const uint32_t kChannels = DISTRHO_PLUGIN_NUM_INPUTS;
#if defined(DISTRHO_PLUGIN_TARGET_CLAP)
const Transport::Frames kFrames = Transport::Frames::steadyCount;  // DPF passes CLAP's steady_time
#else
const Transport::Frames kFrames = Transport::Frames::songPosition;
#endif
const char *const kSeedKey = "seed";

// Instances made in the same second still differ: the first of a process
// takes the clock as the Pd object does, each later one a seed further on.
uint32_t freshSeed()
{
    static std::atomic<uint32_t> made(0);
    return static_cast<uint32_t>(std::time(nullptr)) + 0x9E3779B9u * made.fetch_add(1);
}

// Hosts that show groups show the main controls first: the divisor, the
// take length in ms or in notes, the tempo, where it comes from and the
// tempo in use. jalv 1.6 orders the groups by their URIs, which end in the
// symbols: these are in the order of the groups.
enum Group : uint32_t { kMain, kDivisorLfo, kTakeLfo, kOutput, kGroupCount };

uint32_t groupOf(uint32_t id)
{
    if (id == params::kDivisor || id == params::kTake || id == params::kBpm || id == params::kTakeNote ||
        id == params::kFollow || id == params::kTempoInUse || id == params::kSliceNote || id == params::kGateMode ||
        id == params::kGate || id == params::kGateOpen)
        return kMain;
    const char *symbol = params::kIds[id];
    if (std::strncmp(symbol, "divisor_", 8) == 0) return kDivisorLfo;
    if (std::strncmp(symbol, "take_", 5) == 0) return kTakeLfo;
    return kOutput;
}

bool isLogarithmic(const char *symbol) { return std::strcmp(symbol, "divisor") == 0 || std::strcmp(symbol, "take") == 0; }

void enumerate(Parameter &p, uint32_t count, const char *(*label)(uint32_t))
{
    p.hints |= kParameterIsInteger;
    p.enumValues.count = static_cast<uint8_t>(count);
    p.enumValues.restrictedMode = true;
    p.enumValues.values = new ParameterEnumerationValue[count];
    for (uint32_t k = 0; k < count; ++k) p.enumValues.values[k] = ParameterEnumerationValue(static_cast<float>(k), label(k));
}

const char *rateLabel(uint32_t row) { return params::kRateLabels[row]; }
const char *shapeLabel(uint32_t shape) { return params::kShapeLabels[shape]; }
const char *noteLabel(uint32_t note) { return params::kNoteValues[note].label; }
const char *sliceLabel(uint32_t slice) { return params::kSliceValues[slice].label; }
const char *gateModeLabel(uint32_t mode) { return params::kGateModeLabels[mode]; }

void describeTableControl(uint32_t id, const controls::Control &row, Parameter &p)
{
    p.hints = kParameterIsAutomatable;
    p.name = row.label;
    p.symbol = row.symbol;
    p.unit = row.unit;
    p.description = params::descriptionOf(row);
    p.ranges = ParameterRanges(params::factoryOf(id), row.min, row.max);
    if (isLogarithmic(row.symbol)) p.hints |= kParameterIsLogarithmic;
    if (row.kind == controls::Kind::rateRow) {
        enumerate(p, TempoRateTable::rowCount, rateLabel);
    } else if (row.kind == controls::Kind::shape) {
        enumerate(p, controls::kShapeCount, shapeLabel);
    }
    if (std::strcmp(row.symbol, "bpm") == 0) {
        p.ranges.min = mapping::hostTempoMinBpm;
        p.ranges.max = mapping::hostTempoMaxBpm;
    }
}

uint32_t hintsOf(const params::OwnParameter &own)
{
    uint32_t hints = 0;
    if (own.flags & params::kAutomatable) hints |= kParameterIsAutomatable;
    if (own.flags & params::kSwitch) hints |= kParameterIsBoolean;
    if (own.flags & params::kStepped) hints |= kParameterIsInteger;
    if (own.flags & params::kReadOnly) hints |= kParameterIsOutput;
    return hints;
}

void describeOwn(const params::OwnParameter &own, Parameter &p)
{
    if (own.flags & params::kIsBypass) {
        p.initDesignation(kParameterDesignationBypass);
        return;
    }
    p.hints = hintsOf(own);
    p.name = own.label;
    p.symbol = own.symbol;
    p.unit = own.unit;
    p.description = own.description;
    p.ranges = ParameterRanges(own.factory, own.min, own.max);
}

} // namespace

void describeParameter(uint32_t index, Parameter &p)
{
    if (const controls::Control *row = params::controlOf(index)) describeTableControl(index, *row, p);
    else if (const params::OwnParameter *own = params::ownParameterOf(index)) describeOwn(*own, p);
    if (index == params::kTakeNote) enumerate(p, params::kNoteValueCount, noteLabel);
    if (index == params::kSliceNote) enumerate(p, params::kSliceValueCount, sliceLabel);
    if (index == params::kGateMode) enumerate(p, params::kGateModeCount, gateModeLabel);
    if (index != params::kBypass) p.groupId = groupOf(index);
}

class RitornelPlugin : public Plugin {
public:
    RitornelPlugin()
        : Plugin(params::kCount, DISTRHO_PLUGIN_WANT_PROGRAMS ? params::kPresetCount : 0, 1), channels_(), channelCount_(0), values_(), given_(),
          stage_(getSampleRate()), transport_(kFrames), seed_(isDummyInstance() ? 0 : freshSeed()), reseed_(false), tempoInUse_(params::factoryOf(params::kBpm)), quartersPerBar_(4), ran_(false)
    {
        for (uint32_t k = 0; k < params::kCount; ++k) values_[k] = params::factoryOf(k);
        if (!isDummyInstance()) build(getSampleRate());  // asked for its description only otherwise
    }

    ~RitornelPlugin() override { drop(); }

protected:
    const char *getLabel() const override { return kChannels == 2 ? "ritornel_stereo" : "ritornel"; }
    const char *getDescription() const override
    {
        return "Records short takes of its input and keeps jumping back to the start of each take: its opening "
               "slice plays again and again, joined by short equal-power crossfades, a stutter or a buzz. Two "
               "LFOs locked to the song's tempo and position move the divisor (how many slices a take is cut "
               "into) and the take length.";
    }
    const char *getMaker() const override { return "ritornel developers"; }
    const char *getHomePage() const override { return ""; }
    const char *getLicense() const override { return "GPL-2.0-or-later"; }
    uint32_t getVersion() const override { return d_version(RITORNEL_VERSION_MAJOR, RITORNEL_VERSION_MINOR, RITORNEL_VERSION_PATCH); }
    int64_t getUniqueId() const override { return kChannels == 2 ? d_cconst('R', 't', 'n', 's') : d_cconst('R', 't', 'n', 'm'); }

    void initAudioPort(bool input, uint32_t index, AudioPort &port) override
    {
        port.groupId = kChannels == 2 ? kPortGroupStereo : kPortGroupMono;
        Plugin::initAudioPort(input, index, port);
    }

    void initPortGroup(uint32_t id, PortGroup &group) override
    {
        static const char *const names[kGroupCount][2] = {
            {"Main", "basic"}, {"Divisor LFO", "divisor_lfo"}, {"Take LFO", "take_lfo"}, {"Output", "wet_gain"}};
        if (id >= kGroupCount) return;
        group.name = names[id][0];
        group.symbol = names[id][1];
    }

    void initParameter(uint32_t index, Parameter &p) override { describeParameter(index, p); }

#if DISTRHO_PLUGIN_WANT_PROGRAMS
    void initProgramName(uint32_t index, String &name) override { name = params::kPresets[index].name; }

    void loadProgram(uint32_t index) override
    {
        for (const params::Setting &s : params::kPresets[index].settings) setParameterValue(s.id, s.value);
    }
#endif

    void initState(uint32_t, State &state) override
    {
        state.key = kSeedKey;
        state.defaultValue = "";
        state.label = "Random seed";
        state.hints = kStateIsOnlyForDSP;
    }

    float getParameterValue(uint32_t index) const override
    {
        if (index == params::kTempoInUse) return tempoInUse_;
        if (index == params::kGateOpen) return gateOpen_ ? 1.0f : 0.0f;
        return values_[index];
    }

    void setParameterValue(uint32_t index, float value) override
    {
        if (index >= params::kCount || index == params::kTempoInUse || index == params::kGateOpen) return;
        values_[index] = value;
        given_[index] = true;
        const controls::Control *row = params::controlOf(index);
        if (row && index != params::kBpm && index != params::kTake && index != params::kDivisor)
            for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->set(*row, value);
        if (index == params::kTake || index == params::kTakeNote) setTakeLength();
        if (index == params::kDivisor || index == params::kSliceNote || index == params::kGateMode) setDivisor();
        if (index == params::kMix || index == params::kGain || index == params::kBypass) followOutputSetting();
    }

    String getState(const char *key) const override
    {
        // a description's presets leave every instance's seed alone
        if (std::strcmp(key, kSeedKey) != 0 || isDummyInstance()) return String();
        return String(static_cast<unsigned int>(seed_.load()));
    }

    // Restored from a session: the sound starts afresh from that seed at
    // the next block, on the audio thread.
    void setState(const char *key, const char *value) override
    {
        if (std::strcmp(key, kSeedKey) != 0 || value[0] == '\0') return;
        seed_ = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        reseed_ = true;
    }

    // A host that restarts the plugin after it ran gets a new first take,
    // as from a new Pd object.
    void activate() override
    {
        if (ran_) restart();
        ran_ = false;
        notes_.releaseAll();
        stage_.jumpTo(outputSetting());
    }

#if DISTRHO_PLUGIN_WANT_MIDI_INPUT
    void run(const float **inputs, float **outputs, uint32_t frames, const MidiEvent *midi, uint32_t midiCount) override
    {
        play(inputs, outputs, frames, midi, midiCount);
    }
#else
    void run(const float **inputs, float **outputs, uint32_t frames) override { play(inputs, outputs, frames, nullptr, 0); }
#endif

public:
    LiveView &liveView() { return view_; }

    // VST3 and CLAP hosts give the rate after the plugin is made, outside
    // the audio thread: the channels are made anew for it, with the
    // settings the host gave.
    void sampleRateChanged(double rate) override
    {
        if (isDummyInstance()) return;
        drop();
        gateOpen_ = true;  // new engines play: the next block sets the gate anew
        build(rate);
        for (uint32_t k = 0; k < params::kCount; ++k) {
            const controls::Control *row = params::controlOf(k);
            if (row && given_[k] && k != params::kBpm)
                for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->set(*row, values_[k]);
        }
        const float bpm = tempoInUse_;
        tempoInUse_ = params::factoryOf(params::kBpm);
        setEngineTempo(bpm);
        if (takeInNotes()) setTakeLength();
        if (sliceInNotes() || lastKey_ >= 0) setDivisor();
    }

private:
    // The block is cut at the frames of its MIDI events, each acting on the
    // gate at its own sample.
    void play(const float **inputs, float **outputs, uint32_t frames, const MidiEvent *midi, uint32_t midiCount)
    {
        const TimePosition &time = getTimePosition();
        const bool newTempo = useTempo(time);
        int32_t position = 0;
        const Transport::Change change = transport_.follow(songOf(time), frames, position);
        if (change == Transport::Change::start) restartAt(position);
        else if (change == Transport::Change::jump) rejoinAt(position);
        else if (reseed_.exchange(false)) restart();
        else if (newTempo && time.playing) lockToSong(position);
        if (rolling_ && !time.playing) notes_.releaseAll();  // a stopped transport leaves no note held
        rolling_ = time.playing;
        followGate();
        ran_ = true;
        const bool shown = view_.watched();  // the window's view reads, never writes
        if (shown) view_.tap(inputs, kChannels, frames);
        uint32_t done = 0;
        for (uint32_t e = 0; e < midiCount; ++e) {
            const uint32_t at = midi[e].frame < frames ? midi[e].frame : frames;
            if (at > done) playPart(inputs, outputs, done, at - done);
            done = at > done ? at : done;
            if (midi[e].size <= MidiEvent::kDataSize) takeMidi(midi[e].data, midi[e].size);
        }
        playPart(inputs, outputs, done, frames - done);
        if (shown && channelCount_ > 0) view_.publish(channels_[0]->state(), tempoInUse_, gateOpen_);
    }

    void playPart(const float **inputs, float **outputs, uint32_t offset, uint32_t n)
    {
        if (n == 0) return;
        for (uint32_t c = 0; c < kChannels; ++c) {
            if (c < channelCount_) stage_.apply(*channels_[c], inputs[c] + offset, outputs[c] + offset, n);
            else std::memset(outputs[c] + offset, 0, sizeof(float) * n);
        }
        stage_.advance(n);
    }

    params::GateMode gateMode() const
    {
        const float v = values_[params::kGateMode];
        return v >= 0.5f && v < 1.5f ? params::kByParameter : v >= 1.5f && v < 2.5f ? params::kByMidi : params::kAlways;
    }

    // Whether the effect should play at the start of a block; a change opens
    // or shuts the gate there. Always, the engines' gate is never touched.
    void followGate()
    {
        const params::GateMode mode = gateMode();
        const bool open = mode == params::kAlways || (mode == params::kByParameter ? values_[params::kGate] > 0.5f
                                                                                     : notes_.any());
        if (open != gateOpen_) setGate(open);
    }

    void setGate(bool open)
    {
        const bool changed = open != gateOpen_;
        gateOpen_ = open;
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->setGate(open);
        if (changed) followOutputSetting();
    }

    // Every note pressed opens the gate at its frame, from a new take, with
    // its slice; the gate shuts when the last held note is released.
    void takeMidi(const uint8_t *data, uint32_t size)
    {
        const HeldNotes::Change change = notes_.take(data, size);
        if (change == HeldNotes::Change::none || gateMode() != params::kByMidi) return;
        if (notes_.any() && notes_.lastKey() != lastKey_) {
            lastKey_ = notes_.lastKey();
            setDivisor();
        }
        if (change == HeldNotes::Change::pressed) setGate(true);
        else if (!notes_.any() && gateOpen_) setGate(false);
    }

    void build(double rate)
    {
        view_.rate(static_cast<float>(rate));
        stage_ = OutputStage(rate);
        stage_.jumpTo(outputSetting());
        try {
            for (; channelCount_ < kChannels; ++channelCount_)
                channels_[channelCount_] = new Channel(static_cast<float>(rate));
        } catch (const std::bad_alloc &) {
            // a channel without its repeat buffer plays silence, never crashes
        }
        restart();
    }

    void drop()
    {
        for (; channelCount_ > 0; --channelCount_) delete channels_[channelCount_ - 1];
    }

    // The row of a note-value menu: the nearest, the nearer end outside
    // them; not a number: the first, off.
    static uint32_t noteRow(float v, uint32_t count)
    {
        const float last = static_cast<float>(count - 1);
        return !(v > 0) ? 0 : v < last ? static_cast<uint32_t>(v + 0.5f) : count - 1;
    }

    const params::NoteValue &takeNote() const
    {
        return params::kNoteValues[noteRow(values_[params::kTakeNote], params::kNoteValueCount)];
    }
    bool takeInNotes() const { return takeNote().beats != 0; }

    const params::NoteValue &sliceNote() const
    {
        return params::kSliceValues[noteRow(values_[params::kSliceNote], params::kSliceValueCount)];
    }
    bool sliceInNotes() const { return sliceNote().beats != 0; }

    // The take length the engines use: the Take length in ms, or the note
    // value at the tempo in use.
    float takeMs() const
    {
        const params::NoteValue &note = takeNote();
        const double beats = note.beats < 0 ? quartersPerBar_ : note.beats;
        return note.beats == 0 ? values_[params::kTake] : static_cast<float>(beats * 60000.0 / tempoInUse_);
    }

    void setTakeLength()
    {
        const float ms = takeMs();
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->set(params::control(params::kTake), ms);
        if (sliceInNotes()) setDivisor();
    }

    // The divisor the engines use: the Divisor, or the take over the slice
    // in note values at the tempo in use; in MIDI mode the last key pressed
    // may halve the slice.
    float divisorInUse() const
    {
        const float set = sliceInNotes() ? static_cast<float>(takeMs() / (sliceNote().beats * 60000.0 / tempoInUse_))
                                         : values_[params::kDivisor];
        return gateMode() == params::kByMidi ? notemap::divisorFor(lastKey_, set) : set;
    }

    void setDivisor()
    {
        const float divisor = divisorInUse();
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->set(params::control(params::kDivisor), divisor);
    }

    void followOutputSetting()
    {
        if (ran_) stage_.glideTo(outputSetting());
        else stage_.jumpTo(outputSetting());
    }

    OutputStage::Setting outputSetting() const
    {
        return {values_[params::kMix], values_[params::kGain], values_[params::kBypass] > 0.5f, !gateOpen_};
    }

    // The host's tempo while it sends one and the switch is on, the Tempo
    // parameter otherwise; handed to the engines only when it changes, and
    // then true.
    bool useTempo(const TimePosition &time)
    {
        useMetre(time.bbt);
        const bool host = values_[params::kFollow] > 0.5f && time.bbt.valid && time.bbt.beatsPerMinute > 0.0;
        return setEngineTempo(host ? static_cast<float>(std::fmin(time.bbt.beatsPerMinute, mapping::hostTempoMaxBpm))
                                   : values_[params::kBpm]);
    }

    // A bar of the host's metre in quarter notes, the beats the tempo and the
    // note values count: a bar of 7/8 is 3.5.
    void useMetre(const TimePosition::BarBeatTick &bbt)
    {
        if (!(bbt.valid && bbt.beatsPerBar > 0 && bbt.beatsPerBar < 1000 && bbt.beatType >= 1 && bbt.beatType <= 128))
            return;
        const double quarters = bbt.beatsPerBar * 4.0 / bbt.beatType;
        if (quarters == quartersPerBar_) return;
        quartersPerBar_ = quarters;
        if (takeInNotes() && takeNote().beats < 0) setTakeLength();
    }

    // The tempo as the engines hold it, 20 to 999 bpm, not a number 120:
    // what Tempo in use shows and the note values count.
    bool setEngineTempo(float wanted)
    {
        const float bpm = mapping::hostTempo(wanted);
        if (bpm == tempoInUse_) return false;
        tempoInUse_ = bpm;
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->setTempoBpm(bpm);
        if (takeInNotes()) setTakeLength();
        else if (sliceInNotes()) setDivisor();
        return true;
    }

    // The random shapes start from the instance's seed at every restart:
    // the same passage plays the same random levels.
    void restart()
    {
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->restart(seed_);
    }

    // Play starts: the same passage sounds the same on every play and bounce,
    // whatever played before.
    void restartAt(int32_t position)
    {
        restart();
        lockToSong(position);
    }

    // The LFOs re-timed where the tempo changes, not at the next slice: they
    // stay where the song puts them through steps and ramps of tempo.
    void lockToSong(int32_t position)
    {
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->lockToSong(position);
    }

    // The rolling song jumped: the takes start there as at a start, joined
    // to what was playing instead of cut.
    void rejoinAt(int32_t position)
    {
        for (uint32_t c = 0; c < channelCount_; ++c) channels_[c]->rejoin(seed_, position);
    }

    // The song position in beats from the host's bar, beat and tick where
    // it gives them (CLAP gives no song position in samples).
    Transport::Song songOf(const TimePosition &time) const
    {
        const TimePosition::BarBeatTick &bbt = time.bbt;
        const bool beats = bbt.valid && bbt.beatsPerMinute > 0 && bbt.ticksPerBeat > 0 && bbt.beatsPerBar > 0 &&
                           bbt.bar >= 1 && bbt.beat >= 1;
        return {time.playing, time.frame, beats,
                beats ? (bbt.bar - 1) * static_cast<double>(bbt.beatsPerBar) + (bbt.beat - 1) + bbt.tick / bbt.ticksPerBeat : 0,
                beats ? 60.0 / bbt.beatsPerMinute * getSampleRate() : 0, beats ? bbt.beatsPerBar : 0};
    }

    Channel *channels_[kChannels];
    uint32_t channelCount_;
    float values_[params::kCount];
    bool given_[params::kCount];  // set by the host since the plugin was made
    OutputStage stage_;
    Transport transport_;
    std::atomic<uint32_t> seed_;
    std::atomic<bool> reseed_;
    float tempoInUse_;
    double quartersPerBar_;  // the host's metre, for a take of a bar
    bool ran_;
    bool rolling_ = false;   // the host's transport at the last block
    HeldNotes notes_;
    int lastKey_ = -1;       // the last key pressed, which chooses the slice in MIDI mode
    bool gateOpen_ = true;   // the engines' gate
    LiveView view_;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RitornelPlugin)
};

Plugin *createPlugin() { return new RitornelPlugin(); }

LiveView *liveViewOf(void *plugin)
{
    return plugin ? &static_cast<RitornelPlugin *>(static_cast<Plugin *>(plugin))->liveView() : nullptr;
}

END_NAMESPACE_DISTRHO
