// The painter set of one character face: seventeen painter slots and the coverage grid record the
// rasteriser fills and the resolvers read. The painters themselves, their installers and their
// preparation are added with the painter kinds.
#pragma once

#include <cstdint>

#include "title/glyphs/raster/CoverageGrid.h"

namespace glyphs {

// The base of every painter kind.
class CColorApplicator {
public:
    virtual ~CColorApplicator() = default;
};

inline constexpr int32_t kPainterSlots = 17;
inline constexpr int32_t kSoftShadowSlot = 16;

struct PainterPoint {
    double x = 0.0;
    double y = 0.0;
};

// Fields in record order. Owns the painters in its slots; refers to the grid and the pixels.
class CPainter {
public:
    CPainter() = default;
    virtual ~CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    // The id at sub-sample (x, y) of the attached grid; the caller keeps x and y inside it.
    int32_t IdAt(int32_t x, int32_t y) const { return GridIdAt(grid, gridWidth, x, y); }
    // Attaches a grid of width × height pixels (unitsPerRow 4 × width).
    void AttachGrid(uint16_t* attached, int32_t width, int32_t height);

    const uint16_t* row = nullptr; // the row IdAt last read
    int32_t unitsPerRow = 0;       // 4 × gridWidth
    int32_t wordsPerRow = 0;       // 2 × gridWidth
    int32_t gridHeight = 0;
    double boxHalfWidth = 0.0, boxHalfHeight = 0.0, boxCentreX = 0.0, boxCentreY = 0.0;
    double angle = 0.0;                  // radians
    double originX = 0.0, originY = 0.0; // the grid's origin in surface pixels
    int32_t pixelStride = 0;
    // 0 composites over the surface, other values replace it within the coverage; 2 also paints the
    // plans one by one.
    int32_t mode = 0;
    int32_t gridWidth = 0;
    CColorApplicator* slots[kPainterSlots] = {};
    uint16_t* grid = nullptr;
    uint32_t* pixels = nullptr;
    double aspectRatio = 0.0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    PainterPoint facePoints[4] = {};
    PainterPoint extentPoints[4] = {};
    PainterPoint originPoint;
    double scaleFactor = 1.0; // GRSetOpacity
};

} // namespace glyphs
