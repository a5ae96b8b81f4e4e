/*
 * Turns the mix, gain and bypass settings into a wet and a dry gain and blends the channel's
 * output with its input by them. jumpTo() and glideTo() set the ends of the glide; apply() reads
 * the position without moving it, so several channels can run over one block at the same gains
 * before advance() moves on.
 */
#include "OutputStage.h"

#include "Channel.h"
#include "ParameterMappings.h"
#include "Parameters.h"

#include <cmath>
#include <cstring>

namespace {

const double kGlideSeconds = 0.02;
const float kMinGainDb = params::own(params::kGain).min, kMaxGainDb = params::own(params::kGain).max;

} // namespace

OutputStage::OutputStage(double sampleRate)
    : glideLength(1), from{1.0, 0.0}, to{1.0, 0.0}, glided(1), dry()
{
    const double samples = kGlideSeconds * sampleRate;
    // 48000 Hz gives 960 samples; a rate outside the range keeps the length 1, so gainsAt() never
    // divides by 0.
    if (samples >= 1.0 && samples < 1e7) glideLength = glided = static_cast<uint32_t>(samples);
}

double OutputStage::gainOf(float db)
{
    if (std::isnan(db)) return 1.0;
    const float bounded = db < kMinGainDb ? kMinGainDb : db > kMaxGainDb ? kMaxGainDb : db;
    return std::pow(10.0, bounded / 20.0);
}

// The mix law is the one of ritornel-mix~; not a number: fully wet.
OutputStage::Gains OutputStage::gainsOf(const Setting &s)
{
    if (s.bypassed) return {0.0, 1.0};
    const mapping::MixGains mix = mapping::mixGains(s.mixPercent / 100.0f);
    const double gain = gainOf(s.gainDb);
    return {mix.wet * gain, mix.dry * gain};
}

void OutputStage::jumpTo(const Setting &setting)
{
    from = to = gainsOf(setting);
    glided = glideLength;
}

void OutputStage::glideTo(const Setting &setting)
{
    // Starts from the gains reached so far, so a setting moved in mid-glide makes no jump; this
    // must precede the changes to `to` and `glided`.
    from = gainsAt(0);
    to = gainsOf(setting);
    glided = 0;
}

OutputStage::Gains OutputStage::gainsAt(uint32_t offset) const
{
    const uint64_t at = static_cast<uint64_t>(glided) + offset;
    // Returns the end itself, not an interpolation, because the bit-for-bit cases compare it
    // exactly.
    if (at >= glideLength) return to;
    const double t = static_cast<double>(at) / glideLength;
    return {from.wet + (to.wet - from.wet) * t, from.dry + (to.dry - from.dry) * t};
}

void OutputStage::advance(uint32_t n)
{
    // Compared with what is left, so the sum cannot overflow or pass glideLength.
    glided = n >= glideLength - glided ? glideLength : glided + n;
}

void OutputStage::apply(Channel &channel, const float *in, float *out, uint32_t n)
{
    if (glided >= glideLength && to.wet == 1.0 && to.dry == 0.0) {
        channel.process(in, out, n);  // the engine's output, bit for bit
        return;
    }
    for (uint32_t done = 0; done < n; done += chunk) {
        const uint32_t part = n - done < chunk ? n - done : chunk;
        mixChunk(channel, in + done, out + done, part, done);
    }
}

void OutputStage::mixChunk(Channel &channel, const float *in, float *out, uint32_t n, uint32_t offset)
{
    std::memcpy(dry, in, sizeof(float) * n);
    // Runs even when its output is then discarded.
    channel.process(in, out, n);
    if (glided + offset >= glideLength && to.wet == 0.0 && to.dry == 1.0) {
        std::memcpy(out, dry, sizeof(float) * n);  // the input, bit for bit
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const Gains g = gainsAt(offset + k);
        out[k] = static_cast<float>(g.wet * out[k] + g.dry * dry[k]);
    }
}
