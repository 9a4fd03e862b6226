// The display palette calls over display dcs made through the purge-and-retry template.
#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/StandardTables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The caller owns the dc and must hand it to DeleteDC. It can be null, so both callers test it
// before they select or set anything.
gdi::HDC NewDisplayDC() {
    return elvast::toolbox::CreateDCRetrying("DISPLAY", nullptr, nullptr, nullptr);
}

constexpr uint8_t kNoCollapse = 0x04;
// 256 system palette entries less the twenty static colours, ten at each end: 236.
constexpr int32_t kMostBetweenStatics = 236;

// The values index g_standardTables, and kStandardTables is its length, so a new table goes before
// that last name.
enum StandardTable { kTwoGray, kGray256, kGray16, kFourGray, kEightBit, kEightColourCube, kStandardTables };
// Owned here: StartDisplayPalette fills the slots, StandardTableForDepth lends them out, and
// DisposeStandardTables frees them.
CTabHandle g_standardTables[kStandardTables] = {};

// Lets a null from a table maker pass straight through, so that a Make call can be wrapped without
// a test.
CTabHandle WithKind(CTabHandle table, int16_t kind) {
    if (table != nullptr) elvast::toolbox::GiveTableKind(table, kind);
    return table;
}

} // namespace

ELVAST_C gdi::HPALETTE EMUL_AssertJMPalette() {
    const gdi::HPALETTE before = gcurrent_palette;
    if (gbits_per_pixel != 8) return before;
    const gdi::HDC dc = NewDisplayDC();
    if (gcurrent_palette != nullptr) {
        if (dc != nullptr) {
            gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic);
            gdi::SelectPalette(dc, gcurrent_palette, true);
            // GDI remembers how a realized palette was mapped. Unrealizing it makes the next
            // RealizePalette map every entry afresh, which the changed static colour use requires.
            gdi::UnrealizeObject(gcurrent_palette);
            gdi::RealizePalette(dc);
        }
    } else {
        if (dc != nullptr) {
            gdi::SelectPalette(dc, gworld_palette, true);
            gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic);
            gdi::RealizePalette(dc);
        }
        // Done even without a dc, so the next call takes the branch above; this first call still
        // answers the null it found.
        gcurrent_palette = gworld_palette;
    }
    if (dc != nullptr) gdi::DeleteDC(dc);
    return before;
}

// gcurrent_palette is left alone, so a later EMUL_AssertJMPalette realizes the same palette again.
ELVAST_C void EMUL_AssertSystemPalette() {
    if (gbits_per_pixel != 8) return;
    const gdi::HDC dc = NewDisplayDC();
    if (dc == nullptr) return;
    gdi::SetSystemPaletteUse(dc, gdi::kSysPalStatic);
    gdi::DeleteDC(dc);
}

gdi::HPALETTE elvast::toolbox::PaletteFromTable(int32_t wanted, CTabHandle table) {
    if (table == nullptr || *table == nullptr) return nullptr;
    // ctSize is the index of the last entry, hence the one added.
    const int32_t entries = (*table)->ctSize + 1;
    const bool middle = TableKind(table) == 2;
    const int32_t n =
        middle ? std::min(entries, kMostBetweenStatics) : std::max(0, std::min(wanted, entries));
    // A kind 2 table of 256 entries gives 256 % 236 = 20, halved to 10, so entries 10 to 245 are
    // taken. With 236 entries the start is 0.
    const int32_t start = middle ? (entries % kMostBetweenStatics) / 2 : 0;
    const bool full = gbits_per_pixel == 8 && n <= kMostBetweenStatics;
    const int32_t count = full ? 256 : n;
    if (count == 0) return nullptr;
    std::vector<gdi::PaletteEntry> colours(static_cast<size_t>(count));
    const int32_t first = full ? 10 : 0;
    for (int32_t i = 0; i < n; ++i) {
        // Table colours have 16 bits per component and palette entries 8, so the high byte is
        // kept: 0xFFFF becomes 255.
        const RGBColor rgb = TableEntry(table, start + i).rgb;
        colours[size_t(first + i)] =
            gdi::PaletteEntry{uint8_t(rgb.red >> 8), uint8_t(rgb.green >> 8), uint8_t(rgb.blue >> 8), 0};
    }
    if (full) {
        const uint8_t(*statics)[4] = StaticColours();
        for (int32_t i = 0; i < 10; ++i) {
            colours[size_t(i)] = gdi::PaletteEntry{statics[i][0], statics[i][1], statics[i][2], 0};
            colours[size_t(246 + i)] =
                gdi::PaletteEntry{statics[10 + i][0], statics[10 + i][1], statics[10 + i][2], 0};
        }
        if (gworld_palette != nullptr) {
            // With n = 216 this reads 30 entries from 226 to 255, so the last ten static colours
            // placed above are replaced by gworld_palette's own.
            gdi::GetPaletteEntries(gworld_palette, uint32_t(10 + n), uint32_t(256 - 10 - n),
                                   colours.data() + 10 + n);
        } else {
            for (int32_t i = 10 + n; i < 246; ++i) colours[size_t(i)] = gdi::PaletteEntry{253, 0, 0, 0};
        }
    }
    // Laid out as GDI's LOGPALETTE: two 16-bit fields, then four bytes per entry, so 256 entries
    // take 1028 bytes.
    std::vector<uint8_t> log(4 + 4 * size_t(count));
    elvast::toolbox::PutField16(log.data(), 0x0300); // the palette version
    elvast::toolbox::PutField16(log.data() + 2, uint16_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const gdi::PaletteEntry& colour = colours[size_t(i)];
        uint8_t* at = log.data() + 4 + 4 * size_t(i);
        at[0] = colour.red;
        at[1] = colour.green;
        at[2] = colour.blue;
        at[3] = i == 0 ? 0 : kNoCollapse;
    }
    return EMUL_CreatePalette(log.data());
}

void elvast::toolbox::StartDisplayPalette() {
    if (gbits_per_pixel == 4) {
        CTabHandle colours = GetCTable(2);
        gworld_palette = PaletteFromTable(16, colours);
        // The palette holds its own copy of the colours, so the table can go at once.
        DisposeCTable(colours);
        EMUL_AssertJMPalette();
    } else if (gbits_per_pixel == 8) {
        CTabHandle cube = WithKind(MakeColorCube(6, true), 2);
        // The table is kind 2, so the 256 is ignored and at most 236 entries are taken. During
        // this call gworld_palette still has its earlier value, which supplies the filler entries.
        gdi::HPALETTE palette = PaletteFromTable(256, cube);
        DisposeCTable(cube);
        gworld_palette = palette;
        EMUL_AssertJMPalette();
    } else {
        gworld_palette = gdi::GetStockPalette();
        gcurrent_palette = gworld_palette;
    }
    // A second start-up keeps the tables it made before: pixel maps made since hold them.
    if (g_standardTables[kTwoGray] != nullptr) return;
    // This slot doubles as the mark that the tables exist, tested just above.
    g_standardTables[kTwoGray] = WithKind(MakeGrayRamp(2, true), 2);
    g_standardTables[kGray256] = WithKind(MakeGrayRamp(256, false), 0);
    g_standardTables[kGray16] = WithKind(MakeGrayRamp(16, false), 0);
    g_standardTables[kFourGray] = WithKind(MakeGrayRamp(4, false), 0);
    g_standardTables[kEightBit] = GetCTable(8);
    g_standardTables[kEightColourCube] = WithKind(MakeRampCube(2), 2);
}

// The answer is lent: g_standardTables keeps the handle, and a caller that disposed it would leave
// a dead handle for the next pixel map.
CTabHandle elvast::toolbox::StandardTableForDepth(int16_t depth) {
    if (depth > 8) return g_standardTables[kTwoGray];
    switch (depth) {
    case 8:
        return g_standardTables[kEightBit];
    case 4:
        return g_standardTables[kEightColourCube];
    case 2:
        return g_standardTables[kFourGray];
    default:
        return nullptr;
    }
}

void elvast::toolbox::DisposeStandardTables() {
    for (CTabHandle& table : g_standardTables) {
        if (table != nullptr) DisposeCTable(table);
        // Clearing the slot lets StartDisplayPalette build the tables again and makes a second
        // disposal do nothing.
        table = nullptr;
    }
}
