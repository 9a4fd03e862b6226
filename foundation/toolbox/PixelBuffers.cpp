// Pixel buffers over the GDI stand-in's bitmaps, their memory accounting, and the display settings.
#include "foundation/toolbox/PixelBuffers.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Profile.h"

#include "outside/win32-ui/Monitors.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Makes and deletes the bitmaps behind offscreen drawing and keeps the Memory Manager's count of
// their bytes in step. CreatePixelBuffer builds a bitmap header with masks or a colour table, asks
// for room, creates the bitmap through MakeBitmap and counts it; DeletePixelBuffer reads the
// bitmap's measures back and takes the count off. Both go through AccountedBytes, so a change
// there moves both sides together. The settings in g_display and the counter g_forceBitfields
// steer the format that is chosen.
constexpr OSErr kPixelBufferParamErr = -50;
constexpr int32_t kFormatWin32Order = 0;
constexpr int32_t kFormatClassicOrder = 1;
constexpr int32_t kFormatIndexed = 2;
constexpr int32_t kSystemColours = 20;

elvast::toolbox::DisplaySettings g_display;
int16_t g_forceBitfields = 0;

// What the accounting counts for a bitmap: its rows, a 40-byte header and its masks or table.
int64_t AccountedBytes(int32_t widthBytes, int32_t height, int32_t bits) {
    // Up to 8 bits a full table of 2^bits entries counts, even when fewer were filled in. An 8-bit
    // bitmap with 50 rows of 100 bytes counts 5000 + 40 + 1024 = 6064. The cast makes the product
    // 64 bits wide before it can overflow.
    return int64_t(widthBytes) * height + 40 + (bits > 8 ? 12 : int64_t(4) << bits);
}

// The system colours 0 to 19 as table entries, read once.
const gdi::RgbQuad* SystemColourEntries() {
    static gdi::RgbQuad entries[kSystemColours];
    static bool read = false;
    if (!read) {
        for (int32_t i = 0; i < kSystemColours; ++i) {
            const uint32_t colour = win32::GetSysColor(i);
            // GetSysColor keeps red in the lowest byte, while a table entry starts with blue:
            // 0x00C08040 becomes blue 0xC0, green 0x80, red 0x40.
            entries[i] = gdi::RgbQuad{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0};
        }
        read = true;
    }
    return entries;
}

gdi::HBITMAP MakeBitmap(const uint8_t* info, int32_t width, int32_t height, int16_t depth, void** bits) {
    *bits = nullptr;
    // This kind of bitmap has no pixel memory to point at, so bits stays null, and the colour
    // table in info plays no part.
    if (depth == 1 && !gCreate_DIB_B) return gdi::CreateBitmap(width, height, 1, 1, nullptr);
    return gdi::CreateDIBSection(nullptr, info, gdi::kDibRgbColors, bits, nullptr, 0);
}

} // namespace

namespace elvast::toolbox {

DisplaySettings& CurrentDisplaySettings() {
    return g_display;
}

void ReadDisplaySettings() {
    auto read = [](const char* key, Boolean current) {
        return Boolean(EMUL_GetRequiredProfileInt(key, current) != 0);
    };
    g_display.useDirectDraw = read("UseDirectDraw", g_display.useDirectDraw);
    g_display.useStretchBlt = read("UseStretchBlt", g_display.useStretchBlt);
    g_display.useBitfieldsIfPossible = read("UseBitfieldsIfPossible", g_display.useBitfieldsIfPossible);
    g_display.workaroundStretchDIBitsBug =
        read("WorkaroundStretchDIBitsBug", g_display.workaroundStretchDIBitsBug);
    if (!g_display.useBitfieldsIfPossible) return;
    gdi::HDC dc = win32::GetDC(hWndMain);
    // The trial reads g_display itself, so the bit fields setting must already be stored when it
    // runs.
    gdi::HBITMAP proof = CreatePixelBuffer(dc, 1, 1, 32, nullptr, nullptr, nullptr);
    if (proof != nullptr) {
        DeletePixelBuffer(dc, proof);
    } else {
        g_display.useBitfieldsIfPossible = 0;
        g_display.useStretchBlt = 0;
    }
    if (dc != nullptr) win32::ReleaseDC(hWndMain, dc);
}

} // namespace elvast::toolbox

gdi::HBITMAP CreatePixelBuffer(gdi::HDC dc, int32_t width, int32_t height, int16_t depth, void** baseAddress,
                               int32_t* formatCode, uint32_t* masks) {
    if (baseAddress != nullptr) *baseAddress = nullptr;
    const int32_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || depth <= 0 || depth > 32) return nullptr;
    uint8_t info[sizeof(gdi::BitmapInfoHeader) + 256 * sizeof(gdi::RgbQuad)] = {};
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    // A negative height makes GDI store the rows from the top down, whichever sign the caller
    // passed.
    header.height = -rows;
    header.planes = 1;
    header.bitCount = uint16_t(depth);
    uint32_t chosen[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    int32_t code = kFormatIndexed;
    if (depth > 8) {
        const bool maskable = depth == 16 || depth == 32;
        if (depth == 16) {
            const uint32_t classic[4] = {0x00F0, 0x0F00, 0xF000, 0x000F};
            std::memcpy(chosen, classic, sizeof chosen);
        } else if (depth == 32) {
            const uint32_t classic[4] = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
            std::memcpy(chosen, classic, sizeof chosen);
        }
        if (maskable && g_display.useBitfieldsIfPossible) {
            code = kFormatClassicOrder;
            header.compression = gdi::kBiBitFields;
            // GDI expects the three colour masks directly behind the header; the alpha mask has no
            // place there and reaches only the caller's masks.
            std::memcpy(info + sizeof header, chosen, 3 * sizeof(uint32_t));
        } else {
            code = maskable && g_forceBitfields != 0 ? kFormatClassicOrder : kFormatWin32Order;
        }
    } else {
        // Depth 4 gives 16 entries and depth 8 gives 20, not 256; clrUsed tells GDI where the
        // table ends.
        const int32_t entries = depth == 1 ? 2 : std::min(1 << depth, kSystemColours);
        header.clrUsed = uint32_t(entries);
        gdi::RgbQuad table[kSystemColours] = {};
        if (depth == 1) {
            const uint32_t background = dc != nullptr ? gdi::GetBkColor(dc) : gdi::kClrInvalid;
            const uint32_t colour = background == gdi::kClrInvalid ? 0x00FFFFFF : background;
            // Entry 0 keeps the zeros of the initialiser, which is black.
            table[1] = gdi::RgbQuad{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0};
        } else {
            std::memcpy(table, SystemColourEntries(), sizeof table);
        }
        std::memcpy(info + sizeof header, table, size_t(entries) * sizeof(gdi::RgbQuad));
    }
    std::memcpy(info, &header, sizeof header);
    // Both outputs are written before memory is asked for, so they may be filled in although the
    // answer is null.
    if (formatCode != nullptr) *formatCode = code;
    if (masks != nullptr) std::memcpy(masks, chosen, sizeof chosen);

    // An estimate of the row length that can be 4 bytes high but not low: 3 pixels of 24 bits give
    // 9 + 4 = 13, cut to 12, while 4 pixels of 32 bits give 16 + 4 = 20 where 16 would do.
    const int64_t rowRoom = (int64_t(depth) * width / 8 + 4) & ~int64_t(3);
    // Dividing instead of multiplying keeps the test itself from overflowing; 52 is the 40-byte
    // header plus 12 bytes of masks.
    if (rowRoom > (INT32_MAX - 52) / rows) return nullptr; // beyond what the accounting counts
    const int64_t room = rowRoom * rows + 52;
    if (!elvast::toolbox::AdmitLargeAllocation(uint32_t(room))) return nullptr;
    void* bits = nullptr;
    gdi::HBITMAP bitmap = MakeBitmap(info, width, rows, depth, &bits);
    if (bitmap == nullptr) {
        elvast::toolbox::PurgeUntilAllocatable(uint32_t(room) + 8192);
        bitmap = MakeBitmap(info, width, rows, depth, &bits);
        if (bitmap == nullptr) return nullptr;
    }
    gdi::BitmapDescription description;
    gdi::GetObjectA(bitmap, sizeof description, &description);
    // The count uses the row length GDI reports, not the estimate above, because that is what
    // DeletePixelBuffer can read back.
    EMUL_AccountGlobalMemoryAllocation(int32_t(AccountedBytes(description.widthBytes, rows, depth)));
    if (baseAddress != nullptr) *baseAddress = bits;
    return bitmap;
}

OSErr DeletePixelBuffer(gdi::HDC dc, gdi::HBITMAP bitmap) {
    gdi::BitmapDescription description;
    if (gdi::GetObjectA(bitmap, sizeof description, &description) == 0) return kPixelBufferParamErr;
    if (dc != nullptr)
        EMUL_AccountGlobalMemoryAllocation(
            -int32_t(AccountedBytes(description.widthBytes, description.height, description.bitsPixel)));
    gdi::DeleteObject(bitmap);
    return 0;
}

int32_t EMUL_ForceBitmapCreationBitfields(int32_t flag) {
    // Calls nest, so each raising call needs a lowering one. Only the low byte decides: a flag of
    // 0x100 lowers the counter.
    g_forceBitfields = int16_t(g_forceBitfields + ((flag & 0xFF) != 0 ? 1 : -1));
    return flag;
}

Boolean EMUL_EnableCopyBitsDirectDraw(Boolean flag) {
    const Boolean previous = g_display.useDirectDraw;
    g_display.useDirectDraw = flag;
    return previous;
}
