// The plugins as a DAW runs them, through lilv: instances on two threads at
// once, no heap call inside run(), settings changed between run() calls
// against ritornel~ in Pd getting the same messages between its blocks, the
// transport's tempo, the dry/wet mix, the random shapes and memory that
// runs out.
#include "FloatBits.h"
#include "HeapCount.h"
#include "LilvHost.h"
#include "Parameters.h"
#include "RampTrace.h"
#include "SongChecks.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <random>
#include <thread>
#include <vector>

using namespace lv2test;

namespace {

typedef std::vector<std::vector<float>> Signals;

using pdtest::bitsOf;

// The first sample where two signals differ in their bits, or -1.
long firstDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t n = 0; n < a.size(); ++n)
        if (bitsOf(a[n]) != bitsOf(b[n])) return static_cast<long>(n);
    return -1;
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
                                            {"mix", 80}};
    const std::vector<Setting> settingsB = {{"divisor", 25}, {"take", 90}, {"divisor_depth", 0.9f}, {"divisor_rate", 14},
                                            {"divisor_shape", 1}, {"take_depth", 0.5f}, {"mix", 50}};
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
    bool transport;
};

void PrintTo(const HeapCase &c, std::ostream *os)
{
    *os << c.uri << ", blocks of " << c.block << (c.inPlace ? ", in place" : "") << (c.transport ? ", transport" : "");
}

class NoHeap : public testing::TestWithParam<HeapCase> {};

// Every control moved between runs through values that take every path:
// mix, gain and bypass glides and ends, random shapes, fast rates, the
// tempo from the transport and its own, relocates.
const std::vector<std::vector<Setting>> kMoves = {
    {{"mix", 50}, {"divisor", 150}, {"take", 5}, {"gain", -6}},
    {{"divisor_shape", 6}, {"take_shape", 7}, {"divisor_rate", 23}, {"take_rate", 22}, {"lv2_enabled", 0}},
    {{"mix", 0}, {"bpm", 480}, {"divisor_depth", 1}, {"take_depth", 1}, {"follow", 0}, {"gain", 0}},
    {{"mix", 100}, {"divisor", 1.95f}, {"take", 999}, {"lv2_enabled", 1}, {"bpm", 20}},
    {{"divisor", 27}, {"take", 81}, {"divisor_shape", 2}, {"take_shape", 5}, {"bpm", 999}, {"follow", 1}},
};

} // namespace

TEST_P(NoHeap, RunCallsNoHeapFunction)
{
    if (!heapCounted()) GTEST_SKIP() << "another allocator is in place (sanitizer build)";
    const HeapCase c = GetParam();
    const long before = heapCallsWatched();
    Instance fx(world(), c.uri, 44100, c.inPlace);
    ASSERT_TRUE(fx.made());
    const bool transport = c.transport;
    const int samples = 44100 * 2;
    Signals in(fx.channels(), noise(samples, 3)), out(fx.channels(), std::vector<float>(samples));
    int blocks = 0;
    for (int at = 0; at < samples; at += c.block, ++blocks) {
        const int n = std::min(c.block, samples - at);
        if (blocks % 50 == 0) apply(fx, kMoves[(blocks / 50) % kMoves.size()]);
        // play starts, rolls on, jumps back, stops
        if (transport && blocks % 70 == 0)
            fx.sendPosition({blocks % 210 != 140, (blocks % 140) * 1000, 100.0f + blocks % 200});
        std::vector<const float *> ins;
        std::vector<float *> outs;
        for (auto &ch : in) ins.push_back(ch.data() + at);
        for (auto &ch : out) outs.push_back(ch.data() + at);
        fx.run(ins, outs, n);
    }
    EXPECT_EQ(before, heapCallsWatched()) << "heap calls inside run()";
}

INSTANTIATE_TEST_SUITE_P(Plugins, NoHeap,
                         testing::Values(HeapCase{kMono, 1, false, true}, HeapCase{kMono, 64, true, true},
                                         HeapCase{kMono, 4096, false, true}, HeapCase{kStereo, 1000, false, true},
                                         HeapCase{kStereo, 37, true, true}, HeapCase{kMono, 256, false, false},
                                         HeapCase{kStereo, 4096, true, false}));

// A plugin cannot refuse to be made in DPF: one that cannot make its repeat
// buffer plays silence and takes no memory later, never crashes; the next
// instance, with the memory there, plays.
TEST(Memory, PluginThatCannotMakeItsRepeatBufferPlaysSilence)
{
    if (!heapCounted()) GTEST_SKIP() << "another allocator is in place (sanitizer build)";
    refuseLargeAllocations(true);
    Instance starved(world(), kStereo, 44100, false, 4096);
    refuseLargeAllocations(false);
    ASSERT_TRUE(starved.made());
    const Signals in(2, noise(44100, 13));
    const long before = heapCallsWatched();
    for (const std::vector<float> &channel : starved.process(in, 4096))
        for (float x : channel) ASSERT_EQ(0.0f, x);
    EXPECT_EQ(before, heapCallsWatched());
    Instance later(world(), kStereo, 44100);
    EXPECT_NE(-1, firstDifference(std::vector<float>(44100), later.process(in, 4096)[0]));
}

namespace {

// ritornel~ in real Pd, a ramp in, with messages that arrive between two of
// its 64-sample blocks: [bang~] counts the blocks.
struct Change {
    int block;  // the message arrives after this many blocks
    int inlet;  // 0: by the port's symbol at the left inlet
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
        const std::string name = c.inlet == 0 ? std::string(c.port.symbol) + " " : "";
        lines.push_back("#X msg 300 200 " + name + value);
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

// A ramp through the plugin in a host's blocks of `block`, cut where a
// setting changes, with the change made between two run() calls.
std::vector<float> playChanges(const std::vector<Setting> &settings, const std::vector<Change> &changes, int block)
{
    const int samples = kBlocks * 64;
    const std::vector<float> in = ramp(samples);
    std::vector<float> out(samples);
    Instance fx(world(), kMono, kRate);
    apply(fx, settings);
    size_t next = 0;
    for (int at = 0; at < samples;) {
        while (next < changes.size() && changes[next].block * 64 == at) {
            fx.set(changes[next].port.symbol, changes[next].port.value);
            ++next;
        }
        int n = std::min(block, samples - at);
        if (next < changes.size()) n = std::min(n, changes[next].block * 64 - at);
        fx.run({in.data() + at}, {out.data() + at}, n);
        at += n;
    }
    return out;
}

// [gate 0( and [gate 1( at the left inlet, the Gate parameter in Gate mode;
// the gate opened with a setting in the same block and again right after a
// shut.
const std::vector<Change> kGateChanges = {
    {100, 0, 0, {"gate", 0}}, {250, 0, 1, {"gate", 1}}, {250, 1, 7, {"divisor", 7}},
    {400, 0, 0, {"gate", 0}}, {401, 0, 1, {"gate", 1}}, {700, 0, 0, {"gate", 0}},
};

class BetweenRuns : public testing::TestWithParam<int> {};

} // namespace

TEST_P(BetweenRuns, SettingsChangedBetweenRunCallsActLikeAPdMessageBetweenBlocks)
{
    static const std::vector<float> reference = pdRender(kChanges, kBlocks, kRate);
    EXPECT_EQ(-1, firstDifference(reference, playChanges({}, kChanges, GetParam())));
}

// The Gate parameter opens and shuts the gate as the Pd object's gate
// message does, to the bit, at whatever block the host cuts there.
TEST_P(BetweenRuns, GateParameterActsLikeThePdObjectsGateMessage)
{
    static const std::vector<float> reference = pdRender(kGateChanges, kBlocks, kRate);
    EXPECT_EQ(-1, firstDifference(reference, playChanges({{"gate_mode", 1}, {"gate", 1}}, kGateChanges, GetParam())));
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, BetweenRuns, testing::Values(1, 37, 64, 1000, 4096));

namespace {

using songtest::TempoCase;

class TempoInUse : public testing::TestWithParam<TempoCase> {};

const std::vector<Setting> kFastLfos = {{"divisor_rate", 16}, {"divisor_depth", 1}, {"take_rate", 12},
                                        {"take_depth", 0.5f}, {"divisor_shape", 1}};

} // namespace

// The LFOs follow the host's tempo while the switch is on and the host sends
// one, the Tempo parameter otherwise; the output shows which, and the sound
// is the one of that tempo set by hand.
TEST_P(TempoInUse, LfosFollowTheTempoTheOutputShows)
{
    const TempoCase c = GetParam();
    const int samples = kRate * 3, block = 512;
    const std::vector<float> in = noise(samples, 4);
    // and a tempo 10 bpm off, which must sound otherwise
    Instance fx(world(), kMono, kRate), byHand(world(), kMono, kRate), off(world(), kMono, kRate);
    apply(fx, kFastLfos);
    apply(byHand, kFastLfos);
    apply(off, kFastLfos);
    fx.set("follow", c.follow);
    fx.set("bpm", c.ownBpm);
    byHand.set("follow", 0);
    byHand.set("bpm", c.inUse);
    off.set("follow", 0);
    off.set("bpm", c.inUse < 30 ? c.inUse + 10 : c.inUse - 10);
    std::vector<float> out(samples), reference(samples), otherTempo(samples);
    for (int at = 0; at < samples; at += block) {
        // the transport stands still at the song's start: the sound starts
        // as it does without one
        if (c.hostBpm > 0) fx.sendPosition({false, 0, static_cast<float>(c.hostBpm)});
        const int n = std::min(block, samples - at);
        fx.run({in.data() + at}, {out.data() + at}, n);
        byHand.run({in.data() + at}, {reference.data() + at}, n);
        off.run({in.data() + at}, {otherTempo.data() + at}, n);
    }
    EXPECT_EQ(c.inUse, fx.get("tempo_in_use"));
    EXPECT_EQ(-1, firstDifference(reference, out));
    EXPECT_NE(-1, firstDifference(otherTempo, out));
}

INSTANTIATE_TEST_SUITE_P(Tempos, TempoInUse,
                         testing::Values(TempoCase{"host's tempo", true, 150, 100, 150},
                                         TempoCase{"switch off: own tempo", false, 150, 100, 100},
                                         TempoCase{"no transport: own tempo", true, 0, 100, 100},
                                         TempoCase{"slow host", true, 40, 120, 40},
                                         TempoCase{"fast host", true, 900, 120, 900},
                                         TempoCase{"below 20 bpm held at 20", true, 10, 120, 20},
                                         TempoCase{"above 999 bpm held at 999", true, 5000, 120, 999},
                                         TempoCase{"own tempo of 20 bpm", false, 150, 20, 20},
                                         TempoCase{"own tempo above 999 held at 999", false, 150, 5000, 999}));

namespace {

// Plays `samples` from song position `from`, the transport rolling.
std::vector<float> playFrom(Instance &fx, int64_t from, const std::vector<float> &in, int block = 256, float bpm = 120)
{
    std::vector<float> out(in.size());
    for (size_t at = 0; at < in.size(); at += block) {
        fx.sendPosition({true, from + static_cast<int64_t>(at), bpm});
        fx.run({in.data() + at}, {out.data() + at}, std::min<int>(block, static_cast<int>(in.size() - at)));
    }
    return out;
}

// One block with the transport stopped: the next position sent starts play.
void stop(Instance &fx)
{
    std::vector<float> silence(64);
    fx.sendPosition({false, 0, 120});
    fx.run({silence.data()}, {silence.data()}, 64);
}

const std::vector<Setting> kRandomLfos = {{"divisor_shape", 6}, {"divisor_rate", 12}, {"divisor_depth", 1},
                                          {"take_shape", 7},    {"take_rate", 10},    {"take_depth", 0.8f}};

} // namespace

// Any passage sounds the same on every play: from the same song position
// the output is bit-identical, whatever was played, stopped or jumped to in
// between, random shapes included.
TEST(SongLock, SamePassageIsBitIdenticalAfterRelocatesAndStops)
{
    const std::vector<float> in = noise(kRate * 2, 9);
    Instance fx(world(), kMono, kRate);
    apply(fx, kRandomLfos);
    const std::vector<float> first = playFrom(fx, 96000, in);
    playFrom(fx, 500000, in, 100);  // elsewhere, in other blocks
    std::vector<float> still(4096);
    fx.sendPosition({false, 700000, 120});
    fx.run({in.data()}, {still.data()}, 4096);  // stopped
    const std::vector<float> again = playFrom(fx, 96000, in);
    EXPECT_EQ(-1, firstDifference(first, again));
    const std::vector<float> elsewhere = playFrom(fx, 96001, in);
    EXPECT_NE(-1, firstDifference(first, elsewhere)) << "one sample later is another passage";
}

namespace {

struct LockCase {
    const char *what;
    int64_t offset;  // from the first start
    bool same;
};

void PrintTo(const LockCase &c, std::ostream *os) { *os << c.what; }

class LfoPhase : public testing::TestWithParam<LockCase> {};

} // namespace

// The LFOs take their phase from the song position: two starts a whole
// number of LFO cycles apart play the same, starts half a cycle apart do
// not. At 120 bpm and 44.1 kHz a beat is 22050 samples; the rows are
// 1 cycle per beat (divisor) and 1/2 per beat (take).
TEST_P(LfoPhase, StartsFollowTheSongPosition)
{
    const LockCase c = GetParam();
    const std::vector<float> in = noise(kRate * 2, 10);
    const std::vector<Setting> lfos = {{"divisor_shape", 3}, {"divisor_rate", 7}, {"divisor_depth", 1},
                                       {"take_shape", 1},    {"take_rate", 4},    {"take_depth", 0.8f}};
    Instance fx(world(), kMono, kRate);
    apply(fx, lfos);
    const int64_t start = 4 * 22050;
    const std::vector<float> first = playFrom(fx, start, in);
    stop(fx);
    const std::vector<float> later = playFrom(fx, start + c.offset, in);
    if (c.same) EXPECT_EQ(-1, firstDifference(first, later));
    else EXPECT_NE(-1, firstDifference(first, later));
}

INSTANTIATE_TEST_SUITE_P(Starts, LfoPhase,
                         testing::Values(LockCase{"two bars later", 8 * 22050, true},
                                         LockCase{"two beats later", 2 * 22050, true},
                                         LockCase{"half a beat later", 22050 / 2, false},
                                         LockCase{"a beat later: the take LFO half a cycle on", 22050, false}));

namespace {

// How many of the slices the square divisor LFO cut in the first half of
// its cycle at their song position: at 120 bpm and 44.1 kHz, one cycle per
// beat of 22050 samples.
double slicesMatchingTheFirstHalfOfTheBeat(int64_t start)
{
    const int beat = 22050, samples = 6 * beat;
    Instance fx(world(), kMono, kRate);
    apply(fx, {{"divisor", 8}, {"take", 400}, {"divisor_shape", 2}, {"divisor_rate", 7}, {"divisor_depth", 1},
               {"take_depth", 0}});
    const std::vector<pdtest::Slice> slices = pdtest::slicesOf(playFrom(fx, start, ramp(samples)));
    int shortest = samples, longest = 0;
    for (const pdtest::Slice &s : slices) {
        shortest = std::min(shortest, s.length);
        longest = std::max(longest, s.length);
    }
    int matching = 0, counted = 0;
    for (const pdtest::Slice &s : slices) {
        if (s.live()) continue;
        const int64_t at = (start + s.start) % beat;
        if (std::min(at, beat - at) < 400 || std::abs(at - beat / 2) < 400) continue;  // too near a flip
        ++counted;
        matching += (s.length * 2 > shortest + longest) == (at < beat / 2);
    }
    return counted > 20 ? static_cast<double>(matching) / counted : -1;
}

} // namespace

// Against the beat the LFO stands where the song position puts it, from
// wherever play starts: the square divisor LFO cuts long slices in the same
// half of every beat, started on a beat or an eighth, a quarter or three
// eighths of a beat later.
TEST(SongLock, LfoPhaseAgainstTheBeatIsTheSameFromAnyStart)
{
    const int64_t onTheBeat = 4 * 22050;
    const double reference = slicesMatchingTheFirstHalfOfTheBeat(onTheBeat);
    ASSERT_TRUE(reference > 0.9 || (reference >= 0 && reference < 0.1)) << reference;
    for (int64_t later : {22050 / 8, 22050 / 4, 3 * 22050 / 8})
        EXPECT_NEAR(reference, slicesMatchingTheFirstHalfOfTheBeat(onTheBeat + later), 0.1) << later << " samples later";
}

// The random shapes come from a seed each instance saves: two instances
// differ, an instance restored from the other's state plays what it plays.
TEST(Seed, InstancesDifferAndASavedSeedRestoresTheSound)
{
    const std::vector<float> in = noise(kRate * 2, 11);
    Instance a(world(), kMono, kRate), b(world(), kMono, kRate);
    apply(a, kRandomLfos);
    apply(b, kRandomLfos);
    const std::string saved = a.saveState();
    const std::vector<float> fromA = a.process({in}, 256)[0];
    const std::vector<float> fromB = b.process({in}, 256)[0];
    EXPECT_NE(-1, firstDifference(fromA, fromB)) << "two instances share their random levels";
    Instance reloaded(world(), kMono, kRate);
    reloaded.restoreState(saved);
    EXPECT_EQ(-1, firstDifference(fromA, reloaded.process({in}, 256)[0]));
    EXPECT_EQ(kRandomLfos[0].value, reloaded.get("divisor_shape"));
}

namespace {

struct GainCase {
    const char *what;
    std::vector<Setting> settings;
    double wetGain, dryGain;  // on the effect and on the input
};

void PrintTo(const GainCase &c, std::ostream *os) { *os << c.what; }

class OutputGain : public testing::TestWithParam<GainCase> {};

} // namespace

TEST_P(OutputGain, ScalesTheMixAndBypassGivesTheInput)
{
    const GainCase c = GetParam();
    const std::vector<float> in = noise(kRate, 12);
    Instance plain(world(), kMono, kRate), fx(world(), kMono, kRate);
    plain.set("divisor", 9);
    fx.set("divisor", 9);
    apply(fx, c.settings);
    const std::vector<float> wet = plain.process({in}, 256)[0], out = fx.process({in}, 256)[0];
    if (c.wetGain == 0 && c.dryGain == 1) {
        EXPECT_EQ(-1, firstDifference(in, out));
        return;
    }
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR(c.wetGain * wet[n] + c.dryGain * in[n], out[n], 2e-6) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Settings, OutputGain,
                         testing::Values(GainCase{"-6 dB", {{"gain", -6}}, std::pow(10.0, -6 / 20.0), 0},
                                         GainCase{"+6 dB", {{"gain", 6}}, std::pow(10.0, 6 / 20.0), 0},
                                         GainCase{"-24 dB at 50 %", {{"gain", -24}, {"mix", 50}},
                                                  std::pow(10.0, -24 / 20.0) * std::sqrt(0.5),
                                                  std::pow(10.0, -24 / 20.0) * std::sqrt(0.5)},
                                         GainCase{"below -26 dB held there", {{"gain", -90}}, std::pow(10.0, -26 / 20.0), 0},
                                         GainCase{"bypassed", {{"lv2_enabled", 0}, {"gain", 6}, {"mix", 30}}, 0, 1}));

namespace {

Signals runWithMix(const char *uri, float mix, const Signals &in)
{
    Instance fx(world(), uri, kRate);
    fx.set("mix", mix * 100);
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

namespace {

class ToDry : public testing::TestWithParam<Setting> {};

} // namespace

// A moved mix or bypass glides over 20 ms, as ritornel-mix~ does, instead
// of clicking.
TEST_P(ToDry, ChangeGlidesFromWetToDryIn20Milliseconds)
{
    const int samples = kRate, movedAt = 10000, glide = kRate / 50;
    const std::vector<float> in = noise(samples, 7);
    const Signals wet = runWithMix(kMono, 1.0f, {in});
    Instance fx(world(), kMono, kRate);
    fx.set("divisor", 9);
    std::vector<float> out(samples);
    fx.run({in.data()}, {out.data()}, movedAt);
    fx.set(GetParam().symbol, GetParam().value);
    fx.run({in.data() + movedAt}, {out.data() + movedAt}, samples - movedAt);
    const std::vector<float> before(out.begin(), out.begin() + movedAt);
    EXPECT_EQ(-1, firstDifference(std::vector<float>(wet[0].begin(), wet[0].begin() + movedAt), before));
    const std::vector<float> after(out.begin() + movedAt + glide, out.end());
    EXPECT_EQ(-1, firstDifference(std::vector<float>(in.begin() + movedAt + glide, in.end()), after));
    const int middle = movedAt + glide / 2;
    EXPECT_NEAR(0.5 * wet[0][middle] + 0.5 * in[middle], out[middle], 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Moves, ToDry, testing::Values(Setting{"mix", 0}, Setting{"lv2_enabled", 0}));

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

struct HostileCase {
    const char *uri;
    bool transport;
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.uri << (c.transport ? ", transport" : ""); }

class HostileHost : public testing::TestWithParam<HostileCase> {};

} // namespace

// Controls and transport tempos of any value, blocks of any size: the plugin
// stays inside its memory (the sanitizer build checks) and keeps finite
// output for finite input once the settings are sane again.
TEST_P(HostileHost, AnyControlValueAndTempoLeaveTheOutputFinite)
{
    const char *uri = GetParam().uri;
    const bool transport = GetParam().transport;
    std::mt19937 rng(11);
    const char *symbols[] = {"divisor", "take", "bpm", "divisor_rate", "divisor_depth", "divisor_shape",
                             "take_rate", "take_depth", "take_shape", "mix", "gain", "follow", "lv2_enabled"};
    const float highs[] = {222, 999, 999, 23, 1, 7, 23, 1, 7, 100, 6, 1, 1};
    const int symbolCount = sizeof highs / sizeof highs[0];
    Instance fx(world(), uri, kRate);
    const std::vector<float> in = noise(kRate, 8);
    std::vector<std::vector<float>> out(fx.channels(), std::vector<float>(kRate));
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 3; ++k) {
            const int s = static_cast<int>(rng() % symbolCount);
            fx.set(symbols[s], anyValue(rng, 0, highs[s]));
        }
        if (transport && rng() % 3 == 0)
            fx.sendPosition({rng() % 2 == 0, static_cast<int64_t>(rng() % 100000000), anyValue(rng, 20, 999)});
        const int block = 1 + static_cast<int>(rng() % 3000);
        std::vector<const float *> ins(fx.channels(), in.data());
        std::vector<float *> outs;
        for (auto &ch : out) outs.push_back(ch.data());
        fx.run(ins, outs, block);
    }
    // sane again, the tempo from the host too; a new take makes the new
    // settings hold (the take length acts at the next take)
    for (int s = 0; s < symbolCount; ++s) fx.set(symbols[s], highs[s] / 2);
    fx.set("lv2_enabled", 1);
    fx.set("follow", 1);
    if (transport) fx.sendPosition({true, 0, 120});
    for (int second = 0; second < 7; ++second) {
        std::vector<const float *> ins(fx.channels(), in.data());
        std::vector<float *> outs;
        for (auto &ch : out) outs.push_back(ch.data());
        fx.run(ins, outs, kRate);
    }
    for (auto &ch : out)
        for (int n = 0; n < kRate; ++n) ASSERT_TRUE(std::isfinite(ch[n])) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostileHost,
                         testing::Values(HostileCase{kMono, true}, HostileCase{kStereo, true}, HostileCase{kMono, false},
                                         HostileCase{kStereo, false}));

namespace {

struct HelpPreset {
    std::string label;
    std::vector<float> inlets;  // the nine numbers, 2nd to 10th inlet
};

// The presets of the help patch: a message of nine numbers with its label
// beside it, on the same row.
std::vector<HelpPreset> helpPresets()
{
    std::ifstream patch(RITORNEL_HELP_PATCH);
    std::map<std::string, std::vector<float>> messages;  // by row
    std::vector<HelpPreset> presets;
    for (std::string line; std::getline(patch, line);) {
        char row[16];
        float v[9];
        int end = 0;
        if (std::sscanf(line.c_str(), "#X msg %*d %15s %f %f %f %f %f %f %f %f %f;%n", row, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8], &end) == 10 && end > 0)
            messages[row] = std::vector<float>(v, v + 9);
        if (std::sscanf(line.c_str(), "#X text %*d %15s", row) == 1 && messages.count(row)) {
            std::string label = line.substr(line.find(row) + std::strlen(row) + 1);
            label = label.substr(0, label.rfind(", f "));
            for (size_t at; (at = label.find(" \\,")) != std::string::npos;) label.replace(at, 3, ",");
            label[0] = static_cast<char>(std::toupper(label[0]));
            presets.push_back({label, messages[row]});
        }
    }
    return presets;
}

} // namespace

// The help patch's five presets are the plugin's, by the same names, each
// setting the nine numbers as the help patch has them, held within the
// plugin's ranges (the help gives the tempo in bpm, as the plugin does), and
// the rest as the help patch does: fully wet.
TEST(Presets, TheHelpPatchsPresetsAreThePluginsPresets)
{
    const std::vector<HelpPreset> help = helpPresets();
    ASSERT_EQ(5u, help.size());
    Instance fx(world(), kMono, kRate);
    const std::vector<std::string> labels = fx.presetLabels();
    EXPECT_EQ(help.size(), labels.size());
    const char *symbols[] = {"divisor", "take", "bpm", "divisor_rate", "divisor_depth", "divisor_shape",
                             "take_rate", "take_depth", "take_shape"};
    for (const HelpPreset &p : help) {
        fx.set("mix", 30);
        fx.loadPreset(p.label.c_str());
        for (int k = 0; k < 9; ++k) {
            const params::OwnParameter *own = params::ownParameterOf(params::idOf(symbols[k]));
            ASSERT_EQ(nullptr, own) << symbols[k] << " is a control of the table";
            const controls::Control &row = *params::controlOf(params::idOf(symbols[k]));
            const float expected = std::min(std::max(p.inlets[k], row.min), row.max);
            EXPECT_NEAR(expected, fx.get(symbols[k]), 1e-3) << p.label << ": " << symbols[k];
        }
        EXPECT_EQ(100, fx.get("mix")) << p.label;
    }
}

// Every preset leaves the bypass as it is, sets the tempo the presets mean
// to the bpm, and the first is what a new plugin starts with.
TEST(Presets, KeepTheBypassAndTheFactoryPresetIsTheFactorySettings)
{
    Instance fresh(world(), kMono, kRate), fx(world(), kMono, kRate);
    for (const std::string &label : fx.presetLabels()) {
        for (float enabled : {0.0f, 1.0f}) {
            fx.set("lv2_enabled", enabled);
            fx.loadPreset(label.c_str());
            EXPECT_EQ(enabled, fx.get("lv2_enabled")) << label;
        }
        if (label != "Fast random haze") {
            EXPECT_EQ(120, fx.get("bpm")) << label;
        }
    }
    fx.loadPreset("Factory: light buzz");
    for (uint32_t id = 0; id < params::kCount; ++id)
        if (params::presetSets(id)) {
            EXPECT_EQ(fresh.get(params::kIds[id]), fx.get(params::kIds[id])) << params::kIds[id];
        }
}

// "No repeats" gives the input to the bit, through every take's join and
// from the start of play, after any other setting.
TEST(Presets, NoRepeatsIsTheInput)
{
    Instance fx(world(), kMono, kRate);
    apply(fx, {{"mix", 50}, {"gain", -6}, {"take_note", 3}, {"divisor", 90}});
    fx.loadPreset("No repeats");
    const std::vector<float> in = noise(kRate * 2, 3);
    fx.sendPosition({true, kRate * 3, 120});
    const Signals out = fx.process({in}, 256);
    ASSERT_EQ(in.size(), out[0].size());
    EXPECT_EQ(0, std::memcmp(in.data(), out[0].data(), in.size() * sizeof(float)));
}

namespace {

struct NoteCase {
    const char *note;  // the label
    float value;       // the parameter's value
    float bpm;
    int takeLength;    // samples at 48 kHz
    int beatsPerBar, beatUnit;  // the host's metre; 0: no transport, 4/4
};

void PrintTo(const NoteCase &c, std::ostream *os)
{
    *os << c.note << " at " << c.bpm << " bpm";
    if (c.beatsPerBar) *os << " in " << c.beatsPerBar << "/" << c.beatUnit;
}

class TakeInNotes : public testing::TestWithParam<NoteCase> {};

} // namespace

// A take length in note values is that many beats at the tempo in use, to
// the sample (the take LFO left still).
TEST_P(TakeInNotes, TakesLastTheNoteValueAtTheTempo)
{
    const NoteCase c = GetParam();
    Instance fx(world(), kMono, 48000);
    apply(fx, {{"take_note", c.value}, {"bpm", c.bpm}, {"follow", 0}, {"divisor", 2}, {"take_depth", 0},
               {"take", 1000}});
    const Instance::Bars stopped = {0, c.beatsPerBar, c.beatUnit};
    if (c.beatsPerBar) fx.sendPosition({false, 0, 100}, 0, &stopped);
    const Signals out = fx.process({ramp(48000 * 8)}, 512);
    const std::vector<pdtest::Take> takes = pdtest::takesOf(pdtest::slicesOf(out[0]));
    ASSERT_GE(takes.size(), 2u);
    for (const pdtest::Take &t : takes) EXPECT_NEAR(c.takeLength, t.length, 1) << "the take at " << t.start;
}

INSTANTIATE_TEST_SUITE_P(Notes, TakeInNotes,
                         testing::Values(NoteCase{"off: the take length in ms", 0, 120, 48000, 0, 0},
                                         NoteCase{"1/4", 9, 120, 24000, 0, 0}, NoteCase{"1/4", 9, 100, 28800, 0, 0},
                                         NoteCase{"1/8 triplet", 5, 120, 8000, 0, 0},
                                         NoteCase{"1/4 dotted", 10, 90, 48000, 0, 0},
                                         NoteCase{"9.6, the nearest: 1/4 dotted", 9.6f, 120, 36000, 0, 0},
                                         NoteCase{"14.6, past the last: 1 bar", 14.6f, 120, 96000, 0, 0},
                                         NoteCase{"1 bar", 14, 120, 96000, 0, 0}, NoteCase{"1 bar", 14, 120, 96000, 4, 4},
                                         NoteCase{"1 bar", 14, 120, 72000, 3, 4}, NoteCase{"1 bar", 14, 120, 84000, 7, 8},
                                         NoteCase{"1 bar", 14, 90, 96000, 6, 8}));

namespace {

// LV2 lets a host send its position only where it changes, the plugin
// rolling it on itself in between; a change inside a block goes at its
// frame within the block.
std::vector<float> playSongSending(const HostSong &song, const std::vector<float> &in, int block,
                                   songtest::Sends sends, songtest::Look look, bool framesAloneAtJumps)
{
    Instance fx(world(), kMono, songtest::kRate);
    if (look != songtest::Look::factory) fx.set("take_depth", 0);
    if (look == songtest::Look::beatSquare)
        apply(fx, {{"divisor", 8}, {"take", 400}, {"divisor_shape", 2}, {"divisor_rate", 7}, {"divisor_depth", 1}});
    const int64_t samples = static_cast<int64_t>(in.size());
    const std::vector<int64_t> at = song.frames(samples), starts = song.blockStarts(samples, block);
    std::vector<float> out(in.size());
    for (size_t b = 0; b < starts.size(); ++b) {
        const int64_t t0 = starts[b], n = (b + 1 < starts.size() ? starts[b + 1] : samples) - t0;
        const bool jump = b == 0 || at[t0] != at[t0 - 1] + 1;
        for (int64_t k = 0; k < n; ++k) {
            const int64_t f = at[t0 + k];
            const bool stepped = song.rampLength == 0 && song.bpmAt(f) != song.bpmAt(f - 1);
            const bool ramping = song.bpmAt(f) != song.bpmAt(f - 1) || song.bpmAt(f) != song.bpmAt(f + 1);
            const bool send = sends == songtest::Sends::everyBlock ? k == 0
                                                                   : (k == 0 && (jump || ramping)) || (k > 0 && stepped);
            if (!send) continue;
            const Instance::Bars bars = {song.beatsAt(f), song.beatsPerBar, song.beatUnit};
            const bool frameAlone = framesAloneAtJumps && jump && b > 0;
            fx.sendPosition({true, f, static_cast<float>(song.bpmAt(f))}, static_cast<uint32_t>(k),
                            frameAlone ? nullptr : &bars);
        }
        fx.run({in.data() + t0}, {out.data() + t0}, static_cast<int>(n));
    }
    return out;
}

std::vector<float> playSong(const HostSong &song, const std::vector<float> &in, int block, songtest::Sends sends,
                            songtest::Look look)
{
    return playSongSending(song, in, block, sends, look, false);
}

} // namespace

RITORNEL_SONG_CHANGE_TESTS(playSong);

namespace {

class FrameAlone : public testing::TestWithParam<std::tuple<songtest::Case, int>> {};

std::vector<songtest::Case> jumpCases()
{
    std::vector<songtest::Case> jumps;
    for (const songtest::Case &c : songtest::cases())
        if (c.song.loopEnd > 0 || c.song.relocateAfter >= 0) jumps.push_back(c);
    return jumps;
}

} // namespace

// A host may send a jump as the frame alone, no bar and beat with it: the
// plugin sees the jump, and the song position moved by as much as the frame.
TEST_P(FrameAlone, JumpIsSeenAndTheSongMovesWithTheFrame)
{
    const HostSong song = std::get<0>(GetParam()).song;
    const int block = std::get<1>(GetParam());
    const std::vector<float> in = songtest::trackOf(song);
    const std::vector<float> out = playSongSending(song, in, block, songtest::Sends::changes, songtest::Look::factory, true);
    if (song.loopEnd > 0) songtest::expectLoopPassesAlike(song, out);
    else songtest::expectRelocateLikeAStart(playSong, song, in, out);
}

INSTANTIATE_TEST_SUITE_P(Jumps, FrameAlone,
                         testing::Combine(testing::ValuesIn(jumpCases()), testing::Values(64, 1000)));

namespace {

struct SliceCase {
    const char *slice;
    float value;  // the parameter's value
    float takeNote;
    float bpm;
    int sliceLength;  // samples at 48 kHz
};

void PrintTo(const SliceCase &c, std::ostream *os) { *os << c.slice << " at " << c.bpm << " bpm"; }

class SliceInNotes : public testing::TestWithParam<SliceCase> {};

} // namespace

// A slice in note values is that many beats at the tempo in use, whatever
// the tempo (the LFOs left still): every slice but a take's stretched last.
TEST_P(SliceInNotes, SlicesLastTheNoteValueAtTheTempo)
{
    const SliceCase c = GetParam();
    Instance fx(world(), kMono, 48000);
    apply(fx, {{"slice_note", c.value}, {"take_note", c.takeNote}, {"bpm", c.bpm}, {"follow", 0},
               {"divisor_depth", 0}, {"take_depth", 0}, {"divisor", 50}});
    const Signals out = fx.process({ramp(48000 * 6)}, 512);
    const std::vector<pdtest::Take> takes = pdtest::takesOf(pdtest::slicesOf(out[0]));
    ASSERT_GE(takes.size(), 1u);
    for (const pdtest::Take &t : takes)
        for (size_t k = 0; k + 1 < t.slices.size(); ++k) EXPECT_NEAR(c.sliceLength, t.slices[k].length, 1) << t.start;
}

INSTANTIATE_TEST_SUITE_P(Notes, SliceInNotes,
                         testing::Values(SliceCase{"1/16 of a 1/4 take", 8, 9, 120, 6000},
                                         SliceCase{"1/16 of a 1/4 take", 8, 9, 90, 8000},
                                         SliceCase{"1/8 triplet of a bar", 10, 14, 120, 8000},
                                         SliceCase{"1/64 dotted of a 1/4 take", 3, 9, 150, 1800},
                                         SliceCase{"off: the divisor", 0, 9, 120, 480},
                                         SliceCase{"15.6, past the last: 1/4 dotted of a bar", 15.6f, 14, 120, 36000}));

// A preset sets how the effect sounds, not how it is played: the gate's
// mode and the gate stay as they were.
TEST(Presets, LeaveTheGateAsItIsPlayed)
{
    Instance fx(world(), kMono, 48000);
    fx.set("gate_mode", 1);
    fx.set("gate", 1);
    fx.set("slice_note", 5);
    for (const std::string &label : fx.presetLabels()) {
        SCOPED_TRACE(label);
        fx.loadPreset(label.c_str());
        EXPECT_EQ(1, fx.get("gate_mode"));
        EXPECT_EQ(1, fx.get("gate"));
        EXPECT_EQ(0, fx.get("slice_note")) << "a preset's slices are its divisor's";
    }
}
