// Tests of Lathen's exports end to end with a test loader, along the road of one title frame, and of
// the deliverable itself: every ordinal resolves and nothing else is shown.
#include "title/imagecache/Lathen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "outside/nethrin/Nethrin.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "title/layers/common/tests/DynamicSymbols.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

int g_loads = 0;

int32_t KnowsLogo(const char* name, void*) {
    return std::string(name) == "logo" ? 1 : 0;
}

int32_t LogoSize(const char*, int32_t* width, int32_t* height, void*) {
    *width = 32;
    *height = 16;
    return 0;
}

int32_t LogoPixels(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                   int32_t height, void*) {
    ++g_loads;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = 0x00C00000u;
    return 0;
}

class LathenTest : public ::testing::Test {
protected:
    void SetUp() override { g_loads = 0; }
    void TearDown() override {
        IMGoAway();
        imagecache::RegisteredImageLoader::Instance().Clear();
        EXPECT_EQ(nethrin::LiveStrings(), 0);
    }
};

TEST_F(LathenTest, OneTitleFrame) {
    EXPECT_EQ(IMSetCacheSize(10000), 0);
    EXPECT_EQ(IMComeback(), 0); // the first call made the cache
    EXPECT_EQ(IMGetCacheSize(), 10000 * 1024);
    const int32_t loader = IMRegisterImageLoader(&KnowsLogo, &LogoSize, &LogoPixels, nullptr);
    ASSERT_GT(loader, 0);
    EXPECT_EQ(IMGetImageWidth("logo"), 32);
    EXPECT_EQ(IMGetImageHeight("logo"), 16);
    EXPECT_EQ(g_loads, 0); // a size query produces no row
    // Scaled to 16 × 8 and keyed by R (key 1): a clipped view of the section asked for.
    IMLayer view = IMGetScaledImageSectionWithKey("logo", 16, 8, 2, 1, 10, 5, 1);
    ASSERT_NE(view, nullptr);
    int32_t w = 0, h = 0;
    PLGetLayerSize(view, &w, &h);
    EXPECT_TRUE(w == 8 && h == 4);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, view), 1);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(a.address), 0xC0C00000u); // the alpha taken from R
    PLEndLayerAccess(&a);
    EXPECT_EQ(IMReturnImage(view), 0);
    EXPECT_EQ(IMReturnImage(view), 0); // a second time: ignored
    EXPECT_EQ(IMGetImageWidth("nobody"), 0);
    EXPECT_TRUE(IMUnregisterImageLoader(loader));
    EXPECT_FALSE(IMUnregisterImageLoader(loader));
}

TEST_F(LathenTest, KeyZeroBuildsTheKeylessTicketAndTheCacheComesAndGoes) {
    ASSERT_TRUE(IMRegisterImage("dot", &LogoPixels, 4, 4, nullptr));
    EXPECT_FALSE(IMRegisterImage("dot", &LogoPixels, 4, 4, nullptr));
    EXPECT_TRUE(IMImageIsRegistered("dot"));
    IMLayer plain = IMGetImage("dot");
    IMLayer keyless = IMGetImageWithKey("dot", 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(keyless, nullptr);
    EXPECT_EQ(g_loads, 1); // one ticket, one factory
    IMReturnImage(plain);
    IMReturnImage(keyless);
    IMRefreshImage("dot");
    IMLayer again = IMGetImage("dot");
    EXPECT_EQ(g_loads, 2); // made again after the refresh
    EXPECT_EQ(IMGoAway(), 1);
    EXPECT_EQ(IMGoAway(), 0);
    IMReturnImage(again);       // known to no cache now: ignored
    PLReleaseLayer(again);      // the view the destroyed cache forgot
    EXPECT_EQ(IMComeback(), 0); // IMReturnImage made the new cache
    EXPECT_EQ(IMGoAway(), 1);
    EXPECT_EQ(IMComeback(), 1);
    EXPECT_EQ(IMComeback(), 0);
    IMSetCacheSize(1);
    EXPECT_EQ(IMGetCacheSize(), 1024);
    IMSetCacheSize(2097152); // 2^31 bytes would wrap negative in 32 bits
    EXPECT_EQ(IMGetCacheSize(), INT32_MAX);
    EXPECT_EQ(IMRegisterImageLoader(&KnowsLogo, nullptr, &LogoPixels, nullptr), 0);
    IMUnregisterImage("dot");
    EXPECT_FALSE(IMImageIsRegistered("dot"));
    IMGoAway();
    int32_t width = 7;
    IMGetImageWidthAndHeight("dot", &width, nullptr); // no cache: nothing written
    EXPECT_EQ(width, 7);
}

int32_t OpaquePixels(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                     int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = 0xFFC86432u;
    return 0;
}

// An opaque picture the cache scales by a non-integer ratio comes back opaque in its own colour.
TEST_F(LathenTest, ScaledOpaquePicturesStayOpaque) {
    ASSERT_TRUE(IMRegisterImage("photo", &OpaquePixels, 1000, 700, nullptr));
    IMLayer view = IMGetScaledImage("photo", 360, 252);
    ASSERT_NE(view, nullptr);
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, view), 1);
    ASSERT_TRUE(a.width == 360 && a.height == 252);
    size_t changed = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            changed += reinterpret_cast<const uint32_t*>(a.address + y * a.stride)[x] != 0xFFC86432u;
    EXPECT_EQ(changed, 0u);
    PLEndLayerAccess(&a);
    IMReturnImage(view);
    IMUnregisterImage("photo");
}

// Pictures whose pixels would pass INT32_MAX bytes are refused (no view, no loader call) rather than
// allocated or sized by a wrapped product; a picture that fits still comes.
TEST_F(LathenTest, PicturesPastTheLayerLimitAreRefused) {
    g_loads = 0;
    ASSERT_TRUE(IMRegisterImage("huge", &LogoPixels, 50000, 50000, nullptr));
    EXPECT_EQ(IMGetImage("huge"), nullptr);
    EXPECT_EQ(IMGetScaledImage("huge", 46341, 46341), nullptr); // 46341² × 4 passes 2^31
    IMLayer small = IMGetScaledImage("huge", 16, 16);
    EXPECT_EQ(small, nullptr); // reduced from a source no layer can hold
    if (small) IMReturnImage(small);
    ASSERT_TRUE(IMRegisterImage("wide", &LogoPixels, 1000, 8, nullptr));
    EXPECT_EQ(IMGetScaledImage("wide", 46341, 46341), nullptr);
    IMLayer fits = IMGetScaledImage("wide", 100, 2);
    EXPECT_NE(fits, nullptr);
    if (fits) IMReturnImage(fits);
    IMUnregisterImage("huge");
    IMUnregisterImage("wide");
}

struct OrdinalRow {
    uint16_t ordinal;
    const char* name;
};

const OrdinalRow kLathenOrdinals[] = {
#define LATHEN_EXPORT(ordinal, name) {ordinal, #name},
#include "title/imagecache/LathenExports.def"
#undef LATHEN_EXPORT
};

TEST(LathenDeliverable, EveryOrdinalResolvesAndNothingElseIsShown) {
    ASSERT_EQ(std::size(kLathenOrdinals), 23u);
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(LATHEN_FILE).c_str());
    ASSERT_NE(module, nullptr);
    for (const OrdinalRow& row : kLathenOrdinals) {
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.ordinal;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    EXPECT_TRUE(win32::FreeLibrary(module));
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(LATHEN_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    std::set<std::string> expected{"win32_ordinal_exports"};
    for (const OrdinalRow& row : kLathenOrdinals) expected.insert(row.name);
    EXPECT_EQ(shown, expected);
}

} // namespace
