/*
 * Runs the engine and blends its output with the input, using a pair of gains interpolated
 * linearly between the glide's two ends. apply reads the glide position and leaves it alone, so a
 * block needs apply first, then advance with the same n.
 */
#include "DryWet.h"

#include "ParameterMappings.h"
#include "RepeatEngine.h"

#include <cstring>

namespace {

const double kGlideSeconds = 0.02;

void runEngine(RepeatEngine &engine, const float *in, float *out, uint32_t n)
{
    engine.doTheProcess(in, out, static_cast<int32_t>(n));
}

} // namespace

DryWet::DryWet(float sampleRate)
    : glideLength(1), from(gainsOf(1.0f)), to(gainsOf(1.0f)), glided(1), dry()
{
    const double samples = kGlideSeconds * sampleRate;
    // At 48000 Hz this gives 960 samples; a rate that is zero or not a number keeps the length 1,
    // so gainsAt never divides by zero.
    if (samples >= 1.0 && samples < 1e7) glideLength = glided = static_cast<uint32_t>(samples);
}

DryWet::Gains DryWet::gainsOf(float mix)
{
    const mapping::MixGains gains = mapping::mixGains(mix);
    return {gains.wet, gains.dry};
}

void DryWet::jumpTo(float mix)
{
    from = to = gainsOf(mix);
    glided = glideLength;
}

void DryWet::glideTo(float mix)
{
    // Taken before `to` and `glided` change: a glide interrupted half way goes on from there,
    // without a jump in level.
    from = gainsAt(0);
    to = gainsOf(mix);
    glided = 0;
}

DryWet::Gains DryWet::gainsAt(uint32_t offset) const
{
    const uint64_t at = static_cast<uint64_t>(glided) + offset;
    if (at >= glideLength) return to;
    const double t = static_cast<double>(at) / glideLength;
    return {from.wet + (to.wet - from.wet) * t, from.dry + (to.dry - from.dry) * t};
}

void DryWet::advance(uint32_t n)
{
    // Comparing n with what is left keeps `glided` within glideLength and the sum from wrapping.
    glided = n >= glideLength - glided ? glideLength : glided + n;
}

void DryWet::apply(RepeatEngine &engine, const float *in, float *out, uint32_t n)
{
    const bool steady = glided >= glideLength;
    if (steady && to.wet == 1.0 && to.dry == 0.0) {
        runEngine(engine, in, out, n);  // the object's output, bit for bit
        return;
    }
    for (uint32_t done = 0; done < n; done += chunk) {
        const uint32_t part = n - done < chunk ? n - done : chunk;
        mixChunk(engine, in + done, out + done, part, done);
    }
}

void DryWet::mixChunk(RepeatEngine &engine, const float *in, float *out, uint32_t n, uint32_t offset)
{
    std::memcpy(dry, in, sizeof(float) * n);
    runEngine(engine, in, out, n);
    if (glided + offset >= glideLength && to.wet == 0.0) {
        std::memcpy(out, dry, sizeof(float) * n);  // the input, bit for bit
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        const Gains g = gainsAt(offset + k);
        out[k] = static_cast<float>(g.wet * out[k] + g.dry * dry[k]);
    }
}
