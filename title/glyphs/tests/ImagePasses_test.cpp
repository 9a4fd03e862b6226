// Tests of the rasteriser's image passes: the band plan and the rows each finish computes, the finishing
// filters' bytes for full, empty and lit windows, the shade of a lit spoke against the light, the keep
// rules of outer and inner ramps against a filled polygon, and the image border left to the caller.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "title/glyphs/raster/GlyphRasterizer.h"

namespace image_passes_test {

using namespace glyphs;

constexpr double kPi = 3.14159265358979323846;

// A rasteriser over a grid of w × h pixels in sub-sample coordinates, and an image of w × h bytes per
// pixel filled with 0xEE.
struct Pass {
    Pass(int32_t w, int32_t h, int32_t bytes)
        : width(w), height(h), units(size_t(w) * size_t(h) * 4),
          image(size_t(w) * size_t(h) * size_t(bytes), 0xEE) {
        EXPECT_TRUE(r.BeginGrid(units.data(), 0, 4 * w, 4 * h, 0));
        for (int32_t mode : {kModelViewMode, kProjectionMode}) {
            r.SetMatrixMode(mode);
            r.LoadIdentity();
        }
        r.SetMatrixMode(kModelViewMode);
        r.SetViewport(-1.0f, -1.0f, 2.0f, 2.0f);
    }
    // The square [from, to) on both axes (sub-samples) filled with the full value.
    void Square(double from, double to) {
        square = {from, from, to, from, to, to, from, to};
        r.SetVertexArray(2, 0, 16, square.data());
        const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
        r.DrawRampTriangles(6, indices);
    }
    uint8_t At(int32_t column, int32_t row, int32_t byte = 0, int32_t bytes = 1) const {
        return image[(size_t(row) * size_t(width) + size_t(column)) * size_t(bytes) + size_t(byte)];
    }
    int32_t width, height;
    std::vector<uint16_t> units;
    std::vector<uint8_t> image;
    std::vector<double> square;
    CGlyphRasterizer r;
};

TEST(ImagePasses, SmallGridIsOneBand) {
    Pass p(256, 1024, 1);
    EXPECT_EQ(p.r.BeginRampPass(p.image.data(), 4.0, 0), 0);
    EXPECT_EQ(p.r.BeginRampPass(nullptr, 0.0, 0), 0);
    EXPECT_EQ(p.At(5, 1), 10) << "nothing drawn";
    EXPECT_EQ(p.At(5, 1022), 10);
    EXPECT_EQ(p.At(5, 1023), 0xEE);
}

TEST(ImagePasses, LargeGridIsDrawnInThreeOverlappingBands) {
    Pass p(1024, 1024, 1);
    const int32_t expected[3][2] = {{1, 340}, {341, 681}, {682, 1022}};
    int32_t pass = 0;
    for (int32_t band = 0; band < 3; ++band) {
        EXPECT_EQ(p.r.BeginRampPass(p.image.data(), 4.0, pass), 0);
        pass = p.r.BeginRampPass(nullptr, 0.0, 0);
        EXPECT_EQ(pass, 2 - band);
        // Earlier bands' rows keep their marks, this band's rows hold 10, later ones still 0xEE.
        for (int32_t row = 1; row < 1023; ++row) {
            const uint8_t want = row < expected[band][0] ? 0x77 : row <= expected[band][1] ? 10 : 0xEE;
            ASSERT_EQ(p.At(7, row), want) << "band " << band << " row " << row;
            if (want == 10) p.image[size_t(row) * 1024 + 7] = 0x77;
        }
    }
    // Each row was computed once: a second computation would have written 10 over the 0x77 marks.
    for (int32_t row = 1; row < 1023; ++row) ASSERT_EQ(p.At(7, row), 0x77) << row;
}

TEST(ImagePasses, FiltersOfFullEmptyAndLitWindows) {
    Pass ramp(16, 16, 1);
    ramp.r.BeginRampPass(ramp.image.data(), 4.0, 0);
    ramp.Square(8, 40);
    EXPECT_EQ(ramp.r.BeginRampPass(nullptr, 0.0, 0), 0);
    EXPECT_EQ(ramp.At(5, 5), 253) << "a window of full values only";
    EXPECT_EQ(ramp.At(13, 13), 10) << "nothing drawn";
    // The border is the caller's.
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_EQ(ramp.At(k, 0), 0xEE);
        EXPECT_EQ(ramp.At(k, 15), 0xEE);
        EXPECT_EQ(ramp.At(0, k), 0xEE);
        EXPECT_EQ(ramp.At(15, k), 0xEE);
    }
    Pass lit(16, 16, 2);
    lit.r.BeginOuterBevelPass(lit.image.data(), 4.0, 30.0, 0);
    lit.Square(8, 40);
    EXPECT_EQ(lit.r.BeginOuterBevelPass(nullptr, 0.0, 0.0, 0), 0);
    EXPECT_EQ(lit.At(5, 5, 0, 2), 128) << "filled, but no spoke gave a shade";
    EXPECT_EQ(lit.At(5, 5, 1, 2), 10);
    EXPECT_EQ(lit.At(13, 13, 0, 2), 128);
    EXPECT_EQ(lit.At(13, 13, 1, 2), 10);
}

TEST(ImagePasses, ShadeOfALitSpokeAgainstTheLight) {
    Pass p(8, 8, 2);
    p.r.BeginInnerBevelPass(p.image.data(), 4.0, 30.0, 0);
    const double light = 30.0 * 0.002777777777777778 * 6.2831852;
    EXPECT_EQ(p.r.ShadeOf(light), 126);
    EXPECT_EQ(p.r.ShadeOf(light + kPi / 2), 251);
    EXPECT_EQ(p.r.ShadeOf(light - kPi / 2), 1);
    EXPECT_EQ(p.r.ShadeOf(light + 40 * kPi), 126) << "reduced by whole turns";
    p.r.BeginInnerBevelPass(nullptr, 0.0, 0.0, 0);
}

// A 64 × 64 pixel grid with the square of pixels 16..47 filled; spokes along its top edge (y = 64
// sub-samples) 40 sub-samples long, upward for the outer ramp, downward for the inner one.
TEST(ImagePasses, OuterRampsOnlyOutsideAndInnerOnlyInside) {
    for (bool outer : {true, false}) {
        Pass p(64, 64, 1);
        p.r.BeginRampPass(p.image.data(), 40.0, 0);
        p.Square(64, 192);
        p.r.BeginStrip();
        const double angle = outer ? -kPi / 2 : kPi / 2;
        for (double x : {64.0, 128.0, 192.0}) {
            if (outer)
                p.r.OuterSpoke(x, 64, angle);
            else
                p.r.InnerSpoke(x, 64, angle);
        }
        p.r.EndStrip();
        EXPECT_EQ(p.r.BeginRampPass(nullptr, 0.0, 0), 0);
        const uint8_t above = p.At(32, 11), inside = p.At(32, 21), deep = p.At(32, 40);
        if (outer) {
            EXPECT_GT(above, 10) << "the ramp outside the square";
            EXPECT_LT(above, 253);
            EXPECT_EQ(inside, 253) << "the fill is kept";
            EXPECT_LT(p.At(32, 15), p.At(32, 17)) << "rising towards the outline";
        } else {
            EXPECT_EQ(above, 10) << "nothing outside the square";
            EXPECT_LT(inside, 253);
            EXPECT_GT(inside, 0);
            EXPECT_EQ(deep, 253) << "beyond the spokes the fill stays";
        }
    }
}

TEST(ImagePasses, OffsetRampThrowsTheFillAlongItsOffset) {
    Pass p(32, 32, 1);
    p.r.BeginOffsetRamp(p.image.data(), 0.0, 24.0);
    p.Square(32, 64);
    p.r.BeginStrip();
    for (double x : {32.0, 48.0, 64.0}) p.r.OffsetPolygonVertex(x, 64);
    p.r.EndStrip();
    p.r.BeginOffsetRamp(nullptr, 0.0, 0.0);
    EXPECT_EQ(p.At(12, 12), 253);
    EXPECT_GT(p.At(12, 18), 10) << "thrown below the square";
    EXPECT_LT(p.At(12, 18), 253);
    EXPECT_EQ(p.At(12, 28), 10);
}

} // namespace image_passes_test
