// Tests of the image loaders: registered images before loaders, the newest loader first, identifiers
// that are never reused, result codes, and the order of the load callback's values.
#include "title/imagecache/ImageLoaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/nethrin/Nethrin.h"

namespace {

using namespace imagecache;

struct LoadCall {
    std::string name;
    uint8_t* pixels = nullptr;
    int32_t stride = 0, value1 = -1, value2 = -1, width = 0, height = 0;
    void* user = nullptr;
    int calls = 0;
};
LoadCall g_load;

int32_t RecordLoad(const char* name, uint8_t* pixels, int32_t stride, int32_t value1, int32_t value2,
                   int32_t width, int32_t height, void* user) {
    g_load = {name, pixels, stride, value1, value2, width, height, user, g_load.calls + 1};
    return reinterpret_cast<intptr_t>(user) == 99 ? 7 : 0;
}

// Knows the names that start with the user value's text.
int32_t KnowsPrefix(const char* name, void* user) {
    const char* prefix = static_cast<const char*>(user);
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0 ? 0x100 | 1 : 0x100; // low byte counts
}

int32_t SizeByPrefix(const char* name, int32_t* width, int32_t* height, void* user) {
    *width = int32_t(std::strlen(name));
    *height = int32_t(std::strlen(static_cast<const char*>(user)));
    return 0;
}

class ImageLoadersTest : public ::testing::Test {
protected:
    void TearDown() override {
        RegisteredImageLoader::Instance().Clear();
        EXPECT_EQ(nethrin::LiveStrings(), 0);
    }
};

TEST_F(ImageLoadersTest, RegisteredImagesWinAndTheNewestLoaderServes) {
    MasterLoader registry;
    CallbackLoader* older =
        CallbackLoader::Create(&KnowsPrefix, &SizeByPrefix, &RecordLoad, const_cast<char*>("a"));
    CallbackLoader* newer =
        CallbackLoader::Create(&KnowsPrefix, &SizeByPrefix, &RecordLoad, const_cast<char*>("ab"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(CallbackLoader::Create(&KnowsPrefix, nullptr, &RecordLoad, nullptr), nullptr);
    const int32_t first = registry.Add(older);
    const int32_t second = registry.Add(newer);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(registry.Add(nullptr), 0);
    int32_t w = 0, h = 0;
    ASSERT_EQ(registry.GetImageSize("abc", &w, &h), 0);
    EXPECT_EQ(h, 2); // the newer loader
    ASSERT_EQ(registry.Remove(second), 0);
    ASSERT_EQ(registry.GetImageSize("abc", &w, &h), 0);
    EXPECT_EQ(h, 1); // the older one again
    EXPECT_EQ(registry.Find(first), older);
    EXPECT_EQ(registry.Find(second), nullptr);
    EXPECT_EQ(registry.Remove(second), kLoaderNoLoader);
    EXPECT_EQ(registry.Add(newer), 3); // never reused

    // A registered image of the same name comes first.
    ASSERT_TRUE(RegisteredImageLoader::Instance().Register("abc", &RecordLoad, nullptr, 16, 9));
    ASSERT_EQ(registry.GetImageSize("abc", &w, &h), 0);
    EXPECT_TRUE(w == 16 && h == 9);
    EXPECT_EQ(registry.GetImageSize("zzz", &w, &h), kLoaderNoLoader);
    EXPECT_EQ(registry.LoadImage("zzz", 0, 0, 1, 1, nullptr, 4), kLoaderNoLoader);
    EXPECT_FALSE(registry.CanLoad("zzz"));
    delete older;
    delete newer;
}

TEST_F(ImageLoadersTest, RegisteredImageTable) {
    RegisteredImageLoader& images = RegisteredImageLoader::Instance();
    void* user = reinterpret_cast<void*>(intptr_t(99));
    EXPECT_TRUE(images.Register("logo", &RecordLoad, user, 4, 2));
    EXPECT_FALSE(images.Register("logo", &RecordLoad, nullptr, 8, 8)); // the first record stays
    EXPECT_FALSE(images.Register("zero", &RecordLoad, nullptr, 0, 8));
    EXPECT_FALSE(images.Register("none", nullptr, nullptr, 8, 8));
    int32_t w = 5, h = 5;
    EXPECT_EQ(images.GetImageSize("logo", &w, &h), 0);
    EXPECT_TRUE(w == 4 && h == 2);
    EXPECT_EQ(images.GetImageSize("other", &w, nullptr), kLoaderImageMissing);
    EXPECT_EQ(w, 0);
    uint32_t pixels[8] = {};
    g_load = {};
    EXPECT_EQ(images.LoadImage("logo", 0, 0, 4, 2, nullptr, 16), kLoaderImageMissing);
    EXPECT_EQ(g_load.calls, 0);
    // The callback gets the pixel address and stride first, then the values, then the size; its
    // own code comes back unchanged.
    EXPECT_EQ(images.LoadImage("logo", 3, 5, 4, 2, reinterpret_cast<uint8_t*>(pixels), 16), 7);
    EXPECT_EQ(g_load.calls, 1);
    EXPECT_EQ(g_load.name, "logo");
    EXPECT_EQ(g_load.pixels, reinterpret_cast<uint8_t*>(pixels));
    EXPECT_EQ(g_load.stride, 16);
    EXPECT_TRUE(g_load.value1 == 3 && g_load.value2 == 5 && g_load.width == 4 && g_load.height == 2);
    EXPECT_EQ(g_load.user, user);
    images.Unregister("logo");
    EXPECT_FALSE(images.IsRegistered("logo"));
    images.Unregister("logo");
    EXPECT_FALSE(images.CanLoad(nullptr));
}

} // namespace
