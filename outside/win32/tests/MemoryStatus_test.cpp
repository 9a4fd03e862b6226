// Tests of the kernel stand-in's memory figures (physical memory and its test override, the process
// counters from /proc/self/statm, recorded working-set bounds), its version switch and breakpoints.
#include "outside/win32/LastError.h"
#include "outside/win32/MemoryStatus.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

TEST(MemoryStatusTest, PhysicalMemoryAndItsOverride) {
    win32::MemoryStatusEx status;
    ASSERT_TRUE(win32::GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.totalPhys, uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
    EXPECT_LE(status.availPhys, status.totalPhys);
    win32::SetPhysicalMemoryForTesting(1ull << 30);
    ASSERT_TRUE(win32::GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.totalPhys, 1ull << 30);
    // The load must be exactly 50 on every host, so under an override it cannot follow the host's
    // live use.
    EXPECT_EQ(status.memoryLoad, 50u);
    win32::SetPhysicalMemoryForTesting(0);
    status.length = 4;
    EXPECT_FALSE(win32::GlobalMemoryStatusEx(&status));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

TEST(MemoryStatusTest, ProcessCountersGrowWithTouchedMemory) {
    win32::ProcessMemoryCounters before;
    ASSERT_TRUE(win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &before, sizeof before));
    EXPECT_GT(before.workingSetSize, 0u);
    EXPECT_LE(before.pagefileUsage, before.workingSetSize);
    // 64 MiB is written so that its pages become resident; the check below asks for 48 MiB of
    // growth, leaving 16 MiB of slack for memory released meanwhile.
    std::vector<char> touched(64 << 20);
    std::memset(touched.data(), 1, touched.size());
    win32::ProcessMemoryCounters after;
    ASSERT_TRUE(win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &after, sizeof after));
    EXPECT_GE(after.pagefileUsage, before.pagefileUsage + (48u << 20));
    EXPECT_NE(touched[12345], 0);
    // The address of a local stands for a handle that is not the current process.
    EXPECT_FALSE(win32::GetProcessMemoryInfo(&before, &after, sizeof after));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    EXPECT_FALSE(win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &after, 8));
}

TEST(MemoryStatusTest, WorkingSetBoundsAreRecordedOrFailAsScripted) {
    // The argument counts failures: one call fails, the next identical one succeeds.
    win32::FailWorkingSetSizeForTesting(1);
    EXPECT_FALSE(win32::SetProcessWorkingSetSize(win32::GetCurrentProcess(), 1000, 2000));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorNotEnoughMemory);
    EXPECT_TRUE(win32::SetProcessWorkingSetSize(win32::GetCurrentProcess(), 1000, 2000));
    uint64_t minimum = 0, maximum = 0;
    win32::GetRecordedWorkingSetSize(&minimum, &maximum);
    EXPECT_EQ(minimum, 1000u);
    EXPECT_EQ(maximum, 2000u);
}

} // namespace

#include "outside/win32/Version.h"

namespace {

TEST(VersionSwitchTest, AnyVersionOrAFailureForTests) {
    win32::OsVersionInfo me;
    me.platformId = win32::kVerPlatformWin32Windows;
    me.majorVersion = 4;
    me.minorVersion = 90;
    win32::SetVersionForTesting(&me);
    win32::OsVersionInfo info;
    ASSERT_TRUE(win32::GetVersionEx(&info));
    EXPECT_EQ(info.minorVersion, 90u);
    // The low byte holds the major version and the next the minor: 90 is 0x5A, giving 0x5A04.
    EXPECT_EQ(win32::GetVersion() & 0xFFFF, 0x5A04u);
    win32::SetVersionForTesting(nullptr, true);
    EXPECT_FALSE(win32::GetVersionEx(&info));
    win32::SetVersionForTesting(nullptr);
    ASSERT_TRUE(win32::GetVersionEx(&info));
    EXPECT_EQ(info.majorVersion, 5u);
    EXPECT_EQ(info.minorVersion, 1u);
}

} // namespace

#include "outside/win32/DebuggerOutput.h"

namespace {

TEST(DebugBreakTest, CountedAndHarmlessWithoutADebugger) {
    // The counter is process-wide, so only the difference is compared.
    const uint32_t before = win32::DebugBreakCount();
    win32::DebugBreak(); // not traced under the test runner: nothing happens
    EXPECT_EQ(win32::DebugBreakCount(), before + 1);
}

} // namespace
