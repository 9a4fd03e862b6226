// Coverage drawing of the 2-D graphics stand-in: glyphs against FreeType's own render, the world
// scale, the clip rectangle, widened paths and anti-aliased lines.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/Fonts.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Paths.h"
#include "outside/gdiplus/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace gdiplus;

// Draws into a 200 by 120 bitmap that starts fully transparent and judges the result by the alpha
// read back. The fixture makes the bitmap and its graphics afresh for each test, and its pixel
// readers turn alpha into a whole picture or an ink box. The checks compare those with FreeType's
// own rendering, with expected bounds, or with areas summed from alpha over 255. Clip, transform
// and smoothing mode live on in the graphics between draws, so loops that change them must put
// them back before the next case.
constexpr ARGB kRasterOpaqueBlack = 0xFF000000u;

class RasteriserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fonts come first because the text tests ask for DejaVu Sans by name. A fatal failure
        // here makes GoogleTest skip the test body, so the tests use both pointers without
        // checking them again.
        if (!gdiplus_test::InstallTestFonts())
            GTEST_FAIL() << "DejaVu Sans (fonts-dejavu-core) is not installed";
        bitmap_ = Bitmap::Create(200, 120, PixelFormat32bppARGB);
        ASSERT_NE(bitmap_, nullptr);
        graphics_ = Graphics::FromImage(bitmap_.get());
        ASSERT_NE(graphics_, nullptr);
        ASSERT_EQ(graphics_->Clear(0x00000000u), Ok);
    }

    uint8_t AlphaAt(int32_t x, int32_t y) {
        // Stays 0 if GetPixel writes nothing, which reads as no coverage. With an opaque brush on
        // a cleared bitmap the alpha is the coverage itself, so a half covered pixel reads about
        // 128.
        ARGB pixel = 0;
        bitmap_->GetPixel(x, y, &pixel);
        return uint8_t(pixel >> 24);
    }
    // Every pixel's alpha, row by row.
    std::vector<uint8_t> Alphas() {
        // Pixel (x, y) lands at index y * 200 + x, the same layout the glyph test builds its
        // expected picture in.
        std::vector<uint8_t> alphas;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x) alphas.push_back(AlphaAt(x, y));
        return alphas;
    }
    // The box around the pixels with any coverage: left, top, right, bottom (exclusive).
    std::vector<int32_t> InkBox() {
        // The box starts inside out, so a picture without ink returns {200, 120, 0, 0}, and a
        // right edge of 0 means nothing was drawn. A single inked pixel at (5, 7) gives {5, 7, 6,
        // 8}.
        int32_t l = 200, t = 120, r = 0, b = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (AlphaAt(x, y)) {
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
                }
        return {l, t, r, b};
    }

    // Declared before the graphics made from its raw pointer, so that it is destroyed after it.
    std::unique_ptr<Bitmap> bitmap_;
    std::unique_ptr<Graphics> graphics_;
};

// FreeType's own rendering of one character of DejaVu Sans at the em size in pixels.
struct FreeTypeGlyph {
    // Offsets from the glyph's origin on the baseline: left counts columns to the right, top
    // counts rows upwards to the first row. The coverage holds width * rows bytes with no padding
    // between rows.
    int32_t left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};

// Any failure returns a glyph of width 0, which the caller must test for before comparing.
FreeTypeGlyph RenderWithFreeType(char32_t c, double emPixels) {
    FreeTypeGlyph glyph;
    const std::string file = gdiplus_test::detail::DejaVuFile(FC_WEIGHT_REGULAR);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return glyph;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // The size is in 64ths of a point, and at 72 dpi a point is a pixel, so 24 px is passed as
        // 1536. The width of 0 means the same as the height.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::llround(emPixels * 64.0)), 72, 72);
        // Hinting would move the outline to the pixel grid, and an embedded bitmap would replace
        // it; without either, the coverage is that of the scaled outline.
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            // This bitmap belongs to the face's glyph slot, so its bytes are copied out before the
            // face is released. Rows are stepped by pitch, which may be larger than the width.
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            glyph.left = face->glyph->bitmap_left;
            glyph.top = face->glyph->bitmap_top;
            glyph.width = int32_t(bitmap.width);
            glyph.rows = int32_t(bitmap.rows);
            for (uint32_t y = 0; y < bitmap.rows; ++y)
                for (uint32_t x = 0; x < bitmap.width; ++x)
                    glyph.coverage.push_back(bitmap.buffer[y * uint32_t(bitmap.pitch) + x]);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyph;
}

TEST_F(RasteriserTest, GlyphAtIntegerOriginHasFreeTypesCoverage) {
    // Em 24 px: the line's margin is 4 px, so a layout at x = 10 puts the origin at x = 14; the
    // baseline is the ascent below the top, rounded to a whole pixel.
    auto font = Font::Create(u"DejaVu Sans", 24.0f, FontStyleRegular, UnitPixel);
    ASSERT_NE(font, nullptr);
    auto family = font->GetFamily();
    const double ascent =
        24.0 * family->GetCellAscent(FontStyleRegular) / family->GetEmHeight(FontStyleRegular);
    for (char16_t c : {u'g', u'A', u'@'}) {
        SCOPED_TRACE(int(c));
        ASSERT_EQ(graphics_->Clear(0), Ok);
        SolidBrush black(kRasterOpaqueBlack);
        const char16_t text[2] = {c, 0};
        ASSERT_EQ(
            graphics_->DrawString(text, 1, font.get(), RectF{10.0f, 20.0f, 0.0f, 0.0f}, nullptr, &black), Ok);
        const FreeTypeGlyph expected = RenderWithFreeType(c, 24.0);
        ASSERT_GT(expected.width, 0);
        // 14 is the layout's 10 plus the margin of 4. FreeType's top counts upwards, so it is
        // subtracted from the baseline: with a baseline of 42 and a top of 18, the glyph's first
        // row is y = 24.
        const int32_t originX = 14, baseline = int32_t(std::lround(20.0 + ascent));
        std::vector<uint8_t> want(200 * 120, 0);
        for (int32_t y = 0; y < expected.rows; ++y)
            for (int32_t x = 0; x < expected.width; ++x)
                want[size_t(baseline - expected.top + y) * 200 + size_t(originX + expected.left + x)] =
                    expected.coverage[size_t(y * expected.width + x)];
        // Compares the whole bitmap byte for byte, so stray ink outside the glyph's box fails as
        // well as a wrong edge value.
        EXPECT_EQ(Alphas(), want);
    }
}

TEST_F(RasteriserTest, WorldScaleTwoDoublesTheGlyphBox) {
    auto font = Font::Create(u"DejaVu Sans", 16.0f, FontStyleRegular, UnitPixel);
    SolidBrush black(kRasterOpaqueBlack);
    for (char16_t c : {u'H', u'x'}) {
        SCOPED_TRACE(int(c));
        const char16_t text[2] = {c, 0};
        ASSERT_EQ(graphics_->Clear(0), Ok);
        // The previous character left the scale at 2; without this reset its successor's first box
        // would already be doubled.
        graphics_->ResetTransform();
        graphics_->DrawString(text, 1, font.get(), RectF{4.0f, 4.0f, 0.0f, 0.0f}, nullptr, &black);
        const std::vector<int32_t> one = InkBox();
        ASSERT_EQ(graphics_->Clear(0), Ok);
        ASSERT_EQ(graphics_->ScaleTransform(2.0f, 2.0f), Ok);
        graphics_->DrawString(text, 1, font.get(), RectF{4.0f, 4.0f, 0.0f, 0.0f}, nullptr, &black);
        const std::vector<int32_t> two = InkBox();
        // Edges of partly covered pixels may move by one pixel at either scale.
        EXPECT_NEAR(two[2] - two[0], 2 * (one[2] - one[0]), 2);
        EXPECT_NEAR(two[3] - two[1], 2 * (one[3] - one[1]), 2);
    }
    // A scale of 0 would flatten the x axis and leave a transform with no inverse, so it is
    // refused.
    EXPECT_EQ(graphics_->ScaleTransform(0.0f, 1.0f), InvalidParameter);
}

TEST_F(RasteriserTest, ClipRectangleStopsEveryDraw) {
    auto font = Font::Create(u"DejaVu Sans", 40.0f, FontStyleBold, UnitPixel);
    SolidBrush red(0xFFFF0000u);
    Pen pen(0xFF00FF00u, 3.0f);
    auto picture = Bitmap::Create(200, 120, PixelFormat32bppARGB);
    Graphics::FromImage(picture.get())->Clear(0xFF0000FFu);
    // Covers x 30 to 99 and y 25 to 64. Each draw below reaches both sides of this border; the
    // last line, for instance, passes through the clip only near its right edge, from about x =
    // 92.
    const Rect clip{30, 25, 70, 40};
    ASSERT_EQ(graphics_->SetClipRectI(clip.X, clip.Y, clip.Width, clip.Height), Ok);
    const std::vector<std::function<Status()>> draws = {
        [&] { return graphics_->Clear(0xFFFFFFFFu); },
        [&] { return graphics_->FillRectangle(&red, 0.0f, 0.0f, 200.0f, 120.0f); },
        [&] { return graphics_->DrawLine(&pen, 0.0f, 0.0f, 199.0f, 119.0f); },
        [&] { return graphics_->DrawRectangle(&pen, 50.0f, 40.0f, 100.0f, 50.0f); },
        [&] {
            return graphics_->DrawString(u"Wide text", -1, font.get(), RectF{0, 0, 0, 0}, nullptr, &red);
        },
        [&] { return graphics_->DrawImage(picture.get(), 0, 0); },
        [&] {
            graphics_->SetSmoothingMode(SmoothingModeAntiAlias);
            const Status s = graphics_->DrawLine(&pen, 0.0f, 119.0f, 199.0f, 0.0f);
            graphics_->SetSmoothingMode(SmoothingModeNone);
            return s;
        },
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        // Clear obeys the clip too, as the first draw in the list checks, so the clip must be
        // lifted here or ink outside it would survive into the next case.
        graphics_->ResetClip();
        ASSERT_EQ(graphics_->Clear(0), Ok);
        graphics_->SetClipRectI(clip.X, clip.Y, clip.Width, clip.Height);
        ASSERT_EQ(draws[i](), Ok);
        int32_t inside = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                const bool in =
                    x >= clip.X && x < clip.X + clip.Width && y >= clip.Y && y < clip.Y + clip.Height;
                if (!in)
                    ASSERT_EQ(AlphaAt(x, y), 0) << x << "," << y;
                else if (AlphaAt(x, y))
                    ++inside;
            }
        // Guards against a draw that passes the outside check merely because it painted nothing.
        EXPECT_GT(inside, 0);
    }
    // A clip of no area draws nothing at all.
    graphics_->ResetClip();
    graphics_->Clear(0);
    graphics_->SetClipRectI(5, 5, 0, 10);
    graphics_->FillRectangle(&red, 0.0f, 0.0f, 200.0f, 120.0f);
    // The right edge keeps its starting value of 0 only when no pixel has ink.
    EXPECT_EQ(InkBox()[2], 0);
}

TEST_F(RasteriserTest, LayoutRectangleClipsUnlessNoClip) {
    auto font = Font::Create(u"DejaVu Sans", 30.0f, FontStyleRegular, UnitPixel);
    SolidBrush black(kRasterOpaqueBlack);
    for (int32_t flags : {0, int32_t(StringFormatFlagsNoClip)}) {
        SCOPED_TRACE(flags);
        graphics_->Clear(0);
        // NoWrap is set in both cases to keep the text on one line, wider than the 60 px layout,
        // so that NoClip is the only difference. The limits below are the layout's edges: 10 + 60
        // = 70 and 10 + 20 = 30.
        StringFormat format(flags | StringFormatFlagsNoWrap);
        ASSERT_EQ(graphics_->DrawString(u"WWWWWWWW", -1, font.get(), RectF{10, 10, 60, 20}, &format, &black),
                  Ok);
        const std::vector<int32_t> box = InkBox();
        if (flags) {
            EXPECT_GT(box[2], 70);
            EXPECT_GT(box[3], 30);
        } else {
            EXPECT_LE(box[2], 70);
            EXPECT_LE(box[3], 30);
            EXPECT_GE(box[0], 10);
        }
    }
}

TEST_F(RasteriserTest, WidenedPathIsPenWide) {
    for (float width : {2.0f, 5.0f, 9.0f}) {
        SCOPED_TRACE(width);
        graphics_->Clear(0);
        GraphicsPath path;
        ASSERT_EQ(path.AddRectangle(RectF{40.0f, 30.0f, 100.0f, 60.0f}), Ok);
        Pen pen(kRasterOpaqueBlack, width);
        // Turns the rectangle into the outline of its stroke, so the fill below paints a frame and
        // not the whole rectangle.
        ASSERT_EQ(path.Widen(&pen, nullptr, 0.25f), Ok);
        SolidBrush black(kRasterOpaqueBlack);
        ASSERT_EQ(graphics_->FillPath(&black, &path), Ok);
        // Across the left edge on row 60, and across the top edge on column 90: the coverage sums
        // to the outline's width.
        double across = 0.0, down = 0.0;
        // The window holds the left edge at x = 40 but not the right one at 140. A 5 px pen covers
        // 37.5 to 42.5: four full pixels and two halves, which sum to 5.
        for (int32_t x = 20; x < 70; ++x) across += AlphaAt(x, 60) / 255.0;
        for (int32_t y = 10; y < 55; ++y) down += AlphaAt(90, y) / 255.0;
        EXPECT_NEAR(across, width, 0.5);
        EXPECT_NEAR(down, width, 0.5);
        EXPECT_EQ(AlphaAt(90, 60), 0); // the inside stays empty
    }
    GraphicsPath text;
    auto family = FontFamily::Create(u"DejaVu Sans");
    ASSERT_EQ(text.AddString(u"Ab", -1, family.get(), FontStyleRegular, 30.0f, RectF{0, 0, 0, 0}, nullptr),
              Ok);
    const int32_t before = text.GetPointCount();
    Pen pen(kRasterOpaqueBlack, 3.0f);
    ASSERT_EQ(text.Widen(&pen), Ok);
    EXPECT_GT(text.GetPointCount(), before);
    EXPECT_EQ(text.AddString(nullptr, 1, family.get(), 0, 10.0f, RectF{}, nullptr), InvalidParameter);
}

TEST_F(RasteriserTest, SmoothLineCoverageIsLengthTimesWidth) {
    struct Row {
        float x1, y1, x2, y2, width;
    };
    const Row rows[] = {{10.3f, 20.7f, 180.2f, 90.1f, 1.0f},
                        {15.0f, 100.5f, 170.0f, 15.5f, 3.5f},
                        {20.0f, 60.0f, 180.0f, 60.0f, 2.0f}};
    for (const Row& row : rows) {
        graphics_->Clear(0);
        graphics_->SetSmoothingMode(SmoothingModeAntiAlias);
        Pen pen(kRasterOpaqueBlack, row.width);
        ASSERT_EQ(graphics_->DrawLine(&pen, row.x1, row.y1, row.x2, row.y2), Ok);
        double sum = 0.0;
        // Summed coverage is the painted area in pixels, wherever the line falls on the grid. The
        // level row is 160 long and 2 wide, so it should give 320, within 3.2. The lines keep
        // clear of the bitmap's borders, where area would be lost.
        for (uint8_t a : Alphas()) sum += a / 255.0;
        const double expected = std::hypot(row.x2 - row.x1, row.y2 - row.y1) * row.width;
        EXPECT_NEAR(sum, expected, expected * 0.01);
    }
}

TEST_F(RasteriserTest, CharacterRangesFollowTheDrawnCells) {
    auto font = Font::Create(u"DejaVu Sans", 20.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    // Each pair is a first index and a length, so these are "c" and "d". Being neighbours, the
    // right edge of one must meet the left edge of the other.
    const CharacterRange ranges[2] = {{2, 1}, {3, 1}};
    ASSERT_EQ(format.SetMeasurableCharacterRanges(2, ranges), Ok);
    Region regions[2];
    ASSERT_EQ(
        graphics_->MeasureCharacterRanges(u"abcdef", 6, font.get(), RectF{5, 5, 0, 0}, &format, 2, regions),
        Ok);
    RectF c, d;
    regions[0].GetBounds(&c, graphics_.get());
    regions[1].GetBounds(&d, graphics_.get());
    EXPECT_GT(c.Width, 0.0f);
    EXPECT_NEAR(c.X + c.Width, d.X, 1e-3);
    EXPECT_FLOAT_EQ(c.Height, font->GetHeight());
    // The format still holds two ranges, and room for one region is refused.
    EXPECT_EQ(graphics_->MeasureCharacterRanges(u"abc", 3, font.get(), RectF{}, &format, 1, regions),
              InvalidParameter);
    // A range past the text, and unpaired surrogates, measure and draw without reading past it.
    const CharacterRange far[1] = {{40, 3}};
    format.SetMeasurableCharacterRanges(1, far);
    // A lone high surrogate comes first and a lone low one last, with no terminating zero after
    // it, so the length of 3 is the only bound on the text.
    const char16_t odd[3] = {0xD800, u'x', 0xDC00};
    ASSERT_EQ(graphics_->MeasureCharacterRanges(odd, 3, font.get(), RectF{}, &format, 1, regions), Ok);
    EXPECT_TRUE(regions[0].IsEmpty());
    SolidBrush black(kRasterOpaqueBlack);
    EXPECT_EQ(graphics_->DrawString(odd, 3, font.get(), RectF{}, nullptr, &black), Ok);
}

// Non-finite and huge layouts, em sizes and scales are refused as bad parameters by both text paths,
// before any value is rounded, and nothing is drawn or added; the same text at a sane layout draws.
TEST_F(RasteriserTest, NonFiniteOrHugeTextGeometryIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        RectF layout;
        float em, scale;
        Status expected;
    } rows[] = {
        {"sane", {10, 10, 0, 0}, 20, 1, Ok},
        {"NaN x", {nan, 10, 0, 0}, 20, 1, InvalidParameter},
        {"infinite y", {10, inf, 0, 0}, 20, 1, InvalidParameter},
        {"NaN width", {10, 10, nan, 20}, 20, 1, InvalidParameter},
        {"minus infinite height", {10, 10, 100, -inf}, 20, 1, InvalidParameter},
        {"1e30 origin", {1e30f, -1e30f, 0, 0}, 20, 1, InvalidParameter},
        {"1e30 rectangle", {0, 0, 1e30f, 1e30f}, 20, 1, InvalidParameter},
        {"em 3e38", {10, 10, 0, 0}, 3e38f, 1, InvalidParameter},
        {"scale 1e30", {10, 10, 0, 0}, 20, 1e30f, InvalidParameter},
    };
    auto family = FontFamily::Create(u"DejaVu Sans");
    ASSERT_NE(family, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto font = Font::Create(*family, row.em, FontStyleRegular, UnitPixel);
        // A font of em 3e38 can still be made, and the scale of 1e30 below is accepted too; the
        // refusal is expected from the text calls that use them.
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(graphics_->Clear(0), Ok);
        ASSERT_EQ(graphics_->ResetTransform(), Ok);
        ASSERT_EQ(graphics_->ScaleTransform(row.scale, row.scale), Ok);
        SolidBrush black(kRasterOpaqueBlack);
        EXPECT_EQ(graphics_->DrawString(u"Ag", -1, font.get(), row.layout, nullptr, &black), row.expected);
        const bool inked = Alphas() != std::vector<uint8_t>(200 * 120, 0);
        EXPECT_EQ(inked, row.expected == Ok);
        GraphicsPath path;
        // A path takes no part in the graphics' transform, so the row with the huge scale must
        // succeed here and add points, although drawing the same text is refused.
        EXPECT_EQ(path.AddString(u"Ag", -1, family.get(), FontStyleRegular, row.em, row.layout, nullptr),
                  row.scale == 1 ? row.expected : Ok);
        EXPECT_EQ(path.GetPointCount() > 0, row.scale != 1 || row.expected == Ok);
    }
    ASSERT_EQ(graphics_->ResetTransform(), Ok);
}

} // namespace
