// Tests of the translucent image factory inside the image cache: shared layers, lazy bands that
// stay contiguous, the cost of produced rows, busy factories, and making and destroying caches.
#include "title/imagecache/ImageCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "outside/nethrin/Nethrin.h"
#include "title/imagecache/ImageLoaders.h"
#include "title/imagecache/StepKinds.h"
#include "title/imagecache/tests/FakeCache.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using namespace imagecache;

// Heights passed to Stripes, in call order. SetUp empties the list, so a test can tell from it
// which bands its own requests produced and that no row was produced twice.
std::vector<int32_t> g_bandHeights;

// Each pixel gets the same opaque grey, so the expected value does not depend on position and can
// still be compared exactly after scaling.
int32_t Stripes(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width, int32_t height,
                void*) {
    g_bandHeights.push_back(height);
    // The stride is in bytes, so the row address is worked out on the byte pointer before the cast
    // to 32-bit pixels.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = 0xFF808080u;
    return 0;
}

// The upper bound is exclusive: Rows(10, 12) covers two rows, 10 and 11.
Range Rows(int32_t lo, int32_t hi) {
    Range r;
    r.lo = lo;
    r.hi = hi;
    return r;
}

// Builds a ticket with a single load step. The columns span 0 to 16, the full width of "pic"; only
// the rows vary. The section takes no part in ticket order, so two calls with one name lead to the
// same box whatever rows they ask for.
ImageTicket LoadTicket(const char* name, int32_t top, int32_t bottom) {
    ImageTicket ticket;
    TicketStep load;
    load.header = LoadStepKind(&CreateTranslucentFactory);
    load.parameter.name = name;
    ticket.steps.push_back(load);
    ticket.section = Region(Rows(0, 16), Rows(top, bottom), false);
    return ticket;
}

class ImageFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bandHeights.clear();
        ASSERT_TRUE(RegisteredImageLoader::Instance().Register("pic", &Stripes, nullptr, 16, 16));
    }
    void TearDown() override {
        // The registry is a singleton that outlasts the test. Left filled, it would refuse "pic"
        // as a duplicate in the next SetUp.
        RegisteredImageLoader::Instance().Clear();
        EXPECT_EQ(nethrin::LiveStrings(), 0);
    }
};

TEST_F(ImageFactoryTest, SectionsOfOneTicketShareALayerAndProduceOnlyMissingRows) {
    ImageCache cache(1 << 20);
    ImageData first;
    ASSERT_TRUE(cache.Get(LoadTicket("pic", 0, 4), &first));
    const auto boxes = imagecache_testing::AllBoxes(cache);
    ASSERT_EQ(boxes.size(), 1u);
    // The box owns the factory, so this raw pointer is good only while the cache keeps the box.
    auto* factory = dynamic_cast<TranslucentImageFactoryImpl*>(boxes[0]->factory.get());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->Produced().lo, 0);
    EXPECT_EQ(factory->Produced().hi, 4);
    // Cost counts the rows produced so far at four bytes a pixel, here 256 bytes; the full cost
    // counts all 16 rows, 1024 bytes.
    EXPECT_EQ(factory->Cost(), 16 * 4 * 4);
    EXPECT_EQ(factory->GetFullCost(), 16 * 16 * 4);
    Lumaret::StubLayer* layer = factory->Layer();
    ImageData second;
    ASSERT_TRUE(cache.Get(LoadTicket("pic", 10, 12), &second));
    EXPECT_EQ(imagecache_testing::AllBoxes(cache).size(), 1u);
    EXPECT_EQ(factory->Layer(), layer);
    EXPECT_EQ(factory->Produced().hi, 12); // the gap 4..10 is filled with the band
    EXPECT_EQ(g_bandHeights, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(factory->Cost(), 16 * 12 * 4);
    int32_t w = 0, h = 0;
    PLGetLayerSize(second.layer, &w, &h);
    // The view covers just the requested rows, 12 - 10 = 2, although the shared layer behind it
    // now holds 12.
    EXPECT_TRUE(w == 16 && h == 2);
    EXPECT_TRUE(second.flag && second.extent.y.hi == 16 && second.section.y.lo == 10);

    // Outstanding views keep the factory busy.
    EXPECT_TRUE(factory->IsBusy());
    EXPECT_FALSE(factory->Release());
    EXPECT_FALSE(factory->TakeBack(ImageData(layer), &cache)); // never handed out
    EXPECT_TRUE(cache.Return(first));
    EXPECT_TRUE(factory->IsBusy());
    EXPECT_TRUE(cache.Return(second));
    EXPECT_FALSE(factory->IsBusy());
    EXPECT_FALSE(cache.Return(second));
}

TEST_F(ImageFactoryTest, ScaledPicturesComeFromTheCachedSource) {
    ImageCache cache(1 << 20);
    ImageTicket ticket = LoadTicket("pic", 0, 8);
    TicketStep scale;
    scale.header = ScaleStepKind(&CreateTranslucentFactory);
    scale.parameter.region = Region(Rows(0, 8), Rows(0, 8), false);
    // Steps are stored with the last one applied in front, so the scale goes before the load whose
    // output it reads.
    ticket.steps.insert(ticket.steps.begin(), scale);
    ImageData picture;
    ASSERT_TRUE(cache.Get(ticket, &picture));
    EXPECT_EQ(imagecache_testing::AllBoxes(cache).size(), 2u); // the source is cached too
    LayerAccess a;
    ASSERT_EQ(PLBeginLayerAccess(&a, picture.layer), 1);
    // The section still asks for columns 0 to 16, but the scaled picture is 8 wide, so the view is
    // clipped to 8.
    EXPECT_TRUE(a.width == 8 && a.height == 8);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(a.address + 7 * a.stride)[7], 0xFF808080u);
    PLEndLayerAccess(&a);
    EXPECT_TRUE(cache.Return(picture));
    ImageData none;
    EXPECT_FALSE(cache.Get(LoadTicket("unknown", 0, 8), &none)); // an empty extent: nothing made
}

// A CacheT that the image cache did not make.
class OtherCache final : public ImageCacheT {
public:
    bool Get(ImageTicket, ImageData*) override { return false; }
    bool Return(ImageData) override { return false; }
    bool Invalidate(ImageTicket) override { return false; }
    bool Flush(const FlushPredicate&) override { return true; }
    bool FlushAll() override { return true; }
    int32_t SetSize(int32_t) override { return 0; }
    int32_t GetSize() override { return 0; }
};

TEST_F(ImageFactoryTest, CreateAndDestroyImageCaches) {
    ImageCacheT* cache = CreateImageCache(5000);
    ASSERT_NE(cache, nullptr);
    auto* image = dynamic_cast<ImageCache*>(cache);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Properties().totalCacheSize, 5000);
    EXPECT_EQ(image->Properties().flexCacheSize, 5000);
    EXPECT_NE(image->Properties().craData, nullptr); // the replacement worker runs
    DestroyImageCache(cache);
    OtherCache other;
    // This object lives on the stack, so deleting it would be undefined behaviour; the call has to
    // recognise its own cache type before it destroys anything.
    DestroyImageCache(&other); // not this instantiation: left alone
    DestroyImageCache(nullptr);
}

} // namespace
