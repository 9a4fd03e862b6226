// Outlines of the 2-D graphics stand-in (glyphs, widened paths, anti-aliased lines) and their
// rendering to coverage over FreeType's gray rasteriser; used by the graphics, path and font code
// of this folder only.
#pragma once

#include "outside/gdiplus/GdiPlusTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdiplus {
class Brush;
}

namespace gdiplus::detail {

struct RasterView;

// One closed outline in FreeType's form: points in 26.6 fixed point with y pointing up (a device
// point (x, y) is stored as (x * 64, -y * 64)), their curve tags and the last point of each
// contour. A piece stays below 32768 points, the rasteriser's limit.
struct OutlinePiece {
    std::vector<int64_t> xs;
    std::vector<int64_t> ys;
    std::vector<char> tags;
    std::vector<int16_t> contourEnds;
    int32_t flags = 0; // FreeType's outline flags (a glyph's own, e.g. overlapping contours)
};

// Outlines in device space, each piece filled on its own with the non-zero rule.
struct PathOutline {
    std::vector<OutlinePiece> pieces;
};

// The largest number of points a piece may hold.
inline constexpr std::size_t kMaxPiecePoints = 32767;

// Renders every piece to coverage and lays the brush over each covered pixel of the view by the
// brush colour's alpha times the coverage (coverage 255 lays the colour as it is).
void FillOutline(const RasterView& view, const Brush& brush, const PathOutline& outline);

// The ring a pen of `width` pixels traces around each piece (butt caps, mitred joins with limit
// 10), as new pieces; pieces whose ring would pass the point limit are left out. False when
// FreeType's stroker cannot be had.
bool WidenOutline(const PathOutline& in, double width, PathOutline& out);

// The rectangle a line of `width` pixels covers from (x1, y1) to (x2, y2) with flat ends, as one
// piece; nothing for a line of no length.
void AppendLineOutline(PathOutline& outline, double x1, double y1, double x2, double y2, double width);

// A closed polygon through the device points (x, y pairs) as one piece.
void AppendPolygon(PathOutline& outline, const double* points, int32_t count);

// The bounding box of the points in device pixels; empty for no points.
RectF OutlineBounds(const PathOutline& outline);

} // namespace gdiplus::detail
