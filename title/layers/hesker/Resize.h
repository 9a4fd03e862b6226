// Resizing one Hesker layer into another: through the image renderer's copy with scaling, or through
// the access records and the row-streaming area scaler (rounded to nearest, ties to even).
#pragma once

#include <cstdint>

struct CompositLayer;
struct CompositRect;

namespace hesker {

// The renderer's copy with scaling, as ResizeLayer calls it (fifteen arguments, rectangles left, top,
// right, bottom). Replaceable so that tests can record the arguments; null restores the renderer's.
using CopyScaleRoutine = int32_t (*)(const void* source, int32_t sourceRowBytes, uint32_t sourceFormat,
                                     int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight,
                                     int32_t sourceBottom, void* destination, int32_t destinationRowBytes,
                                     uint32_t destinationFormat, int32_t destinationLeft,
                                     int32_t destinationTop, int32_t destinationRight,
                                     int32_t destinationBottom, int32_t smooth);
void SetCopyScaleRoutine(CopyScaleRoutine routine);

// Always 1. The call is skipped when a layer is missing or either absolute rectangle leaves its
// root's buffer (the renderer would read or write outside it).
int32_t ResizeLayer(CompositLayer* destination, CompositLayer* source);
// 1 when resized; 0 when an access fails or memory runs out.
int32_t ResizeLayerCorrect(CompositLayer* destination, CompositLayer* source);

// The scanline exports over the area scaler; the scaler is opaque to callers.
void* BeginScaleScanline(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight);
int32_t OffsetScaleScanline(void* scaler, int32_t x, int32_t y, int32_t width);
uint32_t* GetBufferScaleScanline(void* scaler);
int32_t ScaleScanline(uint32_t* destination, const uint32_t* source, void* scaler);
int32_t EndScaleScanline(void* scaler);
int32_t ConvertRectangleScaleScanline(void* scaler, CompositRect* rect);

} // namespace hesker
