// Bitmaps of the 2-D graphics stand-in: pixels in any listed format over memory of their own or
// of the caller, with locking, single pixels, colour tables and cloning.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

class Graphics;
namespace detail {
struct RasterView;
}

// A picture of width x height pixels, row 0 at the top. Every operation answers a status and
// records a status other than Ok as the last status. One thread at a time; the object is not
// copied. A bitmap over caller memory never frees it; the memory must outlive the bitmap.
class Bitmap {
public:
    // Own memory, zero-filled, rows top-down with the padded stride (a multiple of 4 bytes).
    // Indexed formats get a default colour table: black and white; the 16 basic colours; a
    // 6 x 6 x 6 colour cube followed by a grey ramp. Null (status InvalidParameter) for a size
    // below 1 or an unknown format, OutOfMemory when the memory cannot be had or passes 2^31 bytes.
    static std::unique_ptr<Bitmap> Create(int32_t width, int32_t height, PixelFormat format,
                                          Status* status = nullptr);
    // Over the caller's memory: `scan0` is row 0 and `stride` the signed byte distance to row 1
    // (negative when rows run upward in memory). The stride must be a multiple of 4 and at least
    // a padded row long, else InvalidParameter. A null scan0 makes own memory as Create does.
    static std::unique_ptr<Bitmap> FromScan0(int32_t width, int32_t height, int32_t stride,
                                             PixelFormat format, uint8_t* scan0, Status* status = nullptr);
    // A copy of a GDI device-independent bitmap: `bitmapInfo` is its header (with masks and
    // colour table behind it) and `bits` its pixels. The rows keep their order in memory, so a
    // bottom-up DIB gives a negative stride. 1, 4 and 8 bits stay indexed with the DIB's colour
    // table; 16 bits give 5-5-5 (5-6-5 for those bit-field masks, else 32 bpp RGB); 24 bits
    // 24 bpp RGB; 32 bits 32 bpp RGB (the fourth byte is kept but not taken for alpha).
    // InvalidParameter for a header the GDI stand-in refuses or null arguments.
    static std::unique_ptr<Bitmap> FromGdiDib(const void* bitmapInfo, const void* bits,
                                              Status* status = nullptr);
    // Width x height in the pixel format of the graphics' target when it is not indexed, else
    // 32 bpp ARGB.
    static std::unique_ptr<Bitmap> ForGraphics(int32_t width, int32_t height, const Graphics& target,
                                               Status* status = nullptr);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    uint32_t GetWidth() const { return uint32_t(width_); }
    uint32_t GetHeight() const { return uint32_t(height_); }
    PixelFormat GetPixelFormat() const { return format_; }

    // Gives access to the pixels of `rect` (null: the whole picture) until UnlockBits. `flags`
    // holds ImageLockModeRead and/or ImageLockModeWrite. In the bitmap's own format (or
    // PixelFormatDontCare) the data points into the bitmap itself, with its stride; in another
    // non-indexed format a converted copy is handed out and written back on unlock when locked
    // for writing. WrongState when already locked; InvalidParameter for a rect outside the
    // picture, an indexed format other than the bitmap's own, or a rect that does not start on
    // a byte in a format of under 8 bits; NotImplemented for ImageLockModeUserInputBuf.
    Status LockBits(const Rect* rect, uint32_t flags, PixelFormat format, BitmapData* data);
    // Ends the lock that `data` describes. WrongState when not locked.
    Status UnlockBits(BitmapData* data);
    bool IsLocked() const { return lock_ != nullptr; }

    // The pixel at column x, row y as ARGB (InvalidParameter outside the picture).
    Status GetPixel(int32_t x, int32_t y, ARGB* colour);
    // Stores a colour at column x, row y (indexed formats: the nearest table entry).
    Status SetPixel(int32_t x, int32_t y, ARGB colour);

    // Number of colour-table entries: 2, 16 or 256 for the indexed formats unless set otherwise,
    // 0 for the others.
    int32_t GetPaletteCount() const { return int32_t(palette_.size()); }
    // Copies up to `count` entries into `entries`; InvalidParameter when count is below the table.
    Status GetPalette(ARGB* entries, int32_t count);
    // Replaces the colour table with `count` entries (1 to 1 << depth); InvalidParameter for a
    // format that is not indexed or a count out of range.
    Status SetPalette(const ARGB* entries, int32_t count);

    // A new bitmap holding a copy of `area` in `format` (PixelFormatDontCare: this bitmap's);
    // indexed copies in this bitmap's own format keep the indexes and the colour table. Null
    // (status InvalidParameter) for an area outside the picture or empty.
    std::unique_ptr<Bitmap> Clone(const Rect& area, PixelFormat format, Status* status = nullptr);

    // A new GDI DIB section of 32 bits, top-down, holding the picture laid over `background`;
    // the caller deletes it with gdi::DeleteObject. OutOfMemory when the section cannot be made.
    Status GetHBITMAP(ARGB background, gdi::HBITMAP* out);

    // The status of the last call that failed, Ok when none has.
    Status GetLastStatus() const { return lastStatus_; }

    // The pixel memory as drawing code sees it; valid while the bitmap lives.
    detail::RasterView View() const;

private:
    struct LockState;

    Bitmap() = default;
    Status Record(Status status) const;

    std::unique_ptr<uint8_t[]> own_; // the pixel memory when it is the bitmap's own
    uint8_t* scan0_ = nullptr;       // row 0
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    PixelFormat format_ = PixelFormatDontCare;
    std::vector<ARGB> palette_;
    std::unique_ptr<LockState> lock_;
    mutable Status lastStatus_ = Ok;
};

} // namespace gdiplus
