// The log knobs.
#include "audio/framework/LogKnob.h"

#include <cmath>

#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/Monitors.h"

namespace audio {

using vstgui::CPoint;

// A base of 1 has a logarithm of 0, which computeFactors() would divide by, so such bases are
// replaced before it runs.
CLogKnob::CLogKnob(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                   vstgui::CBitmap* background, vstgui::CBitmap* handle, const CPoint& offset, float base)
    : CKnob(size, listener, tag, background, handle, offset), base_(base > 1 ? base : 2) {
    computeFactors();
}

// Must run after each change of base, min or max, since both conversions use only these cached
// factors. With base 10 and range 0 to 1, baseToMin_ is 1, the spread 9, k_ 1/9 and inverseK_ 9,
// so position 0.5 reads as (3.162 - 1) / 9 = 0.24.
void CLogKnob::computeFactors() {
    inverseLogBase_ = 1.0f / std::log10(base_);
    baseToMin_ = std::pow(base_, getMin());
    const float spread = std::pow(base_, getMax()) - baseToMin_;
    // An empty range maps everything onto min.
    k_ = spread != 0 ? (getMax() - getMin()) / spread : 0;
    inverseK_ = k_ != 0 ? 1.0f / k_ : 0;
}

// Serves values and positions alike, because both run over the same [min, max].
float CLogKnob::clampToRange(float value) const {
    if (!(value >= getMin())) return getMin(); // NaN too
    if (value > getMax()) return getMax();
    return value;
}

// Inverse of toValue(). The clamp keeps the logarithm's argument at or above base^min, hence
// positive. With base 10 and range 0 to 1, 0.24 gives log10(0.24 * 9 + 1) = 0.5.
float CLogKnob::toPosition(float value) const {
    value = clampToRange(value);
    if (k_ == 0) return getMin();
    return std::log10((value - getMin()) * inverseK_ + baseToMin_) * inverseLogBase_;
}

float CLogKnob::toValue(float position) const {
    return (std::pow(base_, position) - baseToMin_) * k_ + getMin();
}

// The base class stores the position, so code in this class that already holds a position must
// call CKnob::setValue() directly, or it would be converted twice.
void CLogKnob::setValue(float value) {
    CKnob::setValue(toPosition(value));
}

float CLogKnob::getValue() const {
    return toValue(CKnob::getValue());
}

void CLogKnob::setOldValue(float value) {
    CKnob::setOldValue(toPosition(value));
}

float CLogKnob::getOldValue() const {
    return toValue(CKnob::getOldValue());
}

void CLogKnob::setDefaultValue(float value) {
    CKnob::setDefaultValue(toPosition(value));
}

float CLogKnob::getDefaultValue() const {
    return toValue(CKnob::getDefaultValue());
}

// The base class takes the new end first, because computeFactors() reads it back through getMin()
// and getMax(). As the position stays, the value seen can change: with base 10 at position 0.5,
// raising max from 1 to 2 turns 0.24 into about 0.044.
void CLogKnob::setMin(float value) {
    CKnob::setMin(value);
    computeFactors();
}

void CLogKnob::setMax(float value) {
    CKnob::setMax(value);
    computeFactors();
}

void CLogKnob::setBase(float base) {
    // Both are read while the old factors still hold; afterwards the stored positions would
    // convert to other values. Going from base 10 to 2 over 0 to 1, value 0.24 moves from position
    // 0.5 to log2(1.24) = 0.31.
    const float value = getValue();
    const float defaultValue = getDefaultValue();
    base_ = base > 1 ? base : 2;
    computeFactors();
    setValue(value);
    setDefaultValue(defaultValue);
}

void CLogKnob::movePosition(vstgui::CDrawContext* context, float position) {
    if (position == CKnob::getValue()) return;
    CKnob::setValue(position);
    notifyListener(context);
}

void CLogKnob::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    // -1, the default argument, means the caller has not read the buttons.
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    // An exact match: with Shift or Alt held as well, the press goes on to a drag.
    if (buttons == (vstgui::kLButton | vstgui::kControl)) {
        movePosition(context, CKnob::getDefaultValue());
        return;
    }
    vstgui::CFrame* frame = getFrame();
    const bool linearMode = frame != nullptr && frame->getKnobMode() == vstgui::kLinearMode;
    // Alt inverts whichever mode the frame has set.
    const bool linear = linearMode != ((buttons & vstgui::kAlt) != 0);
    const float range = getMax() - getMin();
    beginEdit();
    if (linear) {
        const CPoint first = where;
        bool shift = (buttons & vstgui::kShift) != 0;
        // Position units per pixel: a range of 1 gives 0.005, and with Shift at zoom factor 10 it
        // gives 0.0005.
        const auto perPixel = [&](bool fine) { return range / (fine ? 200.0f * getZoomFactor() : 200.0f); };
        float rate = perPixel(shift);
        float start = CKnob::getValue();
        while (true) {
            buttons = context->getMouseButtons();
            if ((buttons & vstgui::kLButton) == 0) break;
            context->getMouseLocation(where);
            // Measured from the press, not from the last read. Screen y grows downward, so right
            // and up both raise the knob: 10 right and 5 up count as 15.
            const float moved = float((where.x - first.x) - (where.y - first.y));
            if (((buttons & vstgui::kShift) != 0) != shift) {
                // The knob stays where it is: the new rate counts from a start moved to match.
                shift = !shift;
                // With start 0.2, 40 pixels moved and rate 0.005, here is 0.4. At the fine rate
                // 0.0005 the start becomes 0.38, and 0.38 + 40 * 0.0005 is 0.4 again.
                const float here = start + moved * rate;
                rate = perPixel(shift);
                start = here - moved * rate;
            }
            // Only the result is clamped, not the distance, so a mouse dragged past an end must
            // come back as far before the knob moves again.
            movePosition(context, clampToRange(start + moved * rate));
            if (frame != nullptr) frame->doIdleStuff();
        }
    } else {
        float previous = CKnob::getValue();
        const auto follow = [&] {
            float position = valueFromPoint(where);
            // A change of over half the range is taken as a crossing of the dead zone. Over 0 to
            // 1, going from 0.05 to 0.95 gives 0, not 0.95.
            if (position - previous > range / 2)
                position = getMin(); // jumped up across the dead zone
            else if (previous - position > range / 2)
                position = getMax(); // jumped down
            // Keeps the corrected position, so the knob stays at the end until the mouse is back
            // within half the range of it.
            previous = position;
            movePosition(context, position);
        };
        // The press itself already moves the knob, before any mouse motion.
        follow();
        while (true) {
            buttons = context->getMouseButtons();
            if ((buttons & vstgui::kLButton) == 0) break;
            context->getMouseLocation(where);
            follow();
            if (frame != nullptr) frame->doIdleStuff();
        }
    }
    // No path leaves between beginEdit() and here, so each edit that was begun is also ended.
    endEdit();
}

// The strip is handed on as the background, where draw() fetches it again; there is no handle
// bitmap.
CLogAnimKnob::CLogAnimKnob(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                           int32_t frameCount, int32_t frameHeight, vstgui::CBitmap* strip,
                           const CPoint& offset, float base)
    : CLogKnob(size, listener, tag, strip, nullptr, offset, base), frameCount_(frameCount),
      frameHeight_(frameHeight) {}

CLogAnimKnob::~CLogAnimKnob() {
    if (offscreen_ != nullptr) offscreen_->forget();
}

bool CLogAnimKnob::attached(vstgui::CView* parent) {
    if (offscreen_ == nullptr) {
        const uint32_t face = win32::GetSysColor(win32::kColorBtnFace);
        // GetSysColor packs red in the lowest byte, then green, then blue.
        const vstgui::CColor faceColour{uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16), 255};
        offscreen_ = new vstgui::COffscreenContext(getFrame(), getViewSize().width(), getViewSize().height(),
                                                   faceColour);
    }
    return CLogKnob::attached(parent);
}

bool CLogAnimKnob::removed(vstgui::CView* parent) {
    if (offscreen_ != nullptr) offscreen_->forget();
    // Cleared so that draw() does nothing, the destructor does not release it again and a later
    // attach makes a new one.
    offscreen_ = nullptr;
    return CLogKnob::removed(parent);
}

// Takes the stored position as a fraction of the strip and rounds down to a whole frame. With 64
// frames of 40 pixels, total is 2520; position 0.5 reaches 1260, cut to 1240, the top of frame 31.
// Without inversion the last frame shows only from position 1 up.
int32_t CLogAnimKnob::frameOffset() const {
    if (frameCount_ < 1 || frameHeight_ < 1) return 0;
    const float fraction = getPosition();
    if (!(fraction >= 0)) return 0; // negative positions (and NaN) show frame 0
    // Widened before multiplying, so that a tall strip does not overflow 32 bits.
    const int64_t total = int64_t(frameHeight_) * (frameCount_ - 1);
    const double reach = double(total) * (inverse_ ? 1.0 - fraction : fraction);
    // Covers a strip of one frame, and inverted positions of 1 or more.
    if (!(reach > 0)) return 0;
    if (reach >= double(total)) return int32_t(total);
    const int64_t offset = int64_t(reach);
    return int32_t(offset - offset % frameHeight_);
}

void CLogAnimKnob::draw(vstgui::CDrawContext* context) {
    if (offscreen_ == nullptr || context == nullptr) return;
    const vstgui::CRect& size = getViewSize();
    const uint32_t face = win32::GetSysColor(win32::kColorBtnFace);
    offscreen_->setFillColor(vstgui::CColor{uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16), 255});
    const vstgui::CRect whole{0, 0, size.width(), size.height()};
    // Clears the previous picture, which would otherwise show through a transparent strip.
    offscreen_->fillRect(whole);
    if (vstgui::CBitmap* strip = getBackground()) {
        const CPoint from{0, frameOffset()};
        if (getTransparency())
            strip->drawTransparent(offscreen_, whole, from);
        else
            strip->draw(offscreen_, whole, from);
    }
    offscreen_->copyFrom(context, size);
    setDirty(false);
}

} // namespace audio
