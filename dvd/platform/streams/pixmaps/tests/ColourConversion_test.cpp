// Tests of colour conversion between RGB and YCrCb: palette conversions both ways and decoder channels.
#include "dvd/platform/base/pixmaps/ColourConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct BytesToYCrCbRow {
    uint8_t r, g, b;
    int32_t y, cr, cb;
};

// Expected values worked out by hand from the conversion's coefficients.
constexpr BytesToYCrCbRow kBytesToYCrCb[] = {
    {0, 0, 0, 16, 128, 128},        // black
    {255, 255, 255, 235, 128, 128}, // white: each chroma row sums to zero
    {255, 0, 0, 81, 240, 90},       // red
    {0, 255, 0, 145, 34, 54},       // green
    {0, 0, 255, 41, 110, 240},      // blue: 240.5 less a rounding step of 1/255
};

TEST(ColourConversionTest, RGBBytesToYCrCbTable) {
    for (const auto& row : kBytesToYCrCb) {
        SCOPED_TRACE(::testing::Message() << "rgb " << int(row.r) << ',' << int(row.g) << ',' << int(row.b));
        int32_t y = -1, cr = -1, cb = -1;
        RGBBytesToYCrCb(row.r, row.g, row.b, y, cr, cb);
        EXPECT_EQ(y, row.y);
        EXPECT_EQ(cr, row.cr);
        EXPECT_EQ(cb, row.cb);
    }
}

TEST(ColourConversionTest, RGBToYCrCbAnswersCb) {
    int32_t y, cr, cb;
    EXPECT_EQ(RGBToYCrCb(1.0, 0.0, 0.0, y, cr, cb), 90);
    EXPECT_EQ(cb, 90);
    EXPECT_EQ(RGBToYCrCb(0.0, 0.0, 0.0, y, cr, cb), 128);
}

TEST(ColourConversionTest, RGBToYCrCbHoldsChannelsOutsideTheUnitRange) {
    struct Row {
        double r, g, b;
        int32_t y, cr, cb;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {-0.5, -1e300, -inf, 16, 128, 128}, // below 0: black
        {nan, nan, nan, 16, 128, 128},      // NaN: black
        {2.0, 1e300, inf, 235, 128, 128},   // above 1: white
        {7.0, 0.0, -3.0, 81, 240, 90},      // each channel on its own: red
    };
    for (const auto& row : rows) {
        int32_t y = -1, cr = -1, cb = -1;
        RGBToYCrCb(row.r, row.g, row.b, y, cr, cb);
        EXPECT_EQ(y, row.y);
        EXPECT_EQ(cr, row.cr);
        EXPECT_EQ(cb, row.cb);
    }
}

struct YCrCbToBytesRow {
    int32_t y, cr, cb;
    uint8_t r, g, b;
};

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

constexpr YCrCbToBytesRow kYCrCbToBytes[] = {
    {16, 128, 128, 0, 0, 0},             // studio black
    {235, 128, 128, 255, 255, 255},      // studio white
    {0, 128, 128, 0, 0, 0},              // below black: clamped
    {255, 128, 128, 255, 255, 255},      // above white: clamped
    {81, 240, 90, 254, 0, 0},            // red comes back a step short
    {kMin32, kMin32, kMin32, 0, 255, 0}, // extremes: no overflow, every channel clamped
    {kMax32, kMax32, kMax32, 255, 0, 255},
};

TEST(ColourConversionTest, YCrCbToRGBBytesTable) {
    for (const auto& row : kYCrCbToBytes) {
        SCOPED_TRACE(::testing::Message() << "ycrcb " << row.y << ',' << row.cr << ',' << row.cb);
        uint8_t r = 7, g = 7, b = 7;
        YCrCbToRGBBytes(row.y, row.cr, row.cb, r, g, b);
        EXPECT_EQ(r, row.r);
        EXPECT_EQ(g, row.g);
        EXPECT_EQ(b, row.b);
    }
}

TEST(ColourConversionTest, YCrCbToRGBClampsToExactBounds) {
    double r, g, b;
    YCrCbToRGB(0, 128, 128, r, g, b);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(b, 0.0);
    YCrCbToRGB(255, 128, 128, r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 1.0);
    // Inside the range the value is kept as computed: (235 - 16) * 0.00456621 lies just below 1.
    YCrCbToRGB(235, 128, 128, r, g, b);
    EXPECT_DOUBLE_EQ(r, 219 * 0.00456621);
    EXPECT_LT(r, 1.0);
}

TEST(ColourConversionTest, RoundTripKeepsPaletteTriples) {
    // Red loses a step on the way back; its YCrCb triple, which palettes store, survives a second trip.
    int32_t y, cr, cb;
    RGBBytesToYCrCb(255, 0, 0, y, cr, cb);
    uint8_t r, g, b;
    YCrCbToRGBBytes(y, cr, cb, r, g, b);
    EXPECT_EQ(r, 254);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    int32_t y2, cr2, cb2;
    RGBBytesToYCrCb(r, g, b, y2, cr2, cb2);
    EXPECT_EQ(y2, 81);
    EXPECT_EQ(cr2, 240);
    EXPECT_EQ(cb2, 90);
}

enum class Channel { kRed, kGreen, kBlue };

struct DecoderRow {
    Channel channel;
    int16_t y, cb, cr;
    uint8_t expected;
};

constexpr int16_t kMin16 = std::numeric_limits<int16_t>::min();
constexpr int16_t kMax16 = std::numeric_limits<int16_t>::max();

// Expected values from the decoder coefficients: 219 * 1.164 = 254.916, 112 * 1.596 = 178.752,
// 112 * 2.017 = 225.904, 112 * 1.164 = 130.368.
constexpr DecoderRow kDecoderChannels[] = {
    {Channel::kRed, 235, 128, 240, 255}, // 433.668: clamped
    {Channel::kRed, 235, 128, 128, 254}, // 254.916: truncated, not rounded
    {Channel::kRed, 128, 128, 128, 130},
    {Channel::kRed, 16, 128, 128, 0},
    {Channel::kRed, 16, 128, 0, 0},   // -204.288: clamped
    {Channel::kRed, 16, 128, 127, 0}, // -1.596 truncates to -1: clamped
    {Channel::kGreen, 16, 128, 128, 0},
    {Channel::kGreen, 235, 128, 128, 254},
    {Channel::kGreen, 128, 128, 128, 130},
    {Channel::kGreen, 128, 240, 240, 0},  // 130.368 - 91.056 - 43.904 = -4.592: clamped
    {Channel::kGreen, 235, 0, 0, 255},    // 254.916 + 104.064 + 50.176: clamped
    {Channel::kBlue, 235, 240, 128, 255}, // 480.82: clamped
    {Channel::kBlue, 128, 128, 128, 130},
    {Channel::kBlue, 16, 127, 128, 0}, // -2.017: clamped
    // Extremes of the 16-bit arguments: each clamped by the sign of the whole value.
    {Channel::kRed, kMax16, 0, kMax16, 255},
    {Channel::kRed, kMin16, 0, kMin16, 0},
    {Channel::kGreen, kMax16, kMin16, kMin16, 255},
    {Channel::kGreen, kMin16, kMax16, kMax16, 0},
    {Channel::kBlue, kMax16, kMax16, 0, 255},
    {Channel::kBlue, kMin16, kMin16, 0, 0},
    {Channel::kRed, 16, 0, kMax16, 255}, // 52091.844: beyond 16 bits, still above 255
};

TEST(ColourConversionTest, DecoderChannelsTable) {
    for (const auto& row : kDecoderChannels) {
        SCOPED_TRACE(::testing::Message() << "channel " << int(row.channel) << " y " << row.y << " cb "
                                          << row.cb << " cr " << row.cr);
        switch (row.channel) {
        case Channel::kRed:
            EXPECT_EQ(YCrToRed(row.y, row.cr), row.expected);
            break;
        case Channel::kGreen:
            EXPECT_EQ(YCbCrToGreen(row.y, row.cb, row.cr), row.expected);
            break;
        case Channel::kBlue:
            EXPECT_EQ(YCbToBlue(row.y, row.cb), row.expected);
            break;
        }
    }
}

} // namespace
