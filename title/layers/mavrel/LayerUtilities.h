// Mavrel's conveniences over Hesker's layers: size queries, pixel addresses in an access record,
// similar and duplicate layers, fill, tile, and a resize steered by a key channel. Every access they
// begin is on one layer alone and ended before they return.
#pragma once

#include <cstdint>

struct Channel;
struct CompositLayer;
struct CompositLayerAccess;

namespace mavrel {

void GetLayerWidthAndHeight(CompositLayer* layer, int32_t* width, int32_t* height);
int32_t GetLayerWidth(const CompositLayer* layer);
int32_t GetLayerHeight(const CompositLayer* layer);
// Null outside the access's width × height or for no record.
uint8_t* GetAccessAddress(const CompositLayerAccess* access, int32_t x, int32_t y);
CompositLayer* CreateSimilarLayer(CompositLayer* layer);
CompositLayer* DuplicateLayer(CompositLayer* layer);
int32_t FillLayer(CompositLayer* layer, uint32_t colour);
void TileLayer(CompositLayer* destination, CompositLayer* source, int32_t x, int32_t y);
// 0 for a missing layer, a key not of the source's access size, or short memory.
int32_t ResizeLayerWithKey(CompositLayer* destination, CompositLayer* source, const Channel* key);

} // namespace mavrel
