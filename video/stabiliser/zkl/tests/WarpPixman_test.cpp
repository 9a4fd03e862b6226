// What the user sees: a 720 x 576 frame warped bilinearly by a small rotation and shift, judged
// against pixman's affine bilinear composite of the same frame. pixman samples at pixel centres, so it
// is given T(0.5) N T(-0.5) in 16.16 fixed point (N the inverse of the motion), and the warp gets the
// motion that matrix stands for, so that both resample through the same transform.
#include "video/stabiliser/zkl/ImageWarp.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "outside/vxl/vnl/algo/vnl_qr.h"

namespace {

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;

zkl_transform Translation(double x, double y) {
    zkl_transform t;
    t.set_identity();
    t(0, 2) = x;
    t(1, 2) = y;
    return t;
}

zkl_transform Inverse(const zkl_transform& m) {
    return zkl_transform(vnl_qr<double>(m.as_ref()).inverse());
}

struct Comparison {
    int32_t compared = 0;
    int32_t withinOne = 0;
    int32_t withinThree = 0;
    int32_t largest = 0;
};

// Warps the ARGB frame by the motion with both and compares them where the sample lies inside the
// source with a pixel to spare; or, clamped, our warp that writes every pixel against pixman's with
// the source's edge repeated (PIXMAN_REPEAT_PAD), at every pixel.
Comparison WarpBoth(std::vector<uint8_t>& frame, const zkl_transform& motion, bool clamped = false) {
    const zkl_transform n = Inverse(motion);
    const zkl_transform centred = Translation(0.5, 0.5) * n * Translation(-0.5, -0.5);
    pixman_transform_t fixed;
    zkl_transform taken; // the fixed-point matrix read back
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            fixed.matrix[r][c] = pixman_double_to_fixed(centred(r, c));
            taken(r, c) = pixman_fixed_to_double(fixed.matrix[r][c]);
        }
    const zkl_transform sampled = Translation(-0.5, -0.5) * taken * Translation(0.5, 0.5);

    zkl_image_handle source;
    zkl_image_init_for_packing(source, kWidth, kHeight, zkl_packing_argb);
    source.data = frame.data();
    std::vector<uint8_t> ours(frame.size(), 0);
    zkl_image_handle target = source;
    target.data = ours.data();
    if (clamped)
        zkl_warp_affine_clamped(source, target, Inverse(sampled));
    else
        zkl_warp_affine(source, target, Inverse(sampled), zkl_warp_bilinear);

    std::vector<uint32_t> theirs(size_t(kWidth) * kHeight, 0);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                    reinterpret_cast<uint32_t*>(frame.data()), kWidth * 4);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, theirs.data(), kWidth * 4);
    EXPECT_TRUE(pixman_image_set_transform(from, &fixed));
    EXPECT_TRUE(pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0));
    if (clamped) pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(from);
    pixman_image_unref(to);

    Comparison result;
    const auto* pixman = reinterpret_cast<const uint8_t*>(theirs.data());
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const double sx = sampled(0, 0) * x + sampled(0, 1) * y + sampled(0, 2);
            const double sy = sampled(1, 0) * x + sampled(1, 1) * y + sampled(1, 2);
            if (!clamped && (sx < 1 || sy < 1 || sx > kWidth - 3 || sy > kHeight - 3)) continue;
            const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
            int32_t worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int32_t(ours[at + c]) - pixman[at + c]));
            ++result.compared;
            result.withinOne += worst <= 1;
            result.withinThree += worst <= 3;
            result.largest = std::max(result.largest, worst);
        }
    return result;
}

// A small rotation about the frame's centre and a shift of a few pixels, as a correction is.
zkl_transform Correction() {
    const double angle = 0.015, cx = kWidth / 2.0, cy = kHeight / 2.0;
    zkl_transform rotation;
    rotation.set_identity();
    rotation(0, 0) = rotation(1, 1) = std::cos(angle);
    rotation(0, 1) = std::sin(angle);
    rotation(1, 0) = -std::sin(angle);
    return Translation(3.3, -2.7) * Translation(cx, cy) * rotation * Translation(-cx, -cy);
}

// Every channel changes by at most 2 from one pixel to the next.
std::vector<uint8_t> SmoothFrame() {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = frame.data() + (size_t(y) * kWidth + size_t(x)) * 4;
            p[0] = uint8_t(200 + 40 * std::sin(x / 60.0));
            p[1] = uint8_t(128 + 90 * std::sin(x / 50.0 + y / 70.0));
            p[2] = uint8_t(128 + 90 * std::cos(y / 45.0));
            p[3] = uint8_t(128 + 100 * std::sin((x + y) / 80.0));
        }
    return frame;
}

TEST(ZklWarpAgainstPixman, ASmoothFrameMatchesWithinOne) {
    std::vector<uint8_t> frame = SmoothFrame();
    const Comparison result = WarpBoth(frame, Correction());
    EXPECT_GT(result.compared, kWidth * kHeight * 9 / 10);
    EXPECT_EQ(result.withinOne, result.compared) << "largest difference " << result.largest;
}

TEST(ZklWarpAgainstPixman, TheClampedWarpMatchesThePaddedCompositeAtEveryPixel) {
    // The correction moves the picture's corners past the frame: there both repeat the edge.
    std::vector<uint8_t> frame = SmoothFrame();
    const Comparison clamped = WarpBoth(frame, Correction(), true);
    EXPECT_EQ(clamped.compared, kWidth * kHeight);
    EXPECT_EQ(clamped.withinOne, clamped.compared) << "largest difference " << clamped.largest;
    // And through the identity every pixel is the frame's own.
    zkl_transform identity;
    identity.set_identity();
    const Comparison copied = WarpBoth(frame, identity, true);
    EXPECT_EQ(copied.largest, 0);
}

TEST(ZklWarpAgainstPixman, NoiseMatchesWithinThreeAlmostEverywhere) {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    std::mt19937 random(21);
    for (uint8_t& byte : frame) byte = uint8_t(random());
    const Comparison result = WarpBoth(frame, Correction());
    EXPECT_GT(result.compared, kWidth * kHeight * 9 / 10);
    EXPECT_GE(double(result.withinThree) / result.compared, 0.995);
}

} // namespace
