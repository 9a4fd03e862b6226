// Pixmaps kept in a GDI+ bitmap, drawn into with GDI+ and handed to GDI, and cached bitmaps made for
// fast repeated drawing into one such pixmap.
#pragma once

#include "dvd/platform/streams/pixmaps/Pixmap.h"

#include <cstdint>
#include <memory>

namespace gdiplus {
class Bitmap;
class CachedBitmap;
class Graphics;
struct BitmapData;
} // namespace gdiplus

// The depth and pixel-format code reported for a GDI+ pixel format (the four-character codes
// have their first letter in the most significant byte); 0 and 0 for other formats.
int32_t GdiPlusFormatDepth(int32_t format);
uint32_t GdiPlusFormatCode(int32_t format);
// The GDI+ format a bitmap made from a depth gets: 1, 4, 8 indexed; 16 ARGB 1555; 24 RGB; 32
// ARGB. Throws KV_X ('KVer', 1) for any other depth.
int32_t GdiPlusFormatForDepth(int32_t depth);
// The GDI+ interpolation mode of a drawing quality: 2 low quality, 3 high quality, 4 bilinear,
// 5 bicubic, 6 nearest neighbour, 7 high-quality bilinear, 8 high-quality bicubic, any other the
// default.
int32_t InterpolationForQuality(int32_t quality);
// A GDI+ bitmap for drawing a packed DIB's pixels from: for uncompressed 24- and 32-bit rows a view
// of the pixels where they are (the caller keeps them alive and unchanged while it draws; the view
// only reads them), rows in the DIB's order; for any other layout GDI+'s own copy. `header` is a
// checked 40-byte-family header, `bits` its pixels. Null when GDI+ makes none.
std::unique_ptr<gdiplus::Bitmap> BitmapOverDIB(const uint8_t* header, uint8_t* bits);

// A pixmap whose picture lives in a GDI+ bitmap (over memory of its own, of GDI+, or of the
// caller). Row 0 is always the top row of the picture; the pixel addresses (GetBits,
// GetRowPointer, the channel pointers and the index accessors) are valid only between Lock and
// Unlock and throw KV_X ('KVer', 1) otherwise. The row-order flag answered by IsTopDown is set
// when the locked rows run upward in memory (a negative stride) and is inverted by
// ToggleRowOrder. Channel pointers exist for 24 bpp RGB, 32 bpp RGB and 32 bpp ARGB (alpha for
// ARGB only); other formats throw KV_X ('OSer', 2000). A row or column beyond the picture throws
// KV_X ('KVer', 1). GDI+ statuses of queries are recorded in the GDI+ objects and otherwise
// ignored; a query on a pixmap without a bitmap answers 0 or false. One thread at a time.
class WinGDIPIPixmap : public WinPIPixmap {
public:
    // Empty, quality 1.
    WinGDIPIPixmap();
    // CreateForDC.
    WinGDIPIPixmap(int32_t width, int32_t height, gdi::HDC dc);
    // Allocate(width, height, depth, bits, wrap, bottomUp).
    WinGDIPIPixmap(int32_t width, int32_t height, int32_t depth, const void* bits, bool wrap,
                   bool bottomUp = false);
    // SetFromDIB(header, bits, wrap).
    WinGDIPIPixmap(const void* header, const void* bits, bool wrap);
    ~WinGDIPIPixmap() override;

    // Allocate(width, height, depth, no bits, no wrap, top-down); the colours-used argument is
    // not used.
    void Create(int32_t width, int32_t height, int32_t depth, uint32_t coloursUsed) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetDepth() const override;
    bool IsTopDown() const override;
    void ToggleRowOrder() override;
    bool IsTopDownRows() const override;
    uint32_t GetRowBytes() const override;
    uint32_t GetImageSize() const override;
    // Maps the whole picture for reading and writing in the bitmap's own format. Without a
    // bitmap, or when already locked, nothing happens; a lock GDI+ refuses leaves the pixmap
    // unlocked.
    void Lock() override;
    bool IsLocked() const override;
    // Ends the lock; nothing when not locked.
    void Unlock() override;
    // The top row's address.
    uint8_t* GetBits() override;
    void Unused16() override;
    // ReleaseGdiplus, then the DIB flavour's release.
    void Release() override;
    // The picture row's address (first row + row x stride); null at or beyond the height.
    uint8_t* GetRowPointer(uint16_t row) override;
    uint8_t* GetRowAddress(uint16_t row) override;
    bool HasAlpha() const override;
    uint8_t* GetRedPointer(uint16_t row, uint16_t column) override;
    uint8_t* GetGreenPointer(uint16_t row, uint16_t column) override;
    uint8_t* GetBluePointer(uint16_t row, uint16_t column) override;
    uint8_t* GetAlphaPointer(uint16_t row, uint16_t column) override;
    // The index rules of the DIB flavour over the locked rows; KV_X ('OSer', 2000) for depths
    // that are not indexed.
    uint8_t GetPixelIndex(uint16_t row, uint16_t column) override;
    void SetPixelIndex(uint16_t row, uint16_t column, uint8_t index) override;
    // The pixel at column `column` of picture row `row` through GDI+ (no lock needed); a failed
    // read gives black; 0, 0, 0 without a bitmap.
    void GetPixelRGB(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    // Stores an opaque colour through GDI+; nothing without a bitmap.
    void SetPixelRGB(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue) override;
    uint32_t GetPixelFormat() const override;
    // Entries of the bitmap's colour table; 0 above 8 bits or without a bitmap.
    uint32_t GetPaletteSize() const override;
    // False above 8 bits, without a bitmap, or for an index at or beyond the table.
    bool GetPaletteEntry(uint32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    // Same bounds; the entry becomes opaque (red, green, blue) and the table is set back.
    bool SetPaletteEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    // The DIB flavour's rule over the bitmap's table; 0 above 8 bits or without a bitmap.
    uint8_t FindNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) override;
    // A GDI+ source is drawn with GDI+ from its source rectangle into the target rectangle with
    // this pixmap's interpolation quality. A DIB source is copied with GDI onto the held dc when
    // there is one (failures throw the GDI last error, 'OSer'), otherwise drawn with GDI+ (its
    // source rectangle then counts picture rows from the top). Sources of other kinds throw
    // KV_X ('KVer', 1). Throws KV_X ('KVer', 1) when this pixmap has no bitmap.
    void Draw(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect, int32_t code) override;
    // As the DIB flavour, serialised with every other GDI+ pixmap's save.
    bool SaveBMP(const char* path) override;
    // A copy of the source's picture (size, depth and pixels; not its colour table unless the
    // source is a GDI+ pixmap, whose bitmap is cloned whole).
    bool CopyFrom(PIPixmap* source) override;

    // Always source copy.
    uint32_t MapRasterOp(int32_t code) const override;
    // A GDI dc of the current graphics, kept until ReleaseDC (a second call answers the same);
    // null without an acquired graphics.
    gdi::HDC GetDC() override;
    // Gives the held dc back to the graphics.
    void ReleaseDC() override;
    // Draw with the quality set for this call only (restored also when Draw throws).
    void DrawWithQuality(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect, int32_t code,
                         int32_t quality) override;
    // Copies from the source edges of this picture to the target edges of the dc's bitmap: with
    // GDI from the held dc when there is one, otherwise with GDI+ onto the dc. Failures are not
    // reported.
    void DrawToDC(gdi::HDC dc, const gdi::Rect& target, const gdi::Rect& source, int32_t code) override;
    // A new GDI+ bitmap of width x height in the pixel format of the dc's bitmap; KV_X ('KVer', 1)
    // when the dc is bad or the bitmap cannot be made.
    void CreateForDC(int32_t width, int32_t height, gdi::HDC dc) override;
    // The header (with masks and colour table) must pass IsUsablePackedDIB, else KV_X
    // ('KVer', 1). With bits and wrap: a bitmap holding a copy of the DIB in its own format and
    // memory order (so a bottom-up DIB sets the row-order flag). Otherwise: a new top-down bitmap
    // in GdiPlusFormatForDepth(bit count) holding the DIB's picture when bits are given (indexed
    // pictures keep indexes and colour table).
    void SetFromDIB(const void* header, const void* bits, bool wrap) override;
    // With bits and wrap: a bitmap over the caller's memory, rows padded to 4 bytes, which must
    // outlive the pixmap and is written by drawing; bottomUp makes row 0 the last row of the
    // memory. Otherwise a new top-down bitmap of its own memory, into which given bits (rows in
    // memory order, bottom-up when bottomUp is set) are copied. KV_X ('KVer', 1) for an
    // unsupported depth or a bitmap that cannot be made.
    void Allocate(int32_t width, int32_t height, int32_t depth, const void* bits, bool wrap,
                  bool bottomUp) override;
    // SetFromDIB(dib, DIBBits(dib), true), serialised with every other GDI+ pixmap's import.
    void SetFromPackedDIB(const void* dib) override;
    // A 40-byte bottom-up header from InitBitmapInfoHeader, the colour table of an indexed
    // bitmap, then the rows bottom row first, each at the DIB stride (padding zeroed). The size
    // is answered in every case (0 without a bitmap).
    uint32_t GetPackedDIB(void* buffer) override;

    // Counts up; the first call makes a GDI+ graphics on the bitmap. KV_X ('KVer', 1) without a
    // bitmap or when no graphics can be made (the count is then unchanged).
    virtual gdiplus::Graphics* AcquireGraphics();
    // Counts down, never below 0; at 0 the graphics (and a dc still held from it) is given up.
    virtual void ReleaseGraphics();
    virtual gdiplus::Bitmap* GetBitmap();
    // The record of the current lock, or null.
    virtual gdiplus::BitmapData* GetLockedData();
    virtual int32_t GetQuality();
    // Unlocks, gives back a held dc, deletes the graphics and the bitmap, frees the own memory,
    // and clears the row-order flag and the graphics count.
    virtual void ReleaseGdiplus();
    // Sets the current graphics' interpolation mode from a quality; nothing without a graphics.
    virtual void SetInterpolation(int32_t quality);

    int32_t GetGraphicsCount() const { return graphicsCount_; }

private:
    uint8_t* LockedRow(uint16_t row, uint16_t column);
    uint8_t* ChannelPointer(uint16_t row, uint16_t column, int32_t channel);
    void SetRowOrderFromLock();

    std::unique_ptr<uint8_t[]> ownBuffer_;
    int32_t graphicsCount_ = 0;
    std::unique_ptr<gdiplus::Graphics> graphics_;
    std::unique_ptr<gdiplus::Bitmap> bitmap_;
    std::unique_ptr<gdiplus::BitmapData> lockedData_;
    bool rowOrderFlag_ = false;
    int32_t quality_ = 1;
    gdi::HDC dc_ = nullptr; // the dc taken from the graphics by GetDC
};

// A picture prepared once for drawing into one GDI+ pixmap again and again.
class WinFastCachePixmap {
public:
    // The area of the source's bitmap, cached for the target's graphics. Without a source bitmap
    // or when the area cannot be cloned, the cache holds nothing.
    WinFastCachePixmap(WinGDIPIPixmap* source, const PixelRect& area, WinGDIPIPixmap* target);
    // The whole bitmap, cached for the target's graphics.
    WinFastCachePixmap(gdiplus::Bitmap* bitmap, WinGDIPIPixmap* target);
    WinFastCachePixmap(const WinFastCachePixmap&) = delete;
    WinFastCachePixmap& operator=(const WinFastCachePixmap&) = delete;
    virtual ~WinFastCachePixmap();

    // Draws the cached picture at its own size with its upper-left corner at (x, y). The target
    // must be a WinGDIPIPixmap with a bitmap (KV_X ('KVer', 1) otherwise); a GDI+ status other
    // than Ok is thrown as KV_X ('KVer', status), also when the cache holds nothing.
    virtual void Draw(PIPixmap* target, int32_t x, int32_t y);

private:
    std::unique_ptr<gdiplus::CachedBitmap> cached_;
};
