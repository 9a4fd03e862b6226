// The picture cache of a compositor item (raw picture, alpha mask, GDI+ source, fast bitmap) and
// the item that owns a numbered set of them and fills, rebuilds and draws them.
#pragma once

#include "dvd/preview/compositor/CompositorItem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class DREditor;
class KV_X;
class WinFastCachePixmap;
class WinGDIPIPixmap;
class WinPIPixmap;

namespace TesmarCompositor {

// The look of the project's drop shadow as one render reads it: colour bytes, opacity 0..1, blur
// in pixels (0 and up), distance as a fraction of the canvas width and angle as a fraction of a
// full turn, with the item's shadow rectangle in canvas pixels.
struct ShadowParams {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    double opacity = 1.0;
    double blur = 0.0;
    double distance = 0.0;
    double angle = 0.0;
    PixelRect shadowRect;
};

// The shadow's displacement on a canvas `canvasWidth` pixels wide: angle 0 left, 0.25 down, 0.5
// right, 0.75 up, both components scaled by the width. Non-finite results give 0.
PixelPoint ShadowOffsetFor(double angle, double distance, int32_t canvasWidth);

// One picture in the stages drawing needs. A new cache holds nothing; Reset gives it an empty
// 32-bit picture and an empty 8-bit mask. Every pixmap is owned. Used on the compositor's thread.
class CompositorCache {
public:
    CompositorCache();
    CompositorCache(const CompositorCache&) = delete;
    CompositorCache& operator=(const CompositorCache&) = delete;
    virtual ~CompositorCache();

    void Reset();
    void DropFastBitmap();
    void DropSource();
    void NewPicture();
    void NewMask();
    // Each takes ownership (the old one is deleted). The picture is a plain pixmap, the mask a
    // plain 8-bit one, the source a GDI+ one.
    void SetPicture(WinPIPixmap* picture);
    void SetMask(WinPIPixmap* mask);
    void SetSource(WinGDIPIPixmap* source);
    // The source, now the caller's; the cache keeps none.
    WinGDIPIPixmap* TakeSource();
    // A pixmap exists and is wider and higher than 0.
    bool HasPicture() const;
    bool HasMask() const;
    // The fast bitmap's size, (0, 0) without one.
    PixelPoint GetFastSize() const;
    // A fast bitmap of the pixmap's rectangle for the destination; its size is the rectangle's.
    void AdoptFastBitmap(WinGDIPIPixmap* pixmap, const PixelRect& rect, WinGDIPIPixmap* destination);
    // The source scaled to width x height (with the mask, scaled to that size when it differs,
    // as its alpha) as a fast bitmap for the destination. No fast bitmap when the destination is
    // not a GDI+ pixmap, without a source, or for a size not above 0 or above 16384 a side.
    void BuildFastBitmap(PIPixmap* destination, int32_t width, int32_t height);
    // Draws the fast bitmap at its size with its top-left corner at the point; nothing without
    // one or for a destination that is not a GDI+ pixmap.
    void DrawFastBitmap(PIPixmap* destination, const PixelPoint& point);

    WinFastCachePixmap* GetFastBitmap() const { return fastBitmap_.get(); }
    WinGDIPIPixmap* GetSource() const { return source_.get(); }
    WinPIPixmap* GetPicture() const { return picture_.get(); }
    WinPIPixmap* GetMask() const { return mask_.get(); }

    CompositorItem* owner = nullptr; // not owned

private:
    std::unique_ptr<WinFastCachePixmap> fastBitmap_;
    std::unique_ptr<WinGDIPIPixmap> source_;
    int32_t fastWidth_ = 0;
    int32_t fastHeight_ = 0;
    std::unique_ptr<WinPIPixmap> picture_;
    std::unique_ptr<WinPIPixmap> mask_;
};

// A compositor item with a numbered set of caches (numbers count up from 1 and are not reused).
// The item owns every cache in its set. Its node's pictures are sized by its pixel rectangle,
// held to 4 times the canvas a side (and to at least 1 pixel) before any pixmap is made.
class CacheItem : public CompositorItem {
public:
    // Also fills the process's shadow jitter table once.
    CacheItem(int32_t id, MenuCompositor* compositor);
    ~CacheItem() override;

    // A new, reset cache under the next number.
    CompositorCache* NewCache();
    // A cache made elsewhere under the next number (now owned); answers the number.
    int32_t AddCache(CompositorCache* cache);
    CompositorCache* FindCache(int32_t number) const;
    // 0 when the cache is not in the set.
    int32_t GetCacheNumber(const CompositorCache* cache) const;
    // Removes the entry; the caller takes the cache over. Nothing for an unknown number.
    virtual CompositorCache* ReleaseCache(int32_t number);
    // Deletes the cache and its entry; nothing for a cache not in the set.
    void DeleteCache(CompositorCache* cache);
    void ResetCaches() override;
    // Draws the cache at the item's position (its pixel rectangle's corner plus the draw offset
    // plus `position`): the fast bitmap when asked and present (with the shadow offset when asked),
    // else the source, else the raw picture, scaled into the pixel rectangle through the bot.
    void DrawCache(CompositorCache* cache, bool withShadowOffset, const FloatRect& position,
                   bool useFastBitmap);
    // Resets the cache and loads the image layer's frame into it (the thumb layer's position);
    // quiet decoder errors leave it empty. Answers whether a picture was loaded.
    bool LoadImageLayer(CompositorCache* cache);
    // The frame of the stream at the time into the cache's picture; for the background item
    // (index 0) letterboxed to the item's size on grey. False without a node or after a quiet
    // decoder error; other errors pass on.
    bool RetrievePicture(const std::string& sessionFile, uint32_t streamId, double time,
                         CompositorCache* cache);
    // The picture as a 32-bit GDI+ source (bottom-up 32-bit rows turned upright); KV_X
    // ('KVer', 1) for a depth outside 8..32.
    void PictureToSource(CompositorCache* cache);
    // The same at half the size; bottom-up 32-bit pictures are subsampled (every other row and
    // column, from the top picture row).
    void PictureToHalfSource(CompositorCache* cache);
    // BuildFastBitmap for the canvas at the rectangle's size, or the pixel rectangle's.
    void BuildFastAtItemSize(CompositorCache* cache, const PixelRect* rect);

    // Builds the cache's fast bitmap from its source: at the rectangle's size (or the pixel
    // rectangle's), and, for an item other than the background with its drop-shadow switch on,
    // over the project's shadow, the item then placed at its shadow bounds through shadowOffset.
    // A shadow whose pixmap would exceed 16384 pixels a side is left out. KV_X ('KVer', 1) when
    // the canvas is missing; std::bad_cast when the canvas is not a GDI+ pixmap.
    void RenderWithShadow(CompositorCache* cache, const PixelRect* rect);
    // Clears the pixmap to transparent through a context of its own and draws the text into its
    // whole rectangle with the shadow, the bot's text scale set for the drawing and back to (1, 1)
    // after. Nothing without a bot; KV_X ('KVer', 1) without a compositor manager.
    void DrawTextOnPixmap(WinGDIPIPixmap* pixmap, const std::u16string& text, int32_t alignment,
                          double scaleX, double scaleY, const ShadowParams& shadow);
    // The project's default shadow (defaults when missing; NaN and out-of-range values held to
    // their ranges) with the shadow rectangle for a canvas of the size.
    ShadowParams ReadShadowParams(int32_t canvasWidth, int32_t canvasHeight);

    const std::map<int32_t, std::unique_ptr<CompositorCache>>& Caches() const { return caches_; }

protected:
    // Whether the item's project is NTSC ("isNTSC" of its overview); true when it cannot be read.
    virtual bool IsNTSCProject();
    // The item's picture size held to the canvas limits.
    PixelPoint ItemPictureSize() const;

private:
    std::map<int32_t, std::unique_ptr<CompositorCache>> caches_;
    int32_t counter_ = 0;
};

// Decoder errors that leave a picture empty without complaint: -47001, -47003..-47005 and
// -47008..-47010.
bool IsQuietDecoderError(const KV_X& error);

// The project of a menu item; unbound when the item lies outside a project.
DREditor ProjectOfItem(const MenuCore::MenuItemEditor& item);

// The shadow jitter table: 50 words of the C library's generator, filled once per process by the
// first cache item.
const int32_t* ShadowJitterTable();

} // namespace TesmarCompositor
