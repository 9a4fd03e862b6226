// Colour cubes, seeds and the colour-value conversions of the emulation.
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32/DebuggerOutput.h"

#include <cstring>

namespace {

constexpr int64_t kMostEntries = 32768; // the size field is a signed 16-bit entries - 1
constexpr uint8_t kGrayLevels[18] = {6,   19,  31,  44,  57,  70,  83,  95,  108,
                                     121, 137, 153, 169, 185, 205, 221, 237, 253};

constexpr int32_t kReservedAtEachEnd = 10;
constexpr int64_t kSystemCubeEntries = 256;

int32_t g_colorSeed = 1;
// The first ten and the last ten entries of the system palette (red, green, blue, flags), as the
// main device saved them; zero until then.
uint8_t g_staticColours[20][4] = {};
bool g_matchingTextWritten = false;

// Level i of c as a 16-bit component; a cube of one level is black.
uint16_t Ramp(int64_t i, int64_t c) {
    return c > 1 ? static_cast<uint16_t>(i * 0xFFFF / (c - 1)) : 0;
}

} // namespace

uint32_t elvast::toolbox::ColorValueOf(const RGBColor& rgb) {
    const uint32_t value =
        uint32_t(rgb.red >> 8) | uint32_t(rgb.green >> 8) << 8 | uint32_t(rgb.blue >> 8) << 16;
    if (!g_matchingTextWritten) {
        g_matchingTextWritten = true;
        win32::OutputDebugStringA("Pending MatchColor(), Quickdraw\r\n");
    }
    return value;
}

RGBColor elvast::toolbox::RGBOfColorValue(uint32_t value) {
    return RGBColor{uint16_t((value & 0xFF) << 8), uint16_t(value & 0xFF00), uint16_t((value >> 8) & 0xFF00)};
}

CTabHandle elvast::toolbox::MakeColorCube(int32_t levels, bool withSystemColours) {
    if (levels < 0) return nullptr;
    const int64_t c = levels;
    const int64_t cubeEntries = c * c * c; // 64 bits: any 16-bit id fits
    const int64_t coloured = cubeEntries + (c == 6 ? 18 : 0);
    const int64_t first = withSystemColours ? kReservedAtEachEnd : 0;
    if (withSystemColours && first + coloured > kSystemCubeEntries - kReservedAtEachEnd) return nullptr;
    const int64_t entries = withSystemColours ? kSystemCubeEntries : coloured;
    if (entries > kMostEntries) return nullptr;
    const auto bytes =
        static_cast<Size>(offsetof(ColorTable, ctTable) + sizeof(ColorEntry) * size_t(entries));
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(bytes));
    if (table == nullptr) return nullptr;
    ColorTable& record = **table;
    record.ctSeed = static_cast<int32_t>(c + 800);
    record.ctFlags = 0;
    record.ctSize = static_cast<int16_t>(entries - 1);
    // The record declares one entry; the others are reached through their byte offsets.
    auto put = [&](int64_t position, uint16_t red, uint16_t green, uint16_t blue) {
        ColorEntry entry{static_cast<int16_t>(position), RGBColor{red, green, blue}};
        __builtin_memcpy(reinterpret_cast<uint8_t*>(&record) + offsetof(ColorTable, ctTable) + 8 * position,
                         &entry, sizeof entry);
    };
    for (int64_t r = 0; r < c; ++r)
        for (int64_t g = 0; g < c; ++g)
            for (int64_t b = 0; b < c; ++b)
                put(first + cubeEntries - 1 - (r * c * c + g * c + b), Ramp(r, c), Ramp(g, c), Ramp(b, c));
    if (c == 6)
        for (int i = 0; i < 18; ++i) {
            const auto level = static_cast<uint16_t>(kGrayLevels[i] << 8);
            put(first + cubeEntries + i, level, level, level);
        }
    if (withSystemColours) {
        // The first ten saved colours at 0 to 9, the last ten from 255 down to 246.
        for (int32_t i = 0; i < kReservedAtEachEnd; ++i) {
            const uint8_t* low = g_staticColours[i];
            const uint8_t* high = g_staticColours[kReservedAtEachEnd + i];
            put(i, uint16_t(low[0] << 8), uint16_t(low[1] << 8), uint16_t(low[2] << 8));
            put(kSystemCubeEntries - 1 - i, uint16_t(high[0] << 8), uint16_t(high[1] << 8),
                uint16_t(high[2] << 8));
        }
    }
    return table;
}

void elvast::toolbox::SaveStaticColours(const uint8_t colours[20][4]) {
    std::memcpy(g_staticColours, colours, sizeof g_staticColours);
}

const uint8_t (*elvast::toolbox::StaticColours())[4] {
    return g_staticColours;
}

ELVAST_C CTabHandle GetCTable(int16_t id) {
    // A 'clut' resource first: an 8-byte header, then 8-byte entries whose value fields become their
    // indexes. One under 8 bytes or with a partial entry is not used (nothing is read past it).
    constexpr OSType kColourTableType = 0x636C7574; // 'clut'
    Handle resource = GetResource(kColourTableType, id);
    const Size size = resource != nullptr && *resource != nullptr ? GetHandleSize(resource) : 0;
    if (size >= 8 && (size - 8) % 8 == 0 && (size - 8) / 8 <= kMostEntries) {
        const int32_t entries = int32_t((size - 8) / 8);
        auto made = reinterpret_cast<CTabHandle>(
            NewHandleClear(Size(offsetof(ColorTable, ctTable) + sizeof(ColorEntry) * size_t(entries))));
        if (made == nullptr) return nullptr;
        (*made)->ctSize = int16_t(entries - 1);
        auto* at = reinterpret_cast<uint8_t*>(*made) + offsetof(ColorTable, ctTable);
        for (int32_t i = 0; i < entries; ++i) {
            ColorEntry entry;
            std::memcpy(&entry, *resource + 8 + 8 * size_t(i), sizeof entry);
            entry.value = int16_t(i);
            std::memcpy(at + 8 * size_t(i), &entry, sizeof entry);
        }
        return made;
    }
    CTabHandle table = elvast::toolbox::MakeColorCube(id == 1 ? 6 : id);
    if (table != nullptr) (*table)->ctSeed = id;
    return table;
}

ELVAST_C void DisposeCTable(CTabHandle table) {
    if (table == nullptr) return;
    if ((*table)->reservedHandle != nullptr) DisposeHandle((*table)->reservedHandle);
    DisposeHandle(reinterpret_cast<Handle>(table));
}

ELVAST_C void DisposCTable(CTabHandle table) {
    DisposeCTable(table);
}

ELVAST_C int32_t GetCTSeed() {
    g_colorSeed = (g_colorSeed & 0x7FFFFFFF) + 1;
    return g_colorSeed;
}

ColorEntry elvast::toolbox::TableEntry(CTabHandle table, int32_t index) {
    ColorEntry entry;
    std::memcpy(&entry,
                reinterpret_cast<const uint8_t*>(*table) + offsetof(ColorTable, ctTable) + 8 * size_t(index),
                sizeof entry);
    return entry;
}

int32_t elvast::toolbox::CurrentColorSeed() {
    return g_colorSeed;
}

void elvast::toolbox::ResetColorStateForTesting() {
    g_colorSeed = 1;
    g_matchingTextWritten = false;
}
