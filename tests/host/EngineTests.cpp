// What Pd adds to the repeat engine, in real Pd: the buffer made at Pd's
// rate, Pd's vectors and block sizes, "enable" and a DSP restart at another
// rate. What the engine does with the samples it is given is tested without
// a host (tests/engine).
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "Rig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace pdtest;

namespace {

float hostRate() { return sys_getsr(); }

} // namespace

TEST(Engine, BufferIsMadeAtTheDspStartForTheHostRate)
{
    Rig rig(64);
    ASSERT_EQ(rig.fx().audioBuffer, nullptr);
    rig.run();
    ASSERT_NE(rig.fx().audioBuffer, nullptr);
    const float rate = hostRate();
    const int expected = rate == 44100.0f ? 252000 : rate == 48000.0f ? 274285 : rate == 96000.0f ? 548571 : -1;
    EXPECT_EQ(rig.fx().maxBufferLength, expected);
    EXPECT_EQ(rig.fx().sampleRate, rate);
    EXPECT_EQ(rig.fx().lfoPointsPerSample, static_cast<float>(512.0 / rate));
}

// Pd hands ritornel~ one vector for input and output when nothing else reads
// the input; the result must not depend on it.
TEST(Engine, SameOutputWhetherPdSharesTheInputAndOutputVector)
{
    RigOptions shared, separate;
    shared.samples = separate.samples = 9000;
    separate.inputReadLater = true;
    Rig a(shared), b(separate);
    a.start();
    b.start();
    runSamples(9000);
    dspOff();
    EXPECT_EQ(a.object().InSig()[0], a.object().OutSig()[0]);
    EXPECT_NE(b.object().InSig()[0], b.object().OutSig()[0]);
    EXPECT_EQ(a.output(), b.output());
    // the object takes its outlet's vector as the one after its inlet's
    for (const Rig *rig : {&a, &b}) EXPECT_EQ(rig->object().InSig() + 1, rig->object().OutSig());
}

TEST(Engine, BlockSizeChangesNothingInTheOutput)
{
    const int samples = 12000;
    RigOptions top;
    top.samples = samples;
    Rig reference(top);
    const std::vector<float> expected = reference.run();
    for (int block : {1, 8, 64, 256}) {
        SCOPED_TRACE(testing::Message() << "block " << block);
        RigOptions o = top;
        o.blockSize = block;
        Rig rig(o);
        rig.start();
        rig.advance(5000);
        rig.setBlockSize(block == 1 ? 64 : 1);  // and a change of size half way
        dspOn();
        rig.advance(samples - 5000 + 256);
        dspOff();
        EXPECT_EQ(rig.output(), expected);
    }
}

namespace {

struct Playback {
    int takeLength, writeIndex, readIndex, sliceLength;
    float divisorPhase, bufferPhase;
    bool operator==(const Playback &o) const
    {
        return takeLength == o.takeLength && writeIndex == o.writeIndex && readIndex == o.readIndex &&
               sliceLength == o.sliceLength && divisorPhase == o.divisorPhase && bufferPhase == o.bufferPhase;
    }
};

Playback playbackOf(const RepeatEngine::State &fx)
{
    return {fx.takeLength, fx.writeIndex, fx.readIndex, fx.sliceLength, fx.divisorLFO.phase, fx.bufferLFO.phase};
}

} // namespace

TEST(Engine, DisabledObjectKeepsItsStateAndResumesFromIt)
{
    Rig rig(64);
    steady(rig);
    rig.start();
    runSamples(3000);
    const Playback before = playbackOf(rig.fx());
    ASSERT_LT(before.writeIndex + 64, before.takeLength);
    sendTo(rig.effectBoxObject(), "enable", {floatAtom(0)});
    runSamples(3000);
    EXPECT_TRUE(playbackOf(rig.fx()) == before);
    sendTo(rig.effectBoxObject(), "enable", {floatAtom(1)});
    runSamples(64);
    dspOff();
    EXPECT_EQ(rig.fx().writeIndex, before.writeIndex + 64);
    EXPECT_EQ(rig.fx().takeLength, before.takeLength);
}

// One box through 44.1, 48 and 96 kHz, as a user switches Pd's rate: at each
// DSP start at a new rate the buffer is made for it, and the takes keep
// their length in ms.
TEST(Engine, FollowsThePdRateAtEachDspStart)
{
    const int suiteRate = static_cast<int>(hostRate());
    struct Step {
        int rate, buffer, take;  // the take: 81 ms, counted in samples
    };
    const Step steps[] = {{44100, 252000, 3572}, {48000, 274285, 3888}, {96000, 548571, 7776}, {44100, 252000, 3572}};
    Rig rig(256);
    rig.set(8, 0);  // the take LFO at rest: every take 81 ms
    for (const Step &step : steps) {
        SCOPED_TRACE(step.rate);
        setHostRate(step.rate);
        rig.start();
        runSamples(256);
        dspOff();
        const RepeatEngine::State &fx = rig.fx();
        EXPECT_EQ(fx.sampleRate, float(step.rate));
        EXPECT_EQ(fx.maxBufferLength, step.buffer);
        EXPECT_EQ(fx.takeLength, step.take);
        EXPECT_EQ(fx.lfoPointsPerSample, float(512.0f / float(step.rate)));
        EXPECT_EQ(fx.writeIndex, 256);  // a take from the first sample at this rate
    }
    setHostRate(suiteRate);
    dspOn();  // the rate changes when DSP starts; later tests build at it
    dspOff();
    ASSERT_EQ(hostRate(), float(suiteRate));
}

// Pd restarts its audio at the same rate (DSP off and on, a box added): the
// buffer and the take going on stay.
TEST(Engine, DspStartAtTheSameRateKeepsTheBuffer)
{
    Rig rig(64);
    rig.run();
    const float *buffer = rig.fx().audioBuffer;
    const int written = rig.fx().writeIndex;
    rig.start();
    dspOff();
    EXPECT_EQ(rig.fx().audioBuffer, buffer);
    EXPECT_EQ(rig.fx().writeIndex, written);
}
