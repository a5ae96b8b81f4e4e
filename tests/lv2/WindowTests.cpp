// The plugins' window opened on the instance it belongs to, as an LV2 host
// opens it (instance and data access, its own top-level window on the X
// server of DISPLAY, shown and idled): the sound stays what it is with no
// window, bit for bit, while the window draws the take it reads from the
// audio thread, a second window open beside it, and run() calls no heap
// function; and the window opened and closed twenty times while another
// thread plays leaves the sound alone too.
#include "HeapCount.h"
#include "LilvHost.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

// after gtest: Xlib defines None and Bool
#include "XPixels.h"


#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

using namespace lv2test;

namespace {

typedef std::vector<std::vector<float>> Signals;

const World &world()
{
    static World w;
    return w;
}

void ignoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void *) {}

// One window of an instance, open from construction to destruction.
class Window {
public:
    // `scale`: the host's scale factor, 0 for none given.
    explicit Window(Instance &fx, float scale = 0) : handle_(nullptr), descriptor_(nullptr), widget_(nullptr), scale_(scale)
    {
        const LilvNode *binary = lilv_plugin_get_library_uri(fx.plugin());
        char *path = lilv_file_uri_parse(lilv_node_as_uri(binary), nullptr);
        void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);  // the plugin's own, loaded already
        lilv_free(path);
        if (!library) return;
        typedef const LV2UI_Descriptor *(*Entry)(uint32_t);
        const Entry entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
        dlclose(library);  // lilv keeps it loaded
        if (!entry || !(descriptor_ = entry(0))) return;
        LV2_URID_Map *map = fx.uridMap();
        const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
        options_[0] = LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, map->map(map->handle, LV2_UI__scaleFactor),
                                         sizeof(float), floatType, &scale_};
        options_[1] = LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        if (scale_ == 0) options_[0] = options_[1];
        dataAccess_.data_access = lilv_instance_get_descriptor(fx.lilv())->extension_data;
        features_[0] = {LV2_URID__map, fx.uridMap()};
        features_[1] = {LV2_OPTIONS__options, options_};
        features_[2] = {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(fx.lilv())};
        features_[3] = {LV2_DATA_ACCESS_URI, &dataAccess_};
        features_[4] = {LV2_UI__idleInterface, nullptr};
        const LV2_Feature *list[] = {&features_[0], &features_[1], &features_[2], &features_[3], &features_[4], nullptr};
        const LilvNode *uri = lilv_plugin_get_uri(fx.plugin());
        handle_ = descriptor_->instantiate(descriptor_, lilv_node_as_uri(uri), "", ignoreWrite, nullptr, &widget_, list);
        if (!handle_) return;
        const auto *show = static_cast<const LV2UI_Show_Interface *>(descriptor_->extension_data(LV2_UI__showInterface));
        if (show) show->show(handle_);
    }

    ~Window()
    {
        if (handle_) descriptor_->cleanup(handle_);
    }

    bool open() const { return handle_ != nullptr; }

    void idle()
    {
        const auto *i = static_cast<const LV2UI_Idle_Interface *>(descriptor_->extension_data(LV2_UI__idleInterface));
        if (i) i->idle(handle_);
    }

    void settle()
    {
        ::settle([this] { idle(); });
    }

    void moveTo(int x, int y)
    {
        XMoveWindow(hostDisplay(), reinterpret_cast<uintptr_t>(widget_), x, y);
        XSync(hostDisplay(), False);
    }

    void size(int &width, int &height) const
    {
        XWindowAttributes a;
        width = height = -1;
        if (hostDisplay() && XGetWindowAttributes(hostDisplay(), reinterpret_cast<uintptr_t>(widget_), &a))
            width = a.width, height = a.height;
    }

    int waveformPixels() const { return ::waveformPixels(reinterpret_cast<uintptr_t>(widget_)); }

private:
    LV2UI_Handle handle_;
    const LV2UI_Descriptor *descriptor_;
    LV2UI_Widget widget_;
    float scale_;
    LV2_Options_Option options_[2];
    LV2_Extension_Data_Feature dataAccess_;
    LV2_Feature features_[5];
};

// Runs `in` through `fx` in blocks of `block`, calling `between` after each.
template <typename Between>
Signals play(Instance &fx, const Signals &in, int block, Between between)
{
    const int samples = static_cast<int>(in[0].size());
    Signals out(in.size(), std::vector<float>(samples));
    for (int at = 0; at < samples; at += block) {
        const int n = std::min(block, samples - at);
        std::vector<const float *> i;
        std::vector<float *> o;
        for (size_t c = 0; c < in.size(); ++c) i.push_back(in[c].data() + at), o.push_back(out[c].data() + at);
        fx.run(i, o, n);
        between();
    }
    return out;
}

Signals noiseIn(const char *uri, int samples)
{
    Signals in = {noise(samples, 7)};
    if (std::string(uri) == kStereo) in.push_back(noise(samples, 8));
    return in;
}

struct Case {
    const char *uri;
    int block;
};

class OpenWindow : public ::testing::TestWithParam<Case> {};

// At the defaults no shape is random: two instances play alike.
TEST_P(OpenWindow, LeavesTheSoundBitForBitAndDrawsTheTake)
{
    const Case c = GetParam();
    ASSERT_TRUE(hostDisplay());
    const Signals in = noiseIn(c.uri, 48000);
    Instance plain(world(), c.uri, 48000), shown(world(), c.uri, 48000);
    // a host may open a second window on the same instance
    Window window(shown), second(shown);
    ASSERT_TRUE(window.open() && second.open());
    second.moveTo(1000, 0);  // the first in sight whole
    const Signals alone = play(plain, in, c.block, [] {});
    int blocks = 0;
    const long heapCalls = heapCallsWatched();
    const Signals watched = play(shown, in, c.block, [&] {
        if (++blocks % 8 == 0) window.idle(), second.idle();
    });
    EXPECT_EQ(heapCalls, heapCallsWatched()) << "heap calls inside run() with the window open";
    window.settle();
    EXPECT_EQ(alone, watched);
    EXPECT_GT(window.waveformPixels(), 500) << "the take's waveform is not drawn";
}

INSTANTIATE_TEST_SUITE_P(Plugins, OpenWindow, ::testing::Values(Case{kMono, 64}, Case{kStereo, 4096}));

// 960 x 560 fits a 1366 x 768 screen with a host's frame; a host's scale
// factor makes it as much larger.
TEST(Window, OpensAtItsSizeTimesTheHostsScaleFactor)
{
    ASSERT_TRUE(hostDisplay());
    Instance fx(world(), kMono, 48000);
    for (float scale : {0.0f, 1.0f, 2.0f}) {
        Window window(fx, scale);
        ASSERT_TRUE(window.open());
        window.settle();
        int width, height;
        window.size(width, height);
        const float times = scale == 0 ? 1 : scale;
        EXPECT_EQ(static_cast<int>(960 * times), width) << "scale " << scale;
        EXPECT_EQ(static_cast<int>(560 * times), height) << "scale " << scale;
    }
}

TEST(Window, OpenedAndClosedTwentyTimesWhilePlayingLeavesTheSoundAlone)
{
    const int block = 256, samples = 48000 * 30;
    const Signals in = noiseIn(kMono, samples);
    ASSERT_TRUE(hostDisplay());
    Instance fx(world(), kMono, 48000);
    Signals out(1, std::vector<float>(samples));
    std::atomic<bool> done(false);
    std::atomic<int> played(0);
    std::thread audio([&] {
        for (int at = 0; at + block <= samples && !done; at += block) {
            fx.run({in[0].data() + at}, {out[0].data() + at}, block);
            played = at + block;
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // about 10 times real time
        }
    });
    int opened = 0;
    for (int k = 0; k < 20; ++k) {
        Window window(fx);
        opened += window.open();
        for (int i = 0; i < 5; ++i) {
            window.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    done = true;
    audio.join();
    EXPECT_EQ(20, opened);
    const int n = played;
    ASSERT_GT(n, 0);
    Instance plain(world(), kMono, 48000);
    const Signals alone = play(plain, {std::vector<float>(in[0].begin(), in[0].begin() + n)}, block, [] {});
    out[0].resize(n);
    EXPECT_EQ(alone, out);
}

} // namespace
