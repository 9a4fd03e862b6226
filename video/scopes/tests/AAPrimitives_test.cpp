// The anti-aliased primitives: ramps, clipping, Wu lines (blended), circles and arcs (replacing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "video/scopes/AAPrimitives.h"
#include "video/scopes/TargetBoxes.h"
#include "video/scopes/tests/ScopeTestSupport.h"

namespace {

using scopetest::Canvas;

constexpr pruvel::RGB16 kWhite{0xFFFF, 0xFFFF, 0xFFFF};

pruvel::ColourRamp Ramp(const pruvel::RGB16& colour) {
    pruvel::ColourRamp ramp;
    pruvel::BuildColourRamp(ramp, colour);
    return ramp;
}

TEST(ColourRamp, StepsDownByOne256thOfTheColour) {
    const pruvel::ColourRamp ramp = Ramp(pruvel::RGB16{0xCD00, 0x9200, 0x1900});
    EXPECT_EQ(ramp[0].red, 0xCD00);
    EXPECT_EQ(ramp[1].red, 0xCC33);
    EXPECT_EQ(ramp[255].red, 0x00CD);
    EXPECT_EQ(ramp[1].green, 0x9200 - 0x92);
    EXPECT_EQ(ramp[255].blue, 0x0019);
}

TEST(ClipLineToRect, KeepsWhatLiesInsideTheExclusiveMaxima) {
    struct Case {
        const char* name;
        int32_t in[4];
        bool kept;
        int32_t out[4];
    };
    // The rectangle 0 .. 9 x 0 .. 9 (maxima 10 exclusive).
    const Case cases[] = {
        {"on the last column", {9, 2, 9, 7}, true, {9, 2, 9, 7}},
        {"on the last row", {0, 9, 9, 9}, true, {0, 9, 9, 9}},
        {"inside", {1, 1, 8, 5}, true, {1, 1, 8, 5}},
        {"left of it", {-5, 0, -1, 9}, false, {}},
        {"right of it", {10, 0, 20, 9}, false, {}},
        {"across, horizontal", {-10, 4, 20, 4}, true, {0, 4, 9, 4}},
        {"across, vertical", {3, -10, 3, 30}, true, {3, 0, 3, 9}},
        // (-10, 0) moves to x 0 (y + 10 x 10 / 20 = 5); (10, 10) to x 9 (y - 5 / 10, truncated: 10), then
        // to y 9 (x - 9 / 5, truncated: 8).
        {"in from the left", {-10, 0, 10, 10}, true, {0, 5, 8, 9}},
        {"past a corner", {-5, 3, 3, -5}, false, {}},
    };
    for (const Case& c : cases) {
        int32_t x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        EXPECT_EQ(pruvel::ClipLineToRect(x0, y0, x1, y1, 0, 0, 10, 10), c.kept) << c.name;
        if (!c.kept) continue;
        EXPECT_EQ(x0, c.out[0]) << c.name;
        EXPECT_EQ(y0, c.out[1]) << c.name;
        EXPECT_EQ(x1, c.out[2]) << c.name;
        EXPECT_EQ(y1, c.out[3]) << c.name;
    }
}

class PrimitivesTest : public ::testing::Test {
protected:
    Canvas canvas{64, 48};
    void SetUp() override {
        canvas.Fill(0);
        pruvel::SetDrawTarget(canvas.Bitmap());
    }
    std::set<std::pair<int32_t, int32_t>> Lit() const {
        std::set<std::pair<int32_t, int32_t>> lit;
        for (int32_t y = 0; y < canvas.Height(); ++y)
            for (int32_t x = 0; x < canvas.Width(); ++x)
                if (canvas.At(x, y) != 0) lit.emplace(x, y);
        return lit;
    }
};

TEST_F(PrimitivesTest, StraightLinesAreOpaqueWithBothEnds) {
    struct Case {
        int32_t x0, y0, x1, y1;
    };
    for (const Case& c : {Case{5, 10, 20, 10}, Case{7, 3, 7, 30}, Case{30, 5, 40, 15}, Case{40, 5, 30, 15}}) {
        canvas.Fill(0);
        pruvel::DrawAALine(c.x0, c.y0, c.x1, c.y1, Ramp(kWhite));
        const int32_t steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
        std::set<std::pair<int32_t, int32_t>> expected;
        for (int32_t i = 0; i <= steps; ++i)
            expected.emplace(c.x0 + i * (c.x1 > c.x0) - i * (c.x1 < c.x0),
                             c.y0 + i * (c.y1 > c.y0) - i * (c.y1 < c.y0));
        EXPECT_EQ(Lit(), expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        for (const auto& [x, y] : expected) EXPECT_EQ(canvas.At(x, y), 0xFFFFFFFFu);
    }
}

TEST_F(PrimitivesTest, ShallowLinesBlendEachInnerPairFromBothEnds) {
    // dx 10, dy 3 (memory rows upward from row 47 - 20 = 27 to 24): adjust = 3 x 65536 / 10 = 19660, so
    // the 16-bit accumulator wraps at steps 4 and 7 from each end.
    pruvel::DrawAALine(5, 20, 15, 23, Ramp(kWhite));
    EXPECT_EQ(canvas.At(5, 20), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(15, 23), 0xFFFFFFFFu);
    // From the start (y 20, moving down the screen) the pairs of steps 1-3 are rows 20/21, 4-6 rows
    // 21/22, 7-9 rows 22/23; from the end (y 23 moving up) steps 1-3 rows 23/22, 4-6 22/21, 7-9 21/20.
    std::set<std::pair<int32_t, int32_t>> expected{{5, 20}, {15, 23}};
    const auto startRow = [](int32_t step) { return 20 + (step >= 4) + (step >= 7); };
    for (int32_t step = 1; step <= 9; ++step) {
        expected.emplace(5 + step, startRow(step));
        expected.emplace(5 + step, startRow(step) + 1);
        expected.emplace(15 - step, 23 - (startRow(step) - 20));
        expected.emplace(15 - step, 23 - (startRow(step) - 20) - 1);
    }
    EXPECT_EQ(Lit(), expected);
    for (int32_t x = 6; x < 15; ++x)
        for (int32_t y = 20; y <= 23; ++y)
            if (canvas.At(x, y) != 0) {
                EXPECT_LT(canvas.At(x, y) >> 24, 255u) << "blended: " << x << "," << y;
            }
    // Pixel (6, 20): step 1 from (5, 20) blends it with weight 19660 >> 8 = 76 on black, giving entry 76
    // of white's ramp, 0xFFFF - 76 x 0xFF = 46155 (180 after the shift); step 9 from the other end (its
    // accumulator 45868, weight 179) gives it the neighbour's weight 255 - 179 = 76 again.
    const uint32_t entry76 = 0xFFFF - 76 * 0xFF;
    const uint32_t channel = (180 * 76 + entry76) >> 8;
    EXPECT_EQ(canvas.At(6, 20), ((255u - 76u) << 24) | (channel << 16) | (channel << 8) | channel);
}

TEST_F(PrimitivesTest, ASquareEllipseIsACircle) {
    pruvel::DrawAAEllipse(ScopeRect{10, 4, 50, 44}, Ramp(kWhite));
    // r 20, centre (30, 24): the four extreme points in the full colour, top byte 0 (replacing).
    for (const auto& [x, y] : {std::pair{50, 24}, std::pair{30, 4}, std::pair{10, 24}, std::pair{30, 44}})
        EXPECT_EQ(canvas.At(x, y), 0x00FFFFFFu) << x << "," << y;
    // Symmetric under swapping the axes about the centre, and every pixel near the radius.
    for (const auto& [x, y] : Lit()) {
        EXPECT_EQ(canvas.At(x, y), canvas.At(30 + (y - 24), 24 + (x - 30))) << x << "," << y;
        EXPECT_NEAR(std::hypot(x - 30, y - 24), 20.0, 1.5) << x << "," << y;
        EXPECT_EQ(canvas.At(x, y) >> 24, 0u);
    }
    EXPECT_GT(Lit().size(), 150u);
}

TEST_F(PrimitivesTest, ArcThroughZeroDrawsOctantsSevenAndZero) {
    pruvel::DrawAAArc(ScopeRect{10, 4, 50, 44}, 350, 10, Ramp(kWhite));
    int32_t above = 0, below = 0;
    for (const auto& [x, y] : Lit()) {
        const double degrees = std::atan2(-(y - 24), x - 30) * 180.0 / M_PI;
        // The last step of an octant's arc is the one past r sin(10 degrees) = 3: 4 rows, 11.3 degrees.
        EXPECT_LE(std::abs(degrees), 12.0) << x << "," << y;
        (y < 24 ? above : below) += y != 24 ? 1 : 0;
    }
    EXPECT_GT(above, 2) << "octant 0 up to 10 degrees";
    EXPECT_GT(below, 2) << "octant 7 from 350 degrees";
    EXPECT_EQ(canvas.At(50, 24), 0x00FFFFFFu) << "the axis point";
    canvas.Fill(0);
    pruvel::DrawAAArc(ScopeRect{10, 4, 50, 44}, 30, 30, Ramp(kWhite));
    EXPECT_TRUE(Lit().empty()) << "equal angles draw nothing";
}

TEST_F(PrimitivesTest, ArcsAndEllipsesReplaceLinesBlend) {
    const pruvel::ColourRamp ramp = Ramp(kWhite);
    canvas.Fill(0xFF404040);
    pruvel::DrawAAEllipse(ScopeRect{10, 4, 50, 44}, ramp);
    pruvel::DrawAAArc(ScopeRect{12, 6, 48, 42}, 0, 90, ramp);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t p = canvas.At(x, y);
            if (p == 0xFF404040) continue;
            // A replaced pixel is a ramp entry as it stands: top byte 0, nothing of the grey.
            bool entry = false;
            for (const pruvel::RGB16& e : ramp) entry = entry || p == pruvel::RampPixel(e);
            EXPECT_TRUE(entry) << x << "," << y;
        }
    canvas.Fill(0xFF404040);
    pruvel::DrawAALine(5, 20, 15, 23, ramp);
    // The blended pixel keeps part of the grey: (0x40 x 76 + entry 76) >> 8, twice.
    const uint32_t once = (0x40 * 76 + (0xFFFF - 76 * 0xFF)) >> 8;
    const uint32_t twice = (once * 76 + (0xFFFF - 76 * 0xFF)) >> 8;
    EXPECT_EQ(canvas.At(6, 20) & 0xFF, twice);
}

TEST_F(PrimitivesTest, TheDrawClipKeepsEveryWriteInside) {
    const ScopeRect clip{20, 10, 40, 30};
    pruvel::SetDrawClip(clip);
    pruvel::DrawAAEllipse(ScopeRect{0, 0, 60, 48}, Ramp(kWhite));
    pruvel::DrawAAArc(ScopeRect{0, 0, 60, 48}, 0, 359, Ramp(kWhite));
    pruvel::DrawAALine(0, 0, 63, 47, Ramp(kWhite));
    pruvel::DrawAALine(0, 20, 63, 25, Ramp(kWhite));
    EXPECT_FALSE(Lit().empty());
    for (const auto& [x, y] : Lit()) EXPECT_TRUE(pruvel::Contains(clip, x, y)) << x << "," << y;
}

TEST(CircleIntensities, SizedToTheRadius) {
    // Radii past 1023 get a table as long as they need (ASan would catch a read past a fixed one).
    const std::vector<uint8_t> table = pruvel::CircleIntensities(1500);
    ASSERT_EQ(table.size(), 1501u);
    EXPECT_EQ(table[0], 0);    // q = 1500 exactly
    EXPECT_EQ(table[1500], 0); // q = 0
    // i = 1: q = sqrt(2249999) = 1499.99967; (1 - 0.99967) x 255 + 0.5 = 0.58 -> 0; i = 100: q =
    // 1496.6630, ceil - q = 0.3370, x 255 = 85.9 + 0.5 -> 86.
    EXPECT_EQ(table[100], 86);
    Canvas canvas(320, 240);
    canvas.Fill(0);
    pruvel::SetDrawTarget(canvas.Bitmap());
    // r 1500 about (-1300, 120): the right side crosses the bitmap.
    pruvel::DrawAAEllipse(ScopeRect{-2800, -1380, 200, 1620}, Ramp(kWhite));
    pruvel::DrawAAArc(ScopeRect{-2800, -1380, 200, 1620}, 0, 90, Ramp(kWhite));
    int32_t lit = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) lit += canvas.At(x, y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 100);
}

} // namespace
