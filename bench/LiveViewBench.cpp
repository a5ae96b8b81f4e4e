// What the plugin's live view costs the audio thread: one channel of the
// plugin (engine and output stage) on noise at 48 kHz, block by block as
// the plugin runs it, with no window (one check per block) and with a
// window watching (the input's peaks and a frame of the engine's state per
// block). Rounds alternate the two; the median of each is printed in ns
// per frame, for blocks of 64, 256 and 1024.
#include "Channel.h"
#include "LiveView.h"
#include "Noise.h"
#include "OutputStage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const float kRate = 48000;
const int kSeconds = 10, kRounds = 9;

double nsPerFrame(LiveView &view, bool watching, int block, const std::vector<float> &in)
{
    Channel channel(kRate);
    OutputStage stage(kRate);
    stage.jumpTo({100, 0, false, false});
    view.rate(kRate);
    if (watching) view.watch(true);
    std::vector<float> out(block);
    LiveView::Frame frame;
    const int samples = static_cast<int>(in.size());
    const auto start = std::chrono::steady_clock::now();
    for (int at = 0; at + block <= samples; at += block) {
        const float *inputs[] = {in.data() + at};
        const bool shown = view.watched();
        if (shown) view.tap(inputs, 1, block);
        stage.apply(channel, inputs[0], out.data(), block);
        stage.advance(block);
        if (shown) view.publish(channel.state(), 120, true);
        if (shown && at % 1024 == 0) view.latest(frame);  // a window takes frames as it draws
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (watching) view.watch(false);
    return ns / samples;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const std::vector<float> in = noise(static_cast<int>(kRate) * kSeconds, 3);
    std::unique_ptr<LiveView> view(new LiveView);
    std::printf("block  no window ns/frame  window open ns/frame  difference\n");
    for (int block : {64, 256, 1024}) {
        std::vector<double> closed, open;
        for (int r = 0; r < kRounds; ++r) {
            closed.push_back(nsPerFrame(*view, false, block, in));
            open.push_back(nsPerFrame(*view, true, block, in));
        }
        const double c = median(closed), o = median(open);
        std::printf("%5d  %18.2f  %20.2f  %+10.2f\n", block, c, o, o - c);
    }
}
