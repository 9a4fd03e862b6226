// Tests of Hesker's two-pass four-corner mapping: the preparation (offset, box, coefficients, variant
// measures), TestFourCorner's rectangle, refused bow ties, mirrored runs, the segment counts, pixels
// left unwritten, and the intermediate layer released on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layers/hesker/FourCornerPasses.h"
#include "title/layers/hesker/Hesker.h"

namespace {

// The largest difference of one byte between two pixels.
int CornerLevels(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int k = 0; k < 32; k += 8)
        worst = std::max(worst, std::abs(int(a >> k & 0xFF) - int(b >> k & 0xFF)));
    return worst;
}

uint32_t CornerPixelAt(const CompositLayer* layer, int x, int y) {
    uint32_t p;
    std::memcpy(&p, layer->pixels + ptrdiff_t(y) * layer->stride + 4 * x, 4);
    return p;
}

CompositLayer* CornerSource(int w, int h, unsigned seed) {
    CompositLayer* layer = CreateLayer(w, h, 1);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = 0xFF000000u | (uint32_t(random()) & 0xFFFFFFu);
            std::memcpy(layer->pixels + ptrdiff_t(y) * layer->stride + 4 * x, &p, 4);
        }
    return layer;
}

// The largest byte difference between the destination's w × h pixels and the source's, read mirrored
// left to right when asked.
int WorstAgainstSource(const CompositLayer* destination, const CompositLayer* source, int w, int h,
                       bool mirrored) {
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, CornerLevels(CornerPixelAt(destination, x, y),
                                                 CornerPixelAt(source, mirrored ? w - 1 - x : x, y)));
    return worst;
}

// count intermediate layers made since `before`, and as many released.
void ExpectIntermediates(const hesker::IntermediateCounts& before, uint32_t count) {
    const hesker::IntermediateCounts after = hesker::IntermediateCountsForTesting();
    EXPECT_EQ(after.made - before.made, count);
    EXPECT_EQ(after.released - before.released, count);
}

TEST(HeskerFourCorner, RectangleIsAffineOnVariantOne) {
    const double xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 50, 50};
    hesker::FourCornerPlan plan;
    ASSERT_TRUE(hesker::PlanFourCorner(xs, ys, 100, 50, 0, plan));
    EXPECT_EQ(plan.boxWidth, 101);
    EXPECT_EQ(plan.boxHeight, 51);
    EXPECT_EQ(plan.measure[1], 10000);
    EXPECT_EQ(plan.measure[2], 10000);
    EXPECT_EQ(plan.variant, 1);
    EXPECT_EQ(plan.G, 0);
    EXPECT_EQ(plan.H, 0);
    EXPECT_EQ(plan.A, 100);
    EXPECT_EQ(plan.E, 50);
    EXPECT_EQ(plan.intermediateWidth, 101);
    EXPECT_EQ(plan.intermediateHeight, 50);
    // A rejected variant counts 0: the tie goes to variant 2.
    ASSERT_TRUE(hesker::PlanFourCorner(xs, ys, 100, 50, 1, plan));
    EXPECT_EQ(plan.measure[1], 0);
    EXPECT_EQ(plan.variant, 2);

    // One source pixel per destination pixel: a copy within three levels of this noise (the extents
    // are rounded down in 16.16 fixed point, so in each pass a pixel can lend 1/255 of its weight to
    // its neighbour); the box's last column and row stay.
    CompositLayer* source = CornerSource(100, 50, 1);
    CompositLayer* destination = CreateLayer(101, 51, 1);
    SetLayer(destination, 0x11223344u);
    const hesker::IntermediateCounts before = hesker::IntermediateCountsForTesting();
    EXPECT_EQ(FourCornerMapLayer(destination, source, xs, ys), 1);
    EXPECT_LE(WorstAgainstSource(destination, source, 100, 50, false), 3);
    EXPECT_EQ(CornerPixelAt(destination, 100, 10), 0x11223344u);
    EXPECT_EQ(CornerPixelAt(destination, 10, 50), 0x11223344u);
    ExpectIntermediates(before, 1u);
    DeleteLayer(destination);
    DeleteLayer(source);
}

TEST(HeskerFourCorner, TestFourCornerGivesWhereTheImageLies) {
    CompositRect rect;
    const double xs[4] = {10.7, 50.2, 50.2, 10.7}, ys[4] = {5.2, 5.2, 40.9, 40.9};
    EXPECT_EQ(TestFourCorner(xs, ys, &rect), 1);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 51);
    EXPECT_EQ(rect.bottom, 41);
    // Truncation toward zero: −2.5 gives tx = −2 and a normalised minimum of −0.5.
    const double nx[4] = {-2.5, 20, 20, -2.5}, ny[4] = {0, 0, 10, 10};
    hesker::FourCornerPlan plan;
    ASSERT_TRUE(hesker::PlanFourCorner(nx, ny, 8, 8, 0, plan));
    EXPECT_EQ(plan.tx, -2);
    EXPECT_DOUBLE_EQ(plan.x[0], -0.5);
    EXPECT_EQ(TestFourCorner(nx, ny, &rect), 1);
    EXPECT_EQ(rect.left, -2);
    EXPECT_EQ(rect.right, -2 + 23);
    EXPECT_EQ(TestFourCorner(xs, ys, nullptr), 0);
    EXPECT_EQ(TestFourCorner(nullptr, ys, &rect), 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 0);
}

TEST(HeskerFourCorner, BowTieAndHostileCornersAreRefused) {
    const double xs[4] = {0, 100, 100, 0}, ys[4] = {0, 100, 0, 100};
    hesker::FourCornerPlan plan;
    EXPECT_FALSE(hesker::PlanFourCorner(xs, ys, 8, 8, 0, plan));
    EXPECT_EQ(plan.G, -2);
    CompositRect rect;
    EXPECT_EQ(TestFourCorner(xs, ys, &rect), 0);
    EXPECT_EQ(rect.right, 101); // written also for refused corners
    CompositLayer* source = CornerSource(8, 8, 2);
    CompositLayer* destination = CreateLayer(16, 16, 1);
    const hesker::IntermediateCounts before = hesker::IntermediateCountsForTesting();
    EXPECT_EQ(FourCornerMapLayer(destination, source, xs, ys), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double bad[4] = {0, nan, 5, 0}, huge[4] = {0, 1e300, 1e300, 0}, flat[4] = {0, 0, 0, 0};
    EXPECT_EQ(FourCornerMapLayer(destination, source, bad, ys), 0);
    EXPECT_EQ(FourCornerMapLayer(destination, source, huge, huge), 0);
    EXPECT_EQ(FourCornerMapLayer(destination, nullptr, xs, ys), 0);
    // All corners on one point: an affine map of nothing, accepted and drawn into a 1 × 1 box.
    EXPECT_EQ(FourCornerMapLayer(destination, source, flat, flat), 1);
    EXPECT_EQ(FourCornerMapLayer(nullptr, source, flat, flat), 1);
    ExpectIntermediates(before, 2u);
    DeleteLayer(destination);
    DeleteLayer(source);
}

TEST(HeskerFourCorner, ReversedCornersMirror) {
    const double xs[4] = {100, 0, 0, 100}, ys[4] = {0, 0, 50, 50};
    CompositLayer* source = CornerSource(100, 50, 3);
    CompositLayer* destination = CreateLayer(101, 51, 1);
    EXPECT_EQ(FourCornerMapLayer(destination, source, xs, ys), 1);
    EXPECT_LE(WorstAgainstSource(destination, source, 100, 50, true), 3);
    DeleteLayer(destination);
    DeleteLayer(source);
}

TEST(HeskerFourCorner, SegmentsPerRun) {
    struct Case {
        int32_t n;
        size_t segments;
    };
    for (const Case& c :
         {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2}, Case{9, 4}, Case{16, 4}, Case{17, 8}}) {
        // A projective run (γ ≠ 0) ends at s = 1 whatever the split points.
        const std::vector<double> ends = hesker::SegmentEnds(c.n, 30, 2, 0.4, 1);
        EXPECT_EQ(ends.size(), c.segments) << c.n;
        EXPECT_EQ(ends.back(), 1.0);
        for (size_t i = 1; i < ends.size(); ++i) EXPECT_LT(ends[i - 1], ends[i]);
    }
    // An affine run splits at the midpoints.
    const std::vector<double> affine = hesker::SegmentEnds(17, 30, 2, 0, 1);
    EXPECT_DOUBLE_EQ(affine[0], 0.125);
    EXPECT_DOUBLE_EQ(affine[3], 0.5);
}

TEST(HeskerFourCorner, FoldTestComparesBothEndsOfTheRuns) {
    // f(0) − f(1) is −1 on the first run and +1 on the last: the pass would reverse part-way.
    const double folding[8] = {-2, 1, 0, 0, 0, 0, 0, 1};
    const double steady[8] = {0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(hesker::PassFolds(folding));
    EXPECT_FALSE(hesker::PassFolds(steady));
}

TEST(HeskerFourCorner, ZeroResultsAreLeftExceptEachRunsLast) {
    // A transparent source half a row down: every pixel comes out 0; only the open last pixel of each
    // destination column (row 50) is written.
    CompositLayer* source = CreateLayer(100, 50, 1);
    CompositLayer* destination = CreateLayer(101, 52, 1);
    SetLayer(destination, 0x55667788u);
    const double xs[4] = {0, 100, 100, 0}, ys[4] = {0.5, 0.5, 50.5, 50.5};
    EXPECT_EQ(FourCornerMapLayer(destination, source, xs, ys), 1);
    for (int x = 0; x < 101; ++x) {
        for (int y = 0; y < 50; ++y)
            ASSERT_EQ(CornerPixelAt(destination, x, y), 0x55667788u) << x << "," << y;
        EXPECT_EQ(CornerPixelAt(destination, x, 50), 0u) << x;
        EXPECT_EQ(CornerPixelAt(destination, x, 51), 0x55667788u) << x;
    }
    DeleteLayer(destination);
    DeleteLayer(source);
}

TEST(HeskerFourCorner, PerspectiveQuadrilateralCoversItsInterior) {
    const double xs[4] = {10, 90, 70, 20}, ys[4] = {5, 15, 80, 60};
    CompositLayer* source = CreateLayer(40, 30, 1);
    SetLayer(source, 0xFF204080u);
    CompositRect rect;
    ASSERT_EQ(TestFourCorner(xs, ys, &rect), 1);
    CompositLayer* destination = CreateLayer(rect.right - rect.left, rect.bottom - rect.top, 1);
    EXPECT_EQ(FourCornerMapLayer(destination, source, xs, ys), 1);
    // The centre is covered by the opaque colour; a corner of the box outside the quadrilateral is not.
    EXPECT_EQ(CornerPixelAt(destination, 50 - rect.left, 40 - rect.top), 0xFF204080u);
    EXPECT_EQ(CornerPixelAt(destination, 0, rect.bottom - rect.top - 1), 0u);
    DeleteLayer(destination);
    DeleteLayer(source);
}

TEST(HeskerFourCorner, AgreesWithImageMagicksPerspectiveInTheInterior) {
    constexpr int W = 64, H = 48, DW = 96, DH = 72;
    std::vector<uint8_t> bytes = SmoothTestPicture(W, H);
    CompositLayer* source = CreateCompatibleLayer(bytes.data(), W, H, W * 4);
    // A perspective quadrilateral and a turned one; the map draws into a layer clipped to its box.
    // Bounds measured on the first run (21.0 and 26.1 dB): lower than the one-stage maps', as the
    // enlarging rule weighs neighbours by where each output pixel starts, not by its centre.
    struct Quad {
        double x[4], y[4];
        double bound;
    };
    const Quad quads[] = {{{8, 84, 70, 14}, {6, 12, 64, 58}, 20.5}, {{80, 86, 16, 6}, {6, 62, 68, 10}, 25.5}};
    for (const Quad& quad : quads) {
        const double* q[2] = {quad.x, quad.y};
        CompositLayer* canvas = CreateLayer(DW, DH, 1);
        CompositRect box;
        ASSERT_EQ(TestFourCorner(q[0], q[1], &box), 1);
        CompositLayer* placed = CreateClippedLayer(canvas);
        ClipLayer(placed, &box);
        EXPECT_EQ(FourCornerMapLayer(placed, source, q[0], q[1]), 1);
        DeleteLayer(placed);
        std::vector<uint32_t> ours;
        for (int y = 0; y < DH; ++y)
            for (int x = 0; x < DW; ++x) ours.push_back(CornerPixelAt(canvas, x, y));
        DeleteLayer(canvas);
        const std::vector<uint8_t> reference =
            ImageMagickDistort(bytes, W, H, DW, DH, "Perspective", q[0], q[1]);
        ASSERT_FALSE(reference.empty()) << "/usr/bin/convert failed";
        const double psnr = InteriorPsnr(ours, reference, DW, DH);
        RecordProperty("psnr", std::to_string(psnr));
        EXPECT_GE(psnr, quad.bound);
    }
    DeleteLayer(source);
}

} // namespace
