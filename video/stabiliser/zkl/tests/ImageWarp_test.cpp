// Tests of the warps: the Part's cases (identity in both modes, the half-pixel shift per packing,
// the projective identity, packings that are not warped) and random transforms against a plain
// per-pixel reference that inverts by the adjugate and computes every position afresh.
#include "video/stabiliser/zkl/ImageWarp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "video/stabiliser/zkl/tests/TestPictures.h"

namespace {

using zkl_test::Fill;
using zkl_test::Picture;

zkl_transform Matrix(std::initializer_list<double> values) {
    std::vector<double> rows(values);
    return zkl_transform(rows.data());
}

zkl_transform Identity() {
    return Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
}

// The inverse by the adjugate.
zkl_transform Invert(const zkl_transform& m) {
    zkl_transform out;
    const double a = m(0, 0), b = m(0, 1), c = m(0, 2), d = m(1, 0), e = m(1, 1), f = m(1, 2), g = m(2, 0),
                 h = m(2, 1), i = m(2, 2);
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const double adj[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                           c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    for (int k = 0; k < 9; ++k) out.data_block()[k] = adj[k] / det;
    return out;
}

// True when the position lies within 1e-6 of a pixel boundary, where stepping and direct computation
// may truncate differently.
bool NearBoundary(double position) {
    const double fraction = position - std::floor(position);
    return fraction < 1e-6 || fraction > 1 - 1e-6;
}

// The mode the reference takes for zkl_warp_affine_clamped.
constexpr int32_t kClamped = 2;

// The reference: each destination pixel from the position the inverse maps it to, computed afresh
// for each pixel by the warp's rules; false where the position is too near a boundary to compare.
bool ReferencePixel(Picture& src, const zkl_transform& n, int32_t x, int32_t y, int32_t mode, bool projective,
                    uint8_t* out) {
    const int32_t channels = src.Channels();
    // The column increments are single-precision values; the projective row starts of u and v too.
    const auto single = [](double value) { return double(float(value)); };
    double sx = n(0, 1) * y + n(0, 2), sy = n(1, 1) * y + n(1, 2);
    if (projective) {
        sx = single(sx);
        sy = single(sy);
    }
    sx += x * single(n(0, 0));
    sy += x * single(n(1, 0));
    if (projective) {
        const double w = n(2, 1) * y + n(2, 2) + x * single(n(2, 0));
        sx /= w;
        sy /= w;
    }
    if (mode == zkl_warp_nearest) {
        if (NearBoundary(sx + 0.5) || NearBoundary(sy + 0.5)) return false;
        const int32_t ix = int32_t(std::trunc(sx + 0.5)), iy = int32_t(std::trunc(sy + 0.5));
        const bool inside = ix >= 0 && iy >= 0 && ix < src.handle.width - 1 && iy < src.handle.height - 1;
        for (int32_t c = 0; c < channels; ++c) out[c] = inside ? src.At(ix, iy)[c] : 0;
        return true;
    }
    if (mode == kClamped) {
        // Held inside 0 .. last; a position held at an edge no longer depends on its fraction.
        const double lastX = src.handle.width - 1, lastY = src.handle.height - 1;
        if ((sx > -1e-6 && sx < lastX + 1e-6 && NearBoundary(sx)) ||
            (sy > -1e-6 && sy < lastY + 1e-6 && NearBoundary(sy)))
            return false;
        sx = std::clamp(sx, 0.0, lastX);
        sy = std::clamp(sy, 0.0, lastY);
    } else if (NearBoundary(sx) || NearBoundary(sy)) {
        return false;
    }
    int32_t ix = int32_t(std::trunc(sx)), iy = int32_t(std::trunc(sy));
    const int32_t low = projective ? 1 : 0;
    if (mode != kClamped &&
        (ix < low || iy < low || ix >= src.handle.width - 1 || iy >= src.handle.height - 1)) {
        if (projective)
            for (int32_t c = 0; c < channels; ++c) out[c] = 0;
        return true; // affine: left as it was (the caller's fill)
    }
    const double fx = sx - ix, fy = sy - iy;
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    // The clamped warp's neighbour beyond the last column or row is the edge pixel itself.
    const int32_t nx = std::min(ix + 1, src.handle.width - 1), ny = std::min(iy + 1, src.handle.height - 1);
    const uint8_t* p[4] = {src.At(ix, iy), src.At(nx, iy), src.At(ix, ny), src.At(nx, ny)};
    const bool separate = projective || src.handle.packing != zkl_packing_argb;
    for (int32_t c = 0; c < channels; ++c) {
        double sum = 0;
        int32_t parts = 0;
        for (int k = 0; k < 4; ++k) {
            sum += p[k][c] * w[k];
            parts += int32_t(p[k][c] * w[k]);
        }
        out[c] = uint8_t(separate ? parts : int32_t(sum));
    }
    return true;
}

TEST(ZklWarpAffine, IdentityCopiesAllButTheLastColumnAndRow) {
    for (const int32_t packing : {zkl_packing_argb, zkl_packing_bgra, zkl_packing_rgb}) {
        Picture source(9, 7, packing);
        Fill(source, 1);
        for (const int32_t mode : {zkl_warp_nearest, zkl_warp_bilinear}) {
            Picture target(9, 7, packing, zkl_origin_bottom_right, 0xEE);
            zkl_warp_affine(source.handle, target.handle, Identity(), mode);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t x = 0; x < 9; ++x)
                    for (int32_t c = 0; c < source.Channels(); ++c) {
                        const bool last = x == 8 || y == 6;
                        const uint8_t expected = !last                      ? source.At(x, y)[c]
                                                 : mode == zkl_warp_nearest ? 0
                                                                            : 0xEE;
                        ASSERT_EQ(target.At(x, y)[c], expected)
                            << "packing " << packing << " mode " << mode << " at " << x << "," << y;
                    }
        }
    }
}

TEST(ZklWarpAffine, TheClampedWarpCopiesEveryPixelThroughTheIdentity) {
    // The identity, a 1 x 1 frame included: every pixel the source's, the last column and row too.
    for (const int32_t packing : {zkl_packing_argb, zkl_packing_bgra, zkl_packing_rgb}) {
        for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{9, 7}, {1, 1}, {1, 5}}) {
            Picture source(width, height, packing);
            Fill(source, 1);
            Picture target(width, height, packing, zkl_origin_bottom_right, 0xEE);
            zkl_warp_affine_clamped(source.handle, target.handle, Identity());
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(std::memcmp(target.At(x, y), source.At(x, y), size_t(source.Channels())), 0)
                        << "packing " << packing << " size " << width << "x" << height << " at " << x << ","
                        << y;
        }
    }
    // A transform that is no number samples the first pixel everywhere; one moving the picture far
    // off repeats its edge.
    Picture source(6, 5, zkl_packing_argb);
    Fill(source, 2);
    Picture target(6, 5, zkl_packing_argb, 0, 0xEE);
    zkl_warp_affine_clamped(source.handle, target.handle, Matrix({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(std::memcmp(target.At(x, y), source.At(0, 0), 4), 0);
    zkl_warp_affine_clamped(source.handle, target.handle, Matrix({1, 0, -100, 0, 1, 0, 0, 0, 1}));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(std::memcmp(target.At(x, y), source.At(5, y), 4), 0);
}

TEST(ZklWarpAffine, AHalfPixelShiftAveragesTheBlockEndingAtEachPixel) {
    const zkl_transform shift = Matrix({1, 0, 0.5, 0, 1, 0.5, 0, 0, 1});
    int32_t lowerBySeparateTruncation = 0;
    for (const int32_t packing : {zkl_packing_argb, zkl_packing_bgra, zkl_packing_rgb}) {
        Picture source(12, 10, packing);
        Fill(source, uint32_t(packing));
        Picture target(12, 10, packing, zkl_origin_top_left, 0xEE);
        zkl_warp_affine(source.handle, target.handle, shift, zkl_warp_bilinear);
        for (int32_t y = 1; y < 10; ++y)
            for (int32_t x = 1; x < 12; ++x)
                for (int32_t c = 0; c < source.Channels(); ++c) {
                    const int32_t values[4] = {source.At(x - 1, y - 1)[c], source.At(x, y - 1)[c],
                                               source.At(x - 1, y)[c], source.At(x, y)[c]};
                    const int32_t mean = (values[0] + values[1] + values[2] + values[3]) / 4;
                    const int32_t quarters = values[0] / 4 + values[1] / 4 + values[2] / 4 + values[3] / 4;
                    const int32_t expected = packing == zkl_packing_argb ? mean : quarters;
                    ASSERT_EQ(target.At(x, y)[c], expected)
                        << "packing " << packing << " at " << x << "," << y;
                    EXPECT_LE(mean - quarters, 3);
                    if (packing != zkl_packing_argb && quarters < mean) ++lowerBySeparateTruncation;
                }
    }
    EXPECT_GT(lowerBySeparateTruncation, 0);
}

TEST(ZklWarpProjective, IdentityZeroesTheBorder) {
    for (const int32_t packing : {zkl_packing_argb, zkl_packing_bgra, zkl_packing_rgb}) {
        Picture source(8, 6, packing);
        Fill(source, 4);
        Picture target(8, 6, packing, zkl_origin_top_left, 0xEE);
        zkl_warp_projective(source.handle, target.handle, Identity());
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool border = x == 0 || y == 0 || x == 7 || y == 5;
                for (int32_t c = 0; c < source.Channels(); ++c)
                    ASSERT_EQ(target.At(x, y)[c], border ? 0 : source.At(x, y)[c]) << x << "," << y;
            }
    }
}

TEST(ZklWarp, LeavesFormatsModesAndHandlesItDoesNotTakeUntouched) {
    struct Row {
        const char* what;
        int32_t sourcePacking, targetPacking, mode;
        bool noData, narrowStride;
    };
    const Row rows[] = {
        {"packing 5", 5, 5, 1, false, false},
        {"packing 8", 8, 8, 1, false, false},
        {"grey", 0, 0, 1, false, false},
        {"packing 2", 2, 2, 1, false, false},
        {"mixed packings", 1, 4, 1, false, false},
        {"mode 2", 1, 1, 2, false, false},
        {"mode -1", 1, 1, -1, false, false},
        {"no pixels", 1, 1, 1, true, false},
        {"stride shorter than a row", 1, 1, 1, false, true},
    };
    for (const Row& row : rows) {
        Picture source(6, 6, row.sourcePacking);
        Fill(source, 2);
        if (row.noData) source.handle.data = nullptr;
        if (row.narrowStride) source.handle.stride = 8;
        Picture target(6, 6, row.targetPacking, zkl_origin_top_left, 0xEE);
        zkl_warp_affine(source.handle, target.handle, Identity(), row.mode);
        if (row.mode == zkl_warp_bilinear) zkl_warp_projective(source.handle, target.handle, Identity());
        EXPECT_EQ(target.bytes, std::vector<uint8_t>(target.bytes.size(), 0xEE)) << row.what;
    }
    // A singular transform gives positions that are no numbers: nothing is sampled, and the nearest
    // and projective warps write zero pixels.
    Picture source(6, 6, zkl_packing_argb);
    Fill(source, 2);
    const zkl_transform zero = Matrix({0, 0, 0, 0, 0, 0, 0, 0, 0});
    Picture bilinear(6, 6, zkl_packing_argb, 0, 0xEE), nearest(6, 6, zkl_packing_argb, 0, 0xEE),
        projective(6, 6, zkl_packing_argb, 0, 0xEE);
    zkl_warp_affine(source.handle, bilinear.handle, zero, zkl_warp_bilinear);
    zkl_warp_affine(source.handle, nearest.handle, zero, zkl_warp_nearest);
    zkl_warp_projective(source.handle, projective.handle, zero);
    EXPECT_EQ(bilinear.bytes, std::vector<uint8_t>(bilinear.bytes.size(), 0xEE));
    EXPECT_EQ(nearest.bytes, std::vector<uint8_t>(nearest.bytes.size(), 0));
    EXPECT_EQ(projective.bytes, std::vector<uint8_t>(projective.bytes.size(), 0));
}

TEST(ZklWarp, MatchesAPerPixelReferenceOnRandomTransforms) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-0.2, 0.2), scale(0.8, 1.25), shift(-6, 6),
        tilt(-0.002, 0.002);
    const int32_t packings[] = {zkl_packing_argb, zkl_packing_bgra, zkl_packing_rgb};
    int32_t compared = 0, skipped = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const int32_t packing = packings[trial % 3];
        const int32_t origin = trial % 2;
        const double a = angle(random), s = scale(random);
        const bool projective = trial % 4 == 3;
        const double tx = shift(random), ty = shift(random);
        const double px = projective ? tilt(random) : 0, py = projective ? tilt(random) : 0;
        const zkl_transform forward =
            Matrix({s * std::cos(a), s * std::sin(a), tx, -s * std::sin(a), s * std::cos(a), ty, px, py, 1});
        const zkl_transform n = Invert(forward);
        Picture source(37, 29, packing, origin);
        Fill(source, uint32_t(100 + trial));
        for (const int32_t mode : {zkl_warp_nearest, zkl_warp_bilinear, kClamped}) {
            if (projective && mode != zkl_warp_bilinear) continue;
            Picture target(41, 23, packing, 1 - origin, 0xEE); // another size and row order
            if (projective)
                zkl_warp_projective(source.handle, target.handle, forward);
            else if (mode == kClamped)
                zkl_warp_affine_clamped(source.handle, target.handle, forward);
            else
                zkl_warp_affine(source.handle, target.handle, forward, mode);
            for (int32_t y = 0; y < 23; ++y)
                for (int32_t x = 0; x < 41; ++x) {
                    uint8_t expected[4] = {0xEE, 0xEE, 0xEE, 0xEE};
                    if (!ReferencePixel(source, n, x, y, mode, projective, expected)) {
                        ++skipped;
                        continue;
                    }
                    ++compared;
                    for (int32_t c = 0; c < source.Channels(); ++c)
                        ASSERT_EQ(target.At(x, y)[c], expected[c])
                            << "trial " << trial << " mode " << mode << " at " << x << "," << y << " channel "
                            << c;
                }
        }
    }
    EXPECT_GT(compared, 12 * 900 + 9 * 900);
    EXPECT_LT(skipped, 20);
}

TEST(ZklFrameToField, HalvesTheVerticalMotion) {
    const zkl_transform motion = Matrix({1, 0.1, 3, -0.1, 1, 8, 0, 0, 1});
    const zkl_transform field = zkl_frame_to_field_transform(motion);
    const double expected[9] = {1, 0.2, 3, -0.05, 1, 4, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(field.data_block()[k], expected[k]) << k;
}

} // namespace
