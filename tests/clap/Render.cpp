// Renders a file through a CLAP plugin in our own host, as the bit-identity
// table needs it: raw 32-bit floats in and out, channels interleaved; the
// settings by the plugin's LV2 symbols, found by the table's labels.
// usage: claprender FILE.clap ID RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]
#include "ClapHost.h"
#include "Parameters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

const char *labelOf(const std::string &symbol)
{
    if (const controls::Control *row = params::controlOf(params::idOf(symbol.c_str()))) return row->label;
    throw std::runtime_error("no parameter " + symbol);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: claprender FILE.clap ID RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]\n");
        return 2;
    }
    const double rate = std::atof(argv[3]);
    const int channels = std::atoi(argv[4]);
    const uint32_t block = static_cast<uint32_t>(std::atoi(argv[5]));
    std::ifstream file(argv[6], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / sizeof(float) / channels;
    std::vector<std::vector<float>> in(channels, std::vector<float>(frames));
    for (size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c) std::memcpy(&in[c][n], &bytes[(n * channels + c) * sizeof(float)], sizeof(float));
    try {
        claptest::Module module(argv[1]);
        claptest::Plugin fx(module, argv[2], rate, block);
        if (fx.channels() != channels) throw std::runtime_error("another channel count");
        for (int k = 8; k < argc; ++k) {
            const std::string setting = argv[k];
            const size_t eq = setting.find('=');
            fx.set(labelOf(setting.substr(0, eq)), std::strtod(setting.c_str() + eq + 1, nullptr));
        }
        const std::vector<std::vector<float>> out = fx.process(in, block);
        std::ofstream result(argv[7], std::ios::binary);
        for (size_t n = 0; n < frames; ++n)
            for (int c = 0; c < channels; ++c) result.write(reinterpret_cast<const char *>(&out[c][n]), sizeof(float));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "claprender: %s\n", e.what());
        return 1;
    }
    return 0;
}
