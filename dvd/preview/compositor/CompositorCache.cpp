// Compositor caches and the cache item: pictures retrieved, made into GDI+ sources and fast
// bitmaps, and drawn.
#include "dvd/preview/compositor/CompositorCache.h"

#include "dvd/model/OverviewEditors.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace TesmarCompositor {
namespace {

// Longest side of a cache pixmap in pixels. NewGdiPixmap throws above it, while BuildFastBitmap
// just leaves the cache without a fast bitmap.
constexpr int32_t kCacheMaxSide = 16384;
// Fills what a background frame leaves uncovered: alpha 255, with 175 in each colour byte.
constexpr uint32_t kLetterboxGrey = 0xFFAFAFAFu;
constexpr int32_t kHighQualityBicubic = 8;
constexpr int32_t kJitterWords = 50;
// Serves as a bit mask as well as a maximum: 32767 is 0x7FFF, so `rand() & kJitterMax` keeps the
// low 15 bits. A value that is not one less than a power of two would leave gaps in the range.
constexpr int32_t kJitterMax = 32767;
// The canvas assumed for the size limit of a compositor without canvas.
constexpr int32_t kDefaultCanvasSide = 720;

// Zero at start. Word 0 still being 0 means that the table has not been filled yet.
int32_t gJitter[kJitterWords] = {};

// A memory row of a pixmap by picture row (row 0 the top of the picture).
uint8_t* PictureRow(WinPIPixmap* pixmap, int32_t row) {
    // Bottom-up pixmaps keep the lowest picture row first in memory: with a height of 480, picture
    // row 0 is memory row 479.
    const int32_t memoryRow = pixmap->IsTopDown() ? row : pixmap->GetHeight() - 1 - row;
    return pixmap->GetRowPointer(uint16_t(memoryRow));
}

// Callers get a pixmap or an exception, never null: negative or oversized sides and a failed
// creation all end in the same error.
std::unique_ptr<WinGDIPIPixmap> NewGdiPixmap(int32_t width, int32_t height, int32_t depth) {
    if (width < 0 || height < 0 || width > kCacheMaxSide || height > kCacheMaxSide)
        ThrowKVErr(kErrOutOfMemory);
    // An empty size is no error. It gives a default-made pixmap without calling
    // CreateCompositorPixmap, so callers must check the size before they draw into it.
    if (width == 0 || height == 0) return std::make_unique<WinGDIPIPixmap>();
    std::unique_ptr<WinGDIPIPixmap> made = CreateCompositorPixmap(width, height, depth);
    if (!made) ThrowKVErr(kErrOutOfMemory);
    return made;
}

} // namespace

bool IsQuietDecoderError(const KV_X& error) {
    const int32_t code = error.GetError();
    // The gaps matter: -47002, -47006 and -47007 are not quiet, so RetrievePicture passes them on.
    return code == -47001 || (code >= -47005 && code <= -47003) || (code >= -47010 && code <= -47008);
}

const int32_t* ShadowJitterTable() {
    return gJitter;
}

// ---- CompositorCache

CompositorCache::CompositorCache() = default;
// Defined here because the header only forward-declares the pixmap classes, and unique_ptr needs
// the complete types to delete them.
CompositorCache::~CompositorCache() = default;

// The fast bitmap and the source become null, but the picture and the mask become 0 x 0 pixmaps.
// GetPicture therefore stays usable as a target for the next frame, while HasPicture and HasMask
// answer false.
void CompositorCache::Reset() {
    DropFastBitmap();
    DropSource();
    NewPicture();
    NewMask();
}

void CompositorCache::DropFastBitmap() {
    fastBitmap_.reset();
    fastWidth_ = 0;
    fastHeight_ = 0;
}

void CompositorCache::DropSource() {
    source_.reset();
}

void CompositorCache::NewPicture() {
    picture_ = std::make_unique<WinPIPixmap>(0, 0, 32);
}

void CompositorCache::NewMask() {
    mask_ = std::make_unique<WinPIPixmap>(0, 0, 8);
}

// The pixmap must be a heap object that nobody else owns, and not the one already held, which the
// reset would delete. Pointers from an earlier GetPicture are dead afterwards. The same holds for
// SetMask and SetSource.
void CompositorCache::SetPicture(WinPIPixmap* picture) {
    picture_.reset(picture);
}
void CompositorCache::SetMask(WinPIPixmap* mask) {
    mask_.reset(mask);
}
void CompositorCache::SetSource(WinGDIPIPixmap* source) {
    source_.reset(source);
}
// An existing fast bitmap stays in place, but the next BuildFastBitmap drops it and, finding no
// source, builds none.
WinGDIPIPixmap* CompositorCache::TakeSource() {
    return source_.release();
}

bool CompositorCache::HasPicture() const {
    return picture_ && picture_->GetWidth() > 0 && picture_->GetHeight() > 0;
}

bool CompositorCache::HasMask() const {
    return mask_ && mask_->GetWidth() > 0 && mask_->GetHeight() > 0;
}

PixelPoint CompositorCache::GetFastSize() const {
    return fastBitmap_ ? PixelPoint{fastWidth_, fastHeight_} : PixelPoint{};
}

// The old fast bitmap goes first, so a null pixmap or destination simply leaves the cache without
// one.
void CompositorCache::AdoptFastBitmap(WinGDIPIPixmap* pixmap, const PixelRect& rect,
                                      WinGDIPIPixmap* destination) {
    DropFastBitmap();
    if (!pixmap || !destination) return;
    fastBitmap_ = std::make_unique<WinFastCachePixmap>(pixmap, rect, destination);
    fastWidth_ = rect.width;
    fastHeight_ = rect.height;
}

// Dropping first means that every early return leaves no fast bitmap instead of an outdated one;
// DrawCache then falls back to the source or the raw picture.
void CompositorCache::BuildFastBitmap(PIPixmap* destination, int32_t width, int32_t height) {
    DropFastBitmap();
    auto* target = dynamic_cast<WinGDIPIPixmap*>(destination);
    if (!target || !source_ || !source_->GetBitmap()) return;
    if (width <= 0 || height <= 0 || width > kCacheMaxSide || height > kCacheMaxSide) return;
    std::unique_ptr<WinGDIPIPixmap> scaled = CreateCompositorPixmap(width, height, 32);
    if (!scaled) return;
    scaled->Draw(source_.get(), PixelRect{0, 0, width, height},
                 PixelRect{0, 0, source_->GetWidth(), source_->GetHeight()}, 0);
    // Without a mask, the alpha that the scaled source received from Draw stays as it is.
    if (HasMask()) {
        WinPIPixmap* alpha = mask_.get();
        std::unique_ptr<WinPIPixmap> resized;
        if (mask_->GetWidth() != width || mask_->GetHeight() != height) {
            // The mask scaled to the target size on a grey ramp, so that index i stays value i.
            resized = std::make_unique<WinPIPixmap>(width, height, 8);
            for (uint32_t i = 0; i < 256; ++i)
                resized->SetPaletteEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
            resized->Draw(mask_.get(), PixelRect{0, 0, width, height},
                          PixelRect{0, 0, mask_->GetWidth(), mask_->GetHeight()}, 0);
            alpha = resized.get();
        }
        // Both locks must be held while row pointers are in use. They end with this block, before
        // the bitmap is handed to the fast bitmap below.
        PixLock maskLock(alpha);
        PixLock scaledLock(scaled.get());
        for (int32_t y = 0; y < height; ++y) {
            // The mask may be stored bottom-up, so its row is looked up by picture row; the scaled
            // pixmap is addressed by y directly.
            const uint8_t* in = PictureRow(alpha, y);
            uint8_t* out = scaled->GetRowPointer(uint16_t(y));
            if (!in || !out) continue;
            // Byte 3 of each 4-byte pixel is its alpha: x = 2 writes out[11]. The mask value
            // replaces the old alpha and leaves the colour bytes alone.
            for (int32_t x = 0; x < width; ++x) out[4 * x + 3] = in[x];
        }
    }
    fastBitmap_ = std::make_unique<WinFastCachePixmap>(scaled->GetBitmap(), target);
    fastWidth_ = width;
    fastHeight_ = height;
}

// The cast also turns away a null destination, since dynamic_cast of null gives null.
void CompositorCache::DrawFastBitmap(PIPixmap* destination, const PixelPoint& point) {
    if (!fastBitmap_ || !dynamic_cast<WinGDIPIPixmap*>(destination)) return;
    destination->SetDebugName("DrawCacheDest");
    fastBitmap_->Draw(destination, point.x, point.y);
    destination->SetDebugName("DrawCacheDestBlit");
}

// ---- CacheItem

CacheItem::CacheItem(int32_t itemId, MenuCompositor* owner) : CompositorItem(itemId, owner) {
    // Word 0 doubles as the "filled" flag, which is why the loop draws again until it is not 0.
    // The other words may well be 0.
    if (gJitter[0] == 0) {
        // The blur's radius divides by 32767: the generator's values are held to 0..32767 here,
        // whatever the C library's own range (glibc's reaches 2^31 - 1).
        while (gJitter[0] == 0) gJitter[0] = std::rand() & kJitterMax;
        for (int32_t i = 1; i < kJitterWords; ++i) gJitter[i] = std::rand() & kJitterMax;
    }
}

CacheItem::~CacheItem() {
    caches_.clear();
}

CompositorCache* CacheItem::NewCache() {
    std::unique_ptr<CompositorCache> cache;
    try {
        cache = std::make_unique<CompositorCache>();
        cache->Reset();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    // Taken before the move, which empties `cache`. The pointer stays good while the entry exists,
    // whatever else is added to the map.
    CompositorCache* made = cache.get();
    // Counting up before use makes the first number 1 and keeps 0 free as the "not in the set"
    // answer of GetCacheNumber.
    caches_.emplace(++counter_, std::move(cache));
    return made;
}

// Pass a real cache: ResetCaches calls through every entry without a null check.
int32_t CacheItem::AddCache(CompositorCache* cache) {
    caches_.emplace(++counter_, std::unique_ptr<CompositorCache>(cache));
    return counter_;
}

CompositorCache* CacheItem::FindCache(int32_t number) const {
    auto found = caches_.find(number);
    return found == caches_.end() ? nullptr : found->second.get();
}

// Searches the whole set by address, as the map is ordered by number only.
int32_t CacheItem::GetCacheNumber(const CompositorCache* cache) const {
    for (const auto& [number, held] : caches_)
        if (held.get() == cache) return number;
    return 0;
}

CompositorCache* CacheItem::ReleaseCache(int32_t number) {
    auto found = caches_.find(number);
    if (found == caches_.end()) return nullptr;
    // The unique_ptr has to let go before the erase, which would otherwise delete the cache being
    // returned. The counter is not lowered, so the number stays retired.
    CompositorCache* cache = found->second.release();
    caches_.erase(found);
    return cache;
}

void CacheItem::DeleteCache(CompositorCache* cache) {
    const int32_t number = GetCacheNumber(cache);
    // Erasing the entry deletes the cache, so the caller's pointer is dead after this.
    if (number != 0) caches_.erase(number);
}

// Entries and their numbers survive; just the contents are dropped, so numbers and cache pointers
// held elsewhere stay valid.
void CacheItem::ResetCaches() {
    for (auto& entry : caches_) entry.second->Reset();
}

PixelPoint CacheItem::ItemPictureSize() const {
    const int32_t canvasWidth =
        compositor && compositor->GetWidth() > 0 ? compositor->GetWidth() : kDefaultCanvasSide;
    const int32_t canvasHeight =
        compositor && compositor->GetHeight() > 0 ? compositor->GetHeight() : kDefaultCanvasSide;
    const PixelRect rect = GetPixelRectInt();
    // On a 720 x 480 canvas the limits are 2880 x 1920, so a 5000 x 100 rectangle gives 2880 x
    // 100. The lower bound is 0, and callers have to cope with an empty size.
    return PixelPoint{std::clamp(rect.width, 0, 4 * canvasWidth),
                      std::clamp(rect.height, 0, 4 * canvasHeight)};
}

void CacheItem::DrawCache(CompositorCache* cache, bool withShadowOffset, const FloatRect& position,
                          bool useFastBitmap) {
    if (!cache || !compositor) return;
    CompositorPixmapContext* canvas = compositor->GetContext();
    if (!canvas) return;
    if (useFastBitmap && cache->GetFastBitmap()) {
        // The parts are added before the cut to whole pixels: 10.6 + 5.6 gives 16, where cutting
        // each part first would give 15.
        PixelPoint point{TruncateToInt32(double(position.x) + drawOffset[0] + pixelRect.x),
                         TruncateToInt32(double(position.y) + drawOffset[1] + pixelRect.y)};
        if (withShadowOffset) {
            point.x += shadowOffset.x;
            point.y += shadowOffset.y;
        }
        cache->DrawFastBitmap(canvas->GetGdiPixmap(), point);
        return;
    }
    // The source comes first because LoadImageLayer empties the raw picture once the source is
    // made.
    PIPixmap* picture = cache->GetSource();
    if (!picture) picture = cache->GetPicture();
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0 || !renderBot) return;
    const PixelRect rect = GetPixelRectInt();
    // This path scales the picture into the pixel rectangle and leaves the shadow offset out, even
    // when it was asked for.
    const float offset[3] = {position.x + drawOffset[0], position.y + drawOffset[1], float(index)};
    renderBot->DrawPixmap(canvas, rect, rect.height, offset, picture,
                          PixelRect{0, 0, picture->GetWidth(), picture->GetHeight()});
}

DREditor ProjectOfItem(const MenuCore::MenuItemEditor& item) {
    try {
        return GetDREditor(item);
    } catch (const std::exception&) {
        return DREditor();
    }
}

bool CacheItem::IsNTSCProject() {
    try {
        return GetDREditor(menuItem).GetOverview().GetIsNTSC();
    } catch (const std::exception&) {
        // In RetrievePicture this answer selects the factor 1.125.
        return true;
    }
}

bool CacheItem::LoadImageLayer(CompositorCache* cache) {
    if (!cache) return false;
    // Done before the node is checked, so a false answer leaves an empty cache and not the
    // previous picture.
    cache->Reset();
    if (!menuItem.IsValid()) return false;
    MenuCore::ImageLayerEditor layer;
    menuItem.GetImageLayer(layer);
    StreamRefEditor stream;
    layer.GetStream(stream);
    MenuCore::ThumbLayerEditor thumb;
    menuItem.GetThumbLayer(thumb);
    if (!RetrievePicture(stream.GetSFRef(), stream.GetStreamID(), thumb.GetStreamPos(), cache)) return false;
    PictureToSource(cache);
    // The source holds the pixels now, so the raw copy can go. This must follow PictureToSource,
    // which reads it; RenderWithShadow then works from the source.
    cache->NewPicture();
    RenderWithShadow(cache, nullptr);
    return true;
}

bool CacheItem::RetrievePicture(const std::string& sessionFile, uint32_t streamId, double time,
                                CompositorCache* cache) {
    if (!cache || !menuItem.IsValid()) return false;
    const bool ntsc = IsNTSCProject();
    try {
        DREditor project = ProjectOfItem(menuItem);
        DREditorMacros::RetrieveFrame(project, sessionFile, streamId, time, cache->GetPicture());
    } catch (const KV_X& error) {
        if (IsQuietDecoderError(error)) {
            // Clears whatever the failed decoding left in the picture, along with the source, mask
            // and fast bitmap. Errors that are rethrown skip this step.
            cache->Reset();
            return false;
        }
        throw;
    }
    // Other items keep the frame at its decoded size.
    if (index != 0) return true;

    // The background: letterboxed to the item's size on grey.
    const PixelPoint size = ItemPictureSize();
    const int32_t W = size.x, H = size.y;
    WinPIPixmap* frame = cache->GetPicture();
    if (W <= 0 || H <= 0 || !frame) return true;
    // Aspect ratio in tenths, cut off: 720 x 480 gives 15, 640 x 480 gives 13 and 720 x 576 gives
    // 12.
    const int32_t aspect = TruncateToInt32(double(W) / H * 10.0);
    double factor = 1.0;
    // Widens or narrows the frame's ratio for a 3:2 item: 640 x 480 is 1.333, and times 1.125 that
    // is 1.5, so an NTSC frame of that size fills 720 x 480 without bars.
    if (aspect == 15) factor = ntsc ? 1.125 : 0.9375;
    std::unique_ptr<WinGDIPIPixmap> boxed = NewGdiPixmap(W, H, 24);
    {
        gdiplus::Graphics* graphics = boxed->AcquireGraphics();
        // The whole pixmap is cleared before the frame is drawn, so the bars are simply what the
        // frame does not cover.
        graphics->Clear(kLetterboxGrey);
        boxed->ReleaseGraphics();
    }
    const int32_t w = frame->GetWidth(), h = frame->GetHeight();
    if (w > 0 && h > 0) {
        if (w == 704 && h == H) {
            // Drawn unscaled, 8 pixels in from the left; on an item 720 wide that leaves 8 on the
            // right too (8 + 704 + 8).
            boxed->Draw(frame, PixelRect{8, 0, w, h}, PixelRect{0, 0, w, h}, 0);
        } else {
            int32_t fw = W, fh = H;
            // Ratios that agree in tenths count as equal, and the frame is stretched over the
            // whole item without bars.
            if (TruncateToInt32(double(w) / h * 10.0) != aspect) {
                const double s = double(w) * factor / h;
                if (s > double(W) / H) {
                    // The frame is wider than the item, so the height shrinks: 1920 x 1080 on an
                    // NTSC 720 x 480 item gives s = 2.0 and fh = 360, with bars of 60 above and
                    // below.
                    fh = ClampNonNegative(TruncateToInt32(W / s + 0.5));
                } else {
                    // The frame is narrower, so the width shrinks: 480 x 480 on the same item
                    // gives s = 1.125 and fw = 540, with bars of 90 left and right.
                    fw = ClampNonNegative(TruncateToInt32(s * H + 0.5));
                }
            }
            const PixelRect place =
                fh == H ? PixelRect{(W - fw) / 2, 0, fw, fh} : PixelRect{0, (H - fh) / 2, fw, fh};
            if (fw > 0 && fh > 0)
                boxed->DrawWithQuality(frame, place, PixelRect{0, 0, w, h}, 0, kHighQualityBicubic);
        }
    }
    // The cache keeps its picture as a plain pixmap, so the GDI+ result is drawn over into one.
    auto plain = std::make_unique<WinPIPixmap>(W, H, 24);
    plain->Draw(boxed.get(), PixelRect{0, 0, W, H}, PixelRect{0, 0, W, H}, 0);
    // Deletes the decoded frame, so `frame` must not be used past this line.
    cache->SetPicture(plain.release());
    return true;
}

void CacheItem::PictureToSource(CompositorCache* cache) {
    if (!cache || !cache->GetPicture()) return;
    WinPIPixmap* picture = cache->GetPicture();
    const int32_t w = picture->GetWidth(), h = picture->GetHeight(), depth = picture->GetDepth();
    if (depth < 8 || depth > 32) ThrowKVErr(kErrOutOfMemory);
    std::unique_ptr<WinGDIPIPixmap> source = NewGdiPixmap(w, h, 32);
    if (w > 0 && h > 0) {
        // Draw converts these depths to 32 bits; 32-bit pictures are copied byte for byte below,
        // with their fourth byte kept.
        if (depth == 24 || depth == 16 || depth == 8) {
            source->Draw(picture, PixelRect{0, 0, w, h}, PixelRect{0, 0, w, h}, 0);
        } else if (depth == 32) {
            PixLock from(picture);
            PixLock to(source.get());
            const bool topDown = picture->IsTopDown();
            for (int32_t i = 0; i < h; ++i) {
                // The source is filled from the top: in a bottom-up picture 480 high, row 0 comes
                // from memory row 479.
                const uint8_t* in = picture->GetRowPointer(uint16_t(topDown ? i : h - 1 - i));
                uint8_t* out = source->GetRowPointer(uint16_t(i));
                if (in && out) std::memcpy(out, in, size_t(w) * 4);
            }
        } else {
            // Rows of other depths are not 4 bytes a pixel: copying them would read past each row.
            ThrowKVErr(kErrOutOfMemory);
        }
    }
    cache->SetSource(source.release());
}

void CacheItem::PictureToHalfSource(CompositorCache* cache) {
    if (!cache || !cache->GetPicture()) return;
    WinPIPixmap* picture = cache->GetPicture();
    const int32_t w = picture->GetWidth(), h = picture->GetHeight(), depth = picture->GetDepth();
    if (depth < 8 || depth > 32) ThrowKVErr(kErrOutOfMemory);
    // Odd sizes lose the remainder (721 gives 360), and a side of 1 gives 0 and thus an empty
    // source.
    const int32_t hw = w / 2, hh = h / 2;
    std::unique_ptr<WinGDIPIPixmap> source = NewGdiPixmap(hw, hh, 32);
    if (hw > 0 && hh > 0) {
        if (depth == 24 || depth == 16 || depth == 8 || picture->IsTopDown()) {
            source->Draw(picture, PixelRect{0, 0, hw, hh}, PixelRect{0, 0, w, h}, 0);
        } else if (depth == 32) {
            PixLock from(picture);
            PixLock to(source.get());
            for (int32_t j = 0; j < hh; ++j) {
                // Steps up two memory rows at a time from the top of the picture: for h = 480, j =
                // 0 reads row 479, j = 1 row 477 and the last, j = 239, row 1.
                const uint8_t* in = picture->GetRowPointer(uint16_t(h - 1 - 2 * j));
                uint8_t* out = source->GetRowPointer(uint16_t(j));
                if (!in || !out) continue;
                // Takes pixel 2k of the row, 8 bytes apart, without averaging it with its
                // neighbours.
                for (int32_t k = 0; k < hw; ++k) std::memcpy(out + 4 * size_t(k), in + 8 * size_t(k), 4);
            }
        } else {
            ThrowKVErr(kErrOutOfMemory);
        }
    }
    cache->SetSource(source.release());
}

void CacheItem::DrawTextOnPixmap(WinGDIPIPixmap* pixmap, const std::u16string& text, int32_t alignment,
                                 double scaleX, double scaleY, const ShadowParams& shadow) {
    if (!pixmap || !renderBot) return;
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) ThrowKVErr(kErrOutOfMemory);
    CompositorPixmapContext* context = manager->NewPixmapContext(pixmap, false);
    // The text scale is state of the bot and outlasts this call, so both ways out set it back to 1
    // and delete the context.
    try {
        renderBot->Clear(context, RenderColour{0, 0, 0, 0});
        renderBot->SetTextScale(scaleX, scaleY);
        renderBot->DrawTextSimple(context, text, PixelRect{0, 0, pixmap->GetWidth(), pixmap->GetHeight()},
                                  alignment, &shadow, float(index));
    } catch (...) {
        renderBot->SetTextScale(1.0, 1.0);
        manager->DeleteContext(context);
        throw;
    }
    renderBot->SetTextScale(1.0, 1.0);
    manager->DeleteContext(context);
}

void CacheItem::BuildFastAtItemSize(CompositorCache* cache, const PixelRect* rect) {
    // Returning here keeps an existing fast bitmap, whereas an empty size further down makes
    // BuildFastBitmap drop it.
    if (!cache || !compositor || !compositor->GetContext()) return;
    PixelPoint size = ItemPictureSize();
    // A given rectangle is not held to 4 times the canvas; just the 16384 limit of BuildFastBitmap
    // applies to it.
    if (rect) size = PixelPoint{std::max(0, rect->width), std::max(0, rect->height)};
    cache->BuildFastBitmap(compositor->GetContext()->GetPixmap(), size.x, size.y);
}

} // namespace TesmarCompositor
