// Hesker's two-pass four-corner mapping: a whole layer mapped projectively onto a convex
// quadrilateral in two one-dimensional resampling passes through an intermediate layer, the pass
// order chosen by the detail it keeps and refused where a pass would fold.
#pragma once

#include <cstdint>
#include <vector>

struct CompositLayer;
struct CompositRect;

namespace hesker {

// The preparation of one variant for corners xs[4], ys[4] (destination pixels; top-left, top-right,
// bottom-right, bottom-left) and a w × h source.
struct FourCornerPlan {
    int32_t tx = 0, ty = 0;              // the offset subtracted from the corners
    int32_t boxWidth = 0, boxHeight = 0; // of the normalised corners
    double x[4] = {}, y[4] = {};         // normalised
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0;
    bool accepted = false;   // the corners can be mapped
    int32_t variant = 0;     // 1 to 4; 0 when every variant is rejected
    int64_t measure[5] = {}; // Q1 to Q4 (index 0 unused), rejected ones 0
    int32_t intermediateWidth = 0, intermediateHeight = 0;
};
// False (offset and box still filled) for missing or non-finite corners, boxes past 32 bits, or
// corners the projection refuses. `rejected` holds bit v − 1 for each variant already refused.
bool PlanFourCorner(const double* xs, const double* ys, int32_t w, int32_t h, uint32_t rejected,
                    FourCornerPlan& plan);
// Pass coefficients k0..k7 of pass 1 and of pass 2 (N: the intermediate's run count).
void PassOneCoefficients(const FourCornerPlan& plan, double k[8]);
void PassTwoCoefficients(const FourCornerPlan& plan, double N, double k[8]);
// True when pass 1 would reverse direction part-way (f(0) − f(1) changes sign from t = 0 to 1).
bool PassFolds(const double k[8]);
// The split points ending the segments of a run of n input pixels (1, 2, 4 or 8 of them) for the map
// f(s) = (α s + β) / (γ s + δ).
std::vector<double> SegmentEnds(int32_t n, double alpha, double beta, double gamma, double delta);

// 1 when mapped; 0 for no source, refused corners, four folding variants or short memory.
int32_t FourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* xs,
                           const double* ys);
// Writes (tx, ty, tx + box width, ty + box height) and answers whether the corners can be mapped (for
// an 8 × 256 source); (0, 0, 0, 0) and 0 for a missing corner array, 0 for no rectangle.
int32_t TestFourCorner(const double* xs, const double* ys, CompositRect* rect);

// Intermediate layers made and released by the mapping since the program started, for tests.
struct IntermediateCounts {
    uint32_t made = 0;
    uint32_t released = 0;
};
IntermediateCounts IntermediateCountsForTesting();

} // namespace hesker
