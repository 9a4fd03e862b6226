// Rectangles of surface pixels that name the plans covering them, and their decomposition into
// disjoint regions, each listing every plan that covers it, so that a region is resolved with the
// resolver made for exactly its number of plans.
#pragma once

#include <cstdint>
#include <vector>

namespace glyphs {

struct ClipRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct CRegion {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<int32_t> planIndexes; // empty: the region counts as absent
};

// Whether each starts before the other ends on both axes (touching is no overlap).
bool Overlaps(const CRegion& a, const ClipRect& b);
// Cuts the rectangle to the clip; without overlap the width or height ends at 0 or less.
void IntersectRegion(CRegion& region, const ClipRect& clip);
// Replaces the regions by disjoint regions inside the clip, each with its ascending plan list, in the
// cell order of the orientation chosen by the longer edge list.
void DecomposeRegions(std::vector<CRegion>& regions, const ClipRect& clip);

// Sorts the values and drops repeats.
void SortUnique(std::vector<int32_t>& v);
// floor(v) as an integer; 0 for what is not a number or lies beyond ±2^30.
int32_t FloorInt(double v);

} // namespace glyphs
