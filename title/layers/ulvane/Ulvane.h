// The C interface of Ulvane, the title pixel layer library: layers, pixel access, observers and the
// replaceable run routines. Other deliverables bind these by ordinal (UlvaneExports.def,
// UlvaneRoutines.def). Booleans are 32-bit: 0 false, non-zero true.
#pragma once

#include "title/layers/ulvane/LayerRecords.h"
#include "title/layers/ulvane/PixelRoutines.h"

using PLLayer = Lumaret::StubLayer*;

namespace ulvane {
struct AreaScaler;
}
// A row-streaming scaler; its first two 32-bit fields (produced, wants row) are read by callers
// after each PLScaleRow (AreaScaler.h).
using PLScaler = ulvane::AreaScaler*;
namespace ulvane {
struct PatternCursor;
}
// A cursor laying rows over a repeating opaque pattern (Patterns.h); the caller's until destroyed.
using PLPatternCursor = ulvane::PatternCursor*;
struct PixelSpan;

extern "C" {

// Once per process: picks the kernels by the processor and installs the clear, fill, copy and
// composite wrappers. Answers 1.
int32_t PLInitialize();

// A layer over a new zeroed (or uninitialised) buffer of width × height pixels, stride width × 4;
// null when a side is <= 0, width × height × 4 passes INT32_MAX or memory runs out.
PLLayer PLCreateLayer(int32_t width, int32_t height);
PLLayer PLCreateUnclearedLayer(int32_t width, int32_t height);
// A layer over the caller's buffer, taken unchecked; `release` (may be null: the buffer stays the
// caller's) frees it when the layer dies. Null for null pixels.
PLLayer PLCreateLayerOnBuffer(void* pixels, int32_t width, int32_t height, int32_t stride,
                              PixelBufferReleaseProc release, void* releaseArgument);
// A clipped view of `parent`, holding a reference on it; the clip starts as the parent's bounds.
PLLayer PLCreateClippedLayer(PLLayer parent);
// Clipped layers only; the rectangle (parent coordinates) is taken unchecked. 0 for null arguments.
int32_t PLSetClipRect(PLLayer layer, const LayerRect* rect);
// The same handle with one more reference; null for null or a layer already dying.
PLLayer PLAddRefLayer(PLLayer layer);
// One reference less; the last frees the pixels (by their release routine) and then the object.
void PLReleaseLayer(PLLayer layer);
// A new zeroed layer of the same size; null when either side is 0.
PLLayer PLCreateSimilarLayer(PLLayer layer);

// Begin an access to the rectangle (clipped to the valid rectangle; an empty result is granted as
// (0, 0, 0, 0)) or to the whole layer; 1 with one more reference held by the record, else 0.
int32_t PLBeginLayerAccess(LayerAccess* access, PLLayer layer);
int32_t PLBeginLayerAccessRect(LayerAccess* access, PLLayer layer, const LayerRect* rect);
// Ends an access; 0 (reference kept) when the layer refuses the token.
int32_t PLEndLayerAccess(LayerAccess* access);
// Both layers over the rectangle common to their valid rectangles and `rect` (or (0, 0, the larger
// width, the larger height)); 0 when that is empty. The second layer's access begins first.
int32_t PLBeginTwoLayerAccess(TwoLayerAccess* access, PLLayer first, PLLayer second);
int32_t PLBeginTwoLayerAccessRect(TwoLayerAccess* access, PLLayer first, PLLayer second,
                                  const LayerRect* rect);
// Ends both; 1 only when both ended.
int32_t PLEndTwoLayerAccess(TwoLayerAccess* access);

int32_t PLGetLayerSize(PLLayer layer, int32_t* width, int32_t* height);
int32_t PLGetLayerBounds(PLLayer layer, LayerRect* bounds);
int32_t PLGetLayerRect(PLLayer layer, LayerRect* valid);

int32_t PLAddLayerObserver(PLLayer layer, LayerObserverProc routine, void* argument);
int32_t PLRemoveLayerObserver(PLLayer layer, LayerObserverProc routine, void* argument);
// Tells the observers of a change of `rect` (null: the whole bounds), up a clipped layer's parents.
int32_t PLNotifyLayerChanged(PLLayer layer, const LayerRect* rect);

// Whole-layer operations. `notify` counts by its low byte: non-zero tells the destination's observers
// of the changed rectangle after a successful change. Results are 1 on success, 0 for null layers,
// failed accesses or missing routines.
// A new layer of the same size holding a copy of the pixels; null on failure.
PLLayer PLDuplicateLayer(PLLayer layer);
int32_t PLFlipLayerHorizontal(PLLayer layer, int32_t notify);
// Exchanges rows top with bottom; an odd middle row stays.
int32_t PLFlipLayerVertical(PLLayer layer, int32_t notify);
// Destination row y from row y of `even` (y even) or `odd` (y odd); nothing is written unless all
// three layers can be accessed.
int32_t PLInterleaveLayers(PLLayer destination, PLLayer even, PLLayer odd, int32_t notify);
// The same from row y / 2 of the chosen field: two half-height fields make one frame.
int32_t PLWeaveFields(PLLayer destination, PLLayer even, PLLayer odd, int32_t notify);
// Copies `source` centred on the destination (a larger source is cropped to its centre).
int32_t PLCopyLayerCentred(PLLayer destination, PLLayer source, int32_t notify);
// The smallest rectangle holding every pixel with non-zero alpha, (0, 0, 0, 0) when there is none.
int32_t PLGetContentBounds(PLLayer layer, LayerRect* bounds);
// Fills the destination with the tile repeated, starting at tile pixel (x, y) (offsets taken modulo
// the tile's size, negative ones too).
int32_t PLTileLayer(PLLayer destination, PLLayer tile, int32_t x, int32_t y, int32_t notify);
// Content moves down (right) for a positive count, up (left) for a negative one; vacated rows or
// columns are cleared. 0 for a count of 0.
int32_t PLShiftLayerVertical(PLLayer layer, int32_t rows, int32_t notify);
int32_t PLShiftLayerHorizontal(PLLayer layer, int32_t pixels, int32_t notify);

// Row-streaming scaling: reduction averages the covered area, enlargement interpolates linearly;
// colours are weighted by alpha and final values truncated. Null when any size is <= 0 or memory
// runs out.
PLScaler PLCreateScaler(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                        int32_t destinationHeight);
// Destination columns [x, x + width) of the rows from y on; empties the buffered rows. 0 when the
// window leaves the destination.
int32_t PLSetScalerWindow(PLScaler scaler, int32_t x, int32_t y, int32_t width);
// Where the next source row is written before a PLScaleRow with a null source row.
uint32_t* PLGetScalerInputRow(PLScaler scaler);
// Feeds a source row (or null: the row written at PLGetScalerInputRow). A caller passing rows moves
// to the next source row when wants row is 1, and to the next destination row when produced is 1.
int32_t PLScaleRow(uint32_t* destination, const uint32_t* source, PLScaler scaler);
int32_t PLDestroyScaler(PLScaler scaler);
// Maps a destination rectangle to the source rectangle whose pixels it reads.
int32_t PLMapScalerRect(PLScaler scaler, LayerRect* rect);
// Resamples the source onto the destination's valid rectangle (a copy when the two valid
// rectangles are equal).
int32_t PLScaleLayer(PLLayer destination, PLLayer source, int32_t notify);

// The library's own layers (no reference added for the caller): the 16 × 16 checkerboard, and the
// pattern of a key (failing that key 0's, failing that the checkerboard; keys 1 and 3 to 8 exist).
PLLayer PLGetCheckerboardLayer();
PLLayer PLGetPatternLayer(int32_t key);
// The source (null: the destination) over the pattern (null: the default, key 0's) into the
// destination, pattern columns and rows those of the destination; non-zero once a cursor was made.
int32_t PLCompositeOverPattern(PLLayer destination, PLLayer source, PLLayer pattern, int32_t notify);
// Cursors of width pixels (> 0) on the default pattern, a layer (null: the default) or a key's pattern;
// null on failure.
PLPatternCursor PLCreatePatternCursor(int32_t width);
PLPatternCursor PLCreatePatternCursorOnLayer(int32_t width, PLLayer pattern);
PLPatternCursor PLCreatePatternCursorForKey(int32_t width, int32_t key);
// The run's source pixels (null source: the destination's) over the pattern, the pattern's alpha
// taken as 255; each call moves to the next pattern row.
void PLCompositeRowOverPattern(uint32_t* destination, const uint32_t* source, PLPatternCursor cursor);
void PLCompositeSpanOverPattern(const PixelSpan* destination, const PixelSpan* source,
                                PLPatternCursor cursor);
void PLDestroyPatternCursor(PLPatternCursor cursor);
// Pattern column and row of the next run, and its width (0: the full width; at most the full width).
PLPatternCursor PLSetPatternCursorOrigin(int32_t x, int32_t y, int32_t width, PLPatternCursor cursor);
// A new 768 × 512 layer holding a copy of the built-in picture (the caller's), or null.
PLLayer PLGetBuiltInPicture();
// Top-down 32-bit DIB sections (an HBITMAP) of width × height holding the layer scaled, over the default
// pattern for the backdrop form; null for a zero size or when the bitmap cannot be made.
void* PLCreateDIBFromLayer(PLLayer layer, int32_t width, int32_t height);
void* PLCreateBackdropDIBFromLayer(PLLayer layer, int32_t width, int32_t height);
// Paints the layer at (0, 0) of the window's surface (the screen's); DeleteObject's answer for the
// bitmap it went through, 0 on failure.
int32_t PLShowLayerInWindow(PLLayer layer, uint32_t window);
int32_t PLShowLayerOnScreen(PLLayer layer);

// The routine table: each getter answers the current routine; each setter installs its routine
// (null brings back the default) and answers its argument.
#define ULVANE_ROUTINE(get, set, name, type)                                                                 \
    ulvane::type PLGet##name##Routine();                                                                     \
    ulvane::type PLSet##name##Routine(ulvane::type routine);
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE

} // extern "C"
