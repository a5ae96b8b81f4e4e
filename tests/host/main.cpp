// The in-host test external: Pd loads it with "-lib ritornel_hosttest", it
// registers ritornel~ through the real setup function, runs the tests inside
// the running Pd and ends the process with the tests' status.
#include "Capture.h"
#include "Export.h"
#include "ritornel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

extern "C" void ritornel_tilde_setup();
extern "C" RITORNEL_EXPORT void ritornel_hosttest_setup();

namespace {

void runTestsAndQuit(void *)
{
    int argc = 1;
    char name[] = "ritornel_hosttest";
    char *argv[] = {name, nullptr};
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

} // namespace

// The tests start at Pd's first scheduler tick, once it has finished loading
// its libraries: Pd for Windows notes in the registry that it is loading and
// skips every library at its next starts if a process ends before it clears
// that note.
void ritornel_hosttest_setup()
{
    ritornel_tilde_setup();
    pdtest::setupCapture();
    clock_delay(clock_new(nullptr, reinterpret_cast<t_method>(runTestsAndQuit)), 0);
}
