// Toolbox regions over the GDI stand-in's regions: each region handle holds a small record with the
// bounding box and the platform region, refreshed after every change; set operations, tests, the
// conversion of 1-bit bitmaps, and recording a polygon from pen moves. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Regions.h"

#include <cstddef>

// The record behind a region handle, in the Toolbox's field order; the platform region is a pointer
// here, so the record is 32 bytes (16 on the 32-bit platform).
struct MacRegion {
    int16_t rgnSize; // always 10: complexity is not encoded
    Rect rgnBBox;    // the platform region's box; all zeros when empty
    gdi::HRGN systemRegion;
    int16_t ownerTag; // kRegionOwnerTag: the record owns systemRegion
};
static_assert(offsetof(MacRegion, rgnBBox) == 2 && offsetof(MacRegion, systemRegion) == 16 &&
                  offsetof(MacRegion, ownerTag) == 24 && sizeof(MacRegion) == 32,
              "the 64-bit layout");
typedef MacRegion** RgnHandle;
inline constexpr int16_t kRegionOwnerTag = 0x2386;

// A 1-bit bitmap: rows of rowBytes (the low 14 bits count) from baseAddr, covering bounds.
struct BitMap {
    Ptr baseAddr;
    int16_t rowBytes;
    Rect bounds;
};
static_assert(offsetof(BitMap, rowBytes) == 8 && offsetof(BitMap, bounds) == 10, "the 64-bit layout");

// An empty region of its own; null when either the record or the platform region cannot be made.
ELVAST_C RgnHandle NewRgn();
ELVAST_C void DisposeRgn(RgnHandle region);
ELVAST_C void CalcRgnBox(RgnHandle region);
ELVAST_C void RectRgn(RgnHandle region, const Rect* rect);
ELVAST_C void _SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom);
ELVAST_C void SetEmptyRgn(RgnHandle region);
ELVAST_C void MacCopyRgn(RgnHandle source, RgnHandle destination);
// Moves the region unless its box would then go beyond 32760 in any coordinate (it then stays).
ELVAST_C void MacOffsetRgn(RgnHandle region, int16_t dh, int16_t dv);
ELVAST_C void MacUnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
ELVAST_C void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
ELVAST_C void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
ELVAST_C void MacXorRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
// Shrinks (positive amounts) or grows (negative) the region by dh at the left and right and dv at
// the top and bottom; with one amount of each sign, the shrinking along one axis comes first.
ELVAST_C void InsetRgn(RgnHandle region, int16_t dh, int16_t dv);
// Scales the region about the origin by the sizes of the destination over the source rectangle.
ELVAST_C void MapRgn(RgnHandle region, const Rect* source, const Rect* destination);
ELVAST_C Boolean _EqualRgn(RgnHandle a, RgnHandle b);
ELVAST_C Boolean EmptyRgn(RgnHandle region);
ELVAST_C Boolean PtInRgn(Point point, RgnHandle region);
ELVAST_C Boolean RectInRgn(const Rect* rect, RgnHandle region);
ELVAST_C void GetRegionBounds(RgnHandle region, Rect* bounds);
// Starts recording the points of the pen moves (at most 100 are kept; later ones are ignored).
ELVAST_C void OpenRgn();
// The region becomes the polygon of the recorded points (winding fill); recording stops.
ELVAST_C void CloseRgn(RgnHandle region);
// The set pixels of a 1-bit bitmap (most significant bit leftmost) as the region, placed at the
// bitmap's bounds. 0; -148 for a bitmap the row bytes show to be deeper than 1 bit; -108 without
// memory for the rectangles; -500 or -501 when the region cannot be made; -50 for a null bitmap or
// a region handle without its record. A null base address
// leaves the region as it is; a null region frees the kept rectangle buffer.
ELVAST_C OSErr BitMapToRegion(RgnHandle region, const BitMap* bitmap);

namespace elvast::toolbox {

// While recording: the pen moves' target points go here instead of being drawn.
bool IsRecordingRegion();
void RecordRegionPoint(int16_t h, int16_t v);
// Frees BitMapToRegion's rectangle buffer (the emulation's memory shut-down).
void FreeRegionScanBuffer();
// The rectangle capacity BitMapToRegion keeps (0 before its first call).
int32_t RegionScanCapacity();

} // namespace elvast::toolbox
