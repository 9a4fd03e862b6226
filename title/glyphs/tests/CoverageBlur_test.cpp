// Tests of the coverage blurs: the grid counted into coverage bytes, the recursive Gaussian's
// coefficients, its sigma rules and its result against a sampled Gaussian and against ImageMagick's
// blur, and the box filter's windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

#include "base/StreamRest.h"
#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/CoverageBlur.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace coverage_blur_test {

using glyphs::GaussianBlur8;

// A grid of w × h pixels, all ids 0.
std::vector<uint16_t> Grid(int32_t w, int32_t h) {
    // Four 16-bit words hold one pixel, so a grid is 4wh words long. A zero id counts as
    // uncovered.
    return std::vector<uint16_t>(size_t(w) * size_t(h) * 4, 0);
}

// A w × h plane holding 255 in the square [from, to) on both axes.
std::vector<uint8_t> Square(int32_t w, int32_t h, int32_t from, int32_t to) {
    std::vector<uint8_t> plane(size_t(w) * size_t(h), 0);
    for (int32_t y = from; y < to; ++y)
        for (int32_t x = from; x < to; ++x) plane[size_t(y) * size_t(w) + size_t(x)] = 255;
    return plane;
}

// Each case covers one pixel of the first grid row with a given number of sub-samples. The
// expected byte is 16 times that count, capped at 255: 3 gives 48, 15 gives 240, and 16 would give
// 256 and so reads 255. The ids vary to show that their value has no effect on the byte.
TEST(CoverageBlur, CoverageCountsEverySetSubSample) {
    struct Case {
        int32_t covered, id;
        uint8_t byte;
    };
    const Case cases[] = {{16, 5, 255}, {15, 5, 240}, {8, 2, 128}, {1, 9, 16},
                          {16, 1, 255}, {3, 1, 48},   {0, 0, 0}};
    // With three rows and the last two dropped, just the first row can arrive in the plane.
    const int32_t w = int32_t(std::size(cases)), h = 3;
    std::vector<uint16_t> grid = Grid(w, h);
    for (int32_t i = 0; i < w; ++i) glyphs_test::CoverPixel(grid, w, i, 0, cases[i].covered, cases[i].id);
    // The last two grid rows never reach the plane.
    for (int32_t i = 0; i < w; ++i) {
        glyphs_test::CoverPixel(grid, w, i, 1, 16, 7);
        glyphs_test::CoverPixel(grid, w, i, 2, 16, 7);
    }
    // The plane is larger than the grid and the copy goes in at column 2, row 1, so a mix-up of
    // the two offsets or of grid width and plane pitch puts bytes in the wrong place.
    const int32_t pw = w + 4, ph = h + 4;
    std::vector<uint8_t> plane(size_t(pw) * size_t(ph), 0);
    glyphs::CoverageToPlane(grid.data(), w, h, plane.data(), pw, 2, 1);
    for (int32_t i = 0; i < w; ++i) EXPECT_EQ(plane[1 * size_t(pw) + 2 + size_t(i)], cases[i].byte) << i;
    // Counting the non-zero bytes over the whole plane catches stray writes, including any from
    // the fully covered second and third rows. Six of the seven cases are non-zero; the seventh
    // covers no sub-sample.
    size_t set = 0;
    for (uint8_t b : plane) set += b != 0 ? 1 : 0;
    EXPECT_EQ(set, std::size(cases) - 1);
}

// Worked out apart from this code from the closed form with k = 1 / (σ √6.28318), for σ = 2.
TEST(CoverageBlur, CoefficientsUseTheRoundedConstantAndNoGainCorrection) {
    const title_layers::DericheCoefficients c = glyphs::DericheCoefficients(2.0);
    // n[0] is k itself. With the full value of 2π it would be 0.1994711402, about 8e-8 lower,
    // which the 1e-15 tolerance tells apart.
    const double n[] = {0.19947122444380183, -0.07069502338707025, 0.043516231436705764,
                        -0.004252225729783734};
    const double d[] = {-1.237152176830627, 0.7034024399951363, -0.21611037862814203, 0.03001674158920909};
    // The backward numerators follow from the forward ones as l[i] = n[i] - d[i] n[0], counting d
    // and l from 1 and taking n[4] as 0. For example -0.070695 + 1.237152 × 0.199471 = 0.176081.
    const double l[] = {0.1760812361486498, -0.09679231454588191, 0.038855576110185384,
                        -0.005987476198612727};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.n[i], n[i], 1e-15) << i;
        // The feedback and backward terms start one sample away, so d and r are compared from
        // index 1 and their index 0 is not checked.
        EXPECT_NEAR(c.d[i + 1], d[i], 1e-15) << i;
        EXPECT_NEAR(c.r[i + 1], l[i], 1e-15) << i;
    }
}

TEST(CoverageBlur, SmallSigmaBlursAsHalfAndZeroSwitchesItsDirectionOff) {
    const std::vector<uint8_t> square = Square(24, 24, 8, 16);
    std::vector<uint8_t> small = square, half = square, rowsOnly = square, none = square;
    EXPECT_EQ(GaussianBlur8(small.data(), 24, 24, 0.2, 0.2), 1);
    EXPECT_EQ(GaussianBlur8(half.data(), 24, 24, 0.5, 0.5), 1);
    EXPECT_EQ(small, half);
    // Without this, a blur that did nothing for either sigma would pass the comparison above.
    EXPECT_NE(half, square);
    // σy = 0: columns outside the square's rows stay 0, every row is blurred alone.
    EXPECT_EQ(GaussianBlur8(rowsOnly.data(), 24, 24, 3.0, 0.0), 1);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const uint8_t v = rowsOnly[size_t(y) * 24 + size_t(x)];
            if (y < 8 || y >= 16)
                EXPECT_EQ(v, 0) << x << "," << y;
            else
                EXPECT_EQ(v, rowsOnly[8 * 24 + size_t(x)]) << x << "," << y;
        }
    // Column 5 lies three pixels left of the square, so a non-zero byte there proves that the rows
    // really were blurred.
    EXPECT_GT(rowsOnly[8 * 24 + 5], 0);
    // Zero and negative sigmas both switch a direction off; with both off the call still returns 1
    // and leaves the plane as it was.
    EXPECT_EQ(GaussianBlur8(none.data(), 24, 24, 0.0, -1.0), 1);
    EXPECT_EQ(none, square);
}

// The square blurred by a separable, sampled Gaussian (radius 5σ, normalised), zero beyond the plane,
// in doubles and rounded once.
std::vector<double> SampledGaussian(const std::vector<uint8_t>& plane, int32_t w, int32_t h, double sigma) {
    // The kernel has 2 × radius + 1 taps: 11 for σ = 1 and 81 for σ = 8.
    const int32_t radius = int32_t(std::ceil(5 * sigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int32_t i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Dividing by the sum makes the taps add up to 1, which is why the exponential above carries
    // no constant factor.
    for (double& k : kernel) k /= sum;
    std::vector<double> rows(plane.size(), 0.0), out(plane.size(), 0.0);
    // Rows first, then columns over that result. Taps that fall outside the plane are skipped
    // without rescaling the rest, which is the same as reading zeros there.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t i = -radius; i <= radius; ++i)
                if (x + i >= 0 && x + i < w)
                    rows[size_t(y * w + x)] += kernel[size_t(i + radius)] * plane[size_t(y * w + x + i)];
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t i = -radius; i <= radius; ++i)
                if (y + i >= 0 && y + i < h)
                    out[size_t(y * w + x)] += kernel[size_t(i + radius)] * rows[size_t((y + i) * w + x)];
    return out;
}

TEST(CoverageBlur, GaussianFollowsASampledGaussian) {
    // The square lies 60 pixels from each border, and the widest kernel reaches 40 pixels, so the
    // way a blur treats the border has no part in the comparison.
    const int32_t w = 160, h = 160;
    for (double sigma : {1.0, 2.0, 4.0, 8.0}) {
        const std::vector<uint8_t> square = Square(w, h, 60, 100);
        std::vector<uint8_t> ours = square;
        ASSERT_EQ(GaussianBlur8(ours.data(), w, h, sigma, sigma), 1);
        const std::vector<double> reference = SampledGaussian(square, w, h, sigma);
        double worst = 0, mass = 0, referenceMass = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            worst = std::max(worst, std::fabs(ours[i] - reference[i]));
            mass += ours[i];
            referenceMass += reference[i];
        }
        EXPECT_LE(worst, 2.0) << "sigma " << sigma;
        // The square's mass is 40 × 40 × 255 = 408000, so the totals may differ by less than 816.
        // This catches a small bias spread over many pixels: one level on all 25600 would pass the
        // bound above but shift the mass by about 6%.
        EXPECT_LT(std::fabs(mass - referenceMass) / referenceMass, 0.002) << "sigma " << sigma;
    }
}

// ImageMagick's Gaussian blur of the plane (convert -gaussian-blur 0xσ) against ours, by compare's PSNR;
// a negative value when a tool is missing or fails.
double ImageMagickPsnr(const std::vector<uint8_t>& input, const std::vector<uint8_t>& ours, int32_t w,
                       int32_t h, double sigma) {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyph-blur-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the folder's name can be taken from the string only
    // after this call.
    if (mkdtemp(pattern.data()) == nullptr) return -1;
    const std::filesystem::path folder = pattern;
    // Writes a binary greyscale PGM: a text header, then the rows without padding. The stream
    // closes when the lambda returns, so the data is on disk before the commands run.
    auto write = [&](const std::filesystem::path& path, const std::vector<uint8_t>& plane) {
        std::ofstream file(path, std::ios::binary);
        file << "P5\n" << w << " " << h << "\n255\n";
        file.write(reinterpret_cast<const char*>(plane.data()), std::streamsize(plane.size()));
    };
    write(folder / "in.pgm", input);
    write(folder / "ours.pgm", ours);
    char sigmaText[32];
    std::snprintf(sigmaText, sizeof sigmaText, "%g", sigma);
    const std::string blur = "/usr/bin/convert " + (folder / "in.pgm").string() + " -gaussian-blur 0x" +
                             sigmaText + " " + (folder / "ref.pgm").string() + " 2>&1";
    double psnr = -1;
    if (std::system(blur.c_str()) == 0) {
        // compare prints the metric on its error stream, hence the redirection into a file; null:
        // discards the difference image.
        const std::string compare = "/usr/bin/compare -metric PSNR " + (folder / "ours.pgm").string() + " " +
                                    (folder / "ref.pgm").string() + " null: 2>" + (folder / "psnr").string();
        // compare also exits with a non-zero status when the images merely differ, so the status
        // says nothing here and the text decides.
        static_cast<void>(std::system(compare.c_str()));
        std::ifstream result(folder / "psnr");
        const std::string text(streamrest::ReadRest(result));
        // Identical images give an infinite PSNR, returned as a large finite number that clears
        // the caller's bound.
        if (text.rfind("inf", 0) == 0)
            psnr = 1000;
        else if (!text.empty())
            psnr = std::atof(text.c_str());
    }
    // The overload taking an error code keeps a failed clean-up from throwing and losing the
    // result.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return psnr;
}

TEST(CoverageBlur, GaussianAgreesWithImageMagick) {
    const int32_t w = 160, h = 160;
    for (double sigma : {1.0, 2.0, 4.0, 8.0}) {
        const std::vector<uint8_t> square = Square(w, h, 60, 100);
        std::vector<uint8_t> ours = square;
        ASSERT_EQ(GaussianBlur8(ours.data(), w, h, sigma, sigma), 1);
        // 50 dB is a root mean square error of 255 / 10^2.5, about 0.8 of a level. A missing tool
        // yields -1, so the test then fails rather than being skipped.
        EXPECT_GT(ImageMagickPsnr(square, ours, w, h, sigma), 50.0) << "sigma " << sigma;
    }
}

TEST(CoverageBlur, OneBoxPassOverALonePixel) {
    const int32_t w = 12, h = 10;
    std::vector<int32_t> work(size_t(w * h), 0);
    work[size_t(5 * w + 6)] = 255;
    // Zeros to start with matter: pixels whose window reaches past the plane keep their bytes, and
    // the loop below expects 0 there.
    std::vector<uint8_t> out(size_t(w * h), 0);
    glyphs::BoxFilter8(w, work.data(), out.data(), h, 1, 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool near = std::abs(x - 6) <= 1 && std::abs(y - 5) <= 1;
            // A radius of 1 on both axes averages 9 pixels, and 255 / 9 = 28.3 truncates to 28.
            EXPECT_EQ(out[size_t(y * w + x)], near ? 28 : 0) << x << "," << y;
        }
}

TEST(CoverageBlur, BoxWindowWiderThanThePlaneWritesEveryPixel) {
    // 2 (3 + 1) >= 6: every pixel's clamped window still holds the lone 255; 255 / 49 truncates to 5.
    const int32_t w = 6, h = 6;
    std::vector<int32_t> work(size_t(w * h), 0);
    work[size_t(3 * w + 3)] = 255;
    // The filler 0xEE differs from the expected 5, so a pixel left unwritten shows up.
    std::vector<uint8_t> out(size_t(w * h), 0xEE);
    glyphs::BoxFilter8(w, work.data(), out.data(), h, 3, 3);
    EXPECT_EQ(out, std::vector<uint8_t>(size_t(w * h), 5));
    // Inside the plane only, the pixels whose window reaches past it keep their bytes.
    std::vector<int32_t> inner(size_t(10 * 10), 0);
    // Index 55 is column 5, row 5, well inside the plane; its window of 9 pixels averages 90 to
    // 10.
    inner[55] = 90;
    std::vector<uint8_t> kept(100, 0xEE);
    glyphs::BoxFilter8(10, inner.data(), kept.data(), 10, 1, 1);
    EXPECT_EQ(kept[0], 0xEE);
    EXPECT_EQ(kept[9 * 10 + 9], 0xEE);
    EXPECT_EQ(kept[55], 10);
}

TEST(CoverageBlur, SummedAreaTableOfSmallPlanesIsFull) {
    std::vector<int32_t> plane = {1, 2, 3, 4, 5, 6};
    glyphs::SummedAreaTable(plane.data(), 3, 2);
    // Each entry becomes the sum of the rectangle from the first pixel up to and including itself:
    // 12 is 1 + 2 + 4 + 5, and the last entry, 21, is the whole plane.
    EXPECT_EQ(plane, (std::vector<int32_t>{1, 3, 6, 5, 12, 21}));
}

TEST(CoverageBlur, CoverageImagesAreClearedFilledAndBlurred) {
    const int32_t w = 8, h = 8;
    std::vector<uint16_t> grid = Grid(w, h);
    for (int32_t r = 2; r < 5; ++r)
        for (int32_t c = 2; c < 6; ++c) glyphs_test::CoverPixel(grid, w, c, r, 16, 3);
    glyphs::CImage gaussian(w + 10, h + 10, 1);
    gaussian.marginX = gaussian.marginY = 5;
    // Old contents of 77 must vanish before the coverage goes in, or they would be blurred into
    // the result.
    std::fill(gaussian.pixels.begin(), gaussian.pixels.end(), uint8_t(77));
    glyphs::BlurCoverageGaussian(gaussian, grid.data(), w, h, 1.5);
    std::vector<uint8_t> expected(gaussian.pixels.size(), 0);
    glyphs::CoverageToPlane(grid.data(), w, h, expected.data(), w + 10, 5, 5);
    ASSERT_EQ(GaussianBlur8(expected.data(), w + 10, h + 10, 1.5, 1.5), 1);
    EXPECT_EQ(gaussian.pixels, expected);

    // Three passes of radius 1: each pass is the box mean of the one before.
    glyphs::CImage box(w + 8, h + 8, 1);
    box.marginX = box.marginY = 4;
    // The arguments 0.6 and 1.0 both act as a radius of 1, as the match with the passes below
    // requires.
    glyphs::BlurCoverageBox(box, grid.data(), w, h, 0.6, 1.0, 3);
    std::vector<uint8_t> plane(box.pixels.size(), 0);
    glyphs::CoverageToPlane(grid.data(), w, h, plane.data(), w + 8, 4, 4);
    std::vector<uint8_t> out(plane.size(), 0);
    for (int pass = 0; pass < 3; ++pass) {
        // The filter reads 32-bit values and writes bytes, so each pass widens the truncated bytes
        // of the one before. Summing all three passes without that truncation could give other
        // values.
        std::vector<int32_t> work(plane.begin(), plane.end());
        glyphs::BoxFilter8(w + 8, work.data(), out.data(), h + 8, 1, 1);
        plane = out;
    }
    EXPECT_EQ(box.pixels, out);
    // This is grid pixel (3, 3), inside the covered block, so two empty images cannot pass as
    // equal.
    EXPECT_GT(box.pixels[size_t(4 + 3) * size_t(w + 8) + 4 + 3], 0);
}

} // namespace coverage_blur_test
