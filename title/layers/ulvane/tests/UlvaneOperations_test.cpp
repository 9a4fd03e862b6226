// Tests of Ulvane's whole-layer operations through their exports: routine lookup at each call,
// flips, shifts, tiling, field weaving, content bounds and centred copies.
#include <gtest/gtest.h>

#include <cstring>

#include "title/layers/ulvane/Ulvane.h"

namespace {

// A layer whose pixel (x, y) is `base` + y × 256 + x (alpha in the base).
PLLayer NumberedLayer(int32_t width, int32_t height, uint32_t base = 0xFF000000u) {
    // The pixel value spells out its own position: (4, 3) holds 0xFF000304, so a test can tell
    // from a result which source pixel landed there. Coordinates must stay below 256 for this to
    // hold, or x would carry into y.
    PLLayer layer = PLCreateLayer(width, height);
    LayerAccess a;
    // A refused access returns the layer unfilled, and a failed creation returns null.
    if (layer == nullptr || PLBeginLayerAccess(&a, layer) == 0) return layer;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(a.address + y * a.stride)[x] = base + uint32_t(y) * 256 + uint32_t(x);
    PLEndLayerAccess(&a);
    return layer;
}

// Coordinates are the layer's own. The access address belongs to pixel (a.x, a.y), so both are
// subtracted first. Nothing checks the range, so x and y must lie inside the layer. A refused
// access gives 0xDEADBEEF, which none of the expected values equals.
uint32_t PixelAt(PLLayer layer, int32_t x, int32_t y) {
    LayerAccess a;
    if (PLBeginLayerAccess(&a, layer) == 0) return 0xDEADBEEFu;
    const uint32_t value = reinterpret_cast<uint32_t*>(a.address + (y - a.y) * a.stride)[x - a.x];
    PLEndLayerAccess(&a);
    return value;
}

int g_copyCalls = 0;
int32_t g_copyCount = 0;
// Records its use in the two globals, which a test must reset beforehand. The count is in pixels,
// hence the factor of 4, and memcpy requires that the runs don't overlap.
int32_t CountingCopy(uint32_t* destination, const uint32_t* source, int32_t count) {
    ++g_copyCalls;
    g_copyCount = count;
    std::memcpy(destination, source, size_t(count) * 4);
    return 0;
}

TEST(UlvaneOperations, CopyFetchesTheCurrentRoutineAndMovesContiguousRowsInOneCall) {
    PLLayer source = NumberedLayer(5, 4);
    g_copyCalls = 0;
    // Installed once the source exists, so that only the duplication is counted.
    PLSetCopyPixelsRoutine(&CountingCopy);
    PLLayer copy = PLDuplicateLayer(source);
    // Null brings the default back. This comes before the assertions because a failing ASSERT
    // leaves the test at once, and the counting routine would then stay installed for later tests.
    PLSetCopyPixelsRoutine(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(g_copyCalls, 1);
    // 5 × 4 = 20 pixels, the whole layer in a single run.
    EXPECT_EQ(g_copyCount, 20);
    EXPECT_EQ(PixelAt(copy, 4, 3), 0xFF000304u);
    PLReleaseLayer(copy);
    PLReleaseLayer(source);
    EXPECT_EQ(PLDuplicateLayer(nullptr), nullptr);
}

TEST(UlvaneOperations, CopyIntoALargerLayerLeavesTheRestAndClearsWhereTheSourceHasNoPixels) {
    PLLayer big = NumberedLayer(6, 6, 0x11000000u);
    PLLayer parent = NumberedLayer(4, 4);
    PLLayer clipped = PLCreateClippedLayer(parent);
    const LayerRect reach{2, 0, 4, 3}; // columns 2, 3 exist in the parent; 4, 5 do not
    ASSERT_EQ(PLSetClipRect(clipped, &reach), 1);
    // The centred copy of a 4 × 3 source into 6 × 6 lands at (1, 1).
    ASSERT_EQ(PLCopyLayerCentred(big, clipped, 0), 1);
    // The offsets are (6 - 4) / 2 = 1 and (6 - 3) / 2 = 1, truncated. So (1, 1) takes the clip's
    // (0, 0), which is the parent's (2, 0).
    EXPECT_EQ(PixelAt(big, 1, 1), 0xFF000002u);
    EXPECT_EQ(PixelAt(big, 2, 1), 0xFF000003u);
    EXPECT_EQ(PixelAt(big, 3, 1), 0u); // no source pixel: cleared
    // This is the clip's (3, 2), or the parent's (5, 2), past its last column 3.
    EXPECT_EQ(PixelAt(big, 4, 3), 0u);
    EXPECT_EQ(PixelAt(big, 0, 0), 0x11000000u); // outside the common rectangle: untouched
    EXPECT_EQ(PixelAt(big, 5, 4), 0x11000405u);
    PLReleaseLayer(clipped);
    PLReleaseLayer(parent);
    PLReleaseLayer(big);
}

TEST(UlvaneOperations, CentredCopyOfALargerSourceCropsToItsCentre) {
    PLLayer small = PLCreateLayer(4, 2);
    PLLayer large = NumberedLayer(8, 6);
    ASSERT_EQ(PLCopyLayerCentred(small, large, 1), 1);
    // The crop starts at ((8 - 4) / 2, (6 - 2) / 2) = (2, 2), so (0, 0) reads 0x0202 and (3, 1)
    // reads the source's (5, 3).
    EXPECT_EQ(PixelAt(small, 0, 0), 0xFF000202u);
    EXPECT_EQ(PixelAt(small, 3, 1), 0xFF000305u);
    EXPECT_EQ(PLCopyLayerCentred(nullptr, large, 0), 0);
    PLReleaseLayer(large);
    PLReleaseLayer(small);
}

TEST(UlvaneOperations, FlipsKeepTheMiddleRowOfAnOddHeight) {
    PLLayer layer = NumberedLayer(3, 5);
    ASSERT_EQ(PLFlipLayerVertical(layer, 0), 1);
    // Row y takes row 4 - y, so row 0 shows 4 and row 2 shows itself.
    EXPECT_EQ(PixelAt(layer, 0, 0), 0xFF000400u);
    EXPECT_EQ(PixelAt(layer, 1, 2), 0xFF000201u);
    EXPECT_EQ(PixelAt(layer, 2, 4), 0xFF000002u);
    ASSERT_EQ(PLFlipLayerHorizontal(layer, 0), 1);
    // The second flip works on the result of the first: (0, 0) takes (2, 0), which by then holds
    // the original (2, 4).
    EXPECT_EQ(PixelAt(layer, 0, 0), 0xFF000402u);
    EXPECT_EQ(PLFlipLayerVertical(nullptr, 0), 0);
    PLReleaseLayer(layer);
}

// One shift of a 4 × 4 numbered layer and the single pixel looked at afterwards. A positive amount
// moves content down or right, a negative one up or left.
struct ShiftCase {
    bool vertical;
    int32_t amount;
    int32_t x, y;
    uint32_t expected;
};

TEST(UlvaneOperations, ShiftsMoveContentAndClearWhatIsVacated) {
    // An expected value names the pixel's origin: after a shift down by 1, (2, 3) holds what was
    // at (2, 2), 0xFF000202. Amounts of 4, -9 and 9 reach or pass the layer's size, so nothing of
    // the content is left.
    const ShiftCase cases[] = {
        {true, 1, 0, 0, 0u},
        {true, 1, 2, 3, 0xFF000202u},
        {true, -2, 1, 0, 0xFF000201u},
        {true, -2, 1, 2, 0u},
        {false, 2, 1, 0, 0u},
        {false, 2, 3, 1, 0xFF000101u},
        {false, -1, 0, 0, 0xFF000001u},
        {false, -1, 3, 0, 0u},
        {false, 4, 3, 3, 0u},
        {false, -9, 0, 0, 0u},
        {true, 9, 0, 3, 0u},
    };
    for (const ShiftCase& c : cases) {
        // The shift works in place, so a case needs a fresh layer.
        PLLayer layer = NumberedLayer(4, 4);
        const int32_t done = c.vertical ? PLShiftLayerVertical(layer, c.amount, 0)
                                        : PLShiftLayerHorizontal(layer, c.amount, 0);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(PixelAt(layer, c.x, c.y), c.expected) << c.vertical << " " << c.amount;
        PLReleaseLayer(layer);
    }
    PLLayer layer = NumberedLayer(2, 2);
    // An amount of 0 returns 0 even for a valid layer, so that result does not by itself mean a
    // bad argument.
    EXPECT_EQ(PLShiftLayerVertical(layer, 0, 0), 0);
    EXPECT_EQ(PLShiftLayerHorizontal(layer, 0, 0), 0);
    PLReleaseLayer(layer);
}

TEST(UlvaneOperations, TileWithOffsetMinusOneStartsAtTheLastColumn) {
    PLLayer tile = NumberedLayer(16, 2);
    PLLayer out = PLCreateLayer(20, 3);
    ASSERT_EQ(PLTileLayer(out, tile, -1, 0, 1), 1);
    // Column x reads tile column (x + offset) mod 16, wrapped to stay non-negative: 0 - 1 gives
    // 15, and 17 - 1 gives 0. Rows wrap at 2, so row 2 reads row 0 again.
    EXPECT_EQ(PixelAt(out, 0, 0), 0xFF00000Fu);
    EXPECT_EQ(PixelAt(out, 1, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(out, 17, 1), 0xFF000100u);
    EXPECT_EQ(PixelAt(out, 19, 2), 0xFF000002u);
    ASSERT_EQ(PLTileLayer(out, tile, 33, -3, 0), 1);
    // 33 mod 16 = 1, and -3 wraps to 1 in a height of 2, hence the tile's (1, 1). C++'s own %
    // would give -1 for the row.
    EXPECT_EQ(PixelAt(out, 0, 0), 0xFF000101u);
    EXPECT_EQ(PLTileLayer(out, nullptr, 0, 0, 0), 0);
    PLReleaseLayer(out);
    PLReleaseLayer(tile);
}

TEST(UlvaneOperations, WeaveTakesRowsZeroAndOneFromRowZeroOfEachField) {
    PLLayer even = NumberedLayer(3, 2, 0xAA000000u);
    PLLayer odd = NumberedLayer(3, 2, 0xBB000000u);
    PLLayer frame = PLCreateLayer(3, 4);
    ASSERT_EQ(PLWeaveFields(frame, even, odd, 0), 1);
    EXPECT_EQ(PixelAt(frame, 1, 0), 0xAA000001u);
    EXPECT_EQ(PixelAt(frame, 1, 1), 0xBB000001u);
    // Weaving reads row y / 2 of the field chosen by y's parity: frame rows 2 and 3 both come from
    // row 1 of their fields.
    EXPECT_EQ(PixelAt(frame, 2, 2), 0xAA000102u);
    EXPECT_EQ(PixelAt(frame, 2, 3), 0xBB000102u);
    ASSERT_EQ(PLInterleaveLayers(frame, even, odd, 0), 1);
    // Interleaving keeps the row number instead: frame row 1 is row 1 of the odd source, where
    // weaving took its row 0.
    EXPECT_EQ(PixelAt(frame, 0, 1), 0xBB000100u);
    EXPECT_EQ(PixelAt(frame, 0, 2), 0u); // the even source has no row 2
    EXPECT_EQ(PLWeaveFields(frame, even, nullptr, 0), 0);
    EXPECT_EQ(PixelAt(frame, 0, 1), 0xBB000100u); // nothing written
    PLReleaseLayer(frame);
    PLReleaseLayer(odd);
    PLReleaseLayer(even);
}

TEST(UlvaneOperations, ContentBoundsHoldEveryVisiblePixel) {
    PLLayer layer = PLCreateLayer(10, 8);
    // Starts with non-zero values so that the empty result is seen to be written, not left over.
    LayerRect bounds{1, 2, 3, 4};
    ASSERT_EQ(PLGetContentBounds(layer, &bounds), 1);
    EXPECT_TRUE(bounds.x == 0 && bounds.y == 0 && bounds.width == 0 && bounds.height == 0);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, layer), 1);
    // Alpha 1 is enough to count as visible.
    reinterpret_cast<uint32_t*>(a.address + 2 * a.stride)[6] = 0x01000000u;
    reinterpret_cast<uint32_t*>(a.address + 5 * a.stride)[3] = 0x80FFFFFFu;
    reinterpret_cast<uint32_t*>(a.address + 6 * a.stride)[8] = 0x00FFFFFFu; // colour without alpha
    PLEndLayerAccess(&a);
    ASSERT_EQ(PLGetContentBounds(layer, &bounds), 1);
    // The visible pixels are (6, 2) and (3, 5), so x runs 3 to 6 and y 2 to 5, both 4 long.
    // Counting (8, 6) would have made the width 6.
    EXPECT_TRUE(bounds.x == 3 && bounds.y == 2 && bounds.width == 4 && bounds.height == 4);
    EXPECT_EQ(PLGetContentBounds(layer, nullptr), 0);
    PLReleaseLayer(layer);
}

} // namespace
