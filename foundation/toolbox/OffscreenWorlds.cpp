// Offscreen graphics worlds: colour ports over bitmap sections, their resizing, and the byte-order
// rewrite of a pixel map for another format code.
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Regions.h"

#include <cstring>

namespace {

// Makes, resizes and selects offscreen drawing ports, and converts pixels or colour tables from
// one channel order to another. NewGWorld and UpdateGWorld both test the bounds with UsableBounds
// and then leave the pixels to SizeWorldPixels, so a refused size and a failed allocation give the
// same error code. A caller keeps the current port and device with GetGWorld, draws after
// SetGWorld, sets the kept pair again and gives the world up through DisposeGWorld.
constexpr OSErr kWorldMemFullErr = -108;
constexpr OSErr kWorldParamErr = -50;
constexpr uint32_t kWin32Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// Width and height of bounds when both are above 0 and fit the map's 16-bit size fields.
bool UsableBounds(const Rect& bounds) {
    // The difference is taken in 32 bits: a left of -20000 and a right of 20000 give 40000, which
    // is refused and not wrapped to a negative width.
    const int32_t width = int32_t(bounds.right) - bounds.left;
    const int32_t height = int32_t(bounds.bottom) - bounds.top;
    return width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF;
}

// The byte of the pixel a mask selects: the lowest byte of the mask that is not zero (0 for none).
int32_t MaskByte(uint32_t mask) {
    // 0x00FF0000 has its first non-zero byte at shift 16, so the answer is 2.
    for (int32_t byte = 0; byte < 4; ++byte)
        if (((mask >> (8 * byte)) & 0xFF) != 0) return byte;
    return 0;
}

} // namespace

OSErr NewGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle, GDHandle, uint32_t) {
    if (world == nullptr || bounds == nullptr) return kWorldParamErr;
    *world = nullptr;
    if (!UsableBounds(*bounds)) return kWorldMemFullErr;
    const Rect rect{0, 0, int16_t(bounds->bottom - bounds->top), int16_t(bounds->right - bounds->left)};
    const int16_t screenDepth = gbits_per_pixel;
    // The global holds the requested depth only while the port is made. It is put back before the
    // null test, so that a failure does not leave it changed; depth 0 keeps the current one.
    if (depth != 0) gbits_per_pixel = depth;
    GrafPtr port = CreateNewPort();
    gbits_per_pixel = screenDepth;
    if (port == nullptr) return kWorldMemFullErr;
    PixMap& map = **port->colour.portPixMap;
    map.rowBytes = int16_t(map.rowBytes & ~0x4000);
    port->notAWindow = 1;
    port->portRect = rect;
    if (!elvast::toolbox::SizeWorldPixels(*port, rect, depth)) {
        // *world is still null from the start, so the half-made port has to be released here.
        DisposePort(port);
        return kWorldMemFullErr;
    }
    *world = port;
    return 0;
}

void DisposeGWorld(GWorldPtr world) {
    DisposePort(world);
}

OSErr UpdateGWorld(GWorldPtr* world, int16_t depth, const Rect* bounds, CTabHandle, GDHandle, uint32_t) {
    if (world == nullptr || *world == nullptr || bounds == nullptr || (*world)->colour.portPixMap == nullptr)
        return kWorldParamErr;
    if (!UsableBounds(*bounds)) return kWorldMemFullErr;
    GWorldPtr port = *world;
    GrafPtr previous = qd.thePort;
    _SetPort(port);
    // Kept because portRect and visRgn change before it is known whether the pixels can be
    // resized.
    const Rect before = port->portRect;
    port->portRect = *bounds;
    RectRgn(port->visRgn, bounds);
    const bool sized = elvast::toolbox::SizeWorldPixels(*port, *bounds, depth);
    if (sized) {
        _SetRectRgn(port->clipRgn, -32767, -32767, 32767, 32767);
        const PixMap& map = **port->colour.portPixMap;
        // SelectClipRgn gives the dc a copy of the region, so the widened clip must be selected
        // again to take effect.
        if (map.dc != nullptr && *port->clipRgn != nullptr)
            gdi::SelectClipRgn(map.dc, (*port->clipRgn)->systemRegion);
    } else {
        port->portRect = before; // the world keeps its pixels and its place
        RectRgn(port->visRgn, &before);
    }
    _SetPort(previous);
    return sized ? 0 : kWorldMemFullErr;
}

void GetGWorld(GWorldPtr* port, GDHandle* device) {
    if (port != nullptr) *port = qd.thePort;
    if (device != nullptr) *device = GetMainDevice();
}

void SetGWorld(GWorldPtr port, GDHandle device) {
    _SetPort(port);
    SetGDevice(device);
}

GDHandle GetGWorldDevice(GWorldPtr) {
    return GetMainDevice();
}

Boolean EMUL_SetDirectPixmapFormat(int32_t code, PixMap* map, const uint32_t* masks) {
    if (map == nullptr) return 0;
    if (map->pixelSize > 8) {
        const uint32_t* current = map->format == 0 ? kWin32Masks : map->masks;
        const uint32_t* target = code == 0 ? kWin32Masks : masks;
        if (target == nullptr) return 0;
        // Equal masks mean that the bytes already lie as wanted; reversing them would undo that.
        if (std::memcmp(current, target, 3 * sizeof(uint32_t)) == 0) return 1;
        elvast::toolbox::ReversePixelBytes(*map);
        std::memcpy(map->masks, target, sizeof map->masks);
        map->format = code;
        return 1;
    }
    const bool toMasked = map->format == kPixFormatIndexed && code == kPixFormatIndexedMasked;
    const bool toPlain = map->format == kPixFormatIndexedMasked && code == kPixFormatIndexed;
    if (!toMasked && !toPlain) return 1;
    const uint32_t* source = toMasked ? kWin32Masks : map->masks;
    const uint32_t* target = toMasked ? masks : kWin32Masks;
    if (target == nullptr) return 0;
    if (map->dc != nullptr && map->pixelSize > 0) {
        // pixelSize is at most 8 on this path, so 1 << 8 = 256 entries always fit the array.
        const uint32_t entries = 1u << map->pixelSize;
        gdi::RgbQuad table[256];
        const uint32_t read = gdi::GetDIBColorTable(map->dc, 0, entries, table);
        for (uint32_t i = 0; i < read; ++i) {
            uint8_t from[4];
            std::memcpy(from, &table[i], sizeof from);
            uint8_t to[4] = {};
            // An RgbQuad holds blue, green, red and a reserved byte in that order, as kWin32Masks
            // describes. With a first target mask of 0x0000FF00, red moves from byte 2 to byte 1.
            for (int32_t channel = 0; channel < 4; ++channel)
                to[MaskByte(target[channel])] = from[MaskByte(source[channel])];
            std::memcpy(&table[i], to, sizeof to);
        }
        gdi::SetDIBColorTable(map->dc, 0, read, table);
    }
    if (toMasked) std::memcpy(map->masks, masks, sizeof map->masks);
    map->format = code;
    return 1;
}
