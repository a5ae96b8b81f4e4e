// The companion abstractions [ritornel-mix~] and [ritornel-stereo~]: tempo in
// bpm, the equal-power dry/wet mix, and the two linked channels.
#include "Controls.h"
#include "LFO.h"
#include "ParameterMappings.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

const int kSamples = 4096;
const int kGlideSamples = 2048;  // past the 20 ms glide of the mix gains at any test rate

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
        for (RepeatEngine *fx : effects) EXPECT_EQ(fx->state().settings.tempoParam, c.expected);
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
        const mapping::MixGains gains = mapping::mixGains(mix);  // the plugin's law
        for (int i = 0; i < kSamples; ++i) {
            const double expected = gains.wet * rig.wet[i] + gains.dry * rig.dry[i];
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
        EXPECT_EQ(fx->state().settings.divisorParam, std::sqrt((8.0f - 1.92f) / 220.08f));
        EXPECT_EQ(fx->state().settings.bufferLFO.depthParam, 0.5f);
    }
}

} // namespace

namespace {

// An abstraction and the inlet that takes settings by name.
struct Companion {
    const char *box;
    int namesInlet;  // as "#X connect" counts, from 0
    std::size_t objects;
};
const Companion kCompanions[] = {{"ritornel-mix~", 10, 1}, {"ritornel-stereo~", 11, 2}};

// The abstraction (box 0) and a plain ritornel~ (box 1), both fed from
// [r comp_names]; box 3 is [r comp_alone], into the abstraction only.
std::string companionPatch(const Companion &c)
{
    const std::string inlet = std::to_string(c.namesInlet);
    return "#X obj 10 10 " + std::string(c.box) + ";\n#X obj 10 60 ritornel~;\n#X obj 10 100 r comp_names;\n"
           "#X obj 200 100 r comp_alone;\n#X connect 2 0 0 " + inlet + ";\n#X connect 2 0 1 0;\n"
           "#X connect 3 0 0 " + inlet + ";\n";
}

std::vector<std::string> consoleOf(const char *receiver, const char *selector, const std::vector<t_atom> &args)
{
    ConsoleCapture console;
    sendMessage(receiver, selector, args);
    return console.lines();
}

// The values each kind of control is sent by name: numbers, words for shapes.
std::vector<std::vector<t_atom>> probesFor(const controls::Control &control)
{
    switch (control.kind) {
    case controls::Kind::shape:
        return {{floatAtom(5)}, {symbolAtom("random"), symbolAtom("interpolating")}, {symbolAtom("square")}};
    case controls::Kind::rateRow:
        return {{floatAtom(17)}, {floatAtom(2.5f)}};
    default:
        return {{floatAtom(control.min + 0.3f * (control.max - control.min))}, {floatAtom(control.max)}};
    }
}

} // namespace

// Every name the table gives reaches each ritornel~ inside the abstraction,
// which stores exactly what a plain ritornel~ stores from the same message.
TEST(Companion, EverySettingByNameReachesEveryObjectInside)
{
    for (const Companion &c : kCompanions) {
        Patch p(companionPatch(c));
        const std::vector<RepeatEngine *> inside = effectsInside(p.object(0));
        ASSERT_EQ(inside.size(), c.objects) << c.box;
        for (const controls::Control &control : controls::kControls) {
            if (!control.handler) continue;
            for (const std::vector<t_atom> &args : probesFor(control)) {
                SCOPED_TRACE(std::string(c.box) + " " + control.name);
                EXPECT_EQ(consoleOf("comp_names", control.name, args), std::vector<std::string>());
                for (const RepeatEngine *fx : inside) EXPECT_EQ(storedOf(*fx), storedOf(*p.effect(1)));
            }
        }
    }
}

// A value at each numbered inlet stores, in every ritornel~ inside, what the
// same setting by name stores (the tempo inlet takes bpm, as "bpm" does).
TEST(Companion, EachNumberedInletStoresWhatItsNameStores)
{
    for (const Companion &c : kCompanions) {
        const int firstControl = c.namesInlet - controls::kInletCount;  // the divisor's, as "#X connect" counts
        for (const controls::Control &row : controls::kControls) {
            if (!row.inlet) continue;
            const controls::Control &named = std::string(row.name) == "tempo" ? *controls::named("bpm") : row;
            const float value = named.kind == controls::Kind::number ? named.min + 0.3f * (named.max - named.min)
                              : named.kind == controls::Kind::rateRow ? 17.0f : 5.0f;
            SCOPED_TRACE(std::string(c.box) + " " + named.name);
            const std::string inlet = std::to_string(firstControl + row.inlet - 2);
            Patch p("#X obj 10 10 " + std::string(c.box) + ";\n#X obj 10 60 " + c.box + ";\n"
                    "#X obj 10 100 r comp_number;\n#X obj 200 100 r comp_name;\n"
                    "#X connect 2 0 0 " + inlet + ";\n#X connect 3 0 1 " + std::to_string(c.namesInlet) + ";\n");
            sendFloat("comp_number", value);
            sendMessage("comp_name", named.name, {floatAtom(value)});
            const std::vector<RepeatEngine *> byNumber = effectsInside(p.object(0)), byName = effectsInside(p.object(1));
            ASSERT_EQ(byNumber.size(), c.objects);
            ASSERT_EQ(byName.size(), c.objects);
            for (size_t k = 0; k < c.objects; ++k) EXPECT_EQ(storedOf(*byNumber[k]), storedOf(*byName[k])) << k;
            const RepeatEngine fresh;
            EXPECT_NE(storedOf(*byName[0]), storedOf(fresh)) << "the value is not the factory setting";
        }
    }
}

// ritornel-stereo~ keeps its channels apart: different signals left and
// right come out dry at mix 0 and each as a plain ritornel~ plays it at mix 1.
TEST(Companion, StereoKeepsItsChannelsApartAtMixZeroAndOne)
{
    const char *const arrays[] = {"st_l", "st_r", "st_pl", "st_pr", "st_inl", "st_inr"};
    for (const char *mix : {"0", "1"}) {
        SCOPED_TRACE(std::string("mix ") + mix);
        std::string text = "#X obj 10 10 sig~ 1;\n#X obj 10 40 rpole~ 1;\n#X obj 200 40 osc~ 440;\n"
                           "#X obj 10 80 ritornel-stereo~ " + std::string(mix) + ";\n"
                           "#X obj 300 80 ritornel~;\n#X obj 400 80 ritornel~;\n";
        for (const char *a : arrays) text += "#X obj 10 120 tabwrite~ " + std::string(a) + ";\n";
        text += "#X obj 500 10 r st_rec;\n";
        for (const char *a : arrays) text += "#X obj 10 160 array define " + std::string(a) + " " + std::to_string(kSamples) + ";\n";
        text += "#X connect 0 0 1 0;\n#X connect 1 0 3 0;\n#X connect 2 0 3 1;\n#X connect 1 0 4 0;\n#X connect 2 0 5 0;\n"
                "#X connect 3 0 6 0;\n#X connect 3 1 7 0;\n#X connect 4 0 8 0;\n#X connect 5 0 9 0;\n"
                "#X connect 1 0 10 0;\n#X connect 2 0 11 0;\n";
        for (int t = 6; t <= 11; ++t) text += "#X connect 12 0 " + std::to_string(t) + " 0;\n";
        Patch p(text);
        dspOn();
        runSamples(kGlideSamples);
        sendBang("st_rec");
        runSamples(kSamples);
        dspOff();
        const std::vector<float> left = arrayData("st_l"), right = arrayData("st_r");
        ASSERT_NE(arrayData("st_inl"), arrayData("st_inr"));
        EXPECT_EQ(left, arrayData(*mix == '0' ? "st_inl" : "st_pl"));
        EXPECT_EQ(right, arrayData(*mix == '0' ? "st_inr" : "st_pr"));
    }
}

// A wrong setting gives the object's error line once, under the
// abstraction's name, and changes nothing; a mix past 0 to 1 is clipped and
// said so in one line.
TEST(Companion, AWrongSettingByNameGivesOneLineNamingTheAbstraction)
{
    struct Wrong {
        const char *name;
        std::vector<t_atom> args;
    };
    const Wrong wrongs[] = {{"divisor", {symbolAtom("foo")}}, {"take-shape", {symbolAtom("noise")}},
                            {"bpm", {}}, {"divisor-depth", {floatAtom(1), floatAtom(2)}}};
    for (const Companion &c : kCompanions) {
        Patch p(companionPatch(c));
        const std::vector<RepeatEngine *> inside = effectsInside(p.object(0));
        for (const Wrong &w : wrongs) {
            SCOPED_TRACE(std::string(c.box) + " " + w.name);
            ConsoleCapture plain;
            sendTo(p.object(1), w.name, w.args);
            const std::vector<std::string> own = plain.lines();
            ASSERT_EQ(own.size(), 1u);
            const std::vector<float> before = storedOf(*inside[0]);
            const std::string named = "error: " + std::string(c.box) + own[0].substr(std::string("error: ritornel~").size());
            EXPECT_EQ(consoleOf("comp_alone", w.name, w.args), std::vector<std::string>{named});
            for (const RepeatEngine *fx : inside) EXPECT_EQ(storedOf(*fx), before);
        }
        struct Past {
            float mix;
            const char *line;
        };
        const Past past[] = {{5, "mix 5 is outside 0 (dry) to 1 (wet) - the mix is 1"},
                             {-0.5f, "mix -0.5 is outside 0 (dry) to 1 (wet) - the mix is 0"}};
        for (const Past &k : past) {
            EXPECT_EQ(consoleOf("comp_alone", "mix", {floatAtom(k.mix)}),
                      std::vector<std::string>{"error: " + std::string(c.box) + ": " + k.line});
            const std::vector<std::string> printed = consoleOf("comp_alone", "print", {});
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_NE(printed[0].find(std::string(", mix ") + (k.mix > 1 ? "1" : "0")), std::string::npos) << printed[0];
        }
    }
}

// print posts the settings of the object inside, the mix last, in one line
// under the abstraction's name.
TEST(Companion, PrintShowsTheSettingsAndTheMix)
{
    const std::string factory = "divisor 27, take 81, bpm 120, divisor-rate 6, divisor-depth 0.333, "
                                "divisor-shape sine, take-rate 0, take-depth 0.06, take-shape sawtooth";
    for (const Companion &c : kCompanions) {
        SCOPED_TRACE(c.box);
        Patch p(companionPatch(c) + "#X obj 300 100 r comp_float;\n#X connect 4 0 0 " +
                std::to_string(c.namesInlet) + ";\n");
        EXPECT_EQ(consoleOf("comp_alone", "print", {}),
                  std::vector<std::string>{std::string(c.box) + ": " + factory + ", mix 1"});
        sendMessage("comp_alone", "mix", {floatAtom(0.25f)});
        sendMessage("comp_alone", "take-shape", {symbolAtom("thorn")});
        EXPECT_EQ(consoleOf("comp_alone", "print", {}),
                  std::vector<std::string>{std::string(c.box) + ": divisor 27, take 81, bpm 120, divisor-rate 6, "
                                           "divisor-depth 0.333, divisor-shape sine, take-rate 0, take-depth 0.06, "
                                           "take-shape thorn, mix 0.25"});
        sendFloat("comp_float", 0.75f);  // a plain number at that inlet is the mix
        const std::vector<std::string> lines = consoleOf("comp_alone", "print", {});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(", mix 0.75"), std::string::npos) << lines[0];
    }
}

// Creation arguments: what was given, if anything of it is not in effect, in
// one line naming the abstraction, with what is in effect; a wrong argument
// keeps the good ones beside it; right ones say nothing.
TEST(Companion, WrongArgumentsGiveOneLineNamingTheAbstraction)
{
    struct Case {
        const char *arguments;
        const char *line;  // after "NAME: arguments "; null for none
        float mix, bpm;
    };
    const Case cases[] = {
        {"foo bar", "foo bar read as mix 1 and bpm 120", 1, 120},
        {"0.5 96 3", "0.5 96 3 read as mix 0.5 and bpm 96", 0.5f, 96},
        {"0.5 fast", "0.5 fast read as mix 0.5 and bpm 120", 0.5f, 120},
        {"foo 96", "foo 96 read as mix 1 and bpm 96", 1, 96},
        {"2 1000", "2 1000 read as mix 1 and bpm 480", 1, 480},
        {"-1 20", "-1 20 read as mix 0 and bpm 57", 0, 57},
        {"\\$1", nullptr, 0, 120},  // $1 of a top-level patch is 0: the mix 0
        {"0.5 96", nullptr, 0.5f, 96},
        {"0 0", nullptr, 0, 120},
        {"1 480", nullptr, 1, 480},
    };
    for (const Companion &c : kCompanions) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + k.arguments);
            ConsoleCapture console;
            Patch p("#X obj 10 10 " + std::string(c.box) + " " + k.arguments + ";\n#X obj 10 100 r comp_alone;\n"
                    "#X connect 1 0 0 " + std::to_string(c.namesInlet) + ";\n");
            std::vector<std::string> lines;
            for (const std::string &line : console.lines())
                if (line.rfind("ritornel~ ", 0) != 0 && line.rfind("ritornel~: right-click", 0) != 0)
                    lines.push_back(line);
            std::vector<std::string> expected;
            if (k.line)
                expected.push_back("error: " + std::string(c.box) + ": arguments " + k.line +
                                   " - it takes the mix (0 dry to 1 wet) and the bpm (57 to 480) - as in " + c.box +
                                   " 0.5 96");
            EXPECT_EQ(lines, expected);
            for (const RepeatEngine *fx : effectsInside(p.object(0)))
                EXPECT_EQ(fx->state().settings.tempoParam, mapping::bpmToTempo(k.bpm));
            char mix[32];
            std::snprintf(mix, sizeof mix, ", mix %g", double(k.mix));
            const std::vector<std::string> printed = consoleOf("comp_alone", "print", {});
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_NE(printed[0].find(mix), std::string::npos) << printed[0];
        }
    }
}
