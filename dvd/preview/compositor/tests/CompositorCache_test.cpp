// Compositor caches: numbering, letterboxed backgrounds, masks, half-size sources, quiet decoder
// errors and bad pictures.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorCache.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace TesmarCompositor;

// Checks how a cache item turns decoded frames into cached pictures, sources and fast bitmaps,
// mostly by reading back sizes and single pixels. Tests install a frame source in DREditorMacros,
// let the item retrieve through it or hand the cache a picture directly, and then run the
// conversion under test. The probe stubs out geometry, drawing and attachment so that the
// inherited cache code can run alone, and makes the NTSC answer switchable. The frame source is
// shared by the whole process, so the fixture clears it after each test.
class ProbeCacheItem : public CacheItem {
public:
    using CacheItem::CacheItem;
    void UpdateGeometry() override {}
    void Draw() override {}
    bool Detach() override { return true; }
    void Attach() override {}
    // Returned by IsNTSCProject, so a test can change the video standard between two retrievals on
    // the same item.
    bool ntsc = true;

protected:
    bool IsNTSCProject() override { return ntsc; }
};

// Fills a plain pixmap of the size and depth with one colour (blue, green, red bytes).
void FillFrame(WinPIPixmap* target, int32_t width, int32_t height, int32_t depth, uint8_t b, uint8_t g,
               uint8_t r) {
    target->Allocate(width, height, depth, nullptr, false, false);
    PixLock held(target);
    // Whole bytes per pixel, so the depth must be 24 or 32 here: 3 or 4 bytes.
    const int32_t bytes = depth / 8;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* p = target->GetRowPointer(uint16_t(row));
        for (int32_t x = 0; x < width; ++x) {
            p[bytes * x] = b;
            p[bytes * x + 1] = g;
            p[bytes * x + 2] = r;
            // A 24-bit pixel has no fourth byte; writing one would spill into the next pixel, or
            // past the row at its end.
            if (bytes == 4) p[bytes * x + 3] = 255;
        }
    }
}

// Supplies one item bound to a one-item menu on a 720 x 480 canvas. The item's rectangle covers
// the canvas until a test changes it.
class CompositorCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
        compositor_ = manager_->GetCompositor(manager_->NewCompositor(0));
        compositor_->SetCanvasSize(720, 480);
        std::istringstream in("Menu = { MenuItems = [ AMenuItem = { notifyID = 1; } ]; }");
        menu_ = NodePtr(ParseAVTreeText(in));
        MenuCore::MenuEditor menu(
            EditorLocator{menu_->AsMultiNode(), menu_->AsMultiNode(), accessor_, nullptr});
        item_ = std::make_unique<ProbeCacheItem>(1, compositor_);
        item_->BindEditors(menu.GetMenuItem(0), PGCEditor(), false);
        item_->pixelRect = FloatRect{0.0f, 0.0f, 720.0f, 480.0f};
    }
    void TearDown() override {
        // The installed function is dropped first, so that no test inherits the frames or errors
        // of the one before.
        DREditorMacros::SetFrameSource(nullptr);
        // The item was built on a compositor obtained from the manager, so it goes before the
        // manager does.
        item_.reset();
        manager_.reset();
    }
    // The frame source gives a picture of one colour at the size.
    static void FrameOf(int32_t width, int32_t height) {
        // Width and height are captured by value because the function is called after FrameOf has
        // returned.
        DREditorMacros::SetFrameSource(
            [width, height](const std::string&, uint32_t, double, WinPIPixmap* target) {
                FillFrame(target, width, height, 24, 0x20, 0x40, 0xC0);
            });
    }
    static uint32_t RGBAt(WinPIPixmap* pixmap, int32_t row, int32_t column) {
        uint8_t r = 0, g = 0, b = 0;
        pixmap->GetPixelRGB(uint16_t(row), uint16_t(column), r, g, b);
        // Packs as 0xRRGGBB, so the frame bytes 0x20, 0x40, 0xC0 (blue, green, red) read back as
        // 0xC04020.
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

    std::unique_ptr<CompositorMgr> manager_;
    MenuCompositor* compositor_ = nullptr;
    NodePtr menu_;
    // Must stay declared before accessor_, whose initializer takes this node.
    NodePtr undoRoot_{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor_{undoRoot_.Get()};
    std::unique_ptr<ProbeCacheItem> item_;
};

TEST_F(CompositorCacheTest, NumbersAreHandedOutOnce) {
    CompositorCache* first = item_->NewCache();
    CompositorCache* second = item_->NewCache();
    EXPECT_EQ(item_->GetCacheNumber(first), 1);
    EXPECT_EQ(item_->GetCacheNumber(second), 2);
    EXPECT_FALSE(first->HasPicture());
    EXPECT_FALSE(first->HasMask());
    // No cache has the number 7, so nothing is released and both caches remain.
    EXPECT_EQ(item_->ReleaseCache(7), nullptr);
    // A cache the item does not hold must be left alone; this one lives on the stack, so deleting
    // it would be an error.
    CompositorCache stranger;
    item_->DeleteCache(&stranger);
    EXPECT_EQ(item_->Caches().size(), 2u);
    // Releasing passes ownership to the caller, and the unique_ptr frees the cache if an
    // expectation throws before it is added again.
    std::unique_ptr<CompositorCache> released(item_->ReleaseCache(1));
    EXPECT_EQ(released.get(), first);
    EXPECT_EQ(item_->FindCache(1), nullptr);
    // The returning cache gets 3, although its old number 1 is free again: a number is not reused,
    // so a stale one cannot lead to another cache.
    EXPECT_EQ(item_->AddCache(released.release()), 3);
    item_->DeleteCache(second);
    EXPECT_EQ(item_->GetCacheNumber(second), 0);
    EXPECT_NE(ShadowJitterTable()[0], 0);
}

TEST_F(CompositorCacheTest, BackgroundsAreLetterboxed) {
    struct Row {
        int32_t width, height;
        bool ntsc;
        std::vector<std::pair<int32_t, bool>> columns; // column, frame colour (else grey)
    };
    // A 704-wide frame is centred in 720, leaving (720 - 704) / 2 = 8 grey columns a side, so the
    // frame spans columns 8 to 711. A 640-wide one fills the whole width for NTSC but gets grey
    // sides otherwise.
    const Row rows[] = {
        {704, 480, true, {{0, false}, {7, false}, {8, true}, {711, true}, {712, false}, {719, false}}},
        {640, 480, true, {{0, true}, {719, true}}},
        {640, 480, false, {{30, false}, {360, true}, {690, false}}},
        {720, 480, true, {{0, true}, {719, true}}},
    };
    for (const Row& row : rows) {
        // Folds both inputs into one number for the failure message: 7041 is width 704 with NTSC
        // on.
        SCOPED_TRACE(row.width * 10 + row.ntsc);
        FrameOf(row.width, row.height);
        item_->ntsc = row.ntsc;
        CompositorCache* cache = item_->NewCache();
        ASSERT_TRUE(item_->RetrievePicture("SF", 1, 0.0, cache));
        WinPIPixmap* picture = cache->GetPicture();
        ASSERT_EQ(picture->GetWidth(), 720);
        ASSERT_EQ(picture->GetHeight(), 480);
        EXPECT_EQ(picture->GetDepth(), 24);
        // Row 240 is halfway down the picture, so the check concerns the side bars alone.
        for (auto [column, frame] : row.columns)
            EXPECT_EQ(RGBAt(picture, 240, column), frame ? 0xC04020u : 0xAFAFAFu) << column;
    }
    // Other items keep the frame as it came.
    item_->index = 3;
    FrameOf(100, 50);
    CompositorCache* cache = item_->NewCache();
    ASSERT_TRUE(item_->RetrievePicture("SF", 1, 0.0, cache));
    EXPECT_EQ(cache->GetPicture()->GetWidth(), 100);
}

TEST_F(CompositorCacheTest, QuietDecoderErrorsLeaveTheCacheEmpty) {
    // For these codes LoadImageLayer returns false instead of throwing, and the cache must hold no
    // picture, source or fast bitmap afterwards.
    for (int32_t code : {-47001, -47003, -47004, -47005, -47008, -47009, -47010}) {
        DREditorMacros::SetFrameSource(
            [code](const std::string&, uint32_t, double, WinPIPixmap*) { ThrowDVDErr(code); });
        CompositorCache* cache = item_->NewCache();
        EXPECT_FALSE(item_->LoadImageLayer(cache)) << code;
        EXPECT_FALSE(cache->HasPicture());
        EXPECT_EQ(cache->GetSource(), nullptr);
        EXPECT_EQ(cache->GetFastBitmap(), nullptr);
    }
    DREditorMacros::SetFrameSource(
        [](const std::string&, uint32_t, double, WinPIPixmap*) { ThrowDVDErr(-47006); });
    // -47006 is absent from the quiet list, so it has to reach the caller as an exception.
    EXPECT_THROW(item_->LoadImageLayer(item_->NewCache()), KV_X);
    // No frame source at all reads as no decoder.
    DREditorMacros::SetFrameSource(nullptr);
    EXPECT_FALSE(item_->LoadImageLayer(item_->NewCache()));

    // A picture loaded: the source is made, the picture emptied and the fast bitmap built at the
    // item's size.
    item_->index = 2;
    // Twice the frame's 32 x 24, which tells the two sizes apart: the source keeps the frame's
    // size while the fast bitmap takes the item's.
    item_->pixelRect = FloatRect{10.0f, 10.0f, 64.0f, 48.0f};
    FrameOf(32, 24);
    CompositorCache* cache = item_->NewCache();
    ASSERT_TRUE(item_->LoadImageLayer(cache));
    EXPECT_FALSE(cache->HasPicture());
    ASSERT_NE(cache->GetSource(), nullptr);
    EXPECT_EQ(cache->GetSource()->GetWidth(), 32);
    EXPECT_EQ(cache->GetFastSize(), (PixelPoint{64, 48}));
}

TEST_F(CompositorCacheTest, HalfSourceOfBottomUpPicture) {
    CompositorCache* cache = item_->NewCache();
    auto* picture = new WinPIPixmap(720, 480, 32);
    ASSERT_FALSE(picture->IsTopDown());
    {
        // Each memory row carries its number in blue and green.
        PixLock held(picture);
        for (int32_t row = 0; row < 480; ++row) {
            uint8_t* p = picture->GetRowPointer(uint16_t(row));
            for (int32_t x = 0; x < 720; ++x) {
                // Row numbers reach 479 and need two bytes: 479 is stored as 223 in blue and 1 in
                // green, since 1 * 256 + 223 = 479.
                p[4 * x] = uint8_t(row);
                p[4 * x + 1] = uint8_t(row >> 8);
                p[4 * x + 2] = uint8_t(x & 1); // odd columns differ
                p[4 * x + 3] = 255;
            }
        }
    }
    cache->SetPicture(picture);
    item_->PictureToHalfSource(cache);
    WinGDIPIPixmap* source = cache->GetSource();
    ASSERT_EQ(source->GetWidth(), 360);
    ASSERT_EQ(source->GetHeight(), 240);
    {
        PixLock held(source);
        auto rowNumber = [&](int32_t row) {
            const uint8_t* p = source->GetRowPointer(uint16_t(row));
            return int32_t(p[0]) | int32_t(p[1]) << 8;
        };
        // Source row r comes from memory row 479 - 2r, so the picture is turned upright and halved
        // in one pass: row 0 gives 479 and row 239 gives 1.
        EXPECT_EQ(rowNumber(0), 479);
        EXPECT_EQ(rowNumber(239), 1);
        // Source column 7 comes from picture column 14, whose red byte is 0; an odd column, or a
        // blend with one, would not be certain to give 0.
        EXPECT_EQ(source->GetRowPointer(5)[4 * 7 + 2], 0); // even source columns only
    }

    // The whole-size source turns the rows upright too.
    item_->PictureToSource(cache);
    // The picture must have survived the half-size conversion, because this one reads it again.
    EXPECT_EQ(cache->GetSource()->GetHeight(), 480);
    // A picture of height 1 gives an empty half source.
    cache->SetPicture(new WinPIPixmap(10, 1, 32));
    item_->PictureToHalfSource(cache);
    // Half of 1 rounds down to 0 rows, which must give an empty source and not a failure.
    EXPECT_EQ(cache->GetSource()->GetHeight(), 0);
}

TEST_F(CompositorCacheTest, MasksAreScaledBeforeTheyBecomeAlpha) {
    CompositorPixmapContext* canvas = compositor_->GetContext();
    ASSERT_NE(canvas->GetGdiPixmap(), nullptr);
    // Side 4 matches the 4 x 4 destination and allows exact alphas; side 2 has to be enlarged, so
    // the order of the values is checked instead.
    for (int32_t maskSide : {4, 2}) {
        SCOPED_TRACE(maskSide);
        CompositorCache cache;
        cache.Reset();
        auto source = CreateCompositorPixmap(4, 4, 32);
        {
            gdiplus::Graphics* g = source->AcquireGraphics();
            // Opaque red, so any transparency found later comes from the mask.
            g->Clear(0xFFFF0000u);
            source->ReleaseGraphics();
        }
        cache.SetSource(source.release());
        auto* mask = new WinPIPixmap(maskSide, maskSide, 8);
        // A grey ramp makes each palette index its own grey level, so the index written below is
        // also the expected alpha.
        for (uint32_t i = 0; i < 256; ++i) mask->SetPaletteEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
        for (int32_t y = 0; y < maskSide; ++y)
            for (int32_t x = 0; x < maskSide; ++x)
                mask->SetPixelIndex(uint16_t(y), uint16_t(x), uint8_t(maskSide == 4 ? 40 * x + 10 : 255 * x));
        cache.SetMask(mask);
        cache.BuildFastBitmap(canvas->GetPixmap(), 4, 4);
        ASSERT_EQ(cache.GetFastSize(), (PixelPoint{4, 4}));
        gdiplus::Graphics* g = canvas->GetGdiPixmap()->AcquireGraphics();
        // Cleared to transparent, otherwise the alpha read back would include what the previous
        // mask size left on the canvas.
        g->Clear(0);
        canvas->GetGdiPixmap()->ReleaseGraphics();
        cache.DrawFastBitmap(canvas->GetPixmap(), PixelPoint{0, 0});
        gdiplus::Bitmap* bitmap = canvas->GetGdiPixmap()->GetBitmap();
        auto alpha = [&](int32_t x, int32_t y) {
            gdiplus::ARGB c = 0;
            bitmap->GetPixel(x, y, &c);
            return int32_t(c >> 24);
        };
        for (int32_t y = 0; y < 4; ++y) {
            if (maskSide == 4) {
                // The columns hold 10, 50, 90 and 130, and must come through unchanged as alpha.
                for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(alpha(x, y), 40 * x + 10);
            } else {
                // The two mask columns are 0 and 255, so alpha must rise from left to right and
                // stay the same down the first column. The values in between depend on the scaling
                // filter and are not pinned.
                EXPECT_LT(alpha(0, y), alpha(3, y));
                EXPECT_EQ(alpha(0, y), alpha(0, 0));
            }
        }
    }
    // A destination that is no GDI+ pixmap gets no fast bitmap.
    CompositorCache cache;
    cache.SetSource(CreateCompositorPixmap(4, 4, 32).release());
    WinPIPixmap plain(4, 4, 32);
    cache.BuildFastBitmap(&plain, 4, 4);
    EXPECT_EQ(cache.GetFastBitmap(), nullptr);
    // A zero width is refused as well, even with a destination that can take a fast bitmap.
    cache.BuildFastBitmap(canvas->GetPixmap(), 0, 4);
    EXPECT_EQ(cache.GetFastBitmap(), nullptr);
}

TEST_F(CompositorCacheTest, BadDepthsAndHugeItems) {
    CompositorCache* cache = item_->NewCache();
    // Four bits a pixel is a depth PictureToSource does not convert; it must throw and not produce
    // a garbled source.
    cache->SetPicture(new WinPIPixmap(8, 8, 4));
    try {
        item_->PictureToSource(cache);
        // Reached when nothing was thrown. The try block is written out because the error number
        // is checked as well as the exception type.
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 1);
    }
    // An item far larger than the canvas is held to 4 times the canvas before anything is made.
    item_->pixelRect = FloatRect{0.0f, 0.0f, 1e9f, 1e9f};
    FrameOf(16, 16);
    // With this index the picture is built at the item's size, not the frame's 16 x 16, so the
    // limit shows in the result: 4 * 720 = 2880 by 4 * 480 = 1920.
    item_->index = 0;
    CompositorCache* boxed = item_->NewCache();
    ASSERT_TRUE(item_->RetrievePicture("SF", 1, 0.0, boxed));
    EXPECT_EQ(boxed->GetPicture()->GetWidth(), 2880);
    EXPECT_EQ(boxed->GetPicture()->GetHeight(), 1920);
}

} // namespace
