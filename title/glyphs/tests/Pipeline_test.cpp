// Tests of painting a surface's plans: the main regions 3 pixels inside each image, layer keys in
// ascending order, every soft shadow before the first character, the clip rectangle of the last plan
// with a grid, and separate mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "title/glyphs/render/Plans.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

constexpr int32_t kWide = 24, kHigh = 16;

// Appends a plan of a w x h image at (x, y) whose every sub-sample holds id, painted in colour.
CPlan& AddPlan(CPlans& plans, std::vector<uint32_t>& pixels, int32_t x, int32_t y, int32_t w, int32_t h,
               int32_t id, uint32_t colour, int32_t mode, int32_t layerKey = 0, int32_t shadowKey = 0) {
    CPlan& p = plans.plans[size_t(plans.AppendPlan())];
    auto* grid = static_cast<uint16_t*>(std::malloc(GridBytes(w, h)));
    for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) grid[i] = uint16_t(UniformWord(uint32_t(id)));
    p.grid = grid;
    p.imageWidth = w;
    p.imageHeight = h;
    p.surfaceWidth = kWide;
    p.surfaceHeight = kHigh;
    p.clip = {0, 0, kWide, kHigh};
    p.pixels = pixels.data();
    p.layerKey = layerKey;
    p.shadowKey = shadowKey;
    p.painters = new CPainter;
    p.painters->AttachGrid(grid, w, h);
    p.painters->pixels = pixels.data();
    p.painters->pixelStride = 4 * kWide;
    p.painters->originX = x;
    p.painters->originY = y;
    p.painters->mode = mode;
    for (int32_t slot = 0; slot < 16; ++slot) p.painters->InstallColour(slot, colour);
    return p;
}

// A soft shadow of full coverage over an image of w x h with a margin of 1, offset by (dx, dy).
void AddShadow(CPlan& p, uint32_t colour, int32_t dx, int32_t dy) {
    CSoftShadow* s = p.painters->InstallSoftShadow(2, 1.0, colour, dx, float(dy));
    auto* image = new CImage(p.imageWidth + 2, p.imageHeight + 2, 1);
    std::fill(image->pixels.begin(), image->pixels.end(), uint8_t(255));
    s->AttachImage(image);
    s->SetImageWidth(image->width);
    s->SetImageHeight(image->height);
    s->SetImageMarginX(1);
    s->SetImageMarginY(1);
}

// The pixels that changed from the fill.
int32_t Changed(const std::vector<uint32_t>& pixels, uint32_t fill) {
    int32_t n = 0;
    for (uint32_t p : pixels) n += p != fill ? 1 : 0;
    return n;
}

TEST(Pipeline, NothingFinishedWritesNothing) {
    std::vector<uint32_t> pixels(kWide * kHigh, 0x12345678);
    CPlans plans;
    plans.RenderPlans();
    plans.plans.emplace_back(); // a plan without a grid
    plans.RenderPlans();
    EXPECT_EQ(Changed(pixels, 0x12345678), 0);
}

TEST(Pipeline, MainRegionsLieThreePixelsInside) {
    std::vector<uint32_t> pixels(kWide * kHigh, 0);
    CPlans plans;
    AddPlan(plans, pixels, 2, 1, 10, 9, 2, Bgra(9, 8, 7, 255), 1);
    plans.RenderPlans();
    for (int32_t y = 0; y < kHigh; ++y)
        for (int32_t x = 0; x < kWide; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 4 && y < 7;
            EXPECT_EQ(pixels[size_t(y * kWide + x)], inside ? Bgra(9, 8, 7, 255) : 0u) << x << "," << y;
        }
}

TEST(Pipeline, LayerKeysAscendAndShadowsComeFirst) {
    const uint32_t red = Bgra(0, 0, 255, 255), blue = Bgra(255, 0, 0, 255), grey = Bgra(60, 60, 60, 255);
    std::vector<uint32_t> pixels(kWide * kHigh, 0);
    CPlans plans;
    // Plan 1 (key 5) and plan 2 (key 1) overlap; plan 2's shadow falls on plan 1's face.
    AddPlan(plans, pixels, 0, 0, 12, 12, 2, red, 1, 5, 0);
    CPlan& second = AddPlan(plans, pixels, 4, 2, 12, 12, 7, blue, 1, 1, 9);
    AddShadow(second, grey, -4, 0);
    plans.RenderPlans();
    EXPECT_EQ(plans.layerKeys, (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(plans.shadowKeys, (std::vector<int32_t>{0, 9}));
    EXPECT_EQ(pixels[size_t(6 * kWide + 7)], red) << "key 5 over key 1, whatever the ids";
    EXPECT_EQ(pixels[size_t(6 * kWide + 10)], blue) << "plan 2 alone";
    EXPECT_EQ(pixels[size_t(5 * kWide + 4)], red) << "the shadow went under the first character";
    EXPECT_EQ(pixels[size_t(5 * kWide + 2)], grey) << "the shadow where no face is";
}

TEST(Pipeline, ClipOfTheLastPlanWithAGrid) {
    std::vector<uint32_t> pixels(kWide * kHigh, 0);
    CPlans plans;
    AddPlan(plans, pixels, 0, 0, 10, 10, 2, Bgra(1, 1, 1, 255), 1);
    CPlan& last = AddPlan(plans, pixels, 8, 0, 10, 10, 2, Bgra(2, 2, 2, 255), 1);
    last.clip = {-5, 2, 12, 100};
    plans.plans.emplace_back(); // a later plan without a grid does not count
    plans.plans.back().clip = {20, 20, 1, 1};
    plans.RenderPlans();
    EXPECT_EQ(plans.clipRect.x, 0);
    EXPECT_EQ(plans.clipRect.width, 12) << "a negative x counts as 0 without shrinking";
    EXPECT_EQ(plans.clipRect.y, 2);
    EXPECT_EQ(plans.clipRect.height, kHigh - 2);
    EXPECT_EQ(pixels[size_t(4 * kWide + 11)], Bgra(2, 2, 2, 255));
    EXPECT_EQ(pixels[size_t(4 * kWide + 12)], 0u) << "beyond the clip";
}

TEST(Pipeline, SeparateModePaintsPlansOneByOneWithoutShadows) {
    const uint32_t first = Bgra(10, 0, 0, 255), second = Bgra(0, 20, 0, 255);
    std::vector<uint32_t> pixels(kWide * kHigh, 0);
    CPlans plans;
    CPlan& a = AddPlan(plans, pixels, 0, 0, 12, 12, 9, first, 2);
    AddShadow(a, Bgra(1, 1, 1, 255), 8, 0);
    AddPlan(plans, pixels, 4, 0, 12, 12, 2, second, 2);
    plans.RenderPlans();
    EXPECT_EQ(pixels[size_t(5 * kWide + 8)], second) << "the later plan over the earlier, whatever the ids";
    EXPECT_EQ(pixels[size_t(5 * kWide + 5)], first);
    EXPECT_EQ(pixels[size_t(5 * kWide + 14)], 0u) << "no shadow in separate mode";
}

} // namespace
