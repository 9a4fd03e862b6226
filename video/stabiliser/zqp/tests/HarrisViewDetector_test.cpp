// Tests of the view form of the corner detector: it finds the corners the buffer detector finds, keeps
// the border, bucketing and count rules, lists the strongest first without tiles, and gives no corners
// for images too small or unreadable.
#include "video/stabiliser/zqp/HarrisViewDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "video/stabiliser/zqp/tests/HarrisTesting.h"

namespace {

using zqp_test::Noise;
using zqp_test::StabiliserParams;

// Dark rectangles on white, with corners where both detectors must agree.
zqp_byte_buffer Blocks() {
    zqp_byte_buffer image(160, 120);
    image.fill(220);
    // The blocks are 30 x 25 pixels and take two values by column, 40 + 25 / 5 = 45 and 40 + 90 /
    // 5 = 58, so their contrast against 220 differs. The closest edge is 20 pixels from the image
    // border, clear of the 6 that detection leaves out.
    for (const int top : {20, 70})
        for (const int left : {25, 90})
            for (int r = top; r < top + 25; ++r)
                for (int c = left; c < left + 30; ++c) image[r][c] = uint8_t(40 + left / 5);
    return image;
}

TEST(ZqpHarrisViewDetector, FindsTheCornersTheBufferDetectorFinds) {
    const zqp_byte_buffer image = Blocks();
    zqp_harris_detector buffers(StabiliserParams(500));
    buffers.detect(image);
    std::vector<vgl_point_2d<float>> expected;
    buffers.get_corners(expected);
    zqp_harris_view_detector views(StabiliserParams(500));
    views.detect(image);
    std::vector<vgl_point_2d<float>> found;
    views.get_points(found);
    // Four blocks with four corners each make 16; the floor also keeps the loop below from passing
    // on an empty list.
    ASSERT_GE(found.size(), 16u);
    EXPECT_EQ(views.rectangle(), zqp_rectangle(6, 6, 154, 114));
    for (const auto& p : found) {
        double nearest = INFINITY;
        // The match runs one way: a found point needs a buffer corner within 0.05 pixels, but a
        // buffer corner without a partner goes unnoticed. With no buffer corners the distance
        // stays infinite and the check fails.
        for (const auto& q : expected)
            nearest = std::min(nearest, double(std::hypot(p.x() - q.x(), p.y() - q.y())));
        EXPECT_LT(nearest, 0.05) << p.x() << " " << p.y();
        // The rectangle covers columns 6 to 153; corners must lie one further in, 7 to 152.
        EXPECT_GE(p.x(), 7.0f);
        EXPECT_LE(p.x(), 160 - 8.0f);
    }
    EXPECT_NEAR(views.max_response(), buffers.max_response(), 1e-3 * buffers.max_response());
}

TEST(ZqpHarrisViewDetector, WithoutTilesTheStrongestComeFirst) {
    zqp_harris_params params = StabiliserParams(12);
    params.spread = false;
    zqp_harris_view_detector detector(params);
    detector.detect(Noise(120, 90, 4));
    ASSERT_LE(detector.corners().size(), 12u);
    // Without this floor the order loop could pass on nothing, and normalised[0] below could read
    // past the end.
    ASSERT_GE(detector.corners().size(), 8u);
    for (std::size_t k = 1; k < detector.corners().size(); ++k)
        EXPECT_GE(detector.corners()[k - 1].strength, detector.corners()[k].strength);
    std::vector<float> normalised;
    detector.get_strengths(normalised, true);
    EXPECT_LE(normalised[0], 1.0f);
    EXPECT_GT(normalised[0], 0.5f);
}

TEST(ZqpHarrisViewDetector, TilesBoundEachBucket) {
    // 80 wanted over the 148 x 108 rectangle's 3 x 2 tiles of 64: 13 per bucket and sweep.
    zqp_harris_view_detector detector(StabiliserParams(80));
    detector.detect(Noise(160, 120, 8));
    const std::size_t count = detector.corners().size();
    // More than one quota of 13 must come out; the upper bound is two sweeps over 6 tiles, 156
    // corners.
    EXPECT_GT(count, 13u);
    EXPECT_LE(count, 2u * 6 * 13);
    std::vector<float> xs, ys;
    detector.get_corners(xs, ys);
    std::vector<int32_t> ix, iy;
    detector.get_integer_corners(ix, iy);
    ASSERT_EQ(ix.size(), count);
    // Integer corners are hundredths of a pixel, truncated: 12.345 gives 1234.
    EXPECT_EQ(ix[0], int32_t(xs[0] * 100));
    EXPECT_EQ(iy.back(), int32_t(ys.back() * 100));
    // Three points are already there, which tells appending (count + 3) from the replacing
    // get_points below (count).
    std::vector<vgl_point_2d<float>> points(3);
    detector.append_points(points);
    EXPECT_EQ(points.size(), count + 3);
    detector.get_points(points);
    EXPECT_EQ(points.size(), count);
}

TEST(ZqpHarrisViewDetector, SmallOrUnreadableImagesAndBadTilesGiveNoCorners) {
    // A border of 6 on both sides uses up 12 pixels, so 13 leaves a single column or row, still
    // too little for a corner. The other side is 40 longer, so the short side alone decides.
    for (const int size : {0, 1, 6, 7, 12, 13}) {
        zqp_harris_view_detector detector(StabiliserParams(500));
        detector.detect(Noise(size, size + 40, 1));
        EXPECT_TRUE(detector.corners().empty()) << size;
        detector.detect(Noise(size + 40, size, 1));
        EXPECT_TRUE(detector.corners().empty()) << size;
    }
    zqp_harris_view_detector detector(StabiliserParams(500));
    // At 64 x 64 this image is large enough, so its three components are the reason for the empty
    // result.
    detector.detect(zqp_test::UnreadableImage());
    EXPECT_TRUE(detector.corners().empty());
    zqp_harris_params params = StabiliserParams(500);
    // Spreading stays on in these parameters, so the tile size is used; zero must give no corners
    // instead of a division by it.
    params.tile_size = 0;
    zqp_harris_view_detector untiled(params);
    untiled.detect(Noise(100, 100, 1));
    EXPECT_TRUE(untiled.corners().empty());
}

} // namespace
