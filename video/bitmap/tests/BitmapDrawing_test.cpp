// Copying and drawing: block transfers clipped against both images (and against pixman's copy of the
// same rectangles), whole and field copies, field interpolation, rectangle fills and raster lines,
// each checked on images with guard rows and columns around what the call may touch.
#include <gtest/gtest.h>
#include <pixman.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "video/bitmap/Kernels.h"
#include "video/bitmap/Zephrel.h"
#include "video/bitmap/tests/BitmapFrames.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace {

using bitmap_test::Create;
using bitmap_test::Image;

// A palette image whose byte at (x, y) is Mark(x, y), so that every copied byte shows its origin.
uint8_t Mark(int32_t x, int32_t y) {
    // Over a 16 x 8 image the values run from 1 to 128 without a repeat, so 0 stays free to mean a
    // byte that was not written. Wider rows would repeat marks: (16, 0) and (0, 1) both give 17.
    return uint8_t(16 * y + x + 1);
}
Image Marked(int32_t width, int32_t height) {
    Image image = Create(width, height, 6);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image->pixels[y * image->stride + x] = Mark(x, y);
    return image;
}
// Byte and pixel offsets coincide only at one byte per pixel, as in format 6. x may run past the
// width up to the stride, which lets a test look at the padding.
uint8_t At(const Image& image, int32_t x, int32_t y) {
    return image->pixels[y * image->stride + x];
}

// A column cut from one image must shift the start in the other by the same amount. Source x -2 at
// destination 3 loses two columns, so 8 of 10 remain and source column 0 lands on column 5;
// destination x -3 loses three, so source column 2 + 3 = 5 lands on column 0.
TEST(BitmapBlockTransfer, ClipsAgainstBothImages) {
    struct Row {
        const char* what;
        // flags 2 and 3 pick the rows of parity 0 and 1, counted in the destination. With y 1,
        // height 4 and sourceY 2, parity 0 writes rows 2 and 4 from source rows 3 and 5, though
        // those are odd in the source.
        int32_t x, y, width, height, sourceX, sourceY, flags;
        // Destination rows that receive source rows (destination row, source row), and the columns.
        std::vector<std::pair<int32_t, int32_t>> rows;
        // Where no rows are listed the columns go unused and the whole destination must stay 0. In
        // the last case x + width is twice 0x7FFFFFF0, more than the arguments' own 32-bit type
        // can hold.
        int32_t firstColumn, columns, sourceColumn;
    } rows[] = {
        {"source x -2, width 10", 3, 1, 10, 2, -2, 4, 0, {{1, 4}, {2, 5}}, 5, 8, 0},
        {"destination x -3, width 10", -3, 0, 10, 1, 2, 1, 0, {{0, 1}}, 0, 7, 5},
        {"field rows of parity 0 from y 1", 0, 1, 4, 4, 0, 2, 2, {{2, 3}, {4, 5}}, 0, 4, 0},
        {"field rows of parity 1 from y 1", 0, 1, 4, 4, 0, 2, 3, {{1, 2}, {3, 4}}, 0, 4, 0},
        {"cut at the source's corner", 10, 6, 9, 9, 12, 6, 0, {{6, 6}, {7, 7}}, 10, 4, 12},
        {"cut at the destination's corner", 14, 6, 9, 9, 1, 1, 0, {{6, 1}, {7, 2}}, 14, 2, 1},
        {"left of the source", 0, 0, 2, 2, -2, 0, 0, {}, 0, 0, 0},
        {"right of the source", 0, 0, 2, 2, 16, 0, 0, {}, 0, 0, 0},
        {"below the destination", 0, 8, 2, 2, 0, 0, 0, {}, 0, 0, 0},
        {"left of the destination", -5, 0, 5, 2, 0, 0, 0, {}, 0, 0, 0},
        {"no width", 0, 0, 0, 2, 0, 0, 0, {}, 0, 0, 0},
        {"field of one row whose parity differs", 0, 1, 4, 1, 0, 0, 2, {}, 0, 0, 0},
        {"coordinates near the 32-bit limit", 0x7FFFFFF0, 0, 0x7FFFFFF0, 2, 0, 0, 0, {}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Image source = Marked(16, 8);
        Image destination = Create(16, 8, 6);
        bmp_blt(destination.get(), row.x, row.y, row.width, row.height, source.get(), row.sourceX,
                row.sourceY, row.flags);
        std::set<std::pair<int32_t, int32_t>> written;
        for (const auto& [to, from] : row.rows)
            for (int32_t i = 0; i < row.columns; ++i) {
                EXPECT_EQ(At(destination, row.firstColumn + i, to), Mark(row.sourceColumn + i, from));
                written.insert({row.firstColumn + i, to});
            }
        // The scan covers the stride, so a copy that spills into padding past the width fails as
        // well.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < destination->stride; ++x)
                if (written.count({x, y}) == 0) {
                    EXPECT_EQ(destination->pixels[y * destination->stride + x], 0) << x << "," << y;
                }
    }
}

// Seeded rectangles, many reaching past an edge of either image, in 1-, 2- and 4-byte formats: the
// destination is what pixman's copy (OP_SRC, clipped to both images) leaves there. The
// transfer has one form; it is run at every processor level all the same.
class BitmapBlockTransferLevels : public BitmapLevels {};

TEST_F(BitmapBlockTransferLevels, AgreesWithPixmansCopy) {
    std::mt19937 random(61);
    std::uniform_int_distribution<int32_t> at(-20, 40), size(0, 45);
    // Source and destination share a format in each case, so pixman moves pixels without
    // converting them and the results can be compared byte for byte.
    const struct {
        int32_t format;
        pixman_format_code_t theirs;
    } formats[] = {{6, PIXMAN_a8}, {2, PIXMAN_r5g6b5}, {1, PIXMAN_a8r8g8b8}};
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        zephrel::select_kernels(level);
        for (const auto& format : formats)
            for (int n = 0; n < 40; ++n) {
                Image source = Create(29, 31, format.format), ours = Create(37, 23, format.format);
                bitmap_test::FillBytes(source.get(), random);
                bitmap_test::FillBytes(ours.get(), random);
                // Taken before the transfer, so that both copies start from the same bytes and
                // what lies outside the rectangle must match too.
                std::vector<uint8_t> theirs = bitmap_test::Bytes(ours);
                const int32_t x = at(random), y = at(random), width = size(random), height = size(random);
                const int32_t sourceX = at(random), sourceY = at(random);
                bmp_blt(ours.get(), x, y, width, height, source.get(), sourceX, sourceY, 0);
                // pixman wraps the memory it is given instead of copying it, so the pixels must
                // outlive these objects. It takes the stride in bytes.
                pixman_image_t* from =
                    pixman_image_create_bits(format.theirs, source->width, source->height,
                                             reinterpret_cast<uint32_t*>(source->pixels), source->stride);
                pixman_image_t* to =
                    pixman_image_create_bits(format.theirs, ours->width, ours->height,
                                             reinterpret_cast<uint32_t*>(theirs.data()), ours->stride);
                ASSERT_TRUE(from != nullptr && to != nullptr);
                // pixman reads a source pixel that does not exist as transparent: its region is clipped
                // to where the source lies over the destination.
                pixman_region32_t clip;
                // The clip is in destination coordinates, where source pixel (0, 0) lands on (x -
                // sourceX, y - sourceY). For x 5 and sourceX -3 that is column 8, and columns 5 to
                // 7, which have no source pixel, keep their bytes.
                pixman_region32_init_rect(&clip, x - sourceX, y - sourceY, uint32_t(source->width),
                                          uint32_t(source->height));
                ASSERT_TRUE(pixman_image_set_clip_region32(to, &clip));
                // The destination image holds its own copy of the region, so this one can be
                // released before compositing.
                pixman_region32_fini(&clip);
                pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, sourceX, sourceY, 0, 0, x, y,
                                         width, height);
                // Dropping the last reference frees the pixman object but not the wrapped pixels,
                // so theirs can still be read below.
                pixman_image_unref(from);
                pixman_image_unref(to);
                ASSERT_EQ(bitmap_test::Bytes(ours), theirs)
                    << "level " << level << " format " << format.format << " (" << x << "," << y << ") "
                    << width << " x " << height << " from (" << sourceX << "," << sourceY << ")";
            }
    }
}

// Source columns 0 to 9 and destination columns 2 to 11 share eight bytes of one row. A forward
// byte-by-byte copy would overwrite column 2 before reading it and leave 1 in column 4, where 3 is
// expected.
TEST(BitmapBlockTransfer, OverlappingRowsMoveAsMemmove) {
    Image image = Marked(16, 4);
    bmp_blt(image.get(), 2, 0, 10, 1, image.get(), 0, 0, 0);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(At(image, x + 2, 0), Mark(x, 0));
}

TEST(BitmapCopy, WholeAndFieldCopies) {
    Image source = Marked(8, 5);
    Image whole = Create(8, 5, 6);
    bmp_copy(whole.get(), source.get(), 0);
    EXPECT_EQ(std::vector<uint8_t>(whole->pixels, whole->pixels + 5 * whole->stride),
              std::vector<uint8_t>(source->pixels, source->pixels + 5 * source->stride));
    Image field = Create(8, 5, 6);
    bmp_copy(field.get(), source.get(), 3);
    // flags 3 copies rows 1 and 3 of the five; rows 0, 2 and 4 must keep the 0 they had.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(At(field, x, y), y % 2 == 1 ? Mark(x, y) : 0) << x << "," << y;
}

TEST(BitmapCopy, SmallerDestinationTakesOnlyWhatFits) {
    Image source = Marked(16, 8);
    Image small = Create(4, 2, 6);
    bmp_copy(small.get(), source.get(), 0);
    // Both sides use the same flat byte offset: the whole copy is one run of bytes that ends with
    // the destination. Where the strides differ, row 1 of the small image therefore continues
    // source row 0 and does not hold source row 1.
    for (int32_t i = 0; i < 2 * small->stride; ++i) EXPECT_EQ(small->pixels[i], source->pixels[i]);
    Image fieldSmall = Create(4, 3, 6);
    bmp_copy(fieldSmall.get(), source.get(), 2);
    // A field copy goes row by row in each image, so (3, 2) does come from source (3, 2), marked
    // 16 x 2 + 3 + 1 = 36.
    EXPECT_EQ(At(fieldSmall, 3, 2), Mark(3, 2));
    EXPECT_EQ(At(fieldSmall, 3, 1), 0);
}

// Rows of the kept field, even for flags 0 and odd for 1, are copied; a row between two of them is
// their average, and a row with a field row on one side only repeats it. With 4 rows and flags 0,
// row 1 averages rows 0 and 2, while row 3 has nothing below it and repeats row 2.
TEST(BitmapInterpolate, RebuildsAFrameFromOneField) {
    struct Row {
        int32_t height, flags;
        std::vector<std::vector<int32_t>> rows; // each destination row: source rows averaged (1 or 2)
    } rows[] = {
        {4, 0, {{0}, {0, 2}, {2}, {2}}},
        {4, 1, {{1}, {1}, {1, 3}, {3}}},
        {2, 0, {{0}, {0}}},
        {1, 0, {{0}}},
        {5, 1, {{1}, {1}, {1, 3}, {3}, {3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.height << " rows, flags " << row.flags);
        std::mt19937 random(row.height * 7 + row.flags);
        Image source = Create(5, row.height, 6);
        bitmap_test::FillBytes(source.get(), random);
        Image destination = Create(5, row.height, 6);
        bmp_interporate(destination.get(), source.get(), row.flags);
        for (int32_t y = 0; y < row.height; ++y)
            for (int32_t i = 0; i < destination->stride; ++i) {
                const auto& from = row.rows[size_t(y)];
                const int32_t a = source->pixels[from[0] * source->stride + i];
                // With one source row listed, a equals b and (a + a + 1) >> 1 gives a back, so one
                // formula covers copied and averaged rows.
                const int32_t b = source->pixels[from.back() * source->stride + i];
                EXPECT_EQ(destination->pixels[y * destination->stride + i], (a + b + 1) >> 1)
                    << y << "," << i;
            }
    }
}

TEST(BitmapInterpolate, AveragesRoundUpAndOddFieldOfOneRowDoesNothing) {
    Image image = Create(2, 3, 6);
    image->pixels[0] = 1, image->pixels[2 * image->stride] = 2;
    image->pixels[1] = 0, image->pixels[2 * image->stride + 1] = 255;
    bmp_interporate(image.get(), image.get(), 0);
    // (1 + 2 + 1) >> 1 = 2, where truncation would give 1. The next pair, (0 + 255 + 1) >> 1 =
    // 128, has a sum that does not fit in 8 bits.
    EXPECT_EQ(image->pixels[image->stride], 2);
    EXPECT_EQ(image->pixels[image->stride + 1], 128);
    Image one = Marked(4, 1);
    // One row has no odd row to rebuild from, so the call must leave the image as it was.
    bmp_interporate(one.get(), one.get(), 1);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(one, x, 0), Mark(x, 0));
}

// right and bottom are exclusive: left -5 and right 3 fill columns 0 to 2, and bottom 9 on a 4-row
// image ends at row 3.
TEST(BitmapDrawRect, FillsByFormatAndMode) {
    struct Row {
        const char* what;
        int32_t format, left, top, right, bottom;
        uint32_t colour;
        int32_t mode;
        // Stored low byte first: 0x00112233 becomes 33 22 11 00, and 0xABCD1234 keeps only 34 12
        // in two bytes. In the palette format 0x5A | 0x0F = 0x5F and 0x5A & 0x0F = 0x0A.
        std::vector<uint8_t> pixel; // bytes of a pixel inside, from a start of 0x5A in every byte
        // A last column of -1 makes the area empty, so the empty pixel vector is never indexed.
        int32_t firstColumn, lastColumn, firstRow, lastRow; // filled area, inclusive
    } rows[] = {
        {"32-bit colour, left clipped", 1, -5, 1, 3, 3, 0x00112233, 0, {0x33, 0x22, 0x11, 0x00}, 0, 2, 1, 2},
        {"16-bit weight stores the low half", 2, 1, 0, 4, 9, 0xABCD1234, 0, {0x34, 0x12}, 1, 3, 0, 3},
        {"palette OR", 6, 2, 2, 5, 3, 0x0F, 0x10, {0x5F}, 2, 4, 2, 2},
        {"palette AND", 6, 2, 2, 5, 3, 0x0F, 0x20, {0x0A}, 2, 4, 2, 2},
        {"palette store does nothing", 6, 0, 0, 6, 4, 0x0F, 0, {}, 0, -1, 0, -1},
        {"palette XOR does nothing", 6, 0, 0, 6, 4, 0x0F, 0x30, {}, 0, -1, 0, -1},
        {"YUY2 does nothing", 0, 0, 0, 6, 4, 0x0F, 0, {}, 0, -1, 0, -1},
        {"32-bit colour OR does nothing", 1, 0, 0, 6, 4, 0x0F, 0x10, {}, 0, -1, 0, -1},
        {"empty", 1, 3, 0, 3, 4, 0x0F, 0, {}, 0, -1, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Image image = Create(6, 4, row.format);
        std::fill(image->pixels, image->pixels + 4 * image->stride, 0x5A);
        bmp_draw_rect(image.get(), row.left, row.top, row.right, row.bottom, row.colour, row.mode);
        const int32_t bytes = image->bytes_per_pixel;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t i = 0; i < image->stride; ++i) {
                const int32_t x = i / bytes;
                const bool inside =
                    x >= row.firstColumn && x <= row.lastColumn && y >= row.firstRow && y <= row.lastRow;
                const int32_t expected = inside ? row.pixel[size_t(i % bytes)] : 0x5A;
                EXPECT_EQ(image->pixels[y * image->stride + i], expected) << x << "," << y;
            }
    }
}

// One pixel is drawn per step of the longer axis and the end point is left out: (0, 0) to (4, 2)
// gives four pixels, and equal ends give none. Where the shorter axis moves is fixed too: the
// steep line from (3, 6) changes column at steps 1 and 4.
TEST(BitmapDrawLine, StepsAndRasterModes) {
    struct Row {
        const char* what;
        int32_t x0, y0, x1, y1, mode;
        std::vector<std::pair<int32_t, int32_t>> pixels;
        // 0x5A ^ 0x0F = 0x55; a pixel drawn twice in XOR mode would return to 0x5A and fail.
        uint8_t value; // of each drawn pixel, from 0x5A and colour 0x0F
    } rows[] = {
        {"shallow", 0, 0, 4, 2, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, 0x0F},
        {"diagonal", 0, 0, 3, 3, 0, {{0, 0}, {1, 1}, {2, 2}}, 0x0F},
        {"up a column", 2, 5, 2, 1, 0, {{2, 5}, {2, 4}, {2, 3}, {2, 2}}, 0x0F},
        {"along a row, leftward", 5, 3, 2, 3, 0, {{5, 3}, {4, 3}, {3, 3}}, 0x0F},
        {"steep, up and left", 3, 6, 1, 1, 0, {{3, 6}, {2, 5}, {2, 4}, {2, 3}, {1, 2}}, 0x0F},
        {"OR", 0, 0, 2, 0, 0x10, {{0, 0}, {1, 0}}, 0x5F},
        {"AND", 0, 0, 2, 0, 0x20, {{0, 0}, {1, 0}}, 0x0A},
        {"XOR", 0, 0, 2, 0, 0x30, {{0, 0}, {1, 0}}, 0x55},
        {"mode bits outside 0x70 are ignored", 0, 0, 2, 0, 0x31, {{0, 0}, {1, 0}}, 0x55},
        {"length 0", 3, 3, 3, 3, 0, {}, 0},
        {"leaving the image keeps the pixels inside",
         -2,
         -1,
         6,
         3,
         0,
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}},
         0x0F},
        {"wholly outside", -40, -40, -10, -30, 0, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Image image = Create(8, 8, 6);
        std::fill(image->pixels, image->pixels + 8 * image->stride, 0x5A);
        // Clipping must not restart the line at the edge: from (-2, -1) steps 0 and 1 fall
        // outside, and (0, 0) is step 2 of the same stepping.
        bmp_draw_line(image.get(), row.x0, row.y0, row.x1, row.y1, 0x0F, row.mode);
        const std::set<std::pair<int32_t, int32_t>> drawn(row.pixels.begin(), row.pixels.end());
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < image->stride; ++x)
                EXPECT_EQ(At(image, x, y), drawn.count({x, y}) != 0 ? row.value : 0x5A) << x << "," << y;
    }
}

// Any pixel drawn here would leave 0xFF in the first row.
TEST(BitmapDrawLine, OnlyPaletteImages) {
    Image image = Create(4, 4, 1);
    bmp_draw_line(image.get(), 0, 0, 3, 0, 0xFF, 0);
    for (int32_t i = 0; i < 4 * image->stride; ++i) EXPECT_EQ(image->pixels[i], 0);
}

} // namespace
