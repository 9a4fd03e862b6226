// Pixel maps: row bytes and their extension, the accessors, pixel patterns and 32-bit byte orders.
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixelBuffers.h"

#include "outside/gdi/Palettes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr OSErr kPixMapParamErr = -50;
constexpr int32_t kExtensionBytes = 32;
// The row bytes take the last four of the extension's 32 bytes; the first four hold its size.
constexpr int32_t kExtensionRowBytesAt = 28;
constexpr int32_t kPixPatBytes = 32;
// The first value that goes to the extension: a row of 16382 bytes is stored in the field itself,
// one of 16383 is not.
constexpr int32_t kWidestPlainRow = 0x3FFF;

PixMap* PixMapRecordOf(PixMapHandle map) {
    return map != nullptr ? *map : nullptr;
}

// A missing world, map handle or record gives null, so the format calls below need a single test.
PixMap* WorldMap(GWorldPtr world) {
    return world != nullptr ? PixMapRecordOf(world->colour.portPixMap) : nullptr;
}

// The presence of the extension decides, not the marker in the field: 0x3F3F is also a possible
// plain row size (16191 bytes).
int32_t RowBytesOf(const PixMap& map) {
    if (map.pmExt != nullptr && *map.pmExt != nullptr) {
        int32_t value = 0;
        std::memcpy(&value, *map.pmExt + kExtensionRowBytesAt, sizeof value);
        return value;
    }
    // Drops the two flag bits: a field of 0x8280 gives 0x280, or 640 bytes. The unsigned cast
    // comes first because the flag makes the field negative.
    return uint16_t(map.rowBytes) & 0x3FFF;
}

// The device map whose description the next colour port's map copies (RequestDevicePixMap).
PixMapHandle g_requestedDeviceMap = nullptr;

} // namespace

namespace elvast::toolbox {

void ReversePixelBytes(PixMap& map) {
    if (map.baseAddr == nullptr) return;
    const int32_t rowBytes = RowBytesOf(map);
    for (int32_t y = 0; y < map.height; ++y) {
        // Each row starts from the row bytes rather than where the last one ended, so padding
        // after the last pixel is skipped and left as it was.
        uint8_t* pixel = reinterpret_cast<uint8_t*>(map.baseAddr) + size_t(y) * size_t(rowBytes);
        // Whole words through memcpy (rows need not be word-aligned), which compilers turn into
        // vector byte shuffles.
        for (int32_t x = 0; x < map.width; ++x, pixel += 4) {
            uint32_t word;
            std::memcpy(&word, pixel, sizeof word);
            // 0x11223344 becomes 0x44332211; a second pass over the map restores the first state.
            word = __builtin_bswap32(word);
            std::memcpy(pixel, &word, sizeof word);
        }
    }
}

PixMapHandle NewPortPixMap() {
    PixMapHandle handle = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (handle == nullptr) return nullptr;
    PixMap& map = **handle;
    // The request is cleared before it is examined, so even one whose record is gone is used up
    // and the defaults below apply.
    const PixMapHandle request = std::exchange(g_requestedDeviceMap, nullptr);
    if (request != nullptr && *request != nullptr) {
        const PixMap& device = **request;
        // Only descriptive fields are copied. The base address, dc, bitmap, extension and colour
        // table keep the zeros of the cleared handle.
        map.rowBytes = device.rowBytes;
        map.bounds = device.bounds;
        map.pmVersion = device.pmVersion;
        map.packType = device.packType;
        map.packSize = device.packSize;
        map.hRes = device.hRes;
        map.vRes = device.vRes;
        map.pixelType = device.pixelType;
        map.pixelSize = device.pixelSize;
        map.cmpCount = device.cmpCount;
        map.cmpSize = device.cmpSize;
        map.planeBytes = device.planeBytes;
        return handle;
    }
    // The flag with zero row bytes; SizeWorldPixels stores the real figure once a section exists.
    map.rowBytes = int16_t(0x8000);
    map.pixelSize = gbits_per_pixel;
    map.cmpSize = gbits_per_pixel;
    if (map.pixelSize > 8) map.pixelType = 16;
    map.pmTable = StandardTableForDepth(map.pixelSize);
    return handle;
}

// Keeps just the handle, which is read when the next map is made, so it must stay valid until
// then. A later request replaces an earlier one, and null withdraws it.
void RequestDevicePixMap(PixMapHandle device) {
    g_requestedDeviceMap = device;
}

void DisposePortPixMap(PixMapHandle handle) {
    if (handle == nullptr) return;
    PixMap& map = **handle;
    if (map.bitmap != nullptr) {
        // GDI does not delete a bitmap that is still selected into a dc, so the earlier object
        // goes back first.
        if (map.dc != nullptr && map.savedObject != nullptr) gdi::SelectObject(map.dc, map.savedObject);
        DeletePixelBuffer(map.dc, map.bitmap);
    }
    if (map.dc != nullptr) {
        if (map.ownsDC)
            gdi::DeleteDC(map.dc);
        else if (map.window != 0)
            win32::ReleaseDC(map.window, map.dc);
    }
    // After the dc, since giving a dc back needs its window to exist.
    if (map.window != 0) win32::DestroyWindow(map.window);
    // The extension goes before the record, because map refers into the block that the last call
    // frees.
    if (map.pmExt != nullptr) DisposeHandle(map.pmExt);
    DisposeHandle(reinterpret_cast<Handle>(handle));
}

bool SizeWorldPixels(GrafPort& world, const Rect& rect, int16_t depth) {
    PixMap& map = **world.colour.portPixMap;
    // Remembered so that a failure further down deletes only a dc made by this call.
    const bool madeDc = map.dc == nullptr;
    if (madeDc) {
        // The display dc serves only as the model for the memory dc and is deleted straight away.
        gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        map.dc = display != nullptr ? EMUL_CreateCompatibleDC(display) : nullptr;
        if (display != nullptr) gdi::DeleteDC(display);
        if (map.dc == nullptr) return false;
    }
    const int32_t width = int32_t(rect.right) - rect.left;
    const int32_t height = int32_t(rect.bottom) - rect.top;
    if (width == map.width && height == map.height) return true;
    const int16_t pixelSize = depth != 0 ? depth : gbits_per_pixel;
    // The results are collected in locals, so the map keeps its own pixels, format and masks until
    // the new section is known to be usable.
    void* bits = nullptr;
    int32_t format = map.format;
    uint32_t masks[4] = {};
    gdi::HBITMAP section = CreatePixelBuffer(map.dc, width, height, pixelSize, &bits, &format, masks);
    gdi::BitmapDescription description;
    // Read before SetPixRowBytes overwrites it; the row copy below still needs the old stride.
    const int32_t oldRowBytes = RowBytesOf(map);
    // The map is changed by the last of the three tests only, once the section exists and has
    // reported its real stride.
    if (section == nullptr || gdi::GetObjectA(section, sizeof description, &description) == 0 ||
        !SetPixRowBytes(map, description.widthBytes, false)) {
        if (section != nullptr) DeletePixelBuffer(map.dc, section);
        if (madeDc) {
            gdi::DeleteDC(map.dc);
            // Cleared so that the next call makes a new dc instead of using the deleted one.
            map.dc = nullptr;
        } else if (map.bitmap != nullptr) {
            SetPixRowBytes(map, oldRowBytes, false); // the old pixels stay the world's
        }
        return false;
    }
    // The new section is complete: the old one gives up its place, its rows copied over top-left.
    gdi::HBITMAP old = map.bitmap;
    if (old != nullptr) {
        gdi::SelectObject(map.dc, map.savedObject);
        const int32_t rows = std::min<int32_t>(map.height, height);
        // Going from 100 x 50 to 80 x 60 at 32 bits copies 50 rows of min(400, 320) = 320 bytes.
        const size_t bytes = size_t(std::min(oldRowBytes, description.widthBytes));
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * size_t(description.widthBytes),
                        reinterpret_cast<const uint8_t*>(map.baseAddr) + size_t(y) * size_t(oldRowBytes),
                        bytes);
        DeletePixelBuffer(map.dc, old);
    }
    map.ownsDC = 1;
    map.baseAddr = static_cast<Ptr>(bits);
    map.bitmap = section;
    map.format = format;
    std::memcpy(map.masks, masks, sizeof masks);
    map.pixelSize = pixelSize;
    map.cmpSize = pixelSize;
    if (pixelSize > 8) map.pixelType = 16;
    map.bounds = Rect{rect.top, rect.left, int16_t(rect.top + height), int16_t(rect.left + width)};
    map.width = int16_t(width);
    map.height = int16_t(height);
    map.depth = pixelSize;
    // The old section was deselected above, so what is saved here is again the dc's earlier
    // object, never a deleted section.
    map.savedObject = gdi::SelectObject(map.dc, section);
    // SetOrigin works on the current port, so the world is made current for the call and the
    // caller's port is put back.
    GrafPtr previous = qd.thePort;
    _SetPort(&world);
    SetOrigin(rect.left, rect.top);
    _SetPort(previous);
    return true;
}

// Row bytes of 1280 are stored as 0x8500, or 0xC500 for a window. On failure the field and the
// map's earlier state are unchanged.
bool SetPixRowBytes(PixMap& map, int32_t rowBytes, bool window) {
    const int16_t flags = int16_t(window ? 0xC000 : 0x8000);
    if (rowBytes < kWidestPlainRow) {
        if (map.pmExt != nullptr) DisposeHandle(map.pmExt);
        // Must be null once disposed, as RowBytesOf would otherwise prefer the extension to the
        // field.
        map.pmExt = nullptr;
        map.rowBytes = int16_t(flags | rowBytes);
        return true;
    }
    // An extension left from an earlier wide row is reused, and only its value is rewritten.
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

// Answers the pixel size, which is set when the map is made, not the depth field, which
// SizeWorldPixels fills later.
int16_t GetPixDepth(PixMapHandle map) {
    PixMap* record = PixMapRecordOf(map);
    return record != nullptr ? record->pixelSize : 0;
}

uint32_t GetPixelsState(PixMapHandle) {
    return 0xC0;
}

void SetPixelsState(PixMapHandle, uint32_t) {}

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

// The public numbers run opposite to the stored codes. A null format pointer is allowed and still
// tells whether the world has a map.
OSErr EMUL_GetGWorld32PixmapFormat(GWorldPtr world, int32_t* format) {
    PixMap* map = WorldMap(world);
    if (map == nullptr) return kPixMapParamErr;
    if (format != nullptr)
        *format = map->format == kPixFormatClassic ? 0 : map->format == kPixFormatWin32 ? 1 : -1;
    return 0;
}

// Relabels the pixels only. Numbers other than 0 and 1 are ignored and still answer 0.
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
    // Needed because the reversal is its own inverse: running it for an unchanged format would
    // spoil the pixels.
    if (code == map->format) return 0;
    // Win32 bytes 10 20 30 FF (blue, green, red, alpha) become FF 30 20 10, the classic alpha,
    // red, green, blue.
    elvast::toolbox::ReversePixelBytes(*map);
    map->format = code;
    return 0;
}
