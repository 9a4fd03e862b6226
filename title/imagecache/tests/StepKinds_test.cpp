// Tests of the load, key and scale step kinds over Ulvane layers and the loader registry.
#include "title/imagecache/StepKinds.h"

#include <gtest/gtest.h>

#include "outside/nethrin/Nethrin.h"
#include "title/imagecache/ImageLoaders.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using namespace imagecache;

Range R(int32_t lo, int32_t hi) {
    Range r;
    r.lo = lo;
    r.hi = hi;
    return r;
}

int32_t FillWithRowNumbers(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                           int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(pixels + y * stride)[x] =
                0xFF000000u | uint32_t(y) << 16 | uint32_t(x);
    return 0;
}

class StepKindsTest : public ::testing::Test {
protected:
    void TearDown() override {
        RegisteredImageLoader::Instance().Clear();
        EXPECT_EQ(nethrin::LiveStrings(), 0);
    }
};

TEST_F(StepKindsTest, KeyCodesRemakeAlphaOnly) {
    const uint32_t pixel = 0x40C08020u; // A 0x40, R 0xC0, G 0x80, B 0x20
    const uint32_t alphas[] = {0x40, 0xC0, 0x20, 0x80, 0xFF, 0xBF, 0x3F, 0xDF, 0x7F, 0x00, 0x40};
    for (int32_t code = 0; code <= 10; ++code) {
        const uint32_t keyed = KeyPixel(pixel, code);
        EXPECT_EQ(keyed >> 24, alphas[code]) << code;
        EXPECT_EQ(keyed & 0xFFFFFFu, 0xC08020u) << code;
    }
}

ImageData DataOf(PLLayer layer, int32_t width, int32_t height) {
    ImageData data(layer);
    data.flag = true;
    data.extent = Region(R(0, width), R(0, height), false);
    data.section = data.extent;
    return data;
}

TEST_F(StepKindsTest, KeyStepCopiesThenKeysAndRefusesPartialWidths) {
    PLLayer source = PLCreateLayer(4, 2);
    PLLayer target = PLCreateLayer(4, 2);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, source), 1);
    for (int32_t i = 0; i < 8; ++i)
        reinterpret_cast<uint32_t*>(a.address + (i / 4) * a.stride)[i % 4] = 0x80112233u;
    PLEndLayerAccess(&a);
    ImageData from = DataOf(source, 4, 2);
    ImageData to = DataOf(target, 4, 2);
    StepParameter key;
    key.key = 9;
    const StepKind kind = KeyStepKind(nullptr);
    ASSERT_TRUE(kind.Apply(&from, &to, key));
    ASSERT_EQ(PLBeginLayerAccess(&a, target), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address + a.stride)[3], 0x00112233u); // transparent, colour kept
    PLEndLayerAccess(&a);
    key.key = 10; // only copies
    ASSERT_TRUE(kind.Apply(&from, &to, key));
    ASSERT_EQ(PLBeginLayerAccess(&a, target), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address)[0], 0x80112233u);
    PLEndLayerAccess(&a);
    from.section = Region(R(1, 4), R(0, 2), false);
    EXPECT_FALSE(kind.Apply(&from, &to, key));
    Region extent;
    kind.GetExtent(&extent, Region(R(5, 9), R(-2, 3), true), key);
    EXPECT_TRUE(extent.infinite && extent.x.lo == 0 && extent.x.hi == 4 && extent.y.hi == 5);
    PLReleaseLayer(target);
    PLReleaseLayer(source);
}

TEST_F(StepKindsTest, LoadStepAsksTheRegistry) {
    const StepKind kind = LoadStepKind(nullptr);
    StepParameter load;
    load.name = "nobody knows";
    Region extent(true);
    kind.GetExtent(&extent, Region(true), load);
    EXPECT_TRUE(extent.IsEmpty()); // the picture cannot be produced
    ASSERT_TRUE(RegisteredImageLoader::Instance().Register("rows", &FillWithRowNumbers, nullptr, 3, 5));
    load.name = "rows";
    kind.GetExtent(&extent, Region(false), load);
    EXPECT_TRUE(extent.x.hi == 3 && extent.y.hi == 5 && !extent.infinite);
    PLLayer layer = PLCreateLayer(3, 5);
    ImageData data(layer);
    ASSERT_TRUE(kind.Apply(nullptr, &data, load));
    EXPECT_TRUE(data.flag && data.extent.infinite && data.extent.x.hi == 3 && data.section.y.hi == 5);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, layer), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address + 4 * a.stride)[2], 0xFF040002u);
    PLEndLayerAccess(&a);
    ImageData none;
    EXPECT_FALSE(kind.Apply(nullptr, &none, load));
    PLReleaseLayer(layer);
}

TEST_F(StepKindsTest, ScaleStepMapsRegionsAndFeedsFromRowZeroForANegativeTop) {
    const StepKind kind = ScaleStepKind(nullptr);
    StepParameter scale;
    scale.region = Region(R(0, 8), R(0, 8), false);
    Region extent;
    kind.GetExtent(&extent, Region(false), scale);
    EXPECT_TRUE(extent.x.hi == 8 && extent.y.hi == 8);
    // Rows [2, 4) of the 8-row result read source rows 4 to 9 (one more at the bottom); a band of
    // partial width widens to the full width.
    Region source;
    kind.GetSourceRegion(&source, Region(R(2, 5), R(2, 4), false), scale, Region(R(0, 16), R(0, 16), false));
    EXPECT_TRUE(source.x.lo == 0 && source.x.hi == 16 && source.y.lo == 4 && source.y.hi == 10);

    // The source view holds rows 4..15 of a 16 × 16 picture; destination rows [1, 8) map from row 2,
    // above the view: feeding starts at the view's row 0.
    PLLayer view = PLCreateLayer(16, 12);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, view), 1);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(a.address + y * a.stride)[x] = 0xFF000000u | uint32_t(y + 4);
    PLEndLayerAccess(&a);
    PLLayer band = PLCreateLayer(8, 7);
    ImageData from(view);
    from.flag = true;
    from.extent = Region(R(0, 16), R(0, 16), false);
    from.section = Region(R(0, 16), R(4, 16), false);
    ImageData to(band);
    to.flag = true;
    to.extent = Region(R(0, 8), R(0, 8), false);
    to.section = Region(R(0, 8), R(1, 8), false);
    ASSERT_TRUE(kind.Apply(&from, &to, scale));
    ASSERT_EQ(PLBeginLayerAccess(&a, band), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address)[0] & 0xFF, 4u); // from the view's rows 0 and 1 (4, 5)
    // Each destination row takes two view rows: band row 4 averages the view's rows 8 and 9; the
    // view's rows run out before the band's last two rows, which stay as they were.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address + 4 * a.stride)[7] & 0xFF, 12u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address + 6 * a.stride)[7], 0u);
    PLEndLayerAccess(&a);
    PLReleaseLayer(band);
    PLReleaseLayer(view);
}

} // namespace
