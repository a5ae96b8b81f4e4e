// The companion abstractions [ritornel-mix~] and [ritornel-stereo~]: tempo in
// bpm, the equal-power dry/wet mix, and the two linked channels.
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

const int kSamples = 4096;
const int kGlideSamples = 2048;  // past the 20 ms glide of the mix gains at any test rate

// every ritornel~ inside an abstraction, in box order
std::vector<RepeatEngine *> effectsInside(t_object *abstraction)
{
    std::vector<RepeatEngine *> found;
    for (t_gobj *g = subpatchOf(abstraction)->gl_list; g; g = g->g_next)
        if (std::string(pd_class(&g->g_pd)->c_name->s_name) == "ritornel~")
            found.push_back(effectOf(reinterpret_cast<t_object *>(g)));
    return found;
}

// A ramp into the abstraction under test, into a plain ritornel~ beside it,
// and straight into an array: the wet and dry references.
struct MixRig {
    enum Box { source, ramp, underTest, plain, recordOut, recordWet, recordDry, recordStart, mixIn, bpmIn };

    explicit MixRig(const std::string &abstraction)
        : patch("#X obj 10 10 sig~ 1;\n#X obj 10 40 rpole~ 1;\n"
                "#X obj 10 80 " + abstraction + ";\n#X obj 300 80 ritornel~;\n"
                "#X obj 10 120 tabwrite~ mix_out;\n#X obj 300 120 tabwrite~ mix_wet;\n"
                "#X obj 500 120 tabwrite~ mix_dry;\n#X obj 200 10 r mix_rec;\n"
                "#X obj 200 40 r mix_mix;\n#X obj 260 40 r mix_bpm;\n"
                "#X obj 10 160 array define mix_out " + std::to_string(kSamples) + ";\n"
                "#X obj 10 190 array define mix_wet " + std::to_string(kSamples) + ";\n"
                "#X obj 10 220 array define mix_dry " + std::to_string(kSamples) + ";\n"
                "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 1 0 3 0;\n#X connect 1 0 6 0;\n"
                "#X connect 2 0 4 0;\n#X connect 3 0 5 0;\n"
                "#X connect 7 0 4 0;\n#X connect 7 0 5 0;\n#X connect 7 0 6 0;\n"
                "#X connect 8 0 2 10;\n#X connect 9 0 2 3;\n")
    {
    }

    // the output, recorded after the mix gains have settled
    void record()
    {
        dspOn();
        runSamples(kGlideSamples);
        sendBang("mix_rec");
        runSamples(kSamples);
        dspOff();
        out = arrayData("mix_out");
        wet = arrayData("mix_wet");
        dry = arrayData("mix_dry");
    }

    Patch patch;
    std::vector<float> out, wet, dry;
};

TEST(Companion, TempoInBpmReachesTheObjectAsItsZeroToOneValue)
{
    struct Case { const char *box; const char *bpmSent; float expected; } cases[] = {
        {"ritornel-mix~", nullptr, 63.0f / 423.0f},          // default 120 bpm
        {"ritornel-mix~ 1 100", nullptr, 43.0f / 423.0f},    // from the arguments
        {"ritornel-mix~ 1 100", "120", 63.0f / 423.0f},      // from the inlet
        {"ritornel-mix~", "57", 0.0f},
        {"ritornel-mix~", "480", 1.0f},
        {"ritornel-stereo~ 1 90", nullptr, 33.0f / 423.0f},
        {"ritornel-stereo~", "120", 63.0f / 423.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " bpm " + (c.bpmSent ? c.bpmSent : "-"));
        Patch p("#X obj 10 10 " + std::string(c.box) + ";\n#X obj 10 50 r comp_bpm;\n#X connect 1 0 0 "
                + (std::string(c.box).find("stereo") != std::string::npos ? "4" : "3") + ";\n");
        if (c.bpmSent) sendFloat("comp_bpm", std::stof(c.bpmSent));
        const std::vector<RepeatEngine *> effects = effectsInside(p.object(0));
        ASSERT_FALSE(effects.empty());
        for (RepeatEngine *fx : effects) EXPECT_EQ(fx->state().tempoParam, c.expected);
    }
}

TEST(Companion, MixZeroIsTheDryInputExactly)
{
    MixRig rig("ritornel-mix~ 0");
    rig.record();
    EXPECT_EQ(rig.out, rig.dry);
}

TEST(Companion, MixOneIsTheObjectsOutputExactly)
{
    MixRig rig("ritornel-mix~");
    rig.record();
    EXPECT_NE(rig.wet, rig.dry);
    EXPECT_EQ(rig.out, rig.wet);
}

TEST(Companion, MixInBetweenIsEqualPower)
{
    for (float mix : {0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(mix);
        MixRig rig("ritornel-mix~ 0");
        sendFloat("mix_mix", mix);
        rig.record();
        const double quarterTurn = std::acos(0.0);
        const double wetGain = std::sin(mix * quarterTurn), dryGain = std::sin((1 - mix) * quarterTurn);
        for (int i = 0; i < kSamples; ++i) {
            const double expected = wetGain * rig.wet[i] + dryGain * rig.dry[i];
            ASSERT_NEAR(rig.out[i], expected, 1e-4 * std::fabs(expected) + 1e-6) << "sample " << i;
        }
    }
}

TEST(Companion, StereoChannelsShareEverySetting)
{
    Patch p("#X obj 10 10 ritornel-stereo~;\n#X obj 10 50 r st_div;\n#X obj 80 50 r st_depth;\n"
            "#X connect 1 0 0 2;\n#X connect 2 0 0 9;\n");
    sendFloat("st_div", 8);
    sendFloat("st_depth", 0.5f);
    const std::vector<RepeatEngine *> effects = effectsInside(p.object(0));
    ASSERT_EQ(effects.size(), 2u);
    for (RepeatEngine *fx : effects) {
        EXPECT_EQ(fx->state().divisorParam, std::sqrt((8.0f - 1.92f) / 220.08f));
        EXPECT_EQ(fx->state().bufferLFO.depthParam, 0.5f);
    }
}

} // namespace
