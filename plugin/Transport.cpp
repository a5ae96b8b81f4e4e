#include "Transport.h"

bool Transport::restartsAt(bool playing, uint64_t frame, uint32_t frames, uint64_t &position)
{
    const bool restart = playing && (!wasPlaying_ || frame != expected_);
    wasPlaying_ = playing;
    expected_ = frame + frames;
    position = frame;
    return restart;
}
