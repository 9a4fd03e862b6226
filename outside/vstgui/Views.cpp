// Editor toolkit stand-in: the stock buttons, displays, sliders, meters and stacked-bitmap controls.
#include "outside/vstgui/Views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vstgui {

namespace {

// The picture of index (0 = top) of a stacked bitmap into the view.
void drawPicture(CDrawContext* context, CView& view, int32_t index, int32_t height, const CPoint& offset) {
    CBitmap* bitmap = view.getBackground();
    if (bitmap == nullptr) return;
    const CPoint from{offset.x, offset.y + index * height};
    if (view.getTransparency())
        bitmap->drawTransparent(context, view.getViewSize(), from);
    else
        bitmap->draw(context, view.getViewSize(), from);
}

int32_t pictures(float fraction, int32_t count) {
    if (count < 1 || !(fraction > 0)) return 0;
    return std::min(count - 1, static_cast<int32_t>(fraction * static_cast<float>(count - 1) + 0.5f));
}

float fractionOf(const CControl& control) {
    const float range = control.getMax() - control.getMin();
    return range != 0 ? (control.getValue() - control.getMin()) / range : 0;
}

} // namespace

CStackedBitmapControl::CStackedBitmapControl(const CRect& size, CControlListener* listener, int32_t tag,
                                             int32_t subPixmaps, int32_t heightOfOneImage, CBitmap* bitmap,
                                             const CPoint& offset)
    : CControl(size, listener, tag, bitmap), subPixmaps_(subPixmaps), heightOfOneImage_(heightOfOneImage),
      offset_(offset) {}

int32_t CStackedBitmapControl::pictureIndex() const {
    return pictures(fractionOf(*this), subPixmaps_);
}

void CStackedBitmapControl::draw(CDrawContext* context) {
    drawPicture(context, *this, pictureIndex(), heightOfOneImage_, offset_);
    setDirty(false);
}

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap)
    : CControl(size, listener, tag, bitmap) {}

void COnOffButton::draw(CDrawContext* context) {
    drawPicture(context, *this, getValue() > 0.5f ? 1 : 0, getViewSize().height(), {});
    setDirty(false);
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, int32_t buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if (!(buttons & kLButton)) return;
    beginEdit();
    setValue(getValue() > 0.5f ? 0.0f : 1.0f);
    notifyListener(context);
    endEdit();
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
                         CBitmap* bitmap, const CPoint& offset)
    : CControl(size, listener, tag, bitmap), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

void CKickButton::draw(CDrawContext* context) {
    drawPicture(context, *this, getValue() > 0.5f ? 1 : 0, heightOfOneImage_, offset_);
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint&, int32_t buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if (!(buttons & kLButton)) return;
    beginEdit();
    setValue(1.0f);
    notifyListener(context);
    setValue(0.0f);
    notifyListener(context);
    endEdit();
}

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style_(style) {}

std::string CParamDisplay::text() const {
    char text[256] = {};
    if (convert_ != nullptr)
        convert_(getValue(), text, userData_);
    else
        std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(getValue()));
    text[sizeof text - 1] = 0;
    return text;
}

void CParamDisplay::draw(CDrawContext* context) {
    if (CBitmap* background = getBackground())
        background->draw(context, getViewSize());
    else if (!getTransparency()) {
        context->setFillColor(backColour_);
        context->fillRect(getViewSize());
    }
    context->setFont(font_);
    context->setFontColor(fontColour_);
    context->drawString(text().c_str(), getViewSize());
    if (framed_) {
        context->setFrameColor(frameColour_);
        context->drawRect(getViewSize());
    }
    setDirty(false);
}

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text_(text != nullptr ? text : "") {}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         int32_t style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
}

void COptionMenu::addEntry(const char* text) {
    entries_.emplace_back(text != nullptr ? text : "");
    setMax(static_cast<float>(entries_.size() - 1));
}

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background), handle_(handle), minPos_(iMinPos), maxPos_(iMaxPos),
      offset_(offset), style_(style) {
    if (handle_ != nullptr) handle_->remember();
}

CSlider::~CSlider() {
    if (handle_ != nullptr) handle_->forget();
}

void CSlider::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    if (CBitmap* background = getBackground()) {
        if (getTransparency())
            background->drawTransparent(context, size, offset_);
        else
            background->draw(context, size, offset_);
    }
    if (handle_ != nullptr) {
        // The handle's travel, in frame pixels, from the minimum end to the maximum end.
        float fraction = std::clamp(fractionOf(*this), 0.0f, 1.0f);
        if (style_ & (kRight | kTop)) fraction = 1 - fraction;
        const int32_t at =
            minPos_ + static_cast<int32_t>(std::lround(fraction * static_cast<float>(maxPos_ - minPos_)));
        CRect place = (style_ & kHorizontal)
                          ? CRect{at, size.top, at + handle_->getWidth(), size.top + handle_->getHeight()}
                          : CRect{size.left, at, size.left + handle_->getWidth(), at + handle_->getHeight()};
        handle_->drawTransparent(context, place);
    }
    setDirty(false);
}

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size, nullptr, 0, offBitmap), on_(onBitmap), nbLed_(nbLed), style_(style) {
    if (on_ != nullptr) on_->remember();
}

CVuMeter::~CVuMeter() {
    if (on_ != nullptr) on_->forget();
}

void CVuMeter::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    if (CBitmap* off = getBackground()) off->drawTransparent(context, size);
    if (on_ != nullptr && nbLed_ > 0) {
        float fraction = std::clamp(fractionOf(*this), 0.0f, 1.0f);
        if (fraction < shown_) fraction = std::max(fraction, shown_ - decreaseStep_);
        shown_ = fraction;
        const int32_t lit = static_cast<int32_t>(std::lround(fraction * static_cast<float>(nbLed_)));
        CRect part = size;
        if (style_ & kHorizontal)
            part.right = size.left + size.width() * lit / nbLed_;
        else
            part.top = size.bottom - size.height() * lit / nbLed_;
        on_->drawTransparent(context, part, CPoint{part.left - size.left, part.top - size.top});
    }
    setDirty(false);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     int32_t heightOfOneImage, CBitmap* bitmap, const CPoint& offset)
    : CKnob(size, listener, tag, bitmap, nullptr, offset), subPixmaps_(subPixmaps),
      heightOfOneImage_(heightOfOneImage), offset_(offset) {}

void CAnimKnob::draw(CDrawContext* context) {
    drawPicture(context, *this, pictures(fractionOf(*this), subPixmaps_), heightOfOneImage_, offset_);
    setDirty(false);
}

} // namespace vstgui
