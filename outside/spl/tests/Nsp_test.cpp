// The kit stand-in: counted table preparation per order, refused orders and flags, the transform of
// a single impulse, and the copy from the last element down.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "outside/spl/Nsp.h"

namespace {

TEST(NspFft, PreparationsAreCountedPerOrder) {
    ASSERT_EQ(spl::nspPreparedCount(5), 0);
    float re[32] = {}, im[32] = {};
    EXPECT_EQ(spl::nspcrFft(re, im, 5, spl::NSP_Forw), spl::NSP_StsNotReady);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspPreparedCount(5), 2);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsOk);
    // Still prepared once: the transform runs. An impulse at 1 gives e^(-2 pi i k / 32).
    re[1] = 1.0f;
    EXPECT_EQ(spl::nspcrFft(re, im, 5, spl::NSP_Forw), spl::NSP_StsOk);
    EXPECT_FLOAT_EQ(re[0], 1.0f);
    EXPECT_NEAR(re[8], 0.0f, 1e-6);
    EXPECT_NEAR(im[8], -1.0f, 1e-6) << "forward sign";
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspPreparedCount(5), 0);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 5, spl::NSP_Free), spl::NSP_StsNotReady);
}

TEST(NspFft, RefusesWhatItDoesNotPrepare) {
    float re[2] = {}, im[2] = {};
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, -1, spl::NSP_Init), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, spl::kMaxOrder + 1, spl::NSP_Init), spl::NSP_StsBadArg);
    ASSERT_EQ(spl::nspcrFft(nullptr, nullptr, 1, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspcrFft(nullptr, im, 1, spl::NSP_Forw), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(re, im, 1, 2), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 1, spl::NSP_Free), spl::NSP_StsOk);
}

// A plan keeps scratch while it runs: users on four threads, each with its own preparation, transform
// at once and every result is right.
TEST(NspFft, UsersOnSeveralThreadsTransformAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            ASSERT_EQ(spl::nspcrFft(nullptr, nullptr, 8, spl::NSP_Init), spl::NSP_StsOk);
            for (int round = 0; round < 500; ++round) {
                std::vector<float> re(256, 1.0f), im(256, 0.0f);
                if (spl::nspcrFft(re.data(), im.data(), 8, spl::NSP_Forw) != spl::NSP_StsOk ||
                    re[0] != 256.0f || re[1] > 1e-4f || re[1] < -1e-4f)
                    ++wrong[static_cast<size_t>(t)];
            }
            EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 8, spl::NSP_Free), spl::NSP_StsOk);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(spl::nspPreparedCount(8), 0);
}

TEST(NspFft, AnOrderHoldsAtMost64Preparations) {
    for (int i = 0; i < 64; ++i) ASSERT_EQ(spl::nspcrFft(nullptr, nullptr, 3, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspcrFft(nullptr, nullptr, 3, spl::NSP_Init), spl::NSP_StsNoMem);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(spl::nspcrFft(nullptr, nullptr, 3, spl::NSP_Free), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspPreparedCount(3), 0);
}

TEST(NspCopy, RunsFromTheLastElementDown) {
    std::vector<float> v = {1, 2, 3, 4};
    spl::nspsbCopy(v.data(), v.data() + 1, 3);
    EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3}));
    spl::nspsbCopy(v.data(), v.data() + 1, 0);
    spl::nspsbCopy(nullptr, v.data(), 3);
    EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3}));
}

} // namespace
