// Editor toolkit stand-in: the knob.
#include "outside/vstgui/Knob.h"

#include <cmath>
#include <numbers>

#include "outside/vstgui/DrawContext.h"

namespace vstgui {

// Converts between a control value and an angle around the knob's centre: draw turns the value
// into a handle line, valueFromPoint turns a point into a value. Both rest on the start and range
// angles. Changing a limit or an angle goes through compute, which refreshes the cached value per
// radian and marks the knob dirty.
CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), handle_(handle), offset_(offset),
      startAngle_(float(5 * std::numbers::pi / 4)), rangeAngle_(float(3 * std::numbers::pi / 2)) {
    if (handle_ != nullptr) handle_->remember();
    // During construction this runs CKnob's own compute, even when a derived class overrides it.
    compute();
}

CKnob::~CKnob() {
    if (handle_ != nullptr) handle_->forget();
}

void CKnob::setMin(float value) {
    CControl::setMin(value);
    compute();
}

void CKnob::setMax(float value) {
    CControl::setMax(value);
    compute();
}

void CKnob::setStartAngle(float angle) {
    startAngle_ = angle;
    compute();
}

void CKnob::setRangeAngle(float angle) {
    rangeAngle_ = angle;
    compute();
}

void CKnob::compute() {
    // A zero range angle would divide by zero; with 0 here each point maps to the minimum.
    valuePerRadian_ = rangeAngle_ != 0 ? (getMax() - getMin()) / rangeAngle_ : 0;
    setDirty(true);
}

float CKnob::valueFromPoint(const CPoint& where) const {
    const CRect& size = getViewSize();
    const double dx = where.x - (size.left + size.width() / 2.0);
    const double dy = where.y - (size.top + size.height() / 2.0);
    const double twoPi = 2 * std::numbers::pi;
    // Clockwise from the start angle, in [0, 2 pi).
    double turned = std::fmod(startAngle_ - std::atan2(-dy, dx), twoPi);
    // fmod keeps the dividend's sign: start angle 0 and a point straight above give -pi/2, which
    // becomes 3 pi/2.
    if (turned < 0) turned += twoPi;
    // With the default 1.5 pi range the dead zone is 0.5 pi wide: 1.6 pi snaps to the maximum, 1.9
    // pi to the minimum.
    if (turned > rangeAngle_) turned = turned - rangeAngle_ < (twoPi - rangeAngle_) / 2 ? rangeAngle_ : 0;
    return float(getMin() + turned * valuePerRadian_);
}

void CKnob::draw(CDrawContext* context) {
    CBitmap* background = getBackground();
    if (background != nullptr) {
        if (getTransparency())
            background->drawTransparent(context, getViewSize(), offset_);
        else
            background->draw(context, getViewSize(), offset_);
    }
    // The handle: a line from the centre towards the value's angle, 0.8 of the way to the edge.
    const CRect& size = getViewSize();
    const float range = getMax() - getMin();
    // Equal limits leave the handle at the start angle instead of dividing by zero.
    const double fraction = range != 0 ? (CControl::getValue() - getMin()) / range : 0;
    const double angle = startAngle_ - fraction * rangeAngle_;
    const double radius = 0.4 * (size.width() < size.height() ? size.width() : size.height());
    const CPoint centre{size.left + size.width() / 2, size.top + size.height() / 2};
    context->moveTo(centre);
    context->lineTo(CPoint{centre.x + int32_t(std::lround(std::cos(angle) * radius)),
                           centre.y - int32_t(std::lround(std::sin(angle) * radius))});
    setDirty(false);
}

} // namespace vstgui
