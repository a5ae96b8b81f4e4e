// Memory that runs out, in real Pd: the tests arm the preloaded failing
// malloc (FailingMalloc.cpp) and are skipped when Pd runs without it.
#include "PdHarness.h"
#include "PdInternals.h"
#include "RampTrace.h"
#include "Rig.h"
#include "Soundness.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdint>

using namespace pdtest;

namespace {

typedef void (*FailMallocs)(size_t from, size_t to);

#ifdef _WIN32
// Windows has no preloading: nothing can stand in for the C runtime's malloc
// under pd.dll and the external, so these tests run on Linux only.
const char *const kNoFailingMalloc = "Windows cannot preload a failing malloc";
FailMallocs failingMalloc() { return nullptr; }
#else
const char *const kNoFailingMalloc = "Pd runs without the failing malloc preloaded";
FailMallocs failingMalloc()
{
    return reinterpret_cast<FailMallocs>(dlsym(RTLD_DEFAULT, "ritornel_fail_mallocs"));
}
#endif

// Refuses allocations in a range of sizes while it lives.
class MemoryShortage {
public:
    MemoryShortage(size_t from, size_t to) { failingMalloc()(from, to); }
    ~MemoryShortage() { failingMalloc()(0, 0); }
};

// the repeat buffer is the one allocation this large; Pd's own are smaller
const size_t kLarge = 512 * 1024;

#define SKIP_WITHOUT_FAILING_MALLOC() \
    if (!failingMalloc()) GTEST_SKIP() << kNoFailingMalloc

} // namespace

// Without memory for its buffer at the start of Pd's audio, the box says so
// in one line and plays silence; the next start with memory starts the
// effect from its first take.
TEST(OutOfMemory, NoBufferMeansSilenceAndTheNextDspStartWithMemoryStartsTheEffect)
{
    SKIP_WITHOUT_FAILING_MALLOC();
    const int starved = 640;
    Rig rig(20000);
    rig.set(5, 0);
    rig.set(8, 0);
    {
        MemoryShortage shortage(kLarge, SIZE_MAX);
        ConsoleCapture console;
        rig.start();
        runSamples(starved);
        EXPECT_EQ(rig.fx().audioBuffer, nullptr);
        EXPECT_EQ(boundsFault(rig.fx()), "");
        const std::vector<std::string> lines = console.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("error: ritornel~: no memory for its repeat buffer", 0), 0u) << lines[0];
    }
    runSamples(640);  // memory again, but no DSP start: silence still
    EXPECT_EQ(rig.fx().audioBuffer, nullptr);
    dspOff();
    dspOn();
    runSamples(20000 - 2 * starved);
    dspOff();
    ASSERT_NE(rig.fx().audioBuffer, nullptr);
    const std::vector<float> out = rig.output();
    const std::vector<float> &unaltered = rig.captured();  // 0, not NaN turned into 0
    for (int n = 0; n < 2 * starved; ++n) ASSERT_EQ(unaltered[size_t(n)], 0.0f) << n;
    for (int n = 0; n < 2 * starved; ++n) ASSERT_EQ(out[size_t(n)], 0.0f) << n;
    // the first take starts at the first block with a buffer, playing the input
    std::vector<float> fromThere(out.begin() + 2 * starved, out.end());
    for (float &v : fromThere) v -= float(2 * starved);
    EXPECT_EQ(fromThere[0], 1.0f);
    Rig fresh(20000 - 2 * starved);
    fresh.set(5, 0);
    fresh.set(8, 0);
    const std::vector<Take> expected = takesOf(slicesOf(fresh.run()));
    const std::vector<Take> got = takesOf(slicesOf(fromThere));
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_GE(got.size(), 3u);
    for (size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(got[t].start, expected[t].start);
        EXPECT_EQ(got[t].slices.size(), expected[t].slices.size());
    }
}
