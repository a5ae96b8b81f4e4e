// The object as Pd sees it: creation, console lines, inlets, the nine
// handlers and the messages of the left inlet.
#include "Controls.h"
#include "LFO.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "RampTrace.h"
#include "Rig.h"
#include "Soundness.h"
#include "TempoRateTable.h"
#include "TestSupport.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace pdtest;

namespace {

const char *const kFirstLine = "ritornel~ " RITORNEL_VERSION ": repeats slices of each take of its input, in tempo";
const char *const kSecondLine =
    "ritornel~: right-click > Help for its help; [print( posts its settings by name (divisor 8, bpm 96 ...)";

// A new box as a user finds it: every control at its factory setting as the
// table of controls gives it (what print reads back), stored to the bits
// today's sound comes from, the effect alone at the outlet, no buffer before
// its first block, and both LFOs at the start of their cycle.
void expectFactoryState(const RepeatEngine::State &fx)
{
    for (const controls::Control &control : controls::kControls) {
        if (!control.reading) continue;
        EXPECT_FLOAT_EQ(control.reading(fx), control.factory) << control.name;
    }
    const std::vector<float> stored = storedOf(fx);
    const float factory[] = {0.337577492f, 0.716874003f, 0.148936167f, 0.260869563f, 0.333f, 0.0f,
                             0.0f, 0.06f, 0.428571433f};
    ASSERT_EQ(stored.size(), sizeof factory / sizeof factory[0]);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(bitsOf(stored[i]), bitsOf(factory[i])) << "setting " << i << ": " << stored[i];
    EXPECT_EQ(fx.audioBuffer, nullptr);
    EXPECT_EQ(fx.divisorLFO.phase, 0.0f);
    EXPECT_EQ(fx.bufferLFO.phase, 0.0f);
}

} // namespace

TEST(Creation, AnyArgumentsGiveTheFactoryObjectWithItsInletsAndOutlet)
{
    for (const char *arguments : {"", "12 foo", "1 2 3 4 5 6 7 8 9 10 11", "bar", "-1e+30 x 0"}) {
        SCOPED_TRACE(arguments);
        Patch patch(std::string("#X obj 10 10 ritornel~ ") + arguments + ";\n");
        t_object *box = patch.object(0);
        ASSERT_NE(box, nullptr);
        expectFactoryState(effectOf(box)->state());
        ASSERT_EQ(obj_ninlets(box), 10);
        EXPECT_TRUE(obj_issignalinlet(box, 0));
        for (int k = 1; k <= 9; ++k) EXPECT_FALSE(obj_issignalinlet(box, k)) << "inlet " << k;
        ASSERT_EQ(obj_noutlets(box), 1);
        EXPECT_TRUE(obj_issignaloutlet(box, 0));
    }
}

// Whatever a box is typed with, it sounds as the box typed without.
TEST(Creation, AnyArgumentsSoundAsNone)
{
    const std::vector<float> plain = Rig(20000).run();
    for (const char *arguments : {"12 foo", "1 2 3 4 5 6 7 8 9 10 11", "-1e+30 x 0"}) {
        SCOPED_TRACE(arguments);
        RigOptions options;
        options.samples = 20000;
        options.arguments = arguments;
        EXPECT_EQ(Rig(options).run(), plain);
    }
}

TEST(Creation, PostsExactlyTwoLinesPerBox)
{
    ConsoleCapture console;
    Patch patch("#X obj 10 10 ritornel~;\n#X obj 10 40 ritornel~ 12 foo;\n");
    const std::vector<std::string> expected = {kFirstLine, kSecondLine, kFirstLine, kSecondLine};
    EXPECT_EQ(console.lines(), expected);
}

// Each box owns its parts: one deleted before its first block, so without a
// buffer, leaves another its LFOs, its rate table and its sound.
TEST(Creation, ABoxDeletedWithoutABufferLeavesAnotherItsPartsAndItsSound)
{
    const auto sounding = [](Rig &rig) {
        rig.set(4, 16);  // both LFOs fast and deep: their tables and rate rows are read
        rig.set(5, 0.8f);
        rig.set(7, 20);
        rig.set(8, 0.8f);
        rig.set(9, 5);
        return rig.run();
    };
    Rig lone(20000);
    const std::vector<float> expected = sounding(lone);
    Rig rig(20000);
    {
        Patch other("#X obj 10 10 ritornel~;\n");
        EXPECT_EQ(other.effect(0)->state().audioBuffer, nullptr);
    }
    EXPECT_EQ(sounding(rig), expected);
}

// flext's blocks are 4-byte aligned on 32-bit processors: nothing in the object may need more
TEST(Creation, ObjectsSitAtTheirOwnAlignment)
{
    Patch patch("#X obj 10 10 ritornel~;\n#X obj 10 40 ritornel~;\n#X obj 10 70 ritornel~;\n");
    for (int box = 0; box < 3; ++box)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objectOf(patch.object(box))) % alignof(ritornel), 0u) << "box " << box;
}

TEST(Inlets, ConnectionIntoTheNinthInletWorksAndIntoATenthIsRefused)
{
    Patch patch("#X obj 10 10 f;\n#X obj 10 40 ritornel~;\n");
    EXPECT_NE(obj_connect(patch.object(0), 0, patch.object(1), 9), nullptr);
    EXPECT_EQ(obj_connect(patch.object(0), 0, patch.object(1), 10), nullptr);
}

namespace {

float nan() { return std::numeric_limits<float>::quiet_NaN(); }
float inf() { return std::numeric_limits<float>::infinity(); }

// What each inlet stores: the handler rules with single-precision constants
// and double-precision arithmetic; the square roots are sqrtf of the
// quotient rounded to float.
float divisorRule(float f) { return f > 1.92f ? sqrtf(float((double(f) - 1.92f) / 220.08f)) : 0.0f; }
float bufferRule(float f) { return f > 1.0f ? float(1.0 - sqrtf(float((double(f) - 1.0f) / 998.0f))) : 1.0f; }
float positiveRule(float f) { return f > 0.0f ? f : 0.0f; }
float rateRule(float f) { return float(double(f) / 23.0f); }
float shapeRule(float f) { return f > 0.0f ? float(double(f) / 7.0f) : 0.0f; }

struct Inlet {
    int number;
    float (*rule)(float);
    float (*stored)(const RepeatEngine::State &);
};

const Inlet kInlets[] = {
    {1, divisorRule, [](const RepeatEngine::State &r) { return r.settings.divisorParam; }},
    {2, bufferRule, [](const RepeatEngine::State &r) { return r.settings.bufferParam; }},
    {3, positiveRule, [](const RepeatEngine::State &r) { return r.settings.tempoParam; }},
    {4, rateRule, [](const RepeatEngine::State &r) { return r.settings.divisorLFO.rateParam; }},
    {5, positiveRule, [](const RepeatEngine::State &r) { return r.settings.divisorLFO.depthParam; }},
    {6, shapeRule, [](const RepeatEngine::State &r) { return r.settings.divisorLFO.shapeParam; }},
    {7, rateRule, [](const RepeatEngine::State &r) { return r.settings.bufferLFO.rateParam; }},
    {8, positiveRule, [](const RepeatEngine::State &r) { return r.settings.bufferLFO.depthParam; }},
    {9, shapeRule, [](const RepeatEngine::State &r) { return r.settings.bufferLFO.shapeParam; }},
};

const float kProbeValues[] = {-1e30f, -23.0f, -3.0f, -1.0f, -0.0f, 0.0f, 0.5f, 1.0f, 1.92f, 1.9200001f,
                              2.0f, 3.0f, 6.6f, 7.0f, 23.0f, 27.0f, 46.0f, 81.0f, 222.0f, 500.0f,
                              999.0f, 2000.0f, 1e30f};

void expectSame(float expected, float actual)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual));
    else
        EXPECT_EQ(expected, actual);
}

} // namespace

// Every float goes through the real inlet, as a patch sends it.
TEST(Handlers, EachInletStoresItsRuleForEveryValue)
{
    Rig rig(64);
    for (const Inlet &inlet : kInlets) {
        for (float f : kProbeValues) {
            SCOPED_TRACE(testing::Message() << "inlet " << inlet.number << " value " << f);
            rig.set(inlet.number, f);
            expectSame(inlet.rule(f), inlet.stored(rig.fx()));
        }
    }
}

TEST(Handlers, NotANumberStoresTheFallbackExceptForTheRates)
{
    Rig rig(64);
    for (const Inlet &inlet : kInlets) {
        SCOPED_TRACE(testing::Message() << "inlet " << inlet.number);
        rig.set(inlet.number, nan());
        const float stored = inlet.stored(rig.fx());
        if (inlet.rule == rateRule)
            EXPECT_TRUE(std::isnan(stored));
        else
            EXPECT_EQ(stored, inlet.number == 2 ? 1.0f : 0.0f);
    }
}

TEST(Handlers, KnownValuesInUserUnits)
{
    Rig rig(64);
    struct Case {
        int inlet;
        float sent;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {1, 1.92f, 0.0f, 0.0f},   {1, -5.0f, 0.0f, 0.0f},  {1, 222.0f, 1.0f, 0.0f},
        {1, 500.0f, 1.504f, 1e-3f}, {1, 27.0f, 0.337577492f, 0.0f},
        {2, 1.0f, 1.0f, 0.0f},    {2, 999.0f, 0.0f, 0.0f}, {2, 2000.0f, -0.415f, 1e-3f},
        {2, 81.0f, 0.716874003f, 0.0f}, {2, 250.5f, 0.5f, 0.0f},
        {3, 0.0f, 0.0f, 0.0f},    {3, -2.0f, 0.0f, 0.0f},  {3, 0.5f, 0.5f, 0.0f}, {3, 2.0f, 2.0f, 0.0f},
        {4, 23.0f, 1.0f, 0.0f},   {4, -23.0f, -1.0f, 0.0f}, {4, 46.0f, 2.0f, 0.0f},
        {4, 6.6f, 0.286956519f, 0.0f},
        {5, -1.0f, 0.0f, 0.0f},   {5, 3.0f, 3.0f, 0.0f},
        {9, 7.0f, 1.0f, 0.0f},    {9, 0.5f, 0.0714f, 1e-4f}, {9, -3.0f, 0.0f, 0.0f},
        {9, 3.0f, 0.428571433f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "inlet " << c.inlet << " value " << c.sent);
        rig.set(c.inlet, c.sent);
        const float stored = kInlets[c.inlet - 1].stored(rig.fx());
        if (c.tolerance == 0.0f)
            EXPECT_EQ(stored, c.expected);
        else
            EXPECT_NEAR(stored, c.expected, c.tolerance);
    }
}

TEST(Handlers, InfinityHasNoUpperBound)
{
    Rig rig(64);
    for (const Inlet &inlet : kInlets) {
        SCOPED_TRACE(testing::Message() << "inlet " << inlet.number);
        rig.set(inlet.number, inf());
        expectSame(inlet.rule(inf()), inlet.stored(rig.fx()));
    }
}

TEST(Messages, FtSelectorsAtTheLeftInletReachTheSameHandlers)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    const RepeatEngine::State &fx = patch.effect(0)->state();
    for (const Inlet &inlet : kInlets) {
        SCOPED_TRACE(testing::Message() << "ft" << inlet.number);
        const std::string selector = "ft" + std::to_string(inlet.number);
        sendTo(patch.object(0), selector.c_str(), {floatAtom(5.5f)});
        EXPECT_EQ(inlet.stored(fx), inlet.rule(5.5f));
    }
}

TEST(Messages, HelpAndLoadbangPostNothingAndChangeNothing)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    ConsoleCapture console;
    sendTo(patch.object(0), "help", {});
    sendTo(patch.object(0), "loadbang", {});
    sendTo(patch.object(0), "loadbang", {floatAtom(0)});
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
    expectFactoryState(patch.effect(0)->state());
}

namespace {

// The name of each float inlet at the left inlet, in inlet order.
const char *const kInletNames[] = {"divisor", "take", "tempo", "divisor-rate", "divisor-depth",
                                   "divisor-shape", "take-rate", "take-depth", "take-shape"};

} // namespace

// A named message reaches the handler of its inlet: whatever the value, it
// stores exactly what the float at that inlet stores.
TEST(NamedMessages, EachNameStoresWhatItsInletStores)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    const RepeatEngine::State &fx = patch.effect(0)->state();
    for (const Inlet &inlet : kInlets) {
        const char *name = kInletNames[inlet.number - 1];
        for (float f : kProbeValues) {
            SCOPED_TRACE(testing::Message() << name << " " << f);
            sendTo(patch.object(0), name, {floatAtom(f)});
            expectSame(inlet.rule(f), inlet.stored(fx));
        }
    }
}

TEST(NamedMessages, BpmStoresWhatTheMixAbstractionSends)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    const RepeatEngine::State &fx = patch.effect(0)->state();
    struct Case {
        float bpm, stored;
    };
    // [- 57] then [/ 423], each step in single precision; below 57 the tempo rule gives 0
    const Case cases[] = {{120.0f, 0.148936167f}, {57.0f, 0.0f}, {480.0f, 1.0f},
                          {96.0f, float(float(96.0f - 57.0f) / 423.0f)}, {20.0f, 0.0f}, {903.0f, 2.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpm);
        sendTo(patch.object(0), "bpm", {floatAtom(c.bpm)});
        EXPECT_EQ(fx.settings.tempoParam, c.stored);
    }
}

TEST(NamedMessages, ShapesByNameStoreWhatTheirNumberStores)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    const RepeatEngine::State &fx = patch.effect(0)->state();
    struct Case {
        std::vector<t_atom> words;
        float number;
    };
    const Case cases[] = {{{symbolAtom("sine")}, 0}, {{symbolAtom("triangle")}, 1},
                          {{symbolAtom("square")}, 2}, {{symbolAtom("sawtooth")}, 3},
                          {{symbolAtom("reverse"), symbolAtom("sawtooth")}, 4},
                          {{symbolAtom("reverse sawtooth")}, 4}, {{symbolAtom("thorn")}, 5},
                          {{symbolAtom("random")}, 6},
                          {{symbolAtom("random"), symbolAtom("interpolating")}, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        sendTo(patch.object(0), "divisor-shape", c.words);
        EXPECT_EQ(fx.settings.divisorLFO.shapeParam, shapeRule(c.number));
        sendTo(patch.object(0), "take-shape", c.words);
        EXPECT_EQ(fx.settings.bufferLFO.shapeParam, shapeRule(c.number));
        // the name the LFO gives back is the name sent
        char name[32] = "";
        fx.settings.bufferLFO.getShapeName(name);
        std::string sent;
        for (const t_atom &word : c.words) sent += (sent.empty() ? "" : " ") + std::string(atom_getsymbol(&word)->s_name);
        EXPECT_EQ(sent, name);
    }
}

// A wrong argument: one error line that names the message, and no setting or
// playback state changes.
TEST(NamedMessages, AWrongArgumentPostsOneLineAndChangesNothing)
{
    Rig rig(64);
    rig.start();
    runSamples(5000);
    dspOff();
    struct Case {
        const char *name;
        std::vector<t_atom> args;
    };
    const Case cases[] = {{"divisor", {}},
                          {"divisor", {symbolAtom("foo")}},
                          {"take", {floatAtom(1), floatAtom(2)}},
                          {"tempo", {symbolAtom("fast")}},
                          {"bpm", {}},
                          {"bpm", {floatAtom(120), symbolAtom("bpm")}},
                          {"divisor-rate", {symbolAtom("6")}},
                          {"divisor-depth", {floatAtom(0.5f), floatAtom(0.5f)}},
                          {"take-rate", {}},
                          {"take-depth", {symbolAtom("deep")}},
                          {"divisor-shape", {symbolAtom("noise")}},
                          {"divisor-shape", {}},
                          {"take-shape", {symbolAtom("random"), symbolAtom("walk")}},
                          {"take-shape", {floatAtom(3), floatAtom(4)}},
                          {"take-shape", {symbolAtom("reverse"), floatAtom(1)}},
                          {"take-shape", {symbolAtom("Sine")}},
                          {"take-shape", {symbolAtom("random"), symbolAtom("interpolating"),
                                          symbolAtom("interpolating")}},
                          {"divisor-shape", {symbolAtom("random interpolating random interpolating")}},
                          {"gate", {symbolAtom("on")}},
                          {"gate", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " with " << c.args.size() << " arguments");
        const Settings before = settingsOf(rig.fx());
        ConsoleCapture console;
        sendTo(rig.effectBoxObject(), c.name, c.args);
        EXPECT_EQ(settingsOf(rig.fx()), before);
        const std::vector<std::string> lines = console.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(std::string("error: ritornel~: ") + c.name + " takes ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("nothing changed"), std::string::npos) << lines[0];
    }
}

// Not a number changes nothing, [gate 0( returns the output to the input
// through a short join and [gate 1( starts a take at the next block: the
// first repeat after it replays the input from there.
TEST(Gate, ShutGivesTheInputAndOpeningStartsATakeThere)
{
    const int unset = 40 * 64, shut = 79 * 64, open = 313 * 64, samples = 600 * 64;
    Rig rig(samples);
    rig.start();
    runSamples(unset);
    sendTo(rig.effectBoxObject(), "gate", {floatAtom(kNaN)});
    runSamples(shut - unset);
    sendTo(rig.effectBoxObject(), "gate", {floatAtom(0)});
    runSamples(open - shut);
    sendTo(rig.effectBoxObject(), "gate", {floatAtom(1)});
    runSamples(samples - open);
    dspOff();
    const std::vector<float> out = rig.output();
    EXPECT_NE(out[shut], static_cast<float>(shut + 1)) << "the join starts where the gate shut";
    // the input, and no join into the take from the opening on
    for (int n = shut + 32; n < open + 16; ++n) ASSERT_EQ(out[n], static_cast<float>(n + 1)) << "not the input at " << n;
    bool repeated = false;
    for (const Slice &s : slicesOf(out)) {
        if (s.start <= open || s.live()) continue;
        EXPECT_EQ(s.take, open) << "the first repeat at " << s.start;
        repeated = true;
        break;
    }
    EXPECT_TRUE(repeated);
}
