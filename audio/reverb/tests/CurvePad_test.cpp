// The curve pad: curve offsets, what each style bit draws, and the drag with Shift, Alt and Control.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/reverb/CurvePad.h"
#include "outside/vstgui/DrawContext.h"

namespace {

using namespace audio;
using vstgui::CPoint;
using vstgui::CRect;

// Drives a CCurvePad without a window: curves are drawn into an offscreen context and checked
// pixel by pixel, and drags come from a scripted mouse. The pad sits at (10, 10), so pad
// coordinates gain 10 on the screen, and its midline, row 50, lands on screen row 60.
const CRect kPad{10, 10, 111, 111}; // 101 x 101

// Counts notifications, which lets the drag test tell a single report from none or several.
struct Listener : vstgui::CControlListener {
    void valueChanged(vstgui::CDrawContext*, vstgui::CControl*) override { ++calls; }
    int calls = 0;
};

// Pixels lie row by row: in a context 130 wide, (30, 12) is entry 12 * 130 + 30 = 1590. The
// coordinates are not range-checked.
uint32_t Pixel(const vstgui::COffscreenContext& c, int32_t x, int32_t y) {
    return c.pixels()[y * c.getWidth() + x];
}

TEST(CurvePad, AFullCurveSitsFortyNinePixelsAboveTheMidlineEndingOnIt) {
    CCurvePad pad(kPad, nullptr, 0, nullptr, 1);
    const std::vector<float> ones(101, 1.0f);
    pad.setCurve(0, ones.data(), 101);
    EXPECT_EQ(pad.midline, 50);
    for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(pad.curve1[static_cast<size_t>(i)], -49.0f) << i;
    EXPECT_EQ(pad.curve1[100], 0.0f);
    vstgui::COffscreenContext screen(nullptr, 130, 130);
    pad.draw(&screen);
    // Drawn in white where -49 + 0.5 truncates toward zero: 48 pixels above the midline.
    EXPECT_EQ(Pixel(screen, 10 + 20, 10 + 2), 0xFFFFFFu);
    // -48.5 truncates to -48, which puts the line on row 60 - 48 = 12; a lit row 11 would mean it
    // had been rounded to -49.
    EXPECT_EQ(Pixel(screen, 10 + 20, 10 + 1), 0x000000u);
    EXPECT_EQ(Pixel(screen, 10 + 20, 10 + 50), 0x000000u); // no zero line without bit 4
}

TEST(CurvePad, StyleFourDrawsOnlyTheZeroLine) {
    CCurvePad pad(kPad, nullptr, 0, nullptr, 4);
    // Both curves get 0.5, which lies off the midline, so a curve drawn by mistake would light
    // pixels outside row 60 and fail the loop below.
    const std::vector<float> ones(101, 0.5f);
    pad.setCurve(0, ones.data(), 101);
    pad.setCurve(1, ones.data(), 101);
    vstgui::COffscreenContext screen(nullptr, 130, 130);
    pad.draw(&screen);
    int32_t lit = 0;
    for (int32_t y = 10; y < 111; ++y)
        for (int32_t x = 10; x < 111; ++x)
            if (Pixel(screen, x, y) != 0) {
                ++lit;
                EXPECT_EQ(y, 60) << x;
                EXPECT_EQ(Pixel(screen, x, y), 0xB40000u);
            }
    EXPECT_EQ(lit, 100); // the midline from x 0 up to, not including, 100
}

// The modifier keys held, the mouse's travel in pixels (down is positive) and the point expected
// afterwards.
struct DragCase {
    int32_t modifiers;
    int32_t dx, dy;
    float x, y;
};

class CurvePadDrag : public ::testing::TestWithParam<DragCase> {};

// From (0.5, 0.5): half the width right and a quarter of the height up.
TEST_P(CurvePadDrag, MovesThePointByTheMouse) {
    const DragCase& c = GetParam();
    Listener listener;
    CCurvePad pad(kPad, &listener, 3, nullptr, 1);
    pad.x = pad.y = 0.5f;
    const CPoint start{60, 60};
    // The script must be in place before mouse() is called, as the drag takes its moves from it.
    // The modifier is held only in the scripted move; the press itself is a plain left button.
    vstgui::SetMouseScriptForTesting(
        {{CPoint{start.x + c.dx, start.y + c.dy}, vstgui::kLButton | c.modifiers}});
    vstgui::COffscreenContext context(nullptr, 130, 130);
    CPoint at = start;
    pad.mouse(&context, at, vstgui::kLButton);
    EXPECT_NEAR(pad.x, c.x, 1e-6f);
    EXPECT_NEAR(pad.y, c.y, 1e-6f);
    // One drag sends one notification, and only if the point has moved.
    EXPECT_EQ(listener.calls, c.x != 0.5f || c.y != 0.5f ? 1 : 0);
}

// A pixel is worth 1/101: 50 to the right takes x from 0.5 to about 0.995, and 25 up takes y to
// about 0.748. Shift divides the travel by three (x about 0.665), Alt holds x, Control holds y,
// and a drag far outside stops at the ends of 0..1.
INSTANTIATE_TEST_SUITE_P(CurvePad, CurvePadDrag,
                         ::testing::Values(DragCase{0, 50, -25, 0.5f + 50.0f / 101, 0.5f + 25.0f / 101},
                                           DragCase{vstgui::kShift, 50, 0, 0.5f + 50.0f / 101 / 3, 0.5f},
                                           DragCase{vstgui::kAlt, 50, -25, 0.5f, 0.5f + 25.0f / 101},
                                           DragCase{vstgui::kControl, 50, -25, 0.5f + 50.0f / 101, 0.5f},
                                           DragCase{0, 400, 400, 1.0f, 0.0f}));

} // namespace
