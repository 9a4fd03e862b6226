// Tests of the image handle: construction, the text form, copies across row orders, colour-to-grey
// and channel-order conversions by pixel tables, box downsampling against a plain block mean, and the
// field views of both row orders.
#include "video/stabiliser/zkl/ImageHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "video/stabiliser/zkl/tests/TestPictures.h"

namespace {

using zkl_test::Fill;
using zkl_test::Picture;

// Every row uses 360 x 288, so a stride is 360 x bpp / 8: 360 bytes at 8 bits, 1440 at 32 and 1080
// at 24. Packings 11 and -1 have no depth, so both their bpp and their stride must come out as 0.
TEST(ZklImageHandle, InitialisesFromSizePackingAndDepth) {
    struct Row {
        int32_t packing, bpp, stride;
    };
    const Row rows[] = {{0, 8, 360},   {1, 32, 1440}, {4, 32, 1440},  {5, 32, 1440}, {8, 32, 1440},
                        {2, 32, 1440}, {9, 24, 1080}, {10, 24, 1080}, {11, 0, 0},    {-1, 0, 0}};
    for (const Row& row : rows) {
        zkl_image_handle handle;
        // Set to a non-zero origin first, so that the check for 0 below shows that initialising
        // resets the field instead of leaving what was there.
        handle.origin = 1;
        zkl_image_init_for_packing(handle, 360, 288, row.packing);
        EXPECT_EQ(handle.bpp, row.bpp) << row.packing;
        EXPECT_EQ(handle.stride, row.stride) << row.packing;
        EXPECT_EQ(handle.origin, 0);
        EXPECT_EQ(handle.data, nullptr);
    }
    zkl_image_handle grey;
    zkl_image_init(grey, 360, 288, 0, 8);
    std::ostringstream text;
    text << grey;
    EXPECT_EQ(text.str(), "zkl_image_handle [ 360x288 stride=360 bpp=8 origin=top-left packing=0 ]");
    // Origin 2 reads as bottom-right in the text form; it is also carried into the allocated
    // handle below, which must take over the origin along with size, stride and format.
    grey.origin = 2;
    text.str("");
    text << grey;
    EXPECT_EQ(text.str(), "zkl_image_handle [ 360x288 stride=360 bpp=8 origin=bottom-right packing=0 ]");

    zkl_image_handle owned;
    zkl_image_alloc_like(owned, grey);
    EXPECT_NE(owned.data, nullptr);
    EXPECT_TRUE(zkl_image_same_size(owned, grey) && zkl_image_same_stride(owned, grey) &&
                zkl_image_same_format(owned, grey));
    EXPECT_EQ(owned.origin, 2);
    zkl_image_free(owned);
    EXPECT_EQ(owned.data, nullptr);
    // The first free has set data to null, so this second one checks that freeing a handle without
    // a buffer is harmless.
    zkl_image_free(owned);
}

// The same 5 x 4 picture is copied into a target of equal and of opposite row order. At addresses
// a pixel by its place in the picture, bytes by its place in memory, so comparing both tells a
// copy that respects the origin from a plain copy of the buffer.
TEST(ZklImageHandle, CopiesKeepThePictureUprightAcrossRowOrders) {
    for (const int32_t origin : {0, 1}) {
        Picture source(5, 4, zkl_packing_rgb, zkl_origin_top_left);
        Fill(source, 3);
        Picture target(5, 4, zkl_packing_rgb, origin, 0xEE);
        zkl_image_copy(source.handle, target.handle);
        // 15 is one row of pixels, 5 x 3 bytes of RGB. With origin 1 the picture's top row is no
        // longer the first row in memory, so these comparisons hold while the one on the raw bytes
        // must differ.
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(target.At(0, y), source.At(0, y), 15), 0)
                << "row " << y << " origin " << origin;
        // Stored rows stay in place only when the origins are equal.
        EXPECT_EQ(std::memcmp(target.bytes.data(), source.bytes.data(), 15) == 0, origin == 0);
    }
    // A target with fewer rows, or without pixels, is left alone.
    Picture source(5, 4, zkl_packing_rgb);
    // One row short of the source's four: the copy has to refuse the whole target, not fill the
    // three rows that would fit.
    Picture small(5, 3, zkl_packing_rgb, 0, 0xEE);
    zkl_image_copy(source.handle, small.handle);
    EXPECT_EQ(small.bytes, std::vector<uint8_t>(small.bytes.size(), 0xEE));
    // Takes over the source's size and format, so the null data is the one thing that can stop the
    // copy. There is nothing to compare afterwards; the call only has to return.
    zkl_image_handle empty = source.handle;
    empty.data = nullptr;
    zkl_image_copy(source.handle, empty);
}

TEST(ZklImageConvert, TurnsEachSourceLayoutIntoTheTargetsOfTheTable) {
    struct Row {
        const char* what;
        int32_t from, to;
        std::vector<uint8_t> pixel;    // the source pixel's bytes
        std::vector<uint8_t> expected; // the target pixel's bytes (0xEE untouched)
    };
    // Grey is 0.299 R + 0.587 G + 0.114 B, plus 0.5 and cut to an integer. The mixed row gives
    // 2.99 + 11.74 + 3.42 = 18.15, then 18.65, so 18; its alpha of 9 plays no part. Packings 1 and
    // 5 are both read as A, R, G, B and 4 and 8 as B, G, R, A. Where expected is all 0xEE, the
    // pair has no conversion and the target must keep its fill.
    const std::vector<Row> rows = {
        {"ARGB red to grey", 1, 0, {255, 255, 0, 0}, {76}},
        {"ARGB green to grey", 1, 0, {255, 0, 255, 0}, {150}},
        {"ARGB blue to grey", 5, 0, {0, 0, 0, 255}, {29}},
        {"ARGB white to grey", 1, 0, {0, 255, 255, 255}, {255}},
        {"ARGB mixed to grey", 1, 0, {9, 10, 20, 30}, {18}},
        {"ARGB to RGB", 1, 9, {1, 2, 3, 4}, {2, 3, 4}},
        {"BGRA red to grey", 4, 0, {0, 0, 255, 255}, {76}},
        {"BGRA to RGB", 8, 9, {1, 2, 3, 4}, {3, 2, 1}},
        {"RGB to grey", 9, 0, {255, 0, 0}, {76}},
        {"RGB to BGRA, alpha kept", 9, 4, {1, 2, 3}, {3, 2, 1, 0xEE}},
        {"ARGB to BGRA: no such conversion", 1, 4, {1, 2, 3, 4}, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"grey to RGB: no such conversion", 0, 9, {7}, {0xEE, 0xEE, 0xEE}},
        {"packing 2: no layout", 2, 0, {1, 2, 3, 4}, {0xEE}},
    };
    for (const Row& row : rows) {
        // Source and target have opposite origins, but each picture here is of one colour, so the
        // table checks channel order and weights and cannot show a misplaced pixel. The large
        // frame below covers placement.
        Picture source(3, 2, row.from, zkl_origin_bottom_right);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) std::memcpy(source.At(x, y), row.pixel.data(), row.pixel.size());
        Picture target(3, 2, row.to, zkl_origin_top_left, 0xEE);
        zkl_image_convert(source.handle, target.handle);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(std::vector<uint8_t>(target.At(x, y), target.At(x, y) + row.expected.size()),
                          row.expected)
                    << row.what;
    }
    // 720 x 576 ARGB into grey: each pixel of its own; the same format copies; another size is refused.
    Picture frame(720, 576, zkl_packing_argb);
    // The pixels now differ from one another, so a swapped row or column shows up at the corners
    // and the inner point sampled below.
    Fill(frame, 5);
    Picture grey(720, 576, zkl_packing_grey, zkl_origin_bottom_right);
    zkl_image_convert(frame.handle, grey.handle);
    for (const auto& [x, y] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {719, 0}, {311, 402}, {719, 575}}) {
        // Byte 0 is alpha and is left out; bytes 1 to 3 are R, G and B.
        const uint8_t* p = frame.At(x, y);
        EXPECT_EQ(*grey.At(x, y), uint8_t(0.299 * p[1] + 0.587 * p[2] + 0.114 * p[3] + 0.5));
    }
    Picture same(720, 576, zkl_packing_argb);
    zkl_image_convert(frame.handle, same.handle);
    EXPECT_EQ(same.bytes, frame.bytes);
    // A single missing column is enough for a refusal: conversion never crops or scales.
    Picture other(719, 576, zkl_packing_grey, 0, 0xEE);
    zkl_image_convert(frame.handle, other.handle);
    EXPECT_EQ(other.bytes, std::vector<uint8_t>(other.bytes.size(), 0xEE));
}

// The floor of the mean of the fx x fy block at (fx j, fy i), channel c.
uint8_t BlockMean(Picture& source, int32_t j, int32_t i, int32_t fx, int32_t fy, int32_t c) {
    // Reads the block without any bounds check, so a caller must know that it lies wholly inside
    // the source. The division truncates, which is the floor here because the sum is never
    // negative.
    int32_t sum = 0;
    for (int32_t dy = 0; dy < fy; ++dy)
        for (int32_t dx = 0; dx < fx; ++dx) sum += source.At(fx * j + dx, fy * i + dy)[c];
    return uint8_t(sum / (fx * fy));
}

TEST(ZklImageDownsample, StoresTheFloorOfEachCompleteBlocksMean) {
    struct Level {
        int32_t x, y;
    };
    const Level levels[] = {{1, 0}, {0, 1}, {1, 1}, {2, 2}};
    const int32_t packings[] = {0, 1, 4, 5, 8, 9};
    for (const Level& level : levels) {
        for (const int32_t packing : packings) {
            // 16 x 12 divides evenly at all the levels, while 17 x 11 and 5 x 5 leave partial
            // blocks at the right and bottom edges.
            for (const auto& [width, height] :
                 std::vector<std::pair<int32_t, int32_t>>{{16, 12}, {17, 11}, {5, 5}}) {
                Picture source(width, height, packing, zkl_origin_bottom_right);
                Fill(source, uint32_t(width * 100 + packing));
                zkl_image_handle out;
                zkl_image_downsampled_handle(out, source.handle, level.x, level.y);
                // A level is a power of two, and the size is rounded up so that a partial block
                // still gets a pixel. 17 columns at level 1 give (17 + 1) / 2 = 9.
                const int32_t fx = 1 << level.x, fy = 1 << level.y;
                ASSERT_EQ(out.width, (width + fx - 1) / fx);
                ASSERT_EQ(out.height, (height + fy - 1) / fy);
                Picture target(out.width, out.height, packing, zkl_origin_top_left, 0xEE);
                zkl_image_downsample(source.handle, target.handle, level.x, level.y);
                const int32_t channels = source.Channels();
                for (int32_t i = 0; i < out.height; ++i)
                    for (int32_t j = 0; j < out.width; ++j) {
                        // In the 17-column case, target column 8 starts at source column 16 and
                        // would need column 17 too, so 16 + 2 > 17 and the pixel must keep 0xEE.
                        // BlockMean is then not called, which keeps its reads in bounds.
                        const bool whole = fx * j + fx <= width && fy * i + fy <= height;
                        for (int32_t c = 0; c < channels; ++c)
                            ASSERT_EQ(target.At(j, i)[c], whole ? BlockMean(source, j, i, fx, fy, c) : 0xEE)
                                << "levels " << level.x << "," << level.y << " packing " << packing
                                << " size " << width << "x" << height << " at " << j << "," << i;
                    }
            }
        }
    }
}

// The floor of the mean of the pixels of the fx x fy block at (fx j, fy i) that lie inside the source.
uint8_t ClippedBlockMean(Picture& source, int32_t j, int32_t i, int32_t fx, int32_t fy, int32_t c) {
    // The count cannot be 0 for a pixel of the reduced size: rounding up adds a pixel only where
    // its block starts inside the source. For 5 x 3 at levels 3, 3 the single block holds 15
    // pixels, and the sum is divided by 15, not by 64.
    int32_t sum = 0, count = 0;
    for (int32_t y = fy * i; y < std::min(fy * i + fy, source.handle.height); ++y)
        for (int32_t x = fx * j; x < std::min(fx * j + fx, source.handle.width); ++x, ++count)
            sum += source.At(x, y)[c];
    return uint8_t(sum / count);
}

// Unlike the box filter, the reduction leaves no pixel unwritten: a block cut by the right or
// bottom edge gets the mean of the pixels it does have.
TEST(ZklImageReduce, WritesEveryPixelAsTheMeanOfItsBlockAtEveryLevel) {
    struct Level {
        int32_t x, y;
    };
    // The geometry's levels for wide frames (3, 3 from 2049 columns; 4, 4 from 4097), for fields (2, 1),
    // and the levels the box filter also takes.
    const Level levels[] = {{0, 0}, {1, 0}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 3}, {4, 4}};
    for (const Level& level : levels) {
        for (const int32_t packing : {0, 1, 4, 9}) {
            for (const auto& [width, height] :
                 std::vector<std::pair<int32_t, int32_t>>{{40, 24}, {37, 21}, {5, 3}, {1, 1}}) {
                Picture source(width, height, packing, zkl_origin_bottom_right);
                Fill(source, uint32_t(width * 31 + packing));
                zkl_image_handle out;
                zkl_image_downsampled_handle(out, source.handle, level.x, level.y);
                Picture target(out.width, out.height, packing, zkl_origin_top_left, 0xEE);
                ASSERT_TRUE(zkl_image_reduce(source.handle, target.handle, level.x, level.y));
                Picture boxed(out.width, out.height, packing, zkl_origin_top_left, 0xEE);
                // Run on the same source for comparison. At levels it does not handle, such as 3,
                // 3, it leaves all of boxed at 0xEE and the check below has nothing to compare.
                zkl_image_downsample(source.handle, boxed.handle, level.x, level.y);
                const int32_t fx = 1 << level.x, fy = 1 << level.y;
                for (int32_t i = 0; i < out.height; ++i)
                    for (int32_t j = 0; j < out.width; ++j)
                        for (int32_t c = 0; c < source.Channels(); ++c) {
                            const uint8_t expected = ClippedBlockMean(source, j, i, fx, fy, c);
                            ASSERT_EQ(target.At(j, i)[c], expected)
                                << "levels " << level.x << "," << level.y << " packing " << packing
                                << " size " << width << "x" << height << " at " << j << "," << i;
                            // Where the box filter writes, it writes the same.
                            if (boxed.At(j, i)[c] != 0xEE) {
                                // A true mean of 0xEE (238) looks like an unwritten pixel and is
                                // passed over, which costs one comparison and cannot cause a false
                                // failure.
                                ASSERT_EQ(boxed.At(j, i)[c], expected);
                            }
                        }
            }
        }
    }
    // Levels beyond the limit, a target of another size or format, and a layout without a loop are
    // refused untouched.
    Picture source(64, 64, zkl_packing_grey);
    Fill(source, 3);
    // 64 x 64 at levels 2, 2 needs 16 x 16, so this target is one row short; the RGB one has the
    // right size and fails on format alone.
    Picture wrong(16, 15, zkl_packing_grey, 0, 0xEE);
    EXPECT_FALSE(zkl_image_reduce(source.handle, wrong.handle, 2, 2));
    Picture rgb(16, 16, zkl_packing_rgb, 0, 0xEE);
    EXPECT_FALSE(zkl_image_reduce(source.handle, rgb.handle, 2, 2));
    // At level 13 the size 64 rounds up to 1, so a 1 x 1 target fits and only the limit on levels
    // can cause the refusal.
    Picture one(1, 1, zkl_packing_grey, 0, 0xEE);
    EXPECT_FALSE(zkl_image_reduce(source.handle, one.handle, 13, 13));
    EXPECT_FALSE(zkl_image_reduce(source.handle, one.handle, -1, 6));
    // 4 x 4 is the right size for 8 x 8 at levels 1, 1 and the packings agree, which leaves the
    // unsupported layout as the reason.
    Picture noLayout(8, 8, 2), noLayoutOut(4, 4, 2, 0, 0xEE);
    EXPECT_FALSE(zkl_image_reduce(noLayout.handle, noLayoutOut.handle, 1, 1));
    for (const auto& picture : {&wrong, &rgb, &one, &noLayoutOut})
        EXPECT_EQ(picture->bytes, std::vector<uint8_t>(picture->bytes.size(), 0xEE));
}

TEST(ZklImageDownsample, LeavesTheLastColumnAndRowOfOddSizesAndWritesNothingForOtherLevels) {
    Picture frame(721, 577, zkl_packing_argb);
    Fill(frame, 7);
    zkl_image_handle half;
    zkl_image_downsampled_handle(half, frame.handle, 1, 1);
    EXPECT_EQ(half.width, 361);
    EXPECT_EQ(half.height, 289);
    EXPECT_EQ(half.stride, 361 * 4);
    // The handle only describes the reduced picture: its size and stride are new, but data still
    // points at the source's pixels. A caller must give it a buffer of its own before writing
    // through it.
    EXPECT_EQ(half.data, frame.handle.data);
    Picture target(361, 289, zkl_packing_argb, 0, 0xEE);
    zkl_image_downsample(frame.handle, target.handle, 1, 1);
    // Column 360 would average source columns 720 and 721, and row 288 rows 576 and 577, but the
    // last ones are 720 and 576. Pixel (359, 287) covers columns 718 and 719 and rows 574 and 575,
    // the last complete block.
    for (int32_t y = 0; y < 289; ++y) EXPECT_EQ(target.At(360, y)[2], 0xEE) << y;
    for (int32_t x = 0; x < 361; ++x) EXPECT_EQ(target.At(x, 288)[0], 0xEE) << x;
    EXPECT_EQ(target.At(359, 287)[3], BlockMean(frame, 359, 287, 2, 2, 3));

    struct Row {
        const char* what;
        int32_t levelX, levelY;
        int32_t packing;
    };
    // Levels 3, 3 and 2, 1 are taken by zkl_image_reduce but not by this filter, so the two are
    // not interchangeable.
    const Row rows[] = {{"levels 3, 3", 3, 3, 1},     {"levels 1, 2", 1, 2, 1}, {"levels 2, 1", 2, 1, 1},
                        {"negative level", -1, 0, 1}, {"packing 2", 1, 1, 2},   {"packing 10", 1, 1, 10}};
    for (const Row& row : rows) {
        Picture source(32, 32, row.packing);
        Fill(source, 9);
        // As large as the source, so that a target too small for the positive levels cannot be
        // what stops the write.
        Picture out(32, 32, row.packing, 0, 0xEE);
        zkl_image_downsample(source.handle, out.handle, row.levelX, row.levelY);
        EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0xEE)) << row.what;
    }
    // A target smaller than the downsampled size, or of another format, is left alone.
    Picture source(32, 32, zkl_packing_grey);
    // 32 columns at level 1 need 16, one more than this target has.
    Picture small(15, 16, zkl_packing_grey, 0, 0xEE);
    zkl_image_downsample(source.handle, small.handle, 1, 1);
    EXPECT_EQ(small.bytes, std::vector<uint8_t>(small.bytes.size(), 0xEE));
    Picture rgb(16, 16, zkl_packing_rgb, 0, 0xEE);
    zkl_image_downsample(source.handle, rgb.handle, 1, 1);
    EXPECT_EQ(rgb.bytes, std::vector<uint8_t>(rgb.bytes.size(), 0xEE));
    zkl_image_handle none;
    // A factor of 1 << 31 does not fit a positive int32_t, so such a level must give a width of 0
    // and not a wrapped size.
    zkl_image_downsampled_handle(none, source.handle, 31, 0);
    EXPECT_EQ(none.width, 0);
}

TEST(ZklImageFields, GiveTheEvenAndOddLinesFromTheTopForBothRowOrders) {
    for (const int32_t origin : {0, 1}) {
        // Each pixel holds 10 y + x, at most 53, so a value read back names the line and column it
        // came from.
        Picture frame(4, 6, zkl_packing_grey, origin);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 4; ++x) *frame.At(x, y) = uint8_t(10 * y + x);
        zkl_image_handle even, odd;
        zkl_image_even_field(even, frame.handle);
        zkl_image_odd_field(odd, frame.handle);
        // A field has half of the 6 lines and steps over the other field's lines, hence a stride
        // of 8, twice the 4-byte row. The origin stays that of the frame.
        for (const zkl_image_handle* field : {&even, &odd}) {
            EXPECT_EQ(field->height, 3);
            EXPECT_EQ(field->stride, 8);
            EXPECT_EQ(field->origin, origin);
        }
        const zkl_image_view<zkl_grey_pixel> evenView(even), oddView(odd);
        for (int32_t line = 0; line < 3; ++line) {
            EXPECT_EQ(*evenView.at(1, line), 10 * (2 * line) + 1) << "origin " << origin;
            EXPECT_EQ(*oddView.at(2, line), 10 * (2 * line + 1) + 2) << "origin " << origin;
        }
    }
}

} // namespace
