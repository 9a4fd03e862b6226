// Pixmaps: the engine's in-memory picture interface, its implementation over a DIB section, and the scoped
// pixel lock.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"
#include "outside/gdi/Gdi.h"

#include <cstdint>
#include <memory>

// Pixel conventions every pixmap follows. Depth is bits per pixel: 1, 4, 8 (indexed through a
// colour table), 16, 24 or 32; 2-bit indexes are read and written by the pixel accessors too. A
// row is ((width x depth + 31) >> 3) bytes with the two low bits cleared. A positive header
// height stores rows bottom-up (the first row in memory is the picture's bottom row), a negative
// one top-down; every row argument is a row index in memory order. 24-bit pixels are blue, green,
// red; 32-bit ones blue, green, red, alpha; 16-bit ones 5-5-5 with blue in bits 0-4, green 5-9,
// red 10-14; indexes of 1, 2 and 4 bits are packed most significant bits first. 16-bit channels
// read as 8 bits are the 5-bit values shifted left by 3.
//
// A pixmap carries no lock: one thread uses it at a time.

// Pixel-format codes: the depth itself for 1, 4 and 8 bits, else four-character codes.
inline constexpr uint32_t kPixelFormat555 = 0x4C353535;  // 'L555'
inline constexpr uint32_t kPixelFormat24BG = 0x32344247; // '24BG'
inline constexpr uint32_t kPixelFormatBGRA = 0x42475241; // 'BGRA'

// Error codes raised by pixel access: an unsupported depth ('OSer').
inline constexpr int32_t kPixmapErrDepth = 2000;

// The picture interface. Operations not marked otherwise in a derived class answer the neutral
// values noted here. Channel pointers address a colour-table entry for indexed depths.
class PIPixmap {
public:
    PIPixmap() = default;
    PIPixmap(const PIPixmap&) = delete;
    PIPixmap& operator=(const PIPixmap&) = delete;

    // A new pixmap of the given size and depth holding this picture scaled; owned by the caller.
    // Here: none.
    virtual std::unique_ptr<PIPixmap> CreateScaledCopy(int32_t width, int32_t height, int32_t depth);
    // Makes an empty picture of the given size and depth. Here: nothing.
    virtual void Create(int32_t width, int32_t height, int32_t depth, uint32_t coloursUsed);
    virtual ~PIPixmap();
    // Swaps row i with row height - 1 - i (memory rows), between Lock and Unlock.
    virtual void FlipVertical();
    virtual int32_t GetWidth() const = 0;
    // Pixels, always positive.
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetDepth() const = 0;
    virtual bool IsTopDown() const = 0;
    // Reverses the order in which rows are taken (the pixels do not move).
    virtual void ToggleRowOrder() = 0;
    // The same answer as IsTopDown.
    virtual bool IsTopDownRows() const = 0;
    virtual uint32_t GetRowBytes() const = 0;
    virtual uint32_t GetImageSize() const = 0;
    virtual void Lock() = 0;
    virtual bool IsLocked() const = 0;
    virtual void Unlock() = 0;
    // The pixel memory (valid while locked, for pixmaps that need locking).
    virtual uint8_t* GetBits() = 0;
    virtual void Unused16() = 0;
    // Frees the pixels and the header; the pixmap is empty afterwards.
    virtual void Release() = 0;
    // Null for a row at or beyond the height.
    virtual uint8_t* GetRowPointer(uint16_t row) = 0;
    // The same answer as GetRowPointer; the pixel accessors go through it.
    virtual uint8_t* GetRowAddress(uint16_t row) = 0;
    virtual bool HasAlpha() const = 0;
    virtual uint8_t* GetRedPointer(uint16_t row, uint16_t column) = 0;
    virtual uint8_t* GetGreenPointer(uint16_t row, uint16_t column) = 0;
    virtual uint8_t* GetBluePointer(uint16_t row, uint16_t column) = 0;
    virtual uint8_t* GetAlphaPointer(uint16_t row, uint16_t column) = 0;
    virtual uint8_t GetPixelIndex(uint16_t row, uint16_t column) = 0;
    virtual void SetPixelIndex(uint16_t row, uint16_t column, uint8_t index) = 0;
    virtual void GetPixelRGB(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue) = 0;
    virtual void SetPixelRGB(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // GetPixelRGB with alpha 255.
    virtual void GetPixelRGBA(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue,
                              uint8_t& alpha);
    // SetPixelRGB; alpha is ignored.
    virtual void SetPixelRGBA(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue,
                              uint8_t alpha);
    // Here: 0.
    virtual uint32_t GetPixelFormat() const;
    // Colour-table entries. Here: 0.
    virtual uint32_t GetPaletteSize() const;
    // Here: false.
    virtual bool GetPaletteEntry(uint32_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
    // Here: false.
    virtual bool SetPaletteEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
    // Capability answers for callers elsewhere; true, true and false here and in every flavour.
    virtual bool Capability35() const;
    virtual bool Capability36() const;
    // Here: 0.
    virtual uint8_t FindNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue);
    virtual bool Capability38() const;
    // Draws the source rectangle of source into the target rectangle of this pixmap. code selects
    // the raster operation (see WinPIPixmap::MapRasterOp); 9 draws the source upside down.
    virtual void Draw(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect,
                      int32_t code) = 0;
    // Reads a BMP file (path in the engine's path form). Never throws; false on any failure.
    // Here: false.
    virtual bool LoadBMP(const char* path);
    // Writes a BMP file; a failed save leaves no file. Never throws. Here: false.
    virtual bool SaveBMP(const char* path);
    // The packed DIB's size; with a buffer, also the packed DIB. Here: 0.
    virtual uint32_t ExportDIB(void* buffer);
    // Takes a packed DIB; the second argument is not read. Here: nothing.
    virtual void ImportDIB(const void* dib, int32_t unused);
    // Takes the source's size, depth and pixels (not its colour table). Here: false.
    virtual bool CopyFrom(PIPixmap* source);
    virtual void Unused45(void* argument);
    // Names the pixmap for debugging dumps. Here: ignored (pixmaps keep no names).
    virtual void SetDebugName(const char* name);
};

// A pixmap over a DIB section of the GDI stand-in. It owns a 1,132-byte header store holding
// the header (always of the 40-byte family: a core header is widened when taken), its masks and
// its colour table, and the section that owns the pixels. A header with a width or height of 0
// gives a pixmap without a section: its bits are null and its rows cannot be reached.
//
// Failures: pixel access at an unsupported depth throws KV_X 'OSer' 2000; a row beyond the
// height, a column beyond the width, a pixmap without pixels, or a colour-table entry beyond the
// header store throws KV_X 'KVer' 1; a header or packed DIB that IsUsablePackedDIB refuses, or
// one the GDI stand-in cannot make a section of, throws KV_X 'KVer' 1 and leaves the pixmap as
// it was; drawing failures throw the GDI stand-in's last error ('OSer') when it is not 0.
class WinPIPixmap : public PIPixmap {
public:
    // Empty: no header, no section.
    WinPIPixmap();
    // Allocate(width, height, depth, bits, copy, false).
    WinPIPixmap(int32_t width, int32_t height, int32_t depth, const void* bits = nullptr, bool copy = false);
    // SetFromDIB(header, bits, copy) when a header is given; else empty.
    WinPIPixmap(const void* header, const void* bits, bool copy);
    // A new pixmap of the source's depth holding the whole source drawn at width x height.
    WinPIPixmap(PIPixmap* source, int32_t width, int32_t height);
    ~WinPIPixmap() override;

    // Null when allocation fails; other failures pass on.
    std::unique_ptr<PIPixmap> CreateScaledCopy(int32_t width, int32_t height, int32_t depth) override;
    // Allocate, then colours-used (low 16 bits, when not 0) and colours-important 1 in the
    // header; KV_X 'KVer' 1 when the colours would not fit the header store or exceed 1 << depth.
    void Create(int32_t width, int32_t height, int32_t depth, uint32_t coloursUsed) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetDepth() const override;
    bool IsTopDown() const override;
    void ToggleRowOrder() override;
    bool IsTopDownRows() const override;
    uint32_t GetRowBytes() const override;
    uint32_t GetImageSize() const override;
    // Locking does nothing for a DIB pixmap.
    void Lock() override;
    bool IsLocked() const override;
    void Unlock() override;
    uint8_t* GetBits() override;
    void Unused16() override;
    // Also closes the dc.
    void Release() override;
    uint8_t* GetRowPointer(uint16_t row) override;
    uint8_t* GetRowAddress(uint16_t row) override;
    bool HasAlpha() const override;
    uint8_t* GetRedPointer(uint16_t row, uint16_t column) override;
    uint8_t* GetGreenPointer(uint16_t row, uint16_t column) override;
    uint8_t* GetBluePointer(uint16_t row, uint16_t column) override;
    uint8_t* GetAlphaPointer(uint16_t row, uint16_t column) override;
    uint8_t GetPixelIndex(uint16_t row, uint16_t column) override;
    void SetPixelIndex(uint16_t row, uint16_t column, uint8_t index) override;
    void GetPixelRGB(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    void SetPixelRGB(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue) override;
    uint32_t GetPixelFormat() const override;
    // 0 above 8 bits; else colours-used when not 0, else 1 << depth.
    uint32_t GetPaletteSize() const override;
    // The section's entry; false above 8 bits or for an index at or beyond the palette size.
    bool GetPaletteEntry(uint32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    // Writes the header store's entry and the section's; same bounds.
    bool SetPaletteEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    // An exactly equal entry at once; otherwise the first entry of least |dr| + |dg| + |db|.
    // 0 above 8 bits or for an empty palette.
    uint8_t FindNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) override;
    // The source must be a WinPIPixmap (KV_X 'KVer' 1 otherwise); an empty source or an empty
    // target draws nothing. Rectangles are clipped by the raster; the source rectangle's y counts
    // from the source's first row in memory. A whole-picture resize (same depth, the whole source
    // into the whole target at another size) is resampled with high-quality bicubic interpolation,
    // upright and without the code, indexed results taking the nearest colour of this palette; a
    // section layout that cannot be resampled into (32-bit bit fields, unusual 16-bit masks) gives
    // KV_X 'KVer' 8. A WinGDIPIPixmap source is drawn with GDI+ instead: its rectangle counts rows
    // from the top of its picture and the code is not used.
    void Draw(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect, int32_t code) override;
    bool LoadBMP(const char* path) override;
    bool SaveBMP(const char* path) override;
    uint32_t ExportDIB(void* buffer) override;
    void ImportDIB(const void* dib, int32_t unused) override;
    bool CopyFrom(PIPixmap* source) override;

    // GDI raster operation of a drawing code: 1 source paint, 3 inverted source copy, 4 pattern
    // paint, any other source copy.
    virtual uint32_t MapRasterOp(int32_t code) const;
    // A memory dc with the section selected, kept until ReleaseDC; a second call answers the same.
    virtual gdi::HDC GetDC();
    virtual void ReleaseDC();
    // Draw; the quality is not used by this flavour.
    virtual void DrawWithQuality(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect,
                                 int32_t code, int32_t quality);
    // Copies this picture from the source edges to the target edges of a dc's bitmap.
    virtual void DrawToDC(gdi::HDC dc, const gdi::Rect& target, const gdi::Rect& source, int32_t code);
    // False when both are missing; else SetFromDIB(header, bits, true) and true.
    virtual bool SetFromDIBParts(const void* header, const void* bits);
    // Nothing in this flavour.
    virtual void CreateForDC(int32_t width, int32_t height, gdi::HDC dc);
    // Takes a header with its masks and colour table, and (with copy) DIBImageBytes of pixels
    // from bits, at most the section's size.
    virtual void SetFromDIB(const void* header, const void* bits, bool copy);
    // A 40-byte header from InitBitmapInfoHeader and a zeroed section; with copy and bits,
    // DIBImageSize(width, height, depth) bytes of pixels (at most the section's size). The
    // colour table starts black. bottomUp is not used by this flavour.
    virtual void Allocate(int32_t width, int32_t height, int32_t depth, const void* bits, bool copy,
                          bool bottomUp);
    // SetFromDIB(dib, DIBBits(dib), true).
    virtual void SetFromPackedDIB(const void* dib);
    // DIBHeaderSize + DIBPaletteBytes + DIBImageBytes of the header, answered in every case; with
    // a buffer, the packed DIB: header and colour table (the section's), then the pixels.
    virtual uint32_t GetPackedDIB(void* buffer);

    // Keeps only the rectangle (clipped to the picture) of the picture.
    void Crop(const PixelRect& rectangle);

    // One memory row of the picture with its address, width, depth and colour-table place read
    // once, for walking a row pixel by pixel: At answers and fails as GetPixelIndex does on the
    // row, Entry as the colour-table read of GetPixelRGB at an indexed depth does. It stays valid
    // while the pixmap keeps its header and pixels.
    class IndexRow {
    public:
        IndexRow(WinPIPixmap& pixmap, uint16_t row);
        uint8_t At(uint16_t column) const;
        // The pixel's colour-table entry: blue, green, red.
        const uint8_t* Entry(uint16_t column) const;

    private:
        WinPIPixmap& pixmap_;
        const uint8_t* address_;
        int32_t width_;
        int32_t depth_;
        uint32_t tableOffset_;
    };

    // The header store (header, masks, colour table), or null when empty.
    const uint8_t* GetHeader() const { return header_; }

private:
    void ResetTo(std::unique_ptr<uint8_t[]> store, const void* bits, uint32_t bitsBytes);
    uint8_t* PixelRow(uint16_t row, uint16_t column);
    uint8_t* TableEntry(uint32_t index);
    uint8_t* TableEntryAt(uint32_t tableOffset, uint32_t index);
    uint8_t* ChannelPointer(uint16_t row, uint16_t column, int channel);

    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP section_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    std::unique_ptr<uint8_t[]> headerStore_;
    uint8_t* header_ = nullptr;
    uint8_t* bits_ = nullptr;
};

// Index `column` of a row of indexes `depth` (1, 2, 4 or 8) bits wide, packed most significant
// bits first.
uint8_t PixelIndexInRow(const uint8_t* row, uint32_t column, int32_t depth);

// The index of the 4-byte entry whose bytes 0-2 (and byte 3 with useAlpha) have the least sum of
// squared differences from the colour's; the first of equals; 0 for no entries.
uint32_t NearestPaletteIndexSquared(const uint8_t colour[4], const uint8_t* entries, uint32_t count,
                                    bool useAlpha);

// A scoped pixel lock: locks the pixmap when it was not locked and unlocks it at the end only
// then. A null pixmap is allowed and left alone.
class PixLock {
public:
    explicit PixLock(PIPixmap* pixmap);
    PixLock(const PixLock&) = delete;
    PixLock& operator=(const PixLock&) = delete;
    virtual ~PixLock();

private:
    PIPixmap* pixmap_;
    bool lockedHere_ = false;
};
