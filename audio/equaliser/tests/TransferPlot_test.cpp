// The transfer-function plot: the handles' limits, the curve's ends and clamping, the hit radius,
// fine dragging, the bandwidth edges' limits, and what the drawing leaves in the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/equaliser/TransferPlot.h"
#include "outside/vstgui/DrawContext.h"

namespace {

using namespace audio;
using vstgui::CPoint;
using vstgui::CRect;

// Each test presses, drags or draws on one CTransferPlot and reads the result back as pixel
// positions, handle values, listener counts or pixels of an offscreen context. The fixture starts
// from five enabled bands with known frequencies and gains. Mouse tests install a script first and
// then call mouse once, so the whole press, drag and release happens inside that call. Handles 0
// to 4 are the bands, 5 and 6 the edges of mid band 1, 7 and 8 those of mid band 2.
const CRect kInner{25, 47, 330, 153};

// Tells how often the plot reports a change; a press that hits a handle counts as well as the
// moves after it.
struct CountingListener : vstgui::CControlListener {
    void valueChanged(vstgui::CDrawContext*, vstgui::CControl*) override { ++calls; }
    int calls = 0;
};

struct PlotTest : ::testing::Test {
    PlotTest() : plot(CRect{0, 0, 360, 180}, &listener, 7, 1, kInner, 231, 136, nullptr, CPoint{}) {
        for (int32_t band = 0; band < 5; ++band) plot.enableBand(band);
        // Gains are normalised over -20 to 20 dB: 0.5 is 0 dB and 0.75 is 0.75 * 40 - 20 = +10 dB,
        // which the gain tests expect of band 2.
        plot.setBand(0, 100, 0.5f);
        plot.setBand(1, 300, 0.5f);
        plot.setBand(2, 1000, 0.75f);
        plot.setBand(3, 5000, 0.5f);
        plot.setBand(4, 10000, 0.5f);
        for (int32_t band = 1; band <= 3; ++band) plot.setBandwidth(band, 1.0f);
    }
    // Presses at the handle, then moves through the steps with the buttons given, and releases.
    void drag(int32_t handle, const std::vector<CPoint>& path, int32_t modifiers = 0) {
        std::vector<vstgui::MouseStep> steps;
        for (const CPoint& p : path) steps.push_back({p, vstgui::kLButton | modifiers});
        vstgui::SetMouseScriptForTesting(steps);
        // A copy is passed because mouse takes its point by reference.
        CPoint at = plot.handles().getPixelPosition(handle);
        plot.mouse(&context, at);
    }
    // Declared before the plot, which is given its address: members are built in this order and
    // destroyed in reverse, so the listener outlives the plot.
    CountingListener listener;
    CTransferPlot plot;
    vstgui::COffscreenContext context{nullptr, 360, 180};
};

TEST_F(PlotTest, LowAndHighHandlesStopAtTheirLimits) {
    plot.setBand(0, 20000, 0.5f);
    plot.setBand(4, 20, 0.5f);
    EXPECT_EQ(plot.handles().getPixelPosition(0).x, 231);
    EXPECT_EQ(plot.handles().getPixelPosition(4).x, 136);
    // The normalised positions stay as given.
    EXPECT_EQ(plot.handles().getPosition(0).x, 1.0f);
    EXPECT_EQ(plot.handles().getPosition(4).x, 0.0f);
    // Pixel 320 lies inside the plot but right of the low handle's limit of 231, so dragging is
    // held to the same limit as setBand.
    drag(0, {CPoint{320, 100}});
    EXPECT_EQ(plot.handles().getPixelPosition(0).x, 231);
}

TEST_F(PlotTest, CurveEndsAtANumberlessPointAndIsHeldToItsRange) {
    // The 259 points span x 25 to 330, and -20 to 20 dB spans y 153 up to 47, which puts 0 dB at y
    // 100.
    plot.setCurve(0, 259, -20, 20, vstgui::CColor{0, 255, 0});
    std::vector<float> values(259, 0.0f);
    values[0] = 30.0f;
    values[1] = -25.0f;
    plot.setCurveData(0, values.data(), 259);
    const CTransferPlot::Curve& curve = plot.curve(0);
    EXPECT_EQ(curve.count, 259);
    EXPECT_EQ(curve.points[0], (CPoint{25, 47}));     // above +20 dB: the top edge
    EXPECT_EQ(curve.points[1].y, 153);                // below -20 dB: the bottom edge
    EXPECT_EQ(curve.points[258], (CPoint{330, 100})); // 0 dB, the right end
    values[250] = std::numeric_limits<float>::quiet_NaN();
    plot.setCurveData(0, values.data(), 259);
    EXPECT_EQ(plot.curve(0).count, 250);
    EXPECT_TRUE(plot.curvesDirty());
}

TEST_F(PlotTest, AClickFarFromEveryHandleDoesNothing) {
    const CPoint band = plot.handles().getPixelPosition(2);
    // With the other handles off, no neighbour can take the press, so the distance to handle 2
    // alone decides.
    for (int32_t i = 0; i < CTransferPlot::kHandles; ++i) plot.handles().setEnabled(i, i == 2);
    CPoint far{band.x + 8, band.y + 8}; // 11 pixels away
    vstgui::SetMouseScriptForTesting({{CPoint{band.x + 30, band.y}, vstgui::kLButton}});
    plot.mouse(&context, far);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(plot.selected(), -1);
    EXPECT_EQ(plot.handles().getPixelPosition(2), band);
    CPoint near{band.x + 7, band.y + 7}; // 9.9 pixels: a hit
    vstgui::SetMouseScriptForTesting({});
    plot.mouse(&context, near);
    EXPECT_EQ(plot.selected(), 2);
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(PlotTest, ShiftAndTenPixelsUpRaiseTheGainFourTenthsOfADecibel) {
    // Without shift, 106 pixels cover 40 dB, so 10 pixels would be about 3.8 dB; the expected 0.4
    // dB is 0.04 dB a pixel.
    const CPoint at = plot.handles().getPixelPosition(2);
    drag(2, {CPoint{at.x, at.y - 5}, CPoint{at.x, at.y - 10}}, vstgui::kShift);
    const CTransferPlot::HandleValues values = plot.getHandleValues();
    EXPECT_EQ(values.handle, 2);
    EXPECT_NEAR(values.gain, 10.0f + 0.4f, 1e-4f);
    EXPECT_NEAR(values.frequency, 1000.0f, 1000.0f * 1e-3f);
    EXPECT_NEAR(values.bandwidth, 1.0f, 1e-5f);
    EXPECT_EQ(listener.calls, 3); // the press and two moves
}

TEST_F(PlotTest, ALeftEdgeStopsOnePixelShortOfItsBand) {
    plot.setBandwidth(2, 4.0f);
    const CPoint band = plot.handles().getPixelPosition(2);
    drag(7, {CPoint{band.x + 40, band.y}});
    const CTransferPlot::HandleValues values = plot.getHandleValues();
    EXPECT_NEAR(values.bandwidth, 0.05f, 1e-6f);
    // At 0.05 octaves the edge is 0.025 octaves from the centre. With about 30.6 pixels an octave
    // that is under one pixel, so after rounding the edge may share the band's column.
    EXPECT_LT(plot.handles().getPixelPosition(7).x, band.x + 1);
}

TEST_F(PlotTest, AnEdgeBeyondFiveOctavesPlacesBothEdgesAtTwoAndAHalf) {
    const CPoint band = plot.handles().getPixelPosition(2);
    // The right border is 20000 Hz, about 4.3 octaves above 1000 Hz, so the drag asks for some 8.6
    // octaves in all and meets the limit of 5.
    drag(8, {CPoint{kInner.right, band.y}});
    EXPECT_NEAR(plot.getHandleValues().bandwidth, 5.0f, 1e-4f);
    const float left = plot.handles().getPosition(7).x, right = plot.handles().getPosition(8).x;
    const float centre = plot.handles().getPosition(2).x;
    // 2.5 octaves either side on the 1000:1 logarithmic axis.
    EXPECT_NEAR(centre - left, 2.5f * std::log10(2.0f) / 3.0f, 1e-4f);
    EXPECT_NEAR(right - centre, 2.5f * std::log10(2.0f) / 3.0f, 1e-4f);
}

TEST_F(PlotTest, OutputGainMovesTheHandlesNotTheirGains) {
    const int32_t before = plot.handles().getPixelPosition(2).y;
    plot.setOutputGain(0.6f);
    EXPECT_LT(plot.handles().getPixelPosition(2).y, before);
    // An output gain of 0.6 is 0.1 above the middle, so the handle stored at 0.75 is shown at
    // 0.85; the press below must still read +10 dB.
    EXPECT_NEAR(plot.handles().getPosition(2).y, 0.85f, 1e-6f);
    CPoint at = plot.handles().getPixelPosition(2);
    vstgui::SetMouseScriptForTesting({});
    plot.mouse(&context, at);
    EXPECT_NEAR(plot.getHandleValues().gain, 10.0f, 1e-4f);
}

TEST_F(PlotTest, DrawingShowsTheCurveTheHandlesAndADashedRange) {
    plot.setCurve(0, 259, -20, 20, vstgui::CColor{0, 0, 255});
    std::vector<float> values(259, 0.0f);
    plot.setCurveData(0, values.data(), 259);
    plot.draw(&context);
    const uint32_t* pixels = context.pixels();
    ASSERT_NE(pixels, nullptr);
    const auto pixel = [&](int32_t x, int32_t y) { return pixels[y * 360 + x]; };
    EXPECT_EQ(pixel(60, 100), 0x0000FFu); // the 0 dB curve
    const CPoint band = plot.handles().getPixelPosition(0);
    // This band's gain is 0 dB, so its handle sits on the curve's own row, and green here shows
    // that the handle covers the curve.
    EXPECT_EQ(pixel(band.x, band.y), 0x00FF00u); // a band handle, filled green
    // Between the edges of mid band 1 the grey line is dashed: lit and dark runs alternate.
    const CPoint left = plot.handles().getPixelPosition(5), right = plot.handles().getPixelPosition(6);
    ASSERT_EQ(left.y, right.y);
    int lit = 0, dark = 0;
    // Two pixels are left out at each end to keep the edge handles out of the count.
    for (int32_t x = left.x + 2; x < right.x - 2; ++x) (pixel(x, left.y) == 0x7F7F7Fu ? lit : dark) += 1;
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
}

} // namespace
