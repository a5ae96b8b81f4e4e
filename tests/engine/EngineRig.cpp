/*
 * Runs the engine at one sample rate shared by the whole test program, sending settings through
 * the control table's handlers and a ramp through the engine block by block.
 */
#include "EngineRig.h"

#include "Controls.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace enginetest {

namespace {
float runRate = 44100.0f;
}

float rate() { return runRate; }
void setRate(float r) { runRate = r; }
bool at44k() { return runRate == 44100.0f; }
bool at48k() { return runRate == 48000.0f; }

void Rig::set(int inlet, float value)
{
    // The table counts inlets one higher, so 1 looks up 2; a number without a row is ignored.
    const controls::Control *control = controls::atInlet(inlet + 1);
    if (control) (engine_.*control->handler)(value);
}

void Rig::steady()
{
    set(5, 0);
    set(8, 0);
}

std::vector<float> Rig::run(int block)
{
    engine_.createAudioBuffers(runRate);
    std::vector<float> in(static_cast<size_t>(samples_)), out(in.size());
    for (size_t n = 0; n < in.size(); ++n) in[n] = static_cast<float>(n + 1);
    // The last block is cut to what remains: 12000 samples in blocks of 256 end with 224.
    for (int at = 0; at < samples_; at += block)
        engine_.doTheProcess(in.data() + at, out.data() + at, std::min(block, samples_ - at));
    return out;
}

int atRate(int at44k, int at48k, int at96k)
{
    if (runRate == 44100.0f) return at44k;
    if (runRate == 48000.0f) return at48k;
    if (runRate == 96000.0f) return at96k;
    // This marks the test failed but does not stop it, so the caller goes on with -1.
    ADD_FAILURE() << "no literal for " << runRate << " Hz";
    return -1;
}

} // namespace enginetest
