// The CLAP plugins as a CLAP host runs them: the entry and the factory, the
// parameters made from the table of controls, processing with parameter
// and transport events, and the state.
#include "ClapHost.h"
#include "Parameters.h"
#include "RampTrace.h"
#include "Noise.h"
#include "RampTrace.h"
#include "SongChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

using namespace claptest;

namespace {

const char *const kFiles[] = {RITORNEL_CLAP_DIR "/ritornel-mono.clap", RITORNEL_CLAP_DIR "/ritornel-stereo.clap"};
const double kRate = 48000;

struct Case {
    const char *file, *id, *name;
    int channels;
};

const Case kCases[] = {{kFiles[0], "ritornel.mono", "Ritornel", 1}, {kFiles[1], "ritornel.stereo", "Ritornel Stereo", 2}};

void PrintTo(const Case &c, std::ostream *os) { *os << c.id; }

class Clap : public testing::TestWithParam<Case> {};

long firstDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t n = 0; n < a.size(); ++n)
        if (std::memcmp(&a[n], &b[n], sizeof(float)) != 0) return static_cast<long>(n);
    return -1;
}

void useRandomShapes(Plugin &fx)
{
    fx.set("Divisor LFO shape", 6);
    fx.set("Divisor LFO rate", 12);
    fx.set("Divisor LFO depth", 1);
    fx.set("Take LFO shape", 7);
    fx.set("Take LFO depth", 0.8);
}

} // namespace

TEST_P(Clap, FactoryOffersThePluginByItsIdNameAndVendor)
{
    const Case c = GetParam();
    Module module(c.file);
    ASSERT_EQ(1u, module.factory()->get_plugin_count(module.factory()));
    const clap_plugin_descriptor *d = module.factory()->get_plugin_descriptor(module.factory(), 0);
    EXPECT_STREQ(c.id, d->id);
    EXPECT_STREQ(c.name, d->name);
    EXPECT_STREQ("ritornel developers", d->vendor);
    // DPF 1.6 leaves the descriptor's version empty (the plugin's own version
    // reaches LV2 and VST3)
    bool effect = false;
    for (const char *const *f = d->features; *f; ++f) effect = effect || std::strcmp(*f, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT) == 0;
    EXPECT_TRUE(effect);
    Plugin fx(module, c.id, kRate);
    EXPECT_EQ(c.channels, fx.channels());
}

// Every control of the table with a plugin symbol is a parameter by its
// label, with the table's range and factory setting (the tempo over the
// range hosts use), and the plugin's own follow it.
TEST_P(Clap, ParametersAreTheTablesAndThePluginsOwn)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    const auto &p = fx.parameters();
    EXPECT_EQ(params::kCount, p.size());
    for (const controls::Control &row : controls::kControls) {
        if (row.symbol[0] == '\0') continue;
        SCOPED_TRACE(row.label);
        ASSERT_EQ(1u, p.count(row.label));
        const Plugin::Parameter &q = p.at(row.label);
        const bool tempo = std::strcmp(row.symbol, "bpm") == 0;
        EXPECT_FLOAT_EQ(tempo ? 20.0f : row.min, static_cast<float>(q.min));
        EXPECT_FLOAT_EQ(tempo ? 999.0f : row.max, static_cast<float>(q.max));
        EXPECT_FLOAT_EQ(row.kind == controls::Kind::rateRow ? std::trunc(row.factory) : row.factory,
                        static_cast<float>(q.factory));
        EXPECT_EQ(row.kind != controls::Kind::number, (q.flags & CLAP_PARAM_IS_STEPPED) != 0);
    }
    const struct {
        const char *name;
        double min, max, factory;
    } own[] = {{"Dry/wet", 0, 100, 100}, {"Output gain", -26, 6, 0}, {"Follow host tempo", 0, 1, 1}, {"Bypass", 0, 1, 0},
               {"Gate mode", 0, 2, 0}, {"Gate", 0, 1, 0}, {"Slice in note values", 0, 15, 0}};
    for (const auto &o : own) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(1u, p.count(o.name));
        EXPECT_EQ(o.min, p.at(o.name).min);
        EXPECT_EQ(o.max, p.at(o.name).max);
        EXPECT_EQ(o.factory, p.at(o.name).factory);
    }
    EXPECT_TRUE(p.at("Bypass").flags & CLAP_PARAM_IS_BYPASS);
    EXPECT_TRUE(p.at("Tempo in use").flags & CLAP_PARAM_IS_READONLY);
    EXPECT_TRUE(p.at("Gate open").flags & CLAP_PARAM_IS_READONLY);
}

// Each rate row reads as the rate it runs at, "N cycles / M beats", in
// every rate menu; every shape and note value has a label of its own.
TEST_P(Clap, MenusSayWhatEachRowIs)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    for (const char *menu : {"Divisor LFO rate", "Take LFO rate"})
        for (int row = 0; row < TempoRateTable::rowCount; ++row) {
            const std::string shown = fx.text(menu, row);
            SCOPED_TRACE(std::string(menu) + ": " + shown);
            int cycles = 0, beats = 1, end = 0;
            char cycleWord[8] = "", beatWord[8] = "";
            if (std::sscanf(shown.c_str(), "%d %7s / %d %7s%n", &cycles, cycleWord, &beats, beatWord, &end) != 4) {
                beats = 1;
                ASSERT_EQ(2, std::sscanf(shown.c_str(), "%d %7s / beat%n", &cycles, cycleWord, &end));
                EXPECT_STREQ("", shown.c_str() + end);
            } else {
                EXPECT_STREQ("beats", beatWord);
            }
            EXPECT_STREQ(cycles == 1 ? "cycle" : "cycles", cycleWord);
            EXPECT_FLOAT_EQ(kTempoRates[row].rate, static_cast<float>(cycles) / static_cast<float>(beats));
        }
    for (const auto &menu : {std::make_pair("Divisor LFO shape", 8), std::make_pair("Take in note values", 15),
                             std::make_pair("Slice in note values", 16), std::make_pair("Gate mode", 3)}) {
        std::set<std::string> labels;
        for (int row = 0; row < menu.second; ++row) labels.insert(fx.text(menu.first, row));
        EXPECT_EQ(static_cast<size_t>(menu.second), labels.size()) << menu.first;
    }
}

// A value reads with its unit, as few decimals as it needs.
TEST_P(Clap, ValuesReadWithTheirUnits)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    const struct {
        const char *name;
        double value;
        const char *shown;
    } cases[] = {{"Take length", 81, "81 ms"},      {"Divisor", 27, "27"},        {"Tempo", 120, "120 bpm"},
                 {"Output gain", -3.5, "-3.5 dB"},  {"Output gain", 0, "0 dB"},   {"Dry/wet", 100, "100 %"},
                 {"Divisor LFO depth", 0.333, "0.33"}, {"Tempo in use", 96.25, "96.25 bpm"},
                 {"Take LFO shape", 6, "Random steps"}};
    for (const auto &k : cases) EXPECT_EQ(k.shown, fx.text(k.name, k.value)) << k.name;
}

// The ids saved sessions and automation hold: these numbers never change.
TEST_P(Clap, ParameterIdsAreTheOnesHostsStored)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    const struct {
        const char *name;
        clap_id id;
    } stored[] = {{"Divisor", 0},          {"Take length", 1},        {"Tempo", 2},          {"Divisor LFO rate", 3},
                  {"Divisor LFO depth", 4}, {"Divisor LFO shape", 5}, {"Take LFO rate", 6},  {"Take LFO depth", 7},
                  {"Take LFO shape", 8},    {"Dry/wet", 9},           {"Output gain", 10},   {"Follow host tempo", 11},
                  {"Take in note values", 12}, {"Bypass", 13},        {"Tempo in use", 14},  {"Gate mode", 15},
                  {"Gate", 16},             {"Slice in note values", 17}, {"Gate open", 18}};
    for (const auto &s : stored) {
        ASSERT_EQ(1u, fx.parameters().count(s.name)) << s.name;
        EXPECT_EQ(s.id, fx.parameters().at(s.name).id) << s.name;
    }
}

// Settings sent as events reach the sound; the tempo of the transport shows
// in Tempo in use; a bypassed plugin gives its input.
TEST_P(Clap, ProcessTakesSettingsAndTheTransportsTempo)
{
    const Case c = GetParam();
    Module module(c.file);
    const std::vector<std::vector<float>> in(c.channels, noise(48000, 1));
    Plugin plain(module, c.id, kRate), cut(module, c.id, kRate), bypassed(module, c.id, kRate);
    cut.set("Divisor", 90);
    cut.sendPosition({false, 0, 140});
    bypassed.set("Bypass", 1);
    const auto a = plain.process(in, 512), b = cut.process(in, 512), d = bypassed.process(in, 512);
    EXPECT_NE(-1, firstDifference(a[0], b[0]));
    EXPECT_EQ(140, cut.get("Tempo in use"));
    EXPECT_EQ(120, plain.get("Tempo in use"));
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(-1, firstDifference(in[ch], d[ch])) << "channel " << ch;
}

namespace {

using songtest::TempoCase;

class ClapTempo : public testing::TestWithParam<TempoCase> {};

// Fast LFOs: a tempo 10 bpm off sounds otherwise.
Plugin &withFastLfos(Plugin &fx, bool follow, double bpm)
{
    fx.set("Divisor LFO rate", 16);
    fx.set("Divisor LFO depth", 1);
    fx.set("Take LFO rate", 12);
    fx.set("Take LFO depth", 0.5);
    fx.set("Follow host tempo", follow);
    fx.set("Tempo", bpm);
    return fx;
}

} // namespace

// CLAP passes the host's tempo as it comes, not a number too: then the
// Tempo parameter counts, as when the host sends none. The LFOs follow the
// tempo Tempo in use shows, as if set by hand, and one not a number is 120.
TEST_P(ClapTempo, LfosFollowTheTempoTheOutputShows)
{
    const TempoCase c = GetParam();
    Module module(kFiles[0]);
    Plugin fx(module, kCases[0].id, kRate), byHand(module, kCases[0].id, kRate), off(module, kCases[0].id, kRate);
    withFastLfos(fx, c.follow, c.ownBpm);
    withFastLfos(byHand, false, c.inUse);
    withFastLfos(off, false, c.inUse - 10);
    if (c.hostBpm != 0) fx.sendPosition({false, 0, c.hostBpm});
    const std::vector<std::vector<float>> in = {noise(kRate * 3, 4)};
    const std::vector<float> out = fx.process(in, 512)[0];
    EXPECT_EQ(c.inUse, fx.get("Tempo in use"));
    EXPECT_EQ(-1, firstDifference(byHand.process(in, 512)[0], out));
    EXPECT_NE(-1, firstDifference(off.process(in, 512)[0], out));
}

INSTANTIATE_TEST_SUITE_P(Tempos, ClapTempo,
                         testing::Values(TempoCase{"host's tempo", true, 140, 100, 140},
                                         TempoCase{"host's tempo not a number: own tempo", true, NAN, 100, 100},
                                         TempoCase{"host's tempo not a number, own at the factory's", true, NAN, 120, 120},
                                         TempoCase{"own tempo not a number: 120", false, 140, NAN, 120},
                                         TempoCase{"host's tempo infinite: held at 999", true, INFINITY, 100, 999},
                                         TempoCase{"host's tempo 1e300: held at 999", true, 1e300, 100, 999}));

namespace {

struct MetreCase {
    int beatsPerBar, beatUnit;
    int takeLength;  // samples at 48 kHz and 120 bpm
};

void PrintTo(const MetreCase &c, std::ostream *os) { *os << c.beatsPerBar << "/" << c.beatUnit; }

class BarTake : public testing::TestWithParam<MetreCase> {};

} // namespace

// A take of "1 bar" lasts a bar of the host's metre, its beats counted in
// quarter notes as CLAP's tempo counts them: 7/8 is three and a half.
TEST_P(BarTake, LastsABarOfTheHostsMetre)
{
    const MetreCase c = GetParam();
    Module module(kFiles[0]);
    Plugin fx(module, kCases[0].id, kRate);
    fx.set("Take in note values", params::kNoteValueCount - 1);
    fx.set("Divisor", 2);
    fx.set("Take LFO depth", 0);
    fx.setMetre(c.beatsPerBar, c.beatUnit);
    fx.sendPosition({false, 0, 120});
    const std::vector<pdtest::Take> takes = pdtest::takesOf(pdtest::slicesOf(fx.process({ramp(48000 * 8)}, 512)[0]));
    ASSERT_GE(takes.size(), 2u);
    for (const pdtest::Take &t : takes) EXPECT_NEAR(c.takeLength, t.length, 1) << "the take at " << t.start;
}

INSTANTIATE_TEST_SUITE_P(Metres, BarTake,
                         testing::Values(MetreCase{4, 4, 96000}, MetreCase{3, 4, 72000}, MetreCase{7, 8, 84000},
                                         MetreCase{6, 8, 72000}));

// An instance that loads another's state plays what it plays, random
// shapes and settings alike; two instances without it differ.
TEST_P(Clap, StateRestoresSettingsAndTheRandomSeed)
{
    const Case c = GetParam();
    Module module(c.file);
    const std::vector<std::vector<float>> in(c.channels, noise(96000, 2));
    Plugin a(module, c.id, kRate), b(module, c.id, kRate);
    useRandomShapes(a);
    useRandomShapes(b);
    a.set("Take length", 120);
    a.process(std::vector<std::vector<float>>(c.channels, std::vector<float>(1)), 1);  // the settings arrive
    const std::string saved = a.saveState();
    Plugin reloaded(module, c.id, kRate);
    reloaded.loadState(saved);
    EXPECT_EQ(120, reloaded.get("Take length"));
    EXPECT_EQ(6, reloaded.get("Divisor LFO shape"));
    Plugin fresh(module, c.id, kRate);
    fresh.loadState(saved);
    b.set("Take length", 120);
    const auto fromB = b.process(in, 256), fromFresh = fresh.process(in, 256);
    Plugin again(module, c.id, kRate);
    again.loadState(saved);
    EXPECT_EQ(-1, firstDifference(fromFresh[0], again.process(in, 256)[0]));
    EXPECT_NE(-1, firstDifference(fromFresh[0], fromB[0])) << "two instances share their random levels";
}

// Locked to the song through CLAP's transport: the same passage from the
// same position sounds the same after playing elsewhere, once the join into
// it from what played before is over (a join lasts 6 % of a slice at most:
// here under 250 samples).
TEST_P(Clap, SamePassageIsBitIdenticalAfterARelocate)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    useRandomShapes(fx);
    const std::vector<float> in = noise(96000, 3);
    auto playFrom = [&](double beats) {
        std::vector<float> out(in.size());
        std::vector<std::vector<float>> outs(c.channels, std::vector<float>(in.size()));
        for (size_t at = 0; at < in.size(); at += 500) {
            fx.sendPosition({true, beats + at / 24000.0, 120});
            std::vector<const float *> i(c.channels, in.data() + at);
            std::vector<float *> o;
            for (auto &ch : outs) o.push_back(ch.data() + at);
            fx.process(i, o, static_cast<uint32_t>(std::min<size_t>(500, in.size() - at)));
        }
        return outs[0];
    };
    const long pastTheJoin = 1000;
    const std::vector<float> first = playFrom(8);
    playFrom(30);
    const std::vector<float> again = playFrom(8);
    EXPECT_EQ(-1, firstDifference(std::vector<float>(first.begin() + pastTheJoin, first.end()),
                                  std::vector<float>(again.begin() + pastTheJoin, again.end())));
}

// Values past a parameter's range, which CLAP hands the plugin as they
// are: each gives what its nearest sane setting gives, not a number the
// factory one. Heard after the gains' 20 ms glide.
TEST_P(Clap, ValuesPastTheRangeGiveTheNearestSetting)
{
    enum Heard { effect, input };
    const struct {
        const char *name;
        double value;
        Heard heard;
    } rows[] = {
        {"Dry/wet", NAN, effect},
        {"Dry/wet", 1e30, effect},
        {"Dry/wet", -5, input},
        {"Output gain", NAN, effect},
    };
    const Case c = GetParam();
    Module module(c.file);
    const std::vector<std::vector<float>> in(c.channels, noise(24000, 4));
    const size_t glided = 2400;
    auto after = [&](const std::vector<float> &v) { return std::vector<float>(v.begin() + glided, v.end()); };
    Plugin plain(module, c.id, kRate);
    const auto wet = plain.process(in, 256);
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " " << row.value);
        Plugin fx(module, c.id, kRate);
        fx.set(row.name, row.value);
        const auto out = fx.process(in, 256);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(-1, firstDifference(after(row.heard == effect ? wet[ch] : in[ch]), after(out[ch])))
                << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, Clap, testing::ValuesIn(kCases));

namespace {

// A CLAP host hands the plugin its transport with every block: the song's
// own position each time, or only where it changes (play starting, a jump,
// a new tempo), rolling on at the tempo last sent in between. A tempo that
// changes inside a block shows from the next one.
std::vector<float> playSong(const HostSong &song, const std::vector<float> &in, int block, songtest::Sends sends,
                            songtest::Look look)
{
    Module module(kFiles[0]);
    Plugin fx(module, kCases[0].id, songtest::kRate);
    if (look != songtest::Look::factory) fx.set("Take LFO depth", 0);
    if (look == songtest::Look::beatSquare) {
        fx.set("Divisor", 8);
        fx.set("Take length", 400);
        fx.set("Divisor LFO shape", 2);
        fx.set("Divisor LFO rate", 7);
        fx.set("Divisor LFO depth", 1);
    }
    const int64_t samples = static_cast<int64_t>(in.size());
    const std::vector<int64_t> at = song.frames(samples), starts = song.blockStarts(samples, block);
    std::vector<float> out(in.size());
    double sentBpm = 0;
    for (size_t b = 0; b < starts.size(); ++b) {
        const int64_t t0 = starts[b], n = (b + 1 < starts.size() ? starts[b + 1] : samples) - t0;
        const bool jump = b == 0 || at[t0] != at[t0 - 1] + 1;
        const double bpm = song.bpmAt(at[t0]);
        if (sends == songtest::Sends::everyBlock || jump || bpm != sentBpm) {
            fx.sendPosition({true, song.beatsAt(at[t0]), bpm});
            sentBpm = bpm;
        }
        fx.process({in.data() + t0}, {out.data() + t0}, static_cast<uint32_t>(n));
    }
    return out;
}

} // namespace

RITORNEL_SONG_CHANGE_TESTS(playSong);

namespace {

// What reaches the note port at a sample of the whole render: a MIDI
// message, or a CLAP note event when `asNote` (a note on or off).
struct NoteEvent {
    int frame;
    std::vector<uint8_t> midi;
    bool asNote;
};

std::vector<uint8_t> noteOn(int key, int channel = 0) { return {uint8_t(0x90 | channel), uint8_t(key), 100}; }
std::vector<uint8_t> noteOff(int key, int channel = 0) { return {uint8_t(0x80 | channel), uint8_t(key), 0}; }

struct Setting {
    const char *name;
    double value;
};

// MIDI mode with the LFOs still: a take of 81 ms is 3888 samples at 48 kHz,
// cut into 27 slices of 144.
const std::vector<Setting> kByMidi = {{"Gate mode", 2}, {"Divisor LFO depth", 0}, {"Take LFO depth", 0}};
const int kOpen = 5000;   // inside a block of 64, 1000 and 4096
const int kShut = 30000;  // inside a repeat, 1672 samples into its take

// A ramp on every channel through the plugin in blocks of `block`, each
// event sent with the block it falls in, at its frame there; the transport
// rolling until `stop` (a block's start) when it is given.
std::vector<std::vector<float>> playNotes(const Case &c, const std::vector<Setting> &settings,
                                          const std::vector<NoteEvent> &events, uint32_t block, int stop = -1)
{
    Module module(c.file);
    Plugin fx(module, c.id, kRate, block);
    for (const Setting &s : settings) fx.set(s.name, s.value);
    const std::vector<float> in = ramp(48000);
    std::vector<std::vector<float>> out(c.channels, std::vector<float>(in.size()));
    size_t next = 0;
    for (size_t at = 0; at < in.size(); at += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, in.size() - at));
        if (stop >= 0) fx.sendPosition({static_cast<int>(at) < stop, at / 24000.0, 120});
        for (; next < events.size() && static_cast<size_t>(events[next].frame) < at + n; ++next) {
            const NoteEvent &e = events[next];
            const uint32_t frame = static_cast<uint32_t>(e.frame - static_cast<int>(at));
            if (e.asNote) fx.sendNote(frame, (e.midi[0] & 0xf0) == 0x90, e.midi[1], e.midi[0] & 0x0f);
            else fx.sendMidi(frame, e.midi);
        }
        std::vector<const float *> i(c.channels, in.data() + at);
        std::vector<float *> o;
        for (auto &ch : out) o.push_back(ch.data() + at);
        fx.process(i, o, n);
    }
    return out;
}

bool inputFrom(const std::vector<float> &out, int from)
{
    for (size_t n = static_cast<size_t>(from); n < out.size(); ++n)
        if (out[n] != static_cast<float>(n + 1)) return false;
    return true;
}

} // namespace

// A note on at a frame inside a block plays the effect from a new take at
// that frame, its note off joins the input at its frame; the same bits in
// every channel at blocks of 1 to 4096, as CLAP note events or as MIDI.
TEST_P(Clap, NotesOpenAndShutTheGateAtTheirFrames)
{
    const Case c = GetParam();
    const auto held = playNotes(c, kByMidi, {{kOpen, noteOn(60), true}}, 64);
    const auto reference = playNotes(c, kByMidi, {{kOpen, noteOn(60), true}, {kShut, noteOff(60), true}}, 64);
    EXPECT_EQ("", pdtest::gateProblems(reference[0], held[0], kOpen, kShut));
    for (uint32_t block : {1u, 64u, 1000u, 4096u})
        for (bool asNote : {false, true}) {
            const auto out = playNotes(c, kByMidi, {{kOpen, noteOn(60), asNote}, {kShut, noteOff(60), asNote}}, block);
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(-1, firstDifference(reference[0], out[ch])) << "block " << block << ", as a note " << asNote;
        }
}

// Every way a note ends ends it, at its frame, and nothing else does: no
// note stays stuck.
TEST_P(Clap, EveryWayANoteEndsShutsTheGate)
{
    const Case c = GetParam();
    const int stop = 30 * 1000;  // a block's start, where a transport's stop shows
    const struct {
        const char *how;
        std::vector<NoteEvent> events;  // after the note on at kOpen
        bool transportStops;
        bool releases;      // the output is the input soon after `stop`
        bool likeANoteOff;  // and the same as a note off there, to the bit
    } ways[] = {
        {"note off", {{stop, noteOff(62), false}}, true, true, true},
        {"note on at velocity 0", {{stop, {0x90, 62, 0}, false}}, true, true, true},
        {"all notes off", {{stop, {0xb0, 123, 0}, false}}, false, true, true},
        {"all sound off", {{stop, {0xb0, 120, 0}, false}}, false, true, true},
        {"the transport stops", {}, true, true, true},
        {"pressed twice, released once", {{kOpen + 10, noteOn(62), false}, {stop, noteOff(62), false}}, false, true,
         false},
        {"all notes off on another channel", {{stop, {0xb1, 123, 0}, false}}, false, false, false},
        {"another key released", {{stop, noteOff(63), false}}, false, false, false},
    };
    const auto reference = playNotes(c, kByMidi, {{kOpen, noteOn(62), false}, {stop, noteOff(62), false}}, 1000, stop);
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        std::vector<NoteEvent> events = {{kOpen, noteOn(62), false}};
        events.insert(events.end(), way.events.begin(), way.events.end());
        const auto out = playNotes(c, kByMidi, events, 1000, way.transportStops ? stop : 1 << 30);
        EXPECT_EQ(way.releases, inputFrom(out[0], stop + 64));
        if (way.likeANoteOff) {
            EXPECT_EQ(-1, firstDifference(reference[0], out[0]));
        }
    }
}

// C3 and below play the divisor as set, each key above halves the slice up
// to G3 (1/128), as the README's table says: the takes after the note's
// are cut into such slices.
TEST_P(Clap, TheKeyChoosesTheSlice)
{
    const Case c = GetParam();
    const struct {
        int key;
        double divisor;
    } keys[] = {{40, 27}, {60, 27}, {61, 2}, {62, 4}, {64, 16}, {66, 64}, {67, 128}, {100, 128}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key);
        const auto out = playNotes(c, kByMidi, {{kOpen, noteOn(k.key), false}}, 64);
        const std::vector<pdtest::Take> takes = pdtest::takesOf(pdtest::slicesOf(out[0]));
        ASSERT_GE(takes.size(), 2u);
        for (const pdtest::Take &t : takes) {
            if (t.start <= kOpen) continue;
            EXPECT_NEAR(3888 / k.divisor, t.slices[0].length, 1) << "the take at " << t.start;
        }
    }
}

// The divisor LFO moves the slice a key chooses, C#3's half of the take
// too: the takes' first slices differ.
TEST_P(Clap, TheDivisorLfoMovesTheKeysSlice)
{
    const Case c = GetParam();
    for (int key : {61, 62}) {
        const auto out = playNotes(c, {{"Gate mode", 2}, {"Take LFO depth", 0}, {"Divisor LFO depth", 1},
                                       {"Divisor LFO rate", 16}},
                                   {{kOpen, noteOn(key), false}}, 64);
        std::set<int> lengths;
        for (const pdtest::Take &t : pdtest::takesOf(pdtest::slicesOf(out[0])))
            if (t.start > kOpen) lengths.insert(t.slices[0].length);
        EXPECT_GT(lengths.size(), 1u) << "key " << key;
    }
}

// Always, the default, is the effect as without a gate: notes change nothing.
TEST_P(Clap, AlwaysPlaysTheEffectWhateverNotesArrive)
{
    const Case c = GetParam();
    const std::vector<Setting> always = {{"Divisor LFO depth", 0}, {"Take LFO depth", 0}};
    const auto plain = playNotes(c, always, {}, 64);
    const auto played = playNotes(
        c, always, {{kOpen, noteOn(62), true}, {kShut, noteOff(62), true}, {kShut + 5, {0xb0, 123, 0}, false}}, 64);
    EXPECT_EQ(-1, firstDifference(plain[0], played[0]));
}

// Gate open, an output, shows whether the effect plays after each block.
TEST_P(Clap, GateOpenShowsWhetherTheEffectPlays)
{
    const Case c = GetParam();
    Module module(c.file);
    Plugin fx(module, c.id, kRate);
    const std::vector<std::vector<float>> in(c.channels, std::vector<float>(64));
    const struct {
        double mode, gate;
        std::vector<uint8_t> midi;
        double open;
    } steps[] = {{0, 0, {}, 1}, {2, 0, {}, 0}, {2, 0, noteOn(60), 1}, {2, 0, noteOff(60), 0},
                 {1, 0, {}, 0}, {1, 1, {}, 1}, {0, 0, {}, 1}};
    for (const auto &step : steps) {
        fx.set("Gate mode", step.mode);
        fx.set("Gate", step.gate);
        if (!step.midi.empty()) fx.sendMidi(10, step.midi);
        fx.process(in, 64);
        EXPECT_EQ(step.open, fx.get("Gate open")) << "mode " << step.mode << ", gate " << step.gate;
    }
}

// A transport that stops releases the held note: the input from that block.
TEST_P(Clap, TransportStopShutsTheGate)
{
    const Case c = GetParam();
    const int stop = 30000;  // a block's start at blocks of 1000
    const auto stopped = playNotes(c, kByMidi, {{kOpen, noteOn(60), true}}, 1000, stop);
    const auto released = playNotes(c, kByMidi, {{kOpen, noteOn(60), true}, {stop, noteOff(60), true}}, 1000, stop);
    EXPECT_EQ(-1, firstDifference(released[0], stopped[0]));
    EXPECT_TRUE(inputFrom(stopped[0], stop + 64));
}

// A shut gate gives the input itself at any mix, not the input mixed with
// itself (3 dB up at 50 %): from the first block when shut from the start,
// and once the mix has glided back (20 ms) after a note's release.
TEST_P(Clap, AShutGateGivesTheInputAtAnyMix)
{
    const Case c = GetParam();
    for (double mix : {50.0, 0.0, 100.0}) {
        SCOPED_TRACE(mix);
        const auto shut = playNotes(c, {{"Gate mode", 1}, {"Gate", 0}, {"Dry/wet", mix}}, {}, 64);
        EXPECT_TRUE(inputFrom(shut[0], 0));
        std::vector<Setting> settings = kByMidi;
        settings.push_back({"Dry/wet", mix});
        const auto released = playNotes(c, settings, {{kOpen, noteOn(60), false}, {kShut, noteOff(60), false}}, 64);
        EXPECT_TRUE(inputFrom(released[0], kShut + 960 + 64));
        EXPECT_FALSE(inputFrom(released[0], kOpen + 960));
    }
}
