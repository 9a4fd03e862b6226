// Tests of the RANSAC controller and its generators: the default generator's spread samples and the
// switch to seeded random ones, every combination of the colex generator, the offer rule, the required
// iterations and the stop rule.
#include "video/stabiliser/zmv/Ranlib.h"
#include "video/stabiliser/zmv/RansacIter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Sample = std::vector<int>;

std::vector<Sample> Draw(zmv_ransac_iter_sample_generator& generator, int k, int n, int count) {
    generator.init(k, n);
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample sample(static_cast<size_t>(k), 0);
        generator.next(sample.data());
        samples.push_back(sample);
    }
    return samples;
}

TEST(RansacSamples, TheDefaultGeneratorSpreadsThenDrawsSeededSamples) {
    zmv_ransac_iter_sample_generator_default generator;
    const std::vector<Sample> samples = Draw(generator, 3, 10, 23);
    const std::vector<Sample> spread{{0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {3, 7, 1},
                                     {4, 8, 2}, {5, 9, 3}, {6, 1, 6}};
    for (size_t i = 0; i < spread.size(); ++i) EXPECT_EQ(samples[i], spread[i]) << i;
    EXPECT_EQ(samples[20], (Sample{0, 9, 8})); // count 20: step 9
    // Count 21: the step would be 10 = n, so from here the samples are the library's draws seeded
    // by their number, distinct values in draw order.
    for (int c : {21, 22}) {
        ranlib::setsd(c + 1, int32_t(int64_t(c + 1) * 16807 % 2147483647));
        Sample expected;
        while (expected.size() < 3) {
            const int v = ranlib::ignuin(0, 9);
            if (std::find(expected.begin(), expected.end(), v) == expected.end()) expected.push_back(v);
        }
        EXPECT_EQ(samples[size_t(c)], expected) << c;
    }
    // The same (k, n, count) gives the same samples in another run.
    zmv_ransac_iter_sample_generator_default again;
    EXPECT_EQ(Draw(again, 3, 10, 23), samples);
    EXPECT_FALSE(generator.exhausted());
}

TEST(RansacSamples, TheColexGeneratorMakesEveryCombinationOnce) {
    zmv_ransac_iter_sample_generator_colex generator;
    const std::vector<Sample> samples = Draw(generator, 3, 5, 10);
    EXPECT_EQ(samples[0], (Sample{0, 1, 2}));
    EXPECT_EQ(samples[1], (Sample{0, 1, 3}));
    EXPECT_EQ(samples[2], (Sample{0, 2, 3}));
    EXPECT_EQ(samples[3], (Sample{1, 2, 3}));
    EXPECT_EQ(samples[4], (Sample{0, 1, 4}));
    EXPECT_EQ(samples[9], (Sample{2, 3, 4}));
    EXPECT_EQ(std::set<Sample>(samples.begin(), samples.end()).size(), 10u);
    EXPECT_TRUE(generator.exhausted());
}

TEST(RansacControl, RequiredIterationsFollowTheInlierRatio) {
    EXPECT_EQ(zmv_ransac_iter::required(0.9, 0.9999, 3, 1000), 7);
    EXPECT_EQ(zmv_ransac_iter::required(0.5, 0.9999, 3, 1000), 68);
    EXPECT_EQ(zmv_ransac_iter::required(0.2, 0.9999, 3, 1000), 1000);
    EXPECT_EQ(zmv_ransac_iter::required(0.2, 0.9999, 3, 0), 1146);
    EXPECT_EQ(zmv_ransac_iter::required(1.0, 0.9999, 3, 1000), 1);
    EXPECT_EQ(zmv_ransac_iter::required(0.0, 0.9999, 3, 0), 10000); // no ratio: the most, never a NaN
}

TEST(RansacControl, OffersAndTheStopRule) {
    zmv_ransac_iter iterator(3, 10, 0);
    EXPECT_EQ(iterator.sample(), (Sample{0, 3, 6})); // drawn at construction, not counted
    EXPECT_EQ(iterator.samples_drawn(), 0);
    EXPECT_EQ(iterator.required_iterations(), 1000);
    EXPECT_FALSE(iterator.offer(-100.0, 2)); // fewer inliers than the sample: however low its score
    EXPECT_TRUE(iterator.offer(5.0, 9));
    EXPECT_EQ(iterator.required_iterations(), 7);
    EXPECT_TRUE(iterator.offer(5.0, 9)); // equal to the best is accepted
    EXPECT_FALSE(iterator.offer(6.0, 10));
    EXPECT_EQ(iterator.hypotheses_offered(), 4);
    // Counted inlier flags when no count is given.
    iterator.inlier_flags() = std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(iterator.offer(1.0));
    EXPECT_EQ(iterator.best_inlier_count(), 4);

    // Every pair an inlier on the first sample: one more sample is drawn and scored, then it stops.
    zmv_ransac_iter all(3, 10, 0);
    int scored = 0;
    while (!all.done()) {
        ++scored;
        all.offer(0.0, 10);
        all.next();
    }
    EXPECT_EQ(scored, 2);
    EXPECT_EQ(all.samples_drawn(), 2);

    // The colex controller is exhaustive: it stops only when the combinations are used up.
    zmv_ransac_iter exhaustive(3, 5, 1);
    int rounds = 0;
    while (!exhaustive.done()) {
        exhaustive.offer(0.0, 5);
        exhaustive.next();
        ++rounds;
    }
    EXPECT_EQ(rounds, 9); // the tenth combination is drawn as the generator runs out
}

} // namespace
