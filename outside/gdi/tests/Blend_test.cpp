// Tests of the GDI stand-in's transparent and alpha-blended copies: the key colour left out, the
// constant and per-pixel alpha mixes rounded to the nearest value, stretching, and pixels outside either
// bitmap left alone.
#include "outside/gdi/Gdi.h"
#include "outside/gdi/tests/GdiTestDibs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using gditest::ColourAt;
using gditest::SectionDc;
using gditest::TestDib;

// Writes 0xAARRGGBB into pixel (x, y) of a top-down 32-bit section of the given width.
void Put(const SectionDc& dc, int32_t width, int32_t x, int32_t y, uint32_t argb) {
    std::memcpy(dc.Bits() + (size_t(y) * size_t(width) + size_t(x)) * 4, &argb, 4);
}

void Fill(const SectionDc& dc, int32_t width, int32_t height, uint32_t argb) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) Put(dc, width, x, y, argb);
}

TEST(GdiBlendTest, TransparentCopyLeavesTheKeyColourOut) {
    const TestDib dib(4, -2, 32);
    SectionDc source(dib), target(dib);
    Fill(target, 4, 2, 0x00102030);
    Fill(source, 4, 2, 0x00FF00FF); // magenta, the key below
    Put(source, 4, 1, 0, 0x00C08040);
    Put(source, 4, 2, 1, 0x00FF00FE); // one step from the key: copied
    ASSERT_TRUE(gdi::TransparentBlt(target.Dc(), 0, 0, 4, 2, source.Dc(), 0, 0, 4, 2, 0x00FF00FF));
    EXPECT_EQ(ColourAt(target.Dc(), 0, 0), 0x302010u) << "key colour: the target stays";
    EXPECT_EQ(ColourAt(target.Dc(), 1, 0), 0x4080C0u);
    EXPECT_EQ(ColourAt(target.Dc(), 2, 1), 0xFE00FFu);
    EXPECT_EQ(ColourAt(target.Dc(), 3, 1), 0x302010u);
}

TEST(GdiBlendTest, TransparentCopyStretchesAndStaysInside) {
    const TestDib small(2, -1, 32), large(6, -4, 32);
    SectionDc source(small), target(large);
    Fill(target, 6, 4, 0);
    Put(source, 2, 0, 0, 0x00000011);
    Put(source, 2, 1, 0, 0x00000022);
    // Twice as wide and high, placed so that its right half falls outside the target.
    ASSERT_TRUE(gdi::TransparentBlt(target.Dc(), 4, 1, 4, 2, source.Dc(), 0, 0, 2, 1, 0x00FF00FF));
    EXPECT_EQ(ColourAt(target.Dc(), 4, 1), 0x110000u);
    EXPECT_EQ(ColourAt(target.Dc(), 5, 2), 0x110000u);
    EXPECT_EQ(ColourAt(target.Dc(), 3, 1), 0u);
    EXPECT_EQ(ColourAt(target.Dc(), 4, 3), 0u);
    // Negative extents (mirroring) and bad dcs are refused.
    EXPECT_FALSE(gdi::TransparentBlt(target.Dc(), 0, 0, -2, 1, source.Dc(), 0, 0, 2, 1, 0));
    EXPECT_FALSE(gdi::TransparentBlt(nullptr, 0, 0, 2, 1, source.Dc(), 0, 0, 2, 1, 0));
}

TEST(GdiBlendTest, ConstantAlphaMixesAndRounds) {
    const TestDib dib(1, -1, 32);
    struct Row {
        uint8_t alpha;
        uint32_t expected; // source 200, 100, 0 over target 100, 100, 255
    };
    // round(200 a / 255 + 100 (255 - a) / 255) and round(255 (255 - a) / 255).
    for (const Row row : {Row{255, 0xC86400}, Row{0, 0x6464FF}, Row{128, 0x96647F}, Row{64, 0x7D64BF}}) {
        SectionDc source(dib), target(dib);
        Put(source, 1, 0, 0, 0x00C86400);
        Put(target, 1, 0, 0, 0x006464FF);
        gdi::BlendFunction blend;
        blend.sourceConstantAlpha = row.alpha;
        ASSERT_TRUE(gdi::AlphaBlend(target.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1, blend));
        const uint32_t c = ColourAt(target.Dc(), 0, 0);
        // ColourAt answers 0x00BBGGRR.
        const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16);
        EXPECT_EQ(rgb, row.expected) << int(row.alpha);
    }
}

TEST(GdiBlendTest, SourceAlphaIsPremultiplied) {
    const TestDib dib(1, -1, 32);
    SectionDc source(dib), target(dib);
    // Half-covering red, premultiplied (128, 0, 0, alpha 128), over white: 128 + 255 x 127/255.
    Put(source, 1, 0, 0, 0x80800000);
    Put(target, 1, 0, 0, 0x00FFFFFF);
    gdi::BlendFunction blend;
    blend.alphaFormat = gdi::kAcSrcAlpha;
    ASSERT_TRUE(gdi::AlphaBlend(target.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1, blend));
    EXPECT_EQ(ColourAt(target.Dc(), 0, 0), 0x7F7FFFu);
    // Other operations and flags are refused.
    blend.blendOp = 1;
    EXPECT_FALSE(gdi::AlphaBlend(target.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 1, 1, blend));
}

TEST(GdiBlendTest, SourceOutsideItsBitmapMixesNothing) {
    const TestDib small(2, -2, 32), large(4, -2, 32);
    SectionDc source(small), target(large);
    Fill(target, 4, 2, 0x00404040);
    Fill(source, 2, 2, 0x00FFFFFF);
    gdi::BlendFunction blend;
    ASSERT_TRUE(gdi::AlphaBlend(target.Dc(), 0, 0, 4, 2, source.Dc(), 0, 0, 4, 2, blend));
    EXPECT_EQ(ColourAt(target.Dc(), 1, 1), 0xFFFFFFu);
    EXPECT_EQ(ColourAt(target.Dc(), 2, 0), 0x404040u) << "no source pixel there";
}

} // namespace
