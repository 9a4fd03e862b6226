// Rectangle resampling: exact copies and 2:1 means in each format, fractional edges and the
// coverage blend that joins two rectangles, clipping, field mode, the calls that draw nothing, the
// YUY2 row against a slow reference of the area rule pixel by pixel, and ImageMagick's box scale as
// the outside judge of a 2:1 reduction.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <stdlib.h>

#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"

namespace {

using bitmap_test::Bytes;
using bitmap_test::Create;
using bitmap_test::Image;
using bitmap_test::SetWeight16;
using bitmap_test::Weight16;

// The fill covers the padding and the fourth byte of 32-bit pixels too, so a stray write there
// changes a known value. The same seed gives the same image, and different seeds keep a source and
// a destination distinguishable.
Image Seeded(int32_t width, int32_t height, int32_t format, uint32_t seed, int32_t flags = 4) {
    Image image(bmp_create(width, height, format, flags));
    std::mt19937 random(seed);
    bitmap_test::FillBytes(image.get(), random);
    return image;
}
// The reference is writable even through a const Image, because the constness of a unique_ptr does
// not reach the record. x counts pixels and k counts bytes within one, so in YUY2 k = 0 is the
// luma.
uint8_t& Byte(const Image& image, int32_t x, int32_t y, int32_t k = 0) {
    return image->pixels[y * image->stride + x * image->bytes_per_pixel + k];
}

// The source size is always passed as null here; a test that needs one calls bmp_map_rect itself.
void MapRect(const Image& dst, bmp_image* coverage, float dx0, float dy0, float dx1, float dy1,
             const Image& src, float sx0, float sy0, float sx1, float sy1, int32_t flags = 0) {
    bmp_map_rect(dst.get(), coverage, dx0, dy0, dx1, dy1, src.get(), nullptr, sx0, sy0, sx1, sy1, flags);
}

TEST(BitmapMapRect, EqualSizesCopyInEveryFormat) {
    for (const int32_t format : {6, 1, 0}) {
        SCOPED_TRACE(format);
        const Image src = Seeded(12, 6, format, 1);
        const Image dst = Seeded(12, 6, format, 2);
        const Image coverage = Create(12, 6, 2);
        const std::vector<uint8_t> before = Bytes(dst);
        MapRect(dst, format == 6 ? nullptr : coverage.get(), 2, 1, 10, 5, src, 2, 1, 10, 5);
        const int32_t bytes = dst->bytes_per_pixel;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t i = 0; i < dst->stride; ++i) {
                // The loop runs over bytes of the whole stride, so padding gets a column number of
                // 12 or more and falls outside the rectangle. In 32-bit colour the fourth byte
                // must keep its old value even inside it.
                const int32_t x = i / bytes;
                const bool inside = x >= 2 && x < 10 && y >= 1 && y < 5 && !(format == 1 && i % 4 == 3);
                const uint8_t expected =
                    inside ? src->pixels[y * src->stride + i] : before[size_t(y * dst->stride + i)];
                EXPECT_EQ(dst->pixels[y * dst->stride + i], expected) << x << "," << y << " byte " << i;
                // Coverage is one weight for each pixel, so it is looked at only on a pixel's
                // first byte. It was created as zero, and 4096 stands for a fully covered pixel.
                if (format != 6 && i % bytes == 0 && x < 12) {
                    EXPECT_EQ(Weight16(coverage.get(), x, y),
                              inside || (format == 0 && x >= 2 && x < 10 && y >= 1 && y < 5) ? 4096 : 0);
                }
            }
    }
}

TEST(BitmapMapRect, HalvingTakesTwoByTwoMeans) {
    const Image src6 = Seeded(16, 8, 6, 3), src1 = Seeded(16, 8, 1, 4), src0 = Seeded(16, 8, 0, 5);
    const Image dst6 = Create(8, 4, 6), dst1 = Create(8, 4, 1), dst0 = Create(8, 4, 0);
    const Image coverage1 = Create(8, 4, 2), coverage0 = Create(8, 4, 2);
    MapRect(dst6, nullptr, 0, 0, 8, 4, src6, 0, 0, 16, 8);
    MapRect(dst1, coverage1.get(), 0, 0, 8, 4, src1, 0, 0, 16, 8);
    MapRect(dst0, coverage0.get(), 0, 0, 8, 4, src0, 0, 0, 16, 8);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // Adds one channel over the 2 x 2 source block of destination pixel (x, y). The step
            // is the number of bytes per pixel and the offset picks the channel, so the same sum
            // serves all three formats.
            const auto sum = [&](const Image& src, int32_t offset, int32_t step) {
                return src->pixels[2 * y * src->stride + 2 * x * step + offset] +
                       src->pixels[2 * y * src->stride + (2 * x + 1) * step + offset] +
                       src->pixels[(2 * y + 1) * src->stride + 2 * x * step + offset] +
                       src->pixels[(2 * y + 1) * src->stride + (2 * x + 1) * step + offset];
            };
            // The mean is truncated in formats 6 and 1: a sum of 7 gives 1. The YUY2 luma below
            // adds 2 before dividing and gives 2 for the same sum.
            EXPECT_EQ(Byte(dst6, x, y), sum(src6, 0, 1) / 4) << x << "," << y;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(Byte(dst1, x, y, k), sum(src1, k, 4) / 4) << x << "," << y;
            EXPECT_EQ(Weight16(coverage1.get(), x, y), 4096);
            // Pixels from column 2 on are made by the pair step: rounded luma, and chroma over the
            // two source pairs of each of the two rows.
            if (x < 2) continue;
            EXPECT_EQ(Byte(dst0, x, y), (sum(src0, 0, 2) + 2) / 4) << x << "," << y;
            if (x % 2 != 0) continue;
            for (const int32_t k : {1, 3}) {
                // Destination columns x and x + 1 share one chroma pair and lie over source
                // columns 2x to 2x + 3, which are source pairs x and x + 1. For x = 4 these are
                // columns 8 to 11, pairs 4 and 5.
                const auto chroma = [&](int32_t row, int32_t pair) {
                    return src0->pixels[row * src0->stride + 4 * pair + k];
                };
                const int32_t total =
                    chroma(2 * y, x) + chroma(2 * y, x + 1) + chroma(2 * y + 1, x) + chroma(2 * y + 1, x + 1);
                EXPECT_EQ(dst0->pixels[y * dst0->stride + 2 * x + k], (total + 2) / 4)
                    << x << "," << y << " byte " << k;
            }
        }
}

TEST(BitmapMapRect, FractionalLeftEdgeCoversHalfAColumn) {
    const Image src6 = Seeded(8, 2, 6, 6), src1 = Seeded(8, 2, 1, 7);
    const Image dst6 = Create(24, 2, 6), dst1 = Create(24, 2, 1), coverage = Create(24, 2, 2);
    // Column 10 is covered only from its middle, and by source column 0 alone. Without a coverage
    // image the half shows in the value itself, over a black destination: 201 becomes 100. With
    // one, the colour stays whole and the half is recorded as a weight of 2048.
    MapRect(dst6, nullptr, 10.5f, 0, 18.5f, 2, src6, 0, 0, 8, 2);
    MapRect(dst1, coverage.get(), 10.5f, 0, 18.5f, 2, src1, 0, 0, 8, 2);
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(Byte(dst6, 10, y), Byte(src6, 0, y) / 2);
        EXPECT_EQ(Byte(dst6, 9, y), 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Byte(dst1, 10, y, k), Byte(src1, 0, y, k));
        EXPECT_EQ(Weight16(coverage.get(), 10, y), 2048);
        EXPECT_EQ(Weight16(coverage.get(), 11, y), 4096);
        EXPECT_EQ(Weight16(coverage.get(), 9, y), 0);
    }
}

TEST(BitmapMapRect, RectanglesMeetingAtAFractionJoinInEitherOrder) {
    const Image left = Create(4, 1, 1), right = Create(4, 1, 1);
    for (int32_t x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k) Byte(left, x, 0, k) = 200, Byte(right, x, 0, k) = 40;
    for (const bool leftFirst : {true, false}) {
        // Both orders start from an empty picture and empty coverage, so the second drawing blends
        // only with the first.
        const Image dst = Create(16, 1, 1), coverage = Create(16, 1, 2);
        const auto drawLeft = [&] { MapRect(dst, coverage.get(), 6.3f, 0, 10.3f, 1, left, 0, 0, 4, 1); };
        const auto drawRight = [&] { MapRect(dst, coverage.get(), 10.3f, 0, 14.3f, 1, right, 0, 0, 4, 1); };
        if (leftFirst)
            drawLeft(), drawRight();
        else
            drawRight(), drawLeft();
        // Column 10: 1228 units of the left rectangle, 2868 of the right one.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Byte(dst, 10, 0, k), (200 * 1228 + 40 * 2868) / 4096) << leftFirst;
        EXPECT_EQ(Weight16(coverage.get(), 10, 0), 4096);
        EXPECT_EQ(Weight16(coverage.get(), 9, 0), 4096);
        EXPECT_EQ(Weight16(coverage.get(), 11, 0), 4096);
    }
}

TEST(BitmapMapRect, ClippingMovesTheOtherRectangleInProportion) {
    // Source from x = -4 at 2:1 enlargement: the destination's left edge moves right by 8.
    const Image src = Seeded(16, 2, 6, 8);
    // The destination starts from noise, so the eight columns that clipping leaves alone can be
    // recognised by their old bytes.
    const Image dst = Seeded(40, 4, 6, 9);
    const std::vector<uint8_t> before = Bytes(dst);
    MapRect(dst, nullptr, 0, 0, 40, 4, src, -4, 0, 16, 2);
    for (int32_t x = 0; x < 40; ++x) {
        // Twenty source columns spread over 40 give two destination columns each. Destination
        // columns 8 and 9 show source column 0, and column 39 shows column 15, the last one.
        const uint8_t expected = x < 8 ? before[size_t(x)] : Byte(src, (x - 8) / 2, 0);
        EXPECT_EQ(Byte(dst, x, 0), expected) << x;
    }
    // A destination rectangle past the right edge: nothing beyond the last column, the source's
    // right edge cut to match.
    const Image wide = Seeded(20, 1, 6, 10);
    const Image narrow = Seeded(12, 1, 6, 11);
    const std::vector<uint8_t> narrowBefore = Bytes(narrow);
    MapRect(narrow, nullptr, 0, 0, 20, 1, wide, 0, 0, 20, 1);
    // The row is 12 pixels in a stride of 16, so the last four bytes compared are padding just
    // past the clipped edge.
    for (int32_t x = 0; x < narrow->stride; ++x)
        EXPECT_EQ(narrow->pixels[x], x < 12 ? wide->pixels[x] : narrowBefore[size_t(x)]) << x;
}

TEST(BitmapMapRect, FieldModeDrawsOneParityFromTheSameField) {
    // An odd height gives the two fields different numbers of rows: 7 rows hold four even ones and
    // three odd ones.
    for (const int32_t height : {8, 7}) {
        SCOPED_TRACE(height);
        const Image src = Seeded(8, height, 6, 12, 3); // an interlaced source
        const Image dst = Seeded(8, height, 6, 13);
        const std::vector<uint8_t> before = Bytes(dst);
        // Flags 3 select the odd rows. Each of them must come from the source row of the same
        // number, so a walk that counted rows within the field but read the source as a full frame
        // would fail.
        MapRect(dst, nullptr, 0, 0, 8, float(height), src, 0, 0, 8, float(height), 3);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                if (y % 2 == 0) {
                    EXPECT_EQ(Byte(dst, x, y), before[size_t(y * dst->stride + x)]) << x << "," << y;
                } else {
                    EXPECT_EQ(Byte(dst, x, y), Byte(src, x, y)) << x << "," << y;
                }
            }
    }
}

TEST(BitmapMapRect, OutsideItsTableDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row breaks one condition of an otherwise ordinary call. In the last one, 6.0e5 x 4096
    // is 2457600000, above the 2147483647 that a signed 32-bit coordinate can hold.
    struct Row {
        const char* what;
        int32_t format;
        bool coverage, size;
        float dx0, sx1;
    } rows[] = {
        {"source size given", 1, true, true, 0, 4},
        {"no coverage for 32-bit colour", 1, false, false, 0, 4},
        {"no coverage for YUY2", 0, false, false, 0, 4},
        {"coverage on palette", 6, true, false, 0, 4},
        {"weight destination", 2, true, false, 0, 4},
        {"not a number", 1, true, false, nan, 4},
        {"beyond 32 bits", 6, false, false, 6.0e5f, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Image src = Seeded(4, 4, row.format, 14);
        const Image dst = Seeded(4, 4, row.format, 15);
        const Image coverage = Create(4, 4, 2);
        const std::vector<uint8_t> before = Bytes(dst);
        // The size equals the image's real size, so it is the mere presence of the argument that
        // makes the call draw nothing.
        int32_t size[2] = {4, 4};
        bmp_map_rect(dst.get(), row.coverage ? coverage.get() : nullptr, row.dx0, 0, 4, 4, src.get(),
                     row.size ? size : nullptr, 0, 0, row.sx1, 4, 0);
        EXPECT_EQ(Bytes(dst), before);
        // A refused call must leave the coverage alone as well, so it is compared with a freshly
        // created, zeroed image.
        EXPECT_EQ(Bytes(coverage), Bytes(Create(4, 4, 2)));
    }
}

TEST(BitmapMapRect, CoverageAboveFullDoesNotWrapTheSums) {
    // A half-covered pixel over a coverage of 8000 (a picture whose coverage was never cleared): the
    // blend's channel sum, 255 x (2048 x 2048 + 8000 x 2048), passes 32 bits.
    const Image src = Create(1, 1, 1), dst = Create(2, 1, 1), coverage = Create(2, 1, 2);
    for (int k = 0; k < 3; ++k) Byte(src, 0, 0, k) = 255, Byte(dst, 0, 0, k) = 255;
    // The sum described above comes to 5247467520, beyond the 4294967295 of an unsigned 32-bit
    // value. White over white must stay 255, so a wrapped sum would show as a darker pixel.
    SetWeight16(coverage.get(), 0, 0, 8000);
    MapRect(dst, coverage.get(), 0.5f, 0, 1, 1, src, 0, 0, 1, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Byte(dst, 0, 0, k), 255);
    // The weights are added without a cap at 4096: 8000 and 2048 give 10048.
    EXPECT_EQ(Weight16(coverage.get(), 0, 0), 8000 + 2048);
}

TEST(BitmapMapRect, EmptyOrReversedSourceStaysInsideTheImages) {
    // A zero or reversed source extent walks with a scale of one unit; every read is of the source
    // and no write leaves the destination's rows.
    for (const float sx1 : {2.0f, 1.0f}) {
        const Image src = Seeded(3, 3, 1, 17);
        const Image dst = Seeded(5, 3, 1, 18), coverage = Create(5, 3, 2);
        const std::vector<uint8_t> before = Bytes(dst);
        MapRect(dst, coverage.get(), 0, 0, 5, 3, src, 2, 0, sx1, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t i = 20; i < dst->stride; ++i)
                EXPECT_EQ(dst->pixels[y * dst->stride + i], before[size_t(y * dst->stride + i)]) << sx1;
        // The call still draws: the last pixel of the last row must end up fully covered.
        EXPECT_EQ(Weight16(coverage.get(), 4, 2), 4096) << sx1;
    }
}

// ---- the YUY2 row against the area rule, pixel by pixel ----

// Units of the interval [a0, a1) that [b0, b1) shares.
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    // The difference is negative for intervals that do not meet, hence the lower bound of 0. [0,
    // 4096) and [3000, 5000) share 1096 units.
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Source cell j (a column or a row) of a walk with the scale and the first cell's remainder, as an
// interval of destination units from the rectangle's edge.
struct Cells {
    // The remainder is the part of the first cell that lies inside the rectangle, from 1 to scale
    // units. The first cell is cut at the edge, so it begins at 0, and only the later ones have
    // the full scale.
    int64_t first, remainder, scale;
    int64_t begin(int64_t j) const { return j == first ? 0 : remainder + (j - first - 1) * scale; }
    int64_t end(int64_t j) const { return remainder + (j - first) * scale; }
    // The inverse of begin and end, for units of 0 or more. With first 1, remainder 2048 and scale
    // 4096, cell 1 is [0, 2048) and cell 2 is [2048, 6144), so unit 2048 belongs to cell 2.
    int64_t at(int64_t unit) const {
        return unit < remainder ? first : first + 1 + (unit - remainder) / scale;
    }
};

// One YUY2 call without clipping, worked out from the rectangles as the set-up defines it.
void ReferenceYuy2(bmp_image* dst, bmp_image* coverage, float dx0, float dy0, float dx1, float dy1,
                   const bmp_image* src, float sx0, float sy0, float sx1, float sy1) {
    // A destination column is 4096 units wide and a row 2048 high, so a whole pixel has an area of
    // 2^23. The fractions are cut, not rounded, and the work is done in double so that the
    // products lose nothing beforehand.
    const int64_t x0f = int64_t(double(dx0) * 4096), y0f = int64_t(double(dy0) * 2048);
    const int64_t widthUnits = int64_t(double(dx1) * 4096) - x0f,
                  heightUnits = int64_t(double(dy1) * 2048) - y0f;
    // The scale is the number of destination units that one source pixel spans, rounded up: 4096
    // at one to one, 2048 when halving. The 0.99999 leaves an exact ratio as it is, where adding 1
    // would raise it.
    const int64_t scaleX = int64_t(double(widthUnits) * 4096 /
                                       double(int64_t(double(sx1) * 4096) - int64_t(double(sx0) * 4096)) +
                                   0.99999);
    const int64_t scaleY = int64_t(double(heightUnits) * 2048 /
                                       double(int64_t(double(sy1) * 2048) - int64_t(double(sy0) * 2048)) +
                                   0.99999);
    // The source's start is expressed in destination units, then split into a cell number and what
    // is left of that cell. A start of 1.5 at scale 4096 gives 6144 units: first column 1,
    // remainder 2048.
    const int64_t sx = int64_t(double(scaleX) * sx0), sy = int64_t(double(scaleY) * sy0);
    const Cells columns{sx / scaleX, scaleX - sx % scaleX, scaleX};
    const Cells rows{sy / scaleY, scaleY - sy % scaleY, scaleY};
    // The first destination column is only as wide as the part inside the rectangle. An edge at
    // 3.25 leaves 3072 units of column 3; the minimum covers a rectangle that ends within that
    // same column.
    const int64_t firstColumnUnits = std::min(4096 - x0f % 4096, widthUnits);
    const int64_t firstRowUnits = std::min(2048 - y0f % 2048, heightUnits);
    const auto cellBegin = [](int64_t i, int64_t first, int64_t size) {
        return i == 0 ? 0 : first + (i - 1) * size;
    };
    // Positions past the last row or column repeat it, so the walk may reach beyond the source
    // without reading outside. Values are returned in 64 bits because they are multiplied by areas
    // of up to 2^23 and summed.
    const auto srcY = [&](int64_t row, int64_t column) {
        return uint64_t(src->pixels[std::min<int64_t>(row, src->height - 1) * src->stride +
                                    2 * std::min<int64_t>(column, src->width - 1)]);
    };
    const auto srcC = [&](int64_t row, int64_t pair, int k) {
        return uint64_t(src->pixels[std::min<int64_t>(row, src->height - 1) * src->stride +
                                    4 * std::min<int64_t>(pair, (src->width - 1) / 2) + k]);
    };
    // The partner column x ^ 1 can lie one past the end when the width is odd, and then counts as
    // not covered.
    const auto getCoverage = [&](int64_t x, int64_t y) -> uint64_t {
        return x < coverage->width ? Weight16(coverage, int32_t(x), int32_t(y)) : 0;
    };
    for (int64_t m = 0; cellBegin(m, firstRowUnits, 2048) < heightUnits; ++m) {
        const int64_t top = cellBegin(m, firstRowUnits, 2048);
        const int64_t bottom = std::min(cellBegin(m + 1, firstRowUnits, 2048), heightUnits);
        const int64_t y = y0f / 2048 + m;
        uint8_t* out = dst->pixels + y * dst->stride;
        struct Pixel {
            uint64_t sy = 0, su = 0, sv = 0, p = 0;
        };
        // Sums luma, chroma and weight over each source cell under the given piece of the current
        // destination row. The weights add up to the area of the piece, 2^23 for a whole pixel.
        // Both columns of a source pair contribute the same chroma sample, found through j / 2.
        const auto pixel = [&](int64_t left, int64_t right) {
            Pixel sums;
            for (int64_t j = columns.at(left); columns.begin(j) < right; ++j)
                for (int64_t k = rows.at(top); rows.begin(k) < bottom; ++k) {
                    const uint64_t w = uint64_t(Overlap(left, right, columns.begin(j), columns.end(j)) *
                                                Overlap(top, bottom, rows.begin(k), rows.end(k)));
                    sums.sy += srcY(k, j) * w;
                    sums.su += srcC(k, j / 2, 1) * w;
                    sums.sv += srcC(k, j / 2, 3) * w;
                    sums.p += w;
                }
            return sums;
        };
        const int64_t rowRemainder = rows.end(rows.at(top)) - top;
        // True when source and destination columns have equal width and at most two source rows
        // lie under this destination row. The pair sweep then weighs chroma by whole columns; in
        // the other cases it works in half units, and the two ways can round differently.
        const bool wholeUnits =
            scaleX == 4096 && (bottom - top <= rowRemainder || bottom - top - rowRemainder <= scaleY);
        int64_t left = 0;
        // The header has no step because the body moves on by one pixel, or by one pixel and then
        // a run of pairs.
        for (int64_t i = 0; left < widthUnits;) {
            const int64_t right = std::min(cellBegin(i + 1, firstColumnUnits, 4096), widthUnits);
            const int64_t x = x0f / 4096 + i;
            const Pixel sums = pixel(left, right);
            // Both weights are read before this pixel's own weight is written, since the blend
            // needs what was there earlier.
            const uint64_t c = getCoverage(x, y), p = getCoverage(x ^ 1, y);
            uint8_t* pair = out + 4 * (x / 2);
            // Shifting a coverage by 11 turns 4096ths of a pixel into area units, the scale of
            // sums.p. Old luma 100 at coverage 2048 and a new 200 over half a column weigh 2^22
            // each and give 150.
            out[2 * x] = uint8_t((sums.sy + out[2 * x] * (c << 11)) / ((c << 11) + sums.p));
            // The chroma belongs to both pixels of the pair, so the old value weighs as much as
            // both coverages together. On an empty pair the first pixel sets the chroma outright,
            // and the second, equally covered, then contributes half.
            pair[1] = uint8_t((sums.su + pair[1] * ((c + p) << 11)) / (((c + p) << 11) + sums.p));
            pair[3] = uint8_t((sums.sv + pair[3] * ((c + p) << 11)) / (((c + p) << 11) + sums.p));
            // The area goes back to 4096ths and is capped at what the 16-bit weight can hold.
            SetWeight16(coverage, int32_t(x), int32_t(y),
                        int32_t(std::min<uint64_t>(((c << 11) + sums.p) >> 11, 0xFFFF)));
            left = right;
            ++i;
            // A sweep needs a full-height row, an even column next and two whole columns left. A
            // rectangle that starts on an even column therefore draws its first two pixels singly,
            // and any rest after the sweep, shorter than 8192 units, is drawn singly too.
            if (bottom - top != 2048 || (x + 1) % 2 != 0 || widthUnits - left < 8192) continue;
            // The sweep of whole pairs; in half units its source pairs start from the column under
            // the sweep's first unit.
            const int64_t start = left;
            const int64_t j = columns.at(start);
            // The half units left of the pair that holds column j: the rest of j, plus the whole
            // next column when j is the even one of its pair. In half units a full source pair is
            // scaleX long, so Cells can walk pairs as it walks columns.
            const int64_t firstPair = (columns.end(j) - start + (j % 2 == 0 ? scaleX : 0)) / 2;
            const Cells pairs{j / 2, firstPair, scaleX};
            for (int64_t n = 0; n < (widthUnits - start) / 8192; ++n) {
                const int64_t pairLeft = start + 8192 * n;
                // Both pixels are whole, so the sweep replaces what was there: neither the old
                // bytes nor the old coverage enters the result, unlike the single pixels above.
                const Pixel even = pixel(pairLeft, pairLeft + 4096),
                            odd = pixel(pairLeft + 4096, pairLeft + 8192);
                const int64_t xe = x0f / 4096 + i;
                uint64_t u = 0, v = 0;
                if (wholeUnits) {
                    // The two pixels together weigh 2^24, so adding 2^23 before the shift rounds
                    // to nearest.
                    u = (even.su + odd.su + (uint64_t(1) << 23)) >> 24;
                    v = (even.sv + odd.sv + (uint64_t(1) << 23)) >> 24;
                } else {
                    // One destination pair is 8192 units, which is 4096 half units. Times the
                    // row's 2048 this weighs 2^23, hence the smaller rounding term and shift
                    // below.
                    const int64_t h0 = 4096 * n, h1 = h0 + 4096;
                    for (int64_t q = pairs.at(h0); pairs.begin(q) < h1; ++q)
                        for (int64_t k = rows.at(top); rows.begin(k) < bottom; ++k) {
                            const uint64_t w = uint64_t(Overlap(h0, h1, pairs.begin(q), pairs.end(q)) *
                                                        Overlap(top, bottom, rows.begin(k), rows.end(k)));
                            u += srcC(k, q, 1) * w;
                            v += srcC(k, q, 3) * w;
                        }
                    u = (u + (uint64_t(1) << 22)) >> 23;
                    v = (v + (uint64_t(1) << 22)) >> 23;
                }
                // Luma is rounded here but truncated in the single-pixel path, so the same source
                // under the same area can differ by one level between the two.
                out[2 * xe] = uint8_t((even.sy + (uint64_t(1) << 22)) >> 23);
                out[2 * xe + 2] = uint8_t((odd.sy + (uint64_t(1) << 22)) >> 23);
                out[2 * xe + 1] = uint8_t(u);
                out[2 * xe + 3] = uint8_t(v);
                SetWeight16(coverage, int32_t(xe), int32_t(y), 4096);
                SetWeight16(coverage, int32_t(xe + 1), int32_t(y), 4096);
                // Both counters must advance together: i gives the column of the next pixel and
                // left gives its position in units.
                i += 2;
                left += 8192;
            }
        }
    }
}

TEST(BitmapMapRect, Yuy2RowsFollowTheAreaRule) {
    // Horizontal scales of exactly one source pixel per destination pixel and others, each with one,
    // two and more source rows under a destination row.
    struct Row {
        float dx0, dy0, dx1, dy1, sx0, sy0, sx1, sy1;
    } rows[] = {
        {3.25f, 1.5f, 33.25f, 20.75f, 1.5f, 2.25f, 31.5f, 8.5f}, // one pixel per pixel, enlarged rows
        {2, 0.5f, 40, 30, 4, 3, 42, 21.7f},                      // one pixel per pixel, 1.6 rows
        {0.5f, 1, 20.5f, 8.25f, 7.75f, 0.5f, 27.75f, 29.5f},     // one pixel per pixel, 4 rows
        {1.3f, 2.2f, 45.9f, 33.1f, 0.4f, 0.7f, 38.2f, 12.9f},    // enlarged both ways
        {0.1f, 0.9f, 47.7f, 20.2f, 2.6f, 1.3f, 34.4f, 28.8f},    // 0.67 across, 1.4 rows
        {4.6f, 3.3f, 17.2f, 9.9f, 0.2f, 0.1f, 41.8f, 29.9f},     // shrunk by more than 3 both ways
        {6, 2, 46, 34, 0, 0, 40, 32},                            // whole pixels, one to one
    };
    // One generator serves all the rows of the table, so the images of each case depend on the
    // cases before it. Moving or removing a case changes the noise of those after it, though not
    // the rule they check.
    std::mt19937 random(99);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.dx0 << "," << row.dy0 << " " << row.sx0 << "," << row.sy0);
        const Image src = Seeded(42, 32, 0, random());
        const Image ours = Seeded(48, 36, 0, random());
        const Image coverage = Create(48, 36, 2);
        // Random weights make the single pixels blend with partly covered ones, and show that the
        // sweep ignores what it finds.
        bitmap_test::FillWeights(coverage.get(), random);
        const Image theirs = Create(48, 36, 0), theirCoverage = Create(48, 36, 2);
        // Both sides draw in place, so the reference starts from copies of the same picture and
        // coverage taken before either call.
        std::copy(ours->pixels, ours->pixels + 36 * ours->stride, theirs->pixels);
        std::copy(coverage->pixels, coverage->pixels + 36 * coverage->stride, theirCoverage->pixels);
        MapRect(ours, coverage.get(), row.dx0, row.dy0, row.dx1, row.dy1, src, row.sx0, row.sy0, row.sx1,
                row.sy1);
        ReferenceYuy2(theirs.get(), theirCoverage.get(), row.dx0, row.dy0, row.dx1, row.dy1, src.get(),
                      row.sx0, row.sy0, row.sx1, row.sy1);
        // Whole rows are compared, padding and untouched pixels included, so a write outside the
        // rectangle fails as well.
        EXPECT_EQ(Bytes(ours), Bytes(theirs));
        EXPECT_EQ(Bytes(coverage), Bytes(theirCoverage));
    }
}

// ---- ImageMagick ----

std::filesystem::path ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "maprect-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer. On failure an empty path is returned, which the caller asserts against.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}
void WritePpm(const std::filesystem::path& path, const Image& rgbq) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << rgbq->width << " " << rgbq->height << "\n255\n";
    // The format wants red, green, blue, while the image stores blue first, hence the descending
    // byte order. The fourth byte and the padding are not written.
    for (int32_t y = 0; y < rgbq->height; ++y)
        for (int32_t x = 0; x < rgbq->width; ++x)
            for (const int k : {2, 1, 0}) out.put(char(Byte(rgbq, x, y, k)));
}
std::vector<uint8_t> ReadPpm(const std::filesystem::path& path, int32_t& width, int32_t& height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int32_t maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would
    // swallow a first sample that happens to have the value of a space or a newline.
    in.get();
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // A short read, another format or another maximum gives an empty vector, which the caller's
    // size check catches.
    return in && magic == "P6" && maximum == 255 ? rgb : std::vector<uint8_t>{};
}

// ImageMagick's box scale (area averaging) of the whole source to sizes of whole, fractional and
// enlarging ratios. ImageMagick rounds the mean where the resampling truncates it; at a ratio that is
// not whole, the scales in destination units per source row and column are whole numbers rounded up,
// which moves each later source row and column by up to one unit more (here up to 16 of the 2048 of
// a destination row): up to two levels on this noisy still.
TEST(BitmapMapRect, ScalesAgreeWithImageMagicksBoxScale) {
    const Image src = Seeded(64, 48, 1, 16);
    const std::filesystem::path folder = ScratchFolder();
    ASSERT_FALSE(folder.empty());
    WritePpm(folder / "src.ppm", src);
    for (const auto& [w, h, tolerance] :
         {std::tuple{32, 24, 1}, std::tuple{27, 19, 2}, std::tuple{100, 70, 2}}) {
        const Image dst = Create(w, h, 1), coverage = Create(w, h, 2);
        MapRect(dst, coverage.get(), 0, 0, float(w), float(h), src, 0, 0, 64, 48);
        // The exclamation mark makes ImageMagick use the exact size instead of keeping the
        // proportions, which 27 x 19 would not. The depth of 8 keeps one byte per sample, as the
        // reader expects.
        const std::string command = "convert " + (folder / "src.ppm").string() + " -scale " +
                                    std::to_string(w) + "x" + std::to_string(h) + "! -depth 8 " +
                                    (folder / "im.ppm").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> theirs = ReadPpm(folder / "im.ppm", width, height);
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        ASSERT_EQ(theirs.size(), size_t(w * h * 3));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int32_t their = theirs[size_t((y * w + x) * 3 + k)];
                    // The file's channel k is byte 2 - k of the pixel. An assertion stops at the
                    // first difference, where an expectation could print thousands.
                    ASSERT_LE(std::abs(Byte(dst, x, y, 2 - k) - their), tolerance)
                        << w << " x " << h << " at " << x << "," << y << " channel " << k;
                }
    }
    std::filesystem::remove_all(folder);
}

TEST(BitmapMapRect, HalvingIsPixmansRoundedBoxMeanOrOneLess) {
    // pixman's separable convolution, impulse reconstruction and box sample at 2:1, rounds the 2 x 2
    // mean; the resampling truncates it.
    const Image src = Seeded(64, 48, 1, 19);
    const Image dst = Create(32, 24, 1), coverage = Create(32, 24, 2), theirs = Create(32, 24, 1);
    MapRect(dst, coverage.get(), 0, 0, 32, 24, src, 0, 0, 64, 48);
    // pixman works directly on the image's own rows and takes the stride in bytes. As a
    // little-endian 32-bit value, a8r8g8b8 has blue in the first byte, which matches the layout of
    // format 1.
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 48,
                                                    reinterpret_cast<uint32_t*>(src->pixels), src->stride);
    pixman_image_t* to = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, 32, 24, reinterpret_cast<uint32_t*>(theirs->pixels), theirs->stride);
    pixman_transform_t halve;
    // pixman's transform leads from destination to source coordinates, so halving takes a scale of
    // 2.
    pixman_transform_init_scale(&halve, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
    pixman_image_set_transform(from, &halve);
    int count = 0;
    pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
        &count, pixman_int_to_fixed(2), pixman_int_to_fixed(2), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    ASSERT_NE(parameters, nullptr);
    pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
    // The filter call copies the parameters, so the block can be released before the composition
    // runs.
    std::free(parameters);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, 32, 24);
    // These release only pixman's descriptions; the rows stay with the images that own them, and
    // theirs is read below.
    pixman_image_unref(from);
    pixman_image_unref(to);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            for (int k = 0; k < 3; ++k) {
                // Only the three colour bytes are compared, because the resampling leaves the
                // fourth one alone. A block sum of 7 gives 1 here and 2 from pixman, while a sum
                // of 5 gives 1 from both.
                const int32_t ours = Byte(dst, x, y, k), their = Byte(theirs, x, y, k);
                EXPECT_TRUE(ours == their || ours == their - 1)
                    << x << "," << y << " byte " << k << ": " << ours << " against " << their;
            }
}

} // namespace
