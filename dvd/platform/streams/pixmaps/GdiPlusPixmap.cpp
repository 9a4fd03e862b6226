// Pixmaps kept in a GDI+ bitmap, and cached bitmaps for fast repeated drawing into them.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/CachedBitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/win32/LastError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

using gdiplus::Status;

// Process-wide lock words: one serialises the saving of GDI+ pixmaps, one their imports.
int32_t gSaveLock = 0;
int32_t gImportLock = 0;

struct GdiPlusFormatRow {
    int32_t format;
    int32_t depth;
    uint32_t code;
};

// Depth and pixel-format code reported for each GDI+ format.
constexpr GdiPlusFormatRow kGdiPlusFormats[] = {
    {gdiplus::PixelFormat1bppIndexed, 1, 1},
    {gdiplus::PixelFormat4bppIndexed, 4, 4},
    {gdiplus::PixelFormat8bppIndexed, 8, 8},
    {gdiplus::PixelFormat16bppRGB555, 16, FourCharCode("L555")},
    {gdiplus::PixelFormat16bppRGB565, 16, FourCharCode("L565")},
    {gdiplus::PixelFormat16bppARGB1555, 16, FourCharCode("5551")},
    {gdiplus::PixelFormat16bppGrayScale, 16, FourCharCode("L555")},
    {gdiplus::PixelFormat24bppRGB, 24, FourCharCode("24BG")},
    {gdiplus::PixelFormat32bppRGB, 32, FourCharCode("RGBA")},
    {gdiplus::PixelFormat32bppARGB, 32, FourCharCode("BGRA")},
    {gdiplus::PixelFormat32bppPARGB, 32, FourCharCode("BGRA")},
    {gdiplus::PixelFormat48bppRGB, 48, 0},
    {gdiplus::PixelFormat64bppARGB, 64, 0},
    {gdiplus::PixelFormat64bppPARGB, 64, 0},
};

// A linear search is enough for so short a table. Null means a format that is not listed, which
// the two public lookups turn into 0.
const GdiPlusFormatRow* FindGdiPlusFormat(int32_t format) {
    for (const GdiPlusFormatRow& row : kGdiPlusFormats)
        if (row.format == format) return &row;
    return nullptr;
}

// Bytes of a row padded to 4 bytes; 0 when it does not fit 31 bits.
int32_t PaddedStride(int32_t width, int32_t depth) {
    // Rounds the bits up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 units, 32 bytes. The product is formed in 64 bits so that a large width is detected
    // instead of wrapping.
    const int64_t bytes = ((int64_t(width) * depth + 31) / 32) * 4;
    return (width < 0 || bytes > INT32_MAX) ? 0 : int32_t(bytes);
}

// Bytes of a row's pixels without padding.
size_t RowPixelBytes(int32_t width, int32_t depth) {
    // For the same 10 pixels of 24 bits this is 30 bytes, 2 fewer than the padded stride; 10
    // pixels of 1 bit take 2 bytes. Copies use this length so that padding bytes are not carried
    // along.
    return size_t((int64_t(width) * depth + 7) / 8);
}

// Releases an acquired graphics at the end of a scope, also when an exception leaves it.
class GraphicsScope {
public:
    // AcquireGraphics throws before it counts, and a constructor that throws gets no destructor
    // call, so a failed acquisition is not released by mistake. Once constructed, the scope holds
    // graphics that are not null.
    explicit GraphicsScope(WinGDIPIPixmap& pixmap) : pixmap_(pixmap), graphics_(pixmap.AcquireGraphics()) {}
    ~GraphicsScope() { pixmap_.ReleaseGraphics(); }
    GraphicsScope(const GraphicsScope&) = delete;
    GraphicsScope& operator=(const GraphicsScope&) = delete;
    gdiplus::Graphics* operator->() const { return graphics_; }
    gdiplus::Graphics* Get() const { return graphics_; }

private:
    WinGDIPIPixmap& pixmap_;
    gdiplus::Graphics* graphics_;
};

// A packed DIB whose header the pixmap layer accepts, else KV_X ('KVer', 1).
void RequireUsableHeader(const void* header) {
    // The length is passed as unknown, since only a header pointer is at hand; the check therefore
    // cannot compare the DIB with the size of its memory block.
    if (!header || !IsUsablePackedDIB(header, kDIBLengthUnknown)) ThrowKVErr(kErrOutOfMemory);
}

} // namespace

int32_t GdiPlusFormatDepth(int32_t format) {
    const GdiPlusFormatRow* row = FindGdiPlusFormat(format);
    return row ? row->depth : 0;
}

uint32_t GdiPlusFormatCode(int32_t format) {
    const GdiPlusFormatRow* row = FindGdiPlusFormat(format);
    return row ? row->code : 0;
}

// Several formats share a depth, so going from format to depth and back may change the format:
// RGB565 reports 16, and 16 gives ARGB1555. Depths outside the list throw, so callers need not
// test for 0.
int32_t GdiPlusFormatForDepth(int32_t depth) {
    switch (depth) {
    case 1:
        return gdiplus::PixelFormat1bppIndexed;
    case 4:
        return gdiplus::PixelFormat4bppIndexed;
    case 8:
        return gdiplus::PixelFormat8bppIndexed;
    case 16:
        return gdiplus::PixelFormat16bppARGB1555;
    case 24:
        return gdiplus::PixelFormat24bppRGB;
    case 32:
        return gdiplus::PixelFormat32bppARGB;
    default:
        ThrowKVErr(kErrOutOfMemory);
    }
}

int32_t InterpolationForQuality(int32_t quality) {
    switch (quality) {
    case 2:
        return gdiplus::InterpolationModeLowQuality;
    case 3:
        return gdiplus::InterpolationModeHighQuality;
    case 4:
        return gdiplus::InterpolationModeBilinear;
    case 5:
        return gdiplus::InterpolationModeBicubic;
    case 6:
        return gdiplus::InterpolationModeNearestNeighbor;
    case 7:
        return gdiplus::InterpolationModeHighQualityBilinear;
    case 8:
        return gdiplus::InterpolationModeHighQualityBicubic;
    default:
        return gdiplus::InterpolationModeDefault;
    }
}

std::unique_ptr<gdiplus::Bitmap> BitmapOverDIB(const uint8_t* header, uint8_t* bits) {
    gdi::BitmapInfoHeader h;
    // The header is copied out because the caller's byte pointer need not be aligned for the
    // structure.
    std::memcpy(&h, header, sizeof h);
    // INT32_MIN is excluded because its negation does not fit an int32_t, and the row count below
    // negates a negative height. Headers that fail this test go to FromGdiDib instead.
    const bool plain = h.size >= sizeof h && h.planes == 1 && h.compression == gdi::kBiRgb &&
                       (h.bitCount == 24 || h.bitCount == 32) && h.width > 0 && h.height != 0 &&
                       h.height != INT32_MIN;
    const int64_t stride = (int64_t(h.width) * h.bitCount + 31) / 32 * 4;
    if (!plain || stride > INT32_MAX) return gdiplus::Bitmap::FromGdiDib(header, bits);
    const int32_t rows = h.height < 0 ? -h.height : h.height;
    // A bottom-up DIB has its top row last in memory.
    uint8_t* top = h.height < 0 ? bits : bits + size_t(rows - 1) * size_t(stride);
    // A negative stride makes GDI+ walk upwards from the top row. For 10 x 3 pixels of 24 bits,
    // bottom-up, the stride is 32, `top` is bits + 64 and the stride passed is -32. The bitmap
    // only refers to the pixels, so they must outlive it.
    return gdiplus::Bitmap::FromScan0(
        h.width, rows, int32_t(h.height < 0 ? stride : -stride),
        h.bitCount == 24 ? gdiplus::PixelFormat24bppRGB : gdiplus::PixelFormat32bppRGB, top);
}

// ---- Construction

WinGDIPIPixmap::WinGDIPIPixmap() = default;

WinGDIPIPixmap::WinGDIPIPixmap(int32_t width, int32_t height, gdi::HDC dc) {
    try {
        // When a constructor throws, the destructor does not run, so the handler does the teardown
        // in ReleaseGdiplus's order before passing the exception on. The other constructors follow
        // the same pattern.
        CreateForDC(width, height, dc);
    } catch (...) {
        ReleaseGdiplus();
        throw;
    }
}

WinGDIPIPixmap::WinGDIPIPixmap(int32_t width, int32_t height, int32_t depth, const void* bits, bool wrap,
                               bool bottomUp) {
    try {
        Allocate(width, height, depth, bits, wrap, bottomUp);
    } catch (...) {
        ReleaseGdiplus();
        throw;
    }
}

WinGDIPIPixmap::WinGDIPIPixmap(const void* header, const void* bits, bool wrap) {
    try {
        SetFromDIB(header, bits, wrap);
    } catch (...) {
        ReleaseGdiplus();
        throw;
    }
}

WinGDIPIPixmap::~WinGDIPIPixmap() {
    ReleaseGdiplus();
}

// The order matters: the lock and the dc are handed back while the bitmap and the graphics still
// exist, the graphics goes before the bitmap it draws on, and the bitmap before the buffer that
// holds its pixels. Everything is reset, so a second call does nothing and the pixmap can be
// filled again. The quality setting is kept.
void WinGDIPIPixmap::ReleaseGdiplus() {
    if (lockedData_) Unlock();
    if (dc_ && graphics_) graphics_->ReleaseHDC(dc_);
    dc_ = nullptr;
    graphics_.reset();
    graphicsCount_ = 0;
    bitmap_.reset();
    ownBuffer_.reset();
    rowOrderFlag_ = false;
}

void WinGDIPIPixmap::SetRowOrderFromLock() {
    // Runs just after a new bitmap is made, when no lock is held; with a lock already in place,
    // the Unlock here would end it. If locking fails, the flag stays false as ReleaseGdiplus left
    // it.
    Lock();
    if (lockedData_) {
        rowOrderFlag_ = lockedData_->Stride < 0;
        Unlock();
    }
}

void WinGDIPIPixmap::Create(int32_t width, int32_t height, int32_t depth, uint32_t) {
    Allocate(width, height, depth, nullptr, false, false);
}

void WinGDIPIPixmap::Allocate(int32_t width, int32_t height, int32_t depth, const void* bits, bool wrap,
                              bool bottomUp) {
    // The old picture goes before the arguments are checked, so a failed call leaves the pixmap
    // empty rather than unchanged. For the same reason `bits` must not point into this pixmap's
    // own buffer.
    ReleaseGdiplus();
    const int32_t format = GdiPlusFormatForDepth(depth);
    const int32_t stride = PaddedStride(width, depth);
    // A stride of 0 stands for a row too long for 31 bits, and the whole image is held to the same
    // limit, which keeps the size and offset arithmetic below in range.
    if (width < 1 || height < 1 || stride == 0 || int64_t(stride) * height > INT32_MAX)
        ThrowKVErr(kErrOutOfMemory);
    const size_t size = size_t(stride) * size_t(height);

    if (bits && wrap) {
        // The caller's memory, written by drawing; row 0 is its last row when bottomUp is set.
        auto* memory = static_cast<uint8_t*>(const_cast<void*>(bits));
        // Bottom-up memory is described by its last row and a negative stride: with 3 rows of 32
        // bytes, the picture starts at memory + 64 and steps by -32. No copy is made, so the
        // memory has to stay valid as long as the bitmap.
        bitmap_ = bottomUp ? gdiplus::Bitmap::FromScan0(width, height, -stride, format,
                                                        memory + size - size_t(stride))
                           : gdiplus::Bitmap::FromScan0(width, height, stride, format, memory);
    } else {
        // The nothrow form turns a failed allocation into a null buffer, which ends in the common
        // error below instead of std::bad_alloc. The trailing parentheses zero the buffer, so a
        // pixmap created without bits starts with all bytes 0.
        ownBuffer_.reset(new (std::nothrow) uint8_t[size]());
        if (ownBuffer_) bitmap_ = gdiplus::Bitmap::FromScan0(width, height, stride, format, ownBuffer_.get());
        if (bitmap_ && bits) {
            // The given rows, in memory order, become the picture's rows (reversed when bottomUp).
            const auto* from = static_cast<const uint8_t*>(bits);
            const size_t rowBytes = RowPixelBytes(width, depth);
            for (int32_t row = 0; row < height; ++row) {
                const int32_t memoryRow = bottomUp ? height - 1 - row : row;
                // The source rows must be padded to 4 bytes, because they are stepped with the
                // same stride. Only the pixel bytes are copied, so the padding in the own buffer
                // stays 0.
                std::memcpy(ownBuffer_.get() + size_t(row) * size_t(stride),
                            from + size_t(memoryRow) * size_t(stride), rowBytes);
            }
        }
    }
    if (!bitmap_) {
        ownBuffer_.reset();
        ThrowKVErr(kErrOutOfMemory);
    }
    SetRowOrderFromLock();
}

void WinGDIPIPixmap::SetFromDIB(const void* header, const void* bits, bool wrap) {
    ReleaseGdiplus();
    RequireUsableHeader(header);
    // With wrap set, the bitmap is made directly from the caller's DIB and ownBuffer_ stays empty.
    // Without bits there is nothing to wrap, so the call falls through to a blank bitmap of the
    // DIB's size.
    if (bits && wrap) {
        bitmap_ = gdiplus::Bitmap::FromGdiDib(header, bits);
        if (!bitmap_) ThrowKVErr(kErrOutOfMemory);
        SetRowOrderFromLock();
        return;
    }
    const int32_t width = DIBWidth(header), height = DIBHeight(header), depth = DIBBitCount(header);
    const int32_t format = GdiPlusFormatForDepth(depth);
    const int32_t stride = PaddedStride(width, depth);
    if (width < 1 || height < 1 || stride == 0 || int64_t(stride) * height > INT32_MAX)
        ThrowKVErr(kErrOutOfMemory);
    ownBuffer_.reset(new (std::nothrow) uint8_t[size_t(stride) * size_t(height)]());
    if (ownBuffer_) bitmap_ = gdiplus::Bitmap::FromScan0(width, height, stride, format, ownBuffer_.get());
    if (!bitmap_) {
        ownBuffer_.reset();
        ThrowKVErr(kErrOutOfMemory);
    }
    if (bits) {
        // The DIB's picture drawn into the new bitmap at its own size; an indexed picture keeps
        // its indexes and colour table.
        std::unique_ptr<gdiplus::Bitmap> picture = gdiplus::Bitmap::FromGdiDib(header, bits);
        if (picture) {
            // GDI+ does not make a Graphics for an indexed bitmap, so drawing would fail here. The
            // colour table and the raw indexes are copied instead, which also avoids matching
            // colours anew.
            if (picture->GetPixelFormat() == format && gdiplus::IsIndexedPixelFormat(format)) {
                std::vector<gdiplus::ARGB> table(size_t(picture->GetPaletteCount()));
                if (!table.empty() && picture->GetPalette(table.data(), int32_t(table.size())) == gdiplus::Ok)
                    bitmap_->SetPalette(table.data(), int32_t(table.size()));
                gdiplus::BitmapData from;
                if (picture->LockBits(nullptr, gdiplus::ImageLockModeRead, format, &from) == gdiplus::Ok) {
                    const size_t rowBytes = RowPixelBytes(width, depth);
                    // The locked rows are addressed through their signed stride, so a bottom-up
                    // picture is read from its top row down and lands in the own buffer top row
                    // first.
                    for (int32_t row = 0; row < height; ++row)
                        std::memcpy(ownBuffer_.get() + size_t(row) * size_t(stride),
                                    static_cast<const uint8_t*>(from.Scan0) +
                                        std::ptrdiff_t(row) * from.Stride,
                                    rowBytes);
                    picture->UnlockBits(&from);
                }
            } else {
                // The picture is drawn at its own size, and nearest neighbour keeps its pixels
                // from being blended. The scope ends before SetRowOrderFromLock locks the bitmap.
                GraphicsScope graphics(*this);
                graphics->SetInterpolationMode(gdiplus::InterpolationModeNearestNeighbor);
                graphics->DrawImage(picture.get(), gdiplus::Rect{0, 0, width, height}, 0, 0, width, height,
                                    gdiplus::UnitPixel);
            }
        }
    }
    SetRowOrderFromLock();
}

void WinGDIPIPixmap::SetFromPackedDIB(const void* dib) {
    // The header is checked before DIBBits, which works out the pixel address from it. SetFromDIB
    // checks again because it is also called directly. The pixels are wrapped, not copied into
    // ownBuffer_.
    WinSpinLock guard(&gImportLock);
    RequireUsableHeader(dib);
    SetFromDIB(dib, DIBBits(dib), true);
}

void WinGDIPIPixmap::CreateForDC(int32_t width, int32_t height, gdi::HDC dc) {
    ReleaseGdiplus();
    std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc);
    if (!graphics) ThrowKVErr(kErrOutOfMemory);
    // A small bitmap made for the graphics tells the pixel format to use.
    std::unique_ptr<gdiplus::Bitmap> probe = gdiplus::Bitmap::ForGraphics(16, 16, *graphics);
    // If the probe cannot be made, the choice of format is left to GDI+. The bitmap allocates its
    // own pixels here, so ownBuffer_ stays empty.
    const int32_t format = probe ? probe->GetPixelFormat() : gdiplus::PixelFormatDontCare;
    probe.reset();
    bitmap_ = gdiplus::Bitmap::Create(width, height, format);
    if (!bitmap_) ThrowKVErr(kErrOutOfMemory);
    SetRowOrderFromLock();
}

void WinGDIPIPixmap::Release() {
    ReleaseGdiplus();
    WinPIPixmap::Release();
}

// ---- Size and format

int32_t WinGDIPIPixmap::GetWidth() const {
    return bitmap_ ? int32_t(bitmap_->GetWidth()) : 0;
}

int32_t WinGDIPIPixmap::GetHeight() const {
    return bitmap_ ? int32_t(bitmap_->GetHeight()) : 0;
}

int32_t WinGDIPIPixmap::GetDepth() const {
    return bitmap_ ? GdiPlusFormatDepth(bitmap_->GetPixelFormat()) : 0;
}

bool WinGDIPIPixmap::IsTopDown() const {
    return rowOrderFlag_;
}

void WinGDIPIPixmap::ToggleRowOrder() {
    // Only the flag changes; no pixel is moved, and GetRowPointer goes on using the stride of the
    // lock.
    rowOrderFlag_ = !rowOrderFlag_;
}

bool WinGDIPIPixmap::IsTopDownRows() const {
    return rowOrderFlag_;
}

uint32_t WinGDIPIPixmap::GetRowBytes() const {
    // Worked out from width and depth as for a DIB, so it can be asked without a lock and is
    // 0-sized input when there is no bitmap; the stride GDI+ reports in a lock is a separate value
    // and may be negative.
    return DIBStride(GetWidth(), GetDepth());
}

uint32_t WinGDIPIPixmap::GetImageSize() const {
    return DIBImageSize(GetWidth(), GetHeight(), GetDepth());
}

uint32_t WinGDIPIPixmap::GetPixelFormat() const {
    return bitmap_ ? GdiPlusFormatCode(bitmap_->GetPixelFormat()) : 0;
}

bool WinGDIPIPixmap::HasAlpha() const {
    return GetDepth() > 31;
}

uint32_t WinGDIPIPixmap::MapRasterOp(int32_t) const {
    // The raster operation asked for is ignored: DrawToDC copies the source whatever code it
    // receives.
    return gdi::kSrcCopy;
}

void WinGDIPIPixmap::Unused16() {}

// ---- Locking and pixel addresses

void WinGDIPIPixmap::Lock() {
    // Locks are not counted. A second Lock does nothing, and the first Unlock ends the lock for
    // everyone, so code that may run inside another's lock should test IsLocked first, as
    // GetPackedDIB does.
    if (!bitmap_ || lockedData_) return;
    auto data = std::make_unique<gdiplus::BitmapData>();
    // The bitmap's own format is asked for, so the caller sees the pixels without conversion. A
    // failure is not reported; it shows only in IsLocked, or when a pixel address is asked for and
    // the call throws.
    if (bitmap_->LockBits(nullptr, gdiplus::ImageLockModeRead | gdiplus::ImageLockModeWrite,
                          bitmap_->GetPixelFormat(), data.get()) == gdiplus::Ok)
        lockedData_ = std::move(data);
}

bool WinGDIPIPixmap::IsLocked() const {
    return lockedData_ != nullptr;
}

void WinGDIPIPixmap::Unlock() {
    if (!lockedData_) return;
    // GDI+ needs the same BitmapData that LockBits filled in, so it is freed only after this call.
    if (bitmap_) bitmap_->UnlockBits(lockedData_.get());
    lockedData_.reset();
}

uint8_t* WinGDIPIPixmap::GetBits() {
    if (!lockedData_) ThrowKVErr(kErrOutOfMemory);
    // This is the address of the picture's first row. With a negative stride the following rows
    // lie at lower addresses, so it is not the start of the memory block.
    return static_cast<uint8_t*>(lockedData_->Scan0);
}

uint8_t* WinGDIPIPixmap::GetRowPointer(uint16_t row) {
    if (!lockedData_) ThrowKVErr(kErrOutOfMemory);
    // A missing lock throws, but a row past the end answers null; LockedRow turns that null into
    // an exception for the pixel accessors.
    if (row >= lockedData_->Height) return nullptr;
    return static_cast<uint8_t*>(lockedData_->Scan0) + std::ptrdiff_t(row) * lockedData_->Stride;
}

uint8_t* WinGDIPIPixmap::GetRowAddress(uint16_t row) {
    return GetRowPointer(row);
}

uint8_t* WinGDIPIPixmap::LockedRow(uint16_t row, uint16_t column) {
    uint8_t* address = GetRowAddress(row);
    // An unlocked pixmap has already thrown in GetRowAddress, so lockedData_ can be read here. The
    // column is only checked; the address returned is the start of the row, and the callers add
    // the offset that suits their depth.
    if (!address || column >= lockedData_->Width) ThrowKVErr(kErrOutOfMemory);
    return address;
}

uint8_t* WinGDIPIPixmap::ChannelPointer(uint16_t row, uint16_t column, int32_t channel) {
    if (!lockedData_) ThrowKVErr(kErrOutOfMemory);
    const int32_t format = lockedData_->Format;
    int32_t bytes = 0;
    // Channels are numbered in memory order: 0 blue, 1 green, 2 red, 3 alpha. Alpha is refused for
    // 24-bit and 32-bit RGB, which have none. Red at column 5 of a 24-bit row lies at byte 5 * 3 +
    // 2 = 17.
    if (format == gdiplus::PixelFormat24bppRGB && channel < 3)
        bytes = 3;
    else if ((format == gdiplus::PixelFormat32bppRGB && channel < 3) ||
             format == gdiplus::PixelFormat32bppARGB)
        bytes = 4;
    else
        ThrowOSErr(kPixmapErrDepth);
    return LockedRow(row, column) + size_t(column) * size_t(bytes) + size_t(channel);
}

uint8_t* WinGDIPIPixmap::GetRedPointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 2);
}

uint8_t* WinGDIPIPixmap::GetGreenPointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 1);
}

uint8_t* WinGDIPIPixmap::GetBluePointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 0);
}

uint8_t* WinGDIPIPixmap::GetAlphaPointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 3);
}

uint8_t WinGDIPIPixmap::GetPixelIndex(uint16_t row, uint16_t column) {
    const int32_t depth = GetDepth();
    if (depth != 1 && depth != 4 && depth != 8) ThrowOSErr(kPixmapErrDepth);
    return PixelIndexInRow(LockedRow(row, column), column, depth);
}

void WinGDIPIPixmap::SetPixelIndex(uint16_t row, uint16_t column, uint8_t index) {
    const int32_t depth = GetDepth();
    if (depth != 1 && depth != 4 && depth != 8) ThrowOSErr(kPixmapErrDepth);
    uint8_t* address = LockedRow(row, column);
    if (depth == 8) {
        address[column] = index;
    } else if (depth == 4) {
        uint8_t& byte = address[column / 2];
        // Two pixels share a byte, the even column in the high half. Column 5 is the low half of
        // byte 2, and the other half is kept. Index bits above the low four are dropped.
        byte = (column & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F)) : uint8_t((byte & 0x0F) | (index << 4));
    } else {
        uint8_t& byte = address[column / 8];
        // The leftmost pixel is the highest bit. Column 10 lies in byte 1 with mask 0x80 >> 2 =
        // 0x20; the other seven bits stay as they are, and only bit 0 of the index counts.
        const uint8_t mask = uint8_t(0x80 >> (column % 8));
        byte = uint8_t((byte & ~mask) | ((index & 1) ? mask : 0));
    }
}

// ---- Pixels and colour tables through GDI+

void WinGDIPIPixmap::GetPixelRGB(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue) {
    red = green = blue = 0;
    if (!bitmap_) return;
    gdiplus::ARGB colour = 0xFF000000u;
    // GDI+ takes x before y, hence column before row. A position outside the bitmap yields black
    // instead of an error, so callers cannot tell it from a black pixel.
    if (bitmap_->GetPixel(column, row, &colour) != gdiplus::Ok) colour = 0xFF000000u;
    red = gdiplus::RedOf(colour);
    green = gdiplus::GreenOf(colour);
    blue = gdiplus::BlueOf(colour);
}

void WinGDIPIPixmap::SetPixelRGB(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue) {
    if (!bitmap_) return;
    bitmap_->SetPixel(column, row, gdiplus::MakeARGB(255, red, green, blue));
}

uint32_t WinGDIPIPixmap::GetPaletteSize() const {
    if (!bitmap_ || GetDepth() > 8) return 0;
    return uint32_t(bitmap_->GetPaletteCount());
}

bool WinGDIPIPixmap::GetPaletteEntry(uint32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (!bitmap_ || GetDepth() >= 9) return false;
    std::vector<gdiplus::ARGB> table(size_t(bitmap_->GetPaletteCount()));
    // The index test also covers an empty table, so GetPalette is not called with no room. On
    // false the three outputs keep what the caller put in them.
    if (index >= table.size() || bitmap_->GetPalette(table.data(), int32_t(table.size())) != gdiplus::Ok)
        return false;
    red = gdiplus::RedOf(table[index]);
    green = gdiplus::GreenOf(table[index]);
    blue = gdiplus::BlueOf(table[index]);
    return true;
}

bool WinGDIPIPixmap::SetPaletteEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    if (!bitmap_ || GetDepth() >= 9) return false;
    std::vector<gdiplus::ARGB> table(size_t(bitmap_->GetPaletteCount()));
    if (index >= table.size() || bitmap_->GetPalette(table.data(), int32_t(table.size())) != gdiplus::Ok)
        return false;
    // GDI+ replaces the table as a whole, so it is read, changed in one place and set again. The
    // entry is made opaque whatever its alpha was before.
    table[index] = gdiplus::MakeARGB(255, red, green, blue);
    bitmap_->SetPalette(table.data(), int32_t(table.size()));
    return true;
}

uint8_t WinGDIPIPixmap::FindNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) {
    if (!bitmap_ || GetDepth() > 8) return 0;
    const uint32_t size = GetPaletteSize();
    // The distance is the sum of the three channel differences, at most 3 * 255 = 765, so the
    // first readable entry beats this start value. An empty table answers index 0.
    int32_t best = 32767;
    uint8_t bestIndex = 0;
    for (uint32_t i = 0; i < size; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        if (!GetPaletteEntry(i, r, g, b)) continue;
        if (r == red && g == green && b == blue) return uint8_t(i);
        const int32_t distance =
            std::abs(int32_t(r) - red) + std::abs(int32_t(g) - green) + std::abs(int32_t(b) - blue);
        // The strict comparison keeps the lowest index on a tie: for (100, 100, 100), entries (90,
        // 100, 100) and (100, 110, 100) both differ by 10, and the first one stays.
        if (distance < best) {
            best = distance;
            bestIndex = uint8_t(i);
        }
    }
    return bestIndex;
}

// ---- Graphics, dc and quality

gdiplus::Graphics* WinGDIPIPixmap::AcquireGraphics() {
    // Both failures throw before the count goes up, so a caller that got an exception must not
    // call ReleaseGraphics. Nested calls share one graphics object and with it settings such as
    // the interpolation mode.
    if (!bitmap_) ThrowKVErr(kErrOutOfMemory);
    if (!graphics_) {
        graphics_ = gdiplus::Graphics::FromImage(bitmap_.get());
        if (!graphics_) ThrowKVErr(kErrOutOfMemory);
    }
    ++graphicsCount_;
    return graphics_.get();
}

void WinGDIPIPixmap::ReleaseGraphics() {
    if (graphicsCount_ > 0) --graphicsCount_;
    // The last release returns a dc that is still out before the graphics it came from is
    // destroyed. After that, a dc got from GetDC is no longer valid. A surplus release leaves the
    // count at 0.
    if (graphicsCount_ == 0 && graphics_) {
        if (dc_) graphics_->ReleaseHDC(dc_);
        dc_ = nullptr;
        graphics_.reset();
    }
}

gdiplus::Bitmap* WinGDIPIPixmap::GetBitmap() {
    return bitmap_.get();
}

gdiplus::BitmapData* WinGDIPIPixmap::GetLockedData() {
    return lockedData_.get();
}

int32_t WinGDIPIPixmap::GetQuality() {
    return quality_;
}

void WinGDIPIPixmap::SetInterpolation(int32_t quality) {
    // Acts only on graphics that are currently held and does not store the value in quality_;
    // graphics acquired afresh later start without it.
    if (graphics_)
        graphics_->SetInterpolationMode(gdiplus::InterpolationMode(InterpolationForQuality(quality)));
}

gdi::HDC WinGDIPIPixmap::GetDC() {
    if (dc_) return dc_;
    // A dc comes from the shared graphics, so the caller must hold AcquireGraphics first;
    // otherwise the answer is null. Repeated calls return the same dc, and one ReleaseDC gives it
    // back.
    if (!graphics_) return nullptr;
    gdi::HDC dc = nullptr;
    if (graphics_->GetHDC(&dc) == gdiplus::Ok) dc_ = dc;
    return dc_;
}

void WinGDIPIPixmap::ReleaseDC() {
    if (dc_ && graphics_) graphics_->ReleaseHDC(dc_);
    dc_ = nullptr;
}

// ---- Drawing

void WinGDIPIPixmap::Draw(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect, int32_t) {
    if (auto* gdiPlusSource = dynamic_cast<WinGDIPIPixmap*>(source)) {
        // The graphics has to be acquired before SetInterpolation, which does nothing without it.
        GraphicsScope graphics(*this);
        SetInterpolation(quality_);
        graphics->DrawImage(
            gdiPlusSource->GetBitmap(), gdiplus::Rect{target.left, target.top, target.width, target.height},
            sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height, gdiplus::UnitPixel);
        return;
    }
    auto* dibSource = dynamic_cast<WinPIPixmap*>(source);
    if (!dibSource) ThrowKVErr(kErrOutOfMemory);
    const uint8_t* header = dibSource->GetHeader();
    if (dc_) {
        GraphicsScope graphics(*this);
        gdi::HDC dc = nullptr;
        // GDI+ refuses a second dc while one is out, so when GetHDC fails the dc already held is
        // used. `taken` makes sure that only a dc obtained here is released here.
        const bool taken = graphics->GetHDC(&dc) == gdiplus::Ok;
        if (!taken) dc = dc_;
        // The error is cleared first so that one left by an earlier call is not taken for a
        // failure of this blit, and it is read before ReleaseHDC can change it. Zero lines without
        // an error code is not treated as a failure.
        win32::SetLastError(0);
        const int32_t lines =
            header ? gdi::StretchDIBits(dc, target.left, target.top, target.width, target.height,
                                        sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height,
                                        dibSource->GetBits(), header, gdi::kDibRgbColors, gdi::kSrcCopy)
                   : 0;
        const uint32_t error = win32::GetLastError();
        if (taken) graphics->ReleaseHDC(dc);
        if (header && lines == 0 && error != 0) ThrowOSErr(int32_t(error));
        return;
    }
    GraphicsScope graphics(*this);
    if (!header) return;
    // Drawn from a view over the source's own pixels, which the draw only reads (the source is a DIB
    // pixmap, never this one: GDI+ pixmaps are drawn above).
    std::unique_ptr<gdiplus::Bitmap> picture = BitmapOverDIB(header, dibSource->GetBits());
    if (!picture) return;
    graphics->DrawImage(picture.get(), gdiplus::Rect{target.left, target.top, target.width, target.height},
                        sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height,
                        gdiplus::UnitPixel);
}

void WinGDIPIPixmap::DrawWithQuality(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect,
                                     int32_t code, int32_t quality) {
    // The old quality is saved before the new one is set, and the destructor puts it back even
    // when Draw throws. Draw uses the value only for GDI+ sources.
    struct Restore {
        int32_t& member;
        int32_t saved;
        ~Restore() { member = saved; }
    } restore{quality_, quality_};
    quality_ = quality;
    Draw(source, target, sourceRect, code);
}

void WinGDIPIPixmap::DrawToDC(gdi::HDC dc, const gdi::Rect& target, const gdi::Rect& source, int32_t code) {
    const int32_t targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
    const int32_t sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
    // While a dc is out, the graphics of this bitmap is busy for GDI+ drawing, so the copy goes
    // through GDI. Without one, the bitmap is drawn by a graphics made for the target dc.
    if (dc_) {
        GraphicsScope graphics(*this);
        gdi::HDC from = nullptr;
        const bool taken = graphics->GetHDC(&from) == gdiplus::Ok;
        if (!taken) from = dc_;
        // Equal sizes need no scaling and take the plain copy. The stretch mode is set for the
        // other case only; it drops surplus rows and columns instead of merging their bits.
        if (targetWidth == sourceWidth && targetHeight == sourceHeight) {
            gdi::BitBlt(dc, target.left, target.top, targetWidth, targetHeight, from, source.left, source.top,
                        MapRasterOp(code));
        } else {
            gdi::SetStretchBltMode(dc, gdi::kColorOnColor);
            gdi::StretchBlt(dc, target.left, target.top, targetWidth, targetHeight, from, source.left,
                            source.top, sourceWidth, sourceHeight, MapRasterOp(code));
        }
        if (taken) graphics->ReleaseHDC(from);
        return;
    }
    if (!bitmap_) return;
    std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc);
    if (!graphics) return;
    graphics->DrawImage(bitmap_.get(), gdiplus::Rect{target.left, target.top, targetWidth, targetHeight},
                        source.left, source.top, sourceWidth, sourceHeight, gdiplus::UnitPixel);
}

// ---- Exchange

bool WinGDIPIPixmap::SaveBMP(const char* path) {
    // Saving is serialised across all GDI+ pixmaps in the process; the base class does the work
    // while the lock is held.
    WinSpinLock guard(&gSaveLock);
    return WinPIPixmap::SaveBMP(path);
}

bool WinGDIPIPixmap::CopyFrom(PIPixmap* source) {
    if (!source) return false;
    if (auto* gdiPlusSource = dynamic_cast<WinGDIPIPixmap*>(source)) {
        gdiplus::Bitmap* from = gdiPlusSource->GetBitmap();
        // Copying a pixmap onto itself has to stop here, because the release below would destroy
        // the bitmap about to be cloned. An empty source is not an error: it empties this pixmap
        // and answers true.
        if (from == bitmap_.get() && from) return true;
        ReleaseGdiplus();
        if (!from) return true;
        bitmap_ = from->Clone(gdiplus::Rect{0, 0, int32_t(from->GetWidth()), int32_t(from->GetHeight())},
                              gdiplus::PixelFormatDontCare);
        if (!bitmap_) ThrowKVErr(kErrOutOfMemory);
        SetRowOrderFromLock();
        return true;
    }
    // The source stays locked until the function returns, so its bits are valid while Allocate
    // copies them. They are not wrapped, so the source may go away afterwards.
    PixLock lock(source);
    // A DIB pixmap's rows run bottom-up in memory unless its header says top-down.
    Allocate(source->GetWidth(), source->GetHeight(), source->GetDepth(), source->GetBits(), false,
             !source->IsTopDown());
    return true;
}

uint32_t WinGDIPIPixmap::GetPackedDIB(void* buffer) {
    if (!bitmap_) return 0;
    const int32_t width = GetWidth(), height = GetHeight(), depth = GetDepth();
    gdi::BitmapInfoHeader header;
    InitBitmapInfoHeader(&header, width, height, depth);
    const uint32_t tableBytes = DIBPaletteBytes(&header);
    const uint32_t stride = DIBStride(width, header.bitCount);
    // Summed in 64 bits so that an oversized picture is detected and does not wrap to a small
    // size. For 10 x 3 pixels of 24 bits without a colour table this is 40 + 3 * 32 = 136 bytes.
    const uint64_t size = uint64_t(sizeof header) + tableBytes + uint64_t(stride) * uint32_t(height);
    if (size > UINT32_MAX) ThrowKVErr(kErrOutOfMemory);
    // Meant to be called twice: first with null to learn the size, then with a buffer of at least
    // that many bytes. The buffer's length is not passed, so it cannot be checked here.
    if (!buffer) return uint32_t(size);

    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, &header, sizeof header);
    // The colour table of an indexed bitmap (entries beyond its table stay black).
    std::memset(out + sizeof header, 0, tableBytes);
    const uint32_t entries = tableBytes / 4;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t red = 0, green = 0, blue = 0;
        if (!GetPaletteEntry(i, red, green, blue)) break;
        uint8_t* entry = out + sizeof header + 4 * size_t(i);
        // Colour table entries are stored as blue, green, red and a reserved byte, which keeps the
        // 0 written by the memset above.
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
    }
    uint8_t* pixels = out + sizeof header + tableBytes;
    // A lock the caller already holds is used and left in place; only one taken here is ended
    // here.
    const bool lockedHere = !IsLocked();
    if (lockedHere) Lock();
    if (!lockedData_) ThrowKVErr(kErrOutOfMemory);
    const size_t rowBytes = std::min<size_t>(RowPixelBytes(width, depth), stride);
    for (int32_t i = 0; i < height; ++i) {
        uint8_t* to = pixels + size_t(i) * stride;
        // The DIB is written bottom-up, so the first row in memory is the picture's last: with
        // height 3 the rows go out as 2, 1, 0. The signed stride in GetRowPointer makes this hold
        // for either memory order of the bitmap.
        std::memcpy(to, GetRowPointer(uint16_t(height - 1 - i)), rowBytes);
        // The padding is cleared so that the same picture gives the same bytes, and nothing left
        // in the caller's buffer ends up in the DIB.
        std::memset(to + rowBytes, 0, stride - rowBytes);
    }
    if (lockedHere) Unlock();
    return uint32_t(size);
}

// ---- Cached bitmaps

WinFastCachePixmap::WinFastCachePixmap(WinGDIPIPixmap* source, const PixelRect& area,
                                       WinGDIPIPixmap* target) {
    // Missing arguments or a failed clone raise no error; the object is simply left without a
    // cached bitmap.
    if (!source || !target || !source->GetBitmap()) return;
    std::unique_ptr<gdiplus::Bitmap> clone = source->GetBitmap()->Clone(
        gdiplus::Rect{area.left, area.top, area.width, area.height}, gdiplus::PixelFormatDontCare);
    if (!clone) return;
    GraphicsScope graphics(*target);
    // A cached bitmap is prepared for the pixel layout of the graphics it is made with, so it is
    // meant for drawing into this target or one like it. It does not need the clone afterwards,
    // which is freed on return.
    cached_ = gdiplus::CachedBitmap::Create(clone.get(), graphics.Get());
}

WinFastCachePixmap::WinFastCachePixmap(gdiplus::Bitmap* bitmap, WinGDIPIPixmap* target) {
    if (!bitmap || !target) return;
    GraphicsScope graphics(*target);
    cached_ = gdiplus::CachedBitmap::Create(bitmap, graphics.Get());
}

WinFastCachePixmap::~WinFastCachePixmap() = default;

void WinFastCachePixmap::Draw(PIPixmap* target, int32_t x, int32_t y) {
    auto* pixmap = dynamic_cast<WinGDIPIPixmap*>(target);
    if (!pixmap) ThrowKVErr(kErrOutOfMemory);
    Status status;
    {
        // The inner block gives the graphics back before the status is examined. There is no
        // scaling: the picture lands at (x, y) in its cached size.
        GraphicsScope graphics(*pixmap);
        status = graphics->DrawCachedBitmap(cached_.get(), x, y);
    }
    // The GDI+ status itself becomes the error number, unlike the fixed code thrown above for a
    // target of the wrong type.
    if (status != gdiplus::Ok) ThrowKVErr(status);
}
