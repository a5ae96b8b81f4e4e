#ifndef RITORNEL_ENGINE_RIG_H
#define RITORNEL_ENGINE_RIG_H

// The engine with no host around it: a ramp (sample n holds n + 1) in, the
// output kept, settings sent as floats to the inlet of the table's row, the
// buffer made at the run's sample rate before the first block, as a host
// makes it.
#include "RepeatEngine.h"

#include <vector>

namespace enginetest {

// The sample rate of this run of the test program (--rate, 44100 if none).
float rate();
void setRate(float rate);
bool at44k();
bool at48k();

class Rig {
public:
    explicit Rig(int samples) : samples_(samples) {}

    void set(int inlet, float value);  // a float at float inlet 1 to 9, as Pd numbers them after the signal
    void steady();                     // both LFO depths 0: LFOs that change nothing
    std::vector<float> run(int block = 64);
    const RepeatEngine::State &fx() const { return engine_.state(); }
    RepeatEngine &engine() { return engine_; }

private:
    int samples_;
    RepeatEngine engine_;
};

// The literal of the run's rate among three.
int atRate(int at44k, int at48k, int at96k);

} // namespace enginetest

#endif
