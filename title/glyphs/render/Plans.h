// The plans of a surface: each finished character's grid, painter set and placement, kept until the
// surface is closed, then painted all at once (soft shadows first, grouped by shadow key, then the
// characters by layer key, overlapping characters resolved sub-sample by sub-sample) and released.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "title/glyphs/render/Region.h"

namespace glyphs {

class CPainter;
class CCharacterCache;

class CPlan {
public:
    virtual ~CPlan() = default;

    CPainter* painters = nullptr; // owned by the plan set once the character is finished
    uint8_t cached = 0;           // 1: the grid belongs to the grid cache
    uint8_t packed = 0;           // 1: the grid is a cache entry's compressed block
    int32_t cacheEntry = -1;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t originColumn = 0, originRow = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    ClipRect clip;
    uint32_t* pixels = nullptr;
    void* grid = nullptr; // uint16_t tiles, or the compressed block when packed (malloc'd)
    int32_t layerKey = 0, shadowKey = 0;
};

class CPlans {
public:
    // The grid cache that cached plans refer to; the process-wide one by default.
    explicit CPlans(CCharacterCache* gridCache = nullptr);
    virtual ~CPlans();
    CPlans(const CPlans&) = delete;
    CPlans& operator=(const CPlans&) = delete;

    int32_t AppendPlan();
    // Inserts at index 1, before every plan made earlier; 1.
    int32_t InsertPlanBehind();
    // Gives every listed packed plan's painter set an expanded grid: its own, or the cache entry's
    // shared one.
    void UnpackGrids(std::vector<int32_t> list);
    // Frees the expanded grids of listed packed plans that are not cached.
    void ReleaseUnpackedGrids(std::vector<int32_t> list);
    // Frees the grids (not cached ones) and painter sets of plans 1 and up and empties the set.
    void ReleasePlans();
    // Paints every plan into the surface pixels.
    void RenderPlans();

    // The multi-layer resolvers, given the index of a region of the main or the shadow array.
    void ResolveRegion2(int32_t region);
    template <int32_t N> void ResolveRegionN(int32_t region);
    void ResolveShadowRegion2(int32_t region);
    template <int32_t N> void ResolveShadowRegionN(int32_t region);

    // A double-ended queue: a plan made behind the others goes in at index 1 in constant time, where a
    // vector would move every plan made before it (a surface of n characters drawn front to back cost
    // n squared).
    std::deque<CPlan> plans;
    std::vector<CRegion> mainRegions, shadowRegions;
    ClipRect clipRect;
    int32_t renderMode = 0;
    std::vector<int32_t> layerKeys, shadowKeys;

private:
    bool PreparePlans();
    void BindPlanPainters();
    void RenderSeparate();
    void CompositeShadowRegions();
    void ResolveRegions(const std::vector<int32_t>& list);
    // The main-pass rectangle of a plan: its image 3 pixels in from every edge.
    CRegion MainRegion(int32_t index) const;
    CCharacterCache& Cache() const;

    CCharacterCache* gridCache_;
};

// Drops the regions wholly outside the clip (touching ones stay) and cuts the rest to it.
void ClipRegions(std::vector<CRegion>& regions, const ClipRect& clip);

} // namespace glyphs
