// The vectorscope's target boxes, read back from their pixels in polar coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "video/scopes/TargetBoxes.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Canvas;

struct Polar {
    double amplitude; // radius / R
    double degrees;   // counter-clockwise from +x, 0 .. 360
    bool dark;        // drawn with the dark ramp (red) rather than the bright one (green)
};

// One target drawn on black with R pixels of radius about the canvas centre.
std::vector<Polar> DrawOne(double amplitude, double angle, double width, int32_t R) {
    Canvas canvas(2 * R + 40, 2 * R + 40);
    canvas.Fill(0);
    pruvel::SetDrawTarget(canvas.Bitmap());
    pruvel::ColourRamp bright, dark;
    pruvel::BuildColourRamp(bright, pruvel::RGB16{0, 0xFFFF, 0});
    pruvel::BuildColourRamp(dark, pruvel::RGB16{0xFFFF, 0, 0});
    const int32_t cx = R + 20, cy = R + 20;
    pruvel::DrawTargetBox(amplitude, angle, R, bright, dark, width, cx, cy);
    std::vector<Polar> lit;
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const uint32_t p = canvas.At(x, y) & 0x00FFFFFF;
            if (p == 0) continue;
            double degrees = std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
            if (degrees < 0) degrees += 360.0;
            lit.push_back(
                Polar{std::hypot(x - cx, y - cy) / R, degrees, scopetest::Red(p) > scopetest::Green(p)});
        }
    return lit;
}

bool AnyIn(const std::vector<Polar>& lit, double a0, double a1, double d0, double d1) {
    for (const Polar& p : lit)
        if (p.amplitude >= a0 && p.amplitude <= a1 && p.degrees >= d0 && p.degrees <= d1) return true;
    return false;
}

TEST(TargetBoxes, RedsBoxPassesTheCircleSoItsOuterTicksStartOnIt) {
    // R: 0.88 + 0.15 = 1.03, past the circle: no outer corner arcs at 1.03, ticks from 1.0 to 0.98.
    const std::vector<Polar> lit = DrawOne(0.88, 103, 30, 400);
    EXPECT_FALSE(AnyIn(lit, 1.02, 1.05, 90, 116)) << "no outer corner arc";
    EXPECT_TRUE(AnyIn(lit, 0.985, 0.998, 92.5, 93.5)) << "outer tick at 93 degrees";
    EXPECT_TRUE(AnyIn(lit, 0.985, 0.998, 112.5, 113.5)) << "outer tick at 113 degrees";
    EXPECT_TRUE(AnyIn(lit, 0.72, 0.74, 93.5, 95.5)) << "inner corner arc at 0.73";
}

TEST(TargetBoxes, MagentasBoxHasAllFourCorners) {
    const std::vector<Polar> lit = DrawOne(0.82, 61, 30, 400);
    EXPECT_TRUE(AnyIn(lit, 0.96, 0.98, 51.5, 53.5)) << "outer corner arc at 0.97";
    EXPECT_TRUE(AnyIn(lit, 0.96, 0.98, 68.5, 70.5));
    EXPECT_TRUE(AnyIn(lit, 0.66, 0.68, 51.5, 53.5)) << "inner corner arc at 0.67";
    EXPECT_TRUE(AnyIn(lit, 0.66, 0.68, 68.5, 70.5));
}

TEST(TargetBoxes, TheNarrowBoxesOfYellowAndBlue) {
    // Width 25: corners at 0.62 -+ 0.125, ticks to 0.62 -+ 0.0833; nothing where width 30 would put them.
    const std::vector<Polar> lit = DrawOne(0.62, 167, 25, 400);
    EXPECT_TRUE(AnyIn(lit, 0.49, 0.50, 157.5, 159.5)) << "inner corner at 0.495";
    EXPECT_TRUE(AnyIn(lit, 0.74, 0.75, 157.5, 159.5)) << "outer corner at 0.745";
    EXPECT_FALSE(AnyIn(lit, 0.465, 0.48, 150, 185)) << "no corner at 0.47";
    EXPECT_FALSE(AnyIn(lit, 0.765, 0.78, 150, 185)) << "no corner at 0.77";
    EXPECT_TRUE(AnyIn(lit, 0.52, 0.53, 156.8, 157.2)) << "inner tick to 0.5367";
    EXPECT_FALSE(AnyIn(lit, 0.545, 0.56, 156.8, 157.2)) << "the inner tick stops at 0.5367";
}

TEST(TargetBoxes, ArcSpansAreWholeDegreesAroundTheAngle) {
    // 347: small box 344 to 350 (dark centre arc at the amplitude), corners 337 to 340 and 354 to 357.
    const std::vector<Polar> lit = DrawOne(0.62, 347, 25, 800);
    double darkLow = 360, darkHigh = 0;
    for (const Polar& p : lit)
        if (p.dark && std::abs(p.amplitude - 0.62) < 0.002) {
            darkLow = std::min(darkLow, p.degrees);
            darkHigh = std::max(darkHigh, p.degrees);
        }
    EXPECT_NEAR(darkLow, 344.0, 0.4);
    EXPECT_NEAR(darkHigh, 350.0, 0.4);
    EXPECT_TRUE(AnyIn(lit, 0.494, 0.496, 337.5, 339.5));
    EXPECT_TRUE(AnyIn(lit, 0.494, 0.496, 354.5, 356.5));
    EXPECT_FALSE(AnyIn(lit, 0.494, 0.496, 341, 353)) << "the corners leave the middle open";
}

TEST(TargetBoxes, TheLastSmallBoxSpokeIsAtPlusThreePointTwoDegrees) {
    // Between the small box's arcs (0.575 .. 0.665 of R), at radius 0.6 x 2000: the spoke at 350.2
    // degrees lies 4 pixels past where one at 350 would.
    const std::vector<Polar> lit = DrawOne(0.62, 347, 25, 2000);
    double highest = 0, lowest = 360;
    for (const Polar& p : lit)
        if (!p.dark && std::abs(p.amplitude - 0.6) < 0.0005 && p.degrees > 340 && p.degrees < 355) {
            highest = std::max(highest, p.degrees);
            lowest = std::min(lowest, p.degrees);
        }
    EXPECT_NEAR(highest, 350.2, 0.12);
    EXPECT_NEAR(lowest, 344.0, 0.12);
}

} // namespace
