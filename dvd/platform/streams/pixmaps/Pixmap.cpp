// Pixmaps: the interface's own operations, the DIB-section pixmap and the scoped pixel lock.
#include "dvd/platform/streams/pixmaps/Pixmap.h"

#include "dvd/platform/streams/pixmaps/BmpFile.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/win32/LastError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Keeps a picture as a GDI DIB section plus a fixed-size store for its header and colour table,
// and builds drawing, pixel, palette and packed-DIB access on the pair. New contents, whether from
// sizes, a header, a packed DIB or another pixmap, end in one reset step that replaces store,
// section and pixel pointer together. Pixel access relies on the stored header for width, depth
// and row length, so header and section must describe the same layout. Work that needs the section
// in a dc reuses the pixmap's open dc or makes one for the call. The base class supplies plain
// defaults for optional operations.
gdi::BitmapInfoHeader LoadHeader(const uint8_t* header) {
    gdi::BitmapInfoHeader h;
    std::memcpy(&h, header, sizeof h);
    return h;
}

void StoreHeader(uint8_t* header, const gdi::BitmapInfoHeader& h) {
    std::memcpy(header, &h, sizeof h);
}

// The array comes zeroed, so stored table entries that nobody fills in read as black.
std::unique_ptr<uint8_t[]> NewHeaderStore() {
    return std::make_unique<uint8_t[]>(kDIBHeaderStoreBytes);
}

// A header store filled from a checked header: the header with its masks and colour table as
// given, or a core header widened to a 40-byte one with 4-byte table entries.
std::unique_ptr<uint8_t[]> StoreFromHeader(const void* header) {
    // Only a pointer arrives, so the caller must provide the whole header and table. The check
    // holds both to the store's size, which bounds the copies below; even a core header with 256
    // colours widens to just 40 + 1,024 bytes.
    if (!IsUsablePackedDIB(header, kDIBLengthUnknown)) ThrowKVErr(kErrOutOfMemory);
    auto store = NewHeaderStore();
    uint32_t size;
    std::memcpy(&size, header, sizeof size);
    if (size == sizeof(gdi::BitmapCoreHeader)) {
        gdi::BitmapCoreHeader core;
        std::memcpy(&core, header, sizeof core);
        gdi::BitmapInfoHeader info;
        info.size = sizeof info;
        info.width = core.width;
        info.height = core.height;
        info.planes = core.planes;
        info.bitCount = core.bitCount;
        StoreHeader(store.get(), info);
        const uint32_t entries = DIBPaletteEntries(header);
        const auto* table = static_cast<const uint8_t*>(header) + sizeof core;
        // Entry 2 moves from byte 6 of the old table to byte 48 of the store, and its fourth byte
        // becomes 0.
        for (uint32_t i = 0; i < entries; ++i) {
            const gdi::RgbQuad entry{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
            std::memcpy(store.get() + sizeof info + 4 * size_t(i), &entry, sizeof entry);
        }
    } else {
        std::memcpy(store.get(), header, DIBHeaderSize(header) + DIBPaletteBytes(header));
    }
    return store;
}

// A memory dc with a section selected for the length of one call; a pixmap's open dc is used
// instead of a new one.
class ScopedDc {
public:
    ScopedDc(gdi::HDC open, gdi::HBITMAP section) {
        // GDI lets a bitmap be selected into only one dc at a time, so an open dc that already
        // holds the section must be shared. It stays unowned and the destructor leaves it alone.
        if (open) {
            dc_ = open;
            return;
        }
        dc_ = gdi::CreateCompatibleDC(nullptr);
        if (!dc_) ThrowKVErr(kErrOutOfMemory);
        owned_ = true;
        previous_ = gdi::SelectObject(dc_, section);
    }
    ~ScopedDc() {
        if (!owned_) return;
        // The section has to leave the dc again, because GDI will not delete a bitmap that is
        // still selected.
        if (previous_) gdi::SelectObject(dc_, previous_);
        gdi::DeleteDC(dc_);
    }
    // A copy would delete the same dc twice.
    ScopedDc(const ScopedDc&) = delete;
    ScopedDc& operator=(const ScopedDc&) = delete;

    gdi::HDC Get() const { return dc_; }

private:
    gdi::HDC dc_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    bool owned_ = false;
};

// Raises the GDI stand-in's last error after a failed call, when there is one.
void ThrowLastGdiError() {
    const uint32_t error = win32::GetLastError();
    // Zero lines drawn with no error set is not a failure, for instance when nothing had to be
    // drawn. Callers clear the last error before the GDI call so that an older one is not raised
    // here.
    if (error != 0) ThrowOSErr(int32_t(error));
}

bool IsIndexedDepth(int32_t depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8;
}

} // namespace

// ---- PIPixmap ----

std::unique_ptr<PIPixmap> PIPixmap::CreateScaledCopy(int32_t, int32_t, int32_t) {
    // Null is also what the DIB-section class returns when memory runs out, so callers must test
    // for it either way.
    return nullptr;
}

void PIPixmap::Create(int32_t, int32_t, int32_t, uint32_t) {}

PIPixmap::~PIPixmap() = default;

// Swaps rows from the outside inwards through a one-row buffer. With height 5, rows 0 and 4 then 1
// and 3 change places, and row 2 stays.
void PIPixmap::FlipVertical() {
    Lock();
    const int32_t height = GetHeight();
    const uint32_t rowBytes = GetRowBytes();
    std::vector<uint8_t> buffer(rowBytes);
    for (int32_t i = 0; i < height / 2; ++i) {
        uint8_t* upper = GetRowPointer(uint16_t(i));
        uint8_t* lower = GetRowPointer(uint16_t(height - 1 - i));
        // Leaves the loop rather than the function, so that the lock is still given back.
        if (!upper || !lower) break;
        std::memcpy(buffer.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, buffer.data(), rowBytes);
    }
    Unlock();
}

// Built on the RGB accessors: a class that overrides neither this nor the setter below reads as
// fully opaque and ignores any alpha written to it.
void PIPixmap::GetPixelRGBA(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue,
                            uint8_t& alpha) {
    GetPixelRGB(row, column, red, green, blue);
    alpha = 255;
}

void PIPixmap::SetPixelRGBA(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue,
                            uint8_t) {
    SetPixelRGB(row, column, red, green, blue);
}

uint32_t PIPixmap::GetPixelFormat() const {
    return 0;
}
uint32_t PIPixmap::GetPaletteSize() const {
    return 0;
}
// The colour outputs are left untouched on false, here and in the DIB-section class, so they may
// be used only after true.
bool PIPixmap::GetPaletteEntry(uint32_t, uint8_t&, uint8_t&, uint8_t&) {
    return false;
}
bool PIPixmap::SetPaletteEntry(uint32_t, uint8_t, uint8_t, uint8_t) {
    return false;
}
bool PIPixmap::Capability35() const {
    return true;
}
bool PIPixmap::Capability36() const {
    return true;
}
uint8_t PIPixmap::FindNearestPaletteIndex(uint8_t, uint8_t, uint8_t) {
    return 0;
}
bool PIPixmap::Capability38() const {
    return false;
}
bool PIPixmap::LoadBMP(const char*) {
    return false;
}
bool PIPixmap::SaveBMP(const char*) {
    return false;
}
uint32_t PIPixmap::ExportDIB(void*) {
    return 0;
}
void PIPixmap::ImportDIB(const void*, int32_t) {}
bool PIPixmap::CopyFrom(PIPixmap*) {
    return false;
}
void PIPixmap::Unused45(void*) {}
void PIPixmap::SetDebugName(const char*) {}

// ---- WinPIPixmap ----

WinPIPixmap::WinPIPixmap() = default;

// The bits are read only when copy is true; otherwise the pointer is ignored and not kept.
WinPIPixmap::WinPIPixmap(int32_t width, int32_t height, int32_t depth, const void* bits, bool copy) {
    Allocate(width, height, depth, bits, copy, false);
}

// A null header gives an empty pixmap whose width, height and depth all read as 0.
WinPIPixmap::WinPIPixmap(const void* header, const void* bits, bool copy) {
    if (header) SetFromDIB(header, bits, copy);
}

WinPIPixmap::WinPIPixmap(PIPixmap* source, int32_t width, int32_t height) {
    if (!source) ThrowKVErr(kErrOutOfMemory);
    Allocate(width, height, source->GetDepth(), nullptr, false, false);
    // A constructor that throws never gets its destructor run, so the section made by Allocate has
    // to be released by hand.
    try {
        Draw(source, PixelRect{0, 0, width, height}, PixelRect{0, 0, source->GetWidth(), source->GetHeight()},
             0);
    } catch (...) {
        Release();
        throw;
    }
}

WinPIPixmap::~WinPIPixmap() {
    Release();
}

std::unique_ptr<PIPixmap> WinPIPixmap::CreateScaledCopy(int32_t width, int32_t height, int32_t depth) {
    try {
        auto copy = std::make_unique<WinPIPixmap>(width, height, depth);
        // Both rectangles cover whole pictures, so a new size at the same depth is resampled
        // bicubically, while a change of depth goes through StretchDIBits.
        copy->Draw(this, PixelRect{0, 0, width, height}, PixelRect{0, 0, GetWidth(), GetHeight()}, 0);
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const KV_X& error) {
        // Allocate raises this same error for sizes it refuses, so an impossible size also gives
        // null. Other errors go on to the caller.
        if (error.GetDomain() == kDomainKV && error.GetError() == kErrOutOfMemory) return nullptr;
        throw;
    }
}

void WinPIPixmap::Create(int32_t width, int32_t height, int32_t depth, uint32_t coloursUsed) {
    // Just the low 16 bits count, so 0x10000 is the same as asking for no colour count.
    const uint32_t used = coloursUsed & 0xFFFF;
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, width, height, depth);
    if (used != 0) {
        h.clrUsed = used;
        h.clrImportant = 1;
        uint8_t probe[sizeof h];
        std::memcpy(probe, &h, sizeof h);
        // Tested before Allocate so that a refused count, such as 257 colours at 8 bits, leaves
        // the present picture as it was.
        if (!IsUsablePackedDIB(probe, kDIBLengthUnknown)) ThrowKVErr(kErrOutOfMemory);
    }
    Allocate(width, height, depth, nullptr, false, false);
    // Allocate writes a header of its own without this count, so the header that has it must go in
    // afterwards.
    if (used != 0) StoreHeader(header_, h);
}

int32_t WinPIPixmap::GetWidth() const {
    return header_ ? DIBWidth(header_) : 0;
}

int32_t WinPIPixmap::GetHeight() const {
    return header_ ? DIBHeight(header_) : 0;
}

int32_t WinPIPixmap::GetDepth() const {
    return header_ ? DIBBitCount(header_) : 0;
}

bool WinPIPixmap::IsTopDown() const {
    // DIBHeight drops the sign, so the field is read directly. The store never holds a core
    // header, which makes the 40-byte layout right for it.
    return header_ && LoadHeader(header_).height < 0;
}

// Changes just the sign of the stored height. Pixels and section stay as they are, but whatever
// reads the bits through this header now takes the rows in the opposite order.
void WinPIPixmap::ToggleRowOrder() {
    if (!header_) return;
    gdi::BitmapInfoHeader h = LoadHeader(header_);
    // This height has no positive counterpart, and negating it would overflow.
    if (h.height == INT32_MIN) return;
    h.height = -h.height;
    StoreHeader(header_, h);
}

bool WinPIPixmap::IsTopDownRows() const {
    return IsTopDown();
}

uint32_t WinPIPixmap::GetRowBytes() const {
    // An empty pixmap gives 0: (0 + 31) >> 3 is 3, and clearing the two low bits leaves nothing.
    return DIBStride(GetWidth(), GetDepth());
}

uint32_t WinPIPixmap::GetImageSize() const {
    // Computed from the dimensions and not taken from the header's image-size field, so it is the
    // length of the uncompressed rows.
    return header_ ? DIBImageSize(GetWidth(), LoadHeader(header_).height, GetDepth()) : 0;
}

void WinPIPixmap::Lock() {}

bool WinPIPixmap::IsLocked() const {
    // With this answer a PixLock calls Lock and Unlock each time, which here do nothing because
    // the section's pixels can be reached at all times.
    return false;
}

void WinPIPixmap::Unlock() {}

uint8_t* WinPIPixmap::GetBits() {
    return bits_;
}

void WinPIPixmap::Unused16() {}

void WinPIPixmap::Release() {
    // The dc goes first: while it has the section selected, GDI would refuse to delete the
    // section. Everything is nulled afterwards, so a second call finds nothing to do.
    ReleaseDC();
    if (section_) gdi::DeleteObject(section_);
    section_ = nullptr;
    headerStore_.reset();
    header_ = nullptr;
    bits_ = nullptr;
}

// Rows are counted in memory order whatever the sign of the height, so in a bottom-up picture row
// 0 is the lowest line. Null for an empty pixmap or a row past the end.
uint8_t* WinPIPixmap::GetRowPointer(uint16_t row) {
    if (!bits_ || row >= GetHeight()) return nullptr;
    return bits_ + size_t(row) * GetRowBytes();
}

uint8_t* WinPIPixmap::GetRowAddress(uint16_t row) {
    return GetRowPointer(row);
}

bool WinPIPixmap::HasAlpha() const {
    return GetDepth() > 31;
}

// Returns the start of the row, not of the pixel. The column is only checked here, and callers add
// their own offset for the depth.
uint8_t* WinPIPixmap::PixelRow(uint16_t row, uint16_t column) {
    uint8_t* address = GetRowAddress(row);
    if (!address || column >= GetWidth()) ThrowKVErr(kErrOutOfMemory);
    return address;
}

uint8_t* WinPIPixmap::TableEntry(uint32_t index) {
    return TableEntryAt(DIBHeaderSize(header_), index);
}

uint8_t* WinPIPixmap::TableEntryAt(uint32_t tableOffset, uint32_t index) {
    const uint64_t offset = uint64_t(tableOffset) + 4 * uint64_t(index);
    // Behind a 124-byte header, index 251 ends exactly at byte 1,132 and index 252 raises. The
    // limit is the store's, not the number of colours in use.
    if (offset + 4 > kDIBHeaderStoreBytes) ThrowKVErr(kErrOutOfMemory);
    return header_ + offset;
}

// Takes address, width, depth and table offset once, so that a loop over columns need not read the
// header again. The values go stale when the pixmap gets new contents, so an IndexRow must not
// outlive them.
WinPIPixmap::IndexRow::IndexRow(WinPIPixmap& pixmap, uint16_t row)
    : pixmap_(pixmap), address_(pixmap.GetRowAddress(row)), width_(pixmap.GetWidth()),
      depth_(pixmap.GetDepth()), tableOffset_(pixmap.header_ ? DIBHeaderSize(pixmap.header_) : 0) {}

uint8_t WinPIPixmap::IndexRow::At(uint16_t column) const {
    if (!IsIndexedDepth(depth_)) ThrowOSErr(kPixmapErrDepth);
    // A row out of range left a null address in the constructor; it is raised here, at the first
    // read.
    if (!address_ || column >= width_) ThrowKVErr(kErrOutOfMemory);
    return PixelIndexInRow(address_, column, depth_);
}

const uint8_t* WinPIPixmap::IndexRow::Entry(uint16_t column) const {
    return pixmap_.TableEntryAt(tableOffset_, At(column));
}

// Channels count in memory order: 0 blue, 1 green, 2 red. For indexed depths the pointer leads
// into the stored colour table, so a write through it concerns each pixel with that index. At 16
// bits the channels share bytes and have no address of their own, so that depth raises.
uint8_t* WinPIPixmap::ChannelPointer(uint16_t row, uint16_t column, int channel) {
    const int32_t depth = GetDepth();
    if (IsIndexedDepth(depth)) return TableEntry(GetPixelIndex(row, column)) + channel;
    if (depth == 24 || depth == 32)
        return PixelRow(row, column) + size_t(column) * size_t(depth / 8) + channel;
    ThrowOSErr(kPixmapErrDepth);
}

uint8_t* WinPIPixmap::GetRedPointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 2);
}

uint8_t* WinPIPixmap::GetGreenPointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 1);
}

uint8_t* WinPIPixmap::GetBluePointer(uint16_t row, uint16_t column) {
    return ChannelPointer(row, column, 0);
}

uint8_t* WinPIPixmap::GetAlphaPointer(uint16_t row, uint16_t column) {
    if (GetDepth() != 32) ThrowOSErr(kPixmapErrDepth);
    return PixelRow(row, column) + size_t(column) * 4 + 3;
}

uint8_t WinPIPixmap::GetPixelIndex(uint16_t row, uint16_t column) {
    const int32_t depth = GetDepth();
    if (!IsIndexedDepth(depth)) ThrowOSErr(kPixmapErrDepth);
    return PixelIndexInRow(PixelRow(row, column), column, depth);
}

void WinPIPixmap::SetPixelIndex(uint16_t row, uint16_t column, uint8_t index) {
    const int32_t depth = GetDepth();
    if (!IsIndexedDepth(depth)) ThrowOSErr(kPixmapErrDepth);
    uint8_t* address = PixelRow(row, column);
    if (depth == 8) {
        address[column] = index;
        return;
    }
    if (depth == 4) {
        uint8_t& byte = address[column / 2];
        // The left pixel of a pair is the high half. Writing index 5 to column 3 turns byte 1 from
        // 0xA7 into 0xA5.
        byte = (column & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F)) : uint8_t((byte & 0x0F) | (index << 4));
        return;
    }
    const int perByte = 8 / depth;
    const int position = column % perByte;
    // Pixels fill a byte from its high bits down. At depth 1, column 10 is position 2 of byte 1,
    // so the shift is 5 and the mask 0x20.
    const int shift = 8 - depth * (position + 1);
    const uint8_t mask = uint8_t(((1 << depth) - 1) << shift);
    uint8_t& byte = address[column / perByte];
    byte = uint8_t((byte & ~mask) | ((index << shift) & mask));
}

void WinPIPixmap::GetPixelRGB(uint16_t row, uint16_t column, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const int32_t depth = GetDepth();
    if (IsIndexedDepth(depth)) {
        const uint8_t* entry = TableEntry(GetPixelIndex(row, column));
        blue = entry[0];
        green = entry[1];
        red = entry[2];
    } else if (depth == 16) {
        const uint8_t* p = PixelRow(row, column) + size_t(column) * 2;
        const uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        // Each channel has five bits, moved to the top of its byte with the low three left 0.
        // White, 0x7FFF, therefore reads as 248 in each channel and not 255.
        red = uint8_t((pixel >> 7) & 0xF8);
        green = uint8_t((pixel >> 2) & 0xF8);
        blue = uint8_t((pixel << 3) & 0xF8);
    } else if (depth == 24 || depth == 32) {
        const uint8_t* p = PixelRow(row, column) + size_t(column) * size_t(depth / 8);
        blue = p[0];
        green = p[1];
        red = p[2];
    } else {
        ThrowOSErr(kPixmapErrDepth);
    }
}

void WinPIPixmap::SetPixelRGB(uint16_t row, uint16_t column, uint8_t red, uint8_t green, uint8_t blue) {
    const int32_t depth = GetDepth();
    if (IsIndexedDepth(depth)) {
        // Stores the closest table entry, so the colour reads back exactly only if the table has
        // it.
        SetPixelIndex(row, column, FindNearestPaletteIndex(red, green, blue));
    } else if (depth == 16) {
        uint8_t* p = PixelRow(row, column) + size_t(column) * 2;
        // Colour 200, 100, 50 becomes 25, 12 and 6, packed as 0x6586 and stored low byte first. It
        // reads back as 200, 96, 48.
        const uint32_t pixel = uint32_t(red >> 3) << 10 | uint32_t(green >> 3) << 5 | uint32_t(blue >> 3);
        p[0] = uint8_t(pixel);
        p[1] = uint8_t(pixel >> 8);
    } else if (depth == 24 || depth == 32) {
        // At 32 bits the fourth byte is left alone, so a pixel keeps its alpha when its colour
        // changes.
        uint8_t* p = PixelRow(row, column) + size_t(column) * size_t(depth / 8);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    } else {
        ThrowOSErr(kPixmapErrDepth);
    }
}

uint32_t WinPIPixmap::GetPixelFormat() const {
    switch (GetDepth()) {
    case 1:
        return 1;
    case 4:
        return 4;
    case 8:
        return 8;
    case 16:
        // Matches the 5-5-5 layout that the pixel accessors above read and write at this depth.
        return kPixelFormat555;
    case 24:
        return kPixelFormat24BG;
    case 32:
        return kPixelFormatBGRA;
    default:
        return 0;
    }
}

uint32_t WinPIPixmap::GetPaletteSize() const {
    const int32_t depth = GetDepth();
    if (!header_ || depth > 8) return 0;
    const uint32_t used = DIBColorsUsed(header_);
    return used != 0 ? used : (1u << depth);
}

bool WinPIPixmap::GetPaletteEntry(uint32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (GetDepth() > 8 || index >= GetPaletteSize() || !section_) return false;
    // The answer comes from the section's own colour table, not the stored one, which is why a
    // pixmap without a section returns false.
    ScopedDc dc(dc_, section_);
    gdi::RgbQuad entry;
    if (gdi::GetDIBColorTable(dc.Get(), index, 1, &entry) != 1) return false;
    red = entry.red;
    green = entry.green;
    blue = entry.blue;
    return true;
}

bool WinPIPixmap::SetPaletteEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    // Without a header the palette size is 0, so each index fails here before the header is
    // touched.
    if (GetDepth() > 8 || index >= GetPaletteSize()) return false;
    const uint64_t offset = uint64_t(DIBHeaderSize(header_)) + 4 * uint64_t(index);
    // Both copies of the table have to change: the stored one goes out with exports and serves
    // when this pixmap is a draw source, the section's one serves palette reads and drawing into
    // it.
    if (offset + 4 <= kDIBHeaderStoreBytes) {
        header_[offset] = blue;
        header_[offset + 1] = green;
        header_[offset + 2] = red;
    }
    // A picture of zero width or height has a header but no section, and then the stored table
    // alone is updated.
    if (section_) {
        ScopedDc dc(dc_, section_);
        const gdi::RgbQuad entry{blue, green, red, 0};
        gdi::SetDIBColorTable(dc.Get(), index, 1, &entry);
    }
    return true;
}

uint8_t WinPIPixmap::FindNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) {
    if (GetDepth() > 8 || !section_) return 0;
    const uint32_t size = GetPaletteSize();
    // The whole table in one read: the same entries GetPaletteEntry gives one by one.
    std::vector<gdi::RgbQuad> table(size);
    uint32_t available = 0;
    {
        ScopedDc dc(dc_, section_);
        // GDI may return fewer entries than asked for, so the search runs over the number it
        // reports.
        available = gdi::GetDIBColorTable(dc.Get(), 0, size, table.data());
    }
    uint32_t best = 0;
    // Above the largest possible distance, 3 x 255 = 765, so the first entry always beats it.
    // Later ties keep the lower index, and an empty table gives 0.
    int32_t bestDistance = 32767;
    for (uint32_t i = 0; i < available; ++i) {
        const gdi::RgbQuad& e = table[i];
        if (e.red == red && e.green == green && e.blue == blue) return uint8_t(i);
        const int32_t distance = std::abs(int32_t(e.red) - red) + std::abs(int32_t(e.green) - green) +
                                 std::abs(int32_t(e.blue) - blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

void WinPIPixmap::Draw(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect, int32_t code) {
    // The cast also gives null for a null source, so both a missing source and a pixmap of another
    // class raise.
    auto* from = dynamic_cast<WinPIPixmap*>(source);
    if (!from) ThrowKVErr(kErrOutOfMemory);

    const bool sameSize = target.width == sourceRect.width && target.height == sourceRect.height;
    const bool sameDepth = from->GetDepth() == GetDepth();
    const bool wholeSource = sourceRect == PixelRect{0, 0, from->GetWidth(), from->GetHeight()};
    const bool wholeTarget = target == PixelRect{0, 0, GetWidth(), GetHeight()};

    // Has to come before the test of header and bits below, which such a source would fail, ending
    // the draw without a result.
    if (auto* gdiPlusSource = dynamic_cast<WinGDIPIPixmap*>(from)) {
        // The picture lives in the source's GDI+ bitmap (the DIB members stay empty): it is drawn
        // with GDI+ onto the section, rows counted from the top of both pictures. A whole-picture
        // resize is resampled with high-quality bicubic interpolation, anything else with the
        // default; the raster-operation code does not apply.
        gdiplus::Bitmap* bitmap = gdiPlusSource->GetBitmap();
        if (!bitmap || !section_) return;
        ScopedDc dc(dc_, section_);
        // Declared after the dc, so it is destroyed first and never outlives the dc it draws on.
        // The same order matters in the resize branch below.
        std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc.Get());
        if (!graphics) ThrowKVErr(kErrOutOfMemory);
        if (!sameSize && sameDepth && wholeSource && wholeTarget)
            graphics->SetInterpolationMode(gdiplus::InterpolationModeHighQualityBicubic);
        graphics->DrawImage(bitmap, gdiplus::Rect{target.left, target.top, target.width, target.height},
                            sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height,
                            gdiplus::UnitPixel);
        return;
    }
    // An empty source or target is not an error; nothing is drawn.
    if (!from->header_ || !from->bits_ || !section_) return;

    // The source header (with masks and table) is copied, so that a draw upside down never
    // touches the source.
    const uint32_t headerBytes = std::min<uint32_t>(
        DIBHeaderSize(from->header_) + DIBPaletteBytes(from->header_), kDIBHeaderStoreBytes);
    uint8_t sourceHeader[kDIBHeaderStoreBytes];
    std::memcpy(sourceHeader, from->header_, headerBytes);
    if (!sameSize && sameDepth && wholeSource && wholeTarget) {
        // A whole-picture resize is resampled with high-quality bicubic interpolation through a
        // temporary GDI+ bitmap of the source (over its own pixels where GDI+ reads their layout as
        // they are, else a copy), in the picture's own orientation; the raster-operation code does
        // not apply. Indexed pictures are resampled in colour and each result is mapped to the
        // nearest entry of this section's colour table.
        std::unique_ptr<gdiplus::Bitmap> bitmap = BitmapOverDIB(sourceHeader, from->bits_);
        if (!bitmap) ThrowKVErr(kErrOutOfMemory);
        ScopedDc dc(dc_, section_);
        std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc.Get());
        if (!graphics) ThrowKVErr(kErrOutOfMemory);
        graphics->SetInterpolationMode(gdiplus::InterpolationModeHighQualityBicubic);
        // A section layout the graphics cannot draw into (unusual bit-field masks) would leave the
        // picture untouched: that is raised, with the graphics' status, rather than passed over.
        const gdiplus::Status status = graphics->DrawImage(
            bitmap.get(), gdiplus::Rect{target.left, target.top, target.width, target.height},
            sourceRect.left, sourceRect.top, sourceRect.width, sourceRect.height, gdiplus::UnitPixel);
        if (status != gdiplus::Ok) ThrowKVErr(status);
        return;
    }
    const uint32_t rop = MapRasterOp(code);
    // Code 9 maps to a plain copy. The picture is turned over by the height's sign in the copied
    // header, which makes GDI read the same bits in the other row order.
    if (code == 9) {
        gdi::BitmapInfoHeader h = LoadHeader(sourceHeader);
        h.height = -h.height;
        StoreHeader(sourceHeader, h);
    }

    ScopedDc dc(dc_, section_);
    // Zero lines alone does not prove a failure, so the error value must start clean to tell the
    // two apart.
    win32::SetLastError(0);
    const int32_t lines = gdi::StretchDIBits(
        dc.Get(), target.left, target.top, target.width, target.height, sourceRect.left, sourceRect.top,
        sourceRect.width, sourceRect.height, from->bits_, sourceHeader, gdi::kDibRgbColors, rop);
    if (lines == 0) ThrowLastGdiError();
}

bool WinPIPixmap::LoadBMP(const char* path) {
    try {
        const std::vector<uint8_t> dib = LoadBMPFile(path);
        if (dib.empty()) return false;
        // The header is checked and the new section made before the old one is released, so a file
        // that fails here leaves the current picture in place.
        SetFromPackedDIB(dib.data());
        return true;
    } catch (...) {
        return false;
    }
}

bool WinPIPixmap::SaveBMP(const char* path) {
    try {
        // The first call only asks for the size, and the second fills the buffer. An empty pixmap
        // reports 0 and is not saved.
        std::vector<uint8_t> buffer(GetPackedDIB(nullptr));
        if (buffer.empty()) return false;
        GetPackedDIB(buffer.data());
        return SaveBMPFile(buffer.data(), path);
    } catch (...) {
        return false;
    }
}

uint32_t WinPIPixmap::ExportDIB(void* buffer) {
    return GetPackedDIB(buffer);
}

void WinPIPixmap::ImportDIB(const void* dib, int32_t) {
    SetFromPackedDIB(dib);
}

bool WinPIPixmap::CopyFrom(PIPixmap* source) {
    if (!source) return false;
    // Held until the return, since the row addresses below are taken from the source while it is
    // locked.
    PixLock lock(source);
    const int32_t width = source->GetWidth();
    const int32_t height = source->GetHeight();
    const int32_t depth = source->GetDepth();
    Allocate(width, height, depth, nullptr, false, false);
    // Without a width or height there is no section to fill, and the empty copy counts as done.
    if (!bits_ || height <= 0) return true;
    // The source's rows in the order they lie in its memory, each read from its own address and
    // only as far as its pixels reach: a source whose rows run upward (a GDI+ pixmap over
    // bottom-up memory) begins its memory at its last row, and its row spacing need not be ours.
    const uint32_t rows = uint32_t(std::min<int32_t>(height, 65536));
    const uint8_t* first = source->GetRowAddress(0);
    const uint8_t* last = source->GetRowAddress(uint16_t(rows - 1));
    // A source with a single row has equal addresses and counts as running downward.
    const bool upward = first && last && last < first;
    const uint32_t rowBytes = GetRowBytes();
    // Ten pixels of 1 bit reach into 2 bytes, though the row here takes 4. Copying just those 2
    // avoids reading past a source row with less padding.
    const size_t pixelBytes = std::min<size_t>((size_t(width) * size_t(depth) + 7) / 8, rowBytes);
    for (uint32_t row = 0; row < rows; ++row) {
        // For three upward rows the source is read as 2, 1, 0, which follows its memory from the
        // lowest address up.
        const uint8_t* from = source->GetRowAddress(uint16_t(upward ? rows - 1 - row : row));
        if (from) std::memcpy(bits_ + size_t(row) * rowBytes, from, pixelBytes);
    }
    return true;
}

// Codes not listed mean a plain copy. That includes 9, whose flip is done in Draw, so DrawToDC
// copies it upright.
uint32_t WinPIPixmap::MapRasterOp(int32_t code) const {
    switch (code) {
    case 1:
        return gdi::kSrcPaint;
    case 3:
        return gdi::kNotSrcCopy;
    case 4:
        return gdi::kPatPaint;
    default:
        return gdi::kSrcCopy;
    }
}

gdi::HDC WinPIPixmap::GetDC() {
    // Repeated calls share one dc, which the pixmap owns until ReleaseDC or Release. Callers must
    // not delete it.
    if (dc_) return dc_;
    dc_ = gdi::CreateCompatibleDC(nullptr);
    if (!dc_) ThrowKVErr(kErrOutOfMemory);
    previous_ = section_ ? gdi::SelectObject(dc_, section_) : nullptr;
    return dc_;
}

void WinPIPixmap::ReleaseDC() {
    if (!dc_) return;
    // Frees the section from the dc, so that it can be selected elsewhere or deleted later.
    if (previous_) gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
    dc_ = nullptr;
    previous_ = nullptr;
}

void WinPIPixmap::DrawWithQuality(PIPixmap* source, const PixelRect& target, const PixelRect& sourceRect,
                                  int32_t code, int32_t) {
    Draw(source, target, sourceRect, code);
}

void WinPIPixmap::DrawToDC(gdi::HDC dc, const gdi::Rect& target, const gdi::Rect& source, int32_t code) {
    if (!header_ || !bits_) return;
    win32::SetLastError(0);
    // When shrinking, this mode drops surplus rows and columns instead of combining them, which
    // keeps colours unmixed. It remains set on the caller's dc.
    gdi::SetStretchBltMode(dc, gdi::kColorOnColor);
    const int32_t lines =
        gdi::StretchDIBits(dc, target.left, target.top, target.right - target.left,
                           target.bottom - target.top, source.left, source.top, source.right - source.left,
                           source.bottom - source.top, bits_, header_, gdi::kDibRgbColors, MapRasterOp(code));
    if (lines == 0) ThrowLastGdiError();
}

bool WinPIPixmap::SetFromDIBParts(const void* header, const void* bits) {
    // Two nulls mean there is nothing to set. Bits without a header go on and raise in the header
    // check.
    if (!header && !bits) return false;
    SetFromDIB(header, bits, true);
    return true;
}

void WinPIPixmap::CreateForDC(int32_t, int32_t, gdi::HDC) {}

void WinPIPixmap::ResetTo(std::unique_ptr<uint8_t[]> store, const void* bits, uint32_t bitsBytes) {
    // The section is made before anything is released, so that a failure leaves this pixmap
    // as it was.
    gdi::HBITMAP section = nullptr;
    void* memory = nullptr;
    uint32_t sectionBytes = 0;
    // GDI cannot make a section without pixels, so a zero width or height leaves a header with
    // null section and bits.
    if (DIBWidth(store.get()) != 0 && DIBHeight(store.get()) != 0) {
        section = gdi::CreateDIBSection(nullptr, store.get(), gdi::kDibRgbColors, &memory, nullptr, 0);
        if (!section) ThrowKVErr(kErrOutOfMemory);
        sectionBytes = DIBImageSize(DIBWidth(store.get()), DIBHeight(store.get()), DIBBitCount(store.get()));
    }
    Release();
    headerStore_ = std::move(store);
    header_ = headerStore_.get();
    section_ = section;
    bits_ = static_cast<uint8_t*>(memory);
    // The shorter length wins: the given image may hold less than the section, or more than its
    // uncompressed rows need. The old section is already gone, so the bits must come from
    // elsewhere.
    if (bits && bits_) std::memcpy(bits_, bits, std::min(bitsBytes, sectionBytes));
}

void WinPIPixmap::SetFromDIB(const void* header, const void* bits, bool copy) {
    auto store = StoreFromHeader(header);
    // The length comes from the header as given, which describes the caller's bits, and not from
    // the store.
    ResetTo(std::move(store), copy ? bits : nullptr, DIBImageBytes(header));
}

void WinPIPixmap::Allocate(int32_t width, int32_t height, int32_t depth, const void* bits, bool copy, bool) {
    auto store = NewHeaderStore();
    gdi::BitmapInfoHeader h;
    InitBitmapInfoHeader(&h, width, height, depth);
    StoreHeader(store.get(), h);
    // Worked out in 64 bits because DIBImageSize keeps only the low 32. A 40,000 x 40,000 picture
    // at 32 bits needs 6,400,000,000 bytes and is refused instead of wrapping to a small size.
    const int64_t stride = ((int64_t(width) * h.bitCount + 31) >> 3) & ~int64_t(3);
    if (width < 0 || height == INT32_MIN || uint64_t(stride) * uint64_t(DIBHeight(store.get())) > UINT32_MAX)
        ThrowKVErr(kErrOutOfMemory);
    ResetTo(std::move(store), copy ? bits : nullptr, DIBImageSize(width, height, depth));
}

void WinPIPixmap::SetFromPackedDIB(const void* dib) {
    auto store = StoreFromHeader(dib);
    // The pixel address is taken from the original block: a core header's table has 3-byte entries
    // there, so the widened store would give the wrong offset.
    ResetTo(std::move(store), DIBBits(dib), DIBImageBytes(dib));
}

uint32_t WinPIPixmap::GetPackedDIB(void* buffer) {
    if (!header_) return 0;
    const uint32_t tableEnd = DIBHeaderSize(header_) + DIBPaletteBytes(header_);
    const uint32_t imageBytes = DIBImageBytes(header_);
    const uint32_t size = tableEnd + imageBytes;
    // A caller asks with null first and then passes a buffer of at least the returned size.
    if (!buffer) return size;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint32_t fromStore = std::min(tableEnd, kDIBHeaderStoreBytes);
    std::memcpy(out, header_, fromStore);
    std::memset(out + fromStore, 0, tableEnd - fromStore);
    uint32_t copied = 0;
    if (section_) {
        ScopedDc dc(dc_, section_);
        // No pixel buffer is passed, so this asks GDI for header information only. The pixels are
        // copied from the section's memory just below.
        gdi::GetDIBits(dc.Get(), section_, 0, uint32_t(GetHeight()), nullptr, out, gdi::kDibRgbColors);
        // The header's image size can exceed the computed rows. With 1,000 against 960, 960 bytes
        // are copied and the last 40 zeroed, so the buffer never carries stray memory.
        copied = std::min(imageBytes, GetImageSize());
        std::memcpy(out + tableEnd, bits_, copied);
    }
    std::memset(out + tableEnd + copied, 0, imageBytes - copied);
    return size;
}

void WinPIPixmap::Crop(const PixelRect& rectangle) {
    const PixelRect whole{0, 0, GetWidth(), GetHeight()};
    PixelRect clipped = rectangle;
    clipped.Intersect(whole);
    if (clipped == whole || !header_) return;
    auto store = NewHeaderStore();
    // Takes the whole store, so masks and colour table carry over to the cropped picture.
    std::memcpy(store.get(), header_, kDIBHeaderStoreBytes);
    gdi::BitmapInfoHeader h = LoadHeader(store.get());
    h.width = clipped.width;
    // Keeps the sign, and with it the row order, of the original.
    h.height = h.height < 0 ? -clipped.height : clipped.height;
    // The old image size no longer fits the new dimensions; 0 makes the readers compute it.
    h.sizeImage = 0;
    StoreHeader(store.get(), h);
    WinPIPixmap part(store.get(), nullptr, false);
    // Source and target sizes are equal, so the pixels are copied without resampling.
    part.Draw(this, PixelRect{0, 0, clipped.width, clipped.height}, clipped, 0);
    // The cropped pixels live in a section of their own, so they survive the release of this
    // pixmap's old section during the reset.
    SetFromDIB(part.header_, part.bits_, true);
}

// The leftmost pixel sits in the highest bits. At depth 2, column 5 is position 1 of byte 1, so
// shift 4 and mask 0x30 take index 1 out of 0x1B. The depth must be 1, 2, 4 or 8, which the
// callers above check first; 0 would divide by zero.
uint8_t PixelIndexInRow(const uint8_t* row, uint32_t column, int32_t depth) {
    if (depth == 8) return row[column];
    if (depth == 4) return (column & 1) ? (row[column / 2] & 0x0F) : (row[column / 2] >> 4);
    const uint32_t perByte = 8 / uint32_t(depth);
    const uint32_t position = column % perByte;
    const uint32_t shift = 8 - uint32_t(depth) * (position + 1);
    const uint32_t mask = ((1u << depth) - 1) << shift;
    return uint8_t((row[column / perByte] & mask) >> shift);
}

// Squares weigh one large difference more than several small ones: differences 2, 2, 0 give 8 and
// beat 3, 0, 0 with 9, whereas the plain sums in FindNearestPaletteIndex would prefer the second.
// The colour's bytes must be in the same order as the entries'.
uint32_t NearestPaletteIndexSquared(const uint8_t colour[4], const uint8_t* entries, uint32_t count,
                                    bool useAlpha) {
    uint32_t best = 0;
    uint64_t bestDistance = UINT64_MAX;
    const int channels = useAlpha ? 4 : 3;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t distance = 0;
        for (int c = 0; c < channels; ++c) {
            const int32_t d = int32_t(entries[4 * size_t(i) + c]) - colour[c];
            distance += uint64_t(d * d);
        }
        // Strictly less, so the lowest index wins a tie. With no entries the result is 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// ---- PixLock ----

PixLock::PixLock(PIPixmap* pixmap) : pixmap_(pixmap) {
    // A pixmap that is already locked is left to whoever locked it.
    if (pixmap_ && !pixmap_->IsLocked()) {
        pixmap_->Lock();
        // Set after Lock returns, so the flag stands only for a lock that was really taken.
        lockedHere_ = true;
    }
}

PixLock::~PixLock() {
    // Gives back just the lock taken here, so an inner PixLock does not end an outer one's.
    if (pixmap_ && lockedHere_) pixmap_->Unlock();
}
