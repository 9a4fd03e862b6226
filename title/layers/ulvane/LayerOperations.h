// Ulvane's whole-layer operations (copying, flipping, shifting, tiling, interleaving, content bounds)
// over the access records, doing their pixel work with the routines current at each call.
#pragma once

#include "title/layers/ulvane/LayerRecords.h"
#include "title/layers/ulvane/PixelRoutines.h"

namespace ulvane {

// Fills destination columns [dx, dx + dw) of one row: columns the source row [sx, sx + sw) also
// covers are copied from the source pixel of the same column, the rest cleared; columns are in the
// layers' own coordinates. `destination` points at column dx, `source` (may be null: all cleared) at
// column sx.
void CopySegment(uint32_t* destination, int32_t dx, int32_t dw, const uint32_t* source, int32_t sx,
                 int32_t sw, CopyProc copy, RunProc clear);
// Copies the rectangle common to both layers' bounds from `source` into `destination` (cleared where
// the source has no pixels, wholly when the source cannot be accessed); notifies the destination's
// granted rectangle when asked. False for a failed destination access.
bool CopyLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, CopyProc copy, RunProc clear,
               bool notify);
// Calls `routine` over every pixel of the layer (once when its rows are contiguous, else per row).
bool ApplyToRows(Lumaret::StubLayer* layer, RunValueProc routine, uint32_t value, bool notify);
// Writes one pixel word at (x, y); false when that pixel cannot be accessed.
bool StorePixel(Lumaret::StubLayer* layer, int32_t x, int32_t y, uint32_t pixel, bool notify);

Lumaret::StubLayer* DuplicateLayer(Lumaret::StubLayer* layer);
bool CopyLayerCentred(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, bool notify);
bool FlipHorizontal(Lumaret::StubLayer* layer, bool notify);
bool FlipVertical(Lumaret::StubLayer* layer, bool notify);
// Content moves down (right) by a positive count, up (left) by a negative one; vacated rows
// (pixels) are cleared. False for a null layer or a count of 0.
bool ShiftVertical(Lumaret::StubLayer* layer, int32_t rows, bool notify);
bool ShiftHorizontal(Lumaret::StubLayer* layer, int32_t pixels, bool notify);
// Destination (x, y) takes tile ((x + ox) mod width, (y + oy) mod height).
bool TileLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* tile, int32_t ox, int32_t oy,
               bool notify);
// Row y of the destination from row y (`halfRows`: y / 2) of the even source for even y, of the odd
// source for odd y. Nothing is written unless all three accesses succeed.
bool InterleaveRows(Lumaret::StubLayer* destination, Lumaret::StubLayer* even, Lumaret::StubLayer* odd,
                    bool halfRows, bool notify);
// The smallest rectangle holding every pixel of non-zero alpha; (0, 0, 0, 0) when there is none.
bool ContentBounds(Lumaret::StubLayer* layer, LayerRect* bounds);

} // namespace ulvane
