// The kit stand-in: counted table preparation per order, refused orders and flags, the transform of
// a single impulse, and the copy from the last element down.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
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

// The packed layout against a direct DFT in double precision, and the inverse back to the signal.
TEST(NspRealFft, PackedLayoutAgainstADirectTransform) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int order : {1, 3, 6}) {
        const int n = 1 << order;
        ASSERT_EQ(spl::nspsRealFftl(nullptr, order, spl::NSP_Init), spl::NSP_StsOk);
        ASSERT_EQ(spl::nspsCcsFftl(nullptr, order, spl::NSP_Init), spl::NSP_StsOk);
        std::vector<float> x(static_cast<size_t>(n));
        for (float& v : x) v = value(random);
        std::vector<float> packed = x;
        ASSERT_EQ(spl::nspsRealFftl(packed.data(), order, spl::NSP_Forw), spl::NSP_StsOk);
        for (int k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;
            for (int j = 0; j < n; ++j) {
                re += x[j] * std::cos(2 * std::numbers::pi * k * j / n);
                im -= x[j] * std::sin(2 * std::numbers::pi * k * j / n);
            }
            if (k == 0) {
                EXPECT_NEAR(packed[0], re, 1e-4) << n;
            } else if (k == n / 2) {
                EXPECT_NEAR(packed[n - 1], re, 1e-4) << n;
            } else {
                EXPECT_NEAR(packed[2 * k - 1], re, 1e-4) << n << " " << k;
                EXPECT_NEAR(packed[2 * k], im, 1e-4) << n << " " << k;
            }
        }
        ASSERT_EQ(spl::nspsCcsFftl(packed.data(), order, spl::NSP_Inv), spl::NSP_StsOk);
        for (int j = 0; j < n; ++j) EXPECT_NEAR(packed[j], x[j], 1e-5) << n << " " << j;
        EXPECT_EQ(spl::nspRealPreparedCount(order), 2);
        EXPECT_EQ(spl::nspsRealFftl(nullptr, order, spl::NSP_Free), spl::NSP_StsOk);
        EXPECT_EQ(spl::nspsCcsFftl(nullptr, order, spl::NSP_Free), spl::NSP_StsOk);
        EXPECT_EQ(spl::nspRealPreparedCount(order), 0);
    }
}

TEST(NspRealFft, EachDirectionIsPreparedAndCalledOnItsOwn) {
    std::vector<float> data(16, 1.0f);
    EXPECT_EQ(spl::nspsRealFftl(data.data(), 4, spl::NSP_Forw), spl::NSP_StsNotReady);
    ASSERT_EQ(spl::nspsRealFftl(nullptr, 4, spl::NSP_Init), spl::NSP_StsOk);
    EXPECT_EQ(spl::nspsCcsFftl(data.data(), 4, spl::NSP_Inv), spl::NSP_StsNotReady);
    EXPECT_EQ(spl::nspsRealFftl(data.data(), 4, spl::NSP_Inv), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspsRealFftl(nullptr, 4, spl::NSP_Forw), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspsRealFftl(data.data(), 25, spl::NSP_Forw), spl::NSP_StsBadArg);
    EXPECT_EQ(spl::nspsRealFftl(data.data(), 4, spl::NSP_Forw), spl::NSP_StsOk);
    EXPECT_EQ(data[0], 16.0f);
    EXPECT_EQ(spl::nspsRealFftl(nullptr, 4, spl::NSP_Free), spl::NSP_StsOk);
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
