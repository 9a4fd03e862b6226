// Colour cubes, seeds and the colour-value conversions of the emulation.
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/MemoryManager.h"

#include "outside/win32/DebuggerOutput.h"

namespace {

constexpr int64_t kMostEntries = 32768; // the size field is a signed 16-bit entries - 1
constexpr uint8_t kGrayLevels[18] = {6,   19,  31,  44,  57,  70,  83,  95,  108,
                                     121, 137, 153, 169, 185, 205, 221, 237, 253};

int32_t g_colorSeed = 1;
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

CTabHandle elvast::toolbox::MakeColorCube(int32_t levels) {
    if (levels < 0) return nullptr;
    const int64_t c = levels;
    const int64_t cubeEntries = c * c * c; // 64 bits: any 16-bit id fits
    const int64_t entries = cubeEntries + (c == 6 ? 18 : 0);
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
                put(cubeEntries - 1 - (r * c * c + g * c + b), Ramp(r, c), Ramp(g, c), Ramp(b, c));
    if (c == 6)
        for (int i = 0; i < 18; ++i) {
            const auto level = static_cast<uint16_t>(kGrayLevels[i] << 8);
            put(cubeEntries + i, level, level, level);
        }
    return table;
}

ELVAST_C CTabHandle GetCTable(int16_t id) {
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

ELVAST_C int32_t Color2Index(const RGBColor*) {
    return 0;
}

ELVAST_C Boolean GetGray(void*, const RGBColor*, RGBColor*) {
    return 0;
}

int32_t elvast::toolbox::CurrentColorSeed() {
    return g_colorSeed;
}

void elvast::toolbox::ResetColorStateForTesting() {
    g_colorSeed = 1;
    g_matchingTextWritten = false;
}
