// The compressor curve plot by the curve's three points: a straight line at ratio 1, a knee above the
// top edge ending where the unity line leaves the plot, a curve below the plot collapsing into the
// corner, the selected band last and wider, and what is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "audio/multiband/CompressorPlot.h"
#include "outside/vstgui/Frame.h"

namespace {

using audio::CCompressorPlot;
using vstgui::CPoint;

// A 101 x 101 plot of -60 .. 0 dB on both axes: one pixel per 0.6 dB.
struct CompressorPlotTest : ::testing::Test {
    CompressorPlotTest() : plot({0, 0, 101, 101}, 2, nullptr) {
        plot.setRanges(-60, 0, -60, 0, vstgui::CColor{255, 255, 255, 255},
                       vstgui::CColor{197, 197, 197, 255});
    }
    std::vector<CPoint> curve(float threshold, float ratio, float gain, int32_t band = 0) {
        const float point[2] = {threshold, threshold * (1 - 1 / ratio)};
        plot.setBandCurve(point, gain, band);
        const auto& all = plot.curve(band);
        return {all[0], all[1], all[2]};
    }
    CCompressorPlot plot;
};

TEST_F(CompressorPlotTest, CurvesEndAtTheirClippedPoints) {
    EXPECT_EQ(plot.drawnPoints(), 1);
    const struct {
        float threshold, ratio, gain;
        std::vector<CPoint> points;
    } cases[] = {
        // Ratio 1 from the bottom-left corner: the straight line P0-P2.
        {-60, 1, 0, {{0, 100}, {0, 100}, {100, 0}}},
        // Knee at -30 dB, 2:1: the compressed line ends at -15 dB.
        {-30, 2, 0, {{0, 100}, {50, 50}, {100, 25}}},
        // 30 dB of gain lifts the knee (-20 dB in, +10 dB out) above the top: the curve ends where the
        // unity line (lifted to -30 dB at the left end) leaves the plot, at -30 dB in.
        {-20, 4, 30, {{0, 50}, {50, 0}, {50, 0}}},
        // Only the compressed end above the top: it stops on the top edge, at -10 dB in.
        {-40, 2, 25, {{0, 58}, {33, 25}, {83, 0}}},
        // Everything below the plot: the bottom-right corner.
        {-30, 2, -100, {{101, 101}, {101, 101}, {101, 101}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(curve(c.threshold, c.ratio, c.gain), c.points)
            << c.threshold << " " << c.ratio << " " << c.gain;
        EXPECT_EQ(plot.curve(0)[3], (CPoint{0, 101})) << "the stored fourth point";
    }
}

TEST_F(CompressorPlotTest, TheSelectedBandIsDrawnLastAndWider) {
    EXPECT_EQ(plot.selectedBand(), 0);
    plot.selectBand(2);
    EXPECT_EQ(plot.selectedBand(), 2);
    plot.selectBand(5);
    EXPECT_EQ(plot.selectedBand(), 2) << "no such band";
    // Band 0 a flat line along row 50 (grey, one pixel), band 2 the diagonal (white, two pixels).
    curve(-60, 1, 0, 2);
    const float flat[2] = {-30, -30};
    plot.setBandCurve(flat, 0, 0);
    vstgui::CFrame frame(vstgui::CRect{0, 0, 101, 101}, 0, nullptr);
    vstgui::COffscreenContext screen(&frame, 101, 101);
    plot.draw(&screen);
    const auto at = [&](int32_t x, int32_t y) { return screen.pixels()[y * 101 + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(20, 80), 0xFFFFFFu) << "the selected diagonal";
    EXPECT_EQ(at(75, 50), 0xC5C5C5u) << "the other band's compressed line";
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_FALSE(plot.isDirty());
}

} // namespace
