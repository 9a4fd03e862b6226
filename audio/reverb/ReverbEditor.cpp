// The reverb's editor and its decay plot.
#include "audio/reverb/ReverbEditor.h"

#include <algorithm>
#include <cstdio>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/reverb/ReverbEffect.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/CommonControls.h"

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

namespace {

// Side of a handle's square in pixels. With the margin on both sides a handle can be grabbed
// within 15 by 15 pixels.
constexpr int32_t kHandleSize = 5;
constexpr int32_t kGrabMargin = 5;
constexpr vstgui::CColor kFace{179, 179, 179};
constexpr vstgui::CColor kTop{198, 198, 198};
constexpr vstgui::CColor kSide{104, 104, 104};
constexpr int32_t kPlotBackground = 1001;

// The edit fields in the order of their tags, and their texts.
constexpr const char* kEditNames[7] = {"EditPreDelay", "EditTime",    "EditSize", "EditHiDamp",
                                       "EditLoDamp",   "EditDensity", "EditMix"};
// Indexed like kEditNames, so the two tables must keep the same order.
constexpr const char* kEditFormats[7] = {"%.2f ms", "%.2f %%", "%.2f %%", "%.2f dB",
                                         "%.2f dB", "%.2f %%", "%.2f %%"};

// The pointer's offset to each handle's coordinate while it is dragged.
constexpr int32_t kDragOffset[CDecayPlot::kPositions] = {-11, 0, -17, 0, 8};

} // namespace

CDecayPlot::CDecayPlot(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                       vstgui::CBitmap* background, int32_t style)
    : CCurvePad(size, listener, tag, background, style) {
    enabled_.fill(true);
    // Ranges 2 and 4 count from the positions they hang on, not from the left edge, as
    // effectiveRange shows. The ranges come before the values, so the last loop places all five
    // within them.
    setRange0(0, width / 2);
    setRange1(0, static_cast<int32_t>(0.8 * height));
    setRange2(0, static_cast<int32_t>(0.5 * width));
    setRange3(0, static_cast<int32_t>(0.8 * height));
    setRange4(0, width);
    for (int32_t k = 0; k < kPositions; ++k) setValueOf(k, 0.5f);
}

// Positions 0, 1 and 3 have fixed ranges. Position 2 starts from the pixel of 0 and position 4
// from that of 2: with bounds 60 and 195 and position 2 at pixel 50, position 4 runs from 110 to
// 245. The base pixel must therefore be placed before this is called.
void CDecayPlot::effectiveRange(int32_t position, int32_t* low, int32_t* high) const {
    const int32_t base = position == 2 ? pixels_[0] : position == 4 ? pixels_[2] : 0;
    *low = base + a_[static_cast<size_t>(position)];
    *high = base + b_[static_cast<size_t>(position)];
}

void CDecayPlot::place(int32_t position) {
    int32_t low = 0, high = 0;
    effectiveRange(position, &low, &high);
    const float v = values_[static_cast<size_t>(position)];
    // x positions map 0 to a and 1 to b; y positions 1 to a and 0 to b, so larger values sit higher.
    const CRangeMap map = horizontal(position) ? CRangeMap(0.0f, 1.0f, float(low), float(high), false)
                                               : CRangeMap(0.0f, 1.0f, float(high), float(low), false);
    // Truncated to a whole pixel. The exact value stays in values_, so placing again does not add
    // up rounding errors.
    pixels_[static_cast<size_t>(position)] = static_cast<int32_t>(map.toDisplay(v));
}

// Must follow each change of pixels_, since draw and mouse use the squares as they stand.
void CDecayPlot::placeSquares() {
    // The larger bound is the lower one on the screen, so the three horizontal handles share a row
    // at the bottom of position 1's range.
    const int32_t yb = std::max(a_[1], b_[1]);
    const auto square = [](int32_t x, int32_t y) { return CRect{x, y, x + kHandleSize, y + kHandleSize}; };
    squares_[1] = square(pixels_[0] - 2, pixels_[1] - 2);
    // These shifts pair with kDragOffset. The square starts 9 right of the position and its middle
    // lies 2 further, which the offset of -11 takes back; likewise 15 + 2 against -17 and -10 + 2
    // against 8. Changing one without the other makes a handle jump when grabbed.
    squares_[0] = square(pixels_[0] + 9, yb);
    squares_[2] = square(pixels_[2] + 15, yb);
    squares_[4] = square(pixels_[4] - 10, yb);
    squares_[3] = square(pixels_[2] - 3, pixels_[3] - 2);
}

void CDecayPlot::setRangeOf(int32_t position, int32_t a, int32_t b) {
    if (position < 0 || position >= kPositions) return;
    a_[static_cast<size_t>(position)] = a;
    b_[static_cast<size_t>(position)] = b;
    place(position);
    // Position 2 has to be placed before 4, because the range of 4 is read from its pixel.
    if (position <= 2) place(2);
    place(4);
    placeSquares();
}

void CDecayPlot::setValueOf(int32_t position, float v) {
    if (position < 0 || position >= kPositions) return;
    // Values are held to 0 to 1 here, so callers may pass anything in or out of range.
    values_[static_cast<size_t>(position)] = std::clamp(v, 0.0f, 1.0f);
    place(position);
    // x2 lies on x0 and x4 on x2.
    if (position == 0) place(2);
    // Placed last, after 2 has its new pixel.
    if (position == 0 || position == 2) place(4);
    placeSquares();
    setDirty(true);
    // Any value set counts as not dragged. The mouse loop therefore sets the mark after this call,
    // and a value that comes from the host clears it.
    changed_[static_cast<size_t>(position)] = false;
}

// Paints into an offscreen of the control's size and copies it over in one go, so no half-drawn
// state shows. All coordinates up to the copy are relative to the plot's corner.
void CDecayPlot::draw(vstgui::CDrawContext* context) {
    if (context == nullptr || width <= 0 || height <= 0) return;
    vstgui::COffscreenContext offscreen(getFrame(), width, height, vstgui::kBlackCColor);
    // The source offset picks the part of the skin bitmap that lies beneath the plot.
    if (vstgui::CBitmap* background = padBackground())
        background->draw(&offscreen, CRect{0, 0, width, height}, CPoint{left, top});
    if ((style & 1) != 0) {
        const int32_t x0 = pixels_[0], y1 = pixels_[1], x2 = pixels_[2], y3 = pixels_[3], x4 = pixels_[4];
        const int32_t h = height;
        const auto fill = [&](const vstgui::CColor& colour, std::initializer_list<CPoint> corners) {
            offscreen.setFillColor(colour);
            offscreen.fillPolygon(corners.begin(), static_cast<int32_t>(corners.size()));
        };
        offscreen.setFillColor(kFace);
        // The first block: a front 12 pixels wide from y1 to the bottom, then a top and a side
        // shifted right and up to give it depth.
        offscreen.fillRect(CRect{x0, y1, x0 + 12, h});
        fill(kTop, {{x0 - 1, y1 + 1}, {x0 + 12, y1 - 9}, {x0 + 24, y1 - 9}, {x0 + 11, y1 + 1}});
        fill(kSide, {{x0 + 12, y1 + 1}, {x0 + 24, y1 - 9}, {x0 + 24, h - 12}, {x0 + 12, h}});
        // The second block's front is 36 pixels wide at the top, while its right edge slopes down
        // to x4, so position 4 sets where the slope ends.
        fill(kFace, {{x2, y3}, {x2 + 36, y3}, {x4, h}, {x2, h}});
        fill(kTop, {{x2 - 2, y3}, {x2 + 12, y3 - 9}, {x2 + 48, y3 - 9}, {x2 + 34, y3}});
        fill(kSide, {{x2 + 35, y3}, {x2 + 48, y3 - 9}, {x4 + 10, h - 11}, {x4 - 1, h}});
        offscreen.setFillColor(vstgui::kWhiteCColor);
        for (int32_t k = 0; k < kPositions; ++k)
            if (enabled_[static_cast<size_t>(k)]) offscreen.fillRect(squares_[static_cast<size_t>(k)]);
    }
    offscreen.copyFrom(context, getViewSize());
    setDirty(false);
}

// Keeps control until the left button is released: each round reads the buttons and pointer, moves
// the grabbed handle, tells the listener, redraws and lets the frame do its idle work.
void CDecayPlot::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t) {
    if (context == nullptr) return;
    int32_t moving = -1;
    CPoint pointer{where.x - left, where.y - top};
    for (;;) {
        const int32_t held = context->getMouseButtons();
        if ((held & vstgui::kLButton) == 0) break;
        // Tested again in each round until a handle is caught, so a press beside a handle that is
        // then dragged onto it still grabs it. Where grab areas overlap the lowest position wins.
        if (moving < 0) {
            for (int32_t k = 0; k < kPositions && moving < 0; ++k) {
                const CRect& s = squares_[static_cast<size_t>(k)];
                const CRect grab{s.left - kGrabMargin, s.top - kGrabMargin, s.right + kGrabMargin,
                                 s.bottom + kGrabMargin};
                if (enabled_[static_cast<size_t>(k)] && grab.pointInside(pointer)) moving = k;
            }
        }
        CPoint now;
        context->getMouseLocation(now);
        pointer = CPoint{now.x - left, now.y - top};
        // A copy to compare with afterwards, so the listener hears only of rounds that changed a
        // value.
        const std::array<float, kPositions> before = values_;
        if (moving >= 0) {
            const bool across = horizontal(moving);
            // Alt holds the horizontal handles still and Control the vertical ones.
            if ((across && (held & vstgui::kAlt) == 0) || (!across && (held & vstgui::kControl) == 0)) {
                int32_t low = 0, high = 0;
                effectiveRange(moving, &low, &high);
                // The offset turns the pointer into the handle's own coordinate. The bounds are
                // sorted first because std::clamp requires the lower one first. In a vertical
                // range of 14 to 160 a pointer at 5 is held at 14, which maps to the value 1.
                const int32_t coordinate = std::clamp((across ? pointer.x : pointer.y) + kDragOffset[moving],
                                                      std::min(low, high), std::max(low, high));
                const CRangeMap map = across ? CRangeMap(0.0f, 1.0f, float(low), float(high), false)
                                             : CRangeMap(0.0f, 1.0f, float(high), float(low), false);
                setValueOf(moving, std::clamp(map.fromDisplay(static_cast<float>(coordinate)), 0.0f, 1.0f));
                // Has to come after setValueOf, which clears the mark. valueChanged reads it to
                // learn which parameter to automate.
                changed_[static_cast<size_t>(moving)] = true;
            }
        }
        if (values_ != before) notifyListener(context);
        // Painted here directly, as the loop does not return to the caller while the button is
        // down.
        draw(context);
        if (vstgui::CFrame* frame = getFrame()) frame->doIdleStuff();
    }
}

CReverbEditor::CReverbEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin) {
    m_nVstParameters = kReverbParameters;
    // -1 stands for no tag, and formatValue skips negative tags.
    editTags_.fill(-1);
    win32::InitCommonControls();
}

void CReverbEditor::close() {
    // The frame owns the plot, so the pointer is dropped before the base class closes. The null
    // checks in setParameter and valueChanged then skip the plot.
    decayPlot_ = nullptr;
    CPluginEditor::close();
}

void CReverbEditor::createAllControls() {
    vstgui::CFrame* frame = getFrame();
    if (frame == nullptr) return;
    frame->setKnobMode(vstgui::kLinearMode);
    // A skin without this record gets no plot, and the rest of the editor works without it.
    if (const ControlRecord* r = findControlRecord("ReverbPlot")) {
        plotTag_ = r->tag;
        const int32_t w = r->width, h = r->height;
        // The frame owns the plot from here on.
        decayPlot_ = new CDecayPlot(CRect{r->x, r->y, r->x + w, r->y + h}, this, r->tag,
                                    bitmaps().bitmap(kPlotBackground), 3);
        // Bounds follow the record's size. With a width of 300, position 0 runs from 2 to 30,
        // position 2 lies 30 to 60 beyond it and position 4 lies 60 to 195 beyond position 2.
        decayPlot_->setRange0(2, static_cast<int32_t>(0.1 * w));
        decayPlot_->setRange1(14, static_cast<int32_t>(0.8 * h));
        decayPlot_->setRange2(static_cast<int32_t>(0.1 * w), static_cast<int32_t>(0.2 * w));
        decayPlot_->setRange3(14, static_cast<int32_t>(0.8 * h));
        decayPlot_->setRange4(static_cast<int32_t>(0.2 * w), static_cast<int32_t>(0.65 * w));
        decayPlot_->setValue0(0.0f);
        decayPlot_->setValue1(1.0f);
        decayPlot_->setValue2(0.1f);
        decayPlot_->setValue3(1.0f);
        decayPlot_->setMouseEnabled(true);
        // Handles 1 and 0 drive no parameter, so they are neither drawn nor grabbed, and the first
        // block stays at the values set above.
        decayPlot_->enableHandle1(false);
        decayPlot_->enableHandle0(false);
        frame->addView(decayPlot_);
    }
    // Filled before the base class builds the controls, so a formatValue call during that step
    // already finds the tags.
    for (size_t k = 0; k < editTags_.size(); ++k) editTags_[k] = findControlTag(kEditNames[k]);
    resetTag_ = findControlTag("ButtonGlobalReset");
    CPluginEditor::createAllControls();
    if (decayPlot_ != nullptr && plotTag_ >= 0) setControl(plotTag_, decayPlot_);
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
}

void CReverbEditor::setParameter(int32_t index, float value) {
    if (getFrame() == nullptr || parameterSet() == nullptr) return;
    // The plot takes the same normalised value as the parameter, except that absorption is
    // reversed: 0.25 puts position 4 at 0.75, so less absorption draws a longer slope.
    if (decayPlot_ != nullptr) {
        if (index == kReverbPreDelay) decayPlot_->setValue2(value);
        if (index == kReverbAbsorption) decayPlot_->setValue4(1.0f - value);
        if (index == kReverbMix) decayPlot_->setValue3(value);
    }
    CPluginEditor::setParameter(index, value);
    postUpdate();
}

void CReverbEditor::formatValue(float value, char* text, int32_t tag) {
    // The base text is written first and then replaced for the seven edit fields. text needs room
    // for 256 characters, the limit given to snprintf.
    CPluginEditor::formatValue(value, text, tag);
    for (size_t k = 0; k < editTags_.size(); ++k)
        if (tag >= 0 && tag == editTags_[k])
            std::snprintf(text, 256, kEditFormats[k], static_cast<double>(value));
}

void CReverbEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    CParameterSet* p = parameterSet();
    CPluginEffect* effect = pluginEffect();
    if (control != nullptr && p != nullptr && effect != nullptr) {
        // A reset sets the defaults and returns at once, so the base class does not treat the
        // button as a parameter control.
        if (resetTag_ >= 0 && control->getTag() == resetTag_) {
            automateDefaults(kReverbParameters);
            postUpdate();
            return;
        }
        if (decayPlot_ != nullptr && control == decayPlot_) {
            // Read all three first: each automation echoes back into the plot and clears its mark.
            const bool preDelay = decayPlot_->changed(2), mix = decayPlot_->changed(3),
                       end = decayPlot_->changed(4);
            // The values are read before the first automation for the same reason as the marks:
            // the echo may write to the plot in between.
            const float s2 = decayPlot_->value(2), s3 = decayPlot_->value(3), s4 = decayPlot_->value(4);
            // Only marked positions are sent, so dragging one handle does not write automation for
            // the other two parameters.
            if (preDelay) effect->setParameterAutomated(kReverbPreDelay, s2);
            if (mix) effect->setParameterAutomated(kReverbMix, s3);
            if (end) effect->setParameterAutomated(kReverbAbsorption, 1.0f - s4);
        }
    }
    CPluginEditor::valueChanged(context, control);
}

} // namespace audio
