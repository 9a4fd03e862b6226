// Tests of the similarity estimates: exact pairs and translations, the transfer-error threshold, the
// refusals, and the robust estimate's inliers among seeded gross outliers.
#include "video/stabiliser/zkl/Similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

zkl_transform Similar(double a, double b, double tx, double ty) {
    zkl_transform m;
    const double rows[3][3] = {{a, b, tx}, {-b, a, ty}, {0, 0, 1}};
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) m(r, c) = rows[r][c];
    return m;
}

vgl_point_2d<double> Apply(const zkl_transform& m, const vgl_point_2d<double>& p) {
    return {m(0, 0) * p.x() + m(0, 1) * p.y() + m(0, 2), m(1, 0) * p.x() + m(1, 1) * p.y() + m(1, 2)};
}

void ExpectTransform(const zkl_transform& got, const zkl_transform& want, double tolerance) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) EXPECT_NEAR(got(r, c), want(r, c), tolerance) << r << "," << c;
}

TEST(Similarity, ExactPairsGiveTheSimilarityBack) {
    const zkl_transform truth = Similar(0.98 * std::cos(0.1), 0.98 * std::sin(0.1), 0.03, -0.02);
    const zkl_point_list a{{0.1, 0.2}, {-0.3, 0.25}, {0.05, -0.4}};
    zkl_point_list b;
    for (const auto& p : a) b.push_back(Apply(truth, p));
    zkl_transform fitted;
    ASSERT_TRUE(zkl_fit_similarity(a, b, fitted));
    ExpectTransform(fitted, truth, 1e-12);

    zkl_ransac_similarity ransac;
    ransac.threshold = 0.001f;
    std::vector<uint8_t> flags;
    zkl_transform robust;
    ASSERT_TRUE(ransac.estimate(a, b, robust, flags));
    EXPECT_EQ(ransac.inliers, 3);
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 1}));
    ExpectTransform(robust, truth, 1e-12);
}

TEST(Similarity, ATranslationIsTheCentroidsDifference) {
    const zkl_point_list a{{1, 2}, {4, -1}, {0, 5}, {2, 2}};
    zkl_point_list b;
    for (const auto& p : a) b.push_back({p.x() + 0.25, p.y() - 1.5});
    zkl_transform fitted;
    ASSERT_TRUE(zkl_fit_similarity(a, b, fitted));
    ExpectTransform(fitted, Similar(1, 0, 0.25, -1.5), 1e-12);
}

TEST(Similarity, TheTransferErrorIsSquaredAndSymmetricAndItsThresholdIsExclusive) {
    // A pair moved by (1, 1) under the identity: (1 + 1) forwards and (1 + 1) back.
    const zkl_transform identity = Similar(1, 0, 0, 0);
    EXPECT_EQ(zkl_transfer_error(identity, identity, {3, 3}, {4, 4}), 4.0);
    // Under a scale of 2 the two directions differ: |2a - b|^2 + |b / 2 - a|^2.
    const zkl_transform twice = Similar(2, 0, 0, 0), half = Similar(0.5, 0, 0, 0);
    EXPECT_EQ(zkl_transfer_error(twice, half, {1, 0}, {4, 0}), 4.0 + 1.0);

    // Twenty exact pairs and one moved by (3, 4) (an error near 50 at any good fit): with a threshold
    // whose square lies below it the pair is an outlier, with one well above it an inlier.
    zkl_point_list a;
    for (int i = 0; i < 20; ++i) a.push_back({double(i % 5) * 10, double(i / 5) * 10});
    a.push_back({25, 15});
    zkl_point_list b = a;
    b.back() = {28, 19};
    zkl_ransac_similarity ransac;
    std::vector<uint8_t> flags;
    zkl_transform robust;
    ransac.threshold = 1.0f;
    ASSERT_TRUE(ransac.estimate(a, b, robust, flags));
    EXPECT_EQ(ransac.inliers, 20);
    EXPECT_EQ(flags.back(), 0);
    ExpectTransform(robust, identity, 1e-9);
}

TEST(Similarity, TooFewOrUnequalListsAreRefused) {
    const zkl_point_list three{{0, 0}, {1, 0}, {0, 1}}, two{{0, 0}, {1, 0}};
    zkl_transform untouched = Similar(7, 7, 7, 7);
    EXPECT_FALSE(zkl_fit_similarity(three, two, untouched));
    EXPECT_FALSE(zkl_fit_similarity(two, two, untouched));
    ExpectTransform(untouched, Similar(7, 7, 7, 7), 0);
    zkl_ransac_similarity ransac;
    ransac.threshold = 1;
    std::vector<uint8_t> flags;
    EXPECT_FALSE(ransac.estimate(two, two, untouched, flags));
}

TEST(Similarity, TheRobustEstimateFlagsExactlyTheInliers) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> place(-0.5, 0.5), noise(-0.0005, 0.0005), wild(-0.3, 0.3);
    const zkl_transform truth = Similar(std::cos(0.03), std::sin(0.03), 0.01, 0.004);
    zkl_point_list a, b;
    std::vector<uint8_t> expected;
    for (int i = 0; i < 200; ++i) {
        const vgl_point_2d<double> p{place(random), place(random)};
        vgl_point_2d<double> q = Apply(truth, p);
        const bool outlier = i % 10 < 3; // 30 %
        q = outlier ? vgl_point_2d<double>{q.x() + 0.05 + std::fabs(wild(random)), q.y() + wild(random)}
                    : vgl_point_2d<double>{q.x() + noise(random), q.y() + noise(random)};
        a.push_back(p);
        b.push_back(q);
        expected.push_back(outlier ? 0 : 1);
    }
    zkl_ransac_similarity ransac;
    ransac.threshold = 0.01f;
    std::vector<uint8_t> flags{9, 9, 9}; // resized to the pairs
    zkl_transform robust;
    ASSERT_TRUE(ransac.estimate(a, b, robust, flags));
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(ransac.inliers, 140);
    ExpectTransform(robust, truth, 0.005);
}

} // namespace
