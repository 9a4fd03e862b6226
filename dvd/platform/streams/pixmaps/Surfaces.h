// Surfaces: blocks of pixel memory with a format word, a size and a signed row stride, the format
// tables, and the GDI and GDI+ views of a surface's memory.
#pragma once

#include <cstdint>
#include <memory>

namespace gdi {
struct BitmapObject;
struct DcObject;
struct BitmapInfoHeader;
} // namespace gdi

namespace gdiplus {
class Bitmap;
class Graphics;
} // namespace gdiplus

// Surface format words: (class << 24) | (variant << 16) | (bits per pixel << 8) | sub-kind. The class
// byte is 0x01 indexed, 0x02 16-bit RGB, 0x04 24-bit RGB, 0x08 32-bit RGB, 0x10 packed YUV. Words
// not listed here are carried as they are and map to 0 in every table.
enum class SurfaceFormat : uint32_t {
    None = 0,
    Indexed1 = 0x01010100,
    Indexed2 = 0x01020200,
    Indexed4 = 0x01040400,
    Indexed8 = 0x01080800,
    Rgb16 = 0x02001000,       // 16-bit, layout unspecified
    Rgb555 = 0x02011000,      // 5-5-5, bit 15 unused
    Argb1555 = 0x02021000,    // 1-5-5-5 with alpha
    Rgb16B565 = 0x02041000,   // 16-bit, known by its code only
    Rgb565 = 0x02081000,      // 5-6-5
    Rgb24 = 0x04001800,       // 24-bit, layout unspecified
    Bgr24 = 0x04011800,       // blue, green, red
    Rgb32 = 0x08002000,       // 32-bit, layout unspecified
    Bgra32 = 0x08012000,      // blue, green, red, alpha
    Bgrx32 = 0x08022000,      // blue, green, red, unused
    Abgr32 = 0x08042000,      // 32-bit, known by its code only
    Rgba32 = 0x08082000,      // 32-bit, known by its code only
    Yuyv = 0x10000000,        // packed 4:2:2, Y0 U Y1 V
    YuvUnsigned = 0x10000001, // packed YUV, known by its code only
    Uyvy = 0x10000002,        // packed 4:2:2, U Y0 V Y1
};

// Bits per pixel of a format word: (word >> 8) & 0xFF (0 for the word 0).
constexpr int32_t SurfaceFormatBits(SurfaceFormat format) noexcept {
    return static_cast<int32_t>((static_cast<uint32_t>(format) >> 8) & 0xFF);
}

// The pixel-format code a format is given to movie toolkits: a four-character code (first letter in
// the most significant byte), the bit count itself for the plain words, 0 for unknown words.
uint32_t SurfaceFormatFourCC(SurfaceFormat format) noexcept;
// The GDI+ pixel format of a surface format; 0 when there is none.
int32_t SurfaceFormatToGdiplus(SurfaceFormat format) noexcept;
// The surface format of a GDI+ pixel format; None when there is none.
SurfaceFormat SurfaceFormatFromGdiplus(int32_t gdiplusFormat) noexcept;
// The surface format selected by the subtype of a media type: the 16 bytes at offset 16 of the
// media-type record (the caller guarantees 32 readable bytes); None for unknown subtypes and null.
SurfaceFormat SurfaceFormatFromMediaType(const void* mediaType) noexcept;
// 1, 2, 4, 8 -> indexed; 16 -> 5-6-5; 24 -> blue, green, red; 32 -> blue, green, red, alpha; other -> None.
SurfaceFormat SurfaceFormatFromDepth(int32_t bits) noexcept;

namespace qt {
struct GWorldRecord;
}

namespace TesmarSurface {

// How Create treats the data it is given.
inline constexpr int32_t kSurfaceNew = 0;   // new storage, uninitialised; data is ignored
inline constexpr int32_t kSurfaceCopy = 1;  // new storage filled from data
inline constexpr int32_t kSurfaceAdopt = 2; // data becomes the storage; see Create
inline constexpr int32_t kSurfaceWrap = 3;  // data is used as it is and not owned

// Memory for data handed over with kSurfaceAdopt: the surface frees it with FreeSurfaceBlock.
// AllocateSurfaceBlock throws KV_X ('KVer', 1) when the memory cannot be had.
uint8_t* AllocateSurfaceBlock(uint32_t size);
void FreeSurfaceBlock(uint8_t* block) noexcept;

// A block of pixel memory: format word, width and height in pixels (height stored positive), a signed
// row stride in bytes (negative: row 0 is the last row in memory), a lock count and two scale
// factors. Owns its storage unless it wraps memory of another owner. One thread at a time; the lock
// count is a plain counter, not a lock.
class BaseSurface {
public:
    // Empty: no storage, format None, size 0.
    BaseSurface() noexcept;
    // CreateFromDepth / Create; a failure frees what was made and passes the exception on.
    BaseSurface(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride, int32_t mode);
    BaseSurface(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride,
                int32_t mode);
    BaseSurface(const BaseSurface&) = delete;
    BaseSurface& operator=(const BaseSurface&) = delete;
    virtual ~BaseSurface();

    // Empties the surface (FreeStorage), then sets it up (sizes in pixels and bytes):
    //  - a negative height is made positive and then a positive stride argument negated (the rows of
    //    the data run upward);
    //  - the stored stride is the argument, or (bits / 8) x width when it is 0, rounded away from zero
    //    to a multiple of 4 (formats below 8 bits given no stride get stride 0 and no storage);
    //  - mode kSurfaceNew: new uninitialised storage; kSurfaceCopy: new storage and the data copied
    //    (whole when the strides agree, else row by row, (bits / 8) x width bytes a row, the source
    //    stepping by the stride argument, or by that unpadded row length when the argument is 0);
    //    kSurfaceAdopt: the data (from AllocateSurfaceBlock) becomes the storage, or is copied as for
    //    kSurfaceCopy and then freed when the stored stride differs from the argument; the surface
    //    owns the block from the call on, also when the call fails or makes no storage;
    //    kSurfaceWrap: the data is used, not owned; a stored stride that differs from the argument
    //    throws KV_X (-55001, 'TMer', "Unimplemented Functionality in TesmarSurfaces"); above 3: no
    //    storage at all;
    //  - row 0 is the start of the memory (the data's lowest address), or its last row for a
    //    negative stride.
    // A negative width, a stride argument shorter than (bits / 8) x width, or a stride or size
    // (height x |stride|) beyond 32 bits, is refused with KV_X ('KVer', 1) and leaves the surface
    // empty.
    virtual void Create(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride,
                        int32_t mode);
    // Create with SurfaceFormatFromDepth(bits).
    virtual void CreateFromDepth(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride,
                                 int32_t mode);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual int32_t GetBitsPerPixel() const;
    virtual int32_t GetStride() const;
    virtual SurfaceFormat GetFormat() const;
    // Stride >= 0: row 0 is the first row in memory.
    virtual bool IsTopDown() const;
    // When the stride's sign disagrees with the flag, row 0 moves to the other end of the memory and
    // the stride is negated; the pixels stay where they are. Returns the (new) stride.
    virtual int32_t SetTopDown(bool topDown);
    virtual void Lock();
    // Counts down, never below 0; returns the count.
    virtual int32_t Unlock();
    virtual bool IsLocked() const;
    // Row 0 + row x stride; rows are not checked (the caller keeps them below the height). Null for
    // a surface without memory.
    virtual uint8_t* GetRowPointer(int32_t row);
    virtual const uint8_t* GetRowPointer(int32_t row) const;
    // The lowest address of the pixel memory; null for a surface without memory.
    virtual uint8_t* GetBufferStart();
    virtual const uint8_t* GetBufferStart() const;
    virtual void GetScale(float* scaleX, float* scaleY) const;
    virtual void SetScale(float scaleX, float scaleY);
    // Frees the storage (wrapped memory is only forgotten); the surface is empty afterwards: no
    // memory, format None, size and stride 0. The lock count and the scale stay.
    virtual void FreeStorage();
    // |stride| x height in bytes.
    virtual uint32_t GetBufferSize() const;

private:
    SurfaceFormat format_ = SurfaceFormat::None;
    int32_t lockCount_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    int32_t bitsPerPixel_ = 0;
    uint8_t* row0_ = nullptr;
    uint8_t* storage_ = nullptr; // owned (from AllocateSurfaceBlock), or null when wrapping
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
};

// A surface with GDI+ and GDI views of its memory, and a movie toolkit's offscreen graphics world over
// it. The views are dropped whenever the memory goes (FreeStorage, every Create).
class WinSurface : public BaseSurface {
public:
    WinSurface() noexcept;
    WinSurface(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride, int32_t mode);
    WinSurface(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride, int32_t mode);
    // Width, height and bit count of the header; stride width x (bit count / 8).
    WinSurface(const gdi::BitmapInfoHeader& header, void* data, int32_t mode);
    // LoadFromBitmap.
    WinSurface(gdiplus::Bitmap* bitmap, int32_t mode);
    ~WinSurface() override;

    // Drops the views (graphics, bitmap, dc and its bitmap), zeroes their counts, then frees the
    // storage.
    void FreeStorage() override;

    // Counts up; the first call makes a GDI+ graphics on AcquireBitmap's bitmap. Null when there is
    // no bitmap (the count still goes up; ReleaseGraphics balances it).
    virtual gdiplus::Graphics* AcquireGraphics();
    // Counts down, never below 0; when it reaches 0 the graphics is deleted and the bitmap released
    // once. Returns the count.
    virtual int32_t ReleaseGraphics();
    // Counts up; the first call makes a GDI+ bitmap over the surface memory (row 0 first, the
    // surface's stride, SurfaceFormatToGdiplus of the format). Null when none can be made (no
    // memory, or a format GDI+ has no counterpart for).
    virtual gdiplus::Bitmap* AcquireBitmap();
    // Counts down, never below 0; at 0 the bitmap is deleted.
    virtual void ReleaseBitmap();
    // The QuickTime graphics world over the memory ('24BG' for 24-bit, 'BGRA' for 32-bit formats), made
    // on the first call and kept with the memory. Null for other formats, a bottom-up surface or one
    // without memory.
    virtual void* GetGWorld();
    // A 40-byte info header describing the memory: width, positive height, the bit count rounded up
    // as for pixmaps, image size width x (bit count / 8) x height (no row padding), 2835 pixels per
    // metre, colours-used 0 unless the bit count was rounded (then 1 << bits), planes 1.
    virtual void GetBitmapInfoHeader(gdi::BitmapInfoHeader* header) const;
    // A new GDI bitmap (32 bits, top-down) with the surface's pixels laid over opaque green
    // (0xFF00FF00); the caller deletes it. Null when the surface has no GDI+ bitmap.
    virtual gdi::BitmapObject* CreateHBITMAP();
    // recreate: CreateFromHBITMAP. Otherwise the bitmap's rows are read into the surface memory from
    // its lowest address, in the layout GetBitmapInfoHeader describes (bottom row first); nothing
    // for a surface without memory.
    virtual void ReadFromHBITMAP(gdi::BitmapObject* bitmap, bool recreate);
    // A memory dc with a CreateHBITMAP copy of the pixels selected, made once until ReleaseDC.
    // Drawing through it changes the copy, not the surface. Null when no dc can be made.
    virtual gdi::DcObject* GetDC();
    // Closes the dc and deletes its bitmap.
    virtual void ReleaseDC();
    // Empties the surface and fills it with a copy of the GDI bitmap's pixels, top row first, at the
    // bitmap's bit count (an indexed bitmap's colour table is not kept). Stays empty for a bad handle.
    virtual void CreateFromHBITMAP(void* unused, gdi::BitmapObject* bitmap);
    // Empties the surface and creates it from the GDI+ bitmap's pixels in their own format with the
    // given mode (kSurfaceWrap keeps referring to the bitmap's memory, which must then outlive the
    // surface; kSurfaceAdopt copies, as the memory stays the bitmap's). Stays empty when the bitmap
    // cannot be locked.
    virtual void LoadFromBitmap(gdiplus::Bitmap* bitmap, int32_t mode);

private:
    std::unique_ptr<gdiplus::Graphics> graphics_;
    std::unique_ptr<gdiplus::Bitmap> bitmap_;
    int32_t graphicsCount_ = 0;
    int32_t bitmapCount_ = 0;
    gdi::BitmapObject* previousObject_ = nullptr; // selected into dc_ before dcBitmap_
    gdi::DcObject* dc_ = nullptr;
    gdi::BitmapObject* dcBitmap_ = nullptr; // CreateHBITMAP's copy, selected into dc_
    qt::GWorldRecord* gworld_ = nullptr;
};

} // namespace TesmarSurface
