// Logical palettes of the GDI stand-in, by id under one lock.
#include "outside/gdi/Palettes.h"

#include "outside/gdi/Fail.h"
#include "outside/gdi/Gdi.h"
#include "outside/gdi/Printers.h"
#include "outside/gdi/Raster.h"
#include "outside/win32/LastError.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

// Handles are plain ids cast to pointers and are never dereferenced here. This one sits just below
// the first id handed out, 0x40000, and ids only count up, so a created palette does not collide
// with it.
constexpr uintptr_t kStockPaletteId = 0x3FFFF;
// The order matters twice: it is the index order of the stock palette, and GetSystemPaletteEntries
// puts the first ten at the bottom of the system palette and the last ten at its top.
constexpr uint8_t kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// State shared by the palette calls. The functions below hold the mutex while they touch it, and a
// pointer from Find may be used only while that lock is held, since a deletion on another thread
// would free the entries.
class PaletteTable {
public:
    std::mutex mutex;
    uintptr_t next = 0x40000;
    std::unordered_map<uintptr_t, std::vector<PaletteEntry>> palettes;
    // Written only by SelectPalette. A dc without an entry counts as having the stock palette.
    std::unordered_map<uintptr_t, uintptr_t> selected; // dc id to palette id
    PaletteCalls calls;

    PaletteTable() {
        std::vector<PaletteEntry> stock;
        for (const auto& c : kStaticColours) stock.push_back(PaletteEntry{c[0], c[1], c[2], 0});
        palettes.emplace(kStockPaletteId, std::move(stock));
    }

    std::vector<PaletteEntry>* Find(HPALETTE palette) {
        const auto found = palettes.find(reinterpret_cast<uintptr_t>(palette));
        return found == palettes.end() ? nullptr : &found->second;
    }
};

PaletteTable& PaletteTableOf() {
    static PaletteTable table;
    return table;
}

} // namespace

HPALETTE CreatePalette(const void* logPalette) {
    const auto* in = static_cast<const uint8_t*>(logPalette);
    if (!in) return Fail<HPALETTE>(win32::kErrorInvalidParameter, nullptr);
    // Header fields are assembled byte by byte, so the block needs no alignment. Bytes 00 03 14 00
    // give version 0x300 and 20 entries; the caller must then supply 4 + 4 * 20 = 84 bytes.
    const uint32_t version = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t count = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    if (version != 0x300 || count == 0) return Fail<HPALETTE>(win32::kErrorInvalidParameter, nullptr);
    // Asked only once the arguments have passed, and before an id is used up.
    if (CreationRefused()) return nullptr;
    std::vector<PaletteEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = PaletteEntry{in[4 + 4 * i], in[5 + 4 * i], in[6 + 4 * i], in[7 + 4 * i]};
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = table.next++;
    table.palettes.emplace(id, std::move(entries));
    return reinterpret_cast<HPALETTE>(id);
}

uint32_t GetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count, PaletteEntry* entries) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::vector<PaletteEntry>* own = table.Find(palette);
    if (!own) return Fail(win32::kErrorInvalidHandle, 0u);
    // Without a buffer the answer is the palette's full size, whatever start and count say.
    if (!entries) return uint32_t(own->size());
    uint32_t copied = 0;
    // Stops at the shorter of the request and the palette: with 20 entries, start 18 and count 5
    // copy 2. A start past the end copies 0, with no error set.
    for (; copied < count && start + copied < own->size(); ++copied) entries[copied] = (*own)[start + copied];
    return copied;
}

uint32_t GetNearestPaletteIndex(HPALETTE palette, uint32_t colour) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::vector<PaletteEntry>* own = table.Find(palette);
    if (!own) return Fail(win32::kErrorInvalidHandle, kClrInvalid);
    // The search takes RgbQuad, so the colours are copied over by name and the entries' flags play
    // no part.
    std::vector<RgbQuad> quads(own->size());
    for (size_t i = 0; i < own->size(); ++i) {
        quads[i].red = (*own)[i].red;
        quads[i].green = (*own)[i].green;
        quads[i].blue = (*own)[i].blue;
    }
    // Red is the low byte of colour: 0x00C08040 is searched as red 0x40, green 0x80, blue 0xC0.
    // The top byte is ignored.
    return NearestColourIndex(quads.data(), uint32_t(quads.size()), uint8_t(colour), uint8_t(colour >> 8),
                              uint8_t(colour >> 16));
}

bool DeleteObject(HPALETTE palette) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Reports success but keeps the entry, because dcs with no selection fall back on it.
    if (reinterpret_cast<uintptr_t>(palette) == kStockPaletteId) return true;
    // A dc that still has this palette selected keeps the id. Ids are not reused, so it cannot
    // come to mean a newer palette.
    if (table.palettes.erase(reinterpret_cast<uintptr_t>(palette)) == 0)
        return Fail(win32::kErrorInvalidHandle, false);
    return true;
}

HPALETTE GetStockPalette() {
    return reinterpret_cast<HPALETTE>(kStockPaletteId);
}

uint32_t GetSystemPaletteEntries(HDC dc, uint32_t start, uint32_t count, PaletteEntry* entries) {
    // Only an 8-bit dc has system entries to report.
    if (GetDeviceCaps(dc, kBitsPixel) != 8) return 0;
    constexpr uint32_t kSystemEntries = 256;
    if (!entries) return kSystemEntries;
    uint32_t copied = 0;
    for (uint32_t i = start; i < kSystemEntries && copied < count; ++i, ++copied) {
        // Indexes 0 to 9 map to themselves and 246 to 255 map to 10 to 19. Those between get 20,
        // one past the static colours, which selects the empty entry.
        const uint32_t fixed = i < 10 ? i : i >= 246 ? i - 236 : 20;
        entries[copied] = fixed < 20 ? PaletteEntry{kStaticColours[fixed][0], kStaticColours[fixed][1],
                                                    kStaticColours[fixed][2], 0}
                                     : PaletteEntry{};
    }
    return copied;
}

HDC CreateDCA(const char* driver, const char* device, const char*, const void*) {
    if (HDC printer = detail::CreatePrinterDc(driver, device)) return printer;
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    // The length test comes first so that the loop stays inside both strings. Case is ignored for
    // ASCII letters only: "Display" matches, "DISPLAY1" does not.
    bool display = driver != nullptr && std::strlen(driver) == 7;
    for (size_t i = 0; display && i < 7; ++i) display = lower(driver[i]) == "display"[i];
    if (!display) return Fail<HDC>(win32::kErrorInvalidParameter, nullptr);
    return CreateScreenDC();
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool background) {
    PixelImage image;
    // The image is fetched only to prove that the dc is valid, and before the table's lock is
    // taken.
    if (!dc || !GetDCImage(dc, image)) return Fail<HPALETTE>(win32::kErrorInvalidHandle, nullptr);
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Checked before the slot is looked up, since operator[] would otherwise add an entry for a
    // failed call.
    if (!table.Find(palette)) return Fail<HPALETTE>(win32::kErrorInvalidHandle, nullptr);
    uintptr_t& slot = table.selected[reinterpret_cast<uintptr_t>(dc)];
    // A slot just created holds 0, which is no palette's id, so the first selection answers the
    // stock palette.
    const uintptr_t before = slot != 0 ? slot : kStockPaletteId;
    slot = reinterpret_cast<uintptr_t>(palette);
    ++table.calls.selects;
    if (background) ++table.calls.backgroundSelects;
    table.calls.lastSelected = palette;
    return reinterpret_cast<HPALETTE>(before);
}

// Answers the size of the dc's palette and counts the call; no pixels or system entries change.
uint32_t RealizePalette(HDC dc) {
    PixelImage image;
    if (!dc || !GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, 0u);
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.selected.find(reinterpret_cast<uintptr_t>(dc));
    const std::vector<PaletteEntry>* palette = table.Find(
        reinterpret_cast<HPALETTE>(found != table.selected.end() ? found->second : kStockPaletteId));
    ++table.calls.realizes;
    // Null when the selected palette has since been deleted; the answer is then 0 without an
    // error.
    return palette ? uint32_t(palette->size()) : 0;
}

bool UnrealizeObject(HPALETTE palette) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.Find(palette)) return Fail(win32::kErrorInvalidHandle, false);
    ++table.calls.unrealizes;
    return true;
}

uint32_t SetSystemPaletteUse(HDC dc, uint32_t use) {
    PixelImage image;
    // Unlike SelectPalette, a bad dc gives the same invalid-parameter error as a bad use value.
    if (!dc || !GetDCImage(dc, image) || (use != kSysPalStatic && use != kSysPalNoStatic))
        return Fail(win32::kErrorInvalidParameter, 0u);
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uint32_t before = table.calls.systemUse;
    // One setting shared by all dcs, not kept per dc.
    table.calls.systemUse = use;
    ++table.calls.systemUseSets;
    return before;
}

PaletteCalls PaletteCallsForTesting() {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.calls;
}

void ResetPaletteCallsForTesting() {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    // This also puts the system use back to its initial value, as it is stored with the counters.
    // Palettes and selections stay.
    table.calls = PaletteCalls{};
}

HPALETTE CreateHalftonePalette(HDC dc) {
    if (GetDeviceCaps(dc, kBitsPixel) == 0) return nullptr; // no dc: its failure is set

    std::vector<uint8_t> block(4 + 256 * 4, 0);
    block[0] = 0x00;
    block[1] = 0x03; // version 0x300
    block[2] = 0x00;
    block[3] = 0x01; // 256 entries
    size_t at = 4;
    // A 6 x 6 x 6 cube fills entries 0 to 215 with red changing fastest, so the index is red + 6 *
    // green + 36 * blue. Levels 5, 2, 1 land at 53 as (255, 102, 51).
    for (int blue = 0; blue < 6; ++blue)
        for (int green = 0; green < 6; ++green)
            for (int red = 0; red < 6; ++red) {
                block[at++] = uint8_t(red * 51);
                block[at++] = uint8_t(green * 51);
                block[at++] = uint8_t(blue * 51);
                block[at++] = 0;
            }
    // Forty greys fill the remaining entries, 216 to 255. Adding 19 before dividing by 39 rounds
    // to nearest: step 1 gives 274 / 39 = 7, and step 39 gives exactly 255.
    for (int step = 0; step < 40; ++step) {
        const uint8_t grey = uint8_t((step * 255 + 19) / 39);
        block[at++] = grey;
        block[at++] = grey;
        block[at++] = grey;
        block[at++] = 0;
    }
    return CreatePalette(block.data());
}

} // namespace gdi
