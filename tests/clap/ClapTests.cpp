// The CLAP plugins as a CLAP host runs them: the entry and the factory, the
// parameters made from the table of controls, processing with parameter
// and transport events, and the state.
#include "ClapHost.h"
#include "Parameters.h"
#include "Noise.h"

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
    } own[] = {{"Dry/wet", 0, 100, 100}, {"Output gain", -26, 6, 0}, {"Follow host tempo", 0, 1, 1}, {"Bypass", 0, 1, 0}};
    for (const auto &o : own) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(1u, p.count(o.name));
        EXPECT_EQ(o.min, p.at(o.name).min);
        EXPECT_EQ(o.max, p.at(o.name).max);
        EXPECT_EQ(o.factory, p.at(o.name).factory);
    }
    EXPECT_TRUE(p.at("Bypass").flags & CLAP_PARAM_IS_BYPASS);
    EXPECT_TRUE(p.at("Tempo in use").flags & CLAP_PARAM_IS_READONLY);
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
    for (const auto &menu : {std::make_pair("Divisor LFO shape", 8), std::make_pair("Take in note values", 15)}) {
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
                  {"Take in note values", 12}, {"Bypass", 13},        {"Tempo in use", 14}};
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
// same position sounds the same after playing elsewhere.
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
    const std::vector<float> first = playFrom(8);
    playFrom(30);
    EXPECT_EQ(-1, firstDifference(first, playFrom(8)));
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
