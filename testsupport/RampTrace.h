#ifndef RITORNEL_RAMPTRACE_H
#define RITORNEL_RAMPTRACE_H

// Reads the structure of the effect off its output for a ramp input (input
// sample n holds n + 1): outside crossfades every output sample names the
// recorded position it replays, so slices, takes and crossfades show.
#include <string>
#include <vector>

namespace pdtest {

struct Slice {
    int start;      // output sample where the slice begins
    int length;     // samples until the next slice begins
    int crossfade;  // blended samples at its start
    int take;       // input sample where its take begins
    bool live() const { return take == start; }  // first slice: plays the input
};

// Every slice that begins and ends inside the recording.
std::vector<Slice> slicesOf(const std::vector<float> &output);

struct Take {
    int start;
    int length;
    std::vector<Slice> slices;
};

// Every take that begins and ends inside the recording.
std::vector<Take> takesOf(const std::vector<Slice> &slices);

// What is wrong with the output of a ramp through a gate opened at sample
// `open` and shut at `shut`, or "": the output is the input before `open`
// and, with no join, at the start of the take there (its first slice);
// the first repeat after it replays the take from `open`; up to `shut` it is
// `played`, the output of the same without the shut; from `shut` it joins
// the input over 1 to 32 samples, blended all along, and is the input after.
std::string gateProblems(const std::vector<float> &out, const std::vector<float> &played, int open, int shut);

} // namespace pdtest

#endif
