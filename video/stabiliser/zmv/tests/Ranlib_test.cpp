// Tests of the random-variate library: its constants by modular exponentiation, the generator's steps
// against 64-bit products, mltmod against 128-bit ones, the uniform integer draw and the fatal checks.
#include "video/stabiliser/zmv/Ranlib.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Checks the generator's results by computing them a second way or by replaying the same seeds.
// The fixture reseeds the process-wide state before each test; the tests then set seeds with
// setsd, draw, and read the state back with getsd. PowerOfTwoPower supplies the reference for the
// stored multipliers by repeated squaring, so exponent 3 gives a^8.
int64_t PowerOfTwoPower(int64_t a, int exponent, int64_t m) {
    // a^(2^exponent) mod m by squaring exponent times.
    int64_t value = a;
    for (int i = 0; i < exponent; ++i) value = int64_t((__int128(value) * value) % m);
    return value;
}

// The state outlives a test, so setall runs before each one; it also sets the constants flag that
// setsd and getsd require.
class RanlibTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void SetUp() override { ranlib::setall(1234567890, 123456789); }
};

TEST_F(RanlibTest, TheAdvancingMultipliersArePowersOfTheMultipliers) {
    EXPECT_EQ(PowerOfTwoPower(ranlib::kA1, 30, ranlib::kM1), ranlib::kA1W);
    EXPECT_EQ(PowerOfTwoPower(ranlib::kA2, 30, ranlib::kM2), ranlib::kA2W);
    EXPECT_EQ(PowerOfTwoPower(ranlib::kA1, 50, ranlib::kM1), ranlib::kA1VW);
    EXPECT_EQ(PowerOfTwoPower(ranlib::kA2, 50, ranlib::kM2), ranlib::kA2VW);
}

TEST_F(RanlibTest, StepsAndProductsEqualWideArithmetic) {
    std::mt19937 random(17);
    for (int i = 0; i < 2000; ++i) {
        // Taking the remainder and adding 1 gives 1 to kM1 - 1; a zero seed would leave its
        // component at zero for good.
        const int32_t s1 = int32_t(random() % (ranlib::kM1 - 1)) + 1;
        const int32_t s2 = int32_t(random() % (ranlib::kM2 - 1)) + 1;
        ranlib::setsd(s1, s2);
        const int32_t z = ranlib::ignlgi();
        int32_t c1 = 0, c2 = 0;
        ranlib::getsd(&c1, &c2);
        const int64_t w1 = int64_t(ranlib::kA1) * s1 % ranlib::kM1;
        const int64_t w2 = int64_t(ranlib::kA2) * s2 % ranlib::kM2;
        ASSERT_EQ(c1, w1);
        ASSERT_EQ(c2, w2);
        // The same fold as in ignlgi, on 64-bit values: a difference of 0 becomes kM1 - 1.
        const int64_t expected = w1 - w2 < 1 ? w1 - w2 + ranlib::kM1 - 1 : w1 - w2;
        ASSERT_EQ(z, expected);

        const int32_t m = i % 2 == 0 ? ranlib::kM1 : ranlib::kM2;
        const int32_t a = int32_t(random() % uint32_t(m - 1)) + 1;
        const int32_t s = int32_t(random() % uint32_t(m - 1)) + 1;
        ASSERT_EQ(ranlib::mltmod(a, s, m), int32_t(__int128(a) * s % m)) << a << " " << s << " " << m;
    }
    // Small and boundary factors too.
    for (const int32_t a : {1, 2, 32767, 32768, 32769, 2147483562})
        for (const int32_t s : {1, 3, 65535, 1073741824, 2147483562})
            EXPECT_EQ(ranlib::mltmod(a, s, ranlib::kM1), int32_t(__int128(a) * s % ranlib::kM1))
                << a << " " << s;
}

TEST_F(RanlibTest, UniformIntegers) {
    int32_t before1 = 0, before2 = 0, after1 = 0, after2 = 0;
    ranlib::getsd(&before1, &before2);
    EXPECT_EQ(ranlib::ignuin(0, 0), 0); // draws nothing
    ranlib::getsd(&after1, &after2);
    EXPECT_EQ(after1, before1);
    EXPECT_EQ(after2, before2);
    // The comma operator runs left to right: draw, read the seeds, then compare the first one.
    EXPECT_NE((ranlib::ignuin(0, 9), ranlib::getsd(&after1, &after2), after1), before1);

    ranlib::setsd(1, 16807);
    const int32_t first = ranlib::ignuin(0, 9), second = ranlib::ignuin(0, 9);
    ranlib::setsd(1, 16807);
    EXPECT_EQ(ranlib::ignuin(0, 9), first);
    EXPECT_EQ(ranlib::ignuin(0, 9), second);

    // Every value of a small range comes, and none outside it.
    std::set<int32_t> seen;
    // The seeds are fixed, so these draws are the same on each run and the count of 7 values
    // cannot vary by chance.
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = ranlib::ignuin(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    const float u = ranlib::ranf();
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 1.0f);
    std::vector<int32_t> items{1, 2, 3, 4, 5, 6};
    ranlib::genprm(items.data(), int32_t(items.size()));
    // Six distinct values in six places mean the swaps neither lost nor doubled an item; the order
    // is not checked.
    EXPECT_EQ(std::set<int32_t>(items.begin(), items.end()), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RanlibTest, AdvancingByTwoToTheKEqualsThatManySteps) {
    ranlib::setsd(12345, 67890);
    for (int i = 0; i < 8; ++i) ranlib::ignlgi();
    int32_t stepped1 = 0, stepped2 = 0;
    ranlib::getsd(&stepped1, &stepped2);
    // Both ways must start from the same pair; 2^3 is the 8 steps taken above.
    ranlib::setsd(12345, 67890);
    ranlib::advnst(3);
    int32_t advanced1 = 0, advanced2 = 0;
    ranlib::getsd(&advanced1, &advanced2);
    EXPECT_EQ(advanced1, stepped1);
    EXPECT_EQ(advanced2, stepped2);
}

TEST_F(RanlibTest, ImpossibleArgumentsEndTheProcessWithTheLibrarysMessage) {
    EXPECT_DEATH(ranlib::ignuin(5, 4), " low > high in ignuin - ABORT");
    // The distance is 4294967294, more than int32_t holds; low is not above high, so the second
    // check is the one reached.
    EXPECT_DEATH(ranlib::ignuin(-2147483647, 2147483647), " high - low too large in ignuin - ABORT");
    EXPECT_DEATH(ranlib::mltmod(0, 5, 7), " a, m, s out of order in mltmod - ABORT!");
    // The fixture has set the constants flag, so initgn gets past its first check to the isdtyp
    // one.
    EXPECT_DEATH(ranlib::initgn(2), "isdtyp not in range in INITGN");
    int32_t generator = 33;
    EXPECT_DEATH(ranlib::gscgn(1, &generator), " Generator number out of range in GSCGN");
    generator = 0;
    EXPECT_DEATH(ranlib::gscgn(1, &generator), " Generator number out of range in GSCGN");
}

} // namespace
