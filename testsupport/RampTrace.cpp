/*
 * Works out what was replayed from a recording whose input was a ramp, sample n carrying n + 1, so
 * that an output value tells which input sample it came from. slicesOf cuts the recording into
 * slices, takesOf groups these under the live slice that opened them, and gateProblems combines
 * slicesOf with bit comparisons to judge a gated render, returning the first problem as text or an
 * empty string.
 */
#include "RampTrace.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace pdtest {

namespace {

bool whole(float v) { return std::floor(v) == v; }

bool follows(const std::vector<float> &out, size_t a, size_t b)
{
    return whole(out[a]) && whole(out[b]) && out[b] == out[a] + 1.0f;
}

// A replayed sample: a whole number continued by a neighbour. A blended
// sample that happens to land on a whole number has no such neighbour.
bool replayed(const std::vector<float> &out, size_t n)
{
    return (n + 1 < out.size() && follows(out, n, n + 1)) || (n > 0 && follows(out, n - 1, n));
}

} // namespace

std::vector<Slice> slicesOf(const std::vector<float> &out)
{
    std::vector<Slice> slices;
    size_t blended = 0;  // non-replayed samples since the last replayed one
    bool inRun = false;
    for (size_t n = 0; n < out.size(); ++n) {
        if (!replayed(out, n)) {
            ++blended;
            inRun = false;
            continue;
        }
        const bool continues = inRun && n > 0 && follows(out, n - 1, n);
        if (!continues) {
            Slice s;
            s.start = static_cast<int>(n - blended);
            s.crossfade = static_cast<int>(blended);
            // Undoes the ramp's + 1 and steps back over the crossfade, giving the input sample the
            // slice began from. For an output of 1, 2, 3, 4, two blended samples, then 3, 4, the
            // second slice is found at n = 6: start 4, crossfade 2, take 3 - 1 - 2 = 0.
            s.take = static_cast<int>(out[n]) - 1 - s.crossfade;
            s.length = 0;
            slices.push_back(s);
        }
        blended = 0;
        inRun = true;
    }
    for (size_t i = 0; i + 1 < slices.size(); ++i) slices[i].length = slices[i + 1].start - slices[i].start;
    if (!slices.empty()) slices.pop_back();  // runs past the recording
    return slices;
}

std::vector<Take> takesOf(const std::vector<Slice> &slices)
{
    std::vector<Take> takes;
    for (const Slice &s : slices) {
        // The take is opened before the slice is stored, so a live slice is the first of its own
        // take; slices ahead of the first live one are dropped.
        if (s.live()) takes.push_back(Take{s.start, 0, {}});
        if (!takes.empty()) takes.back().slices.push_back(s);
    }
    // each take ends where the next begins; the last may still be running
    for (size_t i = 0; i + 1 < takes.size(); ++i) takes[i].length = takes[i + 1].start - takes[i].start;
    if (!takes.empty()) takes.pop_back();
    return takes;
}

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool isInput(const std::vector<float> &out, size_t n) { return sameBits(out[n], static_cast<float>(n + 1)); }

std::string at(const char *what, size_t n) { return std::string(what) + " at sample " + std::to_string(n); }

} // namespace

std::string gateProblems(const std::vector<float> &out, const std::vector<float> &played, int open, int shut)
{
    const size_t from = static_cast<size_t>(open), to = static_cast<size_t>(shut);
    // The 64 samples after the shut leave room for the longest join accepted, 32, and for some
    // input behind it to check.
    if (out.size() != played.size() || !(from < to && to + 64 < out.size())) return "renders of other lengths";
    for (size_t n = 0; n < from + 16; ++n)
        if (!isInput(out, n)) return at("not the input before the gate opened or at its first slice's start", n);
    bool repeated = false;
    for (const Slice &s : slicesOf(out)) {
        if (s.start <= open || s.live()) continue;
        if (s.take != open) return at("the first repeat does not replay the take from the gate's opening", s.start);
        repeated = true;
        break;
    }
    if (!repeated) return "no repeat after the gate opened";
    for (size_t n = from; n < to; ++n)
        if (!sameBits(out[n], played[n])) return at("the shut acted before its frame", n);
    // Finds where the input returns. A join of 1 to 32 samples is accepted: with the shut at 1000
    // the input must be back by sample 1032, and 0 means it returned with no join.
    size_t joined = to;
    while (joined < out.size() && !isInput(out, joined)) ++joined;
    if (joined == to || joined > to + 32) return "a join of " + std::to_string(joined - to) + " samples";
    for (size_t n = joined; n < out.size(); ++n)
        if (!isInput(out, n)) return at("not the input after the join", n);
    return "";
}

} // namespace pdtest
