// Renders that must come out with the same bits on every platform the
// external is built for. With RITORNEL_RENDER_DIR set, each render is written
// there as raw 32-bit floats (NAME.f32); tests/host/compare_renders.py then
// compares the folders of two platforms. The inputs are made from integers
// and exact float steps only, so that they are the same everywhere too.
#include "Capture.h"
#include "DenormalMode.h"
#include "PdHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

const int kSamples = 3 * 44100;

// A fixed 32-bit generator: the same numbers on every processor and C library.
struct Lcg {
    uint32_t state;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    float bipolar() { return float(int32_t(next()) >> 8) * (1.0f / 8388608.0f); }  // [-1, 1), exact
};

// Something like music: a pulse wave with a falling envelope every 5000
// samples over quiet noise.
std::vector<float> music()
{
    Lcg random{1};
    std::vector<float> v(kSamples);
    float envelope = 0;
    for (int n = 0; n < kSamples; ++n) {
        if (n % 5000 == 0) envelope = 0.9f;
        envelope *= 0.9995f;
        const float pulse = (n / 40) % 2 ? envelope : -envelope;
        v[size_t(n)] = pulse + 0.05f * random.bipolar();
    }
    return v;
}

// Music with bursts of what no sound should hold.
std::vector<float> hostile()
{
    std::vector<float> v = music();
    const float bursts[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, 1.0f, -1.0f};
    int at = 7000;
    for (float value : bursts) {
        for (int k = 0; k < 300; ++k) v[size_t(at + k)] = value;
        at += 13000;
    }
    for (int k = 0; k < 4000; ++k) v[size_t(at + k)] = 3.0e-39f * float(k % 7 - 3);  // denormals
    return v;
}

// Music for a second, then denormal noise: crossfades join the two.
std::vector<float> fallingToDenormals()
{
    std::vector<float> v = music();
    Lcg random{5};
    for (size_t n = 44100; n < v.size(); ++n) v[n] = 1e-39f * random.bipolar();
    return v;
}

// A float into an inlet at a sample position (rounded down to the block).
struct Setting {
    int at;
    int inlet;
    float value;
};

struct Render {
    const char *name;
    int blockSize;
    std::function<std::vector<float>()> input;
    std::vector<Setting> settings;
};

void PrintTo(const Render &r, std::ostream *os) { *os << r.name; }

// [tabplay~] -> ritornel~ -> [capture~] in a subpatch of its own block size
std::vector<float> play(const Render &r)
{
    const std::string array = std::string("render_") + r.name;
    Patch patch("#N canvas 0 0 400 300 render;\n#X obj 10 10 tabplay~ " + array +
                ";\n#X obj 10 40 ritornel~;\n#X obj 10 70 capture~;\n#X obj 10 100 block~ " +
                std::to_string(r.blockSize) + ";\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n"
                "#X restore 10 10 pd render;\n#X obj 10 40 array define " + array + " " +
                std::to_string(kSamples) + ";\n");
    _glist *render = subpatchOf(patch.object(0));
    t_object *effect = objectIn(render, 1);
    setArrayData(array.c_str(), r.input());
    std::vector<float> &out = capturedBy(objectIn(render, 2));
    out.clear();
    pd_bang(&objectIn(render, 0)->te_pd);
    dspOn();
    size_t next = 0;
    for (int done = 0; done < kSamples; done += 64) {
        for (; next < r.settings.size() && r.settings[next].at <= done; ++next)
            sendTo(effect, ("ft" + std::to_string(r.settings[next].inlet)).c_str(),
                   {floatAtom(r.settings[next].value)});
        tick();
    }
    dspOff();
    out.resize(kSamples);
    return out;
}

// Every inlet sent NaN, infinities and huge values in turn, then its default.
std::vector<Setting> hostileSettings()
{
    const float defaults[] = {27, 81, 0.1489f, 6, 0.333f, 0, 0, 0.06f, 3};
    std::vector<Setting> s;
    int at = 4096;
    for (int inlet = 1; inlet <= 9; ++inlet) {
        for (float value : {kNaN, kInf, -kInf, 1e30f, -1e30f, -0.0f}) {
            s.push_back({at, inlet, value});
            at += 1024;
        }
        s.push_back({at, inlet, defaults[inlet - 1]});
        at += 4096;
    }
    return s;
}

const Render kRenders[] = {
    {"defaults", 64, music, {}},
    {"defaults_block1", 1, music, {}},
    // both LFOs fast and past full depth: sine and thorn, triangle and square
    {"deep_modulation", 64, music,
     {{0, 3, 1.0f}, {0, 4, 21}, {0, 5, 1.5f}, {0, 6, 5}, {0, 7, 12}, {0, 8, 0.9f}, {0, 9, 1},
      {66150, 6, 0}, {66150, 9, 2}}},
    // the random shapes: the clock they are seeded from is fixed by the
    // preloaded ritornel-seedclock
    {"random_shapes", 8, music,
     {{0, 4, 19}, {0, 5, 1}, {0, 6, 7}, {0, 7, 9}, {0, 8, 1}, {0, 9, 6}}},
    // 1 ms takes cut into 500: a slice decision at every sample
    {"every_sample", 64, music, {{0, 1, 500}, {0, 2, 1}}},
    {"hostile_input", 64, hostile, {}},
    {"hostile_settings", 64, music, hostileSettings()},
};

void write(const std::string &path, const std::vector<float> &samples)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    ASSERT_TRUE(file.good()) << "cannot write " << path;
}

const char *renderDir() { return std::getenv("RITORNEL_RENDER_DIR"); }

class PlatformRenders : public testing::TestWithParam<Render> {};

// Each render in both modes of the processor, so that every platform is
// compared like with like: Pd flushes denormals on Linux x86 and Pd for
// Windows does not, and hostile input holds denormals.
TEST_P(PlatformRenders, WrittenForComparison)
{
    if (!renderDir()) GTEST_SKIP() << "RITORNEL_RENDER_DIR names no folder to write to";
    for (bool flush : {true, false}) {
        DenormalMode mode(flush);
        write(std::string(renderDir()) + "/" + GetParam().name + (flush ? "_flushed" : "_kept") + ".f32",
              play(GetParam()));
    }
}

INSTANTIATE_TEST_SUITE_P(Renders, PlatformRenders, testing::ValuesIn(kRenders),
                         [](const testing::TestParamInfo<Render> &info) { return std::string(info.param.name); });

TEST(PlatformRenders, DenormalInputWrittenForComparisonInBothModes)
{
    if (!renderDir()) GTEST_SKIP() << "RITORNEL_RENDER_DIR names no folder to write to";
    for (bool flush : {true, false}) {
        DenormalMode mode(flush);
        const Render r{flush ? "denormals_flushed" : "denormals_kept", 64, fallingToDenormals, {}};
        write(std::string(renderDir()) + "/" + r.name + ".f32", play(r));
    }
}

} // namespace
