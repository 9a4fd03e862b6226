// The scan converter of polygon adornments: an incremental edge-list rasteriser that keeps the
// polygon's crossings of the current pixel row at four sub-rows, a span painter that turns them into
// 4 x 4 sub-pixel coverage of one colour (even-odd rule per sub-row), and the four-edge polygon clip.
// Display pixels throughout; x grows to the right, y downwards. Sample line k (0 to 3) of row r lies
// at y = r + 0.125 + 0.25k; crossings and sample lines are kept in quarter pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "title/editing/tools/AdornmentGeometry.h"

namespace Lumaret::Implementation {

// One polygon side crossing the current sample line.
struct RasteriserEdge {
    double crossing = 0; // quarter pixels, at the last sample line
    double slope = 0;    // x change per y change
    double endY = 0;     // quarter pixels: 4 x the lower end's y
};

struct RasteriserState {
    const Point* first = nullptr; // the polygon's display points, not owned
    const Point* last = nullptr;
    std::array<std::vector<RasteriserEdge>, 4> subRowEdges;
    std::vector<const Point*> sortedVertices; // by y ascending
    int32_t currentRow = 0;
    size_t nextVertex = 0; // first vertex of sortedVertices not yet passed
};

// Bits set in each 4-bit mask of sub-rows.
inline constexpr std::array<uint8_t, 16> kCoverageTable{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Sorts the vertices, empties the four lists and places the state above the polygon. A polygon with a
// coordinate that is not finite is taken as having no points.
void BuildRasteriser(RasteriserState& state, const Point* first, const Point* last);
inline RasteriserState BuildRasteriser(const Point* first, const Point* last) {
    RasteriserState state;
    BuildRasteriser(state, first, last);
    return state;
}
// Makes the sub-row lists describe the row; rows above the current one rebuild the state first.
void AdvanceToRow(RasteriserState& state, int32_t row);
// Paints columns x0 to x1 - 1 of the current row; pixels points at column x0. Pixels are written with
// the colour's red, green and blue and the covered share of its alpha, never blended.
void RasteriseSpan(const RasteriserState& state, uint32_t* pixels, uint32_t colour, int32_t x0, int32_t x1);
// Clips the polygon successively against x >= R.x, x <= R.x + width, y >= R.y, y <= R.y + height.
std::vector<Point> ClipToRect(const std::vector<Point>& polygon, const Rect& rect);

} // namespace Lumaret::Implementation
