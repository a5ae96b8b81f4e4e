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

void ritornel_hosttest_setup()
{
    ritornel_tilde_setup();
    pdtest::setupCapture();
    int argc = 1;
    char name[] = "ritornel_hosttest";
    char *argv[] = {name, nullptr};
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
