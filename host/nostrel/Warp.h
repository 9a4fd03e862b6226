// The affine quadrilateral warp: a source picture (or a clipped part of it) drawn into a destination
// quadrilateral by a polygon scan converter, with nearest or bilinear sampling, field drawing,
// compositing and feathered edges.
#pragma once

#include <cstdint>

namespace nostrel {

// One polygon vertex: destination position x, y, source position u, v and edge alpha a (0 or 255).
struct WarpVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    float a = 0;
};

// Arguments of the warp, in the export's order (source width is not used). Quadrilaterals are four
// corners of two doubles: (u, v) for the source, (x, y) for the destination, corner k receiving
// corner k. Clips are left, top, right, bottom, right and bottom exclusive. Quality 2 and above
// samples bilinearly and draws the feathered edge strips. Field mode 0 draws every line, 1 the even
// and 2 the odd destination lines.
struct WarpRequest {
    int32_t sourceHeight = 0;
    const uint8_t* source = nullptr;
    int32_t sourceRowBytes = 0;
    int32_t sourceClip[4] = {};
    const double* sourceQuad = nullptr;
    uint8_t* destination = nullptr;
    int32_t destinationRowBytes = 0;
    int32_t destinationClip[4] = {};
    const double* destinationQuad = nullptr;
    int32_t quality = 0;
    uint32_t globalAlpha = 255;
    bool composite = false;
    bool useSourceAlpha = false;
    uint32_t format = 0;
    int32_t fieldMode = 0;
    bool sourceProgressive = false;
    bool plainBlend = false;
    float feather = 0;
};

// 0, −8 for a null source or destination, −14 for zero row bytes (nothing drawn then). Nothing is
// read outside the source clip nor written outside the destination clip. The destination is
// normalised with the clip bottom as its height, so that with negative row bytes every row up to the
// clip bottom lies inside the picture.
int32_t WarpAffineQuad(const WarpRequest& request);

// The two steps of the warp. WarpPolygons gives the polygons to fill, in order: the quadrilateral
// (vertices from corner 3 down to 0, edge alpha 255) when there is no feather; else the quadrilateral
// inset by the feather, followed, at quality 2 and above, by the four edge strips whose outer edge has
// alpha 0. Answers their number. WarpFill fills one polygon of the request, with the same checks and
// results as the warp.
int32_t WarpPolygons(const WarpRequest& request, WarpVertex (&polygons)[5][4]);
int32_t WarpFill(const WarpRequest& request, const WarpVertex* polygon, int32_t count);

} // namespace nostrel
