// Editor toolkit stand-in: reference counts, bitmaps, views and controls.
#include "outside/vstgui/Controls.h"

#include <algorithm>
#include <cstddef>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32/Resources.h"

namespace vstgui {

void CReferenceCounter::forget() {
    if (--references_ == 0) delete this;
}

CBitmap::CBitmap(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    header.height = -height; // rows top first
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return;
    pixels_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
}

CBitmap::CBitmap(void* module, uint16_t resourceId) {
    bitmap_ = gdi::LoadBitmapA(module, win32::MakeIntResourceA(resourceId));
    if (bitmap_ == nullptr) return;
    gdi::BitmapDescription description;
    if (gdi::GetObjectA(bitmap_, sizeof description, &description) == 0) {
        gdi::DeleteObject(bitmap_);
        bitmap_ = nullptr;
        return;
    }
    width_ = description.width;
    height_ = description.height < 0 ? -description.height : description.height;
}

CBitmap::~CBitmap() {
    if (bitmap_ != nullptr) gdi::DeleteObject(bitmap_);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    copyTo(context, rect, offset, Copy::Plain, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    copyTo(context, rect, offset, Copy::Transparent, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) {
    copyTo(context, rect, offset, Copy::Alpha, alpha);
}

void CBitmap::copyTo(CDrawContext* context, const CRect& rect, const CPoint& offset, Copy copy,
                     uint8_t alpha) {
    if (bitmap_ == nullptr || context == nullptr || context->getSystemContext() == nullptr) return;
    // Only the part of the bitmap from offset on that exists is copied.
    const int32_t width = std::min(rect.width(), width_ - offset.x);
    const int32_t height = std::min(rect.height(), height_ - offset.y);
    if (width <= 0 || height <= 0 || offset.x < 0 || offset.y < 0) return;
    gdi::HDC source = gdi::CreateCompatibleDC(nullptr);
    if (source == nullptr) return;
    gdi::HBITMAP before = gdi::SelectObject(source, bitmap_);
    if (before != nullptr) {
        gdi::HDC target = context->getSystemContext();
        switch (copy) {
        case Copy::Plain:
            gdi::BitBlt(target, rect.left, rect.top, width, height, source, offset.x, offset.y,
                        gdi::kSrcCopy);
            break;
        case Copy::Transparent:
            gdi::TransparentBlt(target, rect.left, rect.top, width, height, source, offset.x, offset.y, width,
                                height, kTransparentCColor.colourRef());
            break;
        case Copy::Alpha: {
            gdi::BlendFunction blend;
            blend.sourceConstantAlpha = alpha;
            gdi::AlphaBlend(target, rect.left, rect.top, width, height, source, offset.x, offset.y, width,
                            height, blend);
            break;
        }
        }
        gdi::SelectObject(source, before);
    }
    gdi::DeleteDC(source);
}

CView::CView(const CRect& size) : size_(size) {}

CView::~CView() {
    if (background_ != nullptr) background_->forget();
}

void CView::draw(CDrawContext* context) {
    if (background_ != nullptr) {
        if (transparent_)
            background_->drawTransparent(context, size_);
        else
            background_->draw(context, size_);
    }
    dirty_ = false;
}

void CView::update(CDrawContext* context) {
    if (isDirty()) draw(context);
}

void CView::mouse(CDrawContext*, CPoint&, int32_t) {}

bool CView::attached(CView*) {
    return true;
}

bool CView::removed(CView*) {
    return true;
}

intptr_t CView::notifyCommand(uintptr_t, intptr_t) {
    return 0;
}

void CView::setBackground(CBitmap* background) {
    if (background != nullptr) background->remember();
    if (background_ != nullptr) background_->forget();
    background_ = background;
    setDirty(true);
}

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
    if (background != nullptr) setBackground(background);
    setDirty(false);
}

void CControl::setValue(float value) {
    if (value != value_) setDirty(true);
    value_ = value;
}

void CControl::bounceValue() {
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
}

void CControl::beginEdit() {
    if (getFrame() != nullptr) getFrame()->beginEdit(tag_);
}

void CControl::endEdit() {
    if (getFrame() != nullptr) getFrame()->endEdit(tag_);
}

void CControl::notifyListener(CDrawContext* context) {
    if (listener_ != nullptr) listener_->valueChanged(context, this);
}

} // namespace vstgui
