// "print" at the left inlet: the object's current settings in one console
// line, as a user would type them into a message box.
#include "PdHarness.h"
#include "Soundness.h"
#include "TestSupport.h"

#include "LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// A named message as typed: the name, then numbers or words.
struct Message {
    std::string name;
    std::vector<t_atom> args;
};

t_atom typedAtom(const std::string &word)
{
    char *end = nullptr;
    const float f = std::strtof(word.c_str(), &end);
    return *end == '\0' && !word.empty() ? floatAtom(f) : symbolAtom(word.c_str());
}

Message typed(const std::string &text)
{
    std::istringstream words(text);
    Message message;
    words >> message.name;
    for (std::string word; words >> word;) message.args.push_back(typedAtom(word));
    return message;
}

// The one line "print" posts.
std::string printed(t_object *box, const std::vector<t_atom> &args = {})
{
    ConsoleCapture console;
    sendTo(box, "print", args);
    const std::vector<std::string> lines = console.lines();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? "" : lines[0];
}

// The messages of a printed line: "ritornel~: divisor 8, take 400, ...".
std::vector<Message> messagesOf(const std::string &line)
{
    const std::string prefix = "ritornel~: ";
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    std::vector<Message> messages;
    std::string rest = line.substr(prefix.size());
    for (std::size_t comma; !rest.empty(); rest = comma == std::string::npos ? "" : rest.substr(comma + 2)) {
        comma = rest.find(", ");
        messages.push_back(typed(rest.substr(0, comma)));
    }
    return messages;
}

void sendAll(t_object *box, const std::vector<std::string> &messages)
{
    for (const std::string &text : messages) {
        const Message m = typed(text);
        sendTo(box, m.name.c_str(), m.args);
    }
}

struct Case {
    std::vector<std::string> sent;
    std::string line;
};

// What was sent, by name or at an inlet (ftK), and what print shows: values
// the handlers bound show as the bound, a whole shape number by its name.
const Case kCases[] = {
    {{},
     "divisor 27, take 81, bpm 120, divisor-rate 6, divisor-depth 0.333, divisor-shape sine, "
     "take-rate 0, take-depth 0.06, take-shape sawtooth"},
    {{"divisor 8", "take 400", "bpm 96", "divisor-shape random interpolating", "take-shape random",
      "divisor-rate 17", "take-depth 0.5"},
     "divisor 8, take 400, bpm 96, divisor-rate 17, divisor-depth 0.333, divisor-shape random interpolating, "
     "take-rate 0, take-depth 0.5, take-shape random"},
    {{"ft1 12", "ft2 999", "ft3 1", "ft4 23", "ft5 1", "ft6 5", "ft7 4", "ft8 0", "ft9 2"},
     "divisor 12, take 999, bpm 480, divisor-rate 23, divisor-depth 1, divisor-shape thorn, "
     "take-rate 4, take-depth 0, take-shape square"},
    {{"divisor 1", "take -5", "tempo -1", "divisor-depth -1", "divisor-shape 2.5", "take-shape -3", "take-rate 30",
      "divisor-rate -2"},
     "divisor 1.92, take 1, bpm 57, divisor-rate -2, divisor-depth 0, divisor-shape 2.5, "
     "take-rate 30, take-depth 0.06, take-shape sine"},
    {{"divisor 222", "take 5700", "divisor-shape 7", "take-shape 4", "take-shape 8"},
     "divisor 222, take 5700, bpm 120, divisor-rate 6, divisor-depth 0.333, divisor-shape random interpolating, "
     "take-rate 0, take-depth 0.06, take-shape 8"},
};

} // namespace

TEST(Print, PostsTheSettingsInOneLineAsTheyAreTypedAndChangesNothing)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.line);
        Patch patch("#X obj 10 10 ritornel~;\n");
        sendAll(patch.object(0), c.sent);
        const Settings before = settingsOf(patch.effect(0)->state());
        EXPECT_EQ(printed(patch.object(0)), "ritornel~: " + c.line);
        EXPECT_EQ(settingsOf(patch.effect(0)->state()), before);
    }
}

TEST(Print, WordsAfterPrintEndTheLine)
{
    Patch patch("#X obj 10 10 ritornel~;\n");
    EXPECT_EQ(printed(patch.object(0), {symbolAtom("mix"), floatAtom(0.25f)}),
              "ritornel~: " + std::string(kCases[0].line) + ", mix 0.25");
}

// The line is the object's state: sent back into a new box, it stores the
// same settings (to the six digits it shows) and prints the same line.
TEST(Print, ItsLineSentBackGivesTheSameSettings)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.line);
        Patch patch("#X obj 10 10 ritornel~;\n#X obj 10 40 ritornel~;\n");
        sendAll(patch.object(0), c.sent);
        const std::string line = printed(patch.object(0));
        for (const Message &m : messagesOf(line)) sendTo(patch.object(1), m.name.c_str(), m.args);
        const std::vector<float> original = storedOf(*patch.effect(0)), copy = storedOf(*patch.effect(1));
        for (std::size_t i = 0; i < original.size(); ++i)
            EXPECT_NEAR(copy[i], original[i], 1e-5f * std::fabs(original[i]) + 1e-7f) << "setting " << i;
        EXPECT_EQ(printed(patch.object(1)), line);
    }
}
