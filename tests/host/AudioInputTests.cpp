// Hostile audio at the signal inlet, played from an array by [tabplay~]:
// denormals, DC, full scale, huge levels and bursts of NaN and infinity.
// Samples are recorded and repeated as they are, so a NaN may come out again
// while it is replayed; the memory rules hold throughout, and once the bad
// samples can no longer be replayed the output is exactly that of clean input.
#include "Capture.h"
#include "DenormalMode.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "Soundness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace pdtest;

namespace {

const int kSamples = 24000;

// [tabplay~] -> ritornel~ (LFOs at depth 0) -> [capture~]
class InputRig {
public:
    InputRig()
        : prefix_("input" + std::to_string(++count_) + "_"),
          patch_("#X obj 10 10 tabplay~ " + prefix_ + "in;\n#X obj 10 40 ritornel~;\n#X obj 10 70 capture~;\n"
                 "#X obj 10 100 array define " + prefix_ + "in " + std::to_string(kSamples) + ";\n"
                 "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n")
    {
        sendTo(patch_.object(1), "ft5", {floatAtom(0)});
        sendTo(patch_.object(1), "ft8", {floatAtom(0)});
    }

    const RepeatEngine::State &fx() const { return patch_.effect(1)->state(); }

    std::vector<float> play(const std::vector<float> &input) const
    {
        setArrayData((prefix_ + "in").c_str(), input);
        pd_bang(&patch_.object(0)->te_pd);
        std::vector<float> &out = capturedBy(patch_.object(2));
        out.clear();
        dspOn();
        for (int done = 0; done < kSamples; done += 64) {
            tick();
            if (!boundsFault(fx()).empty()) {
                ADD_FAILURE() << boundsFault(fx()) << " after " << done << " samples";
                break;
            }
        }
        dspOff();
        out.resize(kSamples);
        return out;
    }

private:
    static int count_;
    std::string prefix_;
    Patch patch_;
};

int InputRig::count_ = 0;

std::vector<float> noise(float level)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(kSamples);
    for (float &x : v) x = level * uniform(random);
    return v;
}

std::vector<float> filled(std::function<float(int)> sample)
{
    std::vector<float> v(kSamples);
    for (int n = 0; n < kSamples; ++n) v[size_t(n)] = sample(n);
    return v;
}

float peakOf(const std::vector<float> &v)
{
    float peak = 0;
    for (float x : v) peak = std::max(peak, std::fabs(x));
    return peak;
}

struct FiniteInput {
    const char *name;
    std::vector<float> samples;
};

} // namespace

// A crossfade of correlated material can reach sqrt 2 of the peak, no more.
TEST(AudioInput, FiniteInputOfAnyLevelGivesFiniteOutputWithinItsPeak)
{
    const FiniteInput inputs[] = {
        {"silence", filled([](int) { return 0.0f; })},
        {"dc+1", filled([](int) { return 1.0f; })},
        {"dc-1", filled([](int) { return -1.0f; })},
        {"full scale at Nyquist", filled([](int n) { return n % 2 ? 1.0f : -1.0f; })},
        {"full scale noise", noise(1.0f)},
        {"denormal noise", noise(1e-39f)},
        {"smallest denormal", filled([](int n) { return n % 3 ? 1.4e-45f : -1.4e-45f; })},
        {"noise at 1e30", noise(1e30f)},
    };
    for (const FiniteInput &input : inputs) {
        SCOPED_TRACE(input.name);
        InputRig rig;
        const std::vector<float> out = rig.play(input.samples);
        EXPECT_EQ(unboundedSample(out, 1.4143f * peakOf(input.samples)), "");
    }
}

TEST(AudioInput, DenormalInputWithoutFlushToZeroStaysWithinItsPeak)
{
    // without flushing, denormals really reach the arithmetic of the loop
    DenormalMode kept(false);
    for (float level : {1e-39f, 1e-44f}) {
        SCOPED_TRACE(level);
        const std::vector<float> input = noise(level);
        InputRig rig;
        const std::vector<float> out = rig.play(input);
        EXPECT_EQ(unboundedSample(out, 1.4143f * peakOf(input)), "");
        EXPECT_GT(peakOf(out), 0.0f);  // the denormals did come through
    }
}

namespace {

struct Burst {
    const char *name;
    int start, length;
    std::vector<float> values;  // repeated over the burst
};

} // namespace

TEST(AudioInput, NonFiniteBurstsLeaveNoTraceOnceTheyCanNoLongerBeReplayed)
{
    const Burst bursts[] = {
        {"one NaN", 5000, 1, {kNaN}},
        {"NaN burst", 5000, 300, {kNaN}},
        {"+inf burst", 5000, 300, {kInf}},
        {"-inf burst", 5000, 300, {-kInf}},
        {"mixed burst", 4900, 900, {kNaN, kInf, 0.5f, -kInf, 1e-40f}},
    };
    const std::vector<float> clean = noise(1.0f);
    InputRig reference;
    const std::vector<float> expected = reference.play(clean);
    const int take = reference.fx().takeLength;
    for (const Burst &b : bursts) {
        SCOPED_TRACE(b.name);
        std::vector<float> input = clean;
        for (int i = 0; i < b.length; ++i) input[size_t(b.start + i)] = b.values[size_t(i) % b.values.size()];
        InputRig rig;
        const std::vector<float> out = rig.play(input);
        EXPECT_NE(unboundedSample(out, 2.0f), "");  // the burst did come through
        // the take after the last one that recorded the burst may fade from it
        const int recovered = ((b.start + b.length - 1) / take + 2) * take;
        ASSERT_LT(recovered + 1000, kSamples);
        for (int n = recovered; n < kSamples; ++n) ASSERT_EQ(out[size_t(n)], expected[size_t(n)]) << n;
    }
}
