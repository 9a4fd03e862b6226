// Outlines of logo pictures: one channel of a pixel layer copied into an 8-bit bitmap, traced at a
// threshold by a marching-squares walk over the pixel centres into closed contours, and handed out as a
// flat little-endian outline record whose y axis grows upwards.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "title/layers/ulvane/LayerRecords.h"

namespace restrel {

// An 8-bit bitmap, rows from the top.
struct GrayBitmap {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t reserved = 0;
    int32_t ownsData = 0; // 1: the data is freed with the bitmap
};

// A rectangle of a bitmap: its first pixel, size and stride, and its place (right and bottom exclusive).
struct GrayBitmapView {
    uint8_t* address = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A crossing of the grid (pixels, y down) and the grid edge it lies on.
struct TracedPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t columnKey = 0;
    int32_t row = 0;
};

using TracedContour = std::deque<TracedPoint>;

inline constexpr uint32_t kTracedOutlineTag = 0xF7B94DE2u;
inline constexpr uint32_t kOutlineRecordTag = 0xFF91553Cu;
inline constexpr int32_t kOutlineHeaderSize = 56;

struct TracedOutline {
    uint32_t tag = kTracedOutlineTag;
    int32_t width = 0;
    int32_t height = 0;
    double bounds[4] = {};               // min x, min y, max x, max y of every crossing computed
    std::vector<TracedContour> contours; // closed, in the order they closed
};

// A zeroed bitmap of width × height bytes, stride width; null for a side of 0 or less or a size past
// 2^31 bytes. When only the pixels cannot be had, the bitmap comes with null data.
GrayBitmap* CreateGrayBitmap(int32_t width, int32_t height);
// Every pixel set to `value`; 0 for a null bitmap or null data.
int32_t FillGrayBitmap(GrayBitmap* bitmap, uint8_t value);
void FreeGrayBitmap(GrayBitmap* bitmap);
// The rectangle between the corners (ordered, clamped to the bitmap); its first pixel's address, null
// for a null view.
uint8_t* GetGrayBitmapView(GrayBitmapView* view, const GrayBitmap* bitmap, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1);
// The bitmap from one channel of the layer's pixels (0 blue, 1 green, 2 red, 3 alpha, 4 luminance
// weighted by alpha, 5 luminance); what the layer does not cover becomes 0, and a layer refusing access
// leaves the bitmap as it was. Answers 1.
int32_t CopyLayerChannel(GrayBitmap* bitmap, Lumaret::StubLayer* layer, int32_t channel);
// The contours around the pixels whose value reaches `threshold`; outer ones clockwise and holes
// counter-clockwise in the record's y-up coordinates. Null for a null bitmap or when memory runs out.
TracedOutline* TraceOutline(const GrayBitmap* bitmap, double threshold);
// The record: the 56-byte header (its first field, the caller's header size, kept) and, when a buffer
// of `capacity` bytes is given and large enough, the point data. 0 for an invalid outline, a missing
// header, a header size below 56 (header untouched) or a buffer too small (nothing written).
int32_t GetOutlineRecord(const TracedOutline* outline, uint8_t* header, uint8_t* data, int32_t capacity);
// Frees a valid outline (its tag cleared first); anything else is ignored.
void FreeOutline(TracedOutline* outline);

} // namespace restrel
