// The LFOs in real Pd over a long run with settings changing between its
// blocks, watched by memcheck and the sanitizers; what they do to takes and
// slices is tested without a host (tests/engine).
#include "PdHarness.h"
#include "Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace pdtest;

// A long run with settings changing at every few blocks, in and beyond their
// ranges; run under the sanitizers and memcheck this walks every path of the
// engine looking for a read or write outside the buffer.
TEST(Modulation, LongRunWithChangingSettingsStaysFiniteAndInsideTheBuffer)
{
    Rig rig(64);
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    rig.start();
    for (int block = 0; block < 44100 * 20 / 64; ++block) {
        if (block % 7 == 0) {
            const int inlet = 1 + static_cast<int>(random() % 9);
            const float ranges[] = {0, 500, 6000, 1.2f, 24, 2, 9, 24, 2, 9};
            rig.set(inlet, unit(random) * ranges[inlet]);
        }
        tick();
        const RepeatEngine::State &fx = rig.fx();
        ASSERT_LE(fx.takeLength, fx.maxBufferLength);
        ASSERT_GE(fx.takeLength, 2);
        ASSERT_LE(fx.writeIndex, fx.takeLength);
        ASSERT_LE(fx.readIndex, fx.writeIndex);
        // the old material still to be read lies inside the buffer
        if (fx.crossfadeRemaining > 0) {
            ASSERT_LE(fx.readIndex + fx.prevSliceLength + fx.crossfadeRemaining, fx.maxBufferLength);
        }
    }
    rig.record();  // the last block
    tick();
    dspOff();
    for (float v : rig.output()) EXPECT_TRUE(std::isfinite(v));
}
