/*
 * Builds a Pd patch as text, loads it and drives it through named receivers. Boxes are found by
 * their order in that text, so the text, its connect lines and the box numbers must change
 * together. A full run arms the recorder, turns DSP on, advances by the recording's length, turns
 * DSP off and reads the array back.
 */
#include "Rig.h"

#include "Capture.h"

#include <sstream>

namespace pdtest {

namespace {

// Numbers each rig's prefix: receive and array names are global in Pd, so two rigs alive at once
// would otherwise answer to the same ones.
int rigCount = 0;
const int blockBox = 6 + 9 + 3;  // [block~] or [switch~], after the boxes below

// With a block size, box 18 is [block~] or [switch~] and [capture~] moves to 19; without one,
// [capture~] is 18.
int captureBox(const RigOptions &o) { return blockBox + (o.blockSize ? 1 : 0); }

std::string rigBoxes(const std::string &prefix, const RigOptions &o)
{
    std::ostringstream p;
    p << "#X obj 10 10 sig~ 1;\n"
      << "#X obj 10 40 rpole~ 1;\n"
      << "#X obj 10 70 ritornel~ " << o.arguments << ";\n"
      << "#X obj 10 100 tabwrite~ " << prefix << "out;\n"
      << "#X obj 10 130 array define " << prefix << "out " << o.samples << ";\n"
      << "#X obj 200 10 r " << prefix << "rec;\n";
    for (int k = 1; k <= 9; ++k) p << "#X obj " << 200 + 20 * k << " 40 r " << prefix << "in" << k << ";\n";
    // Boxes 0 to 14 come before, so the input's [tabwrite~] is 15, its array 16 and [+~] 17.
    const int extra = 6 + 9;
    p << "#X obj 10 160 tabwrite~ " << prefix << "in;\n"
      << "#X obj 10 190 array define " << prefix << "in " << o.samples << ";\n"
      << "#X obj 10 250 +~;\n";
    if (o.blockSize) p << "#X obj 10 220 " << (o.switchable ? "switch~ " : "block~ ") << o.blockSize << ";\n";
    p << "#X obj 10 280 capture~;\n";
    const int sum = extra + 2;
    p << "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 3 0;\n#X connect 5 0 3 0;\n"
      << "#X connect 2 0 " << captureBox(o) << " 0;\n";
    for (int k = 1; k <= 9; ++k) p << "#X connect " << 5 + k << " 0 2 " << k << ";\n";
    // [+~] reads the ramp after ritornel~ has run, so the ramp's vector
    // cannot be handed on to ritornel~'s output
    if (o.inputReadLater)
        p << "#X connect 1 0 " << sum << " 0;\n#X connect 2 0 " << sum << " 1;\n#X connect " << sum << " 0 "
          << extra << " 0;\n#X connect 5 0 " << extra << " 0;\n";
    return p.str();
}

} // namespace

RigOptions Rig::optionsFor(int samples)
{
    RigOptions o;
    o.samples = samples;
    return o;
}

Rig::Rig(const RigOptions &options)
    : options_(options), prefix_("rig" + std::to_string(++rigCount) + "_"), rigCanvas_(nullptr)
{
    const std::string boxes = rigBoxes(prefix_, options_);
    // [block~] governs the canvas it sits in, so the rig gets a subpatch, and box numbers count
    // inside that one.
    if (options_.blockSize) {
        patch_.reset(new Patch("#N canvas 0 50 450 300 rig 0;\n" + boxes + "#X restore 10 10 pd rig;\n"));
        rigCanvas_ = subpatchOf(patch_->object(0));
    } else {
        patch_.reset(new Patch(boxes));
        rigCanvas_ = patch_->canvas();
    }
}

void Rig::set(int inlet, float value) const { sendFloat(name(("in" + std::to_string(inlet)).c_str()).c_str(), value); }

void Rig::send(int inlet, const char *selector, const std::vector<t_atom> &args) const
{
    sendMessage(name(("in" + std::to_string(inlet)).c_str()).c_str(), selector, args);
}

void Rig::setBlockSize(int size) const
{
    // Needs a rig built with a block size; otherwise this box number is [capture~].
    sendTo(objectIn(rigCanvas_, blockBox), "set", {floatAtom(static_cast<float>(size))});
}

void Rig::switchDsp(bool on) const
{
    pd_float(&objectIn(rigCanvas_, blockBox)->te_pd, on ? 1.0f : 0.0f);
}

void Rig::record() const { sendBang(name("rec").c_str()); }

void Rig::start() const
{
    // Armed before DSP starts, so that the recording begins with the first block.
    record();
    dspOn();
}

std::vector<float> &Rig::captured() const { return capturedBy(objectIn(rigCanvas_, captureBox(options_))); }

std::vector<float> Rig::output() const { return arrayData(name("out").c_str()); }

std::vector<float> Rig::run() const
{
    start();
    advance(options_.samples);
    dspOff();
    return output();
}

} // namespace pdtest
