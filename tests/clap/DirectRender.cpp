// Renders a file through an LV2 plugin of this build without lilv, for
// platforms whose lilv the build has not got (ARM under qemu): the binary
// loaded by hand, its ports read from the description DPF wrote beside it,
// the URID map, the options and a worker offered as features. Raw 32-bit
// floats in and out, channels interleaved.
// usage: lv2direct BUNDLE NAME RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]
//   (the bundle holds NAME.so and NAME.ttl)
// DPF's own copies of the LV2 headers
#include <lv2/atom.h>
#include <lv2/buf-size.h>
#include <lv2/lv2.h>
#include <lv2/options.h>
#include <lv2/parameters.h>
#include <lv2/urid.h>
#include <lv2/worker.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The value is also the port's live memory: main() overwrites it with a setting from the command
// line and connects the plugin's port to its address.
struct Port {
    uint32_t index;
    float value;  // a control's default
};

// lv2:index, lv2:symbol and lv2:default of every port, in the order DPF writes them.
std::map<std::string, Port> portsOf(const std::string &ttl)
{
    std::ifstream file(ttl);
    std::map<std::string, Port> ports;
    Port port = {0, 0};
    std::string symbol;
    // Relies on a port's index coming before its symbol, and the symbol before its default. Index
    // 4, symbol "gain", default 0.5 first set port to {4, 0}, then file it as ports["gain"], then
    // put 0.5 into that entry. A port without a default keeps 0.
    for (std::string line; std::getline(file, line);) {
        unsigned index;
        char name[128];
        float value;
        if (std::sscanf(line.c_str(), " lv2:index %u", &index) == 1) port = {index, 0};
        if (std::sscanf(line.c_str(), " lv2:symbol \"%127[^\"]\"", name) == 1) ports[symbol = name] = port;
        if (std::sscanf(line.c_str(), " lv2:default %f", &value) == 1) ports[symbol].value = value;
    }
    if (ports.empty()) throw std::runtime_error("no ports in " + ttl);
    return ports;
}

std::vector<std::string> uris;
// Numbers start at 1, as LV2 keeps 0 for no URID. The list only grows, so a URI keeps its number:
// the first is 1, the next new one 2, and the first asked for again is still 1. main() and the
// plugin share the list, so their types agree.
LV2_URID mapUri(LV2_URID_Map_Handle, const char *uri)
{
    for (size_t k = 0; k < uris.size(); ++k)
        if (uris[k] == uri) return static_cast<LV2_URID>(k + 1);
    uris.push_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle, uint32_t, const void *) { return LV2_WORKER_SUCCESS; }

// An input header says that the buffer holds a sequence with a body and no events. An output
// header says how much room follows the atom header, 8192 - 8 = 8184 bytes for main()'s buffer.
// The plugin may replace that with the size it wrote, so both are set anew before each run().
void emptySequence(std::vector<uint8_t> &buffer, bool forInput)
{
    LV2_Atom_Sequence *seq = reinterpret_cast<LV2_Atom_Sequence *>(buffer.data());
    seq->atom.type = forInput ? mapUri(nullptr, LV2_ATOM__Sequence) : 0;
    seq->atom.size = forInput ? sizeof(LV2_Atom_Sequence_Body) : static_cast<uint32_t>(buffer.size() - sizeof(LV2_Atom));
    seq->body.unit = seq->body.pad = 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's name and seven required arguments make 8, so settings start at argv[8]. Wrong
    // usage returns 2, a failure while rendering 1.
    if (argc < 8) {
        std::fprintf(stderr, "usage: lv2direct BUNDLE NAME RATE CHANNELS BLOCK IN.raw OUT.raw [SYMBOL=VALUE...]\n");
        return 2;
    }
    const std::string bundle = argv[1], name = argv[2];
    const double rate = std::atof(argv[3]);
    const int channels = std::atoi(argv[4]);
    int32_t block = std::atoi(argv[5]);
    try {
        std::map<std::string, Port> ports = portsOf(bundle + "/" + name + ".ttl");
        void *library = dlopen((bundle + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        typedef const LV2_Descriptor *(*DescriptorFunction)(uint32_t);
        const DescriptorFunction descriptorAt = reinterpret_cast<DescriptorFunction>(dlsym(library, "lv2_descriptor"));
        if (!descriptorAt) throw std::runtime_error("no lv2_descriptor");
        const LV2_Descriptor *descriptor = descriptorAt(0);

        LV2_URID_Map map = {nullptr, mapUri};
        float sampleRate = static_cast<float>(rate);
        const LV2_URID intType = mapUri(nullptr, LV2_ATOM__Int), floatType = mapUri(nullptr, LV2_ATOM__Float);
        // The options point at block and sampleRate, so both have to live as long as the instance
        // may read them. The zeroed entry ends the list.
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof block, intType, &block},
            {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof block, intType, &block},
            {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_PARAMETERS__sampleRate), sizeof sampleRate, floatType, &sampleRate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        LV2_Worker_Schedule worker = {nullptr, scheduleWork};
        const LV2_Feature mapFeature = {LV2_URID__map, &map}, optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option *>(options)},
                          workerFeature = {LV2_WORKER__schedule, &worker};
        const LV2_Feature *features[] = {&mapFeature, &optionsFeature, &workerFeature, nullptr};
        LV2_Handle fx = descriptor->instantiate(descriptor, rate, bundle.c_str(), features);
        if (!fx) throw std::runtime_error("cannot instantiate");

        for (int k = 8; k < argc; ++k) {
            const std::string setting = argv[k];
            const size_t eq = setting.find('=');
            // A symbol that the description does not have throws from at(), so a misspelt setting
            // stops the run instead of being ignored.
            ports.at(setting.substr(0, eq)).value = std::strtof(setting.c_str() + eq + 1, nullptr);
        }
        std::vector<std::vector<float>> in(channels, std::vector<float>(block)), out(channels, std::vector<float>(block));
        std::vector<uint8_t> eventsIn(8192), eventsOut(8192);
        for (auto &p : ports) {
            const std::string &s = p.first;
            // A port is connected to its value in the map, whose entries do not move, unless its
            // symbol names an audio or event buffer. Symbols count channels from 1, so channel 0
            // is lv2_audio_in_1.
            void *data = &p.second.value;
            for (int c = 0; c < channels; ++c) {
                if (s == "lv2_audio_in_" + std::to_string(c + 1)) data = in[c].data();
                if (s == "lv2_audio_out_" + std::to_string(c + 1)) data = out[c].data();
            }
            if (s == "lv2_events_in") data = eventsIn.data();
            if (s == "lv2_events_out") data = eventsOut.data();
            descriptor->connect_port(fx, p.second.index, data);
        }
        if (descriptor->activate) descriptor->activate(fx);

        std::ifstream file(argv[6], std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Whole-number division drops an incomplete last frame: 1007 bytes in 2 channels are 251
        // floats and 125 frames.
        const size_t frames = bytes.size() / sizeof(float) / channels;
        std::ofstream result(argv[7], std::ios::binary);
        for (size_t at = 0; at < frames; at += block) {
            const uint32_t n = static_cast<uint32_t>(frames - at < static_cast<size_t>(block) ? frames - at : block);
            // Splits the interleaved samples by channel: with 2 channels, frame 3 of channel 1 is
            // float 3 * 2 + 1 = 7, at byte 28.
            for (uint32_t k = 0; k < n; ++k)
                for (int c = 0; c < channels; ++c)
                    std::memcpy(&in[c][k], &bytes[((at + k) * channels + c) * sizeof(float)], sizeof(float));
            emptySequence(eventsIn, true);
            emptySequence(eventsOut, false);
            descriptor->run(fx, n);
            for (uint32_t k = 0; k < n; ++k)
                for (int c = 0; c < channels; ++c) result.write(reinterpret_cast<const char *>(&out[c][k]), sizeof(float));
        }
        // LV2 lets a plugin leave this function out, as it does activate; cleanup() comes last
        // because it ends the handle.
        if (descriptor->deactivate) descriptor->deactivate(fx);
        descriptor->cleanup(fx);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lv2direct: %s\n", e.what());
        return 1;
    }
    return 0;
}
