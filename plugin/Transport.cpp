#include "Transport.h"

#include <cmath>

namespace {

// A jump in beats smaller than this is rounding: 24 samples at 120 bpm and
// 48 kHz.
const double kBeatTolerance = 1e-3;

// The LFOs count samples from the song's start at today's tempo; the count
// wraps after 2^31 samples (12 hours at 48 kHz).
int32_t lfoPosition(double beats, double samplesPerBeat)
{
    const double samples = std::floor(beats * samplesPerBeat + 0.5);
    if (!(samples >= 0 && samples < 9e15)) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(samples, 2147483648.0)));
}

} // namespace

Transport::Change Transport::follow(const Song &song, uint32_t frames, int32_t &position)
{
    const Change change = !song.playing ? Change::none : !wasPlaying_ ? Change::start
                        : jumped(song, frames) ? Change::jump : Change::none;
    const double beats = beatsHere(song, change);
    if (song.playing)
        position = song.beatsKnown ? lfoPosition(beats, song.samplesPerBeat)
                                   : static_cast<int32_t>(song.frame & 0x7fffffffu);
    wasPlaying_ = song.playing;
    expectedFrame_ = song.frame + frames;
    beatsKnown_ = song.beatsKnown;
    beats_ = beats;
    saidBeats_ = song.beats;
    samplesPerBeat_ = song.samplesPerBeat;
    lastFrames_ = frames;
    return change;
}

// DPF 1.6's LV2 wrapper advances the host's position itself between the
// positions the host sends (LV2 lets a host send them only where they
// change): its frame count is exact, but its bar rises one block before the
// bar line, its float beat drifts (82 frames late after 6 beats at blocks
// of 1 frame), and a position sent within a block counts from the block's
// start, the frame up to a block ahead. So where the frame is the song
// position, only the frame tells a jump, and a frame less than this block
// ahead is none. CLAP's frame count never jumps: there the host's beats,
// sent with every block, tell it, the song having moved by what the tempos
// at either end of the block could move it.
bool Transport::jumped(const Song &song, uint32_t frames) const
{
    if (frames_ == Frames::songPosition) return !(song.frame >= expectedFrame_ && song.frame < expectedFrame_ + frames);
    if (!song.beatsKnown || !beatsKnown_) return song.beatsKnown != beatsKnown_;
    const double moved = song.beats - saidBeats_;
    const double atLast = lastFrames_ / samplesPerBeat_, atNow = lastFrames_ / song.samplesPerBeat;
    const double least = std::fmin(atLast, atNow) - kBeatTolerance, most = std::fmax(atLast, atNow) + kBeatTolerance;
    return !(moved >= least && moved <= most);
}

// Where the frame is the song position, the beats are the host's where
// play starts or the song jumps, and rolled on here in between, in double,
// at each block's tempo (not the wrapper's float count). Where the frame
// jumped but the wrapper's beats rolled on (nearer that than moved with the
// frame), the host moved the frame alone: the beats move as far as the frame.
double Transport::beatsHere(const Song &song, Change change) const
{
    if (!song.beatsKnown) return 0;
    const bool rolls = frames_ == Frames::songPosition && beatsKnown_ && wasPlaying_ && song.playing;
    if (!rolls || change == Change::start) return song.beats;
    const double rolled = beats_ + lastFrames_ / samplesPerBeat_;
    if (change == Change::none) return rolled;
    const double framesMoved = (static_cast<double>(song.frame) - static_cast<double>(expectedFrame_)) / song.samplesPerBeat;
    // the wrapper's own beats are a bar ahead for the block before a bar line
    const double saidMoved = song.beats - (saidBeats_ + lastFrames_ / samplesPerBeat_);
    const double asRolled = std::fmin(std::fabs(saidMoved), std::fabs(std::fabs(saidMoved) - song.beatsPerBar));
    return asRolled < std::fabs(saidMoved - framesMoved) ? rolled + framesMoved : song.beats;
}
