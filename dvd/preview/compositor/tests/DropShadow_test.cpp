// The drop shadow: offsets by angle, the blur-free shadow of 15 copies, ring items in both modes,
// the background without shadow, the jitter table, and shadows too large for a pixmap.
#include "dvd/preview/compositor/CompositorCache.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace TesmarCompositor;

class ShadowProbeItem : public CacheItem {
public:
    using CacheItem::CacheItem;
    void UpdateGeometry() override {}
    void Draw() override {}
    bool Detach() override { return true; }
    void Attach() override {}
};

TEST(DropShadowOffset, AnglesTurnFromLeftThroughDownRightAndUp) {
    struct Row {
        double angle, distance;
        int32_t width;
        PixelPoint offset;
    } rows[] = {
        {0.0, 0.1, 720, {-71, 0}},  // left: trunc(-72 + 0.5)
        {0.25, 0.1, 720, {0, 71}},  // down
        {0.5, 0.1, 720, {72, 0}},   // right
        {0.75, 0.1, 720, {0, -72}}, // up
        {1.0, 0.1, 720, {-71, 0}},  // a full turn is the same as none
        {0.5, 0.1, 1440, {144, 0}}, // scaled by the canvas width
        {0.25, 0.0, 720, {0, 0}},   // no distance, no offset
    };
    for (const Row& row : rows) {
        const PixelPoint got = ShadowOffsetFor(row.angle, row.distance, row.width);
        EXPECT_EQ(got, row.offset) << row.angle << " " << row.width;
    }
}

// A 64 x 64 ring (opaque red, transparent 32 x 32 centre) at (64, 64) of a 1024 x 512 canvas,
// its shadow black, opaque, without blur, 16 pixels to the right.
class DropShadowTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        compositor_->SetCanvasSize(1024, 512);
        Load("Opacity = 1.0; Blur = 0.0; Distance = 0.01513671875;");
    }
    void TearDown() override {
        item_.reset();
        MenuFixture::TearDown();
    }
    void Load(const std::string& shadow) {
        item_.reset();
        LoadProject(
            "overview = { Defaults = { Shadow = { Angle = 0.5; Color = { Lightness = 0.0; "
            "}; " +
            shadow +
            " }; }; }; M = { MenuItems = [ R = { Bounds = { Left = 0.0625; Top = 0.125; Right = 0.125; "
            "Bottom = 0.25; }; } ]; }; P = { }");
        compositor_->SetMenu(menu_, pgc_, false, false);
        item_ = std::make_unique<ShadowProbeItem>(99, compositor_);
        item_->BindEditors(menu_.GetMenuItems().FindByName("R"), pgc_, false);
        item_->pixelRect = FloatRect{64, 64, 64, 64};
        item_->index = 1;
        item_->dropShadowSwitch = true;
        cache_ = item_->NewCache();
        std::unique_ptr<WinGDIPIPixmap> ring = CreateCompositorPixmap(64, 64, 32);
        {
            PixLock held(ring.get());
            for (int32_t y = 0; y < 64; ++y) {
                uint8_t* p = ring->GetRowPointer(uint16_t(y));
                for (int32_t x = 0; x < 64; ++x) {
                    const bool hole = x >= 16 && x < 48 && y >= 16 && y < 48;
                    p[4 * x] = 0;
                    p[4 * x + 1] = 0;
                    p[4 * x + 2] = hole ? 0 : 255;
                    p[4 * x + 3] = hole ? 0 : 255;
                }
            }
        }
        cache_->SetSource(ring.release());
    }
    // Renders with the shadow, then draws it over a white canvas.
    void RenderAndDraw() {
        item_->RenderWithShadow(cache_, nullptr);
        FillCanvas(0xFFFFFFFFu);
        item_->DrawCache(cache_, true, FloatRect{}, true);
    }
    uint32_t Canvas(int32_t x, int32_t y) { return PixelAt(compositor_->GetPixmap(), x, y); }

    std::unique_ptr<ShadowProbeItem> item_;
    CompositorCache* cache_ = nullptr;
};

TEST_F(DropShadowTest, WithoutBlurFifteenCopiesLieInPlace) {
    RenderAndDraw();
    EXPECT_EQ(item_->shadowOffset, (PixelPoint{16, 0}));
    EXPECT_EQ(item_->shadowBounds, (PixelRect{80, 64, 64, 64}));
    EXPECT_EQ(cache_->GetFastSize(), (PixelPoint{64, 64}));
    // Beyond the item's right edge only the shadow shows: 15 layers of alpha trunc(255 / 15) = 17.
    double cover = 0.0;
    for (int32_t k = 0; k < 15; ++k) cover += (1.0 - cover) * 17.0 / 255.0;
    const double grey = 255.0 * (1.0 - cover);
    for (const auto& [x, y] : {std::pair{128, 64}, std::pair{143, 127}, std::pair{135, 100}}) {
        const uint32_t pixel = Canvas(x, y);
        EXPECT_NEAR(double(pixel & 0xFF), grey, 4.0) << x << "," << y;
        EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
    }
    // The item itself covers its shadow.
    EXPECT_EQ(Canvas(100, 70), 0xFFFF0000u);
}

TEST_F(DropShadowTest, RingShowsTheShadowInItsHoleOnlyInModeTwo) {
    // Canvas (88, 96) is in the ring's hole and over the left side of the shifted shadow ring.
    item_->shadowModeSwitch = false;
    RenderAndDraw();
    EXPECT_EQ(Canvas(88, 96), 0xFFFFFFFFu);
    cache_->DropFastBitmap();
    item_->shadowModeSwitch = true;
    RenderAndDraw();
    const uint32_t shaded = Canvas(88, 96);
    EXPECT_LT(shaded & 0xFF, 128u);
    EXPECT_EQ(shaded & 0xFF, (shaded >> 8) & 0xFF);
    // The hole over the shadow ring's own hole stays clear in both modes.
    EXPECT_EQ(Canvas(104, 96), 0xFFFFFFFFu);
}

TEST_F(DropShadowTest, TheBackgroundAndSwitchedOffItemsGetNone) {
    for (const auto& [index, on] : {std::pair{0, true}, std::pair{1, false}}) {
        item_->index = index;
        item_->dropShadowSwitch = on;
        item_->shadowOffset = PixelPoint{};
        RenderAndDraw();
        EXPECT_EQ(item_->shadowOffset, (PixelPoint{})) << index;
        EXPECT_EQ(cache_->GetFastSize(), (PixelPoint{64, 64})) << index;
        EXPECT_EQ(Canvas(135, 100), 0xFFFFFFFFu) << index;
    }
}

TEST_F(DropShadowTest, DebugNamesTagTheSourceAndTheBlitDestination) {
    auto source = std::make_unique<menutest::NamedPixmap>(64, 64);
    menutest::NamedPixmap* tagged = source.get();
    cache_->SetSource(source.release());
    item_->RenderWithShadow(cache_, nullptr);
    EXPECT_EQ(tagged->names, (std::vector<std::string>{"CachePixmap"}));
    // A blit tags the destination before and after; a destination that is no GDI+ pixmap gets nothing.
    menutest::NamedPixmap destination(200, 200);
    cache_->DrawFastBitmap(&destination, PixelPoint{0, 0});
    EXPECT_EQ(destination.names, (std::vector<std::string>{"DrawCacheDest", "DrawCacheDestBlit"}));
}

TEST_F(DropShadowTest, JitterTableIsFilledOnce) {
    std::array<int32_t, 50> first;
    std::copy(ShadowJitterTable(), ShadowJitterTable() + 50, first.begin());
    EXPECT_NE(first[0], 0);
    ShadowProbeItem another(100, compositor_);
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(ShadowJitterTable()[i], first[i]) << i;
        EXPECT_GE(first[i], 0);
        EXPECT_LE(first[i], 32767);
    }
}

// Shadows and items whose pixmaps would pass 16384 pixels a side are left without shadow; an
// item 40000 pixels wide (beyond any 16-bit counter) ends at once.
TEST_F(DropShadowTest, OversizedShadowsAndItemsEndWithoutShadow) {
    struct Row {
        const char* shadow;
        FloatRect rect;
    } rows[] = {
        {"Opacity = 1.0; Blur = 1.0e9; Distance = 0.0;", FloatRect{64, 64, 64, 64}},
        {"Blur = -5.0; Distance = 7.0; Opacity = -1.0;", FloatRect{64, 64, 64, 64}},
        {"Opacity = 1.0; Blur = 0.0; Distance = 0.0;", FloatRect{0, 0, 40000, 40000}},
    };
    for (const Row& row : rows) {
        Load(row.shadow);
        item_->pixelRect = row.rect;
        EXPECT_NO_THROW(item_->RenderWithShadow(cache_, nullptr)) << row.shadow;
        EXPECT_LE(cache_->GetFastSize().x, 16384) << row.shadow;
    }
}

} // namespace
