// The plugins' window as a CLAP host shows it, embedded in a window of the
// host's own on the X server of DISPLAY and idled by the host's timer: the
// sound bit for bit as without it while it draws the take.
#include "ClapHost.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include <string>
#include <vector>

// after gtest: Xlib defines None and Bool
#include "XPixels.h"

using namespace claptest;

namespace {

typedef std::vector<std::vector<float>> Signals;

std::string file(const char *variant) { return std::string(RITORNEL_CLAP_DIR) + "/ritornel-" + variant + ".clap"; }

// The plugin's window in one of the host's, open from construction to
// destruction.
class Window {
public:
    explicit Window(Plugin &fx)
        : fx_(fx), gui_(static_cast<const clap_plugin_gui *>(fx.pluginExtension(CLAP_EXT_GUI))),
          timer_(static_cast<const clap_plugin_timer_support *>(fx.pluginExtension(CLAP_EXT_TIMER_SUPPORT))),
          frame_(0), made_(false)
    {
        Display *display = hostDisplay();
        if (!display || !gui_ || !timer_ || !gui_->create(fx.plugin(), CLAP_WINDOW_API_X11, false)) return;
        made_ = true;
        uint32_t width = 0, height = 0;
        gui_->get_size(fx.plugin(), &width, &height);
        frame_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, frame_);
        XSync(display, False);
        clap_window_t parent;
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = frame_;
        shown_ = gui_->set_parent(fx.plugin(), &parent) && gui_->show(fx.plugin());
    }

    ~Window()
    {
        if (made_) gui_->destroy(fx_.plugin());
        if (frame_) XDestroyWindow(hostDisplay(), frame_);
    }

    bool shown() const { return made_ && shown_; }
    void idle() { timer_->on_timer(fx_.plugin(), 1); }
    int waveformPixels() const { return ::waveformPixels(frame_); }

private:
    Plugin &fx_;
    const clap_plugin_gui *gui_;
    const clap_plugin_timer_support *timer_;
    ::Window frame_;
    bool made_, shown_ = false;
};

struct Case {
    const char *variant;
    uint32_t block;
};

class ClapWindow : public ::testing::TestWithParam<Case> {};

// At the defaults no shape is random: two instances play alike.
TEST_P(ClapWindow, LeavesTheSoundBitForBitAndDrawsTheTake)
{
    const Case c = GetParam();
    ASSERT_TRUE(hostDisplay());
    const Module module(file(c.variant));
    const char *id = std::string(c.variant) == "stereo" ? "ritornel.stereo" : "ritornel.mono";
    Plugin plain(module, id, 48000), shown(module, id, 48000);
    Window window(shown);
    ASSERT_TRUE(window.shown());
    Signals in(plain.channels(), noise(48000, 5));
    const Signals alone = plain.process(in, c.block);
    Signals watched(in.size(), std::vector<float>(in[0].size()));
    for (size_t at = 0; at < in[0].size(); at += c.block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(c.block, in[0].size() - at));
        std::vector<const float *> i;
        std::vector<float *> o;
        for (size_t ch = 0; ch < in.size(); ++ch) i.push_back(in[ch].data() + at), o.push_back(watched[ch].data() + at);
        shown.process(i, o, n);
        if ((at / c.block) % 8 == 0) window.idle();
    }
    settle([&] { window.idle(); });
    EXPECT_EQ(alone, watched);
    EXPECT_GT(window.waveformPixels(), 500) << "the take's waveform is not drawn";
}

INSTANTIATE_TEST_SUITE_P(Plugins, ClapWindow, ::testing::Values(Case{"mono", 64}, Case{"stereo", 1000}));

} // namespace
