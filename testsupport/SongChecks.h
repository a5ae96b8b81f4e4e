#ifndef RITORNEL_SONGCHECKS_H
#define RITORNEL_SONGCHECKS_H

// What a plugin host's song does to the plugin, checked the same way in
// every test host: bar lines, tempo steps at and inside a block, a tempo
// ramp, a loop's end inside a block and a relocate while the song rolls.
#include "HostSong.h"
#include "RampTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

namespace songtest {

// How a host sends its song position: with every block, or only where it
// changes (play starting, a jump, a new tempo), the position rolling on
// without it in between.
enum class Sends { everyBlock, changes };

// The settings a render plays with besides the factory's.
enum class Look {
    factory,
    stillTake,   // the take LFO still: every take as long as the next
    beatSquare,  // a square divisor LFO of one cycle a beat, long slices in one half of it, the take LFO still
};

// A fresh instance playing `in` to the song in blocks of `block`.
typedef std::function<std::vector<float>(const HostSong &song, const std::vector<float> &in, int block, Sends sends,
                                         Look look)>
    Render;

struct Case {
    const char *what;
    HostSong song;
};

inline void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

// The tempo the LFOs follow, by the follow switch, the host's tempo and the
// plugin's own.
struct TempoCase {
    const char *what;
    bool follow;
    double hostBpm;  // 0: the host sends no transport
    double ownBpm;
    double inUse;
};

inline void PrintTo(const TempoCase &c, std::ostream *os) { *os << c.what; }

const int kRate = 48000, kSamples = 3 * 48000;
const int kPastTheJoin = 1000;  // a join lasts 6 % of a slice: at the defaults under 20 samples

inline HostSong tempoStep(int64_t at)
{
    HostSong s;
    s.bpm = 90;
    s.laterBpm = 140;
    s.changeAt = at;
    return s;
}

inline std::vector<Case> cases()
{
    HostSong ramp = tempoStep(48000), looped, relocated;
    ramp.rampLength = 48000;
    looped.start = looped.loopStart = 12000;
    looped.loopEnd = 48037;  // inside a host block of 64 or 1000
    relocated.relocateAfter = 60013;
    relocated.relocateTo = 150000;
    return {{"rolling through bar lines", HostSong()}, {"tempo step at a block boundary", tempoStep(64000)},
            {"tempo step inside a block", tempoStep(64037)}, {"tempo ramp", ramp},
            {"loop end inside a block", looped}, {"relocate while rolling", relocated}};
}

// The first sample where two signals differ in their bits, or -1.
inline long firstDifference(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t n = 0; n < a.size(); ++n)
        if (std::memcmp(&a[n], &b[n], sizeof(float)) != 0) return static_cast<long>(n);
    return -1;
}

inline std::vector<float> part(const std::vector<float> &v, int64_t from, int64_t to)
{
    return std::vector<float>(v.begin() + from, v.begin() + to);
}

// The track the song plays: a sine at each song frame, so that a loop's
// passes and a relocate play the same sound again.
inline std::vector<float> trackOf(const HostSong &song)
{
    const std::vector<float> sine = halfSine(400000, 220, kRate);
    std::vector<float> in;
    for (int64_t f : song.frames(kSamples)) in.push_back(sine[static_cast<size_t>(f)]);
    return in;
}

// The effect's own joins on the same signal: the largest step of the song
// rolling on at one tempo with no change at all, from eight starts, at each
// tempo the song plays. Where a join falls on the wave moves its steps by
// a few per cent (0.193 to 0.197 here); a hard restart steps twice as far.
inline double joinsOwnLargestStep(const Render &render, const HostSong &song)
{
    double largest = 0;
    for (double bpm : {song.bpm, song.laterBpm})
        for (int64_t start = 0; start < 8 * 12345; start += 12345) {
            HostSong steady;
            steady.bpm = steady.laterBpm = bpm;
            steady.start = start;
            largest = std::fmax(largest, largestStep(render(steady, trackOf(steady), 64, Sends::everyBlock, Look::factory)));
        }
    return largest;
}

// Each pass of the loop from the second on plays what the second plays from
// its first sample; the first, which play started, from the end of the
// join into the second.
inline void expectLoopPassesAlike(const HostSong &song, const std::vector<float> &out)
{
    const std::vector<int64_t> at = song.frames(static_cast<int64_t>(out.size()));
    std::vector<int64_t> passes = {0};
    for (size_t t = 1; t < at.size(); ++t)
        if (at[t] == song.loopStart) passes.push_back(static_cast<int64_t>(t));
    ASSERT_GE(passes.size(), 4u);
    const int64_t length = song.loopEnd - song.loopStart;
    const std::vector<float> second = part(out, passes[1], passes[1] + length);
    EXPECT_EQ(-1, firstDifference(part(second, kPastTheJoin, length), part(out, kPastTheJoin, length))) << "pass 1";
    for (size_t p = 2; p + 1 < passes.size(); ++p)
        EXPECT_EQ(-1, firstDifference(second, part(out, passes[p], passes[p] + length))) << "pass " << p + 1;
}

// With the take LFO still, every take lasts the take length: a restart
// would cut one short. A ramp in shows the takes.
inline std::vector<float> rampOf(int samples)
{
    std::vector<float> ramp(static_cast<size_t>(samples));
    for (int n = 0; n < samples; ++n) ramp[static_cast<size_t>(n)] = static_cast<float>(n + 1);
    return ramp;
}

inline void expectNoTakeCut(const Render &render, const HostSong &song, int block, Sends sends)
{
    const std::vector<pdtest::Take> takes =
        pdtest::takesOf(pdtest::slicesOf(render(song, rampOf(kSamples), block, sends, Look::stillTake)));
    ASSERT_GE(takes.size(), 20u);
    for (const pdtest::Take &t : takes) EXPECT_EQ(takes[0].length, t.length) << "the take at " << t.start;
}

// Past the join, the song relocated plays what play started there plays.
inline void expectRelocateLikeAStart(const Render &render, const HostSong &song, const std::vector<float> &in,
                                     const std::vector<float> &out)
{
    HostSong there = song;
    there.start = song.relocateTo;
    there.relocateAfter = -1;
    const int64_t after = song.relocateAfter, rest = static_cast<int64_t>(in.size()) - after;
    const std::vector<float> started = render(there, part(in, after, after + rest), 64, Sends::everyBlock, Look::factory);
    EXPECT_EQ(-1, firstDifference(part(started, kPastTheJoin, rest), part(out, after + kPastTheJoin, after + rest)));
}

// Of the slices from `from` on (`in` a ramp), how many of the long ones
// start in the first half of their beat, and the short ones in the second:
// the square LFO's phase against the beat. -1 for too few slices.
inline double slicesInStepWithTheBeat(const HostSong &song, const std::vector<float> &out, int64_t from)
{
    const std::vector<int64_t> at = song.frames(static_cast<int64_t>(out.size()));
    std::vector<pdtest::Slice> slices;
    int shortest = 1 << 30, longest = 0;
    for (const pdtest::Slice &s : pdtest::slicesOf(out))
        if (s.start >= from && !s.live()) {
            slices.push_back(s);
            shortest = std::min(shortest, s.length);
            longest = std::max(longest, s.length);
        }
    int matching = 0, counted = 0;
    for (const pdtest::Slice &s : slices) {
        const double beats = song.beatsAt(at[static_cast<size_t>(s.start)]), phase = beats - std::floor(beats);
        if (std::fabs(phase - 0.5) < 0.03 || phase < 0.03 || phase > 0.97) continue;  // too near a flip
        ++counted;
        matching += (s.length * 2 > shortest + longest) == (phase < 0.5);
    }
    return counted >= 20 ? static_cast<double>(matching) / counted : -1;
}

// Through a tempo change the LFOs stay where the song puts them: against
// the beat after it, the square divisor LFO cuts its long slices where a
// start from there cuts them.
inline void expectLockedThroughTheChange(const Render &render, const HostSong &song, int block, Sends sends)
{
    const int samples = 6 * kRate;
    const int64_t settled = song.changeAt + song.rampLength + kRate / 4;
    HostSong there = song;
    there.start = settled;
    const double started = slicesInStepWithTheBeat(there, render(there, rampOf(samples), 64, Sends::everyBlock, Look::beatSquare), 0);
    ASSERT_TRUE(started > 0.9 || (started >= 0 && started < 0.1)) << started;
    const double rolled = slicesInStepWithTheBeat(song, render(song, rampOf(samples), block, sends, Look::beatSquare), settled);
    EXPECT_NEAR(started, rolled, 0.1);
}

// The largest step is no larger than the effect's own joins make on the
// same signal, no restart cuts a take, and a loop's passes and a relocate
// play what a start there plays.
inline void expectSmoothSong(const Render &render, const Case &c, int block, Sends sends)
{
    static std::map<std::pair<double, double>, double> joinsMeasured;
    double &joins = joinsMeasured[std::make_pair(c.song.bpm, c.song.laterBpm)];
    if (joins == 0) joins = joinsOwnLargestStep(render, c.song);
    const std::vector<float> in = trackOf(c.song), out = render(c.song, in, block, sends, Look::factory);
    const double step = largestStep(out);
    std::printf("%s, blocks of %d, position %s: largest step %.4f, the joins' own %.4f\n", c.what, block,
                sends == Sends::everyBlock ? "with every block" : "where it changes", step, joins);
    EXPECT_LE(step, 1.02 * joins);
    // how the position is sent changes nothing, nor, at one tempo, the
    // block size; a tempo sent inside a block counts from the block's start
    const bool oneTempo = c.song.bpm == c.song.laterBpm;
    const bool tempoInsideABlock = !oneTempo && c.song.rampLength == 0 && c.song.changeAt % block != 0;
    if (!tempoInsideABlock) {
        EXPECT_EQ(-1, firstDifference(render(c.song, in, oneTempo ? 64 : block, Sends::everyBlock, Look::factory), out));
    }
    if (c.song.loopEnd > 0) expectLoopPassesAlike(c.song, out);
    else if (c.song.relocateAfter < 0) expectNoTakeCut(render, c.song, block, sends);
    if (c.song.relocateAfter >= 0) expectRelocateLikeAStart(render, c.song, in, out);
    if (!oneTempo) expectLockedThroughTheChange(render, c.song, block, sends);
}

} // namespace songtest

// The song's changes through a host's `render`, the position sent both
// ways, at blocks of 1 to 1000.
#define RITORNEL_SONG_CHANGE_TESTS(render)                                                                       \
    class SongChange : public testing::TestWithParam<std::tuple<songtest::Case, int, songtest::Sends>> {};      \
    TEST_P(SongChange, ContinueWithTheEffectsOwnJoins)                                                           \
    {                                                                                                            \
        songtest::expectSmoothSong(render, std::get<0>(GetParam()), std::get<1>(GetParam()),                     \
                                   std::get<2>(GetParam()));                                                     \
    }                                                                                                            \
    INSTANTIATE_TEST_SUITE_P(Songs, SongChange,                                                                  \
                             testing::Combine(testing::ValuesIn(songtest::cases()), testing::Values(1, 64, 1000), \
                                              testing::Values(songtest::Sends::everyBlock, songtest::Sends::changes)))

#endif
