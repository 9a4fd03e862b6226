// The three-bitmap control base.
#include "audio/framework/TriBitmapControl.h"

namespace audio {

// Holds the bitmaps and drawing state that subclasses read in draw(). The first bitmap goes only
// to the CControl base, while the other three are kept in bitmaps_. Setters store their value and
// mark the control dirty, so the change shows at the next redraw.
CTriBitmapControl::CTriBitmapControl(const vstgui::CRect& size, vstgui::CControlListener* listener,
                                     int32_t tag, vstgui::CBitmap* first, vstgui::CBitmap* second,
                                     vstgui::CBitmap* third, vstgui::CBitmap* fourth, int32_t drawMode,
                                     uint8_t alpha)
    : CControl(size, listener, tag, first), bitmaps_{second, third, fourth}, drawMode_(drawMode),
      alpha_(alpha) {
    for (vstgui::CBitmap* held : bitmaps_)
        if (held != nullptr) held->remember();
}

CTriBitmapControl::~CTriBitmapControl() {
    // Mirrors the constructor's remember() calls one for one; a bitmap passed in two places was
    // remembered twice and is forgotten twice.
    for (vstgui::CBitmap* held : bitmaps_)
        if (held != nullptr) held->forget();
}

void CTriBitmapControl::setHover(bool hovered) {
    hovered_ = hovered;
    setDirty(true);
}

void CTriBitmapControl::setDrawMode(int32_t mode) {
    drawMode_ = mode;
    setDirty(true);
}

void CTriBitmapControl::setAlpha(uint8_t alpha) {
    alpha_ = alpha;
    setDirty(true);
}

} // namespace audio
