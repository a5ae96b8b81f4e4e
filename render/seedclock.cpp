// Preloaded into Pd by ritornel-render --seed: time() answers the number in
// RITORNEL_SEED, so every random generator seeded from the clock starts the
// same way on every run. Without the variable it is the real clock.
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) time_t time(time_t *result)
{
    const char *seed = std::getenv("RITORNEL_SEED");
    time_t now;
    if (seed) {
        now = static_cast<time_t>(std::strtoll(seed, nullptr, 10));
    } else {
        using Clock = time_t (*)(time_t *);
        static const Clock real = reinterpret_cast<Clock>(dlsym(RTLD_NEXT, "time"));
        now = real(nullptr);
    }
    if (result) *result = now;
    return now;
}
