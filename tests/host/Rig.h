#ifndef RITORNEL_RIG_H
#define RITORNEL_RIG_H

// The standard test rig: a ramp (sample n holds n + 1, exact in float for
// minutes of audio) played by [sig~ 1] -> [rpole~ 1] into one ritornel~, its
// output recorded by [tabwrite~], and [r] boxes wired to the nine inlets.
// With a block size, the whole rig sits in a subpatch under [block~].
// [capture~] keeps every output sample since DSP first ran, unaltered.
#include "PdHarness.h"

#include <memory>
#include <string>

namespace pdtest {

struct RigOptions {
    int samples = 64;              // length of the recording
    std::string arguments;         // creation arguments of the ritornel~ box
    int blockSize = 0;             // 0: the top level's 64
    bool switchable = false;       // [switch~] instead of [block~]: starts off
    bool inputReadLater = false;   // a second reader of the ramp, which keeps Pd
                                   // from handing ritornel~ one vector for both
};

class Rig {
public:
    // the box numbers inside the rig
    enum Box { rampSource, ramp, effectBox, recorder, outputArray, recordStart, firstInletReceiver };

    explicit Rig(const RigOptions &options);
    explicit Rig(int samples) : Rig(optionsFor(samples)) {}

    const RepeatEngine::State &fx() const { return engine().state(); }
    RepeatEngine &engine() const { return *effectOf(objectIn(rigCanvas_, effectBox)); }
    ritornel &object() const { return *objectOf(objectIn(rigCanvas_, effectBox)); }
    t_object *effectBoxObject() const { return objectIn(rigCanvas_, effectBox); }
    void set(int inlet, float value) const;  // a float into inlet 1 to 9
    void send(int inlet, const char *selector, const std::vector<t_atom> &args) const;  // any message
    void setBlockSize(int size) const;       // takes effect at the next "dsp"
    void switchDsp(bool on) const;           // a switchable rig's [switch~]

    void start() const;                      // recording armed, DSP on
    void record() const;                     // records again from the next block
    void advance(int samples) const { runSamples(samples); }
    std::vector<float> output() const;       // what was recorded so far (rest 0)
    std::vector<float> &captured() const;    // every output sample as it was, NaN included
    std::vector<float> run() const;          // start, the whole recording, DSP off

private:
    static RigOptions optionsFor(int samples);
    std::string name(const char *what) const { return prefix_ + what; }

    RigOptions options_;
    std::string prefix_;
    std::unique_ptr<Patch> patch_;
    _glist *rigCanvas_;
};

} // namespace pdtest

#endif
