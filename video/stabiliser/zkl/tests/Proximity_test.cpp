// Tests of the proximity search: the strict radius (also along x alone), equal x, indices in the
// caller's order, an empty set, and seeded random points against a brute-force search.
#include "video/stabiliser/zkl/Proximity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zkl_proximity_test {

using Points = std::vector<vgl_point_2d<float>>;

std::vector<int32_t> Query(const zkl_proximity& search, float x, float y) {
    std::vector<int32_t> indices = {99};
    search.query({x, y}, indices);
    return indices;
}

TEST(ZklProximity, TheRadiusItselfIsNotNear) {
    const Points points = {{5.0f, 0.0f}, {0.0f, 0.5f},  {1.5f, 0.0f}, {-0.5f, 0.0f},
                           {0.3f, 0.4f}, {0.2f, -0.1f}, {0.2f, 0.3f}};
    const zkl_proximity_euclidean search(points, 0.5f);
    // (0, 0.5) and (-0.5, 0) lie exactly at the radius, the second on the strip's edge along x alone;
    // (0.3, 0.4) is at 0.5 too (in single precision its squared distance is not below 0.25).
    std::vector<int32_t> found = Query(search, 0, 0);
    // Equal x: both points at x = 0.2 are found; in increasing x of the stored points.
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(Query(search, 1.2f, 0), (std::vector<int32_t>{2})); // index in the caller's order
    EXPECT_EQ(Query(search, 4.6f, 0.1f), (std::vector<int32_t>{0}));
    // (-0.5, 0) lies exactly the radius to the right of (-1, 0): on the strip's other edge, not near.
    EXPECT_TRUE(Query(search, -1.0f, 0).empty());
    const zkl_proximity_euclidean none(Points{}, 1.0f);
    EXPECT_TRUE(Query(none, 0, 0).empty());
}

TEST(ZklProximity, SeededPointsAgainstBruteForce) {
    std::mt19937 random(165);
    std::uniform_real_distribution<float> coordinate(-0.7f, 0.7f);
    for (const float radius : {0.01f, 0.08f, 0.3f}) {
        Points points(700);
        for (auto& p : points) p.set(coordinate(random), coordinate(random));
        // Some repeated x values and points at exact distances along x.
        for (std::size_t i = 0; i < 20; ++i) points[i + 20].set(points[i].x(), coordinate(random));
        const zkl_proximity_euclidean search(points, radius);
        const float r2 = radius * radius;
        std::vector<int32_t> found;
        for (int q = 0; q < 200; ++q) {
            const vgl_point_2d<float> at = q < 20
                                               ? vgl_point_2d<float>(points[q].x() - radius, points[q].y())
                                               : vgl_point_2d<float>(coordinate(random), coordinate(random));
            search.query(at, found);
            std::vector<int32_t> expected;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const double dx = double(points[i].x()) - at.x(), dy = double(points[i].y()) - at.y();
                if (dx * dx + dy * dy < double(r2)) expected.push_back(int32_t(i));
            }
            for (std::size_t k = 1; k < found.size(); ++k)
                EXPECT_LE(points[std::size_t(found[k - 1])].x(), points[std::size_t(found[k])].x());
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << "radius " << radius << " query " << q;
        }
    }
}

} // namespace zkl_proximity_test
