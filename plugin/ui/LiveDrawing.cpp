/*
 * Paints the two live pictures from a frame the caller has already fetched; nothing is kept
 * between calls. drawTake() turns sample positions into x through one clamped mapping and layers
 * slice, crossfade, waveform and position lines in that order, so the lines stay visible over the
 * wave. drawLfo() samples its curve through shapeValue() and puts a marker at the live phase and
 * value. Both stop after the panel and a short text when there is no live data to show.
 */
#include "LiveDrawing.h"

#include "LFO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

using DGL::Color;

namespace {

const Color kPanel(36, 39, 46), kGrid(58, 62, 72), kWave(94, 200, 190), kSlice(240, 180, 70, 0.25f),
    kSliceEdge(240, 180, 70), kFade(240, 120, 70, 0.45f), kPlay(255, 255, 255), kWrite(235, 80, 80),
    kText(200, 204, 212), kDim(120, 126, 138);

void panel(DGL::NanoVG &vg, const Box &b)
{
    vg.beginPath();
    vg.roundedRect(b.x, b.y, b.w, b.h, 4);
    vg.fillColor(kPanel);
    vg.fill();
}

void verticalLine(DGL::NanoVG &vg, float x, float y0, float y1, const Color &color, float width)
{
    vg.beginPath();
    vg.moveTo(x, y0);
    vg.lineTo(x, y1);
    vg.strokeColor(color);
    vg.strokeWidth(width);
    vg.stroke();
}

// The peaks as one filled outline, a column per unit of width.
void drawPeaks(DGL::NanoVG &vg, const Box &wave, const std::vector<LiveView::Peak> &peaks, float x0, float x1)
{
    // An empty stretch arrives as x1 == x0, since the caller clamps both ends into the wave's box.
    if (peaks.empty() || x1 <= x0) return;
    const int columns = std::max(1, static_cast<int>(x1 - x0));
    const float mid = wave.y + wave.h / 2, half = wave.h / 2;
    std::vector<float> low(columns), high(columns);
    for (int c = 0; c < columns; ++c) {
        // Column c covers the peaks from a up to b. With 100 peaks on 400 columns, column 1 gets a
        // = 0 and b = 0, so b is raised to 1: a column reads at least one peak, and neighbours
        // share it.
        const size_t a = static_cast<size_t>(static_cast<double>(c) * peaks.size() / columns);
        size_t b = static_cast<size_t>(static_cast<double>(c + 1) * peaks.size() / columns);
        if (b <= a) b = a + 1;
        float lo = peaks[a].low, hi = peaks[a].high;
        for (size_t k = a; k < b && k < peaks.size(); ++k) lo = std::min(lo, peaks[k].low), hi = std::max(hi, peaks[k].high);
        // A peak that is not finite would spoil the whole outline, so its column falls back to the
        // middle line; the rest is held to full scale.
        low[c] = std::isfinite(lo) ? std::max(-1.0f, std::min(1.0f, lo)) : 0;
        high[c] = std::isfinite(hi) ? std::max(-1.0f, std::min(1.0f, hi)) : 0;
    }
    const float step = (x1 - x0) / columns;
    vg.beginPath();
    vg.moveTo(x0, mid - high[0] * half);
    // Out along the highs and back along the lows. The 0.004 keeps the outline from having no
    // thickness, so silence still shows as a thin line.
    for (int c = 0; c < columns; ++c) vg.lineTo(x0 + (c + 0.5f) * step, mid - std::max(high[c], low[c] + 0.004f) * half);
    for (int c = columns - 1; c >= 0; --c) vg.lineTo(x0 + (c + 0.5f) * step, mid - low[c] * half);
    vg.closePath();
    vg.fillColor(kWave);
    vg.fill();
}

void label(DGL::NanoVG &vg, float x, float y, const char *text, const Color &color, int align)
{
    vg.fillColor(color);
    vg.textAlign(align);
    vg.text(x, y, text, nullptr);
}

} // namespace

void drawTake(DGL::NanoVG &vg, const Box &box, const LiveView::Frame &frame, const std::vector<LiveView::Peak> &peaks,
              float firstPeakAt)
{
    panel(vg, box);
    // Of the 52 units taken off the height, 24 lie above for the caption and 28 below for the
    // strip of slice starts and the bottom text.
    const Box wave = {box.x + 8, box.y + 24, box.w - 16, box.h - 52};
    const Box strip = {wave.x, wave.y + wave.h + 4, wave.w, 14};
    vg.fontSize(13);
    // Also keeps a take length of 0 from reaching the division in xOf() below.
    if (frame.serial == 0 || frame.takeLength <= 0) {
        label(vg, box.x + box.w / 2, box.y + box.h / 2, "waiting for audio", kDim, DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_MIDDLE);
        return;
    }
    const double take = frame.takeLength;
    // Samples to x: in a take of 48000, position 12000 lies a quarter of the way along. Positions
    // outside the take stick to its edges, so nothing is drawn beyond the box.
    const auto xOf = [&](double position) {
        return wave.x + static_cast<float>(wave.w * std::max(0.0, std::min(1.0, position / take)));
    };
    // the slice that repeats, its crossfade at its start
    const float sliceEnd = xOf(frame.sliceLength);
    vg.beginPath();
    vg.rect(wave.x, wave.y, sliceEnd - wave.x, wave.h);
    vg.fillColor(kSlice);
    vg.fill();
    vg.beginPath();
    vg.moveTo(wave.x, wave.y + wave.h);
    // The wedge rises from the bottom at the slice's start to full height where the crossfade
    // ends.
    vg.lineTo(xOf(frame.crossfadeLength), wave.y);
    vg.lineTo(xOf(frame.crossfadeLength), wave.y + wave.h);
    vg.closePath();
    vg.fillColor(kFade);
    vg.fill();
    verticalLine(vg, sliceEnd, wave.y, wave.y + wave.h, kSliceEdge, 1.5f);
    vg.beginPath();
    vg.moveTo(wave.x, wave.y + wave.h / 2);
    vg.lineTo(wave.x + wave.w, wave.y + wave.h / 2);
    vg.strokeColor(kGrid);
    vg.strokeWidth(1);
    vg.stroke();
    // The peaks begin at firstPeakAt, not always at the take's start, and end at the write
    // position, so the outline grows with the recording.
    drawPeaks(vg, wave, peaks, xOf(firstPeakAt), xOf(frame.writeIndex));
    verticalLine(vg, xOf(frame.writeIndex), wave.y, wave.y + wave.h, kWrite, 2);
    verticalLine(vg, xOf(frame.readIndex), wave.y, wave.y + wave.h, kPlay, 2);
    // the slice starts of this take, each with its crossfade
    for (int32_t k = 0; k < frame.markCount; ++k) {
        const float x = xOf(frame.marks[k]);
        vg.beginPath();
        vg.moveTo(x, strip.y + strip.h);
        vg.lineTo(xOf(frame.marks[k] + static_cast<double>(frame.crossfadeLength)), strip.y);
        vg.lineTo(x, strip.y);
        vg.closePath();
        vg.fillColor(kFade);
        vg.fill();
        verticalLine(vg, x, strip.y, strip.y + strip.h, kSliceEdge, 1);
    }
    char text[160];
    // Milliseconds per sample: at 48000, a take of 96000 samples reads 2000.0 ms.
    const double ms = 1000.0 / frame.sampleRate;
    std::snprintf(text, sizeof text, "Take %.1f ms   slice %.1f ms (take / %.2f)   crossfade %.2f ms",
                  take * ms, frame.sliceLength * ms, static_cast<double>(frame.divisor), frame.crossfadeLength * ms);
    label(vg, box.x + 8, box.y + 16, text, kText, DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_BASELINE);
    std::snprintf(text, sizeof text, "recorded %.1f ms   playing %.1f ms", frame.writeIndex * ms, frame.readIndex * ms);
    label(vg, box.x + box.w - 8, box.y + box.h - 6, text, kDim, DGL::NanoVG::ALIGN_RIGHT | DGL::NanoVG::ALIGN_BASELINE);
    label(vg, box.x + 8, box.y + box.h - 6, "slices", kDim, DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_BASELINE);
}

namespace {

// The LFO's own tables; its random levels are drawn as an example of their
// steps, which no one can foresee.
float shapeValue(int32_t shape, float phase)
{
    static const float steps[] = {0.35f, 0.8f, 0.15f, 0.6f, 0.95f, 0.3f};
    const int n = sizeof steps / sizeof steps[0];
    const float at = phase * n;
    const int k = static_cast<int>(at) % n;
    if (shape == LFO::shapeRandom) return steps[k];
    if (shape == LFO::shapeRandomInterpolating) return steps[k] + (steps[(k + 1) % n] - steps[k]) * (at - static_cast<int>(at));
    const int point = static_cast<int>(phase * LFO::tableSize);
    // A point outside the table reads its first value instead of memory beyond it.
    return LFO::waveTable(shape)[point >= 0 && point < LFO::tableSize ? point : 0];
}

} // namespace

void drawLfo(DGL::NanoVG &vg, const Box &box, const char *title, const char *shapeName, const LiveView::Lfo &lfo,
             bool known)
{
    panel(vg, box);
    vg.fontSize(13);
    label(vg, box.x + 8, box.y + 16, title, kText, DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_BASELINE);
    if (!known) return;
    const Box plot = {box.x + 8, box.y + 24, box.w - 16, box.h - 46};
    // A shape number outside the known ones is drawn as shape 0, since it goes on to choose a
    // table.
    const int32_t shape = lfo.shape >= 0 && lfo.shape <= LFO::shapeRandomInterpolating ? lfo.shape : 0;
    vg.beginPath();
    const int points = 128;
    for (int k = 0; k <= points; ++k) {
        const float phase = static_cast<float>(k) / points;
        // The right edge is read just before the cycle ends: at phase 1 the index would wrap and
        // the curve would jump to its first level.
        const float y = plot.y + plot.h * (1 - shapeValue(shape, phase < 1 ? phase : 0.999f));
        if (k == 0) vg.moveTo(plot.x, y);
        else vg.lineTo(plot.x + plot.w * phase, y);
    }
    vg.strokeColor(kDim);
    vg.strokeWidth(1.5f);
    vg.stroke();
    // Phase and value are limited so that the marker stays inside the plot; a reading that is not
    // finite counts as 0.
    const float phase = std::isfinite(lfo.phase) ? std::max(0.0f, std::min(1.0f, lfo.phase)) : 0;
    const float value = std::isfinite(lfo.value) ? std::max(0.0f, std::min(1.0f, lfo.value)) : 0;
    verticalLine(vg, plot.x + plot.w * phase, plot.y, plot.y + plot.h, kGrid, 1);
    vg.beginPath();
    vg.circle(plot.x + plot.w * phase, plot.y + plot.h * (1 - value), 4.5f);
    vg.fillColor(kSliceEdge);
    vg.fill();
    char text[96];
    std::snprintf(text, sizeof text, "%s   depth %.2f   now %.2f", shapeName, static_cast<double>(lfo.depth),
                  static_cast<double>(value));
    label(vg, box.x + 8, box.y + box.h - 6, text, kDim, DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_BASELINE);
}

} // namespace ui
