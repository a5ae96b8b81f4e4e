// Renders a file through a plugin in the lilv host, as the bit-identity
// table needs it: raw 32-bit floats in and out, channels interleaved.
// usage: lv2render URI RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]
#include "LilvHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace lv2test;

int main(int argc, char **argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: lv2render URI RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]\n");
        return 2;
    }
    const double rate = std::atof(argv[2]);
    const int channels = std::atoi(argv[3]), block = std::atoi(argv[4]);
    std::ifstream file(argv[5], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Both divisions round down, so bytes that do not fill a whole frame are dropped: 20 bytes of
    // stereo give 20 / 4 / 2 = 2 frames.
    const size_t frames = bytes.size() / sizeof(float) / channels;
    std::vector<std::vector<float>> in(channels, std::vector<float>(frames));
    // Sample c of frame n is float n * channels + c, so in stereo channel 1 of frame 3 is float 7
    // and starts at byte 28.
    for (size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            std::memcpy(&in[c][n], &bytes[(n * channels + c) * sizeof(float)], sizeof(float));
    try {
        World world;
        Instance fx(world, argv[1], rate, false, block);
        // The input holds one buffer per channel asked for, so a plugin with another channel count
        // is turned down before it processes anything.
        if (!fx.made() || fx.channels() != channels) throw std::runtime_error("cannot instantiate " + std::string(argv[1]));
        for (int k = 7; k < argc; ++k) {
            const std::string setting = argv[k];
            const size_t eq = setting.find('=');
            // With mix=0.5 the sign is at index 3, so the symbol is the first 3 characters and the
            // number starts at index 4.
            fx.set(setting.substr(0, eq).c_str(), std::strtof(setting.c_str() + eq + 1, nullptr));
        }
        const std::vector<std::vector<float>> out = fx.process(in, block);
        // Opened only after processing, so an exception before this point leaves an existing
        // output file as it was.
        std::ofstream result(argv[6], std::ios::binary);
        for (size_t n = 0; n < frames; ++n)
            for (int c = 0; c < channels; ++c) result.write(reinterpret_cast<const char *>(&out[c][n]), sizeof(float));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lv2render: %s\n", e.what());
        return 1;
    }
    return 0;
}
