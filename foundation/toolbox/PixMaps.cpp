// Pixel maps: row bytes and their extension, the accessors, pixel patterns and 32-bit byte orders.
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/MemoryManager.h"

#include <cstring>
#include <utility>

namespace {

constexpr OSErr kPixMapParamErr = -50;
constexpr int32_t kExtensionBytes = 32;
constexpr int32_t kExtensionRowBytesAt = 28;
constexpr int32_t kPixPatBytes = 32;
constexpr int32_t kWidestPlainRow = 0x3FFF;

PixMap* PixMapRecordOf(PixMapHandle map) {
    return map != nullptr ? *map : nullptr;
}

PixMap* WorldMap(GWorldPtr world) {
    return world != nullptr ? PixMapRecordOf(world->colour.portPixMap) : nullptr;
}

int32_t RowBytesOf(const PixMap& map) {
    if (map.pmExt != nullptr && *map.pmExt != nullptr) {
        int32_t value = 0;
        std::memcpy(&value, *map.pmExt + kExtensionRowBytesAt, sizeof value);
        return value;
    }
    return uint16_t(map.rowBytes) & 0x3FFF;
}

// Reverses the byte order of each of the map's width x height 32-bit pixels, row by row.
void ReversePixelBytes(PixMap& map) {
    if (map.baseAddr == nullptr) return;
    const int32_t rowBytes = RowBytesOf(map);
    for (int32_t y = 0; y < map.height; ++y) {
        uint8_t* pixel = reinterpret_cast<uint8_t*>(map.baseAddr) + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < map.width; ++x, pixel += 4) {
            std::swap(pixel[0], pixel[3]);
            std::swap(pixel[1], pixel[2]);
        }
    }
}

} // namespace

namespace elvast::toolbox {

bool SetPixRowBytes(PixMap& map, int32_t rowBytes, bool window) {
    const int16_t flags = int16_t(window ? 0xC000 : 0x8000);
    if (rowBytes < kWidestPlainRow) {
        if (map.pmExt != nullptr) DisposeHandle(map.pmExt);
        map.pmExt = nullptr;
        map.rowBytes = int16_t(flags | rowBytes);
        return true;
    }
    if (map.pmExt == nullptr) {
        map.pmExt = NewHandleClear(kExtensionBytes);
        if (map.pmExt == nullptr) return false;
        const int32_t size = kExtensionBytes;
        std::memcpy(*map.pmExt, &size, sizeof size);
    }
    std::memcpy(*map.pmExt + kExtensionRowBytesAt, &rowBytes, sizeof rowBytes);
    map.rowBytes = int16_t(flags | kRowBytesInExtension);
    return true;
}

} // namespace elvast::toolbox

Ptr GetPixBaseAddr(PixMapHandle map) {
    PixMap* record = PixMapRecordOf(map);
    return record != nullptr ? record->baseAddr : nullptr;
}

int32_t GetPixRowBytes(PixMapHandle map) {
    PixMap* record = PixMapRecordOf(map);
    return record != nullptr ? RowBytesOf(*record) : 0;
}

void GetPixBounds(PixMapHandle map, Rect* bounds) {
    PixMap* record = PixMapRecordOf(map);
    if (record != nullptr && bounds != nullptr) *bounds = record->bounds;
}

int16_t GetPixDepth(PixMapHandle map) {
    PixMap* record = PixMapRecordOf(map);
    return record != nullptr ? record->pixelSize : 0;
}

uint32_t GetPixelsState(PixMapHandle) {
    return 0xC0;
}

void SetPixelsState(PixMapHandle, uint32_t) {}

Boolean LockPixels(PixMapHandle) {
    return 1;
}

void UnlockPixels(PixMapHandle) {}

PixMapHandle GetPortPixMap(GrafPtr port) {
    return port != nullptr ? port->colour.portPixMap : nullptr;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) {
    return GetPortPixMap(world);
}

Handle NewPixPat() {
    return NewHandleClear(kPixPatBytes);
}

void DisposePixPat(Handle pattern) {
    if (pattern != nullptr) DisposeHandle(pattern);
}

Handle GetPortPenPixPat(GrafPtr, Handle pattern) {
    return pattern;
}

Handle GetPortBackPixPat(GrafPtr, Handle pattern) {
    return pattern;
}

void SetPortPenPixPat(GrafPtr, Handle) {}

void SetPortBackPixPat(GrafPtr, Handle) {}

OSErr EMUL_GetGWorld32PixmapFormat(GWorldPtr world, int32_t* format) {
    PixMap* map = WorldMap(world);
    if (map == nullptr) return kPixMapParamErr;
    if (format != nullptr)
        *format = map->format == kPixFormatClassic ? 0 : map->format == kPixFormatWin32 ? 1 : -1;
    return 0;
}

OSErr EMUL_AssumeGWorld32PixmapFormat(GWorldPtr world, int32_t format) {
    PixMap* map = WorldMap(world);
    if (map == nullptr) return kPixMapParamErr;
    if (format == 0 || format == 1) map->format = format == 0 ? kPixFormatClassic : kPixFormatWin32;
    return 0;
}

OSErr EMUL_SetGWorld32PixmapFormat(GWorldPtr world, int32_t format) {
    PixMap* map = WorldMap(world);
    if (map == nullptr) return kPixMapParamErr;
    if (format != 0 && format != 1) return 0;
    const int32_t code = format == 0 ? kPixFormatClassic : kPixFormatWin32;
    if (code == map->format) return 0;
    ReversePixelBytes(*map);
    map->format = code;
    return 0;
}
