// Tests of the rendered-character caches: the key's bytes, bypass, references per surface, eviction by
// age over the budget, purges, age renumbering, the run-length form of grids and the budgets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/CoverageGrid.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/render/CharacterCache.h"

namespace {

using namespace glyphs;

// Builds the value byte by byte, lowest byte first, so the result doesn't depend on the host's
// byte order or on the alignment of p.
uint32_t KeyWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Copied rather than cast, because a key offset need not be aligned for a double.
double KeyReal(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// Everything except code, flags and fragments is fixed, so calling this again with the same
// arguments rebuilds an equal key. The tests rely on that to look up what they stored.
CacheKey KeyOf(int32_t code, uint32_t flags = 0, std::vector<CFragment> fragments = {}) {
    GRFaceRecord face;
    face.size = 48.0;
    face.originX = 0.25;
    const double shear[2] = {0.5, -0.5};
    return MakeCacheKey(code, flags, face, fragments, 1.25, shear);
}

TEST(CharacterCache, KeyBytes) {
    CFragment drawn;
    drawn.skip = 0;
    drawn.ids[3] = 7;
    drawn.kind = 2;
    drawn.angle = 45.0;
    drawn.width = 1.5;
    drawn.offset = 2.0;
    // The offsets checked below: code at 0, flags at 4, the face record at 8, sixteen fragment
    // slots of 48 bytes from 88 to 856, then the three trailing reals at 856, 864 and 872.
    const CacheKey key = KeyOf(0x41, 0x1234, {drawn});
    const uint8_t* b = key.bytes;
    EXPECT_EQ(KeyWord(b), 0x41u);
    EXPECT_EQ(KeyWord(b + 4), 0x1234u);
    EXPECT_EQ(KeyReal(b + 8), 48.0) << "the face record";
    EXPECT_EQ(KeyReal(b + 8 + 48), 0.25) << "its fractional origin x";
    const uint8_t* f = b + 88;
    EXPECT_EQ(f[3], 7);
    EXPECT_EQ(KeyWord(f + 16), 2u);
    EXPECT_EQ(KeyReal(f + 24), 45.0);
    EXPECT_EQ(KeyReal(f + 32), 1.5);
    EXPECT_EQ(KeyReal(f + 40), 2.0);
    // Keys are compared as raw bytes below, so a stray value in an unused slot would make two
    // equal requests differ.
    for (size_t i = 88 + 48; i < 88 + 16 * 48; ++i) ASSERT_EQ(b[i], 0) << "unused slots are zero: " << i;
    EXPECT_EQ(KeyReal(b + 88 + 768), 1.25);
    EXPECT_EQ(KeyReal(b + 88 + 768 + 8), 0.5);
    EXPECT_EQ(KeyReal(b + 88 + 768 + 16), -0.5);
    EXPECT_TRUE(key.cacheable);
    // A margin-only fragment (not drawn, no ids) does not match a drawn one with all-zero ids.
    CFragment margin, zero;
    zero.skip = 0;
    EXPECT_NE(std::memcmp(KeyOf(1, 0, {margin}).bytes, KeyOf(1, 0, {zero}).bytes, CacheKey::kBytes), 0);
    // Two things make a key uncacheable: the flag 0x8000, and more fragments than the sixteen
    // slots can hold. Exactly sixteen still fit.
    EXPECT_FALSE(KeyOf(1, 0x8000).cacheable);
    EXPECT_FALSE(KeyOf(1, 0, std::vector<CFragment>(17)).cacheable);
    EXPECT_TRUE(KeyOf(1, 0, std::vector<CFragment>(16)).cacheable);
    const CacheKey shadow = ShadowKey(key, 3.0, 16);
    EXPECT_EQ(KeyReal(shadow.bytes + CacheKey::kCommonBytes), 3.0);
    EXPECT_EQ(shadow.bytes[CacheKey::kCommonBytes + 8], 16);
}

// A pixel takes four 16-bit words, and a uniform pixel has the same word in all four; id 4 gives
// 0x4444. The grid comes from malloc, so whoever ends up owning it must call free.
uint16_t* UniformGrid(int32_t w, int32_t h, uint32_t id) {
    auto* grid = static_cast<uint16_t*>(std::malloc(GridBytes(w, h)));
    for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) grid[i] = uint16_t(UniformWord(id));
    return grid;
}

FaceResults Sized(int32_t w, int32_t h) {
    FaceResults r;
    r.imageWidth = w;
    r.imageHeight = h;
    // An arbitrary marker, so that a later lookup can show that these results were stored with the
    // entry.
    r.originColumn = 7;
    return r;
}

TEST(CharacterCache, BypassedKeysAreNeitherFoundNorStored) {
    CCharacterCache cache(CCharacterCache::Kind::Grid, 1 << 20);
    std::vector<int32_t> refs;
    uint16_t* grid = UniformGrid(2, 2, 3);
    // A refused store leaves the grid with the caller, hence the free below. After a successful
    // store the tests don't free it.
    EXPECT_FALSE(cache.StoreGrid(KeyOf(5, 0x8000), grid, Sized(2, 2), false, refs));
    std::free(grid);
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_EQ(cache.Lookup(KeyOf(5, 0x8000), refs), nullptr);
    EXPECT_TRUE(refs.empty());
}

TEST(CharacterCache, HitsCountUsesPerSurface) {
    CCharacterCache cache(CCharacterCache::Kind::Grid, 1 << 20);
    std::vector<int32_t> first, second;
    // Storing already counts as a use for the surface whose list is passed, so the lookup below
    // brings the count to 2.
    ASSERT_TRUE(cache.StoreGrid(KeyOf(5), UniformGrid(2, 2, 3), Sized(2, 2), true, first));
    FaceResults out;
    ASSERT_NE(cache.Lookup(KeyOf(5), second, &out), nullptr);
    EXPECT_EQ(out.originColumn, 7) << "the face results come back";
    EXPECT_EQ(cache.Entry(0).useCount, 2);
    EXPECT_EQ(second, std::vector<int32_t>{0});
    cache.ReleaseSurface(first);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(cache.Entry(0).useCount, 1);
    EXPECT_NE(cache.Entry(0).expanded, nullptr) << "still in use: the expanded grid stays";
    cache.ReleaseSurface(second);
    // The first release emptied the list, so releasing again changes nothing and the count stays
    // at 0.
    cache.ReleaseSurface(second);
    EXPECT_EQ(cache.Entry(0).useCount, 0);
    EXPECT_EQ(cache.Entry(0).expanded, nullptr);
    EXPECT_NE(cache.Entry(0).value, nullptr) << "kept for the next finish";
}

TEST(CharacterCache, EvictionPurgesAndAges) {
    // Three images of 100 bytes under a budget of 250.
    CCharacterCache cache(CCharacterCache::Kind::Image, 250);
    std::vector<int32_t> refs, held;
    for (int32_t code = 1; code <= 2; ++code)
        ASSERT_TRUE(cache.StoreImage(KeyOf(code), new CImage(10, 10, 1), refs));
    // A counter steps on with each store or hit and gives the entry its age, so a smaller age
    // means used longer ago.
    EXPECT_EQ(cache.Entry(0).age, 1);
    EXPECT_EQ(cache.Entry(1).age, 2);
    EXPECT_EQ(static_cast<CImage*>(cache.Entry(0).value)->keep, 1);
    // Entries in use are not evicted, so the references must go before the store of code 3 can
    // make room.
    cache.ReleaseSurface(refs);
    ASSERT_NE(cache.Lookup(KeyOf(1), refs), nullptr); // entry 0 is younger now
    cache.ReleaseSurface(refs);
    // 200 bytes held plus 100 new exceeds 250. Entry 0 now has age 3 and entry 1 still has age 2,
    // so entry 1 goes.
    ASSERT_TRUE(cache.StoreImage(KeyOf(3), new CImage(10, 10, 1), held));
    // The oldest unused entry (code 2) went, and the new one took its place, the first free entry.
    EXPECT_EQ(cache.Entry(0).key.Code(), 1);
    EXPECT_EQ(cache.Entry(1).key.Code(), 3);
    EXPECT_EQ(held, std::vector<int32_t>{1});
    std::vector<int32_t> none;
    EXPECT_EQ(cache.Lookup(KeyOf(2), none), nullptr);
    EXPECT_EQ(cache.BytesInUse(), 200);
    // Purged: never found again, first to go.
    cache.Purge(0, 1);
    EXPECT_EQ(cache.Lookup(KeyOf(1), none), nullptr);
    // Entry 1 is still referenced through held, which leaves entry 0 as the only one that can go.
    ASSERT_TRUE(cache.StoreImage(KeyOf(4), new CImage(10, 10, 1), held));
    EXPECT_EQ(cache.Entry(0).key.Code(), 4) << "the purged entry was evicted";
    // Everything in use: the store goes over the budget.
    ASSERT_TRUE(cache.StoreImage(KeyOf(5), new CImage(10, 10, 1), held));
    EXPECT_EQ(cache.BytesInUse(), 300);
    EXPECT_GT(cache.BytesInUse(), cache.Budget());
    cache.ReleaseSurface(held);
}

TEST(CharacterCache, AgesRenumberAtMinusTwo) {
    CCharacterCache cache(CCharacterCache::Kind::Image, 1 << 20);
    std::vector<int32_t> refs;
    for (int32_t code = 1; code <= 3; ++code)
        ASSERT_TRUE(cache.StoreImage(KeyOf(code), new CImage(1, 1, 1), refs));
    cache.ageCounter = -2;
    // The hit first renumbers the ages 1, 2, 3 to 0, 1, 2, keeping their order, and sets the
    // counter to 3. The entry found then takes the next age, 4, in place of its renumbered 1.
    ASSERT_NE(cache.Lookup(KeyOf(2), refs), nullptr);
    EXPECT_EQ(cache.Entry(0).age, 0);
    EXPECT_EQ(cache.Entry(2).age, 2);
    EXPECT_EQ(cache.Entry(1).age, 4) << "the counter goes on from the three renumbered";
    cache.ReleaseSurface(refs);
}

// Words of a compressed block.
std::vector<uint32_t> Words(const uint32_t* block) {
    // The first word of a block is its length in words, itself included.
    return {block, block + block[0]};
}

TEST(CharacterCache, RunLengthForm) {
    uint16_t* ten = UniformGrid(10, 1, 3);
    uint32_t* block = CompressGrid(ten, 10, 1);
    // Length 6, height 1, width 10, then the row's start (5) and the end (6) as word offsets from
    // the block's start. The run 0x0300000A holds id 3 in its top byte and the count 10 below it.
    EXPECT_EQ(Words(block), (std::vector<uint32_t>{6, 1, 10, 5, 6, 0x0300000A}));
    std::free(block);
    std::free(ten);
    uint16_t* row = UniformGrid(3, 1, 4);
    row[4] = 0x1234; // the middle pixel: words 0x44441234, 0x44444444
    block = CompressGrid(row, 3, 1);
    // Pixels 0 and 2 are runs of one. The middle pixel isn't uniform, so 0xFFFFFFFF comes first
    // and its two 32-bit words follow unchanged.
    EXPECT_EQ(Words(block), (std::vector<uint32_t>{10, 1, 3, 5, 10, 0x04000001, 0xFFFFFFFF, 0x44441234,
                                                   0x44444444, 0x04000001}));
    std::free(block);
    std::free(row);
    // Two rows: the row offsets, then the end offset.
    uint16_t* two = UniformGrid(2, 2, 0);
    block = CompressGrid(two, 2, 2);
    // Runs end with their row: two runs of 2, not one run of 4.
    EXPECT_EQ(Words(block), (std::vector<uint32_t>{8, 2, 2, 6, 7, 8, 0x00000002, 0x00000002}));
    std::free(block);
    std::free(two);
}

TEST(CharacterCache, ExpansionRoundTripsAnyGrid) {
    // The fixed seed repeats the same forty grids on each run, so a failure can be reproduced.
    std::mt19937 random(148);
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t w = 1 + int32_t(random() % 13), h = 1 + int32_t(random() % 7);
        uint16_t* grid = UniformGrid(w, h, random() % 16);
        // Each word is replaced with a chance of one in three, so about a fifth of the pixels keep
        // all four words and the grids mix runs with literal pixels.
        for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i)
            if (random() % 3 == 0) grid[i] = uint16_t(random());
        uint32_t* block = CompressGrid(grid, w, h);
        uint16_t* back = ExpandGrid(block);
        EXPECT_EQ(std::memcmp(back, grid, GridBytes(w, h)), 0) << w << " x " << h;
        std::free(back);
        std::free(block);
        std::free(grid);
    }
}

TEST(CharacterCache, BudgetsInMegabytes) {
    // Sizes below 1 are raised to one megabyte; the third size is the image cache's.
    SetCacheSizes(0, -5, 3);
    EXPECT_EQ(GridCache().Budget(), 1 << 20);
    EXPECT_EQ(ShadowCache().Budget(), 1 << 20);
    EXPECT_EQ(ImageCache().Budget(), 3 << 20);
    SetCacheSizes(4, 4, 8);
    EXPECT_EQ(ImageCache().Budget(), 8 << 20);
}

} // namespace
