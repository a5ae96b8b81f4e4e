#include "Transport.h"

#include <cmath>

namespace {

// A jump in beats smaller than this is rounding: about 12 samples at 120
// bpm and 48 kHz, more than a tempo ramp moves within a block.
const double kBeatTolerance = 1e-3;

// The LFOs count samples from the song's start at today's tempo; the count
// wraps after 2^31 samples (12 hours at 48 kHz).
int32_t lfoPosition(const Transport::Song &song)
{
    if (!song.beatsKnown) return static_cast<int32_t>(song.frame & 0x7fffffffu);
    const double samples = std::floor(song.beats * song.samplesPerBeat + 0.5);
    if (!(samples >= 0 && samples < 9e15)) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(samples, 2147483648.0)));
}

} // namespace

bool Transport::restartsAt(const Song &song, uint32_t frames, int32_t &position)
{
    const bool beatsJumped =
        song.beatsKnown && beatsKnown_ && !(std::fabs(song.beats - expectedBeats_) < kBeatTolerance);
    const bool restart = song.playing && (!wasPlaying_ || song.frame != expectedFrame_ || beatsJumped);
    wasPlaying_ = song.playing;
    expectedFrame_ = song.frame + frames;
    beatsKnown_ = song.beatsKnown;
    expectedBeats_ = song.beatsKnown ? song.beats + frames / song.samplesPerBeat : 0;
    if (restart) position = lfoPosition(song);
    return restart;
}
