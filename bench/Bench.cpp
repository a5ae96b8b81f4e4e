// Benchmark external: Pd loads it with "-lib ritornel_bench", it registers
// ritornel~, builds chains of objects in [switch~]ed subpatches fed by one
// [noise~], and measures them inside the running Pd, then ends the process.
//
// Timing: the chains take turns in segments, each round also running an
// empty subpatch of the same block size; a chain's cost is its segment time
// minus the empty one of the same round, so a drifting machine cancels out.
// In the steady mode each segment starts with an untimed lead-in, so that
// the chain runs with its own data in the caches, as one chain that plays
// on and on in a patch does.
// Counting: one chain runs for a fixed number of ticks with callgrind's
// collection switched on around them only (valgrind --collect-atstart=no).
//
// Settings come from the environment: BENCH_MODE (blocks, instances, steady,
// count, memory), BENCH_QUICK, BENCH_INSTANCES, BENCH_CHAIN, BENCH_TICKS,
// BENCH_SEGMENT (ticks of a steady segment), BENCH_LEADIN (ticks of a
// segment's untimed lead-in: 172 in the steady mode, 0 in the blocks mode)
// and BENCH_ROUNDS (rounds of the steady mode).
#include "PdHarness.h"
#include "PdInternals.h"
#include "Export.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

extern "C" void ritornel_tilde_setup();
extern "C" RITORNEL_EXPORT void ritornel_bench_setup();

using namespace pdtest;

namespace {

enum Kind { emptyChain, ritornelChain, delayPair, multiply };

struct ChainType {
    const char *name;
    Kind kind;
    std::vector<std::pair<const char *, float>> settings;  // "ftN" messages to each ritornel~
};

const std::vector<ChainType> &chainTypes()
{
    static const std::vector<ChainType> types = {
        {"ritornel~ defaults (81 ms, divisor 27)", ritornelChain, {}},
        {"ritornel~ long takes (6000 ms)", ritornelChain, {{"ft2", 6000}}},
        {"ritornel~ decision every sample (1 ms, divisor 500)", ritornelChain, {{"ft2", 1}, {"ft1", 500}}},
        {"ritornel~ crossfade-heavy (81 ms, divisor 71)", ritornelChain, {{"ft1", 71}}},
        {"delwrite~ 5714 + delread~ 5000", delayPair, {}},
        {"*~ 0.5", multiply, {}},
        {"empty", emptyChain, {}},
    };
    return types;
}

const int kPair = 4, kMultiply = 5, kEmpty = 6;  // rows of chainTypes()
const int kTickSamples = 64;
const int kWarmupTicks = 4000;  // a 6000 ms take fills the whole buffer in 3938 ticks

int delayCount = 0;

std::string instanceBoxes(Kind kind, int n, std::ostringstream &connections)
{
    std::ostringstream boxes;
    int box = 2;
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case emptyChain: return boxes.str();
        case ritornelChain: boxes << "#X obj 10 70 ritornel~;\n"; break;
        case multiply: boxes << "#X obj 10 70 *~ 0.5;\n"; break;
        case delayPair:
            ++delayCount;
            boxes << "#X obj 10 70 delwrite~ benchdelay" << delayCount << " 5714;\n"
                  << "#X obj 10 100 delread~ benchdelay" << delayCount << " 5000;\n";
            break;
        }
        connections << "#X connect 0 0 " << box << " 0;\n";
        box += kind == delayPair ? 2 : 1;
    }
    return boxes.str();
}

// One [switch~]ed subpatch: box 0 its [inlet~], box 1 its [switch~].
std::string subpatchText(const ChainType &type, int n, int blockSize, int index)
{
    std::ostringstream connections;
    const std::string boxes = instanceBoxes(type.kind, n, connections);
    std::ostringstream p;
    p << "#N canvas 0 50 450 300 chain" << index << " 0;\n#X obj 10 10 inlet~;\n#X obj 10 40 switch~ "
      << blockSize << ";\n"
      << boxes << connections.str() << "#X restore 10 " << 40 + 20 * index << " pd chain" << index << ";\n";
    return p.str();
}

struct Chain {
    int type;
    int blockSize;
    int instances;
    _glist *canvas;
    void switchTo(bool on) const { pd_float(&objectIn(canvas, 1)->te_pd, on ? 1 : 0); }
};

// The patch: [noise~] (box 0) into every chain's [inlet~].
class Bench {
public:
    explicit Bench(const std::vector<Chain> &wanted) : chains_(wanted)
    {
        std::ostringstream p;
        p << "#X obj 10 10 noise~;\n";
        for (size_t i = 0; i < chains_.size(); ++i)
            p << subpatchText(chainTypes()[size_t(chains_[i].type)], chains_[i].instances, chains_[i].blockSize, int(i));
        for (size_t i = 0; i < chains_.size(); ++i) p << "#X connect 0 0 " << i + 1 << " 0;\n";
        patch_.reset(new Patch(p.str()));
        for (size_t i = 0; i < chains_.size(); ++i) {
            chains_[i].canvas = subpatchOf(patch_->object(int(i) + 1));
            applySettings(chains_[i]);
        }
        dspOn();
    }
    ~Bench() { dspOff(); }

    const std::vector<Chain> &chains() const { return chains_; }

    void warmUp(int ticks) const
    {
        for (const Chain &c : chains_) c.switchTo(true);
        tick(ticks);
        for (const Chain &c : chains_) c.switchTo(false);
    }

private:
    static void applySettings(const Chain &c)
    {
        const ChainType &type = chainTypes()[size_t(c.type)];
        for (int i = 0; i < c.instances && type.kind == ritornelChain; ++i)
            for (const auto &s : type.settings) sendTo(objectIn(c.canvas, 2 + i), s.first, {floatAtom(s.second)});
    }

    std::vector<Chain> chains_;
    std::unique_ptr<Patch> patch_;
};

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

double segmentTime(const Chain &c, int ticks, int leadIn)
{
    c.switchTo(true);
    tick(leadIn);
    const double start = now();
    tick(ticks);
    const double elapsed = now() - start;
    c.switchTo(false);
    return elapsed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ns per sample per instance of every chain, against the empty chain of its
// block size in the same round
std::vector<double> measure(const Bench &bench, int rounds, int ticks, int leadIn = 0)
{
    const std::vector<Chain> &chains = bench.chains();
    std::vector<std::vector<double>> diffs(chains.size());
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> t(chains.size());
        for (size_t k = 0; k < chains.size(); ++k) {
            const size_t i = (k + size_t(r)) % chains.size();  // a different order each round
            t[i] = segmentTime(chains[i], ticks, leadIn);
        }
        for (size_t i = 0; i < chains.size(); ++i)
            for (size_t e = 0; e < chains.size(); ++e)
                if (chains[e].type == kEmpty && chains[e].blockSize == chains[i].blockSize)
                    diffs[i].push_back(t[i] - t[e]);
    }
    std::vector<double> ns(chains.size());
    for (size_t i = 0; i < chains.size(); ++i)
        ns[i] = median(diffs[i]) / (double(ticks) * kTickSamples * std::max(1, chains[i].instances));
    return ns;
}

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

bool quick() { return envInt("BENCH_QUICK", 0) != 0; }

double instancesPerCore(double ns) { return ns > 0 ? 1e9 / (ns * sys_getsr()) : 0; }

void printHeader(const char *title)
{
    std::printf("\n%s\n%-52s %9s %9s %9s %12s\n", title, "chain", "ns/sample", "x pair", "x [*~]", "per core");
}

void printRow(const char *name, double ns, double pair, double mul)
{
    std::printf("%-52s %9.3f %9.2f %9.2f %12.0f\n", name, ns, ns / pair, ns / mul, instancesPerCore(ns));
}

std::vector<Chain> allChainsAt(int blockSize, int instances)
{
    std::vector<Chain> chains;
    for (int t = 0; t < int(chainTypes().size()); ++t) chains.push_back({t, blockSize, instances, nullptr});
    return chains;
}

// The main table at block 64, then the cost per block size.
void runBlocks()
{
    const int n = envInt("BENCH_INSTANCES", quick() ? 8 : 16);
    const std::vector<int> sizes = {1, 8, 64, 1024};
    std::vector<Chain> wanted;
    for (int b : sizes)
        for (const Chain &c : allChainsAt(b, n)) wanted.push_back(c);
    Bench bench(wanted);
    bench.warmUp(kWarmupTicks);
    const std::vector<double> ns = measure(bench, quick() ? 15 : 600, 64, envInt("BENCH_LEADIN", 0));
    const size_t perSize = chainTypes().size();
    for (size_t s = 0; s < sizes.size(); ++s) {
        const size_t base = s * perSize;
        char title[160];
        std::snprintf(title, sizeof title, "block %d, %d instances per chain, %.0f Hz (per core: instances in real time)",
                      sizes[s], n, double(sys_getsr()));
        printHeader(title);
        for (size_t t = 0; t + 1 < perSize; ++t)
            printRow(chainTypes()[t].name, ns[base + t], ns[base + kPair], ns[base + kMultiply]);
    }
    std::printf("\nblock-size growth, ns/sample/instance (ratio to the pair at the same block)\n%-52s", "chain");
    for (int b : sizes) std::printf(" %14d", b);
    std::printf("\n");
    for (size_t t = 0; t + 1 < perSize; ++t) {
        std::printf("%-52s", chainTypes()[t].name);
        for (size_t s = 0; s < sizes.size(); ++s)
            std::printf(" %7.3f (%4.2f)", ns[s * perSize + t], ns[s * perSize + t] / ns[s * perSize + kPair]);
        std::printf("\n");
    }
}

// Every chain at one instance count: the caches fill as it grows.
void runInstances()
{
    const int n = envInt("BENCH_INSTANCES", 1);
    Bench bench(allChainsAt(64, n));
    bench.warmUp(kWarmupTicks);
    const int ticks = std::max(16, 2048 / n);
    const std::vector<double> ns = measure(bench, quick() ? 9 : 201, ticks);
    char title[120];
    std::snprintf(title, sizeof title, "%d instances per chain, block 64", n);
    printHeader(title);
    for (size_t t = 0; t + 1 < chainTypes().size(); ++t)
        printRow(chainTypes()[t].name, ns[t], ns[kPair], ns[kMultiply]);
}

// The chains of the goals, each playing on in long segments after a lead-in:
// the time one chain takes while it runs continuously. Prints one line per
// chain and block size for bench/run.sh: "steady BLOCK TYPE NS RATIO".
void runSteady()
{
    const int n = envInt("BENCH_INSTANCES", 16);
    const int segment = envInt("BENCH_SEGMENT", 689);  // 1 s of audio
    const int leadIn = envInt("BENCH_LEADIN", 172);
    const std::vector<int> sizes = {64, 1};
    const std::vector<int> types = {0, 2, kPair, kEmpty};  // defaults, a decision every sample
    std::vector<Chain> wanted;
    for (int b : sizes)
        for (int t : types) wanted.push_back({t, b, n, nullptr});
    Bench bench(wanted);
    bench.warmUp(kWarmupTicks);
    const std::vector<double> ns = measure(bench, envInt("BENCH_ROUNDS", quick() ? 9 : 31), segment, leadIn);
    for (size_t s = 0; s < sizes.size(); ++s)
        for (size_t t = 0; t + 1 < types.size(); ++t) {
            const size_t i = s * types.size() + t, pair = s * types.size() + 2;
            std::printf("steady %d %d %.4f %.4f\n", sizes[s], types[t], ns[i], ns[i] / ns[pair]);
        }
}

long residentBytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    if (f) std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident memory per instance: BENCH_INSTANCES boxes at their defaults,
// after their DSP has run for a take and more.
void runMemory()
{
    const int n = envInt("BENCH_INSTANCES", 1000);
    const long before = residentBytes();
    Bench bench({{0, 64, n, nullptr}});
    bench.warmUp(200);
    std::printf("memory %d %.1f\n", n, double(residentBytes() - before) / n / 1024.0);
}

// One chain, collected by callgrind over BENCH_TICKS ticks after a warm-up.
void runCount()
{
    const int type = envInt("BENCH_CHAIN", 0);
    Bench bench({{type, envInt("BENCH_BLOCK", 64), envInt("BENCH_INSTANCES", 1), nullptr}});
    bench.warmUp(envInt("BENCH_WARMUP", 200));
    bench.chains()[0].switchTo(true);
    CALLGRIND_TOGGLE_COLLECT;
    tick(envInt("BENCH_TICKS", 500));
    CALLGRIND_TOGGLE_COLLECT;
}

void listChains()
{
    for (size_t t = 0; t < chainTypes().size(); ++t) std::printf("%zu\t%s\n", t, chainTypes()[t].name);
}

} // namespace

void ritornel_bench_setup()
{
    ritornel_tilde_setup();
    const std::string mode = std::getenv("BENCH_MODE") ? std::getenv("BENCH_MODE") : "blocks";
    if (mode == "blocks") runBlocks();
    else if (mode == "instances") runInstances();
    else if (mode == "steady") runSteady();
    else if (mode == "memory") runMemory();
    else if (mode == "count") runCount();
    else listChains();
    std::fflush(stdout);
    std::exit(0);
}
