#ifndef RITORNEL_NOISE_H
#define RITORNEL_NOISE_H

#include <cstdint>
#include <vector>

// Full-scale white noise from a seed, the same on every platform: the input
// the plugin tests feed their hosts.
inline std::vector<float> noise(int samples, unsigned seed)
{
    std::vector<float> v(samples);
    for (float &x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    }
    return v;
}

#endif
