// Hesker's layer tree: creation, clipping, references and deletion under the process-wide deletion
// lock, access records over one or two layers, and the per-thread refresh and update notifications.
#pragma once

#include "title/layers/hesker/CompositRecords.h"

namespace hesker {

// A root over a new zeroed buffer of width × height × count pixels (the layer itself is
// width × height); 0 unless all are > 0 and the buffer's bytes stay within INT32_MAX.
CompositLayer* CreateLayer(int32_t width, int32_t height, int32_t count);
// A root over the caller's buffer, unchecked; the buffer stays the caller's.
CompositLayer* CreateCompatibleLayer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
// A clipped layer covering all of the parent, at the head of its children; one more reference on
// the root.
CompositLayer* CreateClippedLayer(CompositLayer* parent);
// Stores the clip and moves the layer and every descendant; 0 for missing arguments, a root, or
// (the clip kept) no parent.
int32_t ClipLayer(CompositLayer* layer, const CompositRect* rect);
int32_t ClipLayerXYWH(CompositLayer* layer, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t AddRefCountLayer(CompositLayer* layer);
// 1 when the record was freed. Children of a freed clipped layer move to its parent.
int32_t DeleteLayer(CompositLayer* layer);

int32_t BeginLayerAccess(CompositLayerAccess* access, CompositLayer* first, CompositLayer* second);
int32_t EndLayerAccess(CompositLayerAccess* access);

// The refresh or update notification of a layer: only on a thread inside RefreshLayerEx or
// UpdateLayerEx, to the nearest handler up the parent chain, called with `layer`.
int32_t NotifyRefresh(CompositLayer* layer);
int32_t NotifyUpdate(CompositLayer* layer);
int32_t RefreshLayerEx(CompositLayer* layer);
int32_t UpdateLayerEx(CompositLayer* layer);

// The overlap of two layers of one root, relative to the first's origin (not checked for emptiness).
int32_t GetUnionRectRef(CompositLayer* first, CompositLayer* second, CompositRect* rect);

} // namespace hesker
