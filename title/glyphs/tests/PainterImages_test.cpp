// Tests of the painter images made from a character's grid: the soft shadow's margins and coverage
// bytes, the casting painter's id mask, and the margins of the blurred stack-painter masks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "title/glyphs/outline/Bytes.h"
#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/paint/PainterImages.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace painter_images_test {

using namespace glyphs;

TEST(PainterImages, SoftShadowMarginGrowsWithSoftness) {
    // The table fixes a floor as well as the growth: softness 0, 1 and -5 share the margin 3, so a
    // zero or negative softness must neither remove the margin nor make it negative.
    const struct { int32_t softness, margin; } rows[] = {{0, 3}, {1, 3}, {2, 6}, {3, 8}, {4, 11}, {-5, 3}};
    for (const auto& row : rows) EXPECT_EQ(SoftShadowMargin(row.softness), row.margin) << row.softness;
}

TEST(PainterImages, SoftShadowImageHoldsTheCoverageInsideItsMargin) {
    const int32_t w = 5, h = 5;
    std::vector<uint16_t> grid(size_t(w * h) * 4, 0);
    // The last two arguments are the covered sub-samples, out of 16, and the id they hold. Row 0
    // thus carries 16, 8, 15 and 16 covered samples, which the byte row further down turns into
    // coverage.
    glyphs_test::CoverPixel(grid, w, 0, 0, 16, 6);
    glyphs_test::CoverPixel(grid, w, 1, 0, 8, 6);
    glyphs_test::CoverPixel(grid, w, 2, 0, 15, 6);
    glyphs_test::CoverPixel(grid, w, 3, 0, 16, 1); // id 1 counts
    glyphs_test::CoverPixel(grid, w, 0, 3, 16, 6); // rows H − 2 and H − 1 are not read
    glyphs_test::CoverPixel(grid, w, 0, 4, 16, 6);
    CPainter set;
    set.AttachGrid(grid.data(), w, h);
    // A softness of 0 leaves the coverage unblurred.
    set.InstallSoftShadow(0, 0.0, 0xFF000000u, 0.0, 0.0f);
    CImage* image = MakeSoftShadowImage(set, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(set.slots[kSoftShadowSlot]->image, image);
    // The margin of 3 is added on both sides, so the 5 x 5 grid gives an 11 x 11 image.
    EXPECT_EQ(image->width, w + 6);
    EXPECT_EQ(image->height, h + 6);
    EXPECT_EQ(image->marginX, 3);
    EXPECT_EQ(image->marginY, 3);
    EXPECT_EQ(set.slots[kSoftShadowSlot]->GetImageWidth(), w + 6);
    EXPECT_EQ(set.slots[kSoftShadowSlot]->GetImageMarginY(), 3);
    std::vector<uint8_t> expected(size_t(image->width * image->height), 0);
    // Coverage is the sample count times 16, capped at a byte: 8 gives 128, 15 gives 240, and 16
    // would give 256 and is held at 255.
    const uint8_t row0[] = {255, 128, 240, 255};
    // Grid pixel (c, 0) lands at column 3 + c of image row 3. The rest of the image must stay 0,
    // which also proves that the covered pixels in grid rows 3 and 4 were skipped.
    for (int32_t c = 0; c < 4; ++c) expected[size_t(3 * image->width + 3 + c)] = row0[c];
    EXPECT_EQ(image->pixels, expected);
    // Handed back by a cache, the image is attached with the same margins and nothing is made.
    image->keep = 1;
    CPainter again;
    again.AttachGrid(grid.data(), w, h);
    again.InstallSoftShadow(0, 0.0, 0xFF000000u, 0.0, 0.0f);
    EXPECT_EQ(MakeSoftShadowImage(again, image), nullptr);
    EXPECT_EQ(again.slots[kSoftShadowSlot]->image, image);
    EXPECT_EQ(again.slots[kSoftShadowSlot]->GetImageMarginX(), 3);
    // Both sets point at the same image here. Detaching it from the second leaves the first as its
    // one holder when the two sets are destroyed.
    again.slots[kSoftShadowSlot]->image = nullptr;
    image->keep = 0;
}

TEST(PainterImages, CastingIndexClearsItsBitAboveTheLastTwoRows) {
    const int32_t w = 3, h = 4;
    std::vector<uint16_t> grid(size_t(w * h) * 4, 0);
    // Five of these ids have bit 2 set (4, 5, 7, 12, 15) and three do not (2, 1, 0), so the test
    // sees both cleared and untouched samples.
    const int32_t ids[] = {4, 5, 7, 12, 2, 15, 1, 0};
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            for (int32_t s = 0; s < 16; ++s) {
                // A pixel is four 16-bit units of four 4-bit ids, the first sample in the top
                // nibble. Sample 5 goes to unit 1 with a shift of 8.
                uint16_t& unit = grid[(size_t(r) * w + size_t(c)) * 4 + size_t(s / 4)];
                unit = uint16_t(unit | ids[(s + c + r) % 8] << (12 - 4 * (s % 4)));
            }
    const std::vector<uint16_t> before = grid;
    // Casting index 0 names no id bit, so the grid must come back unchanged.
    MaskCastingIds(grid.data(), w, h, 0);
    EXPECT_EQ(grid, before);
    MaskCastingIds(grid.data(), w, h, 3); // id value 4
    for (size_t i = 0; i < grid.size(); ++i) {
        // With h = 4 the first two rows are masked: 3 pixels x 4 units x 2 rows, so units 0 to 23
        // change and 24 to 47 must not.
        const bool masked = i < size_t(w) * 4 * size_t(h - 2);
        // 0x4444 is bit 2 in each of the four nibbles, so id 5 becomes 1 and 12 becomes 8, while 2
        // stays 2.
        EXPECT_EQ(grid[i], masked ? uint16_t(before[i] & ~0x4444) : before[i]) << i;
    }
}

// A parameter block: kind, first and second values, count.
void Block(uint8_t* block, int32_t kind, double first, double second, int32_t n) {
    // Clearing the 32 bytes first keeps the gaps at 4 to 7 and 28 to 31 at zero, since the writes
    // below do not reach them.
    std::memset(block, 0, 32);
    byteorder::PutLE32(block, uint32_t(kind));
    PutLEDouble(block + 8, first);
    PutLEDouble(block + 16, second);
    byteorder::PutLE32(block + 24, uint32_t(n));
}

TEST(PainterImages, BlurredMasksTakeTheirMargins) {
    const int32_t w = 6, h = 7;
    std::vector<uint16_t> grid(size_t(w * h) * 4, 0);
    glyphs_test::CoverPixel(grid, w, 2, 2, 16, 3);
    CPainter set;
    set.AttachGrid(grid.data(), w, h);
    CStackPainter* stack = set.InstallStack(4, false);
    ASSERT_NE(stack, nullptr);
    Block(stack->parameters[0], 5, 2.0, 0.0, 0);
    Block(stack->parameters[1], 7, 2.0, 1.0, 3);
    Block(stack->parameters[2], 1, 2.0, 0.0, 0); // an outline ramp: not made here
    Block(stack->parameters[3], 9, 2.0, 0.0, 0); // no image kind
    const struct {
        int32_t block;
        bool made;
        int32_t marginX, marginY;
    } rows[] = {{0, true, 5, 5}, {1, true, 9, 5}, {2, false, 0, 0}, {3, false, 0, 0}};
    for (const auto& row : rows) {
        CImage* image = MakeParameterImage(*stack, set, 4, row.block, nullptr);
        EXPECT_EQ(image != nullptr, row.made) << row.block;
        if (image == nullptr) continue;
        EXPECT_EQ(stack->context.masks[row.block], image);
        EXPECT_EQ(image->marginX, row.marginX) << row.block;
        EXPECT_EQ(image->marginY, row.marginY) << row.block;
        EXPECT_EQ(image->width, w + 2 * row.marginX) << row.block;
        EXPECT_EQ(image->height, h + 2 * row.marginY) << row.block;
        // The covered pixel (2, 2) moves by the margins: in block 1 the image is 24 wide, so it
        // sits at row 7, column 11, index 179. The blur spreads its value, hence a test for more
        // than 0 and not for an exact byte.
        EXPECT_GT(image->pixels[size_t((row.marginY + 2) * image->width + row.marginX + 2)], 0) << row.block;
        // A mask once made is kept.
        EXPECT_EQ(MakeParameterImage(*stack, set, 4, row.block, nullptr), nullptr);
        EXPECT_EQ(stack->context.masks[row.block], image);
    }
}

} // namespace painter_images_test
