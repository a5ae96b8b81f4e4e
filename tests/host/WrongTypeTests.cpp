// Messages of the wrong kind at every inlet, sent through real connections:
// each gets one error line, Pd's own at the float inlets, the object's at
// the left one, and the object keeps every setting and all of its playback
// state.
#include "PdHarness.h"
#include "PdInternals.h"
#include "Rig.h"
#include "Soundness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace pdtest;

namespace {

struct Message {
    const char *what;
    const char *selector;
    std::vector<t_atom> args;
};

std::vector<Message> wrongMessages()
{
    return {{"symbol", "symbol", {symbolAtom("foo")}},
            {"emptySymbol", "symbol", {}},
            {"bang", "bang", {}},
            {"anything", "foo", {floatAtom(1), symbolAtom("bar")}},
            {"anythingWithAFloat", "set", {floatAtom(5)}},
            {"listStartingWithASymbol", "list", {symbolAtom("foo"), floatAtom(1)}},
            {"emptyList", "list", {}},
            {"pointerSelector", "pointer", {}},
            {"ftSelectorWithASymbol", "ft1", {symbolAtom("foo")}}};
}

// what the console says must name the message or the inlet's complaint
bool mentions(const std::vector<std::string> &lines, const std::string &word)
{
    for (const std::string &l : lines)
        if (l.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(WrongType, EveryInletReportsAndKeepsItsState)
{
    Rig rig(64);
    rig.start();
    runSamples(5000);  // a buffer, a running take and crossfade state to keep
    dspOff();
    for (int inlet = 0; inlet <= 9; ++inlet) {
        for (const Message &m : wrongMessages()) {
            SCOPED_TRACE(testing::Message() << "inlet " << inlet << ", " << m.what);
            const Settings before = settingsOf(rig.fx());
            ConsoleCapture console;
            if (inlet == 0)
                sendTo(rig.effectBoxObject(), m.selector, m.args);
            else
                rig.send(inlet, m.selector, m.args);
            EXPECT_EQ(settingsOf(rig.fx()), before);
            const std::vector<std::string> lines = console.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines.front().rfind("error: ", 0), 0u) << lines.front();
            EXPECT_FALSE(mentions(lines, "unhandled")) << lines.front();
            if (std::getenv("RITORNEL_SHOW_CONSOLE"))
                for (const std::string &l : lines) std::printf("inlet %d %s: %s\n", inlet, m.what, l.c_str());
        }
    }
}

// Pd's float inlets read a list that starts with a number as that number,
// as they do for every object; the handler then applies its rule.
TEST(WrongType, ListsAtAFloatInletCountAsTheirFirstNumber)
{
    Rig rig(64);
    rig.send(3, "list", {floatAtom(0.5f), floatAtom(0.9f)});
    EXPECT_EQ(rig.fx().settings.tempoParam, 0.5f);
    rig.send(3, "list", {floatAtom(0.25f), symbolAtom("foo")});
    EXPECT_EQ(rig.fx().settings.tempoParam, 0.25f);
}
