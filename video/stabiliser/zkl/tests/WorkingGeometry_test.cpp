// Tests of the working geometry (levels and scales for the frame sizes and field modes, the frame
// centre at the normalised origin through both matrix pairs) and of the diagnostic scopes.
#include "video/stabiliser/zkl/WorkingGeometry.h"

#include <gtest/gtest.h>

#include <csignal>

#include <ostream>

#include "video/stabiliser/zkl/FeatureServices.h"

namespace zkl_working_geometry_test {

// (x, y, 1) through the matrix, divided by the third coordinate.
std::pair<double, double> Map(const zkl_transform& m, double x, double y) {
    const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
    return {(m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w, (m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w};
}

TEST(ZklWorkingGeometry, LevelsAndScales) {
    struct Row {
        int32_t width, height;
        bool fields;
        int32_t level_x, level_y;
        float scale_x, scale_y;
    };
    const Row rows[] = {
        {720, 576, false, 1, 1, 0.5f, 0.5f},     {720, 576, true, 1, 0, 0.5f, 1.0f},
        {512, 384, false, 0, 0, 1.0f, 1.0f},     {513, 384, false, 1, 1, 0.5f, 0.5f},
        {1920, 1080, false, 2, 2, 0.25f, 0.25f}, {1920, 1080, true, 2, 1, 0.25f, 0.5f},
    };
    for (const Row& row : rows) {
        const zkl_working_geometry g(row.width, row.height, 1.0f, row.fields);
        EXPECT_EQ(g.level_x, row.level_x) << row.width << (row.fields ? " fields" : "");
        EXPECT_EQ(g.level_y, row.level_y) << row.width << (row.fields ? " fields" : "");
        EXPECT_EQ(g.scale_x, row.scale_x) << row.width;
        EXPECT_EQ(g.scale_y, row.scale_y) << row.width;
        EXPECT_EQ(g.height_ratio, float(row.height) / float(row.width));
    }
    EXPECT_EQ(1920 * zkl_working_geometry(1920, 1080, 1.0f, false).scale_x, 480);
    const zkl_working_geometry pal(720, 576, 1.0926f, false);
    EXPECT_EQ(720 * pal.scale_x, 360);
    EXPECT_EQ(576 * pal.scale_y, 288);
    EXPECT_EQ(pal.aspect, 1.0926f);
}

TEST(ZklWorkingGeometry, TheFrameCentreIsTheOrigin) {
    for (const bool fields : {false, true}) {
        const float aspect = 1.0926f;
        const zkl_working_geometry g(720, 576, aspect, fields);
        const double ws = 720 * g.scale_x, hs = 576 * g.scale_y;
        const auto [fx, fy] = Map(g.frame_to_normalised, 360, 288);
        EXPECT_NEAR(fx, 0, 1e-15);
        EXPECT_NEAR(fy, 0, 1e-15);
        const auto [wx, wy] = Map(g.working_to_normalised, ws / 2, hs / 2);
        EXPECT_NEAR(wx, 0, 1e-15);
        EXPECT_NEAR(wy, 0, 1e-15);
        // The inverses take the origin back to the centres, and one normalised unit is the width.
        const auto [cx, cy] = Map(g.normalised_to_frame, 0, 0);
        EXPECT_NEAR(cx, 360, 1e-9);
        EXPECT_NEAR(cy, 288, 1e-9);
        const auto [vx, vy] = Map(g.normalised_to_working, 0, 0);
        EXPECT_NEAR(vx, ws / 2, 1e-9);
        EXPECT_NEAR(vy, hs / 2, 1e-9);
        const auto [ex, ey] = Map(g.normalised_to_frame, aspect, 1);
        EXPECT_NEAR(ex, 360 + 720, 1e-9);
        EXPECT_NEAR(ey, 288 + 720, 1e-9);
        // Pixel (x, y) maps to (aspect (x / W - 1/2), (y - H/2) / W).
        const auto [px, py] = Map(g.frame_to_normalised, 100, 50);
        EXPECT_NEAR(px, aspect * (100.0 / 720 - 0.5), 1e-12);
        EXPECT_NEAR(py, (50 - 288.0) / 720, 1e-12);
    }
    const zkl_working_geometry none;
    EXPECT_EQ(none.level_x, 1);
    EXPECT_EQ(none.level_y, 1);
    zkl_transform identity;
    identity.set_identity();
    EXPECT_EQ(none.working_to_normalised, identity);
    EXPECT_EQ(none.normalised_to_frame, identity);
}

TEST(ZklFeatureServices, ScopesIndentAndDiagnosticsGoNowhere) {
    const std::size_t before = zkl_trace_indentation().size();
    {
        const zkl_trace_scope outer;
        EXPECT_EQ(zkl_trace_indentation().size(), before + 2);
        const zkl_trace_scope inner;
        EXPECT_EQ(zkl_trace_indentation().size(), before + 4);
    }
    EXPECT_EQ(zkl_trace_indentation().size(), before);
    zkl_diagnostics() << "discarded";
    EXPECT_TRUE(zkl_diagnostics().fail());
}

TEST(ZklFeatureServices, AFailedAssertionEndsTheProcessSilently) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the program runs threads of its own
    // Its report goes to the discarding stream, so nothing reaches standard error.
    EXPECT_EXIT(zkl_assert_failed("file.cpp", 12, "broken"), testing::KilledBySignal(SIGABRT), "^$");
}

} // namespace zkl_working_geometry_test
