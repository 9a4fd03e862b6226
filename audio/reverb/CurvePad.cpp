// The curve pad.
#include "audio/reverb/CurvePad.h"

#include <algorithm>

#include "outside/vstgui/Frame.h"

namespace audio {

using vstgui::CPoint;
using vstgui::CRect;

namespace {

// Adds 0.5 and truncates toward zero.
int32_t RoundPixel(float v) {
    return static_cast<int32_t>(v + 0.5f);
}

constexpr float kFineStep = 0.33333334f;

} // namespace

// Members are initialised in the order the class declares them, so the point count must be
// declared before the curves that use it. A negative width counts as no points, which keeps the
// vector sizes valid.
CCurvePad::CCurvePad(const CRect& size, vstgui::CControlListener* listener, int32_t tag,
                     vstgui::CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), left(size.left), top(size.top), midline(size.height() / 2),
      points(std::max(size.width(), 0)),
      curve1(static_cast<size_t>(points), static_cast<float>(size.height() / 2)),
      curve2(static_cast<size_t>(points), static_cast<float>(size.height() / 2)), style(style),
      width(size.width()), height(size.height()), background_(background) {}

CCurvePad::~CCurvePad() = default;

void CCurvePad::setColour(int32_t which, const vstgui::CColor& colour) {
    (which != 0 ? colour2 : colour1) = colour;
    setDirty(true);
}

void CCurvePad::setScale(float s) {
    if (s == scale) return;
    scale = s;
    setDirty(true);
}

// Values from -1 to 1 become pixel offsets from the midline, negated because y grows downwards. At
// a height of 100, 1 becomes -49 and stays one pixel inside the edge. A short input leaves the
// later points as they were, except the last, which is set to 0.
void CCurvePad::setCurve(int32_t which, const float* values, int32_t count) {
    if (values == nullptr || points <= 0) return;
    std::vector<float>& curve = which != 0 ? curve2 : curve1;
    const CRect& size = getViewSize();
    const auto a = static_cast<float>((size.bottom - size.top) / 2 - 1);
    count = std::clamp(count, 0, points);
    for (int32_t i = 0; i < count; ++i) curve[static_cast<size_t>(i)] = -(a * values[i]);
    curve[static_cast<size_t>(points - 1)] = 0.0f;
    setDirty(true);
}

// A closed curve begins and ends on the midline, replacing its first point. With 5 points it draws
// the midline, entries 1 to 3, then the midline at x = 4; an open one draws entries 0 to 3.
void CCurvePad::drawCurve(vstgui::COffscreenContext& offscreen, const std::vector<float>& curve,
                          const vstgui::CColor& colour) {
    if (points < 2) return;
    const bool closed = (style & 4) != 0;
    std::vector<CPoint> line;
    if (closed) line.push_back(CPoint{startX, midline});
    for (int32_t i = closed ? 1 : 0; i <= points - 2; ++i)
        line.push_back(CPoint{startX + i, RoundPixel(curve[static_cast<size_t>(i)] * scale) + midline});
    if (closed) line.push_back(CPoint{points - 1, midline});
    offscreen.setFrameColor(colour);
    offscreen.polyLine(line.data(), static_cast<int32_t>(line.size()));
}

// Later drawing covers earlier: background, midline, second curve, then the first on top. The
// background is read from the pad's own position, so it lines up with a bitmap covering the whole
// window.
void CCurvePad::drawCurves(vstgui::COffscreenContext& offscreen) {
    if (background_ != nullptr) background_->draw(&offscreen, CRect{0, 0, width, height}, CPoint{left, top});
    if ((style & 4) != 0) {
        offscreen.setFrameColor(colour2);
        offscreen.moveTo(CPoint{startX, midline});
        offscreen.lineTo(CPoint{points - 1, midline});
    }
    if ((style & 2) != 0) drawCurve(offscreen, curve2, colour2);
    if ((style & 1) != 0) drawCurve(offscreen, curve1, colour1);
}

void CCurvePad::draw(vstgui::CDrawContext* context) {
    if (context == nullptr || width <= 0 || height <= 0) return;
    vstgui::COffscreenContext offscreen(getFrame(), width, height, vstgui::kBlackCColor);
    drawCurves(offscreen);
    offscreen.copyFrom(context, getViewSize());
    setDirty(false);
}

// The call keeps control until the left button is released. Each edit it begins is ended after the
// loop, and a negative tag means that axis reports no edit.
void CCurvePad::mouse(vstgui::CDrawContext* context, CPoint& where, int32_t buttons) {
    if (context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    vstgui::CFrame* frame = getFrame();
    if (frame != nullptr) {
        if (xTag >= 0) frame->beginEdit(xTag);
        if (yTag >= 0) frame->beginEdit(yTag);
    }
    // Each step is computed from where the drag began, so rounding doesn't build up. At a width of
    // 200, 50 pixels right add 0.25, or about 0.083 with Shift held; Alt holds x and Control holds
    // y.
    const CPoint start = where;
    const float x0 = x, y0 = y;
    for (;;) {
        const int32_t held = context->getMouseButtons();
        if ((held & vstgui::kLButton) == 0) break;
        CPoint now;
        context->getMouseLocation(now);
        const float fine = (held & vstgui::kShift) != 0 ? kFineStep : 1.0f;
        const float oldX = x, oldY = y;
        if ((held & vstgui::kAlt) == 0 && width > 0)
            x = x0 + static_cast<float>(now.x - start.x) / static_cast<float>(width) * fine;
        if ((held & vstgui::kControl) == 0 && height > 0)
            y = y0 - static_cast<float>(now.y - start.y) / static_cast<float>(height) * fine;
        x = std::clamp(x, 0.0f, 1.0f);
        y = std::clamp(y, 0.0f, 1.0f);
        if (x != oldX || y != oldY) notifyListener(context);
        // This loop blocks the normal event handling, so idle work has to be run from here for the
        // window to stay up to date during a drag.
        if (frame != nullptr) frame->doIdleStuff();
    }
    if (frame != nullptr) {
        if (xTag >= 0) frame->endEdit(xTag);
        if (yTag >= 0) frame->endEdit(yTag);
    }
}

} // namespace audio
