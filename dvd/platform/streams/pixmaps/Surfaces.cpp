// Surfaces: the memory of a surface, its row order, the format tables and the GDI and GDI+ views.
#include "dvd/platform/streams/pixmaps/Surfaces.h"

#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/dshow/MediaType.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/GdiPlusTypes.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/quicktime/Movies.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// One row of the format table: the word, its pixel-format code, its GDI+ format (0: none) and its
// media subtype (null: none).
struct FormatRow {
    SurfaceFormat format;
    // Small numbers are plain depths, the rest four-character codes. Bgrx32 has 0 here, so a 0
    // from SurfaceFormatFourCC can mean either "no code" or "unknown format".
    uint32_t fourCC;
    int32_t gdiplus;
    const dshow::Guid* subtype;
};

// The one source for lookups in both directions. The reverse lookups take the first row that
// matches, so a new row repeating an earlier GDI+ format or subtype would never be found by them.
constexpr FormatRow kFormats[] = {
    // word, pixel-format code, GDI+ format, media subtype
    {SurfaceFormat::Indexed1, 1, gdiplus::PixelFormat1bppIndexed, &dshow::kSubtypeRGB1},
    {SurfaceFormat::Indexed2, 2, 0, nullptr},
    {SurfaceFormat::Indexed4, 4, gdiplus::PixelFormat4bppIndexed, &dshow::kSubtypeRGB4},
    {SurfaceFormat::Indexed8, 8, gdiplus::PixelFormat8bppIndexed, &dshow::kSubtypeRGB8},
    {SurfaceFormat::Rgb16, 16, 0, nullptr},
    {SurfaceFormat::Rgb555, FourCharCode("L555"), gdiplus::PixelFormat16bppRGB555, &dshow::kSubtypeRGB555},
    {SurfaceFormat::Argb1555, FourCharCode("5551"), gdiplus::PixelFormat16bppARGB1555, nullptr},
    {SurfaceFormat::Rgb16B565, FourCharCode("B565"), 0, nullptr},
    {SurfaceFormat::Rgb565, FourCharCode("L565"), gdiplus::PixelFormat16bppRGB565, &dshow::kSubtypeRGB565},
    {SurfaceFormat::Rgb24, 24, 0, nullptr},
    {SurfaceFormat::Bgr24, FourCharCode("24BG"), gdiplus::PixelFormat24bppRGB, &dshow::kSubtypeRGB24},
    {SurfaceFormat::Rgb32, 32, 0, nullptr},
    {SurfaceFormat::Bgra32, FourCharCode("BGRA"), gdiplus::PixelFormat32bppARGB, &dshow::kSubtypeARGB32},
    {SurfaceFormat::Bgrx32, 0, gdiplus::PixelFormat32bppRGB, &dshow::kSubtypeRGB32},
    {SurfaceFormat::Abgr32, FourCharCode("ABGR"), 0, nullptr},
    {SurfaceFormat::Rgba32, FourCharCode("RGBA"), 0, nullptr},
    {SurfaceFormat::Yuyv, FourCharCode("yuvs"), 0, &dshow::kSubtypeYUY2},
    {SurfaceFormat::YuvUnsigned, FourCharCode("yuvu"), 0, nullptr},
    {SurfaceFormat::Uyvy, FourCharCode("UYVY"), 0, &dshow::kSubtypeUYVY},
};

const FormatRow* FindFormat(SurfaceFormat format) noexcept {
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

const TesmarMessage& UnimplementedMessage() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid while the message is being thrown and handled.
    static const TesmarMessage record(-55001, kDomainTesmar, "Unimplemented Functionality in TesmarSurfaces");
    return record;
}

// Rounds a stride away from zero to a multiple of 4 (in 64 bits: the caller checks the range).
int64_t RoundStride(int64_t stride) noexcept {
    // Adding 3 and clearing the low two bits rounds up: 9 gives 12, and 12 stays 12.
    if (stride >= 0) return (stride + 3) & ~int64_t{3};
    // The magnitude is rounded and the sign put back. Masking the negative number directly would
    // turn -9 into -8, a step shorter than the row; this way it becomes -12.
    return -((-stride + 3) & ~int64_t{3});
}

} // namespace

uint32_t SurfaceFormatFourCC(SurfaceFormat format) noexcept {
    const FormatRow* row = FindFormat(format);
    return row ? row->fourCC : 0;
}

int32_t SurfaceFormatToGdiplus(SurfaceFormat format) noexcept {
    const FormatRow* row = FindFormat(format);
    return row ? row->gdiplus : 0;
}

SurfaceFormat SurfaceFormatFromGdiplus(int32_t gdiplusFormat) noexcept {
    // Several rows hold 0 for "no GDI+ format". Without this test a 0 would match the first of
    // them, Indexed2.
    if (gdiplusFormat == 0) return SurfaceFormat::None;
    for (const FormatRow& row : kFormats) {
        if (row.gdiplus == gdiplusFormat) return row.format;
    }
    return SurfaceFormat::None;
}

SurfaceFormat SurfaceFormatFromMediaType(const void* mediaType) noexcept {
    if (!mediaType) return SurfaceFormat::None;
    dshow::Guid subtype;
    // In a DirectShow media type the 16-byte major type comes first and the subtype follows at
    // offset 16, so at least 32 bytes must be readable. Copying the bytes out avoids any demand on
    // the pointer's alignment.
    std::memcpy(&subtype, static_cast<const uint8_t*>(mediaType) + 16, sizeof(subtype));
    for (const FormatRow& row : kFormats) {
        // Rows without a subtype hold null and must be passed over before the comparison
        // dereferences the pointer.
        if (row.subtype && *row.subtype == subtype) return row.format;
    }
    return SurfaceFormat::None;
}

// Picks the usual Windows layout for a bare depth, which is not the reverse of the code column:
// the table gives code 24 to Rgb24, but a depth of 24 yields Bgr24 here. Depths outside the list,
// 15 among them, give None.
SurfaceFormat SurfaceFormatFromDepth(int32_t bits) noexcept {
    switch (bits) {
    case 1:
        return SurfaceFormat::Indexed1;
    case 2:
        return SurfaceFormat::Indexed2;
    case 4:
        return SurfaceFormat::Indexed4;
    case 8:
        return SurfaceFormat::Indexed8;
    case 16:
        return SurfaceFormat::Rgb565;
    case 24:
        return SurfaceFormat::Bgr24;
    case 32:
        return SurfaceFormat::Bgra32;
    default:
        return SurfaceFormat::None;
    }
}

namespace TesmarSurface {

uint8_t* AllocateSurfaceBlock(uint32_t size) {
    // The nothrow form lets a failed allocation surface as the KV error instead of std::bad_alloc.
    // A size of 0 still gets one byte, and the contents are left uninitialized.
    uint8_t* block = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (!block) ThrowKVErr(kErrOutOfMemory);
    return block;
}

void FreeSurfaceBlock(uint8_t* block) noexcept {
    // The array form must match the new[] in AllocateSurfaceBlock, so a block given to a surface
    // for adoption has to come from there or from an equal new[]. Null is accepted.
    delete[] block;
}

namespace {

// Owns a block handed over for adoption until the surface takes it.
struct AdoptedBlock {
    uint8_t* block = nullptr;
    // Frees the block on every way out of Create, including a throw, unless Take has moved it to
    // the surface first.
    ~AdoptedBlock() { FreeSurfaceBlock(block); }
    uint8_t* Take() noexcept {
        uint8_t* taken = block;
        block = nullptr;
        return taken;
    }
};

} // namespace

BaseSurface::BaseSurface() noexcept = default;

BaseSurface::BaseSurface(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride,
                         int32_t mode) {
    // The qualified call states what happens anyway: while the base is being constructed, no
    // override of a derived class can run.
    BaseSurface::CreateFromDepth(width, height, bits, data, stride, mode);
}

BaseSurface::BaseSurface(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride,
                         int32_t mode) {
    BaseSurface::Create(width, height, format, data, stride, mode);
}

BaseSurface::~BaseSurface() {
    // For a WinSurface this is the second release, after the derived destructor has done its own;
    // by then storage_ is null and nothing is freed twice.
    BaseSurface::FreeStorage();
}

// Replaces whatever the surface held. The arguments are checked and normalized first, the fields
// are set next, and the memory is attached last according to the mode. data is the lowest address
// of the pixels, also when the rows run upward.
void BaseSurface::Create(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride,
                         int32_t mode) {
    AdoptedBlock adopted;
    // Ownership passes before anything can fail, so the caller must not free an adopted block even
    // when this call throws.
    if (mode == kSurfaceAdopt) adopted.block = static_cast<uint8_t*>(data);
    FreeStorage();

    // The smallest int32_t has no positive counterpart, so the negation below would overflow.
    if (width < 0 || height == std::numeric_limits<int32_t>::min()) ThrowKVErr(kErrOutOfMemory);
    if (height < 0) {
        // The stored height is never negative; the sign moves to a positive stride. A stride that
        // is 0 or already negative stays as given.
        height = -height;
        if (stride > 0) stride = -stride;
    }
    const int32_t bits = SurfaceFormatBits(format);
    const int64_t rowBytes = int64_t{bits / 8} * width; // unpadded
    // A stride of 0 asks for the tightest padded row: 3 pixels of 24 bits take 9 bytes and are
    // stored in 12.
    const int64_t stored = RoundStride(stride != 0 ? int64_t{stride} : rowBytes);
    const int64_t size = int64_t{height} * (stored < 0 ? -stored : stored);
    // A given stride shorter than a row would make the rows overlap (and copies read past the data).
    const bool rowsOverlap = stride != 0 && (stride < 0 ? -int64_t{stride} : int64_t{stride}) < rowBytes;
    // The size is compared as a 64-bit number, so 40000 by 40000 at 32 bits, 6.4 billion bytes, is
    // refused instead of wrapping to a small block. A stride of 8 for a 9-byte row is refused as
    // overlapping.
    if (rowsOverlap || stored > std::numeric_limits<int32_t>::max() ||
        stored < std::numeric_limits<int32_t>::min() || size > std::numeric_limits<uint32_t>::max()) {
        ThrowKVErr(kErrOutOfMemory);
    }

    format_ = format;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bits;
    stride_ = static_cast<int32_t>(stored);
    // An empty surface keeps its format and dimensions but has no memory. A block offered for
    // adoption is freed on this return.
    if (size == 0) return;

    const bool stridesAgree = stride_ == stride;
    // A block whose rows are not laid out as stored cannot be taken over, so it is copied. It
    // stays in adopted, which frees it once the copy is done. A stride argument of 0 always lands
    // here, because the stored stride is not 0 at this point.
    if (mode == kSurfaceAdopt && !stridesAgree) mode = kSurfaceCopy;
    uint8_t* memory = nullptr;
    switch (mode) {
    case kSurfaceNew:
        memory = storage_ = AllocateSurfaceBlock(static_cast<uint32_t>(size));
        break;
    case kSurfaceCopy: {
        memory = storage_ = AllocateSurfaceBlock(static_cast<uint32_t>(size));
        // Without source data this mode acts like kSurfaceNew and leaves the pixels uninitialized.
        if (!data) break;
        const uint8_t* source = static_cast<const uint8_t*>(data);
        if (stridesAgree) {
            std::memcpy(storage_, source, static_cast<size_t>(size));
            break;
        }
        const int64_t targetStep = stored < 0 ? -stored : stored;
        // A stride argument of 0 means the data rows are packed without padding.
        const int64_t sourceStep = stride != 0 ? (stride < 0 ? -int64_t{stride} : int64_t{stride}) : rowBytes;
        const size_t copy = static_cast<size_t>(rowBytes < targetStep ? rowBytes : targetStep);
        // Rows are counted in memory order, not image order, which is why both steps are
        // magnitudes. With 9-byte rows stored in 12, row 2 goes from source offset 18 to target
        // offset 24; the three padding bytes of each row are not written.
        for (int64_t row = 0; row < height; ++row) {
            std::memcpy(storage_ + row * targetStep, source + row * sourceStep, copy);
        }
        break;
    }
    case kSurfaceAdopt:
        memory = storage_ = adopted.Take();
        break;
    case kSurfaceWrap:
        // Wrapped memory is used in place, so its stride must already be the rounded one; a stride
        // of 0 is refused too. storage_ stays null, which keeps FreeStorage from freeing the
        // caller's memory.
        if (!stridesAgree) ThrowTesmarMessage(UnimplementedMessage());
        memory = static_cast<uint8_t*>(data);
        break;
    default:
        return;
    }
    // row0_ is the top image row, which lies last in memory when the stride is negative. With
    // height 3 and stride -8 the size is 24, and row 0 starts at 24 - 8 = 16.
    row0_ = stride_ >= 0 ? memory : memory + size + stride_;
}

void BaseSurface::CreateFromDepth(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride,
                                  int32_t mode) {
    // A depth without a format arrives in Create as SurfaceFormat::None.
    Create(width, height, SurfaceFormatFromDepth(bits), data, stride, mode);
}

int32_t BaseSurface::GetWidth() const {
    return width_;
}
int32_t BaseSurface::GetHeight() const {
    return height_;
}
int32_t BaseSurface::GetBitsPerPixel() const {
    return bitsPerPixel_;
}
int32_t BaseSurface::GetStride() const {
    return stride_;
}
SurfaceFormat BaseSurface::GetFormat() const {
    return format_;
}
bool BaseSurface::IsTopDown() const {
    return stride_ >= 0;
}

int32_t BaseSurface::SetTopDown(bool topDown) {
    if (topDown != (stride_ >= 0)) {
        // No pixels move; the same memory is read in the opposite order, so the picture turns
        // upside down. With height 3 and stride 8, row0_ advances by 16 and the stride becomes -8.
        // The pointer has to move before the stride changes sign.
        if (row0_ && height_ > 0) row0_ += static_cast<ptrdiff_t>(stride_) * (height_ - 1);
        stride_ = -stride_;
    }
    return stride_;
}

void BaseSurface::Lock() {
    ++lockCount_;
}

int32_t BaseSurface::Unlock() {
    // Surplus calls stop at 0, so they cannot cancel a later Lock.
    if (lockCount_ > 0) --lockCount_;
    return lockCount_;
}

bool BaseSurface::IsLocked() const {
    return lockCount_ > 0;
}

uint8_t* BaseSurface::GetRowPointer(int32_t row) {
    // row must lie between 0 and height - 1. The widening before the product keeps large surfaces
    // from overflowing 32 bits, and a negative stride steps backward from the top row.
    return row0_ ? row0_ + static_cast<ptrdiff_t>(row) * stride_ : nullptr;
}

const uint8_t* BaseSurface::GetRowPointer(int32_t row) const {
    return const_cast<BaseSurface*>(this)->GetRowPointer(row);
}

uint8_t* BaseSurface::GetBufferStart() {
    if (!row0_ || stride_ >= 0 || height_ == 0) return row0_;
    // With rows running upward, the last image row has the lowest address: height 3 and stride -8
    // put row 0 at offset 16, and 16 - 8 * 2 gives 0.
    return row0_ + static_cast<ptrdiff_t>(stride_) * (height_ - 1);
}

const uint8_t* BaseSurface::GetBufferStart() const {
    return const_cast<BaseSurface*>(this)->GetBufferStart();
}

void BaseSurface::GetScale(float* scaleX, float* scaleY) const {
    *scaleX = static_cast<float>(scaleX_);
    *scaleY = static_cast<float>(scaleY_);
}

void BaseSurface::SetScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void BaseSurface::FreeStorage() {
    // storage_ is set only for memory the surface owns, so wrapped memory is merely forgotten. The
    // scale and the lock count are left alone.
    FreeSurfaceBlock(storage_);
    storage_ = nullptr;
    row0_ = nullptr;
    format_ = SurfaceFormat::None;
    width_ = height_ = stride_ = bitsPerPixel_ = 0;
}

uint32_t BaseSurface::GetBufferSize() const {
    const int64_t step = stride_ < 0 ? -int64_t{stride_} : int64_t{stride_};
    // The cast loses nothing, because Create refuses sizes beyond 32 bits before it sets these
    // fields.
    return static_cast<uint32_t>(step * height_);
}

namespace {

// A memory dc standing for the screen dc of a pixel read; deleted at the end of the scope.
class ScreenDc {
public:
    // A null argument makes the memory dc compatible with the screen.
    ScreenDc() : dc_(gdi::CreateCompatibleDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) gdi::DeleteDC(dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    gdi::HDC Get() const { return dc_; }

private:
    gdi::HDC dc_;
};

// A bitmap information block: the header with room for masks and a whole colour table behind it.
struct BitmapInfo {
    gdi::BitmapInfoHeader header;
    // GDI writes the colours behind the header when it reads a bitmap. An 8-bit bitmap needs 256
    // entries of 4 bytes, 1024 in all; the further 12 bytes hold three 4-byte masks.
    uint8_t table[256 * 4 + 12] = {};
};

} // namespace

WinSurface::WinSurface() noexcept = default;

WinSurface::WinSurface(int32_t width, int32_t height, int32_t bits, void* data, int32_t stride,
                       int32_t mode) {
    CreateFromDepth(width, height, bits, data, stride, mode);
}

WinSurface::WinSurface(int32_t width, int32_t height, SurfaceFormat format, void* data, int32_t stride,
                       int32_t mode) {
    Create(width, height, format, data, stride, mode);
}

WinSurface::WinSurface(const gdi::BitmapInfoHeader& header, void* data, int32_t mode) {
    CreateFromDepth(header.width, header.height, header.bitCount, data, header.width * (header.bitCount / 8),
                    mode);
}

WinSurface::WinSurface(gdiplus::Bitmap* bitmap, int32_t mode) {
    LoadFromBitmap(bitmap, mode);
}

WinSurface::~WinSurface() {
    WinSurface::FreeStorage();
}

void WinSurface::FreeStorage() {
    // The views go before the memory they look into, and the graphics object before the bitmap it
    // draws on. Pointers handed out earlier are invalid after this, and the counts restart at 0
    // whatever callers still hold.
    qt::DisposeGWorld(gworld_);
    gworld_ = nullptr;
    graphics_.reset();
    bitmap_.reset();
    graphicsCount_ = 0;
    bitmapCount_ = 0;
    ReleaseDC();
    BaseSurface::FreeStorage();
}

gdiplus::Graphics* WinSurface::AcquireGraphics() {
    ++graphicsCount_;
    if (!graphics_) {
        gdiplus::Bitmap* bitmap = AcquireBitmap();
        if (!bitmap) return nullptr;
        graphics_ = gdiplus::Graphics::FromImage(bitmap);
        // Gives back the bitmap count taken just above, since no graphics object exists to hold
        // it.
        if (!graphics_) ReleaseBitmap();
    }
    return graphics_.get();
}

int32_t WinSurface::ReleaseGraphics() {
    if (graphicsCount_ > 0) --graphicsCount_;
    // The graphics object holds a single bitmap count however often it is acquired. After two
    // acquisitions graphicsCount_ is 2 but it accounts for one bitmap count; the second release
    // destroys the graphics object first and then gives that count back.
    if (graphicsCount_ == 0 && graphics_) {
        graphics_.reset();
        ReleaseBitmap();
    }
    return graphicsCount_;
}

gdiplus::Bitmap* WinSurface::AcquireBitmap() {
    // The count rises even when null is returned, which is why CreateHBITMAP calls ReleaseBitmap
    // without looking at the result.
    ++bitmapCount_;
    if (!bitmap_) {
        uint8_t* row0 = GetRowPointer(0);
        const int32_t format = SurfaceFormatToGdiplus(GetFormat());
        if (!row0 || format == 0) return nullptr;
        // The GDI+ bitmap works directly on the surface's memory, so drawing into it changes the
        // surface. It takes the address of the top row together with a signed stride, and so
        // serves both row orders.
        bitmap_ = gdiplus::Bitmap::FromScan0(GetWidth(), GetHeight(), GetStride(), format, row0);
    }
    return bitmap_.get();
}

void WinSurface::ReleaseBitmap() {
    if (bitmapCount_ > 0) --bitmapCount_;
    if (bitmapCount_ == 0) bitmap_.reset();
}

void* WinSurface::GetGWorld() {
    if (gworld_ != nullptr) return gworld_;
    const int32_t bits = GetBitsPerPixel();
    // Only whole-byte colour formats of 24 and 32 bits with rows running downward get a GWorld; it
    // is then kept until FreeStorage.
    if ((bits != 24 && bits != 32) || GetStride() <= 0 || GetBufferStart() == nullptr) return nullptr;
    qt::Rect bounds;
    // The sides of a QuickTime rectangle are 16-bit. A surface 40000 pixels wide is clamped to
    // 32767, and the GWorld covers only that part.
    bounds.bottom = static_cast<int16_t>(std::min(GetHeight(), 32767));
    bounds.right = static_cast<int16_t>(std::min(GetWidth(), 32767));
    if (qt::NewGWorldFromPtr(&gworld_, bits == 24 ? qt::k24BGRPixelFormat : qt::k32BGRAPixelFormat, &bounds,
                             GetBufferStart(), GetStride()) != qt::noErr)
        gworld_ = nullptr;
    return gworld_;
}

void WinSurface::GetBitmapInfoHeader(gdi::BitmapInfoHeader* header) const {
    InitBitmapInfoHeader(header, GetWidth(), GetHeight(), GetBitsPerPixel());
    header->sizeImage = static_cast<uint32_t>(int64_t{GetWidth()} * (header->bitCount / 8) * GetHeight());
}

gdi::BitmapObject* WinSurface::CreateHBITMAP() {
    gdiplus::Bitmap* bitmap = AcquireBitmap();
    gdi::HBITMAP made = nullptr;
    // Opaque green is the background GDI+ blends behind transparent pixels. The resulting HBITMAP
    // is a separate copy, which the caller must delete.
    if (bitmap && bitmap->GetHBITMAP(gdiplus::MakeARGB(0xFF, 0x00, 0xFF, 0x00), &made) != gdiplus::Ok)
        made = nullptr;
    ReleaseBitmap();
    return made;
}

void WinSurface::ReadFromHBITMAP(gdi::BitmapObject* bitmap, bool recreate) {
    // Recreating takes size and depth from the bitmap; otherwise the surface keeps its own and
    // only its pixels are overwritten.
    if (recreate) {
        CreateFromHBITMAP(nullptr, bitmap);
        return;
    }
    uint8_t* memory = GetBufferStart();
    if (!memory) return;
    BitmapInfo info;
    GetBitmapInfoHeader(&info.header);
    // The rows the header describes must fit the memory.
    if (DIBImageSize(info.header.width, info.header.height, info.header.bitCount) > GetBufferSize()) return;
    ScreenDc screen;
    gdi::GetDIBits(screen.Get(), bitmap, 0, static_cast<uint32_t>(GetHeight()), memory, &info,
                   gdi::kDibRgbColors);
}

gdi::DcObject* WinSurface::GetDC() {
    // The dc is cached without a count, so repeated calls share it and a single ReleaseDC ends it
    // for all. It draws on a copy of the pixels, which ReleaseDC discards without writing it back
    // to the surface.
    if (dc_) return dc_;
    gdi::HBITMAP copy = CreateHBITMAP();
    if (!copy) return nullptr;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ previous = dc ? gdi::SelectObject(dc, copy) : nullptr;
    // A successful selection returns the dc's former bitmap, so null covers both a missing dc and
    // a failed selection. The members are set only after everything has worked.
    if (!previous) {
        if (dc) gdi::DeleteDC(dc);
        gdi::DeleteObject(copy);
        return nullptr;
    }
    dc_ = dc;
    dcBitmap_ = copy;
    previousObject_ = previous;
    return dc_;
}

void WinSurface::ReleaseDC() {
    if (!dc_) return;
    // The former object goes back in first, because GDI does not delete a bitmap that is still
    // selected into a dc.
    gdi::SelectObject(dc_, previousObject_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(dcBitmap_);
    dc_ = nullptr;
    dcBitmap_ = nullptr;
    previousObject_ = nullptr;
}

void WinSurface::CreateFromHBITMAP(void*, gdi::BitmapObject* bitmap) {
    // Clearing first means that each early return below leaves an empty surface, not the old
    // picture.
    FreeStorage();
    ScreenDc screen;
    BitmapInfo info;
    info.header.size = sizeof(info.header);
    // With no pixel buffer this call only fills in the header, whose size field GDI needs
    // beforehand to know the structure.
    if (!gdi::GetDIBits(screen.Get(), bitmap, 0, 0, nullptr, &info, gdi::kDibRgbColors)) return;
    const int32_t width = info.header.width;
    const int32_t height = info.header.height < 0 ? -info.header.height : info.header.height;
    const int32_t bits = info.header.bitCount;
    const uint32_t rowBytes = DIBStride(width, bits);
    const uint64_t size = uint64_t{rowBytes} * uint64_t(height);
    // The block size must fit 32 bits unsigned and the stride 32 bits signed, the types the
    // allocation and CreateFromDepth take.
    if (size == 0 || size > UINT32_MAX || rowBytes > INT32_MAX) return;
    // The same format, top row first.
    info.header.height = -height;
    info.header.compression = gdi::kBiRgb;
    info.header.sizeImage = 0;
    uint8_t* block = AllocateSurfaceBlock(static_cast<uint32_t>(size));
    if (gdi::GetDIBits(screen.Get(), bitmap, 0, static_cast<uint32_t>(height), block, &info,
                       gdi::kDibRgbColors) == 0) {
        // The block still belongs to this function here; from CreateFromDepth on, the surface
        // frees it, even if that call throws.
        FreeSurfaceBlock(block);
        return;
    }
    CreateFromDepth(width, height, bits, block, static_cast<int32_t>(rowBytes), kSurfaceAdopt);
}

void WinSurface::LoadFromBitmap(gdiplus::Bitmap* bitmap, int32_t mode) {
    FreeStorage();
    if (!bitmap) return;
    gdiplus::BitmapData data;
    // Asking for the bitmap's own pixel format avoids a conversion, and the null rectangle means
    // the whole bitmap. A null bitmap or a failed lock leaves the surface empty.
    if (bitmap->LockBits(nullptr, gdiplus::ImageLockModeRead, bitmap->GetPixelFormat(), &data) != gdiplus::Ok)
        return;
    struct Unlock {
        gdiplus::Bitmap* bitmap;
        gdiplus::BitmapData* data;
        // Runs when the function is left, after Create has read the pixels, and also when Create
        // throws, so the bitmap does not stay locked.
        ~Unlock() { bitmap->UnlockBits(data); }
    } unlock{bitmap, &data};
    // Create takes the lowest address of the memory: for rows running upward that is the last row.
    auto* lowest = static_cast<uint8_t*>(data.Scan0);
    // With a stride of -8 and 3 rows, the lowest address is 16 bytes below Scan0.
    if (data.Stride < 0 && data.Height > 0)
        lowest += static_cast<ptrdiff_t>(data.Stride) * (int32_t(data.Height) - 1);
    // The bitmap's memory is never the surface's to free: adopting it means copying it.
    Create(static_cast<int32_t>(data.Width), static_cast<int32_t>(data.Height),
           SurfaceFormatFromGdiplus(data.Format), lowest, data.Stride,
           mode == kSurfaceAdopt ? kSurfaceCopy : mode);
}

} // namespace TesmarSurface
