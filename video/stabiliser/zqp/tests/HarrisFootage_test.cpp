// What the stabiliser sees of the corner detector: two grey windows that ffmpeg cuts from one
// testsrc2 still, 3 columns and 2 rows apart, give the same corners moved by that shift, and a copy of
// the second window that ImageMagick moves by (0.5, 0.25) pixels (bilinear) moves its corners by as
// much on average.
#include "video/stabiliser/zqp/HarrisDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "video/stabiliser/zqp/tests/HarrisTesting.h"

namespace {

using Points = std::vector<vgl_point_2d<float>>;

// The 360 x 288 window of the 720 x 576 still whose top-left is (left, top).
zqp_byte_buffer Window(const outsidetool::ScratchFolder& folder, int left, int top) {
    const std::string path =
        folder.Path("window-" + std::to_string(left) + "-" + std::to_string(top) + ".pgm");
    int status = 0;
    outsidetool::FfmpegStill(path, "testsrc2=size=720x576:rate=25",
                             "format=gray,crop=360:288:" + std::to_string(left) + ":" + std::to_string(top),
                             "gray", "", &status);
    EXPECT_EQ(status, 0) << path;
    return zqp_test::ReadPgm(path);
}

Points Corners(const zqp_byte_buffer& image) {
    zqp_harris_detector detector(zqp_test::StabiliserParams(500));
    detector.detect(image);
    Points corners;
    detector.get_corners(corners);
    return corners;
}

// The corner of `points` nearest to (x, y), and its squared distance.
std::pair<const vgl_point_2d<float>*, double> Nearest(const Points& points, double x, double y) {
    const vgl_point_2d<float>* best = nullptr;
    double best_distance = INFINITY;
    for (const auto& p : points) {
        const double d = (p.x() - x) * (p.x() - x) + (p.y() - y) * (p.y() - y);
        if (d < best_distance) {
            best_distance = d;
            best = &p;
        }
    }
    return {best, best_distance};
}

class ZqpHarrisFootage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "imagemagick is required (scripts/packages.txt)";
        ASSERT_TRUE(folder_.IsMade());
        first_ = Window(folder_, 100, 100);
        second_ = Window(folder_, 103, 102);
        ASSERT_EQ(first_.width(), 360);
        ASSERT_EQ(second_.height(), 288);
    }
    outsidetool::ScratchFolder folder_{"zqp_footage_"};
    zqp_byte_buffer first_, second_;
};

TEST_F(ZqpHarrisFootage, CornersOfShiftedWindowsReappearAtTheShift) {
    const Points a = Corners(first_), b = Corners(second_);
    ASSERT_GT(a.size(), 50u);
    // A corner at (x, y) of the first window lies at (x - 3, y - 2) in the second; those that fall near
    // the second window's border cannot be found there. The tiles do not move with the picture, so a
    // few corners are chosen in one window only.
    int comparable = 0, found = 0;
    for (const auto& p : a) {
        const double x = p.x() - 3, y = p.y() - 2;
        if (x < 9 || y < 9 || x > 360 - 10 || y > 288 - 10) continue;
        ++comparable;
        if (Nearest(b, x, y).second <= 0.1 * 0.1) ++found;
    }
    ASSERT_GT(comparable, 40);
    RecordProperty("comparable", comparable);
    RecordProperty("found", found);
    EXPECT_GE(found, 0.9 * comparable) << found << " of " << comparable;
}

TEST_F(ZqpHarrisFootage, SubPixelShiftMovesTheCornersByAsMuch) {
    const std::string moved = folder_.Path("moved.pgm");
    ASSERT_TRUE(zqp_test::WritePgm(folder_.Path("second.pgm"), second_));
    int status = 0;
    outsidetool::Run(
        "convert '" + folder_.Path("second.pgm") +
            "' -filter point -interpolate bilinear -virtual-pixel edge -distort SRT '0,0 1 0 0.5,0.25' '" +
            moved + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const zqp_byte_buffer third = zqp_test::ReadPgm(moved);
    ASSERT_EQ(third.width(), 360);
    const Points b = Corners(second_), c = Corners(third);
    double sum_x = 0, sum_y = 0, sum_xx = 0, sum_yy = 0;
    int pairs = 0;
    for (const auto& p : b) {
        const auto [q, distance] = Nearest(c, p.x() + 0.5, p.y() + 0.25);
        if (q == nullptr || distance > 1.0) continue;
        const double dx = q->x() - p.x(), dy = q->y() - p.y();
        sum_x += dx;
        sum_y += dy;
        sum_xx += dx * dx;
        sum_yy += dy * dy;
        ++pairs;
    }
    ASSERT_GT(pairs, 40);
    const double mean_x = sum_x / pairs, mean_y = sum_y / pairs;
    const double spread_x = std::sqrt(std::max(sum_xx / pairs - mean_x * mean_x, 0.0));
    const double spread_y = std::sqrt(std::max(sum_yy / pairs - mean_y * mean_y, 0.0));
    RecordProperty("pairs", pairs);
    RecordProperty("mean_dx", std::to_string(mean_x));
    RecordProperty("mean_dy", std::to_string(mean_y));
    RecordProperty("spread_dx", std::to_string(spread_x));
    RecordProperty("spread_dy", std::to_string(spread_y));
    EXPECT_NEAR(mean_x, 0.5, 0.1) << "spread " << spread_x;
    EXPECT_NEAR(mean_y, 0.25, 0.1) << "spread " << spread_y;
}

} // namespace
