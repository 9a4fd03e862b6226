// Ulvane's row-streaming area scaler: weight tables, the scaler record fed one source row at a time,
// and the layer-to-layer scaling built on it.
#pragma once

#include "title/layers/ulvane/LayerRecords.h"

#include <vector>

namespace ulvane {

// How a summed channel becomes a byte: truncated toward zero (the exports of this library), or
// rounded to the nearest with ties to even.
enum class FinalRounding { Truncate, TiesToEven };

// One destination pixel's footprint: `first` weighs the first source pixel, `whole` pixels after it
// weigh the table's header each (-1: only the first pixel counts), `last` the pixel after those (0:
// none); `advance` source pixels are stepped over before the next destination pixel.
struct WeightEntry {
    int32_t whole = 0;
    int32_t advance = 0;
    double first = 0;
    double last = 0;
};

struct WeightTable {
    double header = 0; // n / a for a reduction, 0 for an enlargement
    std::vector<WeightEntry> entries;
};

// The table for `source` pixels to `destination` pixels (both >= 1): an area average when reducing,
// linear between the two nearest pixels when enlarging. Throws std::bad_alloc.
WeightTable BuildWeights(int32_t source, int32_t destination);

// The scaler record; callers read `produced` and `wantsRow` after each ScaleRow.
struct AreaScaler {
    int32_t produced = 0; // the last ScaleRow wrote a destination row
    int32_t wantsRow = 0; // the last ScaleRow consumed its source row or needs the next one
    int32_t valid = 0;
    int32_t nextRow = 0;
    int32_t destinationHeight = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t destinationWidth = 0;
    WeightTable columns;
    WeightTable rows;
    std::vector<std::vector<uint32_t>> ring; // 2 + the largest `whole` of the row table, zeroed
    std::vector<const uint32_t*> used;       // the rows of one destination row, one more than the ring
    int32_t rowBytes = 0;
    int32_t buffered = 0;
    int32_t windowX = 0;
    int32_t windowWidth = 0;
    int32_t ringStart = 0;
    FinalRounding rounding = FinalRounding::Truncate;
};

// Null when any size is <= 0 or memory runs out. The window starts as the whole destination.
AreaScaler* CreateScaler(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight, FinalRounding rounding);
bool DestroyScaler(AreaScaler* scaler);
// Columns [x, x + width) of rows from y on; empties the buffered rows. False when the window leaves
// the destination.
bool SetScalerWindow(AreaScaler* scaler, int32_t x, int32_t y, int32_t width);
// Where the caller writes the next source row for the null-row form of ScaleRow.
uint32_t* ScalerInputRow(AreaScaler* scaler);
// Feeds one source row (or, with null, the row written at ScalerInputRow) and writes the window's
// pixels of the next destination row when it is ready. False for an invalid scaler, a null
// destination or when every destination row was produced.
bool ScaleRow(uint32_t* destination, const uint32_t* source, AreaScaler* scaler);
// The source rectangle a destination rectangle reads.
bool MapScalerRect(const AreaScaler* scaler, LayerRect* rect);
// Resamples the source's bounds onto the destination's valid rectangle (a plain copy when the two
// valid rectangles are equal).
bool ScaleLayer(Lumaret::StubLayer* destination, Lumaret::StubLayer* source, bool notify,
                FinalRounding rounding = FinalRounding::Truncate);

} // namespace ulvane
