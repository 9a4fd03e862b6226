// Tests of the clock and version stand-ins: monotonic 64-bit clocks, a missing counter, the NT answer.
#include "outside/win32/Clock.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, ClocksNeverGoBackwards) {
    uint64_t lastTicks = win32::GetTickCount64();
    int64_t lastCount = 0;
    ASSERT_TRUE(win32::QueryPerformanceCounter(&lastCount));
    int64_t lastProcess = win32::ProcessClockMilliseconds();
    EXPECT_GE(lastProcess, 0);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t ticks = win32::GetTickCount64();
        int64_t count = 0;
        ASSERT_TRUE(win32::QueryPerformanceCounter(&count));
        const int64_t process = win32::ProcessClockMilliseconds();
        EXPECT_GE(ticks, lastTicks);
        EXPECT_GE(count, lastCount);
        EXPECT_GE(process, lastProcess);
        lastTicks = ticks;
        lastCount = count;
        lastProcess = process;
    }
}

TEST(ClockTest, PerformanceCounterCountsNanoseconds) {
    int64_t frequency = 0;
    ASSERT_TRUE(win32::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1'000'000'000);
}

TEST(ClockTest, AMissingPerformanceCounterFailsBothQueries) {
    win32::SetPerformanceCounterPresentForTesting(false);
    int64_t frequency = -1;
    int64_t count = -1;
    EXPECT_FALSE(win32::QueryPerformanceFrequency(&frequency));
    EXPECT_FALSE(win32::QueryPerformanceCounter(&count));
    EXPECT_EQ(frequency, 0);
    EXPECT_EQ(count, 0);
    win32::SetPerformanceCounterPresentForTesting(true);
    EXPECT_TRUE(win32::QueryPerformanceCounter(&count));
}

TEST(ClockTest, AnOffsetMovesEveryClock) {
    constexpr int64_t kFiftyDaysMs = 50LL * 24 * 3600 * 1000;
    const uint64_t before = win32::GetTickCount64();
    win32::SetClockOffsetForTesting(kFiftyDaysMs);
    const uint64_t ticks = win32::GetTickCount64();
    int64_t count = 0;
    ASSERT_TRUE(win32::QueryPerformanceCounter(&count));
    const int64_t process = win32::ProcessClockMilliseconds();
    win32::SetClockOffsetForTesting(0);
    EXPECT_GE(ticks, before + kFiftyDaysMs);
    EXPECT_GE(count / 1'000'000, kFiftyDaysMs);
    EXPECT_GE(process, kFiftyDaysMs);
}

TEST(ClockTest, TheMultimediaTimerIsTheTickCountKeptTo32BitsAndWraps) {
    // Just below 2^32 ms of up-time the timer is near its top; 50 days on it has wrapped.
    const uint64_t ticks = win32::GetTickCount64();
    const int64_t toTop = int64_t{0xFFFFFFFF} - int64_t(ticks % 0x100000000ULL) - 1000;
    win32::SetClockOffsetForTesting(toTop);
    const uint32_t nearTop = win32::timeGetTime();
    const uint64_t nearTopTicks = win32::GetTickCount64();
    win32::SetClockOffsetForTesting(toTop + 2000);
    const uint32_t wrapped = win32::timeGetTime();
    win32::SetClockOffsetForTesting(0);
    EXPECT_LE(uint32_t(static_cast<uint32_t>(nearTopTicks) - nearTop), 10u);
    EXPECT_GT(nearTop, 0xFFFFFFFFu - 2000u);
    EXPECT_LT(wrapped, 2000u);
    EXPECT_LT(uint32_t(wrapped - nearTop), 3000u); // differences stay right across the wrap
}

TEST(VersionTest, AnswersTheNtFamily) {
    win32::OsVersionInfo info;
    ASSERT_TRUE(win32::GetVersionEx(&info));
    EXPECT_EQ(info.platformId, win32::kVerPlatformWin32NT);
    EXPECT_EQ(info.majorVersion, 5u);
    EXPECT_FALSE(win32::GetVersionEx(nullptr));
}

TEST(VersionTest, TheOlderFamilyCanBeChosenForTests) {
    win32::SetWindows9xForTesting(true);
    win32::OsVersionInfo info;
    const bool answered = win32::GetVersionEx(&info);
    win32::SetWindows9xForTesting(false);
    ASSERT_TRUE(answered);
    EXPECT_EQ(info.platformId, win32::kVerPlatformWin32Windows);
}

// The version word of each system choice: major, minor, build and the family bit.
TEST(VersionTest, VersionWordOfEachChoice) {
    EXPECT_EQ(win32::GetVersion(), 0x0A280105u); // 5.1, build 2600
    win32::SetWindowsNT4ForTesting(true);
    const uint32_t nt4 = win32::GetVersion();
    win32::SetWindows9xForTesting(true);
    const uint32_t windows9x = win32::GetVersion();
    win32::SetWindows9xForTesting(false);
    win32::SetWindowsNT4ForTesting(false);
    EXPECT_EQ(nt4, 0x05650004u); // 4.0, build 1381
    EXPECT_EQ(windows9x, 0x80000A04u);
}

TEST(ClockTest, FrozenClocksMoveOnlyByTheOffset) {
    win32::SetClockFrozenForTesting(true);
    const int64_t process = win32::ProcessClockMilliseconds();
    const uint64_t ticks = win32::GetTickCount64();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(win32::ProcessClockMilliseconds(), process);
    win32::SetClockOffsetForTesting(1500);
    EXPECT_EQ(win32::ProcessClockMilliseconds(), process + 1500);
    EXPECT_EQ(win32::GetTickCount64(), ticks + 1500);
    win32::SetClockOffsetForTesting(0);
    win32::SetClockFrozenForTesting(false);
    EXPECT_GE(win32::ProcessClockMilliseconds(), process) << "running again from the real clock";
}

} // namespace
