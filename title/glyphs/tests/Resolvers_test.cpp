// Tests of the coverage resolvers on hand-made grids: the uniform shortcut, counting in both modes,
// sub-samples contested between layers (ids, order, depth-sort heights), the layer capacity, united
// soft shadows, rounding, the two constants of 1/48, empty rectangles and the divisions by zero; the
// vector counts against the plain rules, and remembered results against resolving every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "title/glyphs/render/Contest.h"
#include "title/glyphs/render/Plans.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

constexpr int32_t kSide = 8; // surface and grids, pixels
constexpr int32_t kAt = 3;   // the pixel resolved

// A painter of a fixed colour and alpha whose map value is a height.
struct Tall final : CColorApplicator {
    Tall(uint32_t value, int32_t h, uint8_t sorted) : height(h) {
        colour = UnpackColour(value);
        depthSort = sorted;
    }
    int32_t CoverageAt(int32_t, int32_t) override { return height; }
    int32_t height;
};

// A surface with layers over it; the plans of a CPlans refer to the layers' painter sets.
struct Scene {
    explicit Scene(uint32_t fill = 0) : pixels(kSide * kSide, fill) {}
    Layer& Add() {
        layers.push_back(std::make_unique<Layer>(kSide, kSide, pixels, kSide));
        return *layers.back();
    }
    // Resolves pixel (kAt, kAt) through the multi-layer resolver for all layers.
    void ResolveAll(int32_t mode) { Resolve(mode, false); }
    void ResolveShadows() { Resolve(0, true); }
    // One region of the pixel over every layer, in the main or the shadow array of a plan set whose
    // plans refer to the layers' painter sets (given back before the set goes).
    void Resolve(int32_t mode, bool shadows) {
        CPlans plans;
        plans.renderMode = mode;
        CRegion region;
        region.x = region.y = kAt;
        region.width = region.height = 1;
        for (auto& layer : layers) {
            region.planIndexes.push_back(plans.AppendPlan());
            plans.plans.back().painters = &layer->set;
        }
        (shadows ? plans.shadowRegions : plans.mainRegions).push_back(region);
        const size_t n = layers.size();
        if (shadows && n == 2)
            plans.ResolveShadowRegion2(0);
        else if (shadows)
            plans.ResolveShadowRegionN<3>(0);
        else if (n == 2)
            plans.ResolveRegion2(0);
        else if (n == 3)
            plans.ResolveRegionN<3>(0);
        else
            plans.ResolveRegionN<24>(0);
        for (CPlan& p : plans.plans) p.painters = nullptr;
    }
    uint32_t Pixel() const { return pixels[kAt * kSide + kAt]; }
    std::vector<uint32_t> pixels;
    std::vector<std::unique_ptr<Layer>> layers;
};

void Colour(Layer& l, int32_t slot, uint32_t value) {
    l.set.InstallColour(slot, value);
}

TEST(Resolvers, SingleGrid) {
    const uint32_t before = Bgra(100, 100, 100, 255);
    const struct Row {
        const char* name;
        int32_t mode;
        uint32_t surface;
        void (*grid)(Layer&);
        uint32_t expected;
    } rows[] = {
        {"ids 0 and 1 leave the pixel, over", 0, before, [](Layer& l) { l.Fill(2, 2, 4, 4, 1); }, before},
        {"ids 0 and 1 leave the pixel, replace", 1, before,
         [](Layer& l) {
             l.Fill(2, 2, 4, 4, 1);
             l.Put(12, 12, 0);
         },
         before},
        {"uniform 5 replaces whatever was there", 1, Bgra(1, 2, 3, 4),
         [](Layer& l) { l.Fill(2, 2, 4, 4, 5); }, Bgra(30, 20, 10, 128)},
        {"uniform 5 over alpha 0", 0, Bgra(9, 9, 9, 0), [](Layer& l) { l.Fill(2, 2, 4, 4, 5); },
         Bgra(30, 20, 10, 128)},
        {"replace 24 of 48 at alpha 255: the mean", 1, Bgra(100, 100, 100, 255),
         [](Layer& l) {
             l.Fill(3, 2, 3, 3, 2); // the own tile and sub-rows 2-3 above
         },
         Bgra(150, 150, 150, 255)},
        {"over 48 of 48 at alpha 255 (counted)", 0, Bgra(1, 2, 3, 40),
         [](Layer& l) {
             l.Fill(2, 2, 4, 4, 2);
             l.Put(4 * 4 + 1, 4 * 3 + 1, 3); // outside the footprint, breaks the uniform words
         },
         Bgra(200, 200, 200, 255)},
        // An empty own tile with one neighbouring tile covered: 8 of 48 at 200, 40 at 100.
        {"replace, the tile above (its sub-rows 2-3)", 1, before, [](Layer& l) { l.Fill(3, 2, 3, 2, 2); },
         Bgra(117, 117, 117, 255)},
        {"replace, the tile below (its sub-rows 0-1)", 1, before, [](Layer& l) { l.Fill(3, 4, 3, 4, 2); },
         Bgra(117, 117, 117, 255)},
        {"replace, the tile left (its sub-rows 1 and 3)", 1, before, [](Layer& l) { l.Fill(2, 3, 2, 3, 2); },
         Bgra(117, 117, 117, 255)},
        {"replace, the tile right (its sub-rows 0 and 2)", 1, before, [](Layer& l) { l.Fill(4, 3, 4, 3, 2); },
         Bgra(117, 117, 117, 255)},
    };
    for (const Row& row : rows) {
        Scene s(row.surface);
        Layer& l = s.Add();
        Colour(l, 2, Bgra(200, 200, 200, 255));
        Colour(l, 3, Bgra(0, 0, 0, 255));
        Colour(l, 5, Bgra(30, 20, 10, 128));
        l.set.mode = row.mode;
        row.grid(l);
        l.set.ResolveRect(kAt, kAt, 1, 1);
        EXPECT_EQ(s.Pixel(), row.expected) << row.name;
    }
}

TEST(Resolvers, LayersContestSubSamples) {
    const struct Row {
        const char* name;
        int32_t ids[3];
        int32_t heights[3];
        uint8_t sorted;
        int32_t layers;
        uint32_t expected; // 0: unchanged
    } rows[] = {
        {"3 against 5: the higher id", {3, 5, 0}, {0, 0, 0}, 0, 2, Bgra(1, 0, 0, 255)},
        {"5 against 3", {5, 3, 0}, {0, 0, 0}, 0, 2, Bgra(0, 0, 0, 255)},
        {"4 against 4: layer 0", {4, 4, 0}, {0, 0, 0}, 0, 2, Bgra(0, 0, 0, 255)},
        {"4 against 4 by height 100 / 200", {4, 4, 0}, {100, 200, 0}, 1, 2, Bgra(1, 0, 0, 255)},
        {"equal heights: layer 0", {4, 4, 0}, {150, 150, 0}, 1, 2, Bgra(0, 0, 0, 255)},
        {"two zero heights: layer 0", {4, 4, 0}, {0, 0, 0}, 1, 2, Bgra(0, 0, 0, 255)},
        {"three zero heights count for nobody", {4, 4, 4}, {0, 0, 0}, 1, 3, 0},
        {"three layers, tallest last", {4, 4, 4}, {5, 10, 20}, 1, 3, Bgra(2, 0, 0, 255)},
        {"three layers, first of the tallest", {4, 4, 4}, {30, 10, 30}, 1, 3, Bgra(0, 0, 0, 255)},
    };
    for (const Row& row : rows) {
        const uint32_t before = Bgra(7, 7, 7, 7);
        Scene s(before);
        for (int32_t l = 0; l < row.layers; ++l) {
            Layer& layer = s.Add();
            // Layer l paints blue = l.
            for (int32_t slot = 2; slot < 16; ++slot)
                layer.set.slots[slot] = new Tall(Bgra(uint32_t(l), 0, 0, 255), row.heights[l], row.sorted);
            layer.Fill(2, 2, 4, 4, row.ids[l]);
        }
        s.ResolveAll(1);
        EXPECT_EQ(s.Pixel(), row.expected == 0 ? before : row.expected) << row.name;
    }
}

TEST(Resolvers, LayersCountTheirOwnSubSamplesOfThePlus) {
    // Layer 0 holds id 2 in column 3 of the left tile (4 samples of the plus) and in column 1 of
    // one row (outside it); layer 1 holds id 3 in sub-row 1 of the tile below (4 samples) and in
    // sub-row 2 (outside), and beats layer 0's id 2 at one shared sample.
    for (const bool swapped : {false, true}) {
        Scene s(Bgra(100, 100, 100, 255));
        Layer& a = s.Add();
        Layer& b = s.Add();
        Layer& twos = swapped ? b : a;
        Layer& threes = swapped ? a : b;
        Colour(twos, 2, Bgra(200, 200, 200, 255));
        Colour(threes, 3, Bgra(50, 50, 50, 255));
        for (int32_t y = 12; y < 16; ++y) twos.Put(11, y, 2);
        twos.Put(9, 12, 2);
        twos.Put(12, 17, 2);
        for (int32_t x = 12; x < 16; ++x) {
            threes.Put(x, 17, 3);
            threes.Put(x, 18, 3);
        }
        s.ResolveAll(1);
        // (4 × 200 + 4 × 50 + 40 × 100) / 48 = 104.2
        EXPECT_EQ(s.Pixel(), Bgra(104, 104, 104, 255)) << (swapped ? "swapped" : "in order");
    }
}

TEST(Resolvers, ThirtyLayersUseTheFirstTwentyFour) {
    Scene s(Bgra(0, 0, 0, 0));
    for (int32_t l = 0; l < 30; ++l) {
        Layer& layer = s.Add();
        Colour(layer, 2, Bgra(uint32_t(l), 0, 0, 255));
        Colour(layer, 9, Bgra(99, 0, 0, 255));
        layer.Fill(2, 2, 4, 4, l < 24 ? 2 : 9); // the higher id of layers 24.. would win
    }
    s.ResolveAll(1);
    EXPECT_EQ(s.Pixel(), Bgra(0, 0, 0, 255));
}

// A soft shadow of alpha 1 whose blurred coverage is v everywhere.
void Shadow(Layer& l, uint32_t value, int32_t v) {
    CSoftShadow* shadow = l.set.InstallSoftShadow(2, 1.0, value, 0.0, 0.0f);
    auto* image = new CImage(kSide, kSide, 1);
    std::fill(image->pixels.begin(), image->pixels.end(), uint8_t(v));
    shadow->AttachImage(image);
    shadow->SetImageWidth(kSide);
    shadow->SetImageHeight(kSide);
}

TEST(Resolvers, ShadowsUniteTheTwoStrongest) {
    for (int32_t third : {50, 0}) {
        Scene s(Bgra(0, 0, 0, 0));
        const int32_t values[3] = {200, 100, third};
        for (int32_t l = 0; l < 3; ++l) Shadow(s.Add(), Bgra(10 + uint32_t(l), 20, 30, 255), values[l]);
        s.ResolveShadows();
        // U = 200 + 100 - 200 · 100 / 255 = 221.57, in layer 0's colour.
        EXPECT_EQ(s.Pixel(), Bgra(10, 20, 30, 222)) << third;
    }
    Scene two(Bgra(0, 0, 0, 0));
    Shadow(two.Add(), Bgra(10, 20, 30, 255), 200);
    Shadow(two.Add(), Bgra(10, 20, 30, 255), 100);
    two.ResolveShadows();
    EXPECT_EQ(two.Pixel(), Bgra(10, 20, 30, 222));
    const uint32_t before = Bgra(5, 5, 5, 5);
    Scene missing(before);
    Shadow(missing.Add(), Bgra(10, 20, 30, 255), 200);
    missing.Add(); // no soft shadow: the region gets none
    missing.ResolveShadows();
    EXPECT_EQ(missing.Pixel(), before);
    Scene one(Bgra(0, 0, 0, 0));
    Shadow(one.Add(), Bgra(10, 20, 30, 128), 255);
    one.layers[0]->set.PreparePainters(0, 0);
    one.layers[0]->set.ResolveShadowRect(kAt, kAt, 1, 1);
    EXPECT_EQ(one.Pixel(), Bgra(10, 20, 30, 128)) << "255 · 128 / 255";
}

TEST(Resolvers, RoundingLimitsAndEmptyRectangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Scene s(Bgra(1, 2, 3, 4));
    Layer& l = s.Add();
    l.set.mode = 1;
    l.Fill(2, 2, 4, 4, 6);
    CColorApplicator* p = l.set.InstallColour(6, 0);
    p->colour = {nan, 254.5f, 254.49f, 300.0f};
    l.set.ResolveRect(kAt, kAt, 0, 1);
    l.set.ResolveRect(kAt, kAt, 1, -2);
    EXPECT_EQ(s.Pixel(), Bgra(1, 2, 3, 4)) << "zero or negative rectangles write nothing";
    l.set.ResolveRect(kAt, kAt, 1, 1);
    EXPECT_EQ(s.Pixel(), Bgra(0, 255, 254, 255)) << "NaN as 0, +0.5 truncated, limited to 255";
}

// One sub-sample of a painter whose alpha lies one step below 120: 1/48 as a float gives 2.5 and
// rounds to alpha 3, as a double 2.4999998 and 2.
TEST(Resolvers, TheTwoConstantsOfOneFortyEighth) {
    const float alpha = std::nextafter(120.0f, 0.0f);
    const struct Row {
        const char* name;
        int32_t layers, mode;
        uint32_t expectedAlpha;
    } rows[] = {
        {"single grid, over", 1, 0, 3},  {"single grid, replace", 1, 1, 3},
        {"two layers, over", 2, 0, 3},   {"two layers, replace", 2, 1, 2},
        {"three layers, over", 3, 0, 2}, {"three layers, replace", 3, 1, 2},
    };
    for (const Row& row : rows) {
        Scene s(Bgra(0, 0, 0, 0));
        for (int32_t l = 0; l < row.layers; ++l) {
            Layer& layer = s.Add();
            layer.set.mode = row.mode;
            layer.set.InstallColour(2, Bgra(50, 50, 50, 0))->colour.a = alpha;
        }
        s.layers[0]->Put(4 * kAt + 1, 4 * kAt + 1, 2);
        if (row.layers == 1)
            s.layers[0]->set.ResolveRect(kAt, kAt, 1, 1);
        else
            s.ResolveAll(row.mode);
        EXPECT_EQ(s.Pixel() >> 24, row.expectedAlpha) << row.name;
    }
}

TEST(Resolvers, NothingToDivideByLeavesThePixel) {
    const uint32_t before = Bgra(11, 22, 33, 0);
    Scene replace(before);
    Layer& r = replace.Add();
    r.set.mode = 1;
    r.set.InstallColour(2, Bgra(200, 200, 200, 0));
    r.Put(4 * kAt, 4 * kAt, 2); // Z = 0 + 47 · 0
    r.set.ResolveRect(kAt, kAt, 1, 1);
    EXPECT_EQ(replace.Pixel(), before);
    Scene over(before);
    Layer& o = over.Add();
    o.set.InstallColour(2, Bgra(200, 200, 200, 0));
    o.Fill(2, 2, 4, 4, 2); // uniform, source alpha 0 over alpha 0
    o.set.ResolveRect(kAt, kAt, 1, 1);
    EXPECT_EQ(over.Pixel(), before);
}

// A tile of random ids: uniform, or each sub-sample drawn from a palette of one to four ids.
uint64_t RandomTile(std::mt19937& random) {
    const uint32_t kind = random() % 8;
    if (kind == 0) return 0;
    if (kind == 1) return 0x1111111111111111ull * (random() % 16);
    uint32_t palette[4];
    const uint32_t size = 1 + random() % 4;
    for (uint32_t& id : palette) id = random() % 16;
    uint64_t tile = 0;
    for (int32_t i = 0; i < 16; ++i) tile = tile << 4 | palette[random() % size];
    return tile;
}

// A random set of the ids 2..15 as a bit mask, at times none or all.
uint16_t RandomIds(std::mt19937& random) {
    const uint32_t kind = random() % 6;
    if (kind == 0) return 0;
    if (kind == 1) return 0xFFFC;
    return uint16_t(random() & 0xFFFC);
}

TEST(Resolvers, VectorCountsMatchThePlainRulesOnRandomTiles) {
    std::mt19937 random(228);
    for (int32_t round = 0; round < 4000; ++round) {
        const int32_t n = round < 12 ? 1 + round % 3 : 1 + int32_t(random() % 24);
        ContestTiles tiles[24];
        uint16_t wanted[24];
        for (int32_t l = 0; l < n; ++l) {
            for (uint64_t& t : tiles[l])
                // The first rounds: every tile 0, every tile 1, every tile 15.
                t = round < 12 ? 0x1111111111111111ull * uint64_t(round / 3 == 0   ? 0
                                                                  : round / 3 == 1 ? 1
                                                                                   : 15)
                               : RandomTile(random);
            wanted[l] = RandomIds(random);
        }
        uint8_t painted[14];
        int32_t paintedCount = 0;
        for (int32_t k = 2; k < 16; ++k)
            if ((wanted[0] >> k & 1) != 0) painted[paintedCount++] = uint8_t(k);
        const StaggeredCounts fast = CountStaggered(tiles[0], painted, paintedCount);
        const StaggeredCounts plain = CountStaggeredByWord(tiles[0], painted, paintedCount);
        ASSERT_EQ(fast.counted, plain.counted) << round;
        if (plain.counted != 0) {
            ASSERT_EQ(fast.last, plain.last) << round;
            for (int32_t i = 0; i < plain.last; ++i) ASSERT_EQ(fast.counts[i], plain.counts[i]) << round;
        }
        int32_t fastCounts[24][16], plainCounts[24][16], fastTotal = -1, plainTotal = -2;
        CountContest(tiles, n, wanted, fastCounts, &fastTotal);
        CountContestBySample(tiles, n, wanted, plainCounts, &plainTotal);
        ASSERT_EQ(fastTotal, plainTotal) << round;
        for (int32_t l = 0; l < n; ++l)
            for (int32_t k = 0; k < 16; ++k) ASSERT_EQ(fastCounts[l][k], plainCounts[l][k]) << round;
    }
}

// A painter of one colour and alpha everywhere that does not say so, so that nothing is remembered.
struct Unlike final : CColorApplicator {
    Unlike(uint32_t value, float a) : alpha(a) { colour = UnpackColour(value); }
    float Apply(int32_t, int32_t) override { return alpha; }
    float alpha;
};

TEST(Resolvers, RememberedResultsEqualEveryPixelResolved) {
    constexpr int32_t kWide = 40, kHigh = 24;
    std::mt19937 random(48);
    // Surface values repeat, so that remembered results meet the same counts over different pixels.
    const uint32_t befores[] = {0, Bgra(9, 9, 9, 0), Bgra(100, 50, 25, 255), Bgra(1, 2, 3, 40), 0xFFFFFFFF};
    // One layer through its own resolver, two and three through the multi-grid ones: each once with
    // painters that paint alike and once with their equals that do not say so.
    for (int32_t layerCount : {1, 2, 3}) {
        for (int32_t mode : {0, 1}) {
            for (int32_t round = 0; round < 4; ++round) {
                std::vector<uint32_t> surface(kWide * kHigh);
                for (uint32_t& p : surface) p = befores[random() % std::size(befores)];
                std::vector<uint32_t> expected = surface;
                std::vector<std::unique_ptr<Layer>> alike, unlike;
                for (int32_t l = 0; l < layerCount; ++l) {
                    alike.push_back(std::make_unique<Layer>(kWide, kHigh, surface, kWide));
                    unlike.push_back(std::make_unique<Layer>(kWide, kHigh, expected, kWide));
                    Layer &a = *alike.back(), &u = *unlike.back();
                    for (int32_t k = 2; k < 16; ++k) {
                        if (random() % 4 == 0) continue; // unpainted: counted, never summed
                        const uint32_t value = uint32_t(random()) | 0x01000000u;
                        if (k == 7) {
                            a.set.InstallNull(k);
                            u.set.slots[k] = new Unlike(Bgra(0, 0, 0, 255), 0.0f);
                        } else {
                            a.set.InstallColour(k, value);
                            u.set.slots[k] = new Unlike(value, float(value >> 24));
                        }
                    }
                    a.set.mode = u.set.mode = mode;
                    // Blobs of a few ids, so that most pixels are uniform or share an edge's counts,
                    // and layers overlap in places.
                    for (int32_t blob = 0; blob < 12; ++blob) {
                        const int32_t x = int32_t(random() % (4 * kWide - 8)),
                                      y = int32_t(random() % (4 * kHigh - 8));
                        const int32_t w = 1 + int32_t(random() % 24), h = 1 + int32_t(random() % 24),
                                      id = int32_t(random() % 16);
                        for (int32_t v = y; v < std::min(y + h, 4 * kHigh); ++v)
                            for (int32_t c = x; c < std::min(x + w, 4 * kWide); ++c) {
                                a.Put(c, v, id);
                                u.Put(c, v, id);
                            }
                    }
                }
                for (auto* set : {&alike, &unlike}) {
                    if (layerCount == 1) {
                        (*set)[0]->set.ResolveRect(1, 1, kWide - 2, kHigh - 2);
                        continue;
                    }
                    CPlans plans;
                    plans.renderMode = mode;
                    CRegion region;
                    region.x = region.y = 1;
                    region.width = kWide - 2;
                    region.height = kHigh - 2;
                    for (auto& layer : *set) {
                        region.planIndexes.push_back(plans.AppendPlan());
                        plans.plans.back().painters = &layer->set;
                    }
                    plans.mainRegions.push_back(region);
                    if (layerCount == 2)
                        plans.ResolveRegion2(0);
                    else
                        plans.ResolveRegionN<3>(0);
                    for (CPlan& p : plans.plans) p.painters = nullptr;
                }
                for (size_t i = 0; i < surface.size(); ++i)
                    ASSERT_EQ(surface[i], expected[i])
                        << layerCount << " " << mode << " " << round << " " << i;
            }
        }
    }
}

} // namespace
