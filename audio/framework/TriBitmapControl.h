// The base of the framework's controls drawn from several bitmaps (the roll-over button among them):
// it keeps the bitmaps, a draw mode, an alpha and a hover flag for its subclasses to draw with.
#pragma once

#include <cstdint>

#include "outside/vstgui/Controls.h"

namespace audio {

class CTriBitmapControl : public vstgui::CControl {
public:
    // The first bitmap is the control's background; each bitmap (null: none) is held while the
    // control lives.
    CTriBitmapControl(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                      vstgui::CBitmap* first, vstgui::CBitmap* second, vstgui::CBitmap* third,
                      vstgui::CBitmap* fourth, int32_t drawMode, uint8_t alpha);
    ~CTriBitmapControl() override;

    void draw(vstgui::CDrawContext* context) override = 0;

    // Each stores its value and marks the control for redrawing, also when the value is unchanged.
    virtual void setHover(bool hovered);
    virtual void setDrawMode(int32_t mode);
    virtual void setAlpha(uint8_t alpha);

    bool isHovered() const { return hovered_; }
    int32_t drawMode() const { return drawMode_; }
    uint8_t alpha() const { return alpha_; }
    // Bitmaps 2 to 4 (index 0 to 2); null when not given.
    vstgui::CBitmap* bitmap(int32_t index) const {
        return index >= 0 && index < 3 ? bitmaps_[index] : nullptr;
    }

private:
    vstgui::CBitmap* bitmaps_[3];
    int32_t drawMode_;
    uint8_t alpha_;
    bool hovered_ = false;
};

} // namespace audio
