#ifndef RITORNEL_HOSTSONG_H
#define RITORNEL_HOSTSONG_H

#include <cmath>
#include <cstdint>
#include <vector>

// A DAW's song as the plugin tests' hosts play it: a tempo map (a tempo, then
// a step or a linear ramp to another), a loop range and a relocate while it
// rolls. It says where the song stands at every sample played, and cuts the
// host's blocks where the song jumps, as a DAW does at a loop's end.
struct HostSong {
    double rate = 48000;
    double bpm = 120, laterBpm = 120;
    int64_t changeAt = 0;      // song frame where the tempo starts to change
    int64_t rampLength = 0;    // samples; 0: a step
    int64_t start = 0;         // the song frame play starts at
    int64_t loopStart = 0, loopEnd = 0;  // loopEnd 0: no loop
    int64_t relocateAfter = -1, relocateTo = 0;  // samples played; -1: none
    int beatsPerBar = 4, beatUnit = 4;

    double bpmAt(int64_t frame) const
    {
        if (laterBpm == bpm || frame < changeAt) return bpm;
        if (frame >= changeAt + rampLength) return laterBpm;
        return bpm + (laterBpm - bpm) * static_cast<double>(frame - changeAt) / rampLength;
    }

    // The song position in beats: the tempo summed over the frames before.
    double beatsAt(int64_t frame) const
    {
        const double perFrame = 1.0 / (60.0 * rate);
        if (laterBpm == bpm || frame <= changeAt) return frame * bpm * perFrame;
        const double before = changeAt * bpm * perFrame;
        const int64_t ramped = frame < changeAt + rampLength ? frame - changeAt : rampLength;
        const double ramp = ramped * (bpm + bpmAt(changeAt + ramped)) / 2 * perFrame;
        return before + ramp + (frame - changeAt - ramped) * laterBpm * perFrame;
    }

    // The song frame at each of `samples` samples played.
    std::vector<int64_t> frames(int64_t samples) const
    {
        std::vector<int64_t> at(static_cast<size_t>(samples));
        int64_t f = start;
        for (int64_t t = 0; t < samples; ++t) {
            if (t == relocateAfter) f = relocateTo;
            if (loopEnd > 0 && f == loopEnd) f = loopStart;
            at[static_cast<size_t>(t)] = f++;
        }
        return at;
    }

    // The host's blocks: `block` samples, cut where the song jumps.
    std::vector<int64_t> blockStarts(int64_t samples, int64_t block) const
    {
        const std::vector<int64_t> at = frames(samples);
        std::vector<int64_t> starts;
        for (int64_t t = 0, sinceCut = 0; t < samples; ++t, ++sinceCut) {
            const bool jump = t > 0 && at[static_cast<size_t>(t)] != at[static_cast<size_t>(t - 1)] + 1;
            if (t == 0 || jump || sinceCut == block) {
                starts.push_back(t);
                sinceCut = 0;
            }
        }
        return starts;
    }
};

// The largest step from one sample to the next: a click stands out as one.
// Not fmax, which GCC 12 for aarch64 cannot vectorise (an internal compiler
// error); a step that is not a number stays the largest.
inline double largestStep(const std::vector<float> &v)
{
    double largest = 0;
    for (size_t n = 1; n < v.size(); ++n) {
        const double step = std::fabs(static_cast<double>(v[n]) - v[n - 1]);
        if (step > largest || step != step) largest = step;
    }
    return largest;
}

// A sine of amplitude 0.5, the signal the joins are measured on.
inline std::vector<float> halfSine(int samples, double hz, double rate)
{
    std::vector<float> v(static_cast<size_t>(samples));
    for (int n = 0; n < samples; ++n) v[static_cast<size_t>(n)] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * hz * n / rate));
    return v;
}

#endif
