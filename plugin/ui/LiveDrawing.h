#ifndef RITORNEL_LIVEDRAWING_H
#define RITORNEL_LIVEDRAWING_H

#include "LiveView.h"

#include "NanoVG.hpp"

#include <vector>

// The live view's pictures, drawn in the window's own units: the take as
// it is recorded and replayed, and an LFO's shape with where it stands.
namespace ui {

struct Box {
    float x, y, w, h;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The take: its waveform so far, the slice that repeats with its
// crossfade, where it is read (played) and written (recorded), and the
// slice starts of this take below it.
void drawTake(DGL::NanoVG &vg, const Box &box, const LiveView::Frame &frame, const std::vector<LiveView::Peak> &peaks,
              float firstPeakAt);

// One LFO: its shape over a cycle, named as its menu names it, and a
// marker at its phase and output.
void drawLfo(DGL::NanoVG &vg, const Box &box, const char *title, const char *shapeName, const LiveView::Lfo &lfo,
             bool known);

} // namespace ui

#endif
