// The C interface of Hesker, the layer compositing library: layers, access records, notifications,
// pixel compositing and whole-layer operations. Other deliverables bind these by ordinal
// (HeskerExports.def). Results: 1 success, 0 or null failure, unless a comment says otherwise.
#pragma once

#include "title/layers/hesker/CompositRecords.h"

extern "C" {

CompositLayer* CreateLayer(int32_t width, int32_t height, int32_t count);
CompositLayer* CreateCompatibleLayer(void* pixels, int32_t width, int32_t height, int32_t stride);
CompositLayer* CreateClippedLayer(CompositLayer* parent);
int32_t ClipLayer(CompositLayer* layer, const CompositRect* rect);
// Always 1.
int32_t ClipLayerXYWH(CompositLayer* layer, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t AddRefCountLayer(CompositLayer* layer);
// 1 when the layer was freed, 0 while references remain or for no layer.
int32_t DeleteLayer(CompositLayer* layer);
// To be followed by EndLayerAccess on the same record even when it answers 0.
int32_t BeginLayerAccess(CompositLayerAccess* access, CompositLayer* first, CompositLayer* second);
int32_t EndLayerAccess(CompositLayerAccess* access);
// The notification's own answer.
int32_t RefreshLayerEx(CompositLayer* layer);
int32_t UpdateLayerEx(CompositLayer* layer);
int32_t GetUnionRectRef(CompositLayer* first, CompositLayer* second, CompositRect* rect);

// Pixels 0xAARRGGBB with straight alpha; runs of count pixels (0 writes nothing); a destination may
// be either source. The table formulation except CompositPelsMMXOnly.
uint32_t CompositPel(uint32_t top, uint32_t bottom);
void CompositPels(const uint32_t* top, const uint32_t* bottom, uint32_t* destination, int32_t count);
void CompositPelsNonMMX(const uint32_t* top, const uint32_t* bottom, uint32_t* destination, int32_t count);
void CompositPelsMMXOnly(const uint32_t* top, const uint32_t* bottom, uint32_t* destination, int32_t count);
void CompositOnTop(uint32_t* top, const uint32_t* bottom, int32_t count);
void CompositOnBottom(const uint32_t* top, uint32_t* bottom, int32_t count);
void CompositOnTopEx(uint32_t* top, const uint32_t* bottom, int32_t count, uint32_t opacity);
void CompositAgainstColour(uint32_t* run, uint32_t colour, int32_t count);

int32_t CompositOnTopLayer(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnTopLayerCorrect(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnBottomLayer(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnBottomLayerCorrect(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnTopLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity);
int32_t CompositOnBottomLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity);
int32_t CompositOnOutputLayer(CompositLayer* top, CompositLayer* bottom, CompositLayer* output);
int32_t CompositOnOutputLayerCorrect(CompositLayer* top, CompositLayer* bottom, CompositLayer* output);
int32_t TwoLayerComposit(CompositLayer* output, CompositLayer* first, CompositLayer* second);
// 0 when a layer does not overlap the output.
int32_t ThreeLayerComposit(CompositLayer* output, CompositLayer* bottom, CompositLayer* middle,
                           CompositLayer* top, uint32_t opacity);
int32_t CompositMany(CompositLayer* output, const CompositManyEntry* entries, int32_t count);
int32_t CopyLayer(CompositLayer* destination, CompositLayer* source);
int32_t CopyWithOpacityLayer(CompositLayer* destination, CompositLayer* source, uint32_t opacity);
int32_t ClearLayer(CompositLayer* layer);
int32_t SetLayer(CompositLayer* layer, uint32_t colour);
int32_t SetAlphaLayer(CompositLayer* layer, uint32_t alpha);
int32_t FlipHorzLayer(CompositLayer* layer);
int32_t FlipVertLayer(CompositLayer* layer);
int32_t ClipToAlphaLayer(CompositLayer* layer);
// A new clipped layer (the caller's) trimmed to the layer's non-transparent pixels, its clip written
// to the outputs given; null when it cannot be made.
CompositLayer* ClipToAlphaLayerEx(CompositLayer* layer, int32_t* x, int32_t* y, int32_t* width,
                                  int32_t* height);

// Always 1; the layers' absolute rectangles go to the image renderer's copy with scaling (skipped
// when either leaves its root's buffer).
int32_t ResizeLayer(CompositLayer* destination, CompositLayer* source);
int32_t ResizeLayerCorrect(CompositLayer* destination, CompositLayer* source);
// The row-streaming area scaler, rounding to nearest with ties to even; rectangles left, top, right,
// bottom. The scaler is opaque; null or 0 as the scaler answers.
void* BeginScaleScanline(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                         int32_t destinationHeight);
int32_t OffsetScaleScanline(void* scaler, int32_t x, int32_t y, int32_t width);
uint32_t* GetBufferScaleScanline(void* scaler);
// 1 while rows are produced; a null source row feeds the row written at GetBufferScaleScanline.
int32_t ScaleScanline(uint32_t* destination, const uint32_t* source, void* scaler);
int32_t EndScaleScanline(void* scaler);
// Overwrites a destination rectangle with the source rectangle its pixels read.
int32_t ConvertRectangleScaleScanline(void* scaler, CompositRect* rect);

// The source mapped projectively onto the quadrilateral of corners xs[4], ys[4] (top-left, top-right,
// bottom-right, bottom-left, destination pixels; the destination's pixel (0, 0) stands for the point
// TestFourCorner gives as the rectangle's top-left). Only covered pixels are written; 1 when mapped, 0
// for no source, refused corners, four folding pass orders or short memory.
int32_t FourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* xs,
                           const double* ys);
// Writes where the mapped image lies (also for refused corners) and answers whether the corners can be
// mapped; 0 for no rectangle, (0, 0, 0, 0) and 0 for a missing corner array.
int32_t TestFourCorner(const double* xs, const double* ys, CompositRect* rect);

} // extern "C"
