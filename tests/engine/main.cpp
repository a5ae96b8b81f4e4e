// The engine's tests without a host: run once per sample rate
// (engine_tests --rate 48000), GoogleTest's own options after it.
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rate") == 0) enginetest::setRate(static_cast<float>(std::atof(argv[i + 1])));
    return RUN_ALL_TESTS();
}
