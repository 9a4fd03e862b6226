// Regions of the GDI stand-in: areas of whole pixels kept as y-x banded rectangles (pixman's 32-bit
// regions beneath), their set operations, tests, the region-data format and polygon regions.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Raster.h"

#include <cstdint>

namespace gdi {

struct RegionObject;
// A region; regions belong to the process, one thread at a time per region.
using HRGN = RegionObject*;

// Combination modes of CombineRgn.
inline constexpr int32_t kRgnAnd = 1;
inline constexpr int32_t kRgnOr = 2;
inline constexpr int32_t kRgnXor = 3;
inline constexpr int32_t kRgnDiff = 4;
inline constexpr int32_t kRgnCopy = 5;
// Region kinds the calls answer (kNullRegion and kSimpleRegion: Raster.h); 0 is a failure.
inline constexpr int32_t kComplexRegion = 3;
// Polygon fill modes.
inline constexpr int32_t kAlternate = 1;
inline constexpr int32_t kWinding = 2;
// The region-data header: 32 bytes (size 32, type 1 = rectangles, count, bytes of rectangles, bounds
// as left, top, right, bottom), little-endian 32-bit fields, then count rectangles of 16 bytes.
inline constexpr uint32_t kRegionDataHeaderBytes = 32;

// ExtCreateRegion takes a transform (XForm of Raster.h).

// Rectangles are (left, top, right, bottom) with right and bottom outside; an empty rectangle gives
// an empty region. Creations fail (null) with kErrorNotEnoughMemory when FailNextCreationsForTesting
// says so. Bad handles fail with kErrorInvalidHandle.
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateRectRgnIndirect(const Rect* rect); // null with kErrorInvalidParameter for a null rect
bool SetRectRgn(HRGN region, int32_t left, int32_t top, int32_t right, int32_t bottom);
// dest := a op b (b unused by kRgnCopy); dest may be a or b. Answers the kind of the result.
int32_t CombineRgn(HRGN dest, HRGN a, HRGN b, int32_t mode);
int32_t OffsetRgn(HRGN region, int32_t dx, int32_t dy);
// The bounding box (all zeros when empty) and the kind.
int32_t GetRgnBox(HRGN region, Rect* box);
bool EqualRgn(HRGN a, HRGN b);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
bool DeleteObject(HRGN region);
// Writes the region data (rectangles in rows from the top, left to right in each) and answers size,
// or answers the bytes needed when data is null; 0 when size is too small.
uint32_t GetRegionData(HRGN region, uint32_t size, void* data);
// A region from region data: the header's count rectangles, each mapped by the transform (null: none)
// and rounded to whole pixels. Null with kErrorInvalidParameter for a header that does not fit size,
// a wrong header size or type, or a transform that shears or turns.
HRGN ExtCreateRegion(const XForm* transform, uint32_t size, const void* data);
// The pixels whose centres lie inside the polygon (closed from the last point to the first), by the
// fill mode. Null with kErrorInvalidParameter for fewer than 2 points or another mode.
HRGN CreatePolygonRgn(const Point* points, int32_t count, int32_t fillMode);

// The rectangle with corners rounded by quarter ellipses of width x height (each at most the
// rectangle's size): the pixels whose centres lie inside. Empty for an empty rectangle.
HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
                        int32_t height);

// Makes a copy of the region (device coordinates) the dc's clip region; null removes clipping.
// Answers the kind of the new clip (kSimpleRegion when removed), 0 for a bad dc or region.
int32_t SelectClipRgn(HDC dc, HRGN region);
// Copies the dc's clip region into region: 1, or 0 when the dc has none, -1 for a bad handle.
int32_t GetClipRgn(HDC dc, HRGN region);

} // namespace gdi
