// Logical palettes of the GDI stand-in, by id under one lock.
#include "outside/gdi/Palettes.h"

#include "outside/gdi/Fail.h"
#include "outside/gdi/Raster.h"
#include "outside/win32/LastError.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

class PaletteTable {
public:
    std::mutex mutex;
    uintptr_t next = 0x40000;
    std::unordered_map<uintptr_t, std::vector<PaletteEntry>> palettes;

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
    const uint32_t version = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    const uint32_t count = uint32_t(in[2]) | uint32_t(in[3]) << 8;
    if (version != 0x300 || count == 0) return Fail<HPALETTE>(win32::kErrorInvalidParameter, nullptr);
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
    if (!entries) return uint32_t(own->size());
    uint32_t copied = 0;
    for (; copied < count && start + copied < own->size(); ++copied) entries[copied] = (*own)[start + copied];
    return copied;
}

uint32_t GetNearestPaletteIndex(HPALETTE palette, uint32_t colour) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::vector<PaletteEntry>* own = table.Find(palette);
    if (!own) return Fail(win32::kErrorInvalidHandle, kClrInvalid);
    std::vector<RgbQuad> quads(own->size());
    for (size_t i = 0; i < own->size(); ++i) {
        quads[i].red = (*own)[i].red;
        quads[i].green = (*own)[i].green;
        quads[i].blue = (*own)[i].blue;
    }
    return NearestColourIndex(quads.data(), uint32_t(quads.size()), uint8_t(colour), uint8_t(colour >> 8),
                              uint8_t(colour >> 16));
}

bool DeleteObject(HPALETTE palette) {
    PaletteTable& table = PaletteTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.palettes.erase(reinterpret_cast<uintptr_t>(palette)) == 0)
        return Fail(win32::kErrorInvalidHandle, false);
    return true;
}

} // namespace gdi
