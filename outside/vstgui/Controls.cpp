// Editor toolkit stand-in: reference counts, bitmaps, views and controls.
#include "outside/vstgui/Controls.h"

#include <cstddef>

namespace vstgui {

void CReferenceCounter::forget() {
    if (--references_ == 0) delete this;
}

CBitmap::CBitmap(int32_t width, int32_t height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u) {}

CView::CView(const CRect& size) : size_(size) {}

CView::~CView() {
    if (background_ != nullptr) background_->forget();
}

void CView::draw(CDrawContext*) {
    dirty_ = false;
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

} // namespace vstgui
