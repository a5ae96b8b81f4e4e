// Hostile numbers at the nine float inlets, mid-stream, delivered the way a
// patch delivers them: a float sent to an [r] that is wired to the inlet.
// The object must stay inside its memory while they last, keep its output
// finite for the finite ramp it is fed, and play exactly what good settings
// give from the first take that starts after they are back.
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "RampTrace.h"
#include "Rig.h"
#include "Soundness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdtest;

namespace {

struct InletRange {
    int inlet;
    const char *name;
    float bound;     // the handler's lower bound (rates: where the engine bounds them)
    float top;       // the top of the nominal range
    float farAbove;
    float nominal;   // the good value sent afterwards
};

const InletRange kInlets[] = {
    {1, "divisor", 1.92f, 222.0f, 1e6f, 27.0f},
    {2, "takeMs", 1.0f, 999.0f, 1e9f, 81.0f},
    {3, "tempo", 0.0f, 1.0f, 1e6f, 0.148936167f},
    {4, "divisorLfoRate", 0.0f, 23.0f, 1e9f, 6.0f},
    {5, "divisorLfoDepth", 0.0f, 1.0f, 1e6f, 0.0f},
    {6, "divisorLfoShape", 0.0f, 7.0f, 1e9f, 0.0f},
    {7, "takeLfoRate", 0.0f, 23.0f, 1e9f, 0.0f},
    {8, "takeLfoDepth", 0.0f, 1.0f, 1e6f, 0.0f},
    {9, "takeLfoShape", 0.0f, 7.0f, 1e9f, 3.0f},
};

struct Hostile {
    const char *name;
    float value;
};

std::vector<Hostile> hostileValues(const InletRange &r)
{
    return {{"NaN", std::numeric_limits<float>::quiet_NaN()},
            {"PlusInf", kInf},
            {"MinusInf", -kInf},
            {"Plus1e30", 1e30f},
            {"Minus1e30", -1e30f},
            {"MinusZero", -0.0f},
            {"Bound", r.bound},
            {"JustBelowBound", std::nextafter(r.bound, -kInf)},
            {"JustAboveBound", std::nextafter(r.bound, kInf)},
            {"Top", r.top},
            {"JustAboveTop", std::nextafter(r.top, kInf)},
            {"FarAbove", r.farAbove}};
}

const int kValueCount = 12;

int window() { return 4 * static_cast<int>(std::trunc(sys_getsr()) * 0.081) + 400; }

// LFOs that change nothing, so that the structure of the output is fixed by
// the divisor and the take length

int played = 0;  // samples since the rig started: the ramp's value is played + 1

// ticks one by one, checking the object's indexes after each
void runChecked(const Rig &rig, int samples)
{
    for (int done = 0; done < samples; done += 64) {
        tick();
        played += 64;
        const std::string fault = boundsFault(rig.fx());
        ASSERT_EQ(fault, "") << "after " << done + 64 << " samples";
    }
}

// ticks until the current take ends within the next tick
void runToTakeEnd(const Rig &rig)
{
    const RepeatEngine::State &fx = rig.fx();
    const int most = fx.maxBufferLength / 64 + 2;
    for (int t = 0; fx.takeLength - fx.writeIndex >= 64; ++t) {
        ASSERT_LT(t, most) << "the take never ends";
        ASSERT_NO_FATAL_FAILURE(runChecked(rig, 64));
    }
}

// a fresh object given the good settings
struct Reference {
    std::vector<Take> takes;
    float divisorStep, bufferStep;
    int divisorShape, bufferShape;
};

const Reference &reference()
{
    static Reference ref;
    if (!ref.takes.empty()) return ref;
    Rig rig(window());
    steady(rig);
    ref.takes = takesOf(slicesOf(rig.run()));
    ref.divisorStep = rig.fx().divisorLFO.phaseStep;
    ref.bufferStep = rig.fx().bufferLFO.phaseStep;
    ref.divisorShape = rig.fx().settings.divisorLFO.shapeNumber();
    ref.bufferShape = rig.fx().settings.bufferLFO.shapeNumber();
    return ref;
}

void expectSameStructure(const std::vector<Take> &takes, const std::vector<Take> &expected)
{
    ASSERT_GE(takes.size(), 3u);
    ASSERT_GE(expected.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(testing::Message() << "take " << t);
        const Take &got = takes[t], &want = expected[t];
        EXPECT_EQ(got.length, want.length);
        ASSERT_EQ(got.slices.size(), want.slices.size());
        for (size_t i = 0; i < want.slices.size(); ++i) {
            EXPECT_EQ(got.slices[i].length, want.slices[i].length) << "slice " << i;
            // the fade into the first take after recovery comes from the
            // last slice played under the bad value
            if (t > 0 || i > 0) {
                EXPECT_EQ(got.slices[i].crossfade, want.slices[i].crossfade) << "slice " << i;
            }
        }
    }
}

// The recording from the first sample of a take on, with the ramp shifted as
// if it had started there, as RampTrace reads it.
std::vector<float> fromTakeStart(const std::vector<float> &out, int recordStart, int takeStart)
{
    std::vector<float> shifted(out.begin() + takeStart, out.end());
    for (float &v : shifted) v -= float(recordStart + takeStart);
    return shifted;
}

class BadValue : public testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(BadValue, StaysInBoundsFiniteAndRecoversAtTheNextTake)
{
    const InletRange &range = kInlets[std::get<0>(GetParam())];
    const Hostile bad = hostileValues(range)[size_t(std::get<1>(GetParam()))];
    const Reference &ref = reference();
    const int samples = window();
    Rig rig(samples);
    rig.start();
    played = 0;
    ASSERT_NO_FATAL_FAILURE(runChecked(rig, 1024));
    rig.set(range.inlet, bad.value);
    ASSERT_NO_FATAL_FAILURE(runChecked(rig, samples));
    // the ramp never exceeds the samples played; a crossfade at most doubles it
    EXPECT_EQ(unboundedSample(rig.captured(), 2.0f * float(played)), "");

    rig.set(range.inlet, range.nominal);
    steady(rig);
    ASSERT_NO_FATAL_FAILURE(runToTakeEnd(rig));
    // the new take starts this many samples into the recording
    const int takeStart = rig.fx().takeLength - rig.fx().writeIndex;
    rig.record();
    const int recordStart = played;
    ASSERT_NO_FATAL_FAILURE(runChecked(rig, samples));
    dspOff();
    expectSameStructure(takesOf(slicesOf(fromTakeStart(rig.output(), recordStart, takeStart))), ref.takes);
    EXPECT_EQ(rig.fx().divisorLFO.phaseStep, ref.divisorStep);
    EXPECT_EQ(rig.fx().bufferLFO.phaseStep, ref.bufferStep);
    EXPECT_EQ(rig.fx().settings.divisorLFO.shapeNumber(), ref.divisorShape);
    EXPECT_EQ(rig.fx().settings.bufferLFO.shapeNumber(), ref.bufferShape);
}

INSTANTIATE_TEST_SUITE_P(
    EveryInlet, BadValue, testing::Combine(testing::Range(0, 9), testing::Range(0, kValueCount)),
    [](const testing::TestParamInfo<std::tuple<int, int>> &info) {
        const InletRange &r = kInlets[std::get<0>(info.param)];
        return std::string(r.name) + "_" + hostileValues(r)[size_t(std::get<1>(info.param))].name;
    });
