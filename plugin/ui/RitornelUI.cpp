// The plugin's window: the live view of the take, its slices and both LFOs
// above, every parameter below, grouped as the effect works. Drawn with
// NanoVG in units of a 960 x 560 window, scaled to the window's size and the
// host's scale factor. Knobs are dragged up and down (Shift: finer),
// scrolled, double-clicked to reset and typed (a right click, or digits
// with the pointer on it, then Enter); menus open a list on a click.
#include "ControlModel.h"
#include "HeldNotes.h"
#include "LiveDrawing.h"
#include "LiveView.h"
#include "PluginFaces.h"

#include "DistrhoUI.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

START_NAMESPACE_DISTRHO

namespace {

using ui::Box;
using ui::Face;
using ui::Section;

const uint kWidth = 960, kHeight = 560;  // fits a 1366 x 768 screen with a host's frame
const uint kMinWidth = 720, kMinHeight = 440;
// The controls' 286 holds a section's 24 for its title, two rows of 124 and the margin of 10, with
// 4 to spare; changing kCellHeight means changing it too.
const float kControlsHeight = 286, kHeaderHeight = 34, kMargin = 10;
const float kCellWidth = 104, kCellHeight = 124, kLegendWidth = 72;
const uint kDoubleClickMs = 350;
const float kDragPixels = 240;  // a knob's full travel, ten times that with Shift

const Color kBackground(27, 29, 34), kSectionColor(33, 36, 43), kTitle(236, 238, 242), kText(200, 204, 212),
    kDim(120, 126, 138), kAccent(240, 180, 70), kTrack(58, 62, 72), kOpen(94, 200, 120), kClosed(200, 90, 80);

// A drawn box and what it stands for: a parameter in cells_, a menu entry in menuCells_. Clicks
// are tested against these, so they follow what was last painted.
struct Cell {
    Box box;
    uint32_t index;
};

} // namespace

// Host values come in through parameterChanged() and live frames through uiIdle(); both only store
// and ask for a repaint. onNanoDisplay() draws from the stored state and, while drawing, records
// the boxes that the mouse handlers search. Edits made in the window end in setValue(), between an
// editParameter() call with true and one with false. At most one menu, one drag and one typed
// entry are open at a time, each held as a parameter index or kNone.
class RitornelUI : public UI {
public:
    RitornelUI()
        : UI(kWidth, kHeight), model_(), values_(), view_(liveViewOf(getPluginInstancePointer())), frame_(),
          peaks_(), firstPeakAt_(0), cells_(), menuCells_(), dragging_(kNone), dragY_(0), dragTravel_(0),
          menu_(kNone), typing_(kNone), typed_(), hover_(kNone), lastClick_(kNone), lastClickTime_(0), unit_(1)
    {
        // The defaults stand until parameterChanged() brings other values.
        for (uint32_t k = 0; k < model_.count(); ++k) values_[k] = model_.parameter(k).ranges.def;
        loadSharedResources();
        const double scale = getScaleFactor();
        // A scale of 1.5 opens the window at 1440 x 840; a scale of 1 or less leaves the size
        // given to the base class.
        if (scale > 1.0) setSize(static_cast<uint>(kWidth * scale), static_cast<uint>(kHeight * scale));
        // The first false leaves the proportions free, the second keeps DPF from scaling the
        // minimum again, as the scale is already in it: 720 x 440 becomes 1080 x 660 at 1.5.
        setGeometryConstraints(static_cast<uint>(kMinWidth * scale), static_cast<uint>(kMinHeight * scale), false, false);
        if (view_) view_->watch(true);
        // readPeaks() takes no more than kReadable peaks, so with this room it need not allocate
        // on later frames.
        peaks_.reserve(LiveView::kReadable);
    }

    ~RitornelUI() override
    {
        if (!view_) return;
        // Only a window whose own claim succeeded gives the reading back.
        if (reading_) view_->releaseReading();
        view_->watch(false);
    }

protected:
    void parameterChanged(uint32_t index, float value) override
    {
        if (index >= model_.count()) return;
        values_[index] = value;
        repaint();
    }

#if DISTRHO_PLUGIN_WANT_PROGRAMS
    // a preset's values arrive one by one through parameterChanged
    void programLoaded(uint32_t) override {}
#endif
    void stateChanged(const char *, const char *) override {}

    void uiIdle() override
    {
        // The claim is tried again at each idle call until it succeeds; until then this window
        // takes no frames and still works as a set of controls.
        if (view_ && !reading_) reading_ = view_->claimReading();
        if (reading_ && view_->latest(frame_)) {
            // Has to follow latest(), because the range of peaks is worked out from the counters
            // in the new frame_.
            readPeaks();
            repaint();
        }
    }

    void onNanoDisplay() override
    {
        // The smaller ratio wins, so the layout fits both ways. At 1440 x 1120 the ratios are 1.5
        // and 2: unit_ is 1.5, w is 960 and h about 747, and the extra height goes to the live
        // view.
        unit_ = std::fmin(getWidth() / static_cast<float>(kWidth), getHeight() / static_cast<float>(kHeight));
        // The mouse handlers divide by unit_ as well, so it must never be left at 0.
        if (!(unit_ > 0)) unit_ = 1;
        const float w = getWidth() / unit_, h = getHeight() / unit_;
        scale(unit_, unit_);
        beginPath();
        rect(0, 0, w, h);
        fillColor(kBackground);
        fill();
        fontFace(NANOVG_DEJAVU_SANS_TTF);
        drawHeader(w);
        // The live view gets what the fixed heights leave: 560 - 34 - 286 - 10 = 230 at the base
        // size. The LFO column is then 307.2 wide, the take 622.8, and the two LFO panels 110 high
        // each.
        const float liveTop = kHeaderHeight, liveHeight = h - kHeaderHeight - kControlsHeight - kMargin;
        const float lfoWidth = std::fmax(240.0f, w * 0.32f);
        const Box take = {kMargin, liveTop, w - lfoWidth - 3 * kMargin, liveHeight};
        ui::drawTake(*this, take, frame_, peaks_, firstPeakAt_);
        const float lfoHeight = (liveHeight - kMargin) / 2;
        const bool known = frame_.serial != 0;
        char divisorShape[64], takeShape[64];
        shapeName("divisor_shape", frame_.divisorLfo, divisorShape, sizeof divisorShape);
        shapeName("take_shape", frame_.takeLfo, takeShape, sizeof takeShape);
        ui::drawLfo(*this, {w - lfoWidth - kMargin, liveTop, lfoWidth, lfoHeight}, "Divisor LFO", divisorShape,
                    frame_.divisorLfo, known);
        ui::drawLfo(*this, {w - lfoWidth - kMargin, liveTop + lfoHeight + kMargin, lfoWidth, lfoHeight}, "Take LFO",
                    takeShape, frame_.takeLfo, known);
        drawControls(w, h - kControlsHeight);
        // Comes last because the open menu lies over everything else.
        drawMenu(w, h);
    }

    bool onMouse(const MouseEvent &ev) override
    {
        const float x = static_cast<float>(ev.pos.getX()) / unit_, y = static_cast<float>(ev.pos.getY()) / unit_;
        if (!ev.press) {
            // Closes the gesture that the press opened. It happens wherever the pointer is by
            // then, so a drag that ends outside its knob still ends for the host.
            if (ev.button == 1 && dragging_ != kNone) {
                editParameter(dragging_, false);
                dragging_ = kNone;
            }
            return false;
        }
        // An open menu takes the press before any control beneath it can.
        if (menu_ != kNone) return chooseFromMenu(x, y);
        const uint32_t index = cellAt(x, y);
        if (index == kNone) return false;
        // A press on another control drops a half-typed number without applying it.
        if (typing_ != kNone && typing_ != index) typing_ = kNone;
        if (ev.button == 3 && model_.face(index) == Face::knob) return startTyping(index, "");
        if (ev.button != 1) return false;
        // The click time is compared for the same control only. After a double click lastClick_ is
        // cleared, so a third quick click starts a new pair instead of resetting again.
        const bool twice = lastClick_ == index && ev.time - lastClickTime_ < kDoubleClickMs;
        lastClick_ = twice ? kNone : index;
        lastClickTime_ = ev.time;
        switch (model_.face(index)) {
        case Face::knob:
            // Returns before a drag begins; change() opens and closes a gesture of its own for the
            // reset.
            if (twice) return reset(index);
            dragging_ = index;
            dragY_ = y;
            dragTravel_ = model_.travelOf(index, values_[index]);
            fine_ = (ev.mod & kModifierShift) != 0;
            // Stays open until the button is released, so the host sees the whole drag as one
            // gesture.
            editParameter(index, true);
            return true;
        case Face::menu:
            menu_ = index;
            repaint();
            return true;
        case Face::toggle:
            change(index, values_[index] > 0.5f ? 0.0f : 1.0f);
            return true;
        case Face::hidden:
            break;
        }
        return false;
    }

    bool onMotion(const MotionEvent &ev) override
    {
        const float x = static_cast<float>(ev.pos.getX()) / unit_, y = static_cast<float>(ev.pos.getY()) / unit_;
        const uint32_t over = cellAt(x, y);
        if (over != hover_) hover_ = over, repaint();  // its name lights up: typing goes there
        if (dragging_ == kNone) return false;
        const bool fine = (ev.mod & kModifierShift) != 0;
        // Without a new starting point the knob would jump: 120 units of drag are worth 0.5 of the
        // travel, but only 0.05 once Shift is down.
        if (fine != fine_) {  // Shift pressed or let go mid-drag: go on from here
            dragTravel_ = model_.travelOf(dragging_, values_[dragging_]);
            dragY_ = y;
            fine_ = fine;
        }
        // y grows downwards, so moving up raises the value: from 300 to 240 adds 60 / 240 = 0.25,
        // or 0.025 with Shift. Distances are in layout units, so a drag feels the same relative to
        // the window at any size.
        const float travel = dragTravel_ + (dragY_ - y) / (fine ? 10 * kDragPixels : kDragPixels);
        // Reckoned from where the drag began, not from the last value, so small moves add up even
        // where valueAt() rounds to whole numbers.
        setValue(dragging_, model_.valueAt(dragging_, travel));
        return true;
    }

    bool onScroll(const ScrollEvent &ev) override
    {
        const uint32_t index = cellAt(static_cast<float>(ev.pos.getX()) / unit_, static_cast<float>(ev.pos.getY()) / unit_);
        if (index == kNone || menu_ != kNone) return false;
        const double notches = ev.delta.getY();
        if (notches == 0) return false;
        if (model_.face(index) == Face::menu) {
            // Scrolling up goes to the entry before, down to the one after. The sum is signed so
            // that a step above the first entry gives -1 and is refused; the list does not wrap
            // round.
            const int entry = static_cast<int>(model_.entryOf(index, values_[index])) + (notches > 0 ? -1 : 1);
            if (entry >= 0 && entry < static_cast<int>(model_.entries(index))) change(index, model_.entryValue(index, entry));
            return true;
        }
        if (model_.face(index) != Face::knob) return false;
        // One notch moves 2 percent of the travel, 0.2 percent with Shift.
        const float step = (ev.mod & kModifierShift) ? 0.002f : 0.02f;
        const float travel = model_.travelOf(index, values_[index]) + static_cast<float>(notches) * step;
        change(index, model_.valueAt(index, travel));
        return true;
    }

    bool onKeyboard(const KeyboardEvent &ev) override
    {
        if (!ev.press) return false;
        // With nothing being typed, only a digit, point or minus over a knob is used, and it
        // becomes the first character; other keys are returned as not handled.
        if (typing_ == kNone) {
            const bool number = (ev.key >= '0' && ev.key <= '9') || ev.key == '.' || ev.key == '-';
            if (!number || hover_ == kNone || model_.face(hover_) != Face::knob) return false;
            const char first[2] = {static_cast<char>(ev.key), '\0'};
            return startTyping(hover_, first);
        }
        const size_t length = std::strlen(typed_);
        if (ev.key == '\r' || ev.key == '\n') {
            char *end = nullptr;
            const double value = std::strtod(typed_, &end);
            // Text that does not start with a number, such as a lone minus, leaves the value
            // alone, and so does one too large for a double, like 1e999. The rest is held to the
            // range: 5000 with a maximum of 2000 sets 2000.
            if (end != typed_ && std::isfinite(value)) change(typing_, model_.bounded(typing_, static_cast<float>(value)));
            typing_ = kNone;
        } else if (ev.key == kKeyEscape) {
            typing_ = kNone;
        } else if (ev.key == kKeyBackspace) {
            if (length > 0) typed_[length - 1] = '\0';
        } else if (((ev.key >= '0' && ev.key <= '9') || ev.key == '.' || ev.key == '-' || ev.key == 'e') &&
                   length + 1 < sizeof typed_) {
            // The length test above leaves room for the terminator, so typed_ holds 23 characters
            // at most and further ones are not taken.
            typed_[length] = static_cast<char>(ev.key);
            typed_[length + 1] = '\0';
        } else {
            return false;
        }
        repaint();
        return true;
    }

private:
    // Marks no parameter in the index fields below; it lies far above count(), so no real index
    // can equal it.
    static const uint32_t kNone = 0xffffffffu;

    // The ticks of the take so far, from where the window began to watch.
    void readPeaks()
    {
        peaks_.clear();
        const LiveView::Frame &f = frame_;
        if (f.tickLength == 0 || f.writeIndex <= 0) return;
        // Ticks are counted over all samples played, the take from its own start. With 100000
        // played, 10000 written and ticks of 256, the take starts at 90000; its first whole tick
        // is 352, rounded up, and the last finished one is 389, as end is exclusive. That makes 38
        // peaks.
        const int64_t takeStart = static_cast<int64_t>(f.played) - f.writeIndex;
        const int64_t first = takeStart <= 0 ? 0 : (takeStart + f.tickLength - 1) / f.tickLength;
        const int64_t end = static_cast<int64_t>(f.played / f.tickLength);
        if (end <= first || end - first > LiveView::kReadable) return;
        peaks_.resize(static_cast<size_t>(end - first));
        // The peaks are filled in place, so when the view cannot supply them the vector is emptied
        // rather than drawn half read.
        if (!view_->peaks(f, static_cast<uint32_t>(first), static_cast<uint32_t>(end - first), peaks_.data())) {
            peaks_.clear();
            return;
        }
        // In the example above, 352 * 256 - 90000 = 112 samples into the take. A negative
        // takeStart gives first = 0 and places that tick -takeStart samples in.
        firstPeakAt_ = static_cast<float>(first * f.tickLength - takeStart);
    }

    void drawHeader(float w)
    {
        fontSize(17);
        fillColor(kTitle);
        textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
        text(kMargin, kHeaderHeight / 2, DISTRHO_PLUGIN_NAME, nullptr);
        char line[96];
        const uint32_t inUse = model_.indexOf("tempo_in_use");
        // Before the first frame the tempo comes from the plugin's output parameter, if there is
        // one by that symbol.
        const float tempo = frame_.serial ? frame_.tempo : inUse < model_.count() ? values_[inUse] : 0;
        std::snprintf(line, sizeof line, "Tempo in use %.1f bpm", static_cast<double>(tempo));
        fontSize(14);
        fillColor(kText);
        textAlign(ALIGN_RIGHT | ALIGN_MIDDLE);
        const float gateX = w - kMargin - 110;
        text(gateX - 16, kHeaderHeight / 2, line, nullptr);
        const bool open = frame_.serial == 0 || frame_.gateOpen;
        beginPath();
        circle(gateX + 8, kHeaderHeight / 2, 6);
        fillColor(open ? kOpen : kClosed);
        fill();
        fillColor(kText);
        textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
        text(gateX + 20, kHeaderHeight / 2, open ? "Gate open" : "Gate closed", nullptr);
    }

    // The sections side by side, each a grid of two rows; cells shrink when
    // the window is narrow.
    void drawControls(float w, float top)
    {
        cells_.clear();
        // Sections appear in the order of the enum, and the controls within one in the order of
        // the parameters.
        std::vector<uint32_t> members[static_cast<size_t>(Section::count)];
        for (uint32_t k = 0; k < model_.count(); ++k)
            if (model_.face(k) != Face::hidden) members[static_cast<size_t>(model_.section(k))].push_back(k);
        int columns = 0;
        // Two controls to a column, rounded up: five take three columns.
        for (const std::vector<uint32_t> &m : members) columns += static_cast<int>((m.size() + 1) / 2);
        int sections = 0;
        for (const std::vector<uint32_t> &m : members) sections += m.empty() ? 0 : 1;
        // Also guards the division by columns below.
        if (columns == 0) return;
        const bool legend = !members[static_cast<size_t>(Section::gate)].empty();
        const float gap = 6, legendWidth = legend ? kLegendWidth : 0;
        // What margins, legend, gaps and the 8 units of padding per section leave is shared out
        // evenly. With w = 960, six sections, eight columns and the legend: (960 - 20 - 72 - 30 -
        // 48) / 8 = 98.75. The cap of 145.6 stops few controls from growing too wide.
        const float cellWidth =
            std::fmin(kCellWidth * 1.4f, (w - 2 * kMargin - legendWidth - (sections - 1) * gap - sections * 8) / columns);
        float x = kMargin;
        for (size_t s = 0; s < static_cast<size_t>(Section::count); ++s) {
            const std::vector<uint32_t> &m = members[s];
            if (m.empty()) continue;
            const int cols = static_cast<int>((m.size() + 1) / 2);
            const float extra = static_cast<Section>(s) == Section::gate ? legendWidth : 0;
            const Box box = {x, top, cols * cellWidth + extra + 8, kControlsHeight - kMargin};
            beginPath();
            roundedRect(box.x, box.y, box.w, box.h, 4);
            fillColor(kSectionColor);
            fill();
            fontSize(13);
            fillColor(kAccent);
            textAlign(ALIGN_LEFT | ALIGN_BASELINE);
            text(box.x + 8, box.y + 17, ui::sectionName(static_cast<Section>(s)), nullptr);
            for (size_t k = 0; k < m.size(); ++k) {
                // Fills down, then across: the third control (k = 2) is at the top of the second
                // column.
                const Box cell = {box.x + 4 + (k / 2) * cellWidth, box.y + 24 + (k % 2) * kCellHeight, cellWidth, kCellHeight};
                // Recorded here for cellAt(), which can only find controls that have been drawn.
                cells_.push_back({cell, m[k]});
                drawCell(cell, m[k]);
            }
            if (extra > 0) drawKeyLegend({box.x + 4 + cols * cellWidth, box.y + 24, extra, 2 * kCellHeight});
            x += box.w + gap;
        }
    }

    // The keys that choose the slice in MIDI mode, from the mapping the
    // plugin plays; dim in the other modes.
    void drawKeyLegend(const Box &box)
    {
        // The value is a float, so it is rounded before it is compared with the mode's number.
        const bool byMidi = std::lround(values_[params::kGateMode]) == params::kByMidi;
        fontSize(12.5f);
        fillColor(kText);
        textAlign(ALIGN_LEFT | ALIGN_TOP);
        text(box.x + 4, box.y + 2, "MIDI keys", nullptr);
        fontSize(12);
        fillColor(byMidi ? kTitle : kDim);
        const float rowHeight = 16, top = box.y + 24;
        for (int key = notemap::kSetKey; key <= notemap::kLastKey; ++key) {
            const float y = top + (key - notemap::kSetKey) * rowHeight;
            char name[16], slice[16];
            keyName(key, name, sizeof name);
            sliceOfKey(key, slice, sizeof slice);
            textAlign(ALIGN_LEFT | ALIGN_TOP);
            text(box.x + 4, y, name, nullptr);
            textAlign(ALIGN_RIGHT | ALIGN_TOP);
            text(box.x + box.w - 4, y, slice, nullptr);
        }
#if !defined(DISTRHO_PLUGIN_TARGET_CLAP)
        // only the CLAP plugins take MIDI in; elsewhere MIDI mode stays dry
        fontSize(11.5f);
        fillColor(byMidi ? kAccent : kDim);
        textAlign(ALIGN_LEFT | ALIGN_TOP);
        textBox(box.x + 4, top + (notemap::kLastKey - notemap::kSetKey + 1) * rowHeight + 8, box.w - 8,
                "MIDI: CLAP only", nullptr);
#endif
    }

    // C3 is MIDI note 60; the mapping's first key stands for those below it
    // too (an arrow down, in UTF-8), its last for those above (an arrow up).
    static void keyName(int key, char *text, size_t size)
    {
        static const char *const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        const char *range = key == notemap::kSetKey ? " \xe2\x86\x93" : key == notemap::kLastKey ? " \xe2\x86\x91" : "";
        // Note 60 gives names[0] and 60 / 12 - 2 = 3, hence C3; 61 gives C#3.
        std::snprintf(text, size, "%s%d%s", names[key % 12], key / 12 - 2, range);
    }

    // The set divisor at the first key, a fraction of the take above it.
    static void sliceOfKey(int key, char *text, size_t size)
    {
        if (key <= notemap::kSetKey) std::snprintf(text, size, "%s", "as set");
        else std::snprintf(text, size, "1/%.0f", std::floor(static_cast<double>(notemap::divisorFor(key, 1))));
    }

    void drawCell(const Box &cell, uint32_t index)
    {
        const Parameter &p = model_.parameter(index);
        const float cx = cell.x + cell.w / 2;
        fontSize(12.5f);
        fillColor(hover_ == index ? kTitle : kText);
        textAlign(ALIGN_CENTER | ALIGN_TOP);
        textBox(cell.x + 2, cell.y + 2, cell.w - 4, p.name.buffer(), nullptr);
        char value[96];
        // Formatted before the switch because a menu draws the text inside its own box; the other
        // faces print it below, where a number being typed takes its place.
        model_.format(index, values_[index], value, sizeof value);
        switch (model_.face(index)) {
        case Face::knob: drawKnob(cx, cell.y + 58, model_.travelOf(index, values_[index])); break;
        case Face::menu: drawMenuBox(cell, value); break;
        case Face::toggle: drawToggle(cx, cell.y + 58, values_[index] > 0.5f); break;
        case Face::hidden: return;
        }
        fontSize(13);
        if (typing_ == index) {
            std::snprintf(value, sizeof value, "%s|", typed_);
            fillColor(kAccent);
        } else {
            fillColor(kTitle);
        }
        textAlign(ALIGN_CENTER | ALIGN_TOP);
        if (model_.face(index) != Face::menu) text(cx, cell.y + 86, value, nullptr);
        char second[96];
        if (musicalValue(index, second, sizeof second)) {
            fontSize(11.5f);
            fillColor(kDim);
            textBox(cell.x + 2, cell.y + 102, cell.w - 4, second, nullptr);
        }
    }

    void drawKnob(float cx, float cy, float travel)
    {
        // Angles run clockwise from the right, as y grows downwards: the track starts at the lower
        // left and covers three quarters of a turn. Travel 0.5 gives 1.5 pi, which points straight
        // up.
        const float r = 20, start = 0.75f * M_PI, sweep = 1.5f * M_PI;
        beginPath();
        arc(cx, cy, r, start, start + sweep, CW);
        strokeColor(kTrack);
        strokeWidth(5);
        stroke();
        beginPath();
        arc(cx, cy, r, start, start + sweep * travel, CW);
        strokeColor(kAccent);
        stroke();
        const float a = start + sweep * travel;
        beginPath();
        moveTo(cx, cy);
        lineTo(cx + std::cos(a) * (r - 3), cy + std::sin(a) * (r - 3));
        strokeColor(kTitle);
        strokeWidth(2.5f);
        stroke();
    }

    void drawMenuBox(const Box &cell, const char *value)
    {
        const Box b = {cell.x + 4, cell.y + 44, cell.w - 8, 28};
        beginPath();
        roundedRect(b.x, b.y, b.w, b.h, 3);
        fillColor(kTrack);
        fill();
        drawMenuLabel(b, value);
        beginPath();  // the menu's arrow
        moveTo(b.x + b.w - 12, b.y + 11);
        lineTo(b.x + b.w - 4, b.y + 11);
        lineTo(b.x + b.w - 8, b.y + 17);
        closePath();
        fillColor(kAccent);
        fill();
    }

    // A long label ("3 cycles / 4 beats") in a smaller size, down to 10,
    // and on two lines where that is still too wide for the box.
    void drawMenuLabel(const Box &b, const char *value)
    {
        const float room = b.w - 20, largest = 12.5f, smallest = 10;
        fontSize(largest);
        Rectangle<float> bounds;
        // Measured at the largest size, which must be set first, as fitting scales from it. With a
        // room of 76, a label 90 wide gets 12.5 * 76 / 90 = 10.6 and stays on one line; one 120
        // wide would need 7.9 and is broken at size 10.
        const float width = textBounds(0, 0, value, nullptr, bounds);
        const float fitting = width > room ? largest * room / width : largest;
        fillColor(kTitle);
        save();
        // Cuts the label off 2 units before the arrow begins; restore() lifts the clipping again.
        scissor(b.x, b.y, b.w - 14, b.h);
        if (fitting >= smallest) {
            fontSize(fitting);
            textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
            text(b.x + 6, b.y + b.h / 2, value, nullptr);
        } else {
            fontSize(smallest);
            textLineHeight(1.05f);
            textAlign(ALIGN_LEFT | ALIGN_TOP);
            float lines[4];
            textBoxBounds(0, 0, room, value, nullptr, lines);
            // lines holds left, top, right and bottom, so the difference is the text's height,
            // used to centre the block in the box.
            textBox(b.x + 6, b.y + (b.h - (lines[3] - lines[1])) / 2, room, value, nullptr);
            textLineHeight(1);
        }
        restore();
    }

    void drawToggle(float cx, float cy, bool on)
    {
        beginPath();
        roundedRect(cx - 20, cy - 10, 40, 20, 10);
        fillColor(on ? kAccent : kTrack);
        fill();
        beginPath();
        circle(on ? cx + 10 : cx - 10, cy, 7);
        fillColor(kTitle);
        fill();
    }

    // The open menu's entries in columns of up to twelve, over the controls.
    void drawMenu(float w, float h)
    {
        // Emptied even when no menu is open, so no boxes of a closed one remain.
        menuCells_.clear();
        if (menu_ == kNone) return;
        const uint32_t n = model_.entries(menu_);
        // rows cannot be 0: menu_ is set only for a control whose face is menu, and that needs at
        // least one entry. Thirty entries make 12 rows and (30 + 11) / 12 = 3 columns.
        const uint32_t rows = n < 12 ? n : 12, cols = (n + rows - 1) / rows;
        const float itemW = 180, itemH = 20;
        const Box list = {std::fmax(kMargin, (w - cols * itemW) / 2), std::fmax(kMargin, (h - rows * itemH) / 2) ,
                          cols * itemW + 8, rows * itemH + 30};
        beginPath();
        rect(0, 0, w, h);
        fillColor(Color(0, 0, 0, 0.45f));
        fill();
        beginPath();
        roundedRect(list.x, list.y, list.w, list.h, 5);
        fillColor(kSectionColor);
        fill();
        fontSize(13);
        fillColor(kAccent);
        textAlign(ALIGN_LEFT | ALIGN_BASELINE);
        text(list.x + 8, list.y + 18, model_.parameter(menu_).name.buffer(), nullptr);
        const uint32_t current = model_.entryOf(menu_, values_[menu_]);
        for (uint32_t e = 0; e < n; ++e) {
            // Entries run down a column first: entry 13 is the second in the second column.
            const Box item = {list.x + 4 + (e / rows) * itemW, list.y + 26 + (e % rows) * itemH, itemW, itemH};
            menuCells_.push_back({item, e});
            if (e == current) {
                beginPath();
                rect(item.x, item.y, item.w - 4, item.h);
                fillColor(kTrack);
                fill();
            }
            fillColor(e == current ? kAccent : kText);
            textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
            text(item.x + 6, item.y + itemH / 2, model_.entryLabel(menu_, e), nullptr);
        }
    }

    // A press on an entry sets its value, a press anywhere else just closes the menu. Either way
    // it counts as handled, so the control underneath does not react.
    bool chooseFromMenu(float x, float y)
    {
        for (const Cell &c : menuCells_)
            if (c.box.contains(x, y)) change(menu_, model_.entryValue(menu_, c.index));
        menu_ = kNone;
        repaint();
        return true;
    }

    // The shape an LFO plays, as its menu names it.
    void shapeName(const char *symbol, const LiveView::Lfo &lfo, char *text, size_t size) const
    {
        // If no parameter has this symbol, the name is left empty and the LFO is drawn without
        // one.
        const uint32_t index = model_.indexOf(symbol);
        if (index < model_.count()) model_.format(index, static_cast<float>(lfo.shape), text, size);
        else std::snprintf(text, size, "%s", "");
    }

    // A second line in a musician's terms, where the live view gives one.
    bool musicalValue(uint32_t index, char *text, size_t size) const
    {
        const char *symbol = model_.parameter(index).symbol.buffer();
        if (frame_.serial == 0 || !(frame_.sampleRate > 0)) return false;
        // 96000 samples at 48000 make 2000 ms. A divisor of 4 then reads as slices of 500.0 ms,
        // and a tempo of 120 as 2000 * 120 / 60000 = 4.00 beats.
        const double takeMs = frame_.takeLength * 1000.0 / frame_.sampleRate;
        if (std::strcmp(symbol, "divisor") == 0 && values_[index] > 0) {
            std::snprintf(text, size, "slices of %.1f ms", takeMs / values_[index]);
            return true;
        }
        if (std::strcmp(symbol, "take") == 0 && frame_.tempo > 0) {
            std::snprintf(text, size, "now %.2f beats", takeMs * frame_.tempo / 60000.0);
            return true;
        }
        return false;
    }

    // Gives kNone in the gaps between controls, and for all points until the first drawing has
    // filled cells_.
    uint32_t cellAt(float x, float y) const
    {
        for (const Cell &c : cells_)
            if (c.box.contains(x, y)) return c.index;
        return kNone;
    }

    bool startTyping(uint32_t index, const char *first)
    {
        typing_ = index;
        std::snprintf(typed_, sizeof typed_, "%s", first);
        repaint();
        return true;
    }

    bool reset(uint32_t index)
    {
        change(index, model_.parameter(index).ranges.def);
        return true;
    }

    // One change from the window, as one gesture for the host.
    void change(uint32_t index, float value)
    {
        editParameter(index, true);
        setValue(index, value);
        editParameter(index, false);
    }

    // Expects the caller to have opened a gesture, as change() and the press that starts a drag
    // do. An unchanged value is not sent, so a drag resting at the end of a range does not flood
    // the host.
    void setValue(uint32_t index, float value)
    {
        if (value == values_[index]) return;
        // Stored at once, so the window shows the edit without waiting for the host to report it
        // back.
        values_[index] = value;
        setParameterValue(index, value);
        repaint();
    }

    ui::ControlModel model_;
    float values_[params::kCount];
    // Borrowed from the plugin instance and never deleted here; it can be null, hence the tests
    // before each use.
    LiveView *view_;
    bool reading_ = false;  // this window takes the frames
    LiveView::Frame frame_;
    std::vector<LiveView::Peak> peaks_;
    float firstPeakAt_;  // the take's sample the first peak starts at
    std::vector<Cell> cells_, menuCells_;
    uint32_t dragging_;
    // The height and travel a drag is measured from; both are set on the press and again when
    // Shift changes.
    float dragY_, dragTravel_;
    bool fine_ = false;
    uint32_t menu_, typing_;
    char typed_[24];
    uint32_t hover_, lastClick_;
    uint lastClickTime_;
    float unit_;  // window pixels per unit of the layout

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RitornelUI)
};

UI *createUI() { return new RitornelUI(); }

END_NAMESPACE_DISTRHO
