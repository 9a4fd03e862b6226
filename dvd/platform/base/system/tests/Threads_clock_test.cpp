// Tests of the engine's clock, sleep, yield and version helpers.
#include "dvd/platform/base/system/Clock.h"

#include "outside/win32/Clock.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

constexpr int64_t kFiftyDaysMs = 50LL * 24 * 3600 * 1000; // past the 49.7 days of a 32-bit count

// Restores the stand-in's clocks after a test that moves them.
class SystemClockTest : public testing::Test {
protected:
    void TearDown() override {
        win32::SetClockOffsetForTesting(0);
        win32::SetPerformanceCounterPresentForTesting(true);
    }
};

static_assert(std::is_same_v<decltype(GetMilliseconds()), uint64_t>);
static_assert(std::is_same_v<decltype(GetMicroseconds()), uint64_t>);

TEST_F(SystemClockTest, ClocksIncrease) {
    uint64_t lastMs = GetMilliseconds();
    uint64_t lastUs = GetMicroseconds();
    for (int i = 0; i < 1000; ++i) {
        const uint64_t ms = GetMilliseconds();
        const uint64_t us = GetMicroseconds();
        EXPECT_GE(ms, lastMs);
        EXPECT_GE(us, lastUs);
        lastMs = ms;
        lastUs = us;
    }
    SleepMs(2);
    EXPECT_GT(GetMilliseconds(), lastMs);
    EXPECT_GT(GetMicroseconds(), lastUs);
}

TEST_F(SystemClockTest, MillisecondsDoNotWrapAfterFiftyDays) {
    win32::SetClockOffsetForTesting(kFiftyDaysMs);
    const uint64_t ms = GetMilliseconds();
    EXPECT_GT(ms, uint64_t{0xFFFFFFFF});
    EXPECT_GE(ms, uint64_t(kFiftyDaysMs));
}

TEST_F(SystemClockTest, MicrosecondsDoNotOverflowOnALongUpTime) {
    // A nanosecond counter times 1,000,000 passes 64 bits after about five hours.
    win32::SetClockOffsetForTesting(kFiftyDaysMs);
    const uint64_t ms = GetMilliseconds();
    const uint64_t us = GetMicroseconds();
    EXPECT_GE(us, ms * 1000);
    EXPECT_LT(us, (ms + 1000) * 1000);
}

TEST_F(SystemClockTest, MicrosecondsWithoutAPerformanceCounterStillIncrease) {
    win32::SetPerformanceCounterPresentForTesting(false);
    const uint64_t first = GetMicroseconds();
    EXPECT_EQ(first % 1000, 0u); // millisecond resolution
    SleepMs(2);
    const uint64_t second = GetMicroseconds();
    EXPECT_EQ(second % 1000, 0u);
    EXPECT_GT(second, first);
}

TEST(SystemHelpersTest, YieldAndSleepReturn) {
    EXPECT_NE(Yield(), 0);
    SleepMs(0);
}

TEST(SystemHelpersTest, IsWindowsNTFollowsThePlatformFamily) {
    EXPECT_TRUE(IsWindowsNT());
    win32::SetWindows9xForTesting(true);
    const bool onOlderFamily = IsWindowsNT();
    win32::SetWindows9xForTesting(false);
    EXPECT_FALSE(onOlderFamily);
}

uint64_t g_clockTestSlept = 0;

// A sleep function takes the place of the real sleep until it is taken back.
TEST_F(SystemClockTest, SleepFunctionReplacesTheSleep) {
    SetSleepFunction([](uint32_t milliseconds) { g_clockTestSlept += milliseconds; });
    const uint64_t before = GetMilliseconds();
    SleepMs(25000);
    SleepMs(500);
    const uint64_t after = GetMilliseconds();
    SetSleepFunction(nullptr);
    EXPECT_EQ(g_clockTestSlept, 25500u);
    EXPECT_LT(after - before, 1000u);
    const uint64_t real = GetMilliseconds();
    SleepMs(3);
    EXPECT_GE(GetMilliseconds() - real, 2u);
    EXPECT_EQ(g_clockTestSlept, 25500u);
}

} // namespace
