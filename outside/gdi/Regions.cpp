// Regions of the GDI stand-in over pixman's 32-bit regions; polygon scan conversion of our own.
#include "outside/gdi/Regions.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/win32/LastError.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gdi {
namespace {

// Regions by id; ids count up and are never reused.
class RegionTable {
public:
    // Held for the whole of each lookup and the use of its result: Find hands out a pointer into
    // the map, which a DeleteObject on another thread would otherwise leave dangling.
    std::mutex mutex;
    // A handle is this number cast to HRGN, a key to look up and never an address to dereference.
    // It starts above zero, so a null handle is not found.
    uintptr_t next = 0x30000;
    // The map owns the rectangle storage behind each value. pixman_region32_t is a plain struct
    // without a destructor, so pixman_region32_fini must come before an erase or an overwrite.
    std::unordered_map<uintptr_t, pixman_region32_t> regions;
    // The clip region of each dc that has one, in device coordinates.
    std::unordered_map<HDC, pixman_region32_t> clips;

    ~RegionTable() {
        for (auto& [id, region] : regions) pixman_region32_fini(&region);
        for (auto& [dc, region] : clips) pixman_region32_fini(&region);
    }
    // The caller holds the mutex; locking here again would deadlock, as std::mutex is not
    // recursive. A dc without a clip is fine.
    void DropClip(HDC dc) {
        const auto found = clips.find(dc);
        if (found == clips.end()) return;
        pixman_region32_fini(&found->second);
        clips.erase(found);
    }
    // Needs the mutex held. Null for an unknown or deleted handle; otherwise the pointer stays
    // good until that entry is erased, as rehashing does not move the map's elements.
    pixman_region32_t* Find(HRGN handle) {
        const auto found = regions.find(reinterpret_cast<uintptr_t>(handle));
        return found == regions.end() ? nullptr : &found->second;
    }
    // Takes over the region's storage by a plain struct copy, so the caller must not call fini on
    // its own copy afterwards. Needs the mutex held.
    HRGN Add(pixman_region32_t region) {
        const uintptr_t id = next++;
        regions.emplace(id, region);
        return reinterpret_cast<HRGN>(id);
    }
};

RegionTable& RegionTableOf() {
    static RegionTable table;
    return table;
}

// Counts banded rectangles, not shapes: an L-shaped area needs two bands and so is complex, though
// it is in one piece.
int32_t RegionKindOf(const pixman_region32_t* region) {
    const int count = pixman_region32_n_rects(region);
    return count == 0 ? kNullRegion : count == 1 ? kSimpleRegion : kComplexRegion;
}

void PutRegionLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t GetRegionLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes over the struct without freeing anything, so it must be new or already finished. Reversed
// edges are caught before the subtraction, which would otherwise turn into a huge unsigned width.
void InitRectRegion(pixman_region32_t* region, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top)
        pixman_region32_init(region);
    else
        pixman_region32_init_rect(region, left, top, uint32_t(right - left), uint32_t(bottom - top));
}

// The rectangles of the pixels whose centres lie inside the polygon, row by row.
std::vector<pixman_box32_t> ScanPolygon(const Point* points, int32_t count, bool winding) {
    // Reads the first point at once, so count must be at least 1; CreatePolygonRgn lets in no
    // fewer than 2.
    int32_t top = points[0].y, bottom = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    std::vector<pixman_box32_t> boxes;
    // Where an edge meets the centre line of the current row, with 1 for an edge going down and -1
    // for one going up.
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    for (int32_t y = top; y < bottom; ++y) {
        // Points have whole coordinates, so a line at half a pixel never runs through a corner,
        // and the closed outline crosses it an even number of times.
        const double sampleY = y + 0.5;
        crossings.clear();
        for (int32_t i = 0; i < count; ++i) {
            const Point& a = points[i];
            // The modulo joins the last point to the first, which closes the polygon.
            const Point& b = points[(i + 1) % count];
            // A level edge cannot meet a line at half a pixel, and would divide by zero below.
            if (a.y == b.y) continue;
            const bool down = b.y > a.y;
            const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
            if (sampleY < y0 || sampleY >= y1) continue;
            // For the edge from (0, 0) to (4, 8) in row 2, sampleY is 2.5 and x is 0 + 2.5 * 4 / 8
            // = 1.25.
            const double x = a.x + (sampleY - a.y) * double(b.x - a.x) / double(b.y - a.y);
            crossings.push_back({x, down ? 1 : -1});
        }
        // Edges come in outline order, but the spans below lie between neighbours from left to
        // right.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int wind = 0;
        // After crossing i is counted, wind describes the span up to crossing i + 1. For a square
        // inside a larger one drawn the same way round, the alternate count runs 1, 2, 3 and
        // leaves the middle span out; the winding count runs 1, 2, 1 and keeps all three.
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            wind += winding ? crossings[i].direction : 1;
            const bool inside = winding ? wind != 0 : (wind & 1) != 0;
            if (!inside) continue;
            // Pixels x with x + 0.5 in [xa, xb).
            const auto first = static_cast<int32_t>(std::ceil(crossings[i].x - 0.5));
            // With crossings at 1.25 and 3.5, first is ceil(0.75) = 1 and last is ceil(3.0) = 3:
            // pixels 1 and 2 are in. Pixel 3, centred right on the second crossing, falls to
            // whatever shape begins there.
            const auto last = static_cast<int32_t>(std::ceil(crossings[i + 1].x - 0.5));
            if (last > first) boxes.push_back(pixman_box32_t{first, y, last, y + 1});
        }
    }
    return boxes;
}

// A new region of the union of the boxes (any order, overlaps allowed).
HRGN AddRegionOfBoxes(const std::vector<pixman_box32_t>& boxes) {
    pixman_region32_t region;
    // Pixman sorts and merges the boxes into its banded form; no boxes at all give a valid empty
    // region. This works on a local struct, so the lock is taken only to store the result.
    if (!pixman_region32_init_rects(&region, boxes.data(), int(boxes.size())))
        return Fail<HRGN>(win32::kErrorNotEnoughMemory, nullptr);
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Add(region);
}

} // namespace

HRGN CreateRectRgnIndirect(const Rect* rect) {
    if (!rect) return Fail<HRGN>(win32::kErrorInvalidParameter, nullptr);
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (CreationRefused()) return nullptr;
    pixman_region32_t region;
    InitRectRegion(&region, left, top, right, bottom);
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Add(region);
}

bool SetRectRgn(HRGN handle, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, false);
    // The handle keeps its id and only its contents change. The old storage must go first, since
    // InitRectRegion frees nothing.
    pixman_region32_fini(region);
    InitRectRegion(region, left, top, right, bottom);
    return true;
}

int32_t CombineRgn(HRGN dest, HRGN a, HRGN b, int32_t mode) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* target = table.Find(dest);
    pixman_region32_t* first = table.Find(a);
    // For a copy, b may be any value: second repeats first, so the handle test below does not
    // reject it.
    pixman_region32_t* second = mode == kRgnCopy ? first : table.Find(b);
    if (!target || !first || !second) return Fail(win32::kErrorInvalidHandle, 0);
    // The result is built apart from the operands, because dest may be a or b, and so that a
    // failure leaves dest as it was.
    pixman_region32_t result;
    pixman_region32_init(&result);
    bool ok = true;
    switch (mode) {
    case kRgnAnd:
        ok = pixman_region32_intersect(&result, first, second);
        break;
    case kRgnOr:
        ok = pixman_region32_union(&result, first, second);
        break;
    case kRgnDiff:
        ok = pixman_region32_subtract(&result, first, second);
        break;
    // The union less the common part. Spans [0, 4) and [2, 6) in the same rows give [0, 6) less
    // [2, 4), which is the two rectangles [0, 2) and [4, 6). Both helpers are finished even when a
    // step fails.
    case kRgnXor: {
        pixman_region32_t both, common;
        pixman_region32_init(&both);
        pixman_region32_init(&common);
        ok = pixman_region32_union(&both, first, second) &&
             pixman_region32_intersect(&common, first, second) &&
             pixman_region32_subtract(&result, &both, &common);
        pixman_region32_fini(&both);
        pixman_region32_fini(&common);
        break;
    }
    case kRgnCopy:
        ok = pixman_region32_copy(&result, first);
        break;
    default:
        pixman_region32_fini(&result);
        return Fail(win32::kErrorInvalidParameter, 0);
    }
    if (!ok) {
        pixman_region32_fini(&result);
        return Fail(win32::kErrorNotEnoughMemory, 0);
    }
    // The struct copy hands the result's storage to the table entry, so result gets no fini on
    // this path.
    pixman_region32_fini(target);
    *target = result;
    return RegionKindOf(target);
}

int32_t OffsetRgn(HRGN handle, int32_t dx, int32_t dy) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, 0);
    pixman_region32_translate(region, dx, dy);
    return RegionKindOf(region);
}

int32_t GetRgnBox(HRGN handle, Rect* box) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region || !box) return Fail(win32::kErrorInvalidHandle, 0);
    // The kind decides whether the box is zeroed, so the answer does not depend on the extents
    // pixman keeps for an empty region.
    const int32_t kind = RegionKindOf(region);
    const pixman_box32_t* extents = pixman_region32_extents(region);
    *box = kind == kNullRegion ? Rect{} : Rect{extents->x1, extents->y1, extents->x2, extents->y2};
    return kind;
}

bool EqualRgn(HRGN a, HRGN b) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* first = table.Find(a);
    pixman_region32_t* second = table.Find(b);
    if (!first || !second) return Fail(win32::kErrorInvalidHandle, false);
    // Pixman's banded form is the same for the same area, so regions built in different ways are
    // equal when they cover the same pixels.
    return pixman_region32_equal(first, second);
}

bool PtInRegion(HRGN handle, int32_t x, int32_t y) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, false);
    return pixman_region32_contains_point(region, x, y, nullptr);
}

// Removes the table entry only. A dc's clip made from this region is a copy of its own and stays
// in force.
bool DeleteObject(HRGN handle) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, false);
    pixman_region32_fini(region);
    table.regions.erase(reinterpret_cast<uintptr_t>(handle));
    return true;
}

uint32_t GetRegionData(HRGN handle, uint32_t size, void* data) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, 0u);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    // Computed in 64 bits so that a large count cannot wrap and pass the size test. Three
    // rectangles need 32 + 48 = 80 bytes.
    const uint64_t needed = kRegionDataHeaderBytes + uint64_t(count) * 16;
    // Comes before the size test: with null data, size plays no part.
    if (!data) return static_cast<uint32_t>(needed);
    if (size < needed) return Fail(win32::kErrorInvalidParameter, 0u);
    auto* out = static_cast<uint8_t*>(data);
    const pixman_box32_t* extents = pixman_region32_extents(region);
    const bool empty = count == 0;
    // Negative coordinates go through uint32_t unchanged in their bits: -1 is written as
    // 0xFFFFFFFF, and ExtCreateRegion casts it back to -1.
    const uint32_t header[8] = {kRegionDataHeaderBytes,
                                1,
                                uint32_t(count),
                                uint32_t(count) * 16,
                                uint32_t(empty ? 0 : extents->x1),
                                uint32_t(empty ? 0 : extents->y1),
                                uint32_t(empty ? 0 : extents->x2),
                                uint32_t(empty ? 0 : extents->y2)};
    for (int i = 0; i < 8; ++i) PutRegionLE32(out + 4 * i, header[i]);
    for (int i = 0; i < count; ++i) {
        uint8_t* r = out + kRegionDataHeaderBytes + 16 * size_t(i);
        PutRegionLE32(r, uint32_t(boxes[i].x1));
        PutRegionLE32(r + 4, uint32_t(boxes[i].y1));
        PutRegionLE32(r + 8, uint32_t(boxes[i].x2));
        PutRegionLE32(r + 12, uint32_t(boxes[i].y2));
    }
    // The caller's size, not the bytes written: one rectangle in a 100-byte buffer writes 48 bytes
    // and answers 100.
    return size;
}

HRGN ExtCreateRegion(const XForm* transform, uint32_t size, const void* data) {
    const auto* in = static_cast<const uint8_t*>(data);
    // The order matters: size must cover the 32 header bytes before any field is read.
    if (!in || size < kRegionDataHeaderBytes || GetRegionLE32(in) != kRegionDataHeaderBytes ||
        GetRegionLE32(in + 4) != 1)
        return Fail<HRGN>(win32::kErrorInvalidParameter, nullptr);
    // The count alone decides how many rectangles are read; the header's byte total and bounds are
    // not looked at.
    const uint32_t count = GetRegionLE32(in + 8);
    // The subtraction cannot wrap, as size is at least 32 here. A size of 64 leaves 32 bytes: a
    // count of 2 fits, 3 does not. This also bounds the reserve below by the data really given.
    if (uint64_t(count) * 16 > size - kRegionDataHeaderBytes)
        return Fail<HRGN>(win32::kErrorInvalidParameter, nullptr);
    // With either cross term, a rectangle would no longer map to an upright rectangle.
    if (transform && (transform->m12 != 0 || transform->m21 != 0))
        return Fail<HRGN>(win32::kErrorInvalidParameter, nullptr);
    if (CreationRefused()) return nullptr;
    // Rounds halves upward on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. Equal edges
    // map to equal results, so rectangles that touch still touch after scaling.
    const auto map = [transform](int32_t v, bool vertical) {
        if (!transform) return v;
        const double scaled = vertical ? v * double(transform->m22) + transform->dy
                                       : v * double(transform->m11) + transform->dx;
        return static_cast<int32_t>(std::floor(scaled + 0.5));
    };
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = in + kRegionDataHeaderBytes + 16 * size_t(i);
        int32_t x1 = map(int32_t(GetRegionLE32(r)), false), y1 = map(int32_t(GetRegionLE32(r + 4)), true);
        int32_t x2 = map(int32_t(GetRegionLE32(r + 8)), false),
                y2 = map(int32_t(GetRegionLE32(r + 12)), true);
        // A negative scale reverses the edges: x from 2 to 5 with m11 = -1 gives -2 and -5, put
        // back in order as -5 to -2.
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        // Shrinking can close a rectangle up: 0 to 1 at scale 0.25 rounds to 0 and 0, and is
        // dropped.
        if (x2 > x1 && y2 > y1) boxes.push_back(pixman_box32_t{x1, y1, x2, y2});
    }
    return AddRegionOfBoxes(boxes);
}

HRGN CreatePolygonRgn(const Point* points, int32_t count, int32_t fillMode) {
    if (!points || count < 2 || (fillMode != kAlternate && fillMode != kWinding))
        return Fail<HRGN>(win32::kErrorInvalidParameter, nullptr);
    if (CreationRefused()) return nullptr;
    const std::vector<pixman_box32_t> boxes = ScanPolygon(points, count, fillMode == kWinding);
    return AddRegionOfBoxes(boxes);
}

HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                        int32_t height) {
    if (CreationRefused()) return nullptr;
    // Corners may come in either order here, whereas CreateRectRgn makes an empty region of
    // reversed ones.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The half axes of the corner ellipses. A width of 16 on a rectangle 10 wide is capped to 10,
    // so a is 5 and opposite corners just meet.
    const double a = std::min(std::abs(double(width)), double(right - left)) / 2.0;
    const double b = std::min(std::abs(double(height)), double(bottom - top)) / 2.0;
    std::vector<pixman_box32_t> boxes;
    for (int32_t y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        double dy = 0.0;
        // How far the row's centre lies beyond the ellipse centres, towards the top or bottom
        // edge; 0 in the straight part. As b is at most half the height, at most one of the two
        // tests holds.
        if (centre < top + b) dy = top + b - centre;
        if (centre > bottom - b) dy = centre - (bottom - b);
        // The ellipse's half width at height dy. Straight rows take dx = a, which cancels out
        // below and gives the full width.
        const double dx = b > 0.0 && dy > 0.0 ? a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b))) : a;
        // Pixel x is inside when its centre x + 0.5 lies within [left + a - dx, right - a + dx).
        const int32_t x0 = int32_t(std::ceil(left + a - dx - 0.5));
        // For a 10 x 10 rectangle at the origin with 4 x 4 corners, a and b are 2. Row 0 has dy
        // 1.5 and dx about 1.32, so x0 = ceil(0.18) = 1 and x1 = ceil(8.82) = 9: one pixel is cut
        // at each end. Row 1 is already full.
        const int32_t x1 = int32_t(std::ceil(right - a + dx - 0.5));
        if (x1 > x0) boxes.push_back(pixman_box32_t{x0, y, x1, y + 1});
    }
    return AddRegionOfBoxes(boxes);
}

int32_t SelectClipRgn(HDC dc, HRGN handle) {
    if (!detail::IsMemoryDc(dc)) return Fail(win32::kErrorInvalidHandle, 0);
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!handle) {
        table.DropClip(dc);
        return kSimpleRegion;
    }
    pixman_region32_t* region = table.Find(handle);
    if (!region) return Fail(win32::kErrorInvalidHandle, 0);
    pixman_region32_t copy;
    pixman_region32_init(&copy);
    pixman_region32_copy(&copy, region);
    // emplace keeps an existing entry, so without this the old clip would stay and the new copy's
    // storage would leak.
    table.DropClip(dc);
    table.clips.emplace(dc, copy);
    // The map's entry shares its storage with this local struct, so copy is still readable under
    // the lock but must not be finished.
    return RegionKindOf(&copy);
}

int32_t GetClipRgn(HDC dc, HRGN handle) {
    if (!detail::IsMemoryDc(dc)) return Fail(win32::kErrorInvalidHandle, -1);
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    pixman_region32_t* target = table.Find(handle);
    if (!target) return Fail(win32::kErrorInvalidHandle, -1);
    const auto found = table.clips.find(dc);
    // The region keeps its contents when the dc has no clip.
    if (found == table.clips.end()) return 0;
    pixman_region32_copy(target, &found->second);
    return 1;
}

// False means no clip at all and leaves box alone; an empty clip answers true with a zero box.
// Callers must tell the two apart.
bool detail::ClipDeviceBox(HDC dc, Rect& box) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.clips.find(dc);
    if (found == table.clips.end()) return false;
    const pixman_box32_t* extents = pixman_region32_extents(&found->second);
    box = pixman_region32_not_empty(&found->second) ? Rect{extents->x1, extents->y1, extents->x2, extents->y2}
                                                    : Rect{};
    return true;
}

// Appends without clearing the vector first. An empty clip answers true and adds nothing, while
// false means that the dc is not clipped.
bool detail::ClipDeviceRectangles(HDC dc, std::vector<Rect>& rectangles) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.clips.find(dc);
    if (found == table.clips.end()) return false;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&found->second, &count);
    for (int i = 0; i < count; ++i)
        rectangles.push_back(Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return true;
}

// Clips are keyed by the handle's value, so an entry left behind would apply to a later dc that
// got the same value.
void detail::ForgetDcClip(HDC dc) {
    RegionTable& table = RegionTableOf();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.DropClip(dc);
}

} // namespace gdi
