// Tests of the Memory Manager: the retry loop and the grow-zone procedure, errors of null arguments,
// the limits shared with the frame, the usage estimate and the budget from the profile.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/frame/Internal.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Profile.h"

#include "outside/win32/MemoryStatus.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using toolboxtest::ToolboxTest;

int g_growCalls = 0;
int g_growSucceedsOnCall = 0; // 0: never; else the heap works again from that call on
int32_t g_growAnswer = 1;
int32_t g_lastGrowSize = 0;

// The heap is repaired inside the call, so the very next try of the allocation can succeed. The
// answer comes from g_growAnswer and does not depend on the repair.
int32_t CountingGrowZone(Size bytesNeeded) {
    ++g_growCalls;
    g_lastGrowSize = bytesNeeded;
    if (g_growCalls == g_growSucceedsOnCall) elvast::SetHeapAllocationFailureForTesting(false);
    return g_growAnswer;
}

// A procedure that itself allocates: the inner allocation must not call it again.
int32_t AllocatingGrowZone(Size bytesNeeded) {
    // The count goes up before the inner allocation, so a re-entered procedure would show as more
    // calls than the five the test expects.
    ++g_growCalls;
    EXPECT_EQ(NewHandle(bytesNeeded), nullptr);
    EXPECT_EQ(MemError(), -108);
    return 1;
}

class MemoryManagerTest : public ToolboxTest {
protected:
    // The grow-zone procedures share these globals, which outlive a test. The answer 1 says that
    // memory was freed and makes the retry loop go on.
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        g_growCalls = 0;
        g_growSucceedsOnCall = 0;
        g_growAnswer = 1;
    }
    void TearDown() override {
        elvast::SetHeapAllocationFailureForTesting(false);
        ToolboxTest::TearDown();
    }
};

// A failing allocation is tried, tried again without asking the procedure, then once more after
// each of up to five calls. In the last row call 2 repairs the heap, so the fourth try succeeds
// and the count stays at 2.
TEST_F(MemoryManagerTest, GrowZoneIsAskedAtMostFiveTimesForSevenTries) {
    struct Row {
        int32_t answer;
        int succeedsOnCall;
        bool allocated;
        int calls;
    } rows[] = {
        {1, 0, false, 5}, // always "freed": five calls, then -108
        {0, 0, false, 1}, // "nothing freed": the loop stops after the first call
        {1, 5, true, 5},  // the heap works again on the fifth call: the seventh try succeeds
        {1, 2, true, 2},
    };
    SetGrowZone(CountingGrowZone);
    for (const Row& row : rows) {
        g_growCalls = 0;
        g_growAnswer = row.answer;
        g_growSucceedsOnCall = row.succeedsOnCall;
        elvast::SetHeapAllocationFailureForTesting(true);
        Handle handle = NewHandle(1000);
        EXPECT_EQ(handle != nullptr, row.allocated) << row.succeedsOnCall;
        EXPECT_EQ(MemError(), row.allocated ? 0 : -108);
        EXPECT_EQ(g_growCalls, row.calls);
        // The procedure is told the size asked for, without block overhead.
        EXPECT_EQ(g_lastGrowSize, 1000);
        // Switched off before the next row starts. After a failed row the handle is null, which
        // DisposeHandle accepts without an error.
        elvast::SetHeapAllocationFailureForTesting(false);
        DisposeHandle(handle);
    }
}

TEST_F(MemoryManagerTest, GrowZoneIsNotReenteredByItsOwnAllocations) {
    SetGrowZone(AllocatingGrowZone);
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(NewPtr(64), nullptr);
    EXPECT_EQ(MemError(), -108);
    EXPECT_EQ(g_growCalls, 5);
}

TEST_F(MemoryManagerTest, FailuresWithoutGrowZoneAndNegativeSizes) {
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(NewHandle(16), nullptr);
    EXPECT_EQ(MemError(), -108);
    EXPECT_EQ(NewPtrClear(16), nullptr);
    EXPECT_EQ(MemError(), -108);
    elvast::SetHeapAllocationFailureForTesting(false);
    // The heap works again here, so -108 comes from the negative size alone.
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), -108);
    Handle handle = NewHandle(16);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MemError(), 0);
    SetHandleSize(handle, -5);
    EXPECT_EQ(MemError(), -108);
    // A refused resize leaves the block at its old 16 bytes.
    EXPECT_EQ(GetHandleSize(handle), 16);
    DisposeHandle(handle);
    EXPECT_EQ(NewPtrSys(16), nullptr);
    EMUL_ShutdownMemory(); // no heap: allocations fail, sizes are 0
    EXPECT_EQ(NewHandle(16), nullptr);
    EXPECT_EQ(MemError(), -108);
    EXPECT_EQ(NewEmptyHandle(), nullptr);
}

TEST_F(MemoryManagerTest, NullArgumentsGiveTheirErrors) {
    EmptyHandle(nullptr);
    EXPECT_EQ(MemError(), -109);
    HLock(nullptr);
    EXPECT_EQ(MemError(), -111);
    HUnlock(nullptr);
    EXPECT_EQ(MemError(), -111);
    DisposePtr(nullptr);
    EXPECT_EQ(MemError(), -111);
    // Null is no error for DisposeHandle: the -111 left by DisposePtr is replaced with 0.
    DisposeHandle(nullptr);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
}

TEST_F(MemoryManagerTest, HandlesKeepTheirBytesThroughResizingAndCopies) {
    Handle handle = NewHandleClear(4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::memcmp(*handle, "\0\0\0\0", 4), 0);
    std::memcpy(*handle, "abcd", 4);
    // Growing may move the block, so the bytes are read through the handle again and not from a
    // kept pointer.
    SetHandleSize(handle, 4000);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(GetHandleSize(handle), 4000);
    EXPECT_EQ(std::memcmp(*handle, "abcd", 4), 0);
    ReallocateHandle(handle, 3);
    EXPECT_EQ(GetHandleSize(handle), 3);

    // HandToHand replaces the handle in its argument with one to a new block. Working on a second
    // variable keeps the first handle, which must still be disposed of. Finding abc in the copy
    // also shows that shrinking to 3 kept the start of the block.
    Handle copy = handle;
    EXPECT_EQ(HandToHand(&copy), 0);
    EXPECT_NE(copy, handle);
    EXPECT_EQ(std::memcmp(*copy, "abc", 3), 0);
    Handle fromBytes = nullptr;
    EXPECT_EQ(PtrToHand("xyz!", &fromBytes, 4), 0);
    EXPECT_EQ(GetHandleSize(fromBytes), 4);
    EXPECT_EQ(std::memcmp(*fromBytes, "xyz!", 4), 0);

    // Emptying gives up the bytes but not the handle, which still goes into the disposal loop
    // below.
    EmptyHandle(copy);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(GetHandleSize(copy), 0);
    EXPECT_EQ(*copy, nullptr);
    Handle empty = NewEmptyHandle();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, nullptr);
    for (Handle h : {handle, copy, fromBytes, empty}) DisposeHandle(h);
}

TEST_F(MemoryManagerTest, BlockMoveCopiesOverlappingRanges) {
    char forward[] = "0123456789";
    // The target overlaps the source from above. Copying from the first byte up would read bytes
    // already overwritten and give 0101010189; the right result keeps 012345 whole at offset 2.
    BlockMove(forward, forward + 2, 6);
    EXPECT_STREQ(forward, "0101234589");
    char backward[] = "0123456789";
    // With the target below the source, a copy from the last byte down would be the one to spoil
    // the text. The final 789 lies outside the target and stays.
    BlockMove(backward + 3, backward, 7);
    EXPECT_STREQ(backward, "3456789789");
    BlockMove(backward, backward + 1, -4);
    EXPECT_STREQ(backward, "3456789789");
}

// 1 % of 1073741824 is 10737418, under the floor of 29360128 (28 MB), so the floor is used, as it
// is for -5 %. 300 % would be 3221225472 and is cut to 2147483647. The last row leaves the purge
// limit above the maximum: each is bounded on its own.
TEST_F(MemoryManagerTest, PercentagesOfInstalledMemoryWithinTheirBounds) {
    struct Row {
        double purge, maximum;
        uint32_t purgeLimit, maximumLimit;
    } rows[] = {
        {1, 1, 29360128, 29360128},
        {70, 140, 751619276, 1503238553},
        {300, -5, 2147483647, 29360128},
    };
    for (const Row& row : rows) {
        EMUL_SetMemUsagePercentages(row.purge, row.maximum);
        uint32_t purge = 0, maximum = 0;
        EMUL_GetMemUsageLimits(&purge, &maximum);
        EXPECT_EQ(purge, row.purgeLimit) << row.purge;
        EXPECT_EQ(maximum, row.maximumLimit) << row.maximum;
        uint64_t soft = 0, hard = 0; // one store with the frame's limits
        MEM_GetMemUsageLimits(&soft, &hard);
        EXPECT_EQ(soft, row.purgeLimit);
        EXPECT_EQ(hard, row.maximumLimit);
    }
}

// A percentage under 25 is raised and written back: 10 becomes 25, which is 268435456 bytes. Text
// that is no number gives the default, 140 for the maximum, but stays in the profile as it was. So
// does a huge percentage, while its limit stops at 2147483647.
TEST_F(MemoryManagerTest, InitializationTakesTheProfilePercentagesAtLeast25) {
    struct Row {
        const char* purge; // "": the key is missing
        const char* maximum;
        uint32_t purgeLimit, maximumLimit;
        const char* writtenPurge;
        const char* writtenMaximum;
    } rows[] = {
        {"", "", 751619276, 1503238553, "70", "140"},
        {"10", "-3", 268435456, 268435456, "25", "25"},
        {"50", "abc", 536870912, 1503238553, "50", "abc"},
        {"99999999999", "25", 2147483647, 268435456, "99999999999", "25"},
    };
    for (const Row& row : rows) {
        std::map<std::string, std::string> keys;
        if (*row.purge != '\0') keys["MaxMemoryBeforePurgePercentage"] = row.purge;
        if (*row.maximum != '\0') keys["MaxMemoryUsePercentage"] = row.maximum;
        WritePrefs(keys);
        // Initialization keeps a maximum that is already set, so the limits are zeroed to let each
        // row's percentages count.
        MEM_SetMemUsageLimits(0, 0);
        EXPECT_EQ(EMUL_InitializeMemorySubsystem(), 0);
        uint32_t purge = 0, maximum = 0;
        EMUL_GetMemUsageLimits(&purge, &maximum);
        EXPECT_EQ(purge, row.purgeLimit) << row.purge;
        EXPECT_EQ(maximum, row.maximumLimit) << row.maximum;
        EXPECT_EQ(PrefsValue("MaxMemoryBeforePurgePercentage"), row.writtenPurge);
        EXPECT_EQ(PrefsValue("MaxMemoryUsePercentage"), row.writtenMaximum);
    }
    // A maximum already set is kept.
    EMUL_SetMemUsageLimits(1000, 2000);
    // The profile still holds the last row's values; getting 1000 and 2000 back shows that they
    // were not applied.
    EXPECT_EQ(EMUL_InitializeMemorySubsystem(), 0);
    uint32_t purge = 0, maximum = 0;
    EMUL_GetMemUsageLimits(&purge, &maximum);
    EXPECT_EQ(purge, 1000u);
    EXPECT_EQ(maximum, 2000u);
}

TEST_F(MemoryManagerTest, MaxBlockIsTheRoomUnderThePurgeLimit) {
    const auto usage = static_cast<uint32_t>(MEM_GetMemUsage());
    EMUL_SetMemUsageLimits(usage + 5000, usage + 9000);
    EXPECT_EQ(MaxBlock(), 5000);
    // Starts at -1, so the 0 expected afterwards must have been written by MaxMem.
    Size grow = -1;
    EXPECT_EQ(MaxMem(&grow), 5000);
    EXPECT_EQ(grow, 0);
    Ptr ptr = NewPtr(992); // counted as 1000
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(GetPtrSize(ptr), 992);
    EXPECT_EQ(MaxBlock(), 4000);
    uint64_t used = 0;
    EXPECT_EQ(EMUL_TotalMemoryUsed(&used), 0);
    EXPECT_EQ(used, usage + 1000u);
    // Usage is now 1000 above the purge limit; the room is given as 0, not as a negative or
    // wrapped number.
    EMUL_SetMemUsageLimits(usage, usage + 9000);
    EXPECT_EQ(MaxBlock(), 0);
    DisposePtr(ptr);
    EXPECT_EQ(MemError(), 0);
}

// The purge limit equals the usage, so 0 bytes fit and 10 do not. The procedure answers 1 each
// time, as SetUp left it, so it is the step limit that ends the loop.
TEST_F(MemoryManagerTest, PurgingCallsTheGrowZoneUntilTheRoomIsThere) {
    const auto usage = static_cast<uint32_t>(MEM_GetMemUsage());
    EMUL_SetMemUsageLimits(usage, usage + 100);
    SetGrowZone(CountingGrowZone);
    // Nothing frees memory: the first step calls nothing, five more call the procedure.
    EXPECT_FALSE(elvast::toolbox::PurgeToSize(10));
    EXPECT_EQ(g_growCalls, 5);
    EXPECT_EQ(g_lastGrowSize, 10);
    g_growCalls = 0;
    EXPECT_FALSE(elvast::toolbox::PurgeToSize(10, true));
    EXPECT_EQ(g_growCalls, 5);
    g_growCalls = 0;
    EXPECT_TRUE(elvast::toolbox::PurgeToSize(0));
    EXPECT_EQ(g_growCalls, 0);

    // Above the purge limit with nothing to purge, the non-purgeable limit is reached.
    Boolean reached = 0;
    // Usage one byte over the purge limit already counts as reached; with 10 bytes of room it does
    // not.
    EMUL_SetMemUsageLimits(usage - 1, usage + 100);
    EXPECT_EQ(EMUL_NonPurgableRAMLimitReached(&reached), 0);
    EXPECT_EQ(reached, 1);
    EMUL_SetMemUsageLimits(usage + 10, usage + 100);
    EXPECT_EQ(EMUL_NonPurgableRAMLimitReached(&reached), 0);
    EXPECT_EQ(reached, 0);

    // Admission: the maximum decides after purging; with pre-purging disabled all is admitted.
    EXPECT_TRUE(elvast::toolbox::AdmitLargeAllocation(100));
    // The maximum is usage + 100, so 100 is still admitted and 101 is refused.
    EXPECT_FALSE(elvast::toolbox::AdmitLargeAllocation(101));
    EMUL_DisableProactivePrePurging();
    EXPECT_TRUE(elvast::toolbox::AdmitLargeAllocation(1u << 30));
    EMUL_EnableProactivePrePurging();
    EXPECT_FALSE(elvast::toolbox::AdmitLargeAllocation(1u << 30));
    // 4096 is past both limits set above and the answer is still true: this call does not judge by
    // them.
    EXPECT_TRUE(elvast::toolbox::PurgeUntilAllocatable(4096));
}

TEST_F(MemoryManagerTest, GlobalAllocationsAreAccountedAndCounted) {
    const uint64_t before = MEM_GetMemUsage();
    // The counts are process-wide: earlier tests' buffers may have raised the highest already.
    int32_t outstandingBefore = 0, highestBefore = 0;
    elvast::toolbox::GlobalAllocationCounts(&outstandingBefore, &highestBefore);
    // A positive size adds one to the outstanding count and a negative one takes one away. The
    // count rises by 2 and falls back to 1, while 5000 + 3000 - 5000 leaves 3000 in the usage. The
    // highest count is the one before the release.
    EMUL_AccountGlobalMemoryAllocation(5000);
    EMUL_AccountGlobalMemoryAllocation(3000);
    EMUL_AccountGlobalMemoryAllocation(-5000);
    EXPECT_EQ(MEM_GetMemUsage(), before + 3000);
    int32_t outstanding = 0, highest = 0;
    elvast::toolbox::GlobalAllocationCounts(&outstanding, &highest);
    EXPECT_EQ(outstanding, outstandingBefore + 1);
    EXPECT_EQ(highest, std::max(highestBefore, outstandingBefore + 2));
    EMUL_AccountGlobalMemoryAllocation(-3000);
    EXPECT_EQ(MEM_GetMemUsage(), before);
}

TEST_F(MemoryManagerTest, EstimateFollowsTheProcessAndReanchorsEvery40000Calls) {
    WritePrefs({});
    elvast::toolbox::ResetUsageEstimateForTesting();
    win32::ProcessMemoryCounters counters;
    ASSERT_TRUE(win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &counters, sizeof counters));
    const uint32_t first = elvast::toolbox::UsageEstimate();
    EXPECT_EQ(PrefsValue("TrackMemoryWithGPMI"), "1"); // the default written back
    // Process memory can change between the reading and the estimate, so a difference of up to 1
    // MB is allowed.
    EXPECT_NEAR(double(first), double(uint32_t(counters.pagefileUsage)), 1 << 20);
    // Subtracting as unsigned 32-bit and reading the result as signed keeps the correction right
    // when the heaps' count is the larger figure.
    const int32_t correction = int32_t(first - uint32_t(MEM_GetMemUsage()));
    // The correction stays for the next 39,999 calls while the heaps' count moves the estimate:
    // a gigabyte accounted but never taken from the process shows in it until the re-anchoring.
    EMUL_AccountGlobalMemoryAllocation(1 << 30);
    // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
    for (int call = 2; call <= 40000; ++call)
        ASSERT_EQ(int32_t(elvast::toolbox::UsageEstimate() - uint32_t(MEM_GetMemUsage())), correction)
            << call;
    ASSERT_TRUE(win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &counters, sizeof counters));
    const uint32_t reanchored = elvast::toolbox::UsageEstimate(); // call 40,001
    EXPECT_NEAR(double(reanchored), double(uint32_t(counters.pagefileUsage)), 1 << 20);
    // Takes the accounted gigabyte back, so the usage does not keep memory that no block holds.
    EMUL_AccountGlobalMemoryAllocation(-(1 << 30));
}

// The budget is (memory - reserve) / 100 x MemoryUsage. Dividing first drops the remainder:
// 888943958 / 100 = 8889439, x 50 = 444471950, where multiplying first would give 444471979. The
// reserve is a sixth of the memory plus Slop, or plus 5840896 when Slop is 0. A MemoryUsage of 0
// or 101 becomes 50, in the profile too; x also counts as 50 but stays there as text.
TEST_F(MemoryManagerTest, BudgetFromTheProfile) {
    struct Row {
        std::map<std::string, std::string> keys;
        int32_t budget;
        const char* freeBefore;
        const char* freeSpace;
        const char* memoryUsage;
    } rows[] = {
        // 1 GiB: reserve 1073741824 / 6 + 5840896 = 184797866; (888943958 / 100) x 50.
        {{}, 444471950, "1073741824", "444471950", "50"},
        {{{"MemoryUsage", "0"}}, 444471950, "1073741824", "444471950", "50"},
        {{{"MemoryUsage", "101"}}, 444471950, "1073741824", "444471950", "50"},
        {{{"MemoryUsage", "100"}}, 888943900, "1073741824", "888943900", "100"},
        {{{"MemoryUsage", "x"}}, 444471950, "1073741824", "444471950", "x"},
        // Slop 1000 KB: reserve 178956970 + 1024000.
        {{{"Slop", "1000"}}, 446880400, "1073741824", "446880400", "50"},
        // BaseReserve 1048576 KB is all the memory: the budget is 1 MB.
        {{{"BaseReserve", "1048576"}}, 1048576, "1073741824", "1048576", "50"},
        {{{"BaseReserve", "-5"}}, 444471950, "1073741824", "444471950", "50"},
        // ApplicationMemory 102400 KB: reserve 17476266 + 5840896; (81540438 / 100) x 50.
        {{{"ApplicationMemory", "102400"}}, 40770200, "104857600", "40770200", "50"},
        {{{"ApplicationMemory", "junk"}}, 444471950, "1073741824", "444471950", "50"},
    };
    for (const Row& row : rows) {
        WritePrefs(row.keys);
        EXPECT_EQ(EMUL_InitMem(), row.budget);
        EXPECT_EQ(PrefsValue("FreeB4SlopAdjust"), row.freeBefore);
        EXPECT_EQ(PrefsValue("FreeSpace"), row.freeSpace);
        EXPECT_EQ(PrefsValue("MemoryUsage"), row.memoryUsage);
        EXPECT_EQ(PrefsValue("AdjustWorkingSetSize"), "0");
        if (row.keys.count("Slop") == 0 && row.keys.count("BaseReserve") == 0) {
            EXPECT_EQ(PrefsValue("Slop"), "0");
        }
    }
}

TEST_F(MemoryManagerTest, WorkingSetRequestsStepDownByOneMegabyte) {
    WritePrefs({{"AdjustWorkingSetSize", "1"}});
    // Three requests are refused and each lowers the next by 1048576. The fourth, 444471950 -
    // 3145728 = 441326222, is accepted, returned as the budget and recorded as the minimum.
    win32::FailWorkingSetSizeForTesting(3);
    EXPECT_EQ(EMUL_InitMem(), 444471950 - 3 * 1048576);
    uint64_t minimum = 0;
    win32::GetRecordedWorkingSetSize(&minimum, nullptr);
    EXPECT_EQ(minimum, 444471950u - 3 * 1048576);
    EXPECT_EQ(PrefsValue("FreeSpace"), "444471950"); // written before the request
}

} // namespace
