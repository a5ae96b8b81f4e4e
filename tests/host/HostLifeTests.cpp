// What the host does to an object over a live set: creation with any
// arguments, boxes made and deleted while DSP runs, DSP switched on and off,
// subpatches of every block size and [switch~], a rebuild at another rate.
// Every steady rig below must give exactly the output of an undisturbed one.
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "Rig.h"
#include "Soundness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace pdtest;

namespace {

const int kSamples = 12000;  // three takes of the default length and more

// the output of an undisturbed steady rig at the top level
const std::vector<float> &undisturbed()
{
    static std::vector<float> out;
    if (out.empty()) {
        Rig rig(kSamples);
        steady(rig);
        out = rig.run();
    }
    return out;
}

// the fields that arguments could change, random levels and pointers aside
std::vector<float> settingsAside(const RepeatEngine::State &fx)
{
    std::vector<float> s = storedOf(fx);
    const float engine[] = {float(fx.takeLength), float(fx.writeIndex), float(fx.sliceLength),
                            float(fx.readIndex), float(fx.maxBufferLength), fx.sampleRate, fx.beatsPerSecond};
    s.insert(s.end(), std::begin(engine), std::end(engine));
    for (const LFO *lfo : {&fx.divisorLFO, &fx.bufferLFO}) {
        const float more[] = {lfo->phase, lfo->phaseStep};
        s.insert(s.end(), std::begin(more), std::end(more));
    }
    return s;
}

std::string manyArguments()
{
    std::ostringstream a;
    for (int i = 0; i < 500; ++i) a << (i % 3 ? std::to_string(i * 1e7) : "w" + std::to_string(i)) << ' ';
    return a.str();
}

} // namespace

TEST(HostLife, CreationArgumentsOfEveryKindAndNumberAreIgnored)
{
    Patch plain("#X obj 10 10 ritornel~;\n");
    const std::vector<float> expected = settingsAside(plain.effect(0)->state());
    const std::string kinds[] = {"0", "-0", "1e+37 -1e+37", "nan inf -inf", "foo", "\\$1 \\$2 \\$0-x",
                                 "a\\ b c\\;d", "1 2 3 foo 4.5 -7 bar", "- -- + .", manyArguments()};
    for (const std::string &arguments : kinds) {
        SCOPED_TRACE(arguments.substr(0, 40));
        ConsoleCapture console;
        Patch patch("#X obj 10 10 ritornel~ " + arguments + ";\n");
        EXPECT_EQ(settingsAside(patch.effect(0)->state()), expected);
        const std::vector<std::string> lines = {
            "ritornel~ " RITORNEL_VERSION ": repeats slices of each take of its input, in tempo",
            "ritornel~: right-click > Help for its help; [print( posts its settings by name (divisor 8, bpm 96 ...)"};
        EXPECT_EQ(console.lines(), lines);
    }
}

TEST(HostLife, TwoHundredObjectsMadeAndDeletedWhileDspRunsDisturbNothing)
{
    Rig rig(kSamples);
    steady(rig);
    Patch scratch("#X obj 10 10 osc~ 440;\n#X obj 10 200 dac~;\n");
    rig.start();
    for (int i = 0; i < 200; ++i) {
        // half of them are deleted before their first block, without a buffer
        sendTo(&scratch.canvas()->gl_obj, "obj", {floatAtom(10), floatAtom(50), symbolAtom("ritornel~"),
                                                  floatAtom(float(i))});
        sendTo(&scratch.canvas()->gl_obj, "connect", {floatAtom(0), floatAtom(0), floatAtom(2), floatAtom(0)});
        sendTo(&scratch.canvas()->gl_obj, "connect", {floatAtom(2), floatAtom(0), floatAtom(1), floatAtom(0)});
        t_object *made = scratch.object(2);
        // its buffer comes with the DSP rebuild of its connection, before
        // its first block; half of them are deleted before that block
        EXPECT_NE(effectOf(made)->state().audioBuffer, nullptr) << i;
        if (i % 2) tick();
        glist_delete(scratch.canvas(), &made->te_g);
        tick(i % 3);
    }
    runSamples(kSamples);
    dspOff();
    EXPECT_EQ(rig.output(), undisturbed());
}

TEST(HostLife, DspSwitchedOnAndOffRepeatedlyResumesWhereItStopped)
{
    Rig rig(kSamples);
    steady(rig);
    rig.start();
    for (int played = 0; played < kSamples; played += 64 * (played % 5 + 1)) {
        tick(played % 5 + 1);
        dspOff();
        tick(3);  // time passes without DSP
        dspOn();
    }
    dspOff();
    EXPECT_EQ(rig.output(), undisturbed());
}

TEST(HostLife, EveryBlockSizeFrom1To4096GivesTheSameOutput)
{
    for (int block = 1; block <= 4096; block *= 2) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        RigOptions o;
        o.samples = kSamples;
        o.blockSize = block;
        Rig rig(o);
        steady(rig);
        rig.start();
        runSamples(kSamples + 4096);
        dspOff();
        EXPECT_EQ(rig.output(), undisturbed());
        EXPECT_EQ(boundsFault(rig.fx()), "");
    }
}

// with overlap the object sees every sample several times: the sound is not
// the same, the memory rules are
TEST(HostLife, OverlappingBlocksStayInBounds)
{
    for (const char *block : {"1 2", "64 4", "256 8", "4096 16"}) {
        SCOPED_TRACE(block);
        Patch patch(std::string("#N canvas 0 50 450 300 sub 0;\n#X obj 10 10 noise~;\n#X obj 10 40 ritornel~;\n"
                                "#X obj 10 70 block~ ") + block +
                    ";\n#X connect 0 0 1 0;\n#X restore 10 10 pd sub;\n");
        const RepeatEngine::State &fx = effectOf(objectIn(subpatchOf(patch.object(0)), 1))->state();
        dspOn();
        for (int t = 0; t < 3000; ++t) {
            tick();
            ASSERT_EQ(boundsFault(fx), "") << "tick " << t;
        }
        dspOff();
    }
}

TEST(HostLife, SwitchedOffSubpatchPausesTheObjectAndResumes)
{
    RigOptions o;
    o.samples = kSamples;
    o.blockSize = 64;
    o.switchable = true;
    Rig rig(o);
    steady(rig);
    rig.switchDsp(true);
    rig.start();
    for (int played = 0; played < kSamples + 64; played += 64) {
        tick();
        if (played % 1000 < 64) {
            rig.switchDsp(false);
            tick(7);
            rig.switchDsp(true);
        }
    }
    dspOff();
    EXPECT_EQ(rig.output(), undisturbed());
}

// Objects made before a rebuild at another rate and objects made after it
// all take the new one and stay in bounds.
TEST(HostLife, RebuildAtAnotherRateKeepsEveryObjectSound)
{
    const int rate = static_cast<int>(sys_getsr());
    const int other = rate == 96000 ? 22050 : 96000;
    Rig before(kSamples);
    before.start();
    runSamples(5000);
    dspOff();
    setHostRate(other);
    dspOn();
    runSamples(640);
    Rig after(kSamples);  // made while DSP runs at the other rate
    after.record();
    for (int t = 0; t < 4000; ++t) {
        tick();
        ASSERT_EQ(boundsFault(before.fx()), "");
        ASSERT_EQ(boundsFault(after.fx()), "");
    }
    EXPECT_EQ(before.fx().sampleRate, float(other));
    dspOff();
    setHostRate(rate);
    dspOn();  // the rate changes when DSP starts
    dspOff();
    ASSERT_EQ(sys_getsr(), float(rate));
    EXPECT_EQ(before.fx().sampleRate, float(rate));
    EXPECT_EQ(after.fx().sampleRate, float(rate));
    EXPECT_EQ(after.fx().maxBufferLength, int(rate / double(0.7f) * 4));
    EXPECT_EQ(unboundedSample(before.output(), 1e7f), "");
    EXPECT_EQ(unboundedSample(after.output(), 1e7f), "");
}
