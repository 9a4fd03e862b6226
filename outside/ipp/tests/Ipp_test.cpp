// Tests of the image primitives stand-in: Porter-Duff compositing with constant alphas, resizing and
// the scaled integer rounding.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "outside/ipp/Ipp.h"

namespace {

TEST(IppAlphaComposite, TheTwelveTypesWithConstantAlphas) {
    // One pixel p = 200 (all channels) with alpha 255 over q = 100 with alpha 51 (0.2), then the same
    // as premultiplied values: over p + (1 − a) q ... plus p + q, saturated.
    const struct {
        int32_t type;
        uint8_t p, alphaP, q, alphaQ, expected;
    } rows[] = {
        {0, 200, 255, 100, 51, 200},  {0, 200, 128, 100, 255, 150}, // a p + (1 − a) b q
        {1, 200, 255, 100, 51, 40},                                 // a p b
        {2, 200, 255, 100, 51, 160},                                // a p (1 − b)
        {3, 200, 128, 100, 255, 150},                               // a p b + (1 − a) b q
        {4, 200, 128, 100, 51, 90},                                 // a p (1 − b) + (1 − a) b q
        {5, 200, 255, 100, 255, 255},                               // plus, saturated
        {6, 100, 128, 100, 255, 150},                               // p + (1 − a) q
        {7, 200, 255, 100, 51, 40},                                 // p b
        {8, 200, 255, 100, 51, 160},                                // p (1 − b)
        {11, 20, 0, 30, 0, 50},                                     // p + q
    };
    for (const auto& row : rows) {
        const std::array<uint8_t, 4> p{row.p, row.p, row.p, row.p}, q{row.q, row.q, row.q, row.q};
        std::array<uint8_t, 4> out{};
        ASSERT_EQ(ipp::AlphaCompC_8u_C4R(p.data(), 4, row.alphaP, q.data(), 4, row.alphaQ, out.data(), 4,
                                         {1, 1}, row.type),
                  0);
        for (uint8_t value : out) EXPECT_EQ(value, row.expected) << "type " << row.type;
    }
    std::array<uint8_t, 4> pixel{};
    EXPECT_EQ(ipp::AlphaCompC_8u_C4R(pixel.data(), 4, 1, pixel.data(), 4, 1, pixel.data(), 4, {1, 1}, 12),
              ipp::kStsBadArgErr);
    EXPECT_EQ(ipp::AlphaCompC_8u_C4R(pixel.data(), 4, 1, pixel.data(), 4, 1, pixel.data(), 4, {0, 1}, 0),
              ipp::kStsSizeErr);
}

TEST(IppResize, UnitFactorsCopyAndDoublingRepeatsPixels) {
    std::vector<uint8_t> source(3 * 2 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 9);
    for (int32_t interpolation : {ipp::kInterNearest, ipp::kInterLinear}) {
        std::vector<uint8_t> same(source.size());
        ASSERT_EQ(ipp::Resize_8u_C4R(source.data(), {3, 2}, 12, {0, 0, 3, 2}, same.data(), 12, {3, 2}, 1.0,
                                     1.0, interpolation),
                  0);
        EXPECT_EQ(same, source) << interpolation;
    }
    std::vector<uint8_t> doubled(6 * 4 * 4);
    ASSERT_EQ(ipp::Resize_8u_C4R(source.data(), {3, 2}, 12, {0, 0, 3, 2}, doubled.data(), 24, {6, 4}, 2.0,
                                 2.0, ipp::kInterNearest),
              0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(doubled[size_t(y * 24 + x * 4 + c)],
                          source[size_t((y / 2) * 12 + (x / 2) * 4 + c)]);
}

TEST(IppScaled, RoundsHalfToEvenAndSaturates) {
    const std::array<uint8_t, 4> source{1, 3, 255, 200}, constant{1, 1, 255, 2};
    std::array<uint8_t, 4> out{};
    // (1, 3, 65025, 400) / 2: 0.5 → 0, 1.5 → 2, saturated 255, 200.
    ASSERT_EQ(ipp::MulC_8u_C4RSfs(source.data(), 4, constant.data(), out.data(), 4, {1, 1}, 1), 0);
    EXPECT_EQ(out, (std::array<uint8_t, 4>{0, 2, 255, 200}));
    EXPECT_EQ(ipp::MulC_8u_C4RSfs(source.data(), 0, constant.data(), out.data(), 4, {1, 1}, 1),
              ipp::kStsStepErr);
    EXPECT_EQ(ipp::MulC_8u_C4RSfs(nullptr, 4, constant.data(), out.data(), 4, {1, 1}, 1),
              ipp::kStsNullPtrErr);
}

} // namespace
