// Tests of the direct ramps: the fill's row step, the whole-block ramp's own row step and stored
// channels, the box ramps' equal corners and their axes (sine and cosine the other way round), and
// the shine angle held off 0.
#include <gtest/gtest.h>

#include <vector>

#include "title/glyphs/paint/DirectRamps.h"

namespace direct_ramps_test {

using namespace glyphs;

constexpr uint32_t kUntouched = 0xDEADBEEF;

TEST(DirectRamps, FillStepsRowsByTheStrideInWholePixels) {
    std::vector<uint32_t> pixels(12, kUntouched);
    // 4 × 3 + 2 bytes a row: rows 3 pixels apart.
    GRPixelBlock block{pixels.data(), 3, 2, 4 * 3 + 2};
    FillRectangle(block, 0x11223344);
    const std::vector<uint32_t> expected = {0x11223344, 0x11223344, 0x11223344, 0x11223344,
                                            0x11223344, 0x11223344, kUntouched, kUntouched,
                                            kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(pixels, expected);
    // Empty blocks are left alone.
    for (const GRPixelBlock empty :
         {GRPixelBlock{pixels.data(), 0, 2, 12}, GRPixelBlock{pixels.data(), 3, -1, 12}})
        FillRectangle(empty, 0);
    EXPECT_EQ(pixels, expected);
}

TEST(DirectRamps, WholeBlockRampIgnoresTheStride) {
    std::vector<uint32_t> pixels(40, kUntouched);
    GRPixelBlock block{pixels.data(), 4, 3, 400};
    GRRampRecord ramp;
    for (uint32_t& c : ramp.corners) c = 0x80402010;
    PaintFourCornerRamp(block, ramp);
    // The weights sum to 1 within rounding, and the sum is truncated: 0x80 may come out as 0x7F.
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i >= 12) {
            EXPECT_EQ(pixels[i], kUntouched) << i;
            continue;
        }
        EXPECT_GE(pixels[i] >> 24, 0x7Fu) << i;
        EXPECT_LE(pixels[i] >> 24, 0x80u) << i;
        EXPECT_GE(pixels[i] & 0xFF, 0x0Fu) << i;
    }
}

TEST(DirectRamps, StoredChannelsAboveTheByteBecome255) {
    const struct {
        double value;
        uint32_t stored;
    } rows[] = {{0.0, 0}, {10.7, 10}, {255.9, 255}, {256.0, 255}, {300.0, 255}, {-1.0, 255}, {-0.5, 0}};
    for (const auto& row : rows) EXPECT_EQ(StoredChannel(row.value), row.stored) << row.value;
}

TEST(DirectRamps, EqualCornersFillTheBox) {
    std::vector<uint32_t> pixels(64, 0);
    GRPixelBlock block{pixels.data(), 8, 8, 32};
    GRRampRecord ramp;
    for (uint32_t& c : ramp.corners) c = 0xFF336699;
    ramp.angle = 0.3;
    PaintTexturedFourCornerRamp(block, {14.0, 13.0, 3.0, 2.0, 0.5, 10.0, 9.0}, ramp, nullptr, nullptr,
                                nullptr);
    for (uint32_t p : pixels) EXPECT_EQ(p, 0xFF336699u);
}

// Box angle 0: the four-corner ramp's u runs with x (corner 1 to the right of corner 0), the classic
// ramp's with y, its v against x (a linear ramp at angle 0 changes along x only).
TEST(DirectRamps, BoxRampsTakeSineAndCosineTheOtherWayRound) {
    const DirectBox box{4.0, 4.0, 4.0, 4.0, 0.0, 0.0, 0.0};
    std::vector<uint32_t> four(64, 0), classic(64, 0);
    GRRampRecord ramp;
    ramp.corners[0] = 0xFF0000FF;
    ramp.corners[1] = 0xFF00FF00;
    ramp.corners[2] = 0xFFFF0000;
    ramp.corners[3] = 0xFF000000;
    PaintTexturedFourCornerRamp({four.data(), 8, 8, 32}, box, ramp, nullptr, nullptr, nullptr);
    auto channel = [](uint32_t p, int shift) { return (p >> shift) & 0xFF; };
    EXPECT_GT(channel(four[0], 0), 200u) << "corner 0 at the top left";
    EXPECT_GT(channel(four[7], 8), 200u) << "corner 1 at the top right";
    EXPECT_GT(channel(four[63], 16), 200u) << "corner 2 at the bottom right";
    GRClassicRampRecord twoColour;
    twoColour.colourA = 0xFF000000;
    twoColour.colourB = 0xFF0000FF;
    twoColour.startPercent = 100.0;
    twoColour.endPercent = 0.0;
    twoColour.stripes = -1;
    PaintClassicRamp({classic.data(), 8, 8, 32}, box, &twoColour, nullptr);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 1; j < 8; ++j)
            EXPECT_EQ(classic[size_t(j * 8 + i)], classic[size_t(i)]) << "a column of one colour";
    EXPECT_NE(classic[0] & 0xFF, classic[7] & 0xFF);
}

TEST(DirectRamps, ShineAngleZeroActsAsATinyOne) {
    auto paint = [](double angle, double width) {
        std::vector<uint32_t> pixels(100, 0);
        GRRampRecord ramp;
        for (uint32_t& c : ramp.corners) c = 0xFF102030;
        ramp.shineWidth = width;
        ramp.shineColour = 0xFFFFFFFF;
        ramp.shineAngle = angle;
        ramp.shinePosition = 0.0;
        PaintFourCornerRamp({pixels.data(), 10, 10, 40}, ramp);
        return pixels;
    };
    EXPECT_EQ(paint(0.0, 2.0), paint(0.001, 2.0));
    EXPECT_EQ(paint(-0.0005, 2.0), paint(0.001, 2.0));
    EXPECT_NE(paint(0.0, 2.0), paint(0.0, 0.0)) << "the shine shows";
    EXPECT_NE(paint(0.0, 2.0), paint(0.3, 2.0));
}

TEST(DirectRamps, ClassicRampWithoutRecordStartsTransparentAndKeysTheTexture) {
    std::vector<uint32_t> pixels(4, kUntouched);
    GRTextureRecord texture;
    texture.callback = [](int32_t x, int32_t y, void*) { return uint32_t(0x80000000u | (x << 8) | y); };
    texture.keyChannel = 4;
    PaintClassicRamp({pixels.data(), 2, 2, 8}, {1, 1, 1, 1, 0, 10.0, 20.0}, nullptr, &texture);
    // Colour from the texture at (10 + x, 20 + y); alpha 0 keyed stays 0.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0x00000A14, 0x00000B14, 0x00000A15, 0x00000B15}));
}

} // namespace direct_ramps_test
