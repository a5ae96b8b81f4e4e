// The plugin beside another one in the same LV2 host, block by block: the
// mono ritornel at its defaults and x42's nodelay (Debian's x42-plugins)
// at its own, both at 48 kHz on the same noise, run in turns.
//
// BENCH_MODE=time: rounds of BENCH_BLOCKS blocks of BENCH_BLOCK frames per
// plugin, the order swapped every round; prints each plugin's median ns per
// frame and the median of the rounds' ratios.
// BENCH_MODE=count BENCH_PLUGIN=ritornel|nodelay: BENCH_BLOCKS blocks with
// callgrind's collection on around them only (valgrind --collect-atstart=no).
#include "LilvHost.h"
#include "Noise.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace lv2test;

namespace {

const char *const kNodelay = "http://gareus.org/oss/lv2/nodelay";
const double kRate = 48000;

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

std::unique_ptr<Instance> made(const World &world, const char *uri, int block)
{
    std::unique_ptr<Instance> fx(new Instance(world, uri, kRate, false, block));
    if (!fx->made()) {
        std::fprintf(stderr, "cannot make %s\n", uri);
        std::exit(1);
    }
    const std::vector<float> in = noise(block, 9);
    std::copy(in.begin(), in.end(), fx->input(0).begin());
    for (int k = 0; k < 400; ++k) fx->runAsIs(block);  // a few takes in, every page touched
    return fx;
}

double nsPerFrame(Instance &fx, int blocks, int block)
{
    const double start = now();
    for (int k = 0; k < blocks; ++k) fx.runAsIs(block);
    return (now() - start) / (double(blocks) * block);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main()
{
    const int block = envInt("BENCH_BLOCK", 256), blocks = envInt("BENCH_BLOCKS", 2000);
    const std::string mode = std::getenv("BENCH_MODE") ? std::getenv("BENCH_MODE") : "time";
    World world;
    if (mode == "count") {
        const bool ours = std::strcmp(std::getenv("BENCH_PLUGIN") ? std::getenv("BENCH_PLUGIN") : "", "nodelay") != 0;
        std::unique_ptr<Instance> fx = made(world, ours ? kMono : kNodelay, block);
        CALLGRIND_TOGGLE_COLLECT;
        for (int k = 0; k < blocks; ++k) fx->runAsIs(block);
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    std::unique_ptr<Instance> ours = made(world, kMono, block), theirs = made(world, kNodelay, block);
    std::vector<double> a, b, ratio;
    for (int r = 0; r < envInt("BENCH_ROUNDS", 21); ++r) {
        double x, y;
        if (r % 2) {
            y = nsPerFrame(*theirs, blocks, block);
            x = nsPerFrame(*ours, blocks, block);
        } else {
            x = nsPerFrame(*ours, blocks, block);
            y = nsPerFrame(*theirs, blocks, block);
        }
        a.push_back(x);
        b.push_back(y);
        ratio.push_back(x / y);
    }
    std::printf("plugin %d %.3f %.3f %.2f\n", block, median(a), median(b), median(ratio));
    return 0;
}
