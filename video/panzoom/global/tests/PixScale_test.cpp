// Area-average scaling against an exact reference (every target pixel's weighted sum over the
// source pixels it overlaps on the fine grid, in 64 bits), against hand-worked bytes, and against
// ImageMagick's box-average reduction of a picture made in the test.
#include "video/panzoom/global/image/PixScale.h"

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/tests/PixTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace morvith;
using pixtest::Image;

// The overlap of [a0, a1) and [b0, b1).
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    // Clamping at zero makes disjoint intervals count as no overlap. Half-open ends mean that
    // intervals that only touch, such as [0, 7) and [7, 14), also give 0.
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The exact rule, pixel by pixel. `channel(row, i, k)` reads channel k of source pixel i.
template <typename Read>
std::vector<uint64_t> ReferenceSums(int32_t ws, int32_t hs, int32_t wt, int32_t ht, int channels,
                                    Read channel) {
    // The fine grid has ws * wt columns and hs * ht rows, so a source pixel is wt by ht cells and
    // a target pixel is ws by hs cells. The weights for one target pixel therefore add up to ws *
    // hs, which is the area the callers divide by. The sums start at zero and are laid out row by
    // row with the channels interleaved.
    std::vector<uint64_t> sums(static_cast<size_t>(wt) * ht * channels);
    for (int64_t y = 0; y < ht; ++y) {
        const int64_t j0 = y * hs / ht;
        // The last source row is inclusive, hence the minus 1 on the exclusive end. With hs = 3,
        // ht = 7 and y = 2 the target row spans [6, 9): j0 = 0 and j1 = 8 / 7 = 1, with weights 1
        // and 2 that total hs.
        const int64_t j1 = ((y + 1) * hs - 1) / ht;
        for (int64_t x = 0; x < wt; ++x) {
            const int64_t i0 = x * ws / wt;
            const int64_t i1 = ((x + 1) * ws - 1) / wt;
            for (int64_t j = j0; j <= j1; ++j) {
                const int64_t wy = Overlap(j * ht, (j + 1) * ht, y * hs, (y + 1) * hs);
                for (int64_t i = i0; i <= i1; ++i) {
                    // The weight is the number of grid cells shared by source pixel (i, j) and
                    // target pixel (x, y). It is computed in 64 bits because i, x and wy are.
                    const int64_t weight = wy * Overlap(i * wt, (i + 1) * wt, x * ws, (x + 1) * ws);
                    for (int k = 0; k < channels; ++k)
                        sums[static_cast<size_t>((y * wt + x) * channels + k)] +=
                            static_cast<uint64_t>(weight) * channel(static_cast<int32_t>(j), i, k);
                }
            }
        }
    }
    return sums;
}

// Applies the rule to each byte of a pixel separately, so with four-byte pixels the fourth byte is
// averaged like the others. The result is packed top row first without padding, the layout that
// Image::Rows() returns.
std::vector<uint8_t> ReferenceRgb(const Image& source, int32_t wt, int32_t ht) {
    const FXSBuffer& s = *source.Record();
    const int n = s.format == FxsFormatRGB24 ? 3 : 4;
    const auto sums = ReferenceSums(s.width, s.height, wt, ht, n,
                                    [&](int32_t j, int64_t i, int k) { return source.Row(j)[i * n + k]; });
    const uint64_t area = uint64_t(s.width) * uint64_t(s.height);
    std::vector<uint8_t> bytes;
    // Integer division drops the fraction, so the expected bytes are rounded down, not to nearest.
    for (uint64_t sum : sums) bytes.push_back(static_cast<uint8_t>(sum / area));
    return bytes;
}

// Treats the picture as three full-width channels, Y, U and V, and packs every two target pixels
// back into four bytes. The target width must be even, since wt / 2 pairs are written per row.
std::vector<uint8_t> ReferenceYuy2(const Image& source, int32_t wt, int32_t ht) {
    const FXSBuffer& s = *source.Record();
    const auto sums = ReferenceSums(s.width, s.height, wt, ht, 3, [&](int32_t j, int64_t i, int k) {
        const uint8_t* row = source.Row(j);
        // Both pixels of a pair read the same chroma bytes. Pixel 5 lies in pair 2: Y is byte 10,
        // U byte 9 and V byte 11. In a source of odd width the last pixel still reads a whole
        // four-byte pair.
        return k == 0 ? row[2 * i] : row[4 * (i / 2) + (k == 1 ? 1 : 3)];
    });
    const uint64_t area = uint64_t(s.width) * uint64_t(s.height);
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < ht; ++y)
        for (int32_t k = 0; k < wt / 2; ++k) {
            const uint64_t* p0 = &sums[static_cast<size_t>((y * wt + 2 * k) * 3)];
            const uint64_t* p1 = p0 + 3;
            // The chroma of the two target pixels is added before a single division. Dividing each
            // first would lose fractions twice: averages of 1.5 and 2.5 give 2 together, but 1 and
            // 2, then 1, when truncated separately.
            bytes.insert(bytes.end(), {static_cast<uint8_t>(p0[0] / area),
                                       static_cast<uint8_t>((p0[1] + p1[1]) / (2 * area)),
                                       static_cast<uint8_t>(p1[0] / area),
                                       static_cast<uint8_t>((p0[2] + p1[2]) / (2 * area))});
        }
    return bytes;
}

struct ScaleRow {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    uint32_t format;
    int32_t ws, hs, wt, ht;
};

class ScaleRows : public testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleRows, EqualTheExactRule) {
    const ScaleRow& row = GetParam();
    // Source and target run in opposite row directions in both passes, with paddings 0 and 5, then
    // 3 and 2. The source also starts one byte into its block. A mix-up of stride, row length or
    // direction would change the bytes or the guards.
    for (const auto& [pad, bottomUp] : {std::pair{0, false}, std::pair{3, true}}) {
        Image source(row.format, row.ws, row.hs, pad, bottomUp, 1);
        // The seed depends only on the row's widths, so a failing case repeats with the same
        // bytes.
        source.Randomise(static_cast<uint32_t>(row.ws * 7 + row.wt));
        Image target(row.format, row.wt, row.ht, 5 - pad, !bottomUp);
        ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
        const std::vector<uint8_t> want = row.format == FxsFormatYUY2 ? ReferenceYuy2(source, row.wt, row.ht)
                                                                      : ReferenceRgb(source, row.wt, row.ht);
        EXPECT_EQ(target.Rows(), want);
        EXPECT_EQ(target.GuardsChanged(), 0u);
    }
}

// The sizes mix reductions, enlargements and ratios that are not whole. In the 6 to 4 case each
// target pair covers three source pixels, so its chroma comes from more than one source pair.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleRows,
                         testing::Values(ScaleRow{"Halve", FxsFormatRGB24, 4, 4, 2, 2},
                                         ScaleRow{"OnePixelUp", FxsFormatRGB24, 1, 1, 3, 2},
                                         ScaleRow{"ThreeToEight", FxsFormatRGB24, 3, 3, 8, 8},
                                         ScaleRow{"RowsOnly", FxsFormatRGB24, 5, 3, 5, 7},
                                         ScaleRow{"FourthByteAveraged", FxsFormatRGBQ, 7, 5, 3, 4},
                                         ScaleRow{"Rgbq699", FxsFormatRGBQ, 100, 50, 69, 34},
                                         ScaleRow{"Yuy2PairsAcrossPairs", FxsFormatYUY2, 6, 2, 4, 3},
                                         ScaleRow{"Yuy2OddSource", FxsFormatYUY2, 7, 3, 10, 5},
                                         ScaleRow{"Yuy2Reduction", FxsFormatYUY2, 33, 17, 8, 6}),
                         [](const testing::TestParamInfo<ScaleRow>& info) { return info.param.name; });

TEST(PixScale, HalvingAveragesEachBlockRoundingDown) {
    Image source(FxsFormatRGB24, 2, 2);
    // The averages end in .75, .75 and .5, so rounding to nearest would give 3, 12 and 201 and
    // fail.
    source.SetRows({1, 10, 200, 2, 11, 200, 3, 12, 201, 5, 14, 201});
    Image target(FxsFormatRGB24, 1, 1);
    ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
    // (1+2+3+5)/4 = 2.75, (10+11+12+14)/4 = 11.75, (200+200+201+201)/4 = 200.5.
    EXPECT_EQ(target.Rows(), (std::vector<uint8_t>{2, 11, 200}));
}

TEST(PixScale, OnePixelIsRepeated) {
    Image source(FxsFormatRGBQ, 1, 1);
    source.SetRows({9, 8, 7, 6});
    Image target(FxsFormatRGBQ, 3, 2);
    ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
    std::vector<uint8_t> want;
    for (int i = 0; i < 6; ++i) want.insert(want.end(), {9, 8, 7, 6});
    EXPECT_EQ(target.Rows(), want);
}

TEST(PixScale, Yuy2PairTakesTheChromaOfBothSourcePairs) {
    // Four source pixels in two pairs to one target pair: each target pixel covers two source pixels.
    Image source(FxsFormatYUY2, 4, 1);
    // Bytes run Y, U, Y, V: the first pair has luma 10 and 20 with chroma 100 and 50, the second
    // 30 and 41 with 201 and 150.
    source.SetRows({10, 100, 20, 50, 30, 201, 41, 150});
    Image target(FxsFormatYUY2, 2, 1);
    ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
    // Y (10+20)/2, (30+41)/2; U (100+100+201+201)/4; V (50+50+150+150)/4.
    EXPECT_EQ(target.Rows(), (std::vector<uint8_t>{15, 150, 35, 100}));
}

// Sources above the areas up to which 32-bit sums are exact: 0x800000 pixels for 24 bits, 0x400000
// for YUY2 (whose chroma sums run over two target pixels).
TEST(PixScale, LargeSourceStaysExact) {
    // In the 24-bit case a target pixel's weights total 12,000,000. With bytes of at least 240 the
    // sum is at least 2,880,000,000, more than a signed 32-bit integer holds.
    for (const auto& [format, width, height] : {std::tuple{uint32_t{FxsFormatRGB24}, 4000, 3000},
                                                std::tuple{uint32_t{FxsFormatYUY2}, 2100, 2000}}) {
        Image source(format, width, height);
        // Bright bytes, so that a sum that wrapped in 32 bits would show.
        source.Randomise(12, 0xF0);
        Image target(format, 6, 4);
        ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
        EXPECT_EQ(target.Rows(),
                  format == FxsFormatYUY2 ? ReferenceYuy2(source, 6, 4) : ReferenceRgb(source, 6, 4));
    }
}

// Grid coordinates reach source width × target width: 100000 × 65536 is above 32 bits.
TEST(PixScale, WideRowsKeepTheirGridIn64Bits) {
    // Target pixel x starts at grid column x * 100000, which passes 4,294,967,295 from x = 42950
    // on, so the right part of the row would go wrong with 32-bit coordinates.
    Image source(FxsFormatRGB24, 100000, 2);
    source.Randomise(21);
    Image target(FxsFormatRGB24, 65536, 1);
    ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
    EXPECT_EQ(target.Rows(), ReferenceRgb(source, 65536, 1));
}

TEST(PixScale, RefusesWhatItCannotScale) {
    Image source(FxsFormatYUY2, 4, 2);
    source.Randomise(1);
    // An odd YUY2 target width is refused because it would end in half a pair, whereas an odd
    // source width is accepted, as the Yuy2OddSource row shows.
    Image odd(FxsFormatYUY2, 3, 2);
    EXPECT_EQ(PixScale(odd.Record(), source.Record()), PixErrSize);
    EXPECT_EQ(odd.GuardsChanged(), 0u);
    Image rgb(FxsFormatRGB24, 2, 2);
    EXPECT_EQ(PixScale(rgb.Record(), source.Record()), PixErrFormat);
    EXPECT_EQ(PixScale(nullptr, source.Record()), PixErrNull);
    EXPECT_EQ(PixScale(rgb.Record(), nullptr), PixErrNull);
    // Matching formats are not enough: the 8-bit format is refused even when both sides have it.
    Image eight(FxsFormat8, 4, 2);
    Image eightTarget(FxsFormat8, 2, 2);
    EXPECT_EQ(PixScale(eightTarget.Record(), eight.Record()), PixErrFormat);
    Image zero(FxsFormatYUY2, 4, 2);
    // Only the record is altered, after the block was allocated for two rows. A height of zero
    // would make the source area, the divisor of the averages, zero.
    zero.Record()->height = 0;
    Image target(FxsFormatYUY2, 2, 2);
    EXPECT_EQ(PixScale(target.Record(), zero.Record()), PixErrSize);
}

// What the user sees: a picture reduced by ScaleRGB24 is close to ImageMagick's box average.
TEST(PixScale, ReductionMatchesImageMagicksScale) {
    outsidetool::ScratchFolder folder("panzoom-scale-");
    ASSERT_TRUE(folder.IsMade());
    const std::string picture = folder.Path("picture.ppm");
    // Starts as a failure, so that a command that leaves it unset is not taken for a success.
    int status = -1;
    // A photo-like picture: a smooth fractal landscape with fine detail, the same at every run.
    outsidetool::Run("convert -seed 7 -size 640x480 plasma:fractal -blur 0x1 -depth 8 '" + picture + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0) << "ImageMagick's convert is needed (scripts/packages.txt)";
    std::ifstream in(picture, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Extraction stops before the single whitespace byte that ends the header. Left unread, it
    // would shift every sample by one.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(maximum, 255);
    Image source(FxsFormatRGB24, width, height);
    std::vector<char> rgb(static_cast<size_t>(width) * height * 3);
    ASSERT_TRUE(in.read(rgb.data(), static_cast<std::streamsize>(rgb.size())));
    // PPM stores red, green, blue, while the buffer is filled in the order blue, green, red, hence
    // the index 2 - k.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                source.Row(y)[x * 3 + k] = static_cast<uint8_t>(rgb[(y * width + x) * 3 + 2 - k]);
    // 640 / 213 is slightly above 3, so columns are weighted by fractions, while 480 / 160 is
    // exactly 3.
    const int32_t wt = 213, ht = 160;
    Image target(FxsFormatRGB24, wt, ht);
    ASSERT_EQ(PixScale(target.Record(), source.Record()), PixOk);
    const std::string reduced = folder.Path("reduced.ppm");
    // The exclamation mark makes ImageMagick take the size as given instead of keeping the aspect
    // ratio.
    outsidetool::Run("convert '" + picture + "' -scale " + std::to_string(wt) + "x" + std::to_string(ht) +
                         "! -depth 8 '" + reduced + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    std::ifstream out(reduced, std::ios::binary);
    int w2 = 0, h2 = 0;
    out >> magic >> w2 >> h2 >> maximum;
    out.get();
    ASSERT_EQ(w2, wt);
    ASSERT_EQ(h2, ht);
    std::vector<char> theirs(static_cast<size_t>(wt) * ht * 3);
    ASSERT_TRUE(out.read(theirs.data(), static_cast<std::streamsize>(theirs.size())));
    double squares = 0;
    for (int32_t y = 0; y < ht; ++y)
        for (int32_t x = 0; x < wt; ++x)
            for (int k = 0; k < 3; ++k) {
                // The file's bytes are in char, which may be signed, so they go through uint8_t
                // first; 200 could otherwise read as -56.
                const double d =
                    double(target.Row(y)[x * 3 + k]) - double(uint8_t(theirs[(y * wt + x) * 3 + 2 - k]));
                squares += d * d;
            }
    const double mse = squares / (double(wt) * ht * 3);
    // Identical pictures would divide by zero, so they get a fixed 99. A difference of 1 in every
    // byte gives about 48.1 dB and passes the limit of 45; a difference of 2 everywhere gives
    // about 42.1 and fails.
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GT(psnr, 45.0) << "PSNR " << psnr << " dB";
}

} // namespace
