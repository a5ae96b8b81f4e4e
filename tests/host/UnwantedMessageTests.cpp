// Messages the object or an abstraction does not take, at the inlets that
// take settings by name: each gets exactly one error line in the box's own
// words (its name, what it got, what it takes) and changes nothing.
#include "Controls.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "Soundness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pdtest;

namespace {

struct Unwanted {
    const char *selector;
    std::vector<t_atom> args;
    const char *got;     // as the line quotes it
    bool unknown;        // the line then lists every name it takes
    const char *gotThroughRoute;  // what Pd's [route] in an abstraction makes of it, if not that
};

std::vector<Unwanted> unwantedEverywhere()
{
    return {{"divisr", {floatAtom(8)}, "[divisr 8(", true, nullptr},
            {"bang", {}, "[bang(", true, "[list("},
            {"list", {floatAtom(1), floatAtom(2), floatAtom(3)}, "[list 1 2 3(", true, nullptr},
            {"set", {floatAtom(3)}, "[set 3(", true, nullptr},
            {"symbol", {symbolAtom("foo")}, "[symbol foo(", true, "[list foo("},
            {"enable", {}, "[enable(", false, nullptr},
            {"enable", {symbolAtom("foo")}, "[enable foo(", false, nullptr},
            {"enable", {floatAtom(2)}, "[enable 2(", false, nullptr},
            {"enable", {floatAtom(0), floatAtom(1)}, "[enable 0 1(", false, nullptr},
            {"divisor", {}, "[divisor(", false, nullptr},
            {"divisor", {symbolAtom("foo")}, "[divisor foo(", false, nullptr},
            {"take-shape", {symbolAtom("noise")}, "[take-shape noise(", false, nullptr}};
}

// What a box answers to, and at which inlets ("#X connect" counts from 0).
struct Box {
    const char *name;
    std::vector<int> inlets;
    std::vector<Unwanted> ownUnwanted;  // wrong for this box alone
};

std::vector<Box> boxes()
{
    const std::vector<Unwanted> wrongMix = {{"mix", {symbolAtom("foo")}, "not mix foo -", false, nullptr},
                                            {"mix", {}, "not mix -", false, nullptr},
                                            {"mix", {floatAtom(0.5f), floatAtom(1)}, "not mix 0.5 1 -", false, nullptr}};
    return {{"ritornel~", {0}, {{"mix", {floatAtom(0.5f)}, "[mix 0.5(", true, nullptr}}},
            {"ritornel-mix~", {0, 10}, wrongMix},
            {"ritornel-stereo~", {0, 1, 11}, wrongMix}};
}

std::vector<Settings> settingsInside(t_object *box)
{
    std::vector<Settings> all;
    for (const RepeatEngine *fx : effectsInside(box)) all.push_back(settingsOf(fx->state()));
    return all;
}

bool contains(const std::string &line, const std::string &part) { return line.find(part) != std::string::npos; }

} // namespace

TEST(UnwantedMessages, EachGetsOneErrorLineInTheBoxsWordsAndChangesNothing)
{
    for (const Box &box : boxes()) {
        for (int inlet : box.inlets) {
            Patch p("#X obj 10 10 " + std::string(box.name) + ";\n#X obj 10 100 r um_in;\n#X connect 1 0 0 " +
                    std::to_string(inlet) + ";\n");
            std::vector<Unwanted> all = unwantedEverywhere();
            all.insert(all.end(), box.ownUnwanted.begin(), box.ownUnwanted.end());
            for (const Unwanted &u : all) {
                SCOPED_TRACE(std::string(box.name) + " inlet " + std::to_string(inlet) + " " + u.got);
                const std::vector<Settings> before = settingsInside(p.object(0));
                ASSERT_FALSE(before.empty());
                ConsoleCapture console;
                sendMessage("um_in", u.selector, u.args);
                const std::vector<std::string> lines = console.lines();
                ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0] + " / " + lines.back());
                EXPECT_EQ(lines[0].rfind("error: " + std::string(box.name) + ": ", 0), 0u) << lines[0];
                const bool routed = box.inlets.size() > 1 && u.gotThroughRoute;
                EXPECT_TRUE(contains(lines[0], routed ? u.gotThroughRoute : u.got)) << lines[0];
                EXPECT_TRUE(contains(lines[0], "nothing changed")) << lines[0];
                for (const controls::Control &control : controls::kControls) {
                    if (u.unknown) {
                        const std::string name = std::string(" ") + control.name;
                        EXPECT_TRUE(contains(lines[0], name + ",") || contains(lines[0], name + " (")) << name;
                    }
                }
                EXPECT_EQ(settingsInside(p.object(0)), before);
            }
        }
    }
}

// "enable" keeps its work: 0 stops the box, 1 starts it again, silently.
TEST(UnwantedMessages, EnableZeroAndOneStillSwitchTheBox)
{
    Patch p("#X obj 10 10 ritornel~;\n");
    const RepeatEngine::State &fx = p.effect(0)->state();
    ConsoleCapture console;
    dspOn();
    tick();
    sendTo(p.object(0), "enable", {floatAtom(0)});
    const int stopped = fx.writeIndex;
    tick(3);
    EXPECT_EQ(fx.writeIndex, stopped);
    sendTo(p.object(0), "enable", {floatAtom(1)});
    tick();
    dspOff();
    EXPECT_EQ(fx.writeIndex, stopped + 64);
    EXPECT_EQ(console.lines(), std::vector<std::string>());
}
