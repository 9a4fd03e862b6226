// The render target over the real bitmap library (loaded from an installation folder as the importer
// loads it), with its calls observed on the way: the weight bitmap of a field target, the field
// selector, what the mapping is handed, a picture actually drawn, the teardown of a failed set-up;
// and the colour helper.
#include "video/panzoom/importer/render/FxRenderTarget.h"

#include "video/panzoom/importer/app/FxBitmapLibrary.h"

#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"
#include "video/panzoom/global/tests/Bt601Reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace panzoom;

// The arguments of one mapping call, kept for checking after the call. The vertex pointer is left
// out; the two sources stay plain integers, as the library takes them.
struct MapCall {
    bmp_image* target;
    bmp_image* weights;
    bmp_image* alpha;
    uintptr_t source;
    uintptr_t second;
    int32_t count;
    int32_t flags;
};

// The library's functions as Bind found them. The recorders are plain functions without an object,
// so this table and their notes have to be globals.
CFxBitmapLibrary g_real;
std::vector<std::vector<int32_t>> g_creates;
std::vector<MapCall> g_maps;
int32_t g_destroys = 0;

bmp_image* RecordCreate(int32_t width, int32_t height, int32_t format, int32_t flags) {
    g_creates.push_back({width, height, format, flags});
    // Goes through the saved table: g_bitmapLibrary.create points at this function during a test,
    // and calling it here would recurse without end.
    return g_real.create(width, height, format, flags);
}
void RecordDestroy(bmp_image* image) {
    ++g_destroys;
    g_real.destroy(image);
}
void RecordMap(bmp_image* target, bmp_image* weights, bmp_image* alpha, uintptr_t source, uintptr_t second,
               map_vertex* vertices, int32_t count, int32_t flags) {
    g_maps.push_back({target, weights, alpha, source, second, count, flags});
    g_real.mapPolygon(target, weights, alpha, source, second, vertices, count, flags);
}

CFxFrameView View(std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    // The view made below points into this vector, so the caller must keep the vector alive and at
    // this size while the view is in use. The cast makes the whole product a size_t.
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return FrameViewOf(FXSBuffer{1, width, height, 4 * width, 32, pixels.data()}, 0);
}

class RenderTargetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", &key),
                  0u);
        // The folder has to be in the registry before Bind, which finds the library through it;
        // the failed set-up test removes the key to make loading impossible.
        const std::string folder = win32::HostPathToDriveC(ZEPHREL_INSTALL_DIR);
        // The size counts the closing zero, which a registry string stores as part of its data.
        win32::RegSetValueExA(key, "DestDir", 0, win32::kRegSz,
                              reinterpret_cast<const uint8_t*>(folder.c_str()),
                              static_cast<uint32_t>(folder.size() + 1));
        win32::RegCloseKey(key);
        ASSERT_TRUE(g_bitmapLibrary.Bind());
        // Copied before the three entries are replaced, or the recorders would forward to
        // themselves.
        g_real = g_bitmapLibrary;
        g_bitmapLibrary.create = RecordCreate;
        g_bitmapLibrary.destroy = RecordDestroy;
        g_bitmapLibrary.mapPolygon = RecordMap;
        // The notes outlive a test because they are globals, so they start empty here.
        g_creates.clear();
        g_maps.clear();
        g_destroys = 0;
    }
    void TearDown() override {
        // The real functions go back first, so that Unload works on the table as it was bound.
        g_bitmapLibrary = g_real;
        g_bitmapLibrary.Unload();
    }
    win32_test::RegistryFolder registry_;
};

TEST_F(RenderTargetTest, FieldTargetMapsIntoTheChosenField) {
    std::vector<uint8_t> frame, still;
    CFxRenderTarget target;
    target.view.Clear();
    target.spareView.Clear();
    target.Init();
    ASSERT_TRUE(target.Setup(720, 240, 1, kTargetFields));
    ASSERT_EQ(g_creates.size(), 1u);
    // A field is half a frame: for 240 rows asked the weight bitmap gets 480, while the target's
    // own size stays at 240.
    EXPECT_EQ(g_creates[0], (std::vector<int32_t>{720, 480, 2, 3}));
    // Fatal, because the next check reads through the pointer.
    ASSERT_NE(target.weights, nullptr);
    EXPECT_EQ(target.weights->field_flags, 3);
    EXPECT_EQ(target.size[0], 720);
    EXPECT_EQ(target.size[1], 240);

    CFxFrameView host = View(frame, 720, 480);
    CFxFrameView image = View(still, 100, 100);
    // The selector sets the low bit of the flags: 2 gives 2 and 1 gives 3. The mapping below runs
    // with selector 1.
    target.SetTarget(host, 2);
    EXPECT_EQ(target.bitmapFlags, 2u);
    target.SetTarget(host, 1);
    EXPECT_EQ(target.bitmapFlags, 3u);
    // In a vertex the first pair is a corner in the image and the last pair its place in the
    // target, so this moves a 100 by 100 image by 10 both ways without scaling.
    map_vertex quad[4] = {
        {0, 0, 0, 10, 10}, {100, 0, 0, 110, 10}, {100, 100, 0, 110, 110}, {0, 100, 0, 10, 110}};
    target.MapImage(quad, 4, image);
    ASSERT_EQ(g_maps.size(), 1u);
    EXPECT_EQ(g_maps[0].target, &target.view);
    EXPECT_EQ(g_maps[0].weights, target.weights);
    EXPECT_EQ(g_maps[0].alpha, nullptr);
    // Cast to the base class before the integer, since the address of a base part may differ from
    // that of the whole object.
    EXPECT_EQ(g_maps[0].source, reinterpret_cast<uintptr_t>(static_cast<bmp_image*>(&image)));
    EXPECT_EQ(g_maps[0].second, 0u);
    EXPECT_EQ(g_maps[0].count, 4);
    EXPECT_EQ(g_maps[0].flags, 0x23);
    // An image of another format is not mapped.
    image.format = 0;
    target.MapImage(quad, 4, image);
    EXPECT_EQ(g_maps.size(), 1u);
    target.Finish();
    target.Teardown();
    // One bitmap was created and one is destroyed. The pointer and the size are cleared as well,
    // so the target holds nothing stale.
    EXPECT_EQ(g_destroys, 1);
    EXPECT_EQ(target.weights, nullptr);
    EXPECT_EQ(target.size[0], 0);
}

TEST_F(RenderTargetTest, StillIsDrawnIntoTheFrame) {
    std::vector<uint8_t> frame, still;
    CFxFrameView image = View(still, 8, 8);
    // Filling the vector after the view was made works because the elements are changed in place.
    // Three different colour values make a swapped channel visible.
    for (size_t n = 0; n < still.size(); n += 4) {
        still[n] = 10;
        still[n + 1] = 20;
        still[n + 2] = 30;
        still[n + 3] = 255;
    }
    CFxRenderTarget target;
    target.Init();
    ASSERT_TRUE(target.Setup(16, 16, 1, 0));
    target.SetTarget(View(frame, 16, 16), 2);
    // Without kTargetFields the selector has no effect: 2 gave flags of 2 for the field target and
    // gives 0 here.
    EXPECT_EQ(target.bitmapFlags, 0u);
    // The 8 by 8 still is stretched to cover the 16 by 16 frame, twice its size each way.
    map_vertex quad[4] = {{0, 0, 0, 0, 0}, {8, 0, 0, 16, 0}, {8, 8, 0, 16, 16}, {0, 8, 0, 0, 16}};
    target.MapImage(quad, 4, image);
    // Pixel (8, 8), at byte (8 * 16 + 8) * 4 = 544, lies far from the edges. The still is one flat
    // colour, so interpolation cannot change the value there.
    const uint8_t* centre = frame.data() + (8 * 16 + 8) * 4;
    EXPECT_EQ(centre[0], 10);
    EXPECT_EQ(centre[1], 20);
    EXPECT_EQ(centre[2], 30);
    target.Teardown();
}

TEST_F(RenderTargetTest, TeardownAfterAFailedSetupReleasesNothing) {
    // The recorders leave the table before the library is unloaded. With the registry key deleted
    // as well, Setup cannot load the library again and has to fail.
    g_bitmapLibrary = g_real;
    g_bitmapLibrary.Unload();
    ASSERT_EQ(win32::RegDeleteTreeA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo"), 0u);
    CFxRenderTarget target;
    target.view.Clear();
    target.spareView.Clear();
    target.Init();
    EXPECT_FALSE(target.Setup(720, 480, 1, 0));
    target.Teardown();
    EXPECT_EQ(target.weights, nullptr);
    EXPECT_EQ(g_destroys, 0);
    EXPECT_EQ(g_creates.size(), 0u);
    // TearDown copies this table back and unloads it, so an empty one keeps it from unloading the
    // same library twice.
    g_real = CFxBitmapLibrary{}; // already unloaded
}

TEST(ImageHolder, OwnsItsPixelBlock) {
    CFxImageHolder holder;
    EXPECT_EQ(holder.view.pixels, nullptr);
    EXPECT_EQ(holder.view.bitmapHandle, nullptr);
    // The holder takes the block over and releases it, so the test never frees it.
    holder.SetPixels(static_cast<uint8_t*>(std::malloc(64)));
    holder.SetPixels(static_cast<uint8_t*>(std::malloc(128))); // the first block is freed
    EXPECT_NE(holder.view.pixels, nullptr);
} // and the second with the holder (the leak checker watches both)

TEST(RgbToYuv, ColourDifferencesAroundTheMiddle) {
    struct Row {
        float r, g, b, y, u, v;
    };
    // Colour differences are centred on 128 of 255, so black and white both give 0.50196 and not
    // 0.5. For pure red u is (128 - 44.01) / 255, about 0.3294.
    const Row rows[] = {
        {1, 1, 1, 1, 128.0f / 255, 128.0f / 255},
        {0, 0, 0, 0, 128.0f / 255, 128.0f / 255},
        {1, 0, 0, 0.299f, (128 - 0.1725828f * 255) / 255, 1}, // v ≈ 1.0134 is limited
    };
    for (const Row& row : rows) {
        const FxYuv yuv = RgbToYuv(row.r, row.g, row.b);
        EXPECT_NEAR(yuv.y, row.y, 1e-6) << row.r << row.g << row.b;
        EXPECT_NEAR(yuv.u, row.u, 1e-6);
        EXPECT_NEAR(yuv.v, row.v, 1e-6);
    }
    EXPECT_FLOAT_EQ(RgbToYuv(1, 1, 1).u, 0.5019608f);
    // Every colour of a grid: BT.601 at the range FxRenderTarget.h states, within a level of 255.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                // Steps of 15 meet both ends, as 17 * 15 = 255, which makes 18 values a channel
                // and 5832 colours. The fatal checks stop at the first bad colour instead of
                // reporting thousands.
                const FxYuv yuv = RgbToYuv(r / 255.0f, g / 255.0f, b / 255.0f);
                const auto expected = bt601::ToYuv(r, g, b);
                ASSERT_NEAR(255 * yuv.y, expected[0], 1) << r << "," << g << "," << b;
                ASSERT_NEAR(255 * yuv.u, expected[1], 1) << r << "," << g << "," << b;
                ASSERT_NEAR(255 * yuv.v, expected[2], 1) << r << "," << g << "," << b;
            }
}

} // namespace
