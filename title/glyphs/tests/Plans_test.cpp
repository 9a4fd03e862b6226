// Tests of the plan set and the region decomposition: plan indexes with plans inserted behind, packed
// grids shared through a cache entry, releasing without touching cached grids, and the disjoint regions
// of overlapping, touching, identical, empty and clipped rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "title/glyphs/render/CharacterCache.h"
#include "title/glyphs/render/Plans.h"
#include "title/glyphs/render/Region.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

CRegion R(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<int32_t> plans) {
    CRegion r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.planIndexes = std::move(plans);
    return r;
}

struct Expected {
    int32_t x, y, w, h;
    std::vector<int32_t> plans;
};

void ExpectRegions(const std::vector<CRegion>& got, const std::vector<Expected>& want, const char* name) {
    // ASSERT_EQ leaves this helper on a count mismatch, which keeps the loop from indexing past
    // the shorter list. The calling test carries on with its next row.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << name << " " << i;
        EXPECT_EQ(got[i].y, want[i].y) << name << " " << i;
        EXPECT_EQ(got[i].width, want[i].w) << name << " " << i;
        EXPECT_EQ(got[i].height, want[i].h) << name << " " << i;
        EXPECT_EQ(got[i].planIndexes, want[i].plans) << name << " " << i;
    }
}

TEST(Regions, Decomposition) {
    const ClipRect clip{0, 0, 100, 100};
    // Cells are cut at the edges of the input rectangles and joined in one direction. In these
    // rows, where row edges outnumber column edges, cells join along a row; otherwise they join
    // down a column and come out column by column. Cells are not joined in the other direction, so
    // one plan can still yield three regions side by side. In the overlap case both axes have
    // edges 0, 5, 10 and 15: seven of nine cells hold a plan, and two joins downwards leave five
    // regions.
    const struct Row {
        const char* name;
        std::vector<CRegion> in;
        ClipRect clip;
        std::vector<Expected> out;
    } rows[] = {
        {"one region", {R(3, 4, 5, 6, {7})}, clip, {{3, 4, 5, 6, {7}}}},
        {"two overlapping: nine cells, five regions",
         {R(5, 5, 10, 10, {2}), R(0, 0, 10, 10, {1})},
         clip,
         {{0, 0, 5, 10, {1}},
          {5, 0, 5, 5, {1}},
          {5, 5, 5, 5, {1, 2}},
          {5, 10, 5, 5, {2}},
          {10, 5, 5, 10, {2}}}},
        {"touching regions stay apart",
         {R(0, 0, 10, 10, {1}), R(10, 0, 10, 10, {2})},
         clip,
         {{0, 0, 10, 10, {1}}, {10, 0, 10, 10, {2}}}},
        {"identical rectangles merge",
         {R(2, 2, 8, 8, {2}), R(2, 2, 8, 8, {1})},
         clip,
         {{2, 2, 8, 8, {1, 2}}}},
        {"one plan twice is listed once",
         {R(2, 2, 8, 8, {3}), R(4, 4, 2, 2, {3})},
         clip,
         {{2, 2, 2, 8, {3}}, {4, 2, 2, 8, {3}}, {6, 2, 4, 8, {3}}}},
        // Its edges make three column edges and four row edges: row-major, three rows of one plan.
        {"a zero-width region still splits cells",
         {R(0, 0, 10, 10, {1}), R(5, 2, 0, 4, {2})},
         clip,
         {{0, 0, 10, 2, {1}}, {0, 2, 10, 4, {1}}, {0, 6, 10, 4, {1}}}},
        {"outside or touching the clip drops",
         {R(-10, 0, 10, 10, {1}), R(100, 5, 5, 5, {2}), R(200, 0, 5, 5, {3})},
         clip,
         {}},
        {"crossing the clip is cut", {R(-5, 90, 10, 20, {1})}, clip, {{0, 90, 5, 10, {1}}}},
        {"empty input", {}, clip, {}},
        {"row-major: more row edges",
         {R(0, 0, 10, 10, {1}), R(0, 20, 10, 10, {2}), R(0, 40, 10, 10, {3})},
         clip,
         {{0, 0, 10, 10, {1}}, {0, 20, 10, 10, {2}}, {0, 40, 10, 10, {3}}}},
    };
    for (const Row& row : rows) {
        // DecomposeRegions replaces its input with the result, so it works on a copy of the
        // table's row.
        std::vector<CRegion> regions = row.in;
        DecomposeRegions(regions, row.clip);
        ExpectRegions(regions, row.out, row.name);
    }
}

// Seeded random rectangles, many over one another, some of no width or height, some crossing the clip,
// each naming one to three plans (repeats among them): the regions made cover each pixel of the clip
// with exactly the plans of the rectangles over it, once each and ascending, and no two overlap.
TEST(Regions, EveryPixelKeepsThePlansOverItAgainstAPlainReference) {
    // The clip starts at (4, 3) and not at the origin, so mixing up surface and clip coordinates
    // would show.
    const ClipRect clip{4, 3, 60, 40};
    // The fixed seed makes a failure repeatable with the same library and build. The standard does
    // not fix the output of the distributions, so other libraries may draw other rectangles; the
    // reference below is built from whatever was drawn.
    std::mt19937 random(246);
    std::uniform_int_distribution<int32_t> x(-8, 70), y(-8, 50), size(0, 24), plan(1, 12), count(1, 3);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<CRegion> in;
        // The load grows from 4 rectangles in the first trial to 199 in the last.
        for (int n = 4 + trial * 5; n > 0; --n) {
            std::vector<int32_t> plans;
            for (int k = count(random); k > 0; --k) plans.push_back(plan(random));
            in.push_back(R(x(random), y(random), size(random), size(random), plans));
        }
        // The plain reference: pixel by pixel, the sorted set of every rectangle's plans over it.
        std::vector<std::vector<int32_t>> want(size_t(clip.width) * size_t(clip.height));
        // A rectangle of no width or height, or one outside the clip, gives an empty loop range
        // and so adds nothing to the reference.
        for (const CRegion& r : in)
            for (int32_t py = std::max(r.y, clip.y); py < std::min(r.y + r.height, clip.y + clip.height);
                 ++py)
                for (int32_t px = std::max(r.x, clip.x); px < std::min(r.x + r.width, clip.x + clip.width);
                     ++px) {
                    std::vector<int32_t>& at =
                        want[size_t(py - clip.y) * size_t(clip.width) + size_t(px - clip.x)];
                    // Repeats are let in here, from one rectangle or from several, and removed
                    // afterwards by SortUnique.
                    at.insert(at.end(), r.planIndexes.begin(), r.planIndexes.end());
                }
        for (std::vector<int32_t>& at : want) SortUnique(at);
        std::vector<CRegion> regions = in;
        DecomposeRegions(regions, clip);
        std::vector<std::vector<int32_t>> got(want.size());
        std::vector<int> covered(want.size(), 0);
        for (const CRegion& r : regions) {
            // is_sorted accepts equal neighbours, so the adjacent_find check is needed as well;
            // together they demand a strictly ascending list.
            ASSERT_TRUE(std::is_sorted(r.planIndexes.begin(), r.planIndexes.end())) << trial;
            ASSERT_EQ(std::adjacent_find(r.planIndexes.begin(), r.planIndexes.end()), r.planIndexes.end())
                << trial;
            // These four bounds are asserted before the pixel loops because the index computed
            // there is valid just for pixels inside the clip.
            ASSERT_GE(r.x, clip.x);
            ASSERT_GE(r.y, clip.y);
            ASSERT_LE(r.x + r.width, clip.x + clip.width);
            ASSERT_LE(r.y + r.height, clip.y + clip.height);
            for (int32_t py = r.y; py < r.y + r.height; ++py)
                for (int32_t px = r.x; px < r.x + r.width; ++px) {
                    const size_t i = size_t(py - clip.y) * size_t(clip.width) + size_t(px - clip.x);
                    got[i] = r.planIndexes;
                    // Overlaps are counted separately, since assigning the plan list would hide a
                    // second region that wrote the same list to the same pixel.
                    ++covered[i];
                }
        }
        for (size_t i = 0; i < want.size(); ++i) {
            // A count of 0 is allowed because pixels under no rectangle need no region. A pixel
            // missed by mistake fails the next comparison, where its list is empty and the
            // expected one is not.
            EXPECT_LE(covered[i], 1) << "trial " << trial << " pixel " << i;
            EXPECT_EQ(got[i], want[i]) << "trial " << trial << " pixel " << i;
        }
    }
}

TEST(Regions, IntersectWithoutOverlapLeavesNothing) {
    CRegion r = R(50, 50, 10, 10, {1});
    IntersectRegion(r, {0, 0, 20, 20});
    // An empty intersection is shown by a size of 0 or less, so users of the result must test for
    // that and not just for 0.
    EXPECT_LE(r.width, 0);
    EXPECT_LE(r.height, 0);
}

TEST(Plans, IndexesWithPlansInsertedBehind) {
    CPlans plans;
    ASSERT_EQ(plans.plans.size(), 1u) << "the reserved plan 0";
    EXPECT_EQ(plans.plans[0].painters, nullptr);
    EXPECT_EQ(plans.plans[0].grid, nullptr);
    // With nothing but the reserved plan present, index 1 is also the end of the list.
    EXPECT_EQ(plans.InsertPlanBehind(), 1) << "the first plan behind is appended";
    plans.plans[1].layerKey = 10;
    EXPECT_EQ(plans.AppendPlan(), 2);
    plans.plans[2].layerKey = 20;
    EXPECT_EQ(plans.AppendPlan(), 3);
    plans.plans[3].layerKey = 30;
    // Inserting at 1 moves the later plans up by one: the plan with key 10 goes from index 1 to 2.
    // An index kept from before the insertion then names a different plan.
    EXPECT_EQ(plans.InsertPlanBehind(), 1);
    plans.plans[1].layerKey = 40;
    ASSERT_EQ(plans.plans.size(), 5u);
    const int32_t order[] = {0, 40, 10, 20, 30};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(plans.plans[i].layerKey, order[i]) << i;
    // A new plan starts with no cache entry, marked by -1, since 0 is a valid entry index.
    EXPECT_EQ(plans.plans[1].cacheEntry, -1);
}

// A 3 x 2 grid whose pixels hold the ids 2..7, kept in a grid cache compressed.
uint16_t* SampleGrid() {
    auto* grid = static_cast<uint16_t*>(std::malloc(GridBytes(3, 2)));
    // Six pixels of four units make 24 units; pixel p has the id p + 2 in its 16 samples.
    for (int32_t p = 0; p < 6; ++p)
        for (int32_t u = 0; u < 4; ++u) grid[4 * p + u] = uint16_t(UniformWord(uint32_t(p + 2)) & 0xFFFF);
    // The first unit now holds the ids 1, 2, 3 and 4, so pixel 0 cannot be described by one id and
    // packing has to keep its samples.
    grid[0] = 0x1234; // one mixed pixel
    return grid;
}

TEST(Plans, PackedPlansOfOneEntryShareOneExpansion) {
    CCharacterCache cache(CCharacterCache::Kind::Grid, 1 << 20);
    CacheKey key;
    key.cacheable = true;
    std::vector<int32_t> references;
    FaceResults results;
    results.imageWidth = 3;
    results.imageHeight = 2;
    std::vector<uint16_t> original(24);
    uint16_t* grid = SampleGrid();
    // The reference copy is made before StoreGrid, because the grid is handed to the cache there
    // and the test does not free it afterwards.
    std::memcpy(original.data(), grid, GridBytes(3, 2));
    ASSERT_TRUE(cache.StoreGrid(key, grid, results, true, references));
    cache.ReleaseSurface(references);
    ASSERT_EQ(cache.Entry(0).expanded, nullptr) << "unused: the expansion was freed";
    // Two lookups stand for the two plans that will share the entry. The references they collect
    // are given back at the end of the test.
    ASSERT_NE(cache.Lookup(key, references), nullptr);
    ASSERT_NE(cache.Lookup(key, references), nullptr);
    {
        CPlans plans(&cache);
        for (int32_t i = 1; i <= 3; ++i) {
            plans.AppendPlan();
            CPlan& p = plans.plans[size_t(i)];
            p.painters = new CPainter;
            p.imageWidth = 3;
            p.imageHeight = 2;
            p.packed = 1;
        }
        // Plans 1 and 2 share the cache entry; plan 3 keeps a packed grid of its own.
        for (int32_t i = 1; i <= 2; ++i) {
            // The cached mark and the entry index tell the plan set that this grid belongs to the
            // cache, so releasing the plans must leave it alone.
            plans.plans[size_t(i)].cached = 1;
            plans.plans[size_t(i)].cacheEntry = 0;
            plans.plans[size_t(i)].grid = cache.Entry(0).value;
        }
        uint16_t* own = SampleGrid();
        plans.plans[3].grid = CompressGrid(own, 3, 2);
        // The packed grid is a block of its own, so the unpacked source can be freed at once.
        std::free(own);
        plans.UnpackGrids({1, 2, 3});
        uint16_t* shared = cache.Entry(0).expanded;
        ASSERT_NE(shared, nullptr);
        // Both painters must point at the very block held by the entry; equal contents in two
        // separate expansions would not be enough.
        EXPECT_EQ(plans.plans[1].painters->grid, shared);
        EXPECT_EQ(plans.plans[2].painters->grid, shared);
        EXPECT_EQ(std::memcmp(shared, original.data(), GridBytes(3, 2)), 0) << "the expansion round-trips";
        ASSERT_NE(plans.plans[3].painters->grid, nullptr);
        EXPECT_NE(plans.plans[3].painters->grid, shared);
        EXPECT_EQ(std::memcmp(plans.plans[3].painters->grid, original.data(), GridBytes(3, 2)), 0);
        // The grids are released while the plans still exist, so the difference between a private
        // and a shared expansion can be seen before ReleasePlans empties the list.
        plans.ReleaseUnpackedGrids({1, 2, 3});
        EXPECT_EQ(plans.plans[3].painters->grid, nullptr) << "the private expansion is freed";
        EXPECT_EQ(cache.Entry(0).expanded, shared) << "the shared one stays with the cache";
        plans.ReleasePlans();
        // Releasing removes the reserved plan 0 too, so the set does not return to its starting
        // size of 1.
        EXPECT_TRUE(plans.plans.empty());
    }
    // The cached block survived the plans: it expands again (ASan would see a freed block here).
    uint16_t* again = ExpandGrid(static_cast<const uint32_t*>(cache.Entry(0).value));
    EXPECT_EQ(std::memcmp(again, original.data(), GridBytes(3, 2)), 0);
    // ExpandGrid returns a block that the caller has to free; it is separate from the entry's own
    // expansion.
    std::free(again);
    // Giving back the references from the two lookups leaves the entry unused, which frees its
    // shared expansion.
    cache.ReleaseSurface(references);
    EXPECT_EQ(cache.Entry(0).expanded, nullptr);
}

} // namespace
