// The plugins as a DAW runs them, through lilv: instances on two threads at
// once, no heap call inside run(), settings changed between run() calls
// against ritornel~ in Pd getting the same messages between its blocks, the
// transport's tempo, the dry/wet mix, the random shapes and memory that
// runs out.
#include "HeapCount.h"
#include "LilvHost.h"
#include "RampTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <random>
#include <thread>
#include <vector>

using namespace lv2test;

namespace {

typedef std::vector<std::vector<float>> Signals;

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The first sample where two signals differ in their bits, or -1.
long firstDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t n = 0; n < a.size(); ++n)
        if (bitsOf(a[n]) != bitsOf(b[n])) return static_cast<long>(n);
    return -1;
}

std::vector<float> noise(int samples, unsigned seed)
{
    std::vector<float> v(samples);
    for (float &x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    }
    return v;
}

// the bundle as built, with LV2's own descriptions
World &world()
{
    static bool pathSet = setenv("LV2_PATH", RITORNEL_LV2_PATH, 1) == 0;
    static World w;
    (void)pathSet;
    return w;
}

struct Setting {
    const char *symbol;
    float value;
};

void apply(Instance &fx, const std::vector<Setting> &settings)
{
    for (const Setting &s : settings) fx.set(s.symbol, s.value);
}

} // namespace

// Hosts run instances on several threads at once: neither may change what
// the other plays. Both cross-fade at every slice, with lengths of a few to a
// few hundred samples that keep changing, and both mix in their dry input.
TEST(Threads, TwoInstancesOnTwoThreadsGiveWhatEachGivesAlone)
{
    const int samples = 48000 * 10, block = 64;
    const std::vector<Setting> settingsA = {{"divisor", 30}, {"take", 100}, {"divisor_depth", 0.9f}, {"divisor_rate", 18},
                                            {"mix", 0.8f}};
    const std::vector<Setting> settingsB = {{"divisor", 25}, {"take", 90}, {"divisor_depth", 0.9f}, {"divisor_rate", 14},
                                            {"divisor_shape", 1}, {"take_depth", 0.5f}, {"mix", 0.5f}};
    const Signals inA = {noise(samples, 1)}, inB = {noise(samples, 2)};
    Signals aloneA, aloneB;
    {
        Instance a(world(), kMono, 48000);
        apply(a, settingsA);
        aloneA = a.process(inA, block);
        Instance b(world(), kMono, 48000);
        apply(b, settingsB);
        aloneB = b.process(inB, block);
    }
    for (int round = 0; round < 5; ++round) {
        Instance a(world(), kMono, 48000), b(world(), kMono, 48000);
        apply(a, settingsA);
        apply(b, settingsB);
        Signals outA = {std::vector<float>(samples)}, outB = {std::vector<float>(samples)};
        std::atomic<int> arrived(0);
        // both threads start every block together, so the two run() calls overlap
        auto play = [&](Instance &fx, const Signals &in, Signals &out) {
            for (int at = 0, k = 0; at < samples; at += block, ++k) {
                arrived.fetch_add(1);
                while (arrived.load() < 2 * (k + 1)) {
                }
                fx.run({in[0].data() + at}, {out[0].data() + at}, block);
            }
        };
        std::thread ta(play, std::ref(a), std::cref(inA), std::ref(outA));
        std::thread tb(play, std::ref(b), std::cref(inB), std::ref(outB));
        ta.join();
        tb.join();
        ASSERT_EQ(-1, firstDifference(aloneA[0], outA[0])) << "round " << round;
        ASSERT_EQ(-1, firstDifference(aloneB[0], outB[0])) << "round " << round;
    }
}

namespace {

struct HeapCase {
    const char *uri;
    int block;
    bool inPlace;
};

void PrintTo(const HeapCase &c, std::ostream *os)
{
    *os << c.uri << ", blocks of " << c.block << (c.inPlace ? ", in place" : "");
}

class NoHeap : public testing::TestWithParam<HeapCase> {};

// Every control moved between runs through values that take every path:
// mix glides and ends, random shapes, fast rates, tempo from the transport.
const std::vector<std::vector<Setting>> kMoves = {
    {{"mix", 0.5f}, {"divisor", 150}, {"take", 5}},
    {{"divisor_shape", 6}, {"take_shape", 7}, {"divisor_rate", 23}, {"take_rate", 22}},
    {{"mix", 0.0f}, {"bpm", 480}, {"divisor_depth", 1}, {"take_depth", 1}},
    {{"mix", 1.0f}, {"divisor", 1.95f}, {"take", 999}},
    {{"divisor", 27}, {"take", 81}, {"divisor_shape", 2}, {"take_shape", 5}, {"bpm", 57}},
};

} // namespace

TEST_P(NoHeap, RunCallsNoHeapFunction)
{
    if (!heapCounted()) GTEST_SKIP() << "another allocator is in place (sanitizer build)";
    const HeapCase c = GetParam();
    const long before = heapCallsWatched();
    Instance fx(world(), c.uri, 44100, c.inPlace);
    ASSERT_TRUE(fx.made());
    const bool transport = std::strstr(c.uri, "own-tempo") == nullptr;
    const int samples = 44100 * 2;
    Signals in(fx.channels(), noise(samples, 3)), out(fx.channels(), std::vector<float>(samples));
    int blocks = 0;
    for (int at = 0; at < samples; at += c.block, ++blocks) {
        const int n = std::min(c.block, samples - at);
        if (blocks % 50 == 0) apply(fx, kMoves[(blocks / 50) % kMoves.size()]);
        if (transport && blocks % 70 == 0) fx.sendTempo(100.0f + blocks % 200, static_cast<uint32_t>(n / 2));
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (auto &ch : in) ins.push_back(ch.data() + at);
        for (auto &ch : out) outs.push_back(ch.data() + at);
        fx.run(ins, outs, n);
    }
    EXPECT_EQ(before, heapCallsWatched()) << "heap calls inside run()";
}

INSTANTIATE_TEST_SUITE_P(Plugins, NoHeap,
                         testing::Values(HeapCase{kMono, 1, false}, HeapCase{kMono, 64, true},
                                         HeapCase{kMono, 4096, false}, HeapCase{kStereo, 1000, false},
                                         HeapCase{kStereo, 37, true}, HeapCase{kMonoOwnTempo, 256, false},
                                         HeapCase{kStereoOwnTempo, 4096, true}));

TEST(Memory, PluginThatCannotMakeItsRepeatBufferIsNotInstantiated)
{
    if (!heapCounted()) GTEST_SKIP() << "another allocator is in place (sanitizer build)";
    refuseLargeAllocations(true);
    Instance starved(world(), kStereo, 44100);
    refuseLargeAllocations(false);
    EXPECT_FALSE(starved.made());
    Instance later(world(), kStereo, 44100);
    EXPECT_TRUE(later.made());
}

namespace {

// ritornel~ in real Pd, a ramp in, with messages that arrive between two of
// its 64-sample blocks: [bang~] counts the blocks.
struct Change {
    int block;  // the message arrives after this many blocks
    int inlet;
    double value;
    Setting port;
};

// The samples of a 32-bit float WAV file as Pd writes it, unscaled (sox
// would clip the ramp's values to 1).
std::vector<float> floatWavData(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0 && at + 8 + size <= bytes.size()) {
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 4);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error("no data in " + path);
}

std::vector<float> pdRender(const std::vector<Change> &changes, int blocks, int rate)
{
    const std::string pd = RITORNEL_PD_COMMAND, external = RITORNEL_EXTERNAL_DIR;
    char folder[] = "/tmp/ritornel-lv2-pd-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
    const std::string dir = folder;
    std::vector<std::string> lines = {
        "#X obj 10 10 loadbang", "#X obj 10 40 t b b", "#X msg 200 70 \\; pd dsp 1", "#X obj 10 100 sig~ 1",
        "#X obj 10 130 rpole~ 1", "#X obj 10 160 ritornel~", "#X obj 10 190 tabwrite~ out",
        "#X obj 300 10 array define out " + std::to_string(blocks * 64), "#X obj 300 100 bang~",
        "#X obj 300 130 f", "#X obj 350 130 + 1"};
    std::vector<std::string> links = {"0 0 1 0", "1 0 2 0", "1 0 6 0", "3 0 4 0", "4 0 5 0", "5 0 6 0",
                                      "8 0 9 0", "9 0 10 0", "10 0 9 1"};
    // one outlet of [sel] per block that gets messages, and one for the end
    std::vector<int> blocksWithChanges;
    for (const Change &c : changes)
        if (std::find(blocksWithChanges.begin(), blocksWithChanges.end(), c.block) == blocksWithChanges.end())
            blocksWithChanges.push_back(c.block);
    std::string select = "#X obj 300 160 sel";
    for (int b : blocksWithChanges) select += " " + std::to_string(b);
    select += " " + std::to_string(blocks);
    lines.push_back(select);
    const int sel = static_cast<int>(lines.size()) - 1;
    links.push_back("10 0 " + std::to_string(sel) + " 0");
    for (const Change &c : changes) {
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", c.value);
        lines.push_back(std::string("#X msg 300 200 ") + value);
        const int msg = static_cast<int>(lines.size()) - 1;
        const long outlet = std::find(blocksWithChanges.begin(), blocksWithChanges.end(), c.block) - blocksWithChanges.begin();
        links.push_back(std::to_string(sel) + " " + std::to_string(outlet) + " " + std::to_string(msg) + " 0");
        links.push_back(std::to_string(msg) + " 0 5 " + std::to_string(c.inlet));
    }
    lines.push_back("#X msg 300 300 write -bytes 4 out.wav out \\, \\; pd quit");
    lines.push_back("#X obj 300 330 soundfiler");
    const int write = static_cast<int>(lines.size()) - 2;
    links.push_back(std::to_string(sel) + " " + std::to_string(blocksWithChanges.size()) + " " +
                    std::to_string(write) + " 0");
    links.push_back(std::to_string(write) + " 0 " + std::to_string(write + 1) + " 0");
    std::ofstream patch(dir + "/change.pd");
    patch << "#N canvas 0 50 800 600 12;\n";
    for (const std::string &l : lines) patch << l << ";\n";
    for (const std::string &l : links) patch << "#X connect " << l << ";\n";
    patch.close();
    const std::string command = "cd " + dir + " && timeout 60 " + pd + " -nrt -batch -nosound -noprefs -r " +
                                std::to_string(rate) + " -path " + external +
                                " -open change.pd >pd.log 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("Pd did not render: " + dir + "/pd.log");
    const std::vector<float> out = floatWavData(dir + "/out.wav");
    if (out.size() != static_cast<size_t>(blocks) * 64) throw std::runtime_error("short render in " + dir);
    std::system(("rm -rf " + dir).c_str());
    return out;
}

const int kRate = 44100;

// The same messages as port changes: the tempo inlet takes the bpm as the
// plugin maps it (bpm - 57) / 423.
const std::vector<Change> kChanges = {
    {100, 1, 7, {"divisor", 7}},
    {250, 2, 40, {"take", 40}},
    {250, 6, 2, {"divisor_shape", 2}},
    {400, 3, (150.0 - 57.0) / 423.0, {"bpm", 150}},
    {600, 7, 12, {"take_rate", 12}},
    {600, 8, 0.7f, {"take_depth", 0.7f}},
    {800, 4, 20, {"divisor_rate", 20}},
    {800, 5, 1, {"divisor_depth", 1}},
    {800, 9, 5, {"take_shape", 5}},
};
const int kBlocks = 1100;

class BetweenRuns : public testing::TestWithParam<int> {};

} // namespace

// A host's blocks of any size, cut where a setting changes, with the change
// made between two run() calls.
TEST_P(BetweenRuns, SettingsChangedBetweenRunCallsActLikeAPdMessageBetweenBlocks)
{
    static const std::vector<float> reference = pdRender(kChanges, kBlocks, kRate);
    const int block = GetParam(), samples = kBlocks * 64;
    const std::vector<float> in = ramp(samples);
    std::vector<float> out(samples);
    Instance fx(world(), kMonoOwnTempo, kRate);
    size_t next = 0;
    for (int at = 0; at < samples;) {
        while (next < kChanges.size() && kChanges[next].block * 64 == at) {
            fx.set(kChanges[next].port.symbol, kChanges[next].port.value);
            ++next;
        }
        int n = std::min(block, samples - at);
        if (next < kChanges.size()) n = std::min(n, kChanges[next].block * 64 - at);
        fx.run({in.data() + at}, {out.data() + at}, n);
        at += n;
    }
    EXPECT_EQ(-1, firstDifference(reference, out));
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, BetweenRuns, testing::Values(1, 37, 64, 1000, 4096));

// The transport's tempo, sent in the middle of a run(), acts from that frame
// on, as the tempo control changed there would; from then on the host's
// tempo rules and the control is left alone.
TEST(Transport, TempoFromTheHostActsFromItsFrameAndOverridesTheControl)
{
    const int samples = kRate * 3, block = 1024;
    const std::vector<float> in = noise(samples, 4);
    const std::vector<Setting> fast = {{"divisor_rate", 16}, {"divisor_depth", 1}, {"take_rate", 12},
                                       {"take_depth", 0.5f}};
    const int sentAt = 5 * block + 300, controlMovedAt = 40 * block;
    std::vector<float> followed(samples), reference(samples);
    Instance synced(world(), kMono, kRate), own(world(), kMonoOwnTempo, kRate);
    apply(synced, fast);
    apply(own, fast);
    for (int at = 0; at < samples; at += block) {
        const int n = std::min(block, samples - at);
        if (at == 5 * block) synced.sendTempo(150.0f, sentAt - at);
        if (at == controlMovedAt) synced.set("bpm", 70.0f);  // the host's tempo stays
        synced.run({in.data() + at}, {followed.data() + at}, n);
    }
    for (int at = 0; at < samples;) {
        if (at == sentAt) own.set("bpm", 150.0f);
        const int n = std::min(block - at % block, at < sentAt ? sentAt - at : samples - at);
        own.run({in.data() + at}, {reference.data() + at}, n);
        at += n;
    }
    EXPECT_EQ(-1, firstDifference(reference, followed));
}

namespace {

Signals runWithMix(const char *uri, float mix, const Signals &in)
{
    Instance fx(world(), uri, kRate);
    fx.set("mix", mix);
    fx.set("divisor", 9);
    return fx.process(in, 256);
}

} // namespace

// Between the ends the wet gain is sin(mix x pi/2) and the dry one cos(mix x
// pi/2): at 0.25 and 0.8 the two differ, so neither can stand for the other.
TEST(Mix, DryIsTheInputAndInBetweenIsEqualPower)
{
    const int samples = kRate;
    const Signals in = {noise(samples, 5), noise(samples, 6)};
    const Signals dry = runWithMix(kStereo, 0.0f, in);
    const Signals wet = runWithMix(kStereo, 1.0f, in);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(-1, firstDifference(in[c], dry[c])) << "channel " << c;
    const double quarterTurn = std::acos(0.0);
    for (float mix : {0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(mix);
        const Signals mixed = runWithMix(kStereo, mix, in);
        const double wetGain = std::sin(mix * quarterTurn), dryGain = std::cos(mix * quarterTurn);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                ASSERT_NEAR(wetGain * wet[c][n] + dryGain * in[c][n], mixed[c][n], 1e-6)
                    << "channel " << c << ", sample " << n;
    }
}

// A moved mix glides over 20 ms, as ritornel-mix~ does, instead of clicking.
TEST(Mix, ChangeGlidesFromWetToDryIn20Milliseconds)
{
    const int samples = kRate, movedAt = 10000, glide = kRate / 50;
    const std::vector<float> in = noise(samples, 7);
    const Signals wet = runWithMix(kMono, 1.0f, {in});
    Instance fx(world(), kMono, kRate);
    fx.set("divisor", 9);
    std::vector<float> out(samples);
    fx.run({in.data()}, {out.data()}, movedAt);
    fx.set("mix", 0.0f);
    fx.run({in.data() + movedAt}, {out.data() + movedAt}, samples - movedAt);
    const std::vector<float> before(out.begin(), out.begin() + movedAt);
    EXPECT_EQ(-1, firstDifference(std::vector<float>(wet[0].begin(), wet[0].begin() + movedAt), before));
    const std::vector<float> after(out.begin() + movedAt + glide, out.end());
    EXPECT_EQ(-1, firstDifference(std::vector<float>(in.begin() + movedAt + glide, in.end()), after));
    const int middle = movedAt + glide / 2;
    EXPECT_NEAR(0.5 * wet[0][middle] + 0.5 * in[middle], out[middle], 1e-3);
}

namespace {

class RandomShape : public testing::TestWithParam<int> {};

} // namespace

// The random shapes draw from the plugin's own generator: their levels, read
// off the take lengths they set, spread over the whole range.
TEST_P(RandomShape, LevelsSpreadOverTheTakeLengthsRange)
{
    const int samples = kRate * 10;
    Instance fx(world(), kMono, kRate);
    apply(fx, {{"divisor", 2}, {"take", 100}, {"take_shape", static_cast<float>(GetParam())}, {"take_rate", 12},
               {"take_depth", 1}, {"divisor_depth", 0}});
    const Signals out = fx.process({ramp(samples)}, 512);
    const std::vector<pdtest::Take> takes = pdtest::takesOf(pdtest::slicesOf(out[0]));
    ASSERT_GE(takes.size(), 40u);
    std::set<int> lengths;
    for (const pdtest::Take &t : takes) lengths.insert(t.length);
    const double base = kRate * 0.1;  // 100 ms; depth 1 sets 0 to 2 times that
    EXPECT_GE(lengths.size(), 20u);
    EXPECT_LT(*lengths.begin(), 0.4 * base);
    EXPECT_GT(*lengths.rbegin(), 1.6 * base);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomShape, testing::Values(6, 7));

namespace {

const float kHostile[] = {NAN, -NAN, INFINITY, -INFINITY, 1e30f, -1e30f, -0.0f, 0.0f, -5, 1e-40f, 3e9f};

// A value a host may send: mostly sane, sometimes anything.
float anyValue(std::mt19937 &rng, float low, float high)
{
    if (rng() % 4 == 0) return kHostile[rng() % (sizeof kHostile / sizeof kHostile[0])];
    return low + (high - low) * static_cast<float>(rng() % 1000) / 999.0f;
}

class HostileHost : public testing::TestWithParam<const char *> {};

} // namespace

// Controls and transport tempos of any value, blocks of any size: the plugin
// stays inside its memory (the sanitizer build checks) and keeps finite
// output for finite input once the settings are sane again.
TEST_P(HostileHost, AnyControlValueAndTempoLeaveTheOutputFinite)
{
    const char *uri = GetParam();
    const bool transport = std::strstr(uri, "own-tempo") == nullptr;
    std::mt19937 rng(11);
    const char *symbols[] = {"divisor", "take", "bpm", "divisor_rate", "divisor_depth", "divisor_shape",
                             "take_rate", "take_depth", "take_shape", "mix"};
    const float highs[] = {222, 999, 480, 23, 1, 7, 23, 1, 7, 1};
    Instance fx(world(), uri, kRate);
    const std::vector<float> in = noise(kRate, 8);
    std::vector<std::vector<float>> out(fx.channels(), std::vector<float>(kRate));
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 3; ++k) {
            const int s = static_cast<int>(rng() % 10);
            fx.set(symbols[s], anyValue(rng, 0, highs[s]));
        }
        if (transport && rng() % 3 == 0) fx.sendTempo(anyValue(rng, 57, 480), rng() % 64);
        const int block = 1 + static_cast<int>(rng() % 3000);
        std::vector<const float *> ins(fx.channels(), in.data());
        std::vector<float *> outs;
        for (auto &ch : out) outs.push_back(ch.data());
        fx.run(ins, outs, block);
    }
    // sane again, the tempo from the host too; a new take makes the new
    // settings hold (the take length acts at the next take)
    for (int s = 0; s < 10; ++s) fx.set(symbols[s], highs[s] / 2);
    if (transport) fx.sendTempo(120, 0);
    for (int second = 0; second < 7; ++second) {
        std::vector<const float *> ins(fx.channels(), in.data());
        std::vector<float *> outs;
        for (auto &ch : out) outs.push_back(ch.data());
        fx.run(ins, outs, kRate);
    }
    for (auto &ch : out)
        for (int n = 0; n < kRate; ++n) ASSERT_TRUE(std::isfinite(ch[n])) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostileHost, testing::Values(kMono, kStereo, kMonoOwnTempo, kStereoOwnTempo));
