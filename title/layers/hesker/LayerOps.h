// Hesker's whole-layer operations: compositing, copying, filling, flipping and trimming layers
// through access records, with the refresh and update notifications each sends. Layers that do
// not overlap are no error: nothing is written and (except ThreeLayerComposit) 1 is answered.
#pragma once

#include "title/layers/hesker/CompositRecords.h"

namespace hesker {

int32_t CompositOnTopLayer(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnBottomLayer(CompositLayer* top, CompositLayer* bottom);
int32_t CompositOnTopLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity);
int32_t CompositOnBottomLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity);
int32_t CompositOnOutputLayer(CompositLayer* top, CompositLayer* bottom, CompositLayer* output);
int32_t TwoLayerComposit(CompositLayer* output, CompositLayer* first, CompositLayer* second);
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
CompositLayer* ClipToAlphaLayerEx(CompositLayer* layer, int32_t* x, int32_t* y, int32_t* width,
                                  int32_t* height);

} // namespace hesker
