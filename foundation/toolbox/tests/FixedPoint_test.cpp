// Tests of the fixed-point arithmetic: conversions at their limits, FixDiv (with 0 / 0), FracMul,
// the sine and cosine, and HSV to RGB in every hue sector.
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr Fixed kMax = 0x7FFFFFFF;
constexpr Fixed kMin = static_cast<Fixed>(0x80000000u);

TEST(FixedPointTest, DivisionRows) {
    const struct {
        Fixed a, b, expected;
    } rows[] = {
        {0x30000, 0x20000, 0x18000},
        {1, 0, kMax},
        {-1, 0, kMin},
        {0, 0, 0}, // no number: 0, never the conversion of a NaN
        {0x7FFFFFFF, 1, kMax},
        {kMin, 1, kMin},
        {1, 3, 21845},
        {-0x10000, 0x30000, -21845},
        {6, 4, 0x18000}, // the scale of a and b does not matter
        {0x10000, 0x20000, 0x8000},
    };
    for (const auto& row : rows) EXPECT_EQ(FixDiv(row.a, row.b), row.expected) << row.a << " / " << row.b;
}

TEST(FixedPointTest, FracProductRows) {
    const struct {
        Frac a, b, expected;
    } rows[] = {
        {0x40000000, 0x40000000, 0x40000000},
        {0x7FFFFFFF, 0x7FFFFFFF, kMax},
        {kMin, 0x40000000, kMin},
        {0x20000000, 0x20000000, 0x10000000},
        {-0x20000000, 0x20000000, -0x10000000},
        {kMin, kMin, kMax},
        {1, 1, 0},
    };
    for (const auto& row : rows) EXPECT_EQ(FracMul(row.a, row.b), row.expected) << row.a << " x " << row.b;
}

TEST(FixedPointTest, SineAndCosine) {
    EXPECT_EQ(FracCos(0), 0x40000000);
    EXPECT_EQ(FracSin(0), 0);
    EXPECT_EQ(FracSin(102943), 0x3FFFFFFF); // just below pi / 2: truncated toward zero
    EXPECT_EQ(FracSin(-102943), -0x3FFFFFFF);
    EXPECT_EQ(FracCos(205887), Frac(0xC0000001u)); // just below pi
}

TEST(FixedPointTest, RealConversionLimits) {
    using elvast::toolbox::FixedFromReal;
    using elvast::toolbox::FracFromReal;
    const long double infinity = std::numeric_limits<long double>::infinity();
    const struct {
        long double value;
        Fixed expected;
    } fixedRows[] =
        {
            {32768, kMax},     {32767.5L, 0x7FFF8000}, {-32768, kMin},
            {-32768.5L, kMin}, // scaled below 32 bits
            {-32769, kMin},    {1.99999L, 131071},     {-1.5L, -0x18000},
            {infinity, kMax},  {-infinity, kMin},      {std::nanl(""), 0},
        };
    for (const auto& row : fixedRows) EXPECT_EQ(FixedFromReal(row.value), row.expected) << double(row.value);
    const struct {
        long double value;
        Frac expected;
    } fracRows[] = {
        {2, kMax},          {-2, kMin}, {1.5L, 0x60000000}, {-0.5L, -0x20000000}, {1.9999999999L, 0x7FFFFFFF},
        {std::nanl(""), 0},
    };
    for (const auto& row : fracRows) EXPECT_EQ(FracFromReal(row.value), row.expected) << double(row.value);
    EXPECT_EQ(elvast::toolbox::RealFromFixed(-0x18000), -1.5L);
    EXPECT_EQ(elvast::toolbox::RealFromFrac(0x60000000), 1.5L);
}

// Expected colours worked by hand from the six-sector rule (16.16 products truncated).
TEST(FixedPointTest, HsvToRgbInEverySector) {
    const struct {
        HSVColor hsv;
        uint16_t red, green, blue;
    } rows[] = {
        {{0x0000, 0x0000, 0x8000}, 0x8000, 0x8000, 0x8000}, // no saturation: grey of the value
        {{0x1234, 0x0000, 0xFFFF}, 0xFFFF, 0xFFFF, 0xFFFF},
        {{0x0000, 0xFFFF, 0xFFFF}, 0xFFFF, 0x0000, 0x0000}, // sector 0
        {{0x0000, 0x8000, 0x8000}, 0x8000, 0x4000, 0x4000},
        {{0x4000, 0xFFFF, 0xFFFF}, 0x8000, 0xFFFF, 0x0000}, // sector 1
        {{0x5555, 0xFFFF, 0xFFFF}, 0x0002, 0xFFFF, 0x0000},
        {{0x6000, 0xFFFF, 0xFFFF}, 0x0000, 0xFFFF, 0x4000}, // sector 2
        {{0x8000, 0xFFFF, 0xFFFF}, 0x0000, 0xFFFF, 0xFFFF}, // sector 3
        {{0xAAAA, 0xFFFF, 0xFFFF}, 0x0000, 0x0004, 0xFFFF},
        {{0xB000, 0xFFFF, 0xFFFF}, 0x2000, 0x0000, 0xFFFF}, // sector 4
        {{0xF000, 0xFFFF, 0xFFFF}, 0xFFFF, 0x0000, 0x6000}, // sector 5
    };
    for (const auto& row : rows) {
        RGBColor rgb{1, 2, 3};
        HSV2RGB(&row.hsv, &rgb);
        EXPECT_EQ(rgb.red, row.red) << row.hsv.hue;
        EXPECT_EQ(rgb.green, row.green) << row.hsv.hue;
        EXPECT_EQ(rgb.blue, row.blue) << row.hsv.hue;
    }
    RGBColor untouched{1, 2, 3};
    HSV2RGB(nullptr, &untouched);
    EXPECT_EQ(untouched.red, 1);
}

} // namespace
