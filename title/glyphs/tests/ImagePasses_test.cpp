// Tests of the rasteriser's image passes: the band plan and the rows each finish computes, the finishing
// filters' bytes for full, empty and lit windows, the shade of a lit spoke against the light, the keep
// rules of outer and inner ramps against a filled polygon, the image border left to the caller, and the
// ramp and shade samples of a spoke quad, stepped in 11-bit fixed point along its edges and spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <utility>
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

// The samples of one quad of an outer spoke strip, worked by hand from the fill's set-up and stepping
// rules: spokes at (2.7, 1.9), angle 0.3, length 9.4, and at (6.3, 20.4), angle -0.4, length 12.2, the
// first triangle (64770, 255, 64770) and the second (255, 255, 64770); in a lit pass lit at 0 degrees
// the shades are 162 and 77. Row, first column, the values of the covered columns from there on.
struct SampleRow {
    int32_t row, column;
    std::vector<int32_t> values;
};
const SampleRow kQuadRamp[] = {
    {2, 3, {59545, 51901}},
    {3, 3, {61033, 53388, 45744, 38100, 30455}},
    {4, 3, {62520, 54876, 47231, 39587, 31943, 24298, 16654, 9010}},
    {5, 3, {64008, 56363, 48719, 41075, 33430, 25786, 18142, 10497, 3153}},
    {6, 4, {57851, 50207, 42562, 34918, 27274, 19629, 11985, 5653, 969}},
    {7, 4, {59338, 51694, 44050, 36405, 28761, 21117, 13472, 8154, 3470}},
    {8, 4, {60826, 53182, 45537, 37893, 30249, 22604, 15339, 10654, 5970, 1286}},
    {9, 4, {62313, 54669, 47025, 39381, 31736, 24092, 17839, 13155, 8471, 3787}},
    {10, 4, {63801, 56157, 48512, 40868, 33224, 25579, 20340, 15655, 10971, 6287, 1603}},
    {11, 5, {57644, 50000, 42356, 34711, 27524, 22840, 18156, 13472, 8788, 4104}},
    {12, 5, {59132, 51487, 43843, 36199, 30025, 25341, 20657, 15972, 11288, 6604, 1920}},
    {13, 5, {60619, 52975, 45331, 37686, 32525, 27841, 23157, 18473, 13789, 9105, 4421}},
    {14, 5, {62107, 54463, 46818, 39710, 35026, 30342, 25658, 20973, 16289, 11605, 6921, 2237}},
    {15, 5, {63594, 55950, 48306, 42210, 37526, 32842, 28158, 23474, 18790, 14106, 9422, 4738}},
    {16, 6, {57438, 49793, 44711, 40027, 35343, 30659, 25975, 21290, 16606, 11922}},
    {17, 6, {58925, 51896, 47212, 42527, 37843, 33159, 28475}},
    {18, 6, {60413, 54396, 49712, 45028, 40344}},
    {19, 6, {61900, 56897}},
};
const SampleRow kQuadShade[] = {
    {2, 3, {160, 162}},
    {3, 3, {155, 157, 158, 160, 161}},
    {4, 3, {150, 152, 154, 155, 157, 158, 160, 161}},
    {5, 3, {146, 147, 149, 150, 152, 153, 155, 156, 157}},
    {6, 4, {142, 144, 145, 147, 148, 150, 151, 151, 148}},
    {7, 4, {137, 139, 140, 142, 143, 145, 146, 145, 142}},
    {8, 4, {132, 134, 135, 137, 139, 140, 141, 138, 136, 133}},
    {9, 4, {128, 129, 131, 132, 134, 135, 135, 132, 129, 127}},
    {10, 4, {123, 124, 126, 127, 129, 130, 128, 126, 123, 120, 118}},
    {11, 5, {119, 121, 122, 124, 125, 122, 119, 117, 114, 111}},
    {12, 5, {114, 116, 117, 119, 118, 116, 113, 110, 108, 105, 102}},
    {13, 5, {110, 111, 113, 114, 112, 109, 107, 104, 101, 99, 96}},
    {14, 5, {105, 106, 108, 108, 106, 103, 100, 98, 95, 92, 90, 87}},
    {15, 5, {100, 101, 103, 102, 99, 97, 94, 91, 89, 86, 83, 81}},
    {16, 6, {96, 98, 96, 93, 90, 88, 85, 82, 80, 77}},
    {17, 6, {91, 92, 89, 87, 84, 81, 79}},
    {18, 6, {87, 86, 83, 80, 78}},
    {19, 6, {82, 79}},
};

// Every sample of a band of `width` samples a row: the table's values where it has them, 0 elsewhere.
template <typename T, size_t N>
void ExpectSamples(const std::vector<T>& samples, int32_t width, const SampleRow (&rows)[N],
                   const char* what) {
    std::set<std::pair<int32_t, int32_t>> listed;
    for (const SampleRow& row : rows)
        for (size_t k = 0; k < row.values.size(); ++k) {
            const int32_t column = row.column + int32_t(k);
            listed.insert({row.row, column});
            EXPECT_EQ(int32_t(samples[size_t(row.row) * size_t(width) + size_t(column)]), row.values[k])
                << what << " row " << row.row << " column " << column;
        }
    for (size_t at = 0; at < samples.size(); ++at)
        if (!listed.count({int32_t(at / size_t(width)), int32_t(at % size_t(width))})) {
            ASSERT_EQ(samples[at], 0) << what << " outside the quad at row " << at / size_t(width)
                                      << " column " << at % size_t(width);
        }
}

TEST(ImagePasses, SpokeQuadValuesStepAlongEdgesAndSpans) {
    for (bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "ramp");
        Pass p(8, 8, lit ? 2 : 1);
        if (lit)
            p.r.BeginOuterBevelPass(p.image.data(), 12.2, 0.0, 0);
        else
            p.r.BeginRampPass(p.image.data(), 12.2, 0);
        p.r.BeginStrip();
        if (lit) {
            p.r.OuterLitSpokeLength(2.7, 1.9, 0.3, 9.4);
            p.r.OuterLitSpoke(6.3, 20.4, -0.4);
        } else {
            p.r.OuterSpokeLength(2.7, 1.9, 0.3, 9.4);
            p.r.OuterSpoke(6.3, 20.4, -0.4);
        }
        p.r.EndStrip();
        ExpectSamples(p.r.RampSamples(), 32, kQuadRamp, "ramp");
        if (lit) ExpectSamples(p.r.ShadeSamples(), 32, kQuadShade, "shade");
        if (lit)
            p.r.BeginOuterBevelPass(nullptr, 0.0, 0.0, 0);
        else
            p.r.BeginRampPass(nullptr, 0.0, 0);
    }
}

// A grid of 1024 x 512 pixels is drawn in two bands overlapping in sub-sample rows 1020..1027. A quad
// across that seam is drawn again for the second band, whose values enter it below the quad's top: they
// must be those the first band reached row by row.
TEST(ImagePasses, ABandBelowAQuadsTopTakesTheValuesOfTheRowsAbove) {
    Pass p(1024, 512, 1);
    auto draw = [&] {
        p.r.BeginStrip();
        p.r.OuterSpokeLength(2.7, 1011.9, 0.3, 9.4);
        p.r.OuterSpoke(6.3, 1030.4, -0.4);
        p.r.EndStrip();
    };
    constexpr size_t kWidth = 4096, kSeam = 1020, kOverlap = 8;
    ASSERT_EQ(p.r.BeginRampPass(p.image.data(), 12.2, 0), 0);
    draw();
    const std::vector<uint16_t> above(p.r.RampSamples().begin() + ptrdiff_t(kSeam * kWidth),
                                      p.r.RampSamples().begin() + ptrdiff_t((kSeam + kOverlap) * kWidth));
    const int32_t left = p.r.BeginRampPass(nullptr, 0.0, 0);
    ASSERT_EQ(left, 1);
    ASSERT_EQ(p.r.BeginRampPass(p.image.data(), 12.2, left), 0);
    ASSERT_EQ(p.r.BandTop(), int32_t(kSeam));
    draw();
    const std::vector<uint16_t> below(p.r.RampSamples().begin(),
                                      p.r.RampSamples().begin() + ptrdiff_t(kOverlap * kWidth));
    EXPECT_EQ(p.r.BeginRampPass(nullptr, 0.0, 0), 0);
    EXPECT_GT(std::count_if(above.begin(), above.end(), [](uint16_t v) { return v != 0; }), 50);
    EXPECT_EQ(below, above);
}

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
