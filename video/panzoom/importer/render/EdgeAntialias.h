// Smoothing of the stair-stepped outline of a mapped polygon in the frame itself: every pixel an edge
// crosses becomes a mix of its two neighbours across the edge, weighted by how the edge divides it.
#pragma once

#include "video/bitmap/PolygonMap.h"
#include "video/panzoom/importer/render/FxFrameView.h"

#include <cstdint>

namespace panzoom {

// Edge options: bit 0 works on the alpha bytes only, sharpened by a fixed curve.
inline constexpr uint32_t kEdgeAlphaOnly = 1;

// When closed, the edge from vertex 0 to vertex count - 1 first; then the edges (n - 1, n) for n from
// count - 1 down to 1. Only the vertices' target coordinates are used.
void AntialiasEdges(CFxFrameView& view, const map_vertex* vertices, int32_t count, bool closed,
                    uint32_t options);
// One edge between vertices i and j.
void AntialiasEdge(CFxFrameView& view, const map_vertex* vertices, int32_t i, int32_t j, uint32_t options);

// The alpha-only curve: 0 below 127, else a - floor((256 - a) / 2).
uint8_t AlphaCurve(int32_t a);

} // namespace panzoom
