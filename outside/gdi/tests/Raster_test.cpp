// Tests of the GDI stand-in's raster: turns and flips onto parallelograms, alpha laying, sub-byte and mask
// layouts, and the nearest colour-table entry.
#include "outside/gdi/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using gdi::PixelImage;
using gdi::PixelLayout;
using gdi::Point;

// A top-down image over its own bytes.
struct Picture {
    std::vector<uint8_t> bytes;
    PixelImage image;

    Picture(int32_t width, int32_t height, PixelLayout layout) {
        const int32_t stride = int32_t(((int64_t(width) * gdi::LayoutBits(layout) + 31) >> 3) & ~3);
        bytes.assign(size_t(stride) * size_t(height), 0);
        image.top = bytes.data();
        image.stride = stride;
        image.width = width;
        image.height = height;
        image.layout = layout;
    }
    uint8_t* Row(int32_t y) { return bytes.data() + size_t(y) * size_t(image.stride); }
};

// A picture of 8-bit grey indexes whose table maps index i to (i, i, i); names pixels by letter.
Picture Letters(int32_t width, int32_t height, const char* letters, std::vector<gdi::RgbQuad>& table) {
    table.resize(256);
    for (int i = 0; i < 256; ++i) table[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    Picture p(width, height, PixelLayout::Index8);
    p.image.colours = table.data();
    p.image.colourCount = 256;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) p.Row(y)[x] = uint8_t(letters[y * width + x]);
    return p;
}

std::string Text(Picture& p) {
    std::string text;
    for (int32_t y = 0; y < p.image.height; ++y) {
        if (y) text += '/';
        for (int32_t x = 0; x < p.image.width; ++x) text += char(p.Row(y)[x] ? p.Row(y)[x] : '.');
    }
    return text;
}

TEST(RasterTest, QuarterAndHalfTurnsAndFlipsOfAThreeByTwoPicture) {
    // Source rows "abc" over "def"; corners are where its upper-left, upper-right and lower-left go.
    struct Case {
        const char* what;
        int32_t width, height;
        Point corners[3];
        const char* expected;
    };
    const Case cases[] = {
        {"none", 3, 2, {{0, 0}, {3, 0}, {0, 2}}, "abc/def"},
        {"vertical flip", 3, 2, {{0, 2}, {3, 2}, {0, 0}}, "def/abc"},
        {"mirror", 3, 2, {{3, 0}, {0, 0}, {3, 2}}, "cba/fed"},
        {"half turn", 3, 2, {{3, 2}, {0, 2}, {3, 0}}, "fed/cba"},
        {"quarter turn clockwise", 2, 3, {{2, 0}, {2, 3}, {0, 0}}, "da/eb/fc"},
        {"quarter turn anticlockwise", 2, 3, {{0, 3}, {0, 0}, {2, 3}}, "cf/be/ad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<gdi::RgbQuad> table;
        Picture source = Letters(3, 2, "abcdef", table);
        Picture target(c.width, c.height, PixelLayout::Index8);
        target.image.colours = table.data();
        target.image.colourCount = 256;
        ASSERT_TRUE(gdi::DrawPixels(target.image, source.image, 0, 0, 3, 2, c.corners, gdi::RasterMode()));
        EXPECT_EQ(Text(target), c.expected);
    }
}

TEST(RasterTest, PartsOutsideEitherPictureAreLeftAlone) {
    std::vector<gdi::RgbQuad> table;
    Picture source = Letters(2, 1, "ab", table);
    Picture target(4, 1, PixelLayout::Index8);
    target.image.colours = table.data();
    target.image.colourCount = 256;
    // The target rectangle starts left of the picture; the source rectangle runs past the source.
    const Point corners[3] = {{-1, 0}, {3, 0}, {-1, 1}};
    ASSERT_TRUE(gdi::DrawPixels(target.image, source.image, 1, 0, 2, 1, corners, gdi::RasterMode()));
    // Target x -1, 0 take source x 1 ('b'); x 1, 2 take source x 2 (outside).
    EXPECT_EQ(Text(target), "b...");
}

TEST(RasterTest, SlantedParallelogramsAreRefused) {
    Picture source(2, 2, PixelLayout::Bgr24);
    Picture target(4, 4, PixelLayout::Bgr24);
    const Point corners[3] = {{0, 0}, {2, 1}, {0, 2}};
    EXPECT_FALSE(gdi::DrawPixels(target.image, source.image, 0, 0, 2, 2, corners, gdi::RasterMode()));
    Picture none(1, 1, PixelLayout::None);
    const Point plain[3] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_FALSE(gdi::DrawPixels(target.image, none.image, 0, 0, 1, 1, plain, gdi::RasterMode()));
}

// The fourth byte of a 32-bit target: the source's alpha, 0 from a source without alpha, and
// always 255 where the target's layout leaves it unused.
TEST(RasterTest, TheFourthByteOfThirtyTwoBitTargets) {
    struct Case {
        const char* what;
        PixelLayout from, to;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"24 to 32 with alpha", PixelLayout::Bgr24, PixelLayout::Bgra32, {1, 2, 3, 0}, {1, 2, 3, 0}},
        {"32 with alpha to 32 with alpha",
         PixelLayout::Bgra32,
         PixelLayout::Bgra32,
         {1, 2, 3, 9},
         {1, 2, 3, 9}},
        {"24 to 32 without alpha", PixelLayout::Bgr24, PixelLayout::Bgrx32, {1, 2, 3, 0}, {1, 2, 3, 255}},
        {"16-bit alpha to 32 with alpha",
         PixelLayout::Argb1555,
         PixelLayout::Bgra32,
         {0x1F, 0x80, 0, 0},
         {248, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture source(1, 1, c.from);
        std::copy(c.pixel.begin(), c.pixel.end(), source.bytes.begin());
        Picture target(1, 1, c.to);
        const Point corners[3] = {{0, 0}, {1, 0}, {0, 1}};
        ASSERT_TRUE(gdi::DrawPixels(target.image, source.image, 0, 0, 1, 1, corners, gdi::RasterMode()));
        EXPECT_EQ(target.bytes, c.expected);
    }
}

TEST(RasterTest, TwoBitIndexesAndCustomMasks) {
    // Two-bit indexes, most significant first: 0b11'10'01'00 holds 3, 2, 1, 0.
    std::vector<gdi::RgbQuad> grey = {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}};
    Picture source(4, 1, PixelLayout::Index2);
    source.bytes[0] = 0xE4;
    source.image.colours = grey.data();
    source.image.colourCount = 4;
    // 16-bit 4-4-4 target: red 0x0F00, green 0x00F0, blue 0x000F.
    Picture target(4, 1, PixelLayout::Masks16);
    target.image.masks[0] = 0x0F00;
    target.image.masks[1] = 0x00F0;
    target.image.masks[2] = 0x000F;
    const Point corners[3] = {{0, 0}, {4, 0}, {0, 1}};
    ASSERT_TRUE(gdi::DrawPixels(target.image, source.image, 0, 0, 4, 1, corners, gdi::RasterMode()));
    const uint8_t expected[8] = {0xFF, 0x0F, 0xAA, 0x0A, 0x55, 0x05, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(target.bytes.data(), expected, 8), 0);
}

// Colour pixels of each layout drawn into 8-bit indexes, unchanged, turned half round, doubled and
// shifted partly off the target: each index is the table entry nearest the colour of the source pixel
// that lands there (alpha plays no part), in runs of one colour and across them, and pixels no source
// pixel reaches keep what they held.
TEST(RasterTest, ColourPixelsBecomeTheNearestIndexes) {
    std::mt19937 random(11);
    std::vector<gdi::RgbQuad> table(16);
    for (gdi::RgbQuad& entry : table) entry = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
    constexpr int32_t kWidth = 13, kHeight = 7;
    struct Case {
        const char* what;
        int32_t width, height;
        Point corners[3];
        int (*sourceX)(int x);
        int (*sourceY)(int y);
    };
    const Case cases[] = {
        {"unchanged",
         kWidth,
         kHeight,
         {{0, 0}, {kWidth, 0}, {0, kHeight}},
         [](int x) { return x; },
         [](int y) { return y; }},
        {"half turn",
         kWidth,
         kHeight,
         {{kWidth, kHeight}, {0, kHeight}, {kWidth, 0}},
         [](int x) { return kWidth - 1 - x; },
         [](int y) { return kHeight - 1 - y; }},
        {"doubled",
         2 * kWidth,
         2 * kHeight,
         {{0, 0}, {2 * kWidth, 0}, {0, 2 * kHeight}},
         [](int x) { return x / 2; },
         [](int y) { return y / 2; }},
        {"shifted left by three",
         kWidth,
         kHeight,
         {{-3, 0}, {kWidth - 3, 0}, {-3, kHeight}},
         [](int x) { return x + 3 < kWidth ? x + 3 : -1; },
         [](int y) { return y; }},
    };
    for (const PixelLayout layout : {PixelLayout::Bgr24, PixelLayout::Bgrx32, PixelLayout::Bgra32}) {
        Picture source(kWidth, kHeight, layout);
        const int32_t bytes = int32_t(gdi::LayoutBits(layout) / 8);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* pixel = source.Row(y) + bytes * x;
                if (x > 0 && random() % 3 == 0) {
                    std::memcpy(pixel, pixel - bytes, size_t(bytes)); // a run of one colour
                    if (bytes == 4) pixel[3] = uint8_t(random());
                    continue;
                }
                const gdi::RgbQuad& near = table[random() % table.size()];
                const bool exact = random() % 2 == 0;
                pixel[0] = uint8_t(near.blue + (exact ? 0 : int(random() % 9) - 4));
                pixel[1] = uint8_t(near.green + (exact ? 0 : int(random() % 9) - 4));
                pixel[2] = uint8_t(near.red + (exact ? 0 : int(random() % 9) - 4));
                if (bytes == 4) pixel[3] = uint8_t(random());
            }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(gdi::LayoutBits(layout)) + " bits");
            Picture target(c.width, c.height, PixelLayout::Index8);
            target.image.colours = table.data();
            target.image.colourCount = uint32_t(table.size());
            std::fill(target.bytes.begin(), target.bytes.end(), uint8_t(0xEE));
            ASSERT_TRUE(gdi::DrawPixels(target.image, source.image, 0, 0, kWidth, kHeight, c.corners,
                                        gdi::RasterMode()));
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    const int sx = c.sourceX(x), sy = c.sourceY(y);
                    uint32_t expected = 0xEE;
                    if (sx >= 0) {
                        const uint8_t* pixel = source.Row(sy) + bytes * sx;
                        expected = gdi::NearestColourIndex(table.data(), uint32_t(table.size()), pixel[2],
                                                           pixel[1], pixel[0]);
                    }
                    ASSERT_EQ(target.Row(y)[x], expected) << "at " << x << ", " << y;
                }
        }
    }
}

TEST(RasterTest, NearestColourIndexKeepsTheFirstOfEquals) {
    const gdi::RgbQuad table[4] = {{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 0, 120, 0}, {0, 0, 110, 0}};
    EXPECT_EQ(gdi::NearestColourIndex(table, 4, 110, 0, 0), 3u); // exact
    EXPECT_EQ(gdi::NearestColourIndex(table, 3, 110, 0, 0), 1u); // 100 and 120 equally near
    EXPECT_EQ(gdi::NearestColourIndex(table, 0, 110, 0, 0), 0u);
    EXPECT_EQ(gdi::NearestColourIndex(nullptr, 4, 110, 0, 0), 0u);
}

} // namespace
