// Tests of the image primitives stand-in: Porter-Duff compositing with constant alphas, resizing (its
// separable form against the plain per-pixel form, byte for byte) and the scaled integer rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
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

// The resize as plain code, pixel by pixel in double precision: the centre of target pixel x samples
// the source at (x + 0.5) / factor + the region's origin - 0.5, held to the region clipped to the
// picture; nearest takes the pixel under it, linear weighs the four around it and rounds to nearest.
void PlainResize(const uint8_t* src, ipp::Size srcSize, int32_t srcStep, ipp::Rect srcRoi, uint8_t* dst,
                 int32_t dstStep, ipp::Size dstRoi, double xFactor, double yFactor, int32_t interpolation) {
    const int32_t left = std::max(srcRoi.x, 0), top = std::max(srcRoi.y, 0);
    const int32_t right = std::min(srcRoi.x + srcRoi.width, srcSize.width);
    const int32_t bottom = std::min(srcRoi.y + srcRoi.height, srcSize.height);
    auto pixel = [&](int32_t x, int32_t y) { return src + int64_t{y} * srcStep + int64_t{x} * 4; };
    for (int32_t y = 0; y < dstRoi.height; ++y) {
        uint8_t* out = dst + int64_t{y} * dstStep;
        const double sy = (y + 0.5) / yFactor + srcRoi.y - 0.5;
        for (int32_t x = 0; x < dstRoi.width; ++x, out += 4) {
            const double sx = (x + 0.5) / xFactor + srcRoi.x - 0.5;
            if (interpolation == ipp::kInterNearest) {
                const int32_t ix = std::clamp(int32_t(std::floor(sx + 0.5)), left, right - 1);
                const int32_t iy = std::clamp(int32_t(std::floor(sy + 0.5)), top, bottom - 1);
                std::copy_n(pixel(ix, iy), 4, out);
                continue;
            }
            const double cx = std::clamp(sx, double(left), double(right - 1));
            const double cy = std::clamp(sy, double(top), double(bottom - 1));
            const auto x0 = int32_t(cx), y0 = int32_t(cy);
            const int32_t x1 = std::min(x0 + 1, right - 1), y1 = std::min(y0 + 1, bottom - 1);
            const double fx = cx - x0, fy = cy - y0;
            for (int c = 0; c < 4; ++c) {
                const double upper = pixel(x0, y0)[c] + fx * (pixel(x1, y0)[c] - pixel(x0, y0)[c]);
                const double lower = pixel(x0, y1)[c] + fx * (pixel(x1, y1)[c] - pixel(x0, y1)[c]);
                out[c] = uint8_t(std::clamp<long>(std::lround(upper + fy * (lower - upper)), 0, 255));
            }
        }
    }
}

// Seeded random pixels with smooth stretches between them, as pictures have both.
std::vector<uint8_t> RandomPicture(int32_t width, int32_t height, int32_t step, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> picture(size_t(step) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * 4; ++x)
            picture[size_t(y) * size_t(step) + size_t(x)] =
                (x / 4 + y) % 7 < 3 ? uint8_t(random()) : uint8_t((x * 3 + y * 5) / 4);
    return picture;
}

TEST(IppResize, GivesThePlainFormsBytesAtEverySize) {
    // The DV player's frames into windows larger and smaller, reductions past half, enlargements from
    // the (S)VCD and SVCD sizes, odd sizes, factors that are not the sizes' ratio, and source regions
    // partly off the picture.
    const struct Case {
        ipp::Size source;
        ipp::Rect region;
        ipp::Size target;
        double xFactor, yFactor;
    } cases[] = {
        {{720, 480}, {0, 0, 720, 480}, {1280, 720}, 1280.0 / 720, 1.5},
        {{720, 576}, {0, 0, 720, 576}, {1024, 768}, 1024.0 / 720, 768.0 / 576},
        {{720, 480}, {0, 0, 720, 240}, {640, 480}, 640.0 / 720, 2.0},
        {{720, 576}, {0, 0, 720, 576}, {352, 288}, 352.0 / 720, 0.5},
        {{720, 480}, {0, 0, 720, 480}, {181, 97}, 181.0 / 720, 97.0 / 480},
        {{1920, 1080}, {0, 0, 1920, 1080}, {720, 480}, 720.0 / 1920, 480.0 / 1080},
        {{352, 240}, {0, 0, 352, 240}, {720, 480}, 720.0 / 352, 2.0},
        {{352, 288}, {0, 0, 352, 288}, {720, 576}, 720.0 / 352, 2.0},
        {{480, 480}, {0, 0, 480, 480}, {720, 480}, 1.5, 1.0},
        {{480, 576}, {0, 0, 480, 576}, {720, 576}, 1.5, 1.0},
        {{333, 211}, {0, 0, 333, 211}, {517, 97}, 517.0 / 333, 97.0 / 211},
        {{64, 48}, {-5, -7, 80, 70}, {101, 77}, 1.31, 1.07},
        {{64, 48}, {20, 10, 100, 100}, {37, 29}, 0.7, 0.55},
        {{1, 1}, {0, 0, 1, 1}, {9, 5}, 9.0, 5.0},
        {{7, 3}, {0, 0, 7, 3}, {1, 1}, 1.0 / 7, 1.0 / 3},
        {{17, 9}, {0, 0, 17, 9}, {17, 9}, 1.0, 1.0},
        {{48, 40}, {0, 0, 48, 40}, {96, 80}, 2.0, 2.0},
        {{48, 40}, {0, 0, 48, 40}, {24, 20}, 0.5, 0.5},
    };
    for (const Case& c : cases)
        for (int32_t interpolation : {ipp::kInterNearest, ipp::kInterLinear}) {
            const int32_t srcStep = c.source.width * 4 + 12, dstStep = c.target.width * 4 + 4;
            const std::vector<uint8_t> source =
                RandomPicture(c.source.width, c.source.height, srcStep, unsigned(c.target.width));
            std::vector<uint8_t> fast(size_t(dstStep) * size_t(c.target.height), 0x5A), plain(fast);
            ASSERT_EQ(ipp::Resize_8u_C4R(source.data(), c.source, srcStep, c.region, fast.data(), dstStep,
                                         c.target, c.xFactor, c.yFactor, interpolation),
                      ipp::kStsNoErr);
            PlainResize(source.data(), c.source, srcStep, c.region, plain.data(), dstStep, c.target,
                        c.xFactor, c.yFactor, interpolation);
            // Every byte, the padding past each row (which neither writes) included.
            EXPECT_EQ(fast, plain) << c.source.width << "x" << c.source.height << " to " << c.target.width
                                   << "x" << c.target.height
                                   << (interpolation == ipp::kInterLinear ? " linear" : " nearest");
        }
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
