// Tests of the menu colour conversions between RGB bytes and hue, saturation, lightness fractions.
#include "dvd/platform/base/pixmaps/ColourConversion.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct RgbToHslRow {
    uint8_t r, g, b;
    double hue, saturation, lightness;
};

// Rows worked out from the conversion's definition: the primaries, a grey, and magenta, whose hue
// sector comes out negative and is turned into 5/6.
constexpr RgbToHslRow kRgbToHsl[] = {
    {255, 0, 0, 0.0, 1.0, 0.5},
    {0, 0, 255, 2.0 / 3.0, 1.0, 0.5},
    {0, 255, 0, 1.0 / 3.0, 1.0, 0.5},
    {128, 128, 128, 0.0, 0.0, 128.0 / 255.0},
    {255, 0, 255, 5.0 / 6.0, 1.0, 0.5},
    {0, 0, 0, 0.0, 0.0, 0.0},
    {255, 255, 255, 0.0, 0.0, 1.0},
    // Lightness above 0.5: saturation d / (2 - max - min).
    {255, 128, 128, 0.0, (127.0 / 255.0) / (2.0 - 1.0 - 128.0 / 255.0), (255.0 + 128.0) / 510.0},
};

TEST(HslConversionTest, RGBToHSLTable) {
    for (const RgbToHslRow& row : kRgbToHsl) {
        SCOPED_TRACE(::testing::Message() << int(row.r) << ", " << int(row.g) << ", " << int(row.b));
        double hue = -1.0, saturation = -1.0, lightness = -1.0;
        RGBToHSL(row.r, row.g, row.b, hue, saturation, lightness);
        EXPECT_DOUBLE_EQ(hue, row.hue);
        EXPECT_DOUBLE_EQ(saturation, row.saturation);
        EXPECT_DOUBLE_EQ(lightness, row.lightness);
    }
}

struct HslToRgbRow {
    double hue, saturation, lightness;
    uint8_t r, g, b;
};

constexpr HslToRgbRow kHslToRgb[] = {
    {0.0, 1.0, 0.5, 255, 0, 0},       {0.0, 0.0, 1.0, 255, 255, 255},
    {0.7, 0.0, 1.0, 255, 255, 255},                                   // any hue without saturation
    {2.0 / 3.0, 1.0, 0.5, 0, 0, 255}, {0.0, 0.0, 0.5, 127, 127, 127}, // 127.5 truncated
};

TEST(HslConversionTest, HslToRgbTable) {
    for (const HslToRgbRow& row : kHslToRgb) {
        SCOPED_TRACE(::testing::Message() << row.hue << ", " << row.saturation << ", " << row.lightness);
        uint8_t r = 1, g = 1, b = 1;
        HslToRgb(row.hue, row.saturation, row.lightness, r, g, b);
        EXPECT_EQ(int(r), int(row.r));
        EXPECT_EQ(int(g), int(row.g));
        EXPECT_EQ(int(b), int(row.b));
    }
}

// The primaries, white and black come back exactly; other colours may lose one step to truncation
// (yellow's red channel comes back as 254).
TEST(HslConversionTest, PrimariesWhiteAndBlackSurviveTheRoundTrip) {
    const uint8_t colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    for (const auto& c : colours) {
        double h = 0.0, s = 0.0, l = 0.0;
        RGBToHSL(c[0], c[1], c[2], h, s, l);
        uint8_t r = 0, g = 0, b = 0;
        HslToRgb(h, s, l, r, g, b);
        EXPECT_EQ(int(r), int(c[0])) << h;
        EXPECT_EQ(int(g), int(c[1])) << h;
        EXPECT_EQ(int(b), int(c[2])) << h;
    }
}

} // namespace
