// The spectrum plot: curve placement, drawing and the pointer readout.
#include "audio/noise-reduction/FrequencyPlot.h"

#include <algorithm>
#include <cstdio>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Cursor.h"
#include "outside/win32/Modules.h"

namespace audio {

namespace {

// The readout's colours: those of a tooltip, framed in black.
constexpr vstgui::CColor kReadoutBackground{255, 255, 225, 0};
constexpr vstgui::CColor kReadoutText{0, 0, 0, 0};
constexpr int32_t kReadoutFont = 6;
// The module's cursor resource shown while the pointer drags the readout.
constexpr uintptr_t kReadoutCursor = 1005;

} // namespace

// A negative curve count is treated as none. The background is also kept here because draw paints
// it itself.
CSpectrumPlot::CSpectrumPlot(const vstgui::CRect& size, vstgui::CControlListener* listener,
                             vstgui::CBitmap* background, int32_t curveCount, int32_t tag)
    : CControl(size, listener, tag, background), curves_(static_cast<size_t>(std::max(curveCount, 0))),
      background_(background) {}

// Sets a curve's scale and drops the points it had. The scale has to be in place before
// setCurveValues, which clamps and places values by it. An index out of range is ignored, and a
// negative point count becomes 0, which draw skips.
void CSpectrumPlot::setCurve(int32_t curve, int32_t pointCount, float minimum, float maximum,
                             const vstgui::CColor& colour) {
    if (curve < 0 || curve >= curveCount()) return;
    PlotCurve& c = curves_[static_cast<size_t>(curve)];
    c.pointCount = std::max(pointCount, 0);
    c.points.assign(static_cast<size_t>(c.pointCount), {});
    c.minimum = minimum;
    c.maximum = maximum;
    c.colour = colour;
}

// Turns values into pixel positions relative to the view. The caller's array is changed: each
// value is clamped in place to the curve's range.
void CSpectrumPlot::setCurveValues(int32_t curve, float* values, int32_t count) {
    if (curve < 0 || curve >= curveCount() || values == nullptr || count < 1) return;
    PlotCurve& c = curves_[static_cast<size_t>(curve)];
    // The storage grows when more values come than there are points, but pointCount stays as
    // setCurve left it and still limits how many points draw connects.
    if (static_cast<size_t>(count) > c.points.size()) c.points.assign(static_cast<size_t>(count), {});
    const auto width = static_cast<float>(getViewSize().width());
    const auto height = static_cast<float>(getViewSize().height());
    const float range = c.maximum - c.minimum;
    // The values are spread evenly from x = 0 to width - 1: five values on a width of 101 land at
    // 0, 25, 50, 75 and 100. A single value goes to x = 0, which avoids dividing by zero.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = std::clamp(values[i], c.minimum, c.maximum);
        const float x =
            count > 1 ? static_cast<float>(i) * (width - 1) / static_cast<float>(count - 1) : 0.0f;
        // Pixel rows grow downwards, so larger values get a smaller y. With a height of 101 and a
        // range of -100 to 0, a value of -50 lands at 51. An empty range puts the curve at the
        // bottom instead of dividing by zero.
        const float y = range > 0 ? height - (height - 1) / range * (values[i] - c.minimum) : height;
        c.points[static_cast<size_t>(i)] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
    setDirty();
}

// Converts a position relative to the view back into frequency and level, using the scale of the
// first curve for the whole plot. Without curves the default readout is returned.
PlotReadout CSpectrumPlot::readout(int32_t x, int32_t y) const {
    PlotReadout r;
    if (curves_.empty()) return r;
    const float width = static_cast<float>(getViewSize().width());
    const float height = static_cast<float>(getViewSize().height());
    const float minimum = curves_[0].minimum, maximum = curves_[0].maximum;
    // The width covers 0 Hz to half the sample rate: at 44100 Hz and a width of 201, x = 100 reads
    // 11025 Hz.
    r.frequency = static_cast<float>(x) / (width - 1) * sampleRate_ * 0.5f;
    r.level = minimum - (maximum - minimum) / (height - 1) * (static_cast<float>(y) - (height - 1)) +
              kPlotLevelOffset;
    // A drag may carry the pointer outside the view, where the computed values leave these limits
    // and the box is hidden.
    r.shown = r.frequency >= 0 && r.frequency <= sampleRate_ / 2 && r.level >= minimum + kPlotLevelOffset &&
              r.level <= kPlotLevelOffset;
    // Keeps the box on the side with more room. It is 50 pixels wide, so on the right half an
    // offset of -60 ends it 10 pixels before the pointer.
    r.dx = static_cast<float>(x) <= (width - 1) / 2 ? 15 : -60;
    r.dy = static_cast<float>(y) <= (height - 1) / 2 ? 10 : -30;
    char text[32];
    std::snprintf(text, sizeof text, "%5.0f Hz", static_cast<double>(r.frequency));
    r.frequencyText = text;
    std::snprintf(text, sizeof text, "%4.1f dB", static_cast<double>(r.level));
    r.levelText = text;
    return r;
}

// Paints the background, then the curves, then the readout, so that the box lies on top. The dirty
// mark is cleared at the end, which lets update skip the view until something changes.
void CSpectrumPlot::draw(vstgui::CDrawContext* context) {
    if (context == nullptr) return;
    const vstgui::CRect& size = getViewSize();
    if (background_ != nullptr) background_->draw(context, size);
    std::vector<vstgui::CPoint> placed;
    for (const PlotCurve& c : curves_) {
        if (c.pointCount < 1) continue;
        placed.assign(c.points.begin(),
                      c.points.begin() +
                          std::min<size_t>(c.points.size(), static_cast<size_t>(c.pointCount)));
        // The stored points are relative to the view, so the offset is added to a copy. Adding it
        // to the curve itself would shift it further with each redraw.
        for (auto& p : placed) p = {p.x + size.left, p.y + size.top};
        context->setFrameColor(c.colour);
        context->polyLine(placed.data(), static_cast<int32_t>(placed.size()));
    }
    if (tracking_) {
        const PlotReadout r = readout(pointer_.x, pointer_.y);
        if (r.shown) {
            const int32_t x = size.left + pointer_.x + r.dx, y = size.top + pointer_.y + r.dy;
            context->setFont(kReadoutFont);
            context->setFillColor(kReadoutBackground);
            context->fillRect({x, y - 2, x + 50, y + 24});
            context->setFrameColor(vstgui::kBlackCColor);
            context->drawRect({x, y - 2, x + 50, y + 24});
            context->setFontColor(kReadoutText);
            context->drawString(r.frequencyText.c_str(), {x - 5, y, x + 45, y + 12});
            context->drawString(r.levelText.c_str(), {x - 5, y + 12, x + 45, y + 24});
        }
    }
    setDirty(false);
}

void CSpectrumPlot::update(vstgui::CDrawContext* context) {
    if (isDirty()) draw(context);
}

// Runs its own loop from the press until the left button is released, and does not return before
// that. The tracking flag is set only for this time, which is what makes draw show the readout.
void CSpectrumPlot::mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons) {
    tracking_ = true;
    const vstgui::CRect& size = getViewSize();
    if (buttons == -1 && context != nullptr) buttons = context->getMouseButtons();
    // Only the press has to fall inside the view. The address of a constant from this code
    // identifies the module whose resources hold the cursor, which need not be the host's
    // executable.
    if (context != nullptr && (buttons & vstgui::kLButton) != 0 && size.pointInside(where)) {
        // The module's cross cursor while the readout follows the pointer, the arrow again after.
        win32::SetCursor(win32::LoadCursorA(
            win32::ModuleOfAddress(reinterpret_cast<const void*>(&kReadoutCursor)), kReadoutCursor));
        pointer_ = {where.x - size.left, where.y - size.top};
        setDirty();
        // Draws at once, because this function keeps control during the drag and does not wait for
        // update.
        draw(context);
        while ((context->getMouseButtons() & vstgui::kLButton) != 0) {
            context->getMouseLocation(where);
            pointer_ = {where.x - size.left, where.y - size.top};
            setDirty();
            draw(context);
        }
        // The arrow is a system cursor, so it is loaded with a null module.
        win32::SetCursor(win32::LoadCursorA(nullptr, win32::kIdcArrow));
    }
    tracking_ = false;
}

} // namespace audio
