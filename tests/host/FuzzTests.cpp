// Random, seeded sessions inside Pd: two chained ritornel~ boxes under a
// [block~] of changing size, fed audio with hostile stretches, take random
// messages at every inlet, DSP switching, enable/disable and rate changes.
// After every tick both objects must keep their indexes inside their memory
// (the sanitizer build also watches every access); a session whose audio was
// finite must give finite output. Skipped unless RITORNEL_FUZZ_SEED is set:
//   RITORNEL_FUZZ_SEED   first seed; session i uses seed + i
//   RITORNEL_FUZZ_RUNS   sessions to run (default 20)
//   RITORNEL_FUZZ_SECONDS  wall-clock bound (default 10)
// A failure names its session seed; RITORNEL_FUZZ_RUNS=1 with that seed
// replays it exactly.
#include "Capture.h"
#include "PdHarness.h"
#include "PdInternals.h"
#include "Soundness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

using namespace pdtest;

namespace {

// At 64 samples a tick this lasts 1024 ticks. Longer sessions run past the end of the array unless
// a bang has started it again.
const int kInputLength = 1 << 16;

// A sanitizer finding ends the process at once; this names the session.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
// Global because the sanitizer's callback takes no argument. The test sets it before it builds
// each session.
unsigned currentSeed = 0;
void nameTheSession() { std::fprintf(stderr, "fuzz: the finding above is in session seed %u\n", currentSeed); }

// The fallback serves an unset variable only. Text that doesn't start with a number gives 0.
long envNumber(const char *name, long fallback)
{
    const char *v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : fallback;
}

// Pd numbers objects in order of creation, and the connections and the objectIn() calls below rely
// on those numbers. A box added in the middle shifts all that follow: receivers a1 to a9 are 6 to
// 14, b1 to b9 are 15 to 23.
std::string sessionPatch(const std::string &p, int block, const std::string &arguments)
{
    std::ostringstream s;
    s << "#N canvas 0 50 450 300 fuzz 0;\n"
      << "#X obj 10 10 tabplay~ " << p << "in;\n"          // 0
      << "#X obj 10 40 ritornel~ " << arguments << ";\n"   // 1
      << "#X obj 10 70 ritornel~;\n"                       // 2
      << "#X obj 10 100 capture~;\n"                       // 3: output of 1
      << "#X obj 10 130 capture~;\n"                       // 4: output of 2
      << "#X obj 10 160 block~ " << block << ";\n";        // 5
    for (int k = 1; k <= 9; ++k) s << "#X obj 200 " << 10 * k << " r " << p << "a" << k << ";\n";  // 5 + k
    for (int k = 1; k <= 9; ++k) s << "#X obj 300 " << 10 * k << " r " << p << "b" << k << ";\n";  // 14 + k
    s << "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 1 0 3 0;\n#X connect 2 0 4 0;\n";
    for (int k = 1; k <= 9; ++k) s << "#X connect " << 5 + k << " 0 1 " << k << ";\n";
    for (int k = 1; k <= 9; ++k) s << "#X connect " << 14 + k << " 0 2 " << k << ";\n";
    // The restore line makes the subpatch object 0 of the outer patch, where the constructor looks
    // for it. The prefix keeps the array and receiver names of each seed apart.
    s << "#X restore 10 10 pd fuzz;\n#X obj 10 200 array define " << p << "in " << kInputLength << ";\n";
    return s.str();
}

class Session {
public:
    // The patch comes first because the array must exist before audio() can fill it. Filling it
    // may also clear finiteAudio_, which run() reads at the end.
    explicit Session(unsigned seed) : random_(seed), prefix_("fz" + std::to_string(seed) + "_"), finiteAudio_(true)
    {
        patch_.reset(new Patch(sessionPatch(prefix_, blockSize(), arguments())));
        canvas_ = subpatchOf(patch_->object(0));
        std::srand(seed);  // the LFOs' random levels, drawn from the shared generator
        setArrayData((prefix_ + "in").c_str(), audio());
    }

    // runs the session; empty when it ends sound, otherwise what went wrong
    std::string run(long &samplesPlayed)
    {
        dspOn();
        // 200 to 3199 ticks.
        const int ticks = 200 + int(random_() % 3000);
        for (int t = 0; t < ticks; ++t) {
            act();
            tick();
            samplesPlayed += 64;
            // 1 and 2 are the ritornel~ boxes in sessionPatch(). A fault returns at once with DSP
            // still on; the test switches it off afterwards.
            for (int box : {1, 2}) {
                const std::string fault = boundsFault(effectOf(objectIn(canvas_, box))->state());
                if (!fault.empty()) return "tick " + std::to_string(t) + ", box " + std::to_string(box) + ": " + fault;
            }
        }
        dspOff();
        // This flag concerns the audio alone. The inlets may have received NaN or infinity, and
        // the output must still be finite.
        if (!finiteAudio_) return "";
        for (int box : {3, 4}) {
            // The largest finite input is about 1e30, so the limit leaves a factor of 100000 above
            // it.
            const std::string wild = unboundedSample(capturedBy(objectIn(canvas_, box)), 1e35f);
            if (!wild.empty()) return "finite audio, capture " + std::to_string(box) + ": " + wild;
        }
        return "";
    }

private:
    float chance() { return std::uniform_real_distribution<float>(0, 1)(random_); }
    // From 0 to n - 1; n must be above 0.
    int pick(int n) { return int(random_() % unsigned(n)); }
    // A power of two from 1 to 4096.
    int blockSize() { return 1 << pick(13); }

    std::string arguments()
    {
        const char *kinds[] = {"", "12 foo", "nan", "-1e+30 x 0 \\$1", "1 2 3 4 5 6 7 8 9 10"};
        // The number passed to pick() must match the length of the list, here and at the other
        // lists below.
        return kinds[pick(5)];
    }

    float value()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, -0.0f,
                                 0.0f, 1.0f, 1.92f, 23.0f, 7.0f, 999.0f, 222.0f, 1e9f, 1e6f};
        switch (pick(4)) {
        case 0: return hostile[pick(15)];
        case 1: return std::uniform_real_distribution<float>(-2, 30)(random_);
        case 2: return std::uniform_real_distribution<float>(0, 1000)(random_);
        // Spreads the sizes evenly over the exponents. 1e-40 is a denormal float, and 1e38 still
        // lies below the largest finite one.
        default: return std::pow(10.0f, std::uniform_real_distribution<float>(-40, 38)(random_)) * (chance() < 0.5f ? -1 : 1);
        }
    }

    std::vector<float> audio()
    {
        std::vector<float> a(kInputLength);
        std::uniform_real_distribution<float> full(-1, 1);
        const float inf = std::numeric_limits<float>::infinity();
        for (int start = 0; start < kInputLength;) {
            // Stretches of 1 to 8000 samples; the last is cut to fit the array.
            const int length = std::min(kInputLength - start, 1 + pick(8000));
            const int kind = pick(9);
            // One stretch of kind 6, 7 or 8 is enough to drop the final output check for the whole
            // session.
            if (kind >= 6) finiteAudio_ = false;
            for (int n = start; n < start + length; ++n) {
                const float noise = full(random_);
                // Indexed by kind. Noise times 1e-39 is denormal, and kind 5 flips its sign at
                // every sample.
                const float values[] = {noise, 0.0f, 1.0f, noise * 1e-39f, noise * 1e30f, n % 2 ? 1.0f : -1.0f,
                                        std::numeric_limits<float>::quiet_NaN(), inf, -inf};
                // About 30% of the samples in a non-finite stretch are NaN or infinite, scattered
                // among ordinary noise.
                a[size_t(n)] = kind >= 6 && chance() < 0.7f ? noise : values[kind];
            }
            start += length;
        }
        return a;
    }

    // One draw picks at most one action by cumulative thresholds: 25% a float, 2% a wrong type,
    // down to 0.05% a rate change. In about 69% of ticks nothing happens. A new action needs its
    // threshold placed in rising order.
    void act()
    {
        const float p = chance();
        // "a" receivers lead to the first box and "b" receivers to the second, with the number as
        // the inlet.
        const std::string to = prefix_ + (chance() < 0.5f ? "a" : "b") + std::to_string(1 + pick(9));
        if (p < 0.25f) {
            sendFloat(to.c_str(), value());
        } else if (p < 0.27f) {
            sendMessage(to.c_str(), pick(2) ? "symbol" : "bang", pick(2) ? std::vector<t_atom>{symbolAtom("x")}
                                                                        : std::vector<t_atom>{});
        } else if (p < 0.29f) {
            pd_bang(&objectIn(canvas_, 0)->te_pd);  // the audio starts again
        } else if (p < 0.30f) {
            // Goes straight to one of the two boxes, not through a receiver.
            sendTo(objectIn(canvas_, 1 + pick(2)), "enable", {floatAtom(float(pick(2)))});
        } else if (p < 0.305f) {
            sendTo(objectIn(canvas_, 5), "set", {floatAtom(float(blockSize()))});
            dspOn();
        } else if (p < 0.307f) {
            dspOff();
            // Zero to two ticks pass without DSP.
            tick(pick(3));
            dspOn();
        } else if (p < 0.3075f) {
            const int rates[] = {1000, 8000, 22050, 44100, 48000, 96000, 192000};
            // The rate is changed while DSP is off, so both objects meet it at the next start.
            dspOff();
            setHostRate(rates[pick(7)]);
            dspOn();
        }
    }

    std::mt19937 random_;
    std::string prefix_;
    bool finiteAudio_;
    std::unique_ptr<Patch> patch_;
    // Points into the patch held by patch_, so it is valid only as long as that is.
    _glist *canvas_;
};

} // namespace

TEST(Fuzz, RandomSessionsStaySound)
{
    if (!std::getenv("RITORNEL_FUZZ_SEED")) GTEST_SKIP() << "RITORNEL_FUZZ_SEED is not set";
    const long seed = envNumber("RITORNEL_FUZZ_SEED", 1);
    const long runs = envNumber("RITORNEL_FUZZ_RUNS", 20);
    const long seconds = envNumber("RITORNEL_FUZZ_SECONDS", 10);
    // Read before the first session, since sessions may leave another rate behind.
    const int hostRate = int(sys_getsr());
    // The weak symbol is null in a build without a sanitizer.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nameTheSession);
    const auto begin = std::chrono::steady_clock::now();
    long done = 0, samples = 0, findings = 0;
    for (; done < runs; ++done) {
        // Checked between sessions only, so a session that has begun runs to its end and may pass
        // the bound.
        if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(seconds)) break;
        const unsigned sessionSeed = unsigned(seed + done);
        currentSeed = sessionSeed;
        // Declared outside the block so that it outlives the session and the console capture, both
        // gone before the failure is reported.
        std::string finding;
        {
            ConsoleCapture quiet;  // wrong types make Pd complain, as it should
            Session session(sessionSeed);
            finding = session.run(samples);
        }
        if (!finding.empty()) {
            ++findings;
            ADD_FAILURE() << "session seed " << sessionSeed << ": " << finding;
        }
        // Brings every session back to the same start, even one that returned early or changed the
        // rate.
        dspOff();
        setHostRate(hostRate);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("fuzz: seeds %ld to %ld, %ld sessions, %.1f s of audio per object (at the host rate), %.1f s, "
                "%ld findings\n", seed, seed + done - 1, done, samples / double(hostRate), elapsed, findings);
    // A run without a single session fails, for example when the number of runs is 0.
    EXPECT_GT(done, 0);
}
