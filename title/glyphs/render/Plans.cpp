// The plan set of a surface and the painting of its plans: the shadow pass and the main pass over
// disjoint regions, grouped by keys, or the plans one by one in separate mode.
#include "title/glyphs/render/Plans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/render/CharacterCache.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace glyphs {

namespace {

// Paints a surface's plans in a fixed order: PreparePlans collects keys, mode and clip,
// BindPlanPainters readies the painter sets, then RenderPlans runs the shadow pass and the main
// pass, or RenderSeparate in mode 2. Each pass takes one key at a time, collects a region per
// plan, has them decomposed, and resolves each piece by the number of plans on it. Element 0 of
// the plan array is a placeholder, so plan loops start at 1. A plan owns its painter set, but its
// grid only when it is not cached.
void FreePlan(CPlan& plan) {
    if (plan.grid != nullptr && plan.cached == 0) std::free(plan.grid);
    plan.grid = nullptr;
    delete plan.painters;
    plan.painters = nullptr;
}

} // namespace

CPlans::CPlans(CCharacterCache* gridCache) : gridCache_(gridCache) {
    plans.emplace_back();
}

CPlans::~CPlans() {
    for (CPlan& plan : plans) FreePlan(plan);
}

// A cache passed to the constructor replaces the process-wide one. Plans store bare entry indexes,
// so they must be resolved against the same cache that issued them.
CCharacterCache& CPlans::Cache() const {
    return gridCache_ != nullptr ? *gridCache_ : GridCache();
}

int32_t CPlans::AppendPlan() {
    plans.emplace_back();
    return int32_t(plans.size()) - 1;
}

// Inserting at 1 moves the existing plans up by one, so plan indexes taken earlier no longer fit.
int32_t CPlans::InsertPlanBehind() {
    if (plans.size() <= 1)
        plans.emplace_back();
    else
        plans.insert(plans.begin() + 1, CPlan{});
    return 1;
}

void CPlans::UnpackGrids(std::vector<int32_t> list) {
    // A cache entry's shared grid is made under the character lock: another thread may be finishing
    // a character into the same cache.
    imagecache::WriterSection section(CharacterLock());
    for (int32_t i : list) {
        CPlan& p = plans[size_t(i)];
        if (p.packed == 0 || p.painters == nullptr) continue;
        // An uncached plan gets a private expansion, which ReleaseUnpackedGrids must free; a
        // cached plan borrows the grid its cache entry shares.
        uint16_t* grid = p.cached == 0 ? ExpandGrid(static_cast<const uint32_t*>(p.grid))
                                       : Cache().ExpandedGrid(p.cacheEntry);
        p.painters->AttachGrid(grid, p.imageWidth, p.imageHeight);
    }
}

void CPlans::ReleaseUnpackedGrids(std::vector<int32_t> list) {
    for (int32_t i : list) {
        CPlan& p = plans[size_t(i)];
        // Shared grids are skipped because the cache frees them when the entry's last use is
        // released; freeing one here would pull it from under other plans.
        if (p.packed == 0 || p.cached != 0 || p.painters == nullptr) continue;
        std::free(p.painters->grid);
        // Cleared so that the painter set, which outlives this pass, keeps no pointer to the freed
        // grid.
        p.painters->grid = nullptr;
    }
}

void CPlans::ReleasePlans() {
    for (size_t i = 1; i < plans.size(); ++i) FreePlan(plans[i]);
    plans.clear();
    mainRegions.clear();
    shadowRegions.clear();
}

bool CPlans::PreparePlans() {
    const size_t n = plans.size();
    if (n <= 1) return false;
    size_t last = 0;
    for (size_t i = 1; i < n; ++i) {
        // Plans without a grid or painter set add no key, so they cannot cause a pass with nothing
        // to draw.
        if (plans[i].grid == nullptr || plans[i].painters == nullptr) continue;
        layerKeys.push_back(plans[i].layerKey);
        shadowKeys.push_back(plans[i].shadowKey);
        last = i;
    }
    // Index 0 is the placeholder, so 0 here means that no plan can be drawn.
    if (last == 0) return false;
    // Mode and clip come from the last drawable plan and hold for the whole set.
    const CPlan& p = plans[last];
    renderMode = p.painters->mode;
    SortUnique(layerKeys);
    SortUnique(shadowKeys);
    ClipRect c = p.clip;
    c.x = std::min(std::max(c.x, 0), p.surfaceWidth);
    c.y = std::min(std::max(c.y, 0), p.surfaceHeight);
    // Runs after x is clamped: x 80 and width 50 on a surface 100 wide leave a width of 20.
    c.width = std::min(c.width, p.surfaceWidth - c.x);
    c.height = std::min(c.height, p.surfaceHeight - c.y);
    clipRect = c;
    return true;
}

void CPlans::BindPlanPainters() {
    for (size_t i = 1; i < plans.size(); ++i)
        if (plans[i].grid != nullptr && plans[i].painters != nullptr)
            plans[i].painters->PreparePainters(plans[i].originColumn, plans[i].originRow);
}

void ClipRegions(std::vector<CRegion>& regions, const ClipRect& clip) {
    // Regions wholly outside must go first, since trimming them would give negative sizes. One
    // that only touches the clip's edge stays with a width or height of 0.
    std::erase_if(regions, [&](const CRegion& r) {
        return r.x > clip.x + clip.width || r.x + r.width < clip.x || r.y > clip.y + clip.height ||
               r.y + r.height < clip.y;
    });
    for (CRegion& r : regions) {
        // The left cut changes x and width together, so the right edge stays put for the next
        // test. With a clip from 10 to 60, a region at 4 of width 70 becomes 10 and 64, then 10
        // and 50.
        if (r.x < clip.x) {
            r.width -= clip.x - r.x;
            r.x = clip.x;
        }
        if (r.x + r.width > clip.x + clip.width) r.width = clip.x + clip.width - r.x;
        if (r.y < clip.y) {
            r.height -= clip.y - r.y;
            r.y = clip.y;
        }
        if (r.y + r.height > clip.y + clip.height) r.height = clip.y + clip.height - r.y;
    }
}

void CPlans::RenderSeparate() {
    std::vector<int32_t> all;
    for (size_t i = 1; i < plans.size(); ++i) {
        const CPlan& p = plans[i];
        if (p.grid == nullptr || p.painters == nullptr) continue;
        all.push_back(int32_t(i));
        mainRegions.push_back(MainRegion(int32_t(i)));
    }
    ClipRegions(mainRegions, clipRect);
    // Grids the cache keeps packed are expanded here as in the main pass: a painter set reads only
    // an expanded grid.
    UnpackGrids(all);
    // Each region still holds exactly one plan, as nothing was decomposed, so overlapping plans
    // are painted one after another in index order.
    for (const CRegion& r : mainRegions)
        plans[size_t(r.planIndexes.front())].painters->ResolveRect(r.x, r.y, r.width, r.height);
    ReleaseUnpackedGrids(all);
    mainRegions.clear();
}

namespace {

// The resolver build for regions of up to `layers` plans, in ascending order of capacity.
struct Build {
    size_t layers;
    void (CPlans::*resolve)(int32_t region);
};

// ResolveEach takes the first row that is large enough, so the rows must stay in ascending order:
// six plans use the build for 7. The SIZE_MAX row ends the search for any count.
constexpr Build kMainBuilds[] = {
    {2, &CPlans::ResolveRegion2},      {3, &CPlans::ResolveRegionN<3>},
    {4, &CPlans::ResolveRegionN<4>},   {5, &CPlans::ResolveRegionN<5>},
    {7, &CPlans::ResolveRegionN<7>},   {12, &CPlans::ResolveRegionN<12>},
    {18, &CPlans::ResolveRegionN<18>}, {SIZE_MAX, &CPlans::ResolveRegionN<24>},
};

// Has fewer steps than the main table: four plans already use the build for 7.
constexpr Build kShadowBuilds[] = {
    {2, &CPlans::ResolveShadowRegion2},      {3, &CPlans::ResolveShadowRegionN<3>},
    {7, &CPlans::ResolveShadowRegionN<7>},   {12, &CPlans::ResolveShadowRegionN<12>},
    {18, &CPlans::ResolveShadowRegionN<18>}, {SIZE_MAX, &CPlans::ResolveShadowRegionN<24>},
};

// Resolves every region: one plan through its painter set, more through the build for their number.
template <size_t B>
void ResolveEach(CPlans& set, const std::vector<CRegion>& regions,
                 void (CPainter::*single)(int32_t, int32_t, int32_t, int32_t), const Build (&builds)[B]) {
    for (size_t i = 0; i < regions.size(); ++i) {
        const CRegion& r = regions[i];
        const size_t m = r.planIndexes.size();
        if (m == 0) continue;
        if (m == 1) {
            (set.plans[size_t(r.planIndexes[0])].painters->*single)(r.x, r.y, r.width, r.height);
            continue;
        }
        const Build* build = builds;
        while (build->layers < m) ++build;
        (set.*build->resolve)(int32_t(i));
    }
}

} // namespace

// Leaves out 3 pixels on each side: an image 100 wide with its origin at 10 gives x 13 and width
// 94. The plan must have its painter set.
CRegion CPlans::MainRegion(int32_t index) const {
    const CPlan& p = plans[size_t(index)];
    CRegion r;
    r.x = FloorInt(p.painters->originX) + 3;
    r.y = FloorInt(p.painters->originY) + 3;
    r.width = p.imageWidth - 6;
    r.height = p.imageHeight - 6;
    r.planIndexes.push_back(index);
    return r;
}

void CPlans::CompositeShadowRegions() {
    ResolveEach(*this, shadowRegions, &CPainter::ResolveShadowRect, kShadowBuilds);
}

// Grids are expanded for one layer key's plans only, so private expansions of different groups
// never exist together.
void CPlans::ResolveRegions(const std::vector<int32_t>& list) {
    UnpackGrids(list);
    ResolveEach(*this, mainRegions, &CPainter::ResolveRect, kMainBuilds);
    ReleaseUnpackedGrids(list);
}

void CPlans::RenderPlans() {
    if (!PreparePlans()) return;
    BindPlanPainters();
    // Separate mode returns before the shadow pass, so no shadow regions are built for it.
    if (renderMode == 2) {
        RenderSeparate();
        return;
    }
    const size_t n = plans.size();
    // All shadow keys are finished before the first layer key, so no shadow is resolved after a
    // character's main region.
    for (int32_t key : shadowKeys) {
        for (size_t i = 1; i < n; ++i) {
            const CPlan& p = plans[i];
            if (p.grid == nullptr || p.painters == nullptr || p.shadowKey != key) continue;
            CColorApplicator* shadow = p.painters->slots[kSoftShadowSlot];
            if (shadow == nullptr) continue;
            CRegion r;
            // The shadow image starts a margin before the shifted origin, and one pixel is left
            // out on each side. Origin 10, offset 4, margin 6 and image width 40 give x 9 and
            // width 38.
            r.x = FloorInt(p.painters->originX) + shadow->GetShadowOffsetX() - shadow->GetImageMarginX() + 1;
            r.y = FloorInt(p.painters->originY) + shadow->GetShadowOffsetY() - shadow->GetImageMarginY() + 1;
            r.width = shadow->GetImageWidth() - 2;
            r.height = shadow->GetImageHeight() - 2;
            r.planIndexes.push_back(int32_t(i));
            shadowRegions.push_back(std::move(r));
        }
        DecomposeRegions(shadowRegions, clipRect);
        CompositeShadowRegions();
        // Emptied for each key, or the next key would resolve these regions a second time.
        shadowRegions.clear();
    }
    for (int32_t key : layerKeys) {
        std::vector<int32_t> list;
        for (size_t i = 1; i < n; ++i) {
            const CPlan& p = plans[i];
            if (p.grid == nullptr || p.painters == nullptr || p.layerKey != key) continue;
            list.push_back(int32_t(i));
            mainRegions.push_back(MainRegion(int32_t(i)));
            // Each group takes the mode of its own last plan, replacing the one PreparePlans set,
            // before its regions are resolved.
            renderMode = p.painters->mode;
        }
        DecomposeRegions(mainRegions, clipRect);
        ResolveRegions(list);
        mainRegions.clear();
    }
}

} // namespace glyphs
