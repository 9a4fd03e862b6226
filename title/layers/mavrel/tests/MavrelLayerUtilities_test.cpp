// Tests of Mavrel's layer utilities: sizes, access addresses, fill byte order, tile, duplicates and
// the key-steered resize.
#include <gtest/gtest.h>

#include <cstring>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Mavrel.h"

namespace {

// Copies four bytes with memcpy, so the read needs no aligned pointer. The stride counts bytes and
// is widened before the multiplication; nothing checks x and y, so callers must stay inside the
// layer.
uint32_t PixelIn(const CompositLayer* layer, int x, int y) {
    uint32_t p;
    std::memcpy(&p, layer->pixels + ptrdiff_t(y) * layer->stride + 4 * x, 4);
    return p;
}

TEST(MavrelLayerUtilities, SizesAndAccessAddresses) {
    CompositLayer* root = CreateLayer(6, 4, 1);
    CompositLayer* clipped = CreateClippedLayer(root);
    // The clip asks for columns 4 to 8 of a layer 6 wide, so only columns 4 and 5 remain.
    ASSERT_EQ(ClipLayerXYWH(clipped, 4, 1, 5, 2), 1);
    int32_t w = -1;
    int32_t h = -1;
    // Either output pointer may be null; h keeps its -1 to show that the other output was not
    // written in its place.
    GetLayerWidthAndHeight(clipped, &w, nullptr);
    EXPECT_EQ(w, 2); // the visible part of the clip
    EXPECT_EQ(h, -1);
    GetLayerWidthAndHeight(nullptr, &w, &h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(GetLayerWidth(root), 6);
    EXPECT_EQ(GetLayerHeight(root), 4);
    EXPECT_EQ(GetLayerWidth(nullptr), 0);

    CompositLayerAccess access;
    ASSERT_EQ(BeginLayerAccess(&access, root, nullptr), 1);
    EXPECT_EQ(GetAccessAddress(&access, 0, 0), access.firstA);
    // The last pixel of the 6 by 4 layer: three strides down, then 5 × 4 = 20 bytes along. Column
    // 6 and row 4 are the first ones outside.
    EXPECT_EQ(GetAccessAddress(&access, 5, 3), access.firstA + 3 * access.strideA + 20);
    EXPECT_EQ(GetAccessAddress(&access, 6, 0), nullptr);
    EXPECT_EQ(GetAccessAddress(&access, 0, 4), nullptr);
    EXPECT_EQ(GetAccessAddress(&access, -1, 0), nullptr);
    EXPECT_EQ(GetAccessAddress(nullptr, 0, 0), nullptr);
    EndLayerAccess(&access);
    DeleteLayer(clipped);
    DeleteLayer(root);
}

TEST(MavrelLayerUtilities, FillStoresBlueGreenRedAlphaAndDuplicateCopies) {
    CompositLayer* layer = CreateLayer(3, 2, 1);
    // Four different bytes, so any swap of channels shows up in the checks below.
    EXPECT_EQ(FillLayer(layer, 0x04030201u), 1);
    EXPECT_EQ(layer->pixels[0], 1);
    EXPECT_EQ(layer->pixels[1], 2);
    EXPECT_EQ(layer->pixels[2], 3);
    EXPECT_EQ(layer->pixels[3], 4);
    EXPECT_EQ(PixelIn(layer, 2, 1), 0x04030201u);
    EXPECT_EQ(FillLayer(nullptr, 0), 0);
    CompositLayer* copy = DuplicateLayer(layer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(PixelIn(copy, 1, 1), 0x04030201u);
    CompositLayer* similar = CreateSimilarLayer(layer);
    ASSERT_NE(similar, nullptr);
    EXPECT_EQ(PixelIn(similar, 1, 1), 0u);
    EXPECT_EQ(CreateSimilarLayer(nullptr), nullptr);
    EXPECT_EQ(DuplicateLayer(nullptr), nullptr);
    DeleteLayer(similar);
    DeleteLayer(copy);
    DeleteLayer(layer);
}

TEST(MavrelLayerUtilities, TileWrapsNegativeOrigins) {
    CompositLayer* source = CreateLayer(4, 1, 1);
    // Each source pixel holds its own column number, so the output tells which column it came
    // from.
    for (int x = 0; x < 4; ++x) std::memcpy(source->pixels + 4 * x, &x, 4);
    CompositLayer* out = CreateLayer(5, 2, 1);
    // With origin -1, output column i takes source column (i + 1) mod 4: column 3 wraps to 0 and
    // column 4 to 1. The single source row repeats in both output rows.
    TileLayer(out, source, -1, 0);
    const uint32_t expected[5] = {1, 2, 3, 0, 1};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelIn(out, i, j), expected[i]) << i << "," << j;
    TileLayer(out, nullptr, 0, 0);
    DeleteLayer(out);
    DeleteLayer(source);
}

TEST(MavrelLayerUtilities, ResizeWithKeyTakesTheKeyAsAlpha) {
    CompositLayer* source = CreateLayer(4, 4, 1);
    FillLayer(source, 0xFF204060u);
    CompositLayer* destination = CreateLayer(2, 2, 1);
    FillLayer(destination, 0x11111111u);
    // One column narrower than the source, so the resize must refuse it and leave the
    // destination's fill as it was.
    Channel* wrong = CreateChannel(3, 4);
    EXPECT_EQ(ResizeLayerWithKey(destination, source, wrong), 0);
    EXPECT_EQ(PixelIn(destination, 0, 0), 0x11111111u);
    EXPECT_EQ(ResizeLayerWithKey(nullptr, source, wrong), 0);
    Channel* key = CreateChannel(4, 4);
    // A uniform key stays 200 under any averaging, and 200 differs from both the source alpha 255
    // and the destination's old 0x11.
    FillChannel(key, 200);
    EXPECT_EQ(ResizeLayerWithKey(destination, source, key), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelIn(destination, x, y) >> 24, 200u) << x << "," << y;
    DeleteChannel(key);
    DeleteChannel(wrong);
    DeleteLayer(destination);
    DeleteLayer(source);
}

} // namespace
