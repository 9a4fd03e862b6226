// The layer image over real layers of the layer libraries: size, access through the library's record,
// rectangles through the clipped child, change notices, and the references it holds.
#include <gtest/gtest.h>

#include <cstring>

#include "title/entry/LayerImage.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Mavrel.h"

namespace entry_tests {
namespace {

using Image = CG::LayerImage<LayerAsImageNTS>;

TEST(LayerImage, AccessGivesTheLayersFirstPixelSizeAndStride) {
    CompositLayer* const layer = CreateLayer(6, 4, 1);
    ASSERT_NE(layer, nullptr);
    {
        Image image(layer);
        EXPECT_EQ(image.GetWidth(), 6);
        EXPECT_EQ(image.GetHeight(), 4);
        int32_t w = 0, h = 0;
        EXPECT_TRUE(image.GetSize(&w, &h));
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 4);
        uint8_t* address = nullptr;
        int32_t stride = 0;
        const Lumaret::ImageAccessToken token = image.BeginAccess(&address, &w, &h, &stride);
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 4);
        EXPECT_EQ(stride, 24);
        const uint8_t blue[4] = {255, 0, 0, 255};
        std::memcpy(address + 3 * stride + 5 * 4, blue, 4); // the last pixel
        image.EndAccess(token);
        // The pixel is the layer's: another access of the layer library sees it.
        CompositLayerAccess access{};
        ASSERT_EQ(BeginLayerAccess(&access, layer, nullptr), 1);
        EXPECT_EQ(std::memcmp(access.firstA + 3 * access.strideA + 20, blue, 4), 0);
        EndLayerAccess(&access);
    }
    // The image gave its references back: this one is the last.
    EXPECT_EQ(DeleteLayer(layer), 1);
}

TEST(LayerImage, RectangleAccessGoesThroughTheClippedChild) {
    CompositLayer* const layer = CreateLayer(8, 8, 1);
    ASSERT_NE(layer, nullptr);
    Image image(layer);
    uint8_t* whole = nullptr;
    int32_t w = 0, h = 0, stride = 0;
    const Lumaret::ImageAccessToken first = image.BeginAccess(&whole, &w, &h, &stride);
    ASSERT_NE(first, nullptr);
    image.EndAccess(first);
    // A notice moves the child; a later rectangle access sets its own rectangle first.
    image.NotifyChanged(1, 1, 2, 2);
    uint8_t* address = nullptr;
    const Lumaret::ImageAccessToken token = image.BeginAccessRect(3, 2, 4, 5, &address, &w, &h, &stride);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(address, whole + 2 * 32 + 3 * 4);
    image.EndAccess(token);
    DeleteLayer(layer);
}

TEST(LayerImage, NotifyChangedMovesTheClippedChild) {
    CompositLayer* const layer = CreateLayer(8, 8, 1);
    ASSERT_NE(layer, nullptr);
    Image image(layer);
    image.NotifyChanged(2, 3, 4, 5);
    int32_t w = 0, h = 0;
    GetLayerWidthAndHeight(image.ClippedLayer(), &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 5);
    CompositLayerAccess access{};
    ASSERT_EQ(BeginLayerAccess(&access, image.ClippedLayer(), nullptr), 1);
    CompositLayerAccess whole{};
    ASSERT_EQ(BeginLayerAccess(&whole, layer, nullptr), 1);
    EXPECT_EQ(access.firstA, whole.firstA + 3 * whole.strideA + 2 * 4);
    EndLayerAccess(&whole);
    EndLayerAccess(&access);
    DeleteLayer(layer);
}

TEST(LayerImage, EmptyOrMissingLayersAnswerNothing) {
    CompositLayer* const parent = CreateLayer(4, 4, 1);
    ASSERT_NE(parent, nullptr);
    CompositLayer* const empty = CreateClippedLayer(parent);
    ClipLayerXYWH(empty, 0, 0, 0, 0);
    {
        Image image(empty);
        int32_t w = -7, h = -9;
        EXPECT_FALSE(image.GetSize(&w, &h));
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -9);
    }
    Image none(nullptr);
    uint8_t* address = reinterpret_cast<uint8_t*>(&none);
    int32_t w = -1, h = -1, stride = -1;
    EXPECT_EQ(none.BeginAccessRect(0, 0, 1, 1, &address, &w, &h, &stride), nullptr);
    EXPECT_EQ(none.BeginAccess(&address, &w, &h, &stride), nullptr);
    EXPECT_EQ(address, reinterpret_cast<uint8_t*>(&none));
    EXPECT_EQ(w, -1);
    none.EndAccess(nullptr); // nothing to end
    none.NotifyChanged(0, 0, 1, 1);
    Image image(parent);
    EXPECT_EQ(image.BeginAccess(nullptr, &w, &h, &stride), nullptr);
    DeleteLayer(empty);
    DeleteLayer(parent);
}

} // namespace
} // namespace entry_tests
