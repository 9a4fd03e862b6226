// Toolbox regions over the GDI stand-in's regions; BitMapToRegion's run scan; polygon recording.
#include "foundation/toolbox/Regions.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"

#include "outside/win32/DebuggerOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRegionFarthestCoordinate = 32760;
constexpr int32_t kMostRecordedPoints = 100;
constexpr OSErr kRgnDepthErr = -148;
constexpr OSErr kRegionMemFullErr = -108;

bool g_recording = false;
gdi::Point g_recorded[kMostRecordedPoints];
int32_t g_recordedCount = 0;

Handle g_scanBuffer = nullptr;
int32_t g_scanCapacity = 0;

MacRegion* RecordOf(RgnHandle region) {
    return region != nullptr ? *region : nullptr;
}

gdi::HRGN SystemOf(RgnHandle region) {
    MacRegion* record = RecordOf(region);
    return record != nullptr ? record->systemRegion : nullptr;
}

// A platform coordinate in the box's 16-bit range (never wrapped round to the other side).
int16_t BoxCoordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

void RefreshBox(RgnHandle region) {
    MacRegion* record = RecordOf(region);
    if (record == nullptr) return;
    gdi::Rect box;
    if (gdi::GetRgnBox(record->systemRegion, &box) == 0) box = gdi::Rect{};
    record->rgnSize = 10;
    record->rgnBBox = Rect{BoxCoordinate(box.top), BoxCoordinate(box.left), BoxCoordinate(box.bottom),
                           BoxCoordinate(box.right)};
}

// Cuts the platform region to the 16-bit plane, so that region and box keep to what a Toolbox
// rectangle can hold (a region grown or scaled past it would otherwise reach beyond its own box).
void KeepToPlane(gdi::HRGN system) {
    gdi::Rect box;
    if (gdi::GetRgnBox(system, &box) == 0 ||
        (box.left >= INT16_MIN && box.top >= INT16_MIN && box.right <= INT16_MAX && box.bottom <= INT16_MAX))
        return;
    gdi::HRGN plane = elvast::toolbox::CreateWithRetry(
        gdi::CreateRectRgn, int32_t(INT16_MIN), int32_t(INT16_MIN), int32_t(INT16_MAX), int32_t(INT16_MAX));
    if (plane == nullptr) return;
    gdi::CombineRgn(system, system, plane, gdi::kRgnAnd);
    gdi::DeleteObject(plane);
}

// Replaces the record's platform region by a new one it owns.
void ReplaceSystemRegion(RgnHandle region, gdi::HRGN replacement) {
    MacRegion* record = RecordOf(region);
    if (record->systemRegion != nullptr && record->ownerTag == kRegionOwnerTag)
        gdi::DeleteObject(record->systemRegion);
    record->systemRegion = replacement;
    record->ownerTag = kRegionOwnerTag;
    RefreshBox(region);
}

gdi::HRGN NewEmptySystemRegion() {
    return elvast::toolbox::CreateWithRetry(gdi::CreateRectRgn, 0, 0, 0, 0);
}

void Combine(RgnHandle a, RgnHandle b, RgnHandle destination, int32_t mode) {
    if (SystemOf(a) == nullptr || SystemOf(b) == nullptr || SystemOf(destination) == nullptr) return;
    gdi::CombineRgn(SystemOf(destination), SystemOf(a), SystemOf(b), mode);
    RefreshBox(destination);
}

// A temporary platform copy of the region moved by (dh, dv); null when it cannot be made.
gdi::HRGN OffsetCopy(gdi::HRGN source, int32_t dh, int32_t dv) {
    gdi::HRGN copy = NewEmptySystemRegion();
    if (copy == nullptr) return nullptr;
    gdi::CombineRgn(copy, source, nullptr, gdi::kRgnCopy);
    gdi::OffsetRgn(copy, dh, dv);
    return copy;
}

// One inset step with amounts of one sign: the four offset copies intersected (shrinking) or united.
void InsetStep(gdi::HRGN target, int32_t dh, int32_t dv, bool shrink) {
    gdi::HRGN copies[4] = {OffsetCopy(target, dh, dv), OffsetCopy(target, -dh, dv),
                           OffsetCopy(target, dh, -dv), OffsetCopy(target, -dh, -dv)};
    const bool made = copies[0] && copies[1] && copies[2] && copies[3];
    if (made) {
        gdi::CombineRgn(target, copies[0], nullptr, gdi::kRgnCopy);
        for (int i = 1; i < 4; ++i)
            gdi::CombineRgn(target, target, copies[i], shrink ? gdi::kRgnAnd : gdi::kRgnOr);
    }
    for (gdi::HRGN copy : copies)
        if (copy != nullptr) gdi::DeleteObject(copy);
}

// Bits per pixel the row bytes show for the width (1, 8, 16 or 32).
int32_t DepthOf(int64_t width, int32_t rowBytes) {
    if (rowBytes == 4 && width <= 16) return 1;
    const auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    if (rowBytes == ceilDiv(width, 4)) return 32;
    if (rowBytes == ceilDiv(width, 2)) return 16;
    if (rowBytes == width) return 8;
    return 1;
}

// The runs of set pixels, row by row, as 16-byte rectangles (x0, y, x1, y + 1) after the header;
// false when they reach the capacity. Each byte is read whole: its transitions (a bit that differs
// from the one before it) open and close runs, found by counting leading zeros, so whole bytes of
// set or clear pixels cost one step.
bool ScanRuns(const uint8_t* base, int32_t rowBytes, int64_t width, int64_t height, uint8_t* rects,
              int32_t capacity, int32_t* count) {
    int32_t n = 0;
    const auto add = [&](int64_t x0, int64_t x1, int64_t y) {
        uint8_t* r = rects + 16 * size_t(n);
        elvast::toolbox::PutField32(r, uint32_t(x0));
        elvast::toolbox::PutField32(r + 4, uint32_t(y));
        elvast::toolbox::PutField32(r + 8, uint32_t(x1));
        elvast::toolbox::PutField32(r + 12, uint32_t(y + 1));
        return ++n < capacity;
    };
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = base + y * rowBytes;
        bool inside = false;
        int64_t start = 0;
        int64_t j = 0;
        for (; j < rowBytes && 8 * j < width; ++j) {
            const unsigned byte = row[j];
            unsigned transitions = (byte ^ ((byte >> 1) | (inside ? 0x80u : 0u))) & 0xFFu;
            while (transitions != 0) {
                const int bit = __builtin_clz(transitions) - 24; // 0: the leftmost pixel of the byte
                const int64_t x = 8 * j + bit;
                if (!inside) {
                    start = x;
                } else if (!add(start, x, y)) {
                    *count = n;
                    return false;
                }
                inside = !inside;
                transitions &= ~(0x80u >> bit);
            }
        }
        if (inside && !add(start, 8 * j, y)) {
            *count = n;
            return false;
        }
    }
    *count = n;
    return true;
}

} // namespace

bool elvast::toolbox::IsRecordingRegion() {
    return g_recording;
}

void elvast::toolbox::RecordRegionPoint(int16_t h, int16_t v) {
    if (g_recording && g_recordedCount < kMostRecordedPoints)
        g_recorded[g_recordedCount++] = gdi::Point{h, v};
}

void elvast::toolbox::FreeRegionScanBuffer() {
    if (g_scanBuffer != nullptr) DisposeHandle(g_scanBuffer);
    g_scanBuffer = nullptr;
    g_scanCapacity = 0;
}

namespace {
// The memory shut-down frees the scan buffer before the heap it is in goes.
[[maybe_unused]] const bool kRegionScanBufferReleased =
    (elvast::toolbox::AtMemoryShutdown(elvast::toolbox::FreeRegionScanBuffer), true);
} // namespace

int32_t elvast::toolbox::RegionScanCapacity() {
    return g_scanCapacity;
}

ELVAST_C RgnHandle NewRgn() {
    auto region = reinterpret_cast<RgnHandle>(NewHandleClear(sizeof(MacRegion)));
    if (region == nullptr) return nullptr;
    gdi::HRGN system = NewEmptySystemRegion();
    if (system == nullptr) {
        DisposeHandle(reinterpret_cast<Handle>(region));
        return nullptr;
    }
    (*region)->rgnSize = 10;
    (*region)->systemRegion = system;
    (*region)->ownerTag = kRegionOwnerTag;
    return region;
}

ELVAST_C void DisposeRgn(RgnHandle region) {
    if (region == nullptr) return;
    MacRegion* record = RecordOf(region);
    // A handle whose record is gone is a caller's fault: it breaks into an attached debugger. Without
    // one the break would end the process, so nothing happens then.
    if (record == nullptr && win32::IsDebuggerPresent()) win32::DebugBreak();
    if (record != nullptr && record->ownerTag == kRegionOwnerTag) {
        record->ownerTag = 0;
        if (record->systemRegion != nullptr) gdi::DeleteObject(record->systemRegion);
        record->systemRegion = nullptr;
    }
    DisposeHandle(reinterpret_cast<Handle>(region));
}

ELVAST_C void CalcRgnBox(RgnHandle region) {
    RefreshBox(region);
}

ELVAST_C void RectRgn(RgnHandle region, const Rect* rect) {
    if (rect != nullptr) _SetRectRgn(region, rect->left, rect->top, rect->right, rect->bottom);
}

ELVAST_C void _SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (SystemOf(region) == nullptr) return;
    gdi::SetRectRgn(SystemOf(region), left, top, right, bottom);
    RefreshBox(region);
}

ELVAST_C void SetEmptyRgn(RgnHandle region) {
    _SetRectRgn(region, 0, 0, 0, 0);
}

ELVAST_C void MacCopyRgn(RgnHandle source, RgnHandle destination) {
    if (source == destination || SystemOf(source) == nullptr || SystemOf(destination) == nullptr) return;
    gdi::SetRectRgn(SystemOf(destination), 0, 0, 0, 0);
    Combine(destination, source, destination, gdi::kRgnOr);
}

ELVAST_C void MacOffsetRgn(RgnHandle region, int16_t dh, int16_t dv) {
    if (SystemOf(region) == nullptr) return;
    gdi::Rect box;
    if (gdi::GetRgnBox(SystemOf(region), &box) != 0) {
        const int32_t moved[4] = {box.left + dh, box.right + dh, box.top + dv, box.bottom + dv};
        bool inReach = true;
        for (int32_t c : moved)
            inReach = inReach && c >= -kRegionFarthestCoordinate && c <= kRegionFarthestCoordinate;
        if (inReach) gdi::OffsetRgn(SystemOf(region), dh, dv);
    }
    RefreshBox(region);
}

ELVAST_C void MacUnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    Combine(a, b, destination, gdi::kRgnOr);
}

ELVAST_C void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    Combine(a, b, destination, gdi::kRgnAnd);
}

ELVAST_C void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    Combine(a, b, destination, gdi::kRgnDiff);
}

ELVAST_C void MacXorRgn(RgnHandle a, RgnHandle b, RgnHandle destination) {
    if (SystemOf(a) == nullptr || SystemOf(b) == nullptr || SystemOf(destination) == nullptr) return;
    gdi::HRGN both = NewEmptySystemRegion();
    gdi::HRGN common = NewEmptySystemRegion();
    if (both != nullptr && common != nullptr) {
        gdi::CombineRgn(both, SystemOf(a), SystemOf(b), gdi::kRgnOr);
        gdi::CombineRgn(common, SystemOf(a), SystemOf(b), gdi::kRgnAnd);
        gdi::CombineRgn(SystemOf(destination), both, common, gdi::kRgnDiff);
        RefreshBox(destination);
    }
    if (both != nullptr) gdi::DeleteObject(both);
    if (common != nullptr) gdi::DeleteObject(common);
}

ELVAST_C void InsetRgn(RgnHandle region, int16_t dh, int16_t dv) {
    gdi::HRGN system = SystemOf(region);
    if (system == nullptr) return;
    const int32_t shrinkH = dh > 0 ? dh : 0, shrinkV = dv > 0 ? dv : 0;
    const int32_t growH = dh < 0 ? dh : 0, growV = dv < 0 ? dv : 0;
    if (shrinkH != 0 || shrinkV != 0) InsetStep(system, shrinkH, shrinkV, true);
    if (growH != 0 || growV != 0) InsetStep(system, growH, growV, false);
    KeepToPlane(system);
    RefreshBox(region);
}

ELVAST_C void MapRgn(RgnHandle region, const Rect* source, const Rect* destination) {
    MacRegion* record = RecordOf(region);
    if (record == nullptr || source == nullptr || destination == nullptr ||
        record->ownerTag != kRegionOwnerTag)
        return;
    const int32_t sourceWidth = source->right - source->left, sourceHeight = source->bottom - source->top;
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    // The data's size comes from the platform region itself.
    const uint32_t size = gdi::GetRegionData(record->systemRegion, 0, nullptr);
    if (size == 0) return;
    std::vector<uint8_t> data(size);
    if (gdi::GetRegionData(record->systemRegion, size, data.data()) != size) return;
    gdi::XForm scale;
    scale.m11 = float(destination->right - destination->left) / float(sourceWidth);
    scale.m22 = float(destination->bottom - destination->top) / float(sourceHeight);
    gdi::HRGN mapped = elvast::toolbox::CreateWithRetry(gdi::ExtCreateRegion, &scale, size,
                                                        static_cast<const void*>(data.data()));
    if (mapped == nullptr) return;
    KeepToPlane(mapped);
    ReplaceSystemRegion(region, mapped);
}

ELVAST_C Boolean _EqualRgn(RgnHandle a, RgnHandle b) {
    if (SystemOf(a) == nullptr || SystemOf(b) == nullptr) return 0;
    return gdi::EqualRgn(SystemOf(a), SystemOf(b)) ? 1 : 0;
}

ELVAST_C Boolean EmptyRgn(RgnHandle region) {
    const MacRegion* record = RecordOf(region);
    if (record == nullptr || record->rgnSize == 0) return 1;
    return record->rgnBBox.left == record->rgnBBox.right && record->rgnBBox.top == record->rgnBBox.bottom ? 1
                                                                                                          : 0;
}

ELVAST_C Boolean PtInRgn(Point point, RgnHandle region) {
    if (SystemOf(region) == nullptr) return 0;
    return gdi::PtInRegion(SystemOf(region), point.h, point.v) ? 1 : 0;
}

ELVAST_C Boolean RectInRgn(const Rect* rect, RgnHandle region) {
    if (rect == nullptr || SystemOf(region) == nullptr) return 0;
    gdi::HRGN common =
        elvast::toolbox::CreateWithRetry(gdi::CreateRectRgn, int32_t(rect->left), int32_t(rect->top),
                                         int32_t(rect->right), int32_t(rect->bottom));
    if (common == nullptr) return 0;
    const int32_t kind = gdi::CombineRgn(common, common, SystemOf(region), gdi::kRgnAnd);
    gdi::DeleteObject(common);
    return kind != 0 && kind != gdi::kNullRegion ? 1 : 0;
}

ELVAST_C void GetRegionBounds(RgnHandle region, Rect* bounds) {
    const MacRegion* record = RecordOf(region);
    if (record != nullptr && bounds != nullptr) *bounds = record->rgnBBox;
}

ELVAST_C void OpenRgn() {
    g_recordedCount = 0;
    g_recording = true;
}

ELVAST_C void CloseRgn(RgnHandle region) {
    g_recording = false;
    if (RecordOf(region) == nullptr) return;
    gdi::HRGN polygon = g_recordedCount >= 2
                            ? elvast::toolbox::CreateWithRetry(gdi::CreatePolygonRgn,
                                                               static_cast<const gdi::Point*>(g_recorded),
                                                               g_recordedCount, gdi::kWinding)
                            : nullptr;
    // Fewer than two points make no polygon: the region is then empty rather than without a
    // platform region.
    if (polygon == nullptr) polygon = NewEmptySystemRegion();
    if (polygon != nullptr) ReplaceSystemRegion(region, polygon);
}

ELVAST_C OSErr BitMapToRegion(RgnHandle region, const BitMap* bitmap) {
    if (region == nullptr) {
        elvast::toolbox::FreeRegionScanBuffer();
        return 0;
    }
    if (bitmap == nullptr || RecordOf(region) == nullptr) return -50;
    const int64_t width = int64_t(bitmap->bounds.right) - bitmap->bounds.left;
    const int64_t height = int64_t(bitmap->bounds.bottom) - bitmap->bounds.top;
    const int32_t rowBytes = bitmap->rowBytes & 0x3FFF;
    if (DepthOf(width, rowBytes) > 1) return kRgnDepthErr;
    int32_t capacity = g_scanCapacity != 0 ? g_scanCapacity : 1024;
    for (;;) {
        const Size bytes = (capacity + 2) * 16;
        if (g_scanBuffer == nullptr || GetHandleSize(g_scanBuffer) < bytes || *g_scanBuffer == nullptr) {
            elvast::toolbox::FreeRegionScanBuffer();
            g_scanBuffer = NewHandle(bytes);
            if (g_scanBuffer == nullptr) return kRegionMemFullErr;
            g_scanCapacity = capacity;
        }
        if (bitmap->baseAddr == nullptr) return 0;
        auto* data = reinterpret_cast<uint8_t*>(*g_scanBuffer);
        const uint32_t header[8] = {32,
                                    1,
                                    0,
                                    0,
                                    uint32_t(int32_t(bitmap->bounds.left)),
                                    uint32_t(int32_t(bitmap->bounds.top)),
                                    uint32_t(int32_t(bitmap->bounds.right)),
                                    uint32_t(int32_t(bitmap->bounds.bottom))};
        for (int i = 0; i < 8; ++i) elvast::toolbox::PutField32(data + 4 * i, header[i]);
        int32_t count = 0;
        if (!ScanRuns(reinterpret_cast<const uint8_t*>(bitmap->baseAddr), rowBytes, width, height, data + 32,
                      capacity, &count)) {
            if (capacity > (INT32_MAX / 16 - 2) / 2) return kRegionMemFullErr; // no buffer that large
            capacity *= 2;
            continue;
        }
        elvast::toolbox::PutField32(data + 8, uint32_t(count));
        elvast::toolbox::PutField32(data + 12, uint32_t(count) * 16);
        const uint32_t used = 32 + uint32_t(count) * 16;
        if (used > uint32_t(GetHandleSize(g_scanBuffer))) return -500;
        gdi::HRGN made =
            elvast::toolbox::CreateWithRetry(gdi::ExtCreateRegion, static_cast<const gdi::XForm*>(nullptr),
                                             used, static_cast<const void*>(data));
        if (made == nullptr) return -501;
        ReplaceSystemRegion(region, made);
        gdi::OffsetRgn(made, bitmap->bounds.left, bitmap->bounds.top);
        RefreshBox(region);
        return 0;
    }
}
