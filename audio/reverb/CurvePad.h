// A control over the skin background that draws up to two curves across its width and is dragged to
// move a point (x, y) in the unit square, which edits two parameters at once.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/vstgui/Controls.h"
#include "outside/vstgui/DrawContext.h"

namespace audio {

class CCurvePad : public vstgui::CControl {
public:
    // Style bits: 1 draws curve 1, 2 curve 2, 4 the zero line, to which each curve is then closed.
    CCurvePad(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
              vstgui::CBitmap* background, int32_t style);
    ~CCurvePad() override;

    void setColour(int32_t which, const vstgui::CColor& colour);
    void setScale(float scale);
    // Offsets of (bottom - top) / 2 - 1 pixels per unit, upward; the last point is on the zero line.
    void setCurve(int32_t which, const float* values, int32_t count);

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

    vstgui::CColor colour1{255, 255, 255};
    vstgui::CColor colour2{180, 0, 0};
    int32_t left, top;
    int32_t startX = 0;
    int32_t midline;
    int32_t points;
    std::vector<float> curve1, curve2;
    float scale = 1.0f;
    int32_t style;
    int32_t width, height;
    float x = 0.0f, y = 0.0f;
    int32_t xTag = -1, yTag = -1;

protected:
    // Draws into the offscreen, then copies it to the control's rectangle.
    void drawCurves(vstgui::COffscreenContext& offscreen);
    vstgui::CBitmap* padBackground() const { return background_; }

private:
    void drawCurve(vstgui::COffscreenContext& offscreen, const std::vector<float>& curve,
                   const vstgui::CColor& colour);

    vstgui::CBitmap* background_;
};

} // namespace audio
