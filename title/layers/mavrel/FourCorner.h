// Mavrel's projective four-corner map: a source layer drawn onto any quadrilateral of a destination
// layer (whole frames or one field) in two one-dimensional stages through a scratch layer, area
// averaging where a line shrinks and interpolating where it grows, composited with straight alpha.
#pragma once

#include <cstdint>

struct CompositLayer;

namespace mavrel {

// A, B, C, D, E, F, G, H: (u, v) maps to ((A u + B v + C) / W, (D u + E v + F) / W), W = G u + H v + 1.
struct FourCornerMatrix {
    double m[8];
};

// Corners top-left, top-right, bottom-right, bottom-left of a width × height source.
FourCornerMatrix MatrixFromCorners(const double* x, const double* y, double width, double height);
// Eight doubles in the order A to H.
FourCornerMatrix MatrixFromArray(const double* entries);
// The matrix for the source's access size from corner arrays, or from the corners a matrix gives it
// (a NaN matrix, which the test refuses, for null arrays).
FourCornerMatrix SourceCornerMatrix(CompositLayer* source, const double* x, const double* y);
FourCornerMatrix SourceMatrixThroughCorners(CompositLayer* source, const double* matrix);
// 1 when the quadrilateral stays on the visible side of the projection (and every entry is finite).
int32_t TestFourCornerMatrix(const FourCornerMatrix& matrix, double width, double height);

// Which two stages run: 1 rows first, 2 columns first, 3 and 4 the same on the source read by
// columns. bw and bh are the destination box's width and height.
int32_t ChooseStageOrder(const FourCornerMatrix& matrix, double width, double height, double bw, double bh);

// 1 when drawn (or nothing to draw), 0 for a refused matrix, a transposed source of the wrong size that
// the stage order needs, or a scratch layer that cannot be made; the fast path of a whole-pixel
// translation answers the compositing call's result. field: −1 a frame, 0 the even destination
// rows, 1 the odd ones.
int32_t FourCornerMap(CompositLayer* destination, CompositLayer* source, CompositLayer* transposed,
                      const FourCornerMatrix& matrix, int32_t field);

} // namespace mavrel
