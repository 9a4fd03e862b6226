// QuickTime stand-in: rectangles, regions, the current device and copies between offscreen buffers.
#include "outside/quicktime/QuickDraw.h"

#include "outside/quicktime/GWorldRecord.h"

#include <algorithm>
#include <cstring>

namespace qt {

namespace {

// Rectangle arithmetic, rectangular regions, per-thread error and device state, and a scaling
// pixel copy between buffers. A region is a handle of little-endian 16-bit words that RectRgn
// writes and CopyBits reads back as its mask, so both must agree on the byte offsets. RectRgn,
// CopyBits and OpenPicture record their outcome in tQDError, which QDError returns without
// clearing. Port calls pass through to GetGWorld and SetGWorld.
thread_local OSErr tQDError = noErr;
// Null means no device was chosen on this thread; GetGDeviceForTesting then falls back to the main
// device.
thread_local GDHandle tCurrentDevice = nullptr;

// Low byte first, whatever the host's order: -2 is 0xFFFE and is stored as FE, FF. The handle must
// already hold at + 2 bytes.
void PutRegion16(Handle handle, size_t at, int16_t value) {
    handle->bytes[at] = char(uint16_t(value) & 0xFF);
    handle->bytes[at + 1] = char(uint16_t(value) >> 8);
}

// The buffer's rows (the window port sized to its window first).
uint8_t* RowsOf(GWorldPtr world) {
    FitWindowPort(*world);
    return world->Base();
}

} // namespace

// A null rectangle counts as empty, so callers may dereference one that is not empty.
bool EmptyRect(const Rect* rect) {
    return rect == nullptr || rect->bottom <= rect->top || rect->right <= rect->left;
}

void OffsetRect(Rect* rect, int16_t dh, int16_t dv) {
    if (rect == nullptr) return;
    rect->left = int16_t(rect->left + dh);
    rect->right = int16_t(rect->right + dh);
    rect->top = int16_t(rect->top + dv);
    rect->bottom = int16_t(rect->bottom + dv);
}

void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // Rect's fields run top, left, bottom, right, unlike the argument order here.
    if (rect != nullptr) *rect = Rect{top, left, bottom, right};
}

void RectRgn(RgnHandle region, const Rect* rect) {
    if (region == nullptr || SetHandleSize(region, kRectRegionBytes) != noErr) {
        tQDError = paramErr;
        return;
    }
    // A null, empty or inverted rectangle becomes all zeros, which as a CopyBits mask lets no
    // pixel through.
    const Rect box = EmptyRect(rect) ? Rect{} : *rect;
    PutRegion16(region, 0, kRectRegionBytes);
    PutRegion16(region, 2, box.top);
    PutRegion16(region, 4, box.left);
    PutRegion16(region, 6, box.bottom);
    PutRegion16(region, 8, box.right);
    tQDError = noErr;
}

void LocalToGlobal(Point* point) {
    if (point == nullptr) return;
    GWorldPtr port = nullptr;
    GetGWorld(&port, nullptr);
    // An offscreen port has no window, so its point stays as it is.
    if (port == nullptr || port->window == 0) return;
    win32::Point origin{0, 0};
    if (!win32::ClientToScreen(port->window, &origin)) return;
    point->h = int16_t(point->h + origin.x);
    point->v = int16_t(point->v + origin.y);
}

void GetPort(GrafPtr* port) {
    GetGWorld(port, nullptr);
}

void MacSetPort(GrafPtr port) {
    SetGWorld(port, nullptr);
}

void CloseCPort(GrafPtr port) {
    GWorldPtr current = nullptr;
    GetGWorld(&current, nullptr);
    // Only detaches the port if it is current on this thread; nothing is freed.
    if (port != nullptr && current == port) SetGWorld(nullptr, nullptr);
}

GDHandle GetMainDevice() {
    // One record shared by every caller, so attributes set through it persist; it must not be
    // freed.
    static GDeviceRecord device;
    return &device;
}

GDHandle GetGWorldDevice(GWorldPtr world) {
    return world != nullptr ? GetMainDevice() : nullptr;
}

void SetGDevice(GDHandle device) {
    tCurrentDevice = device;
}

GDHandle GetGDeviceForTesting() {
    return tCurrentDevice != nullptr ? tCurrentDevice : GetMainDevice();
}

void SetDeviceAttribute(GDHandle device, int16_t attribute, bool value) {
    if (device == nullptr || attribute < 0 || attribute > 31) return;
    // Attribute 3 gives mask 8; the unsigned 1 keeps the shift valid up to attribute 31.
    const uint32_t bit = uint32_t(1) << attribute;
    device->attributes = value ? device->attributes | bit : device->attributes & ~bit;
}

void CTabChanged(CTabHandle) {}

// Copies by nearest lower source pixel without blending; the unnamed int16_t argument has no
// effect. Both buffers need the same pixel size, since bytes are moved unconverted.
void CopyBits(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destinationRect,
              int16_t, RgnHandle mask) {
    if (source == nullptr || destination == nullptr || EmptyRect(sourceRect) || EmptyRect(destinationRect) ||
        source->bytesPerPixel != destination->bytesPerPixel) {
        tQDError = paramErr;
        return;
    }
    const uint8_t* from = RowsOf(source);
    // Both RowsOf calls must come before width, height and rowBytes are read, as fitting a window
    // port can change them.
    uint8_t* to = RowsOf(destination);
    Rect clip{0, 0, int16_t(destination->height), int16_t(destination->width)};
    if (mask != nullptr && GetHandleSize(mask) >= kRectRegionBytes) {
        const auto get16 = [mask](size_t at) {
            return int16_t(uint16_t(uint8_t(mask->bytes[at])) | uint16_t(uint8_t(mask->bytes[at + 1])) << 8);
        };
        // The mask can only shrink the clip, so destination writes stay inside the buffer.
        clip.top = std::max(clip.top, get16(2));
        clip.left = std::max(clip.left, get16(4));
        clip.bottom = std::min(clip.bottom, get16(6));
        clip.right = std::min(clip.right, get16(8));
    }
    const Rect& s = *sourceRect;
    const Rect& d = *destinationRect;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    const size_t pixel = size_t(source->bytesPerPixel);
    for (int32_t y = std::max<int32_t>(d.top, clip.top); y < std::min<int32_t>(d.bottom, clip.bottom); ++y) {
        // Widened to 64 bits before multiplying. With sh 4 and dh 8, destination row offset 5
        // reads source row offset 5 * 4 / 8 = 2. The divisor is nonzero because empty rectangles
        // were refused.
        const int32_t sy = s.top + int32_t(int64_t(y - d.top) * sh / dh);
        if (sy < 0 || sy >= source->height) continue;
        for (int32_t x = std::max<int32_t>(d.left, clip.left); x < std::min<int32_t>(d.right, clip.right);
             ++x) {
            const int32_t sx = s.left + int32_t(int64_t(x - d.left) * sw / dw);
            // The source rectangle may reach outside its buffer; those destination pixels keep
            // their old contents.
            if (sx < 0 || sx >= source->width) continue;
            std::memcpy(to + size_t(y) * size_t(destination->rowBytes) + size_t(x) * pixel,
                        from + size_t(sy) * size_t(source->rowBytes) + size_t(sx) * pixel, pixel);
        }
    }
    tQDError = noErr;
}

OSErr QDError() {
    return tQDError;
}

PicHandle OpenPicture(const Rect*) {
    // Recording is refused: the caller gets null, and QDError gives the reason.
    tQDError = noMemForPictPlaybackErr;
    return nullptr;
}

void ClosePicture() {}

} // namespace qt
