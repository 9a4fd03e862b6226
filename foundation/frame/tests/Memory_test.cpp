// Tests of the frame's memory interface: limits, purge requests, refusals and their reports, handle
// utilities, the new handlers and the tracked objects' operators.
#include "FrameTestSupport.h"

#include "foundation/frame/Memory.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using frametest::FrameTest;
using frametest::Reports;

// The 64-bit type matters: 4096 * kMiB is 2^32 and would not fit in 32 bits.
constexpr uint64_t kMiB = 1024 * 1024;

// The library's load puts its new handler in place for the whole program, as loading Elvast would;
// the program's own handler comes back at the end.
class LoadTimeHandler : public ::testing::Environment {
public:
    void SetUp() override { elvast::InstallLoadTimeNewHandler(); }
    void TearDown() override { elvast::RestorePreviousNewHandler(); }
};
// Initialising this constant registers the environment before main runs, so the handler is in
// place before the first test. GoogleTest owns the object and deletes it.
const ::testing::Environment* const kLoadTimeHandler =
    ::testing::AddGlobalTestEnvironment(new LoadTimeHandler);

TEST(MemoryLimitsTest, LimitsAreOrderedAndBounded) {
    struct Row {
        uint64_t soft, hard;
        uint64_t readSoft, readHard;
    };
    // The columns are the limits as set, then as read back. In the first row the hard limit lies
    // below the soft one: the soft value 100 becomes the hard limit, and the soft limit drops 1
    // MiB under it, to 99.
    const Row rows[] = {
        {100 * kMiB, 50 * kMiB, 99 * kMiB, 100 * kMiB},
        {0, 4096 * kMiB, 60 * kMiB, 300 * kMiB}, // soft 0 stored: read as unset
        {10 * kMiB, 20 * kMiB, 10 * kMiB, 20 * kMiB},
        {0, 0, 60 * kMiB, 300 * kMiB}, // no room for a soft limit below a hard limit of 0
    };
    for (const Row& row : rows) {
        U_SetMemUsageLimits(row.soft, row.hard);
        uint64_t soft = 0;
        uint64_t hard = 0;
        U_GetMemUsageLimits(&soft, &hard);
        EXPECT_EQ(soft, row.readSoft) << row.soft << " " << row.hard;
        EXPECT_EQ(hard, row.readHard) << row.soft << " " << row.hard;
    }
    uint64_t storedSoft = 1;
    uint64_t storedHard = 1;
    // The MEM_ getter shows the stored values, without the defaults that the U_ getter puts in for
    // unset ones. A hard limit of 4096 MiB is stored as 0x7FF00000, which is 2047 MiB. Both
    // variables start at 1 so that the stored 0 must really have been written.
    U_SetMemUsageLimits(0, 4096 * kMiB);
    MEM_GetMemUsageLimits(&storedSoft, &storedHard);
    EXPECT_EQ(storedSoft, 0u);
    EXPECT_EQ(storedHard, 0x7FF00000u);
    // Zeros read as unset, so the defaults of 60 and 300 MiB apply again for tests that count on
    // them.
    MEM_SetMemUsageLimits(0, 0);
}

struct PurgeLog {
    std::vector<uint64_t> requested;
    std::vector<uint64_t> excess;
    std::vector<Ptr> pool; // blocks the callback may free, one per call
};

// When an allocation asks for the purge, freed is null and must not be written through. The
// callback returns 0 whether or not it freed a block, so the frame can judge progress only by the
// usage.
int32_t Purge(void* reference, uint64_t requested, uint64_t excess, Boolean fromGrowZone, Boolean* freed) {
    auto* log = static_cast<PurgeLog*>(reference);
    log->requested.push_back(requested);
    log->excess.push_back(excess);
    EXPECT_FALSE(fromGrowZone);
    EXPECT_EQ(freed, nullptr);
    if (!log->pool.empty()) {
        U_FreePtr(log->pool.back());
        log->pool.pop_back();
    }
    return 0;
}

TEST_F(FrameTest, OverTheSoftLimitTheClientIsAskedToPurge) {
    PurgeLog log;
    U_SetPurgeRequestCallback(Purge, &log);
    uint64_t used = 0;
    U_GetMemoryStat(1, &used);
    // Default limits: 60 MiB soft. A request that passes it asks for itself and 1 MiB more; a callback
    // that frees nothing is asked once.
    const uint64_t size = 60 * kMiB - used + 1;
    Ptr big = U_AllocatePtr(0x170050, "picture", size);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(log.requested.size(), 1u);
    EXPECT_EQ(log.requested[0], size + kMiB);
    // The excess works out to 1 MiB + 1: the single byte over the limit plus the extra MiB that is
    // asked for.
    EXPECT_EQ(log.excess[0], used + size + kMiB - 60 * kMiB);
    U_FreePtr(big);

    // A callback that frees a block each time is asked until the usage is within the limit.
    log.requested.clear();
    for (int i = 0; i < 3; ++i) log.pool.push_back(U_AllocatePtrQuiet(5 * kMiB));
    // The usage is read again after the pool is filled, so its three blocks are part of the sum
    // below.
    U_GetMemoryStat(1, &used);
    // The request would take the usage to 72 MiB, 12 over the limit. Freeing 5 MiB a round leaves
    // 7, then 2, then nothing over, hence three calls.
    big = U_AllocatePtr(0x170050, "picture", 60 * kMiB - used + 12 * kMiB);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(log.requested.size(), 3u); // 15 MiB freed in three rounds, the third gets it within
    EXPECT_EQ(log.pool.size(), 0u);
    U_FreePtr(big);
    // The log is a local variable, so the callback must be removed before it goes out of scope.
    U_SetPurgeRequestCallback(nullptr, nullptr);
}

int32_t PurgeFromGrowZone(void* reference, uint64_t requested, uint64_t excess, Boolean fromGrowZone,
                          Boolean* freed) {
    auto* asked = static_cast<std::vector<uint64_t>*>(reference);
    asked->push_back(requested);
    // A grow-zone request is not measured against the soft limit here: the whole request counts as
    // excess.
    EXPECT_EQ(excess, requested);
    EXPECT_TRUE(fromGrowZone);
    *freed = 1;
    return 0;
}

TEST_F(FrameTest, TheEmulationsGrowZoneAsksThePurgeCallback) {
    std::vector<uint64_t> asked;
    ASSERT_EQ(U_SetPurgeRequestCallback(PurgeFromGrowZone, &asked), 0);
    ASSERT_NE(frametest::Fakes().growZone, nullptr);
    // The 1 comes from the callback's freed flag, since the callback itself returns 0.
    EXPECT_EQ(frametest::Fakes().growZone(4096), 1);
    EXPECT_EQ(asked, std::vector<uint64_t>{4096});
    U_PurgeRequestCallback callback = nullptr;
    void* reference = nullptr;
    U_GetPurgeRequestCallback(&callback, &reference);
    EXPECT_EQ(reference, &asked);
    U_SetPurgeRequestCallback(nullptr, nullptr);
    EXPECT_EQ(frametest::Fakes().growZone(4096), 0); // no callback: nothing freed
}

TEST_F(FrameTest, ABirthThatRunsOutOfMemoryFailsWhole) {
    // The fixture has already given birth to the library, so it must die before another birth can
    // be tried. born_ is kept in step by hand.
    U_Death();
    born_ = false;
    win32::ResetMessageBoxes();
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(U_Birth("Starved", 0), 4);
    elvast::SetHeapAllocationFailureForTesting(false);
    // The failed birth speaks through an alert box. The code at its end is split into its upper
    // and lower 16 bits, so ( 23 :: 3 ) stands for 0x170003.
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "Starved can't continue: out of memory while trying to U_Birth\n\n( 23 :: 3 )");
    char name[40];
    EXPECT_EQ(U_GetName(name), 0x1701);
    // The heap and the account entry of the failed birth stay; they are put away here.
    MEM_DisposeHeap(elvast::LibraryHeap());
    elvast::SetLibraryHeap(nullptr);
    // This takes 25 MiB out of the account, which would otherwise stay in the usage seen by later
    // tests.
    U_AccountAllocation(-0x1900000);
}

TEST_F(FrameTest, OverTheHardLimitANamedRequestIsRefusedAndReported) {
    uint64_t used = 0;
    U_GetMemoryStat(1, &used);
    U_SetMemUsageLimits(used + 2 * kMiB, used + 4 * kMiB);
    // One byte more than the 4 MiB of room under the hard limit is enough for a refusal.
    Handle refused = U_AllocateHandle(0x170051, "picture buffer", 4 * kMiB + 1);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    uint64_t room = 0;
    // Statistic 5 is the room left below the hard limit. Sizes in the message are rounded up to
    // whole K: 4 MiB + 1 byte reads as 4097K, and the room is rounded the same way here.
    U_GetMemoryStat(5, &room);
    const std::string expected =
        "Frame test: not enough memory to create picture buffer.\n(4097K requested, " +
        std::to_string((room + 1023) / 1024) + "K available)";
    EXPECT_EQ(Reports()[0].text, expected);
    EXPECT_EQ(Reports()[0].severity, 2);
    EXPECT_EQ(Reports()[0].code, 0x170051);

    Reports().clear();
    EXPECT_EQ(U_AllocatePtr(0x170052, "", 5 * kMiB), nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    // An empty name still gets a report, only without naming the block. Searching backwards from
    // position 0 makes this a test of how the text begins, as the amount available varies.
    EXPECT_EQ(Reports()[0].text.rfind("Frame test: Out of memory.\n(5120K requested, ", 0), 0u);

    Reports().clear();
    EXPECT_EQ(U_AllocateHandleQuiet(5 * kMiB), nullptr);
    EXPECT_EQ(U_AllocatePtrClearQuiet(5 * kMiB), nullptr);
    // A null name, unlike an empty one, silences the report just as the quiet calls do.
    EXPECT_EQ(U_AllocatePtr(0x170053, nullptr, 5 * kMiB), nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FrameTest, RequestsAbove2GiBAreRefused) {
    EXPECT_EQ(U_AllocateHandleQuiet(3 * 1024 * kMiB), nullptr);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(U_AllocatePtr(0x170054, "huge", 0x80000000ull), nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    // 0x80000000 bytes is 2097152K. At this size the message leaves out the name, even though one
    // was given.
    EXPECT_EQ(Reports()[0].text.rfind("Frame test: Out of memory.\n(2097152K requested, ", 0), 0u);
    Handle handle = U_AllocateHandle(0, "small", 10);
    // An oversized resize answers -108, the Toolbox's memory-full error, whereas a resize that
    // fails in the allocator answers 4. The handle keeps its 10 bytes.
    EXPECT_EQ(U_ResizeHandle(0x170055, 0x80000000ull, "small", &handle), -108);
    uint64_t size = 0;
    U_GetHandleSize(handle, &size);
    EXPECT_EQ(size, 10u);
    U_FreeHandle(handle);
}

// Runs the new handler in force, which must throw the frame's bad-allocation exception.
void ExpectNewHandlerThrows() {
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    try {
        // The handler is called directly, as operator new does when it finds no memory, so no real
        // shortage is needed.
        handler();
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& failure) {
        EXPECT_STREQ(failure.what(), "bad allocation");
    }
}

TEST_F(FrameTest, NewHandlerReportsOnlyBetweenBirthAndDeath) {
    ExpectNewHandlerThrows();
    ASSERT_EQ(Reports().size(), 1u);
    // A new handler takes no arguments and cannot know the size wanted, hence 0K.
    EXPECT_EQ(Reports()[0].text, "Frame test: Out of memory. (0K requested)");
    EXPECT_EQ(Reports()[0].code, 0x170028);

    U_Death();
    born_ = false;
    ExpectNewHandlerThrows();
    // After death the handler still throws, but the number of reports stays at one.
    EXPECT_EQ(Reports().size(), 1u);
}

struct Tracked : U_MemTrackedObject {
    char bytes[64];
};

TEST_F(FrameTest, TrackedObjectsLiveInTheLibraryHeap) {
    const uint64_t before = MEM_GetMemUsage();
    Tracked* object = new Tracked;
    // The class operators draw from the library heap, so an object costs its size plus the 8-byte
    // block header.
    EXPECT_EQ(MEM_GetMemUsage(), before + sizeof(Tracked) + 8);
    delete object;
    Tracked* named = new (0x170060, "tracked object") Tracked;
    delete named;
    EXPECT_EQ(MEM_GetMemUsage(), before);

    uint64_t used = 0;
    U_GetMemoryStat(1, &used);
    U_SetMemUsageLimits(used, used + kMiB + 16);
    try {
        // The array needs at least 40000 * 64 = 2560000 bytes, while the hard limit leaves little
        // more than 1 MiB. The refusal is reported under the given code and then thrown, so there
        // is no array to delete.
        new (0x170061, "tracked array") Tracked[40000];
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& failure) {
        EXPECT_STREQ(failure.what(), "bad allocation");
    }
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x170061);
}

TEST_F(FrameTest, HandleUtilities) {
    Handle ten = U_AllocateHandle(0, "ten", 10);
    std::memcpy(*ten, "0123456789", 10);
    Handle five = U_AllocateHandle(0, "five", 5);
    Handle six = U_AllocateHandle(0, "six", 6);
    std::memcpy(*five, "abcde", 5);
    std::memcpy(*six, "ABCDEF", 6);
    // Only handles of equal size can be swapped. Sizes 5 and 6 are refused with 3, the
    // bad-parameter error, and both keep their bytes.
    EXPECT_EQ(U_SwapHandleData(five, six), 3);
    EXPECT_EQ(std::string(*five, 5), "abcde");
    EXPECT_EQ(std::string(*six, 6), "ABCDEF");

    Handle copy = nullptr;
    EXPECT_EQ(U_DuplicateHandle(ten, "copy", &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(*copy, 10), "0123456789");
    std::memcpy(*copy, "9876543210", 10);
    EXPECT_EQ(U_SwapHandleData(ten, copy), 0);
    EXPECT_EQ(std::string(*ten, 10), "9876543210");

    Handle platform = nullptr;
    // This copy belongs to the emulation's heap, so it is disposed of there and is absent from the
    // list freed at the end.
    EXPECT_EQ(U_DuplicateHandleToPlatform(ten, "platform", &platform), 0);
    EXPECT_EQ(MEM_CheckHandleFromHeap(frametest::Fakes().heap, platform), 0);
    Handle back = nullptr;
    EXPECT_EQ(U_DuplicateHandleFromPlatform(platform, "back", &back), 0);
    EXPECT_EQ(std::string(*back, 10), "9876543210");
    MEM_DisposeHandle(frametest::Fakes().heap, platform);

    // Emptying keeps the handle itself valid at size 0, ready to be given a new block.
    EXPECT_EQ(U_EmptyHandle(ten), 0);
    uint64_t size = 99;
    EXPECT_EQ(U_GetHandleSize(ten, &size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(U_ReallocateHandle(20, "ten", ten), 0);
    U_GetHandleSize(ten, &size);
    EXPECT_EQ(size, 20u);

    Reports().clear();
    // Reallocating to size 0 is refused as a bad parameter, the same as a null handle elsewhere.
    // Each refusal makes its own report.
    EXPECT_EQ(U_ReallocateHandle(0, "ten", ten), 3);
    EXPECT_EQ(U_EmptyHandle(nullptr), 3);
    EXPECT_EQ(U_GetHandleSize(nullptr, &size), 3);
    ASSERT_EQ(Reports().size(), 3u);
    EXPECT_EQ(Reports()[0].text,
              "Frame test error: internal verification failure, sorry! {U_ReallocateHandle: bad parameter.}");
    EXPECT_EQ(Reports()[1].text,
              "Frame test error: internal verification failure, sorry! {U_EmptyHandle: Bad parameter.}");
    EXPECT_EQ(Reports()[2].text, "Frame test error: getting size of handle -- a bad parameter was passed.");
    for (Handle handle : {ten, five, six, copy, back}) U_FreeHandle(handle);
}

TEST_F(FrameTest, ForeignHandlesAreNamedInFull) {
    Handle foreign = MEM_NewHandle(frametest::Fakes().heap, 8);
    EXPECT_EQ(U_CheckHandleFromHeap(foreign), 1);
    ASSERT_EQ(Reports().size(), 1u);
    char expected[128];
    // The expected text is built at run time because it holds the addresses of the master pointer
    // and the block.
    std::snprintf(expected, sizeof expected, "Handle is not from U heap. MP:%llx P:%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(foreign)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(*foreign)));
    EXPECT_NE(Reports()[0].text.find(expected), std::string::npos) << Reports()[0].text;
    EXPECT_NE(Reports()[0].text.find("line: 1317 of file: "), std::string::npos);
    MEM_DisposeHandle(frametest::Fakes().heap, foreign);
}

TEST_F(FrameTest, FailedResizesKeepTheCallersBlock) {
    Handle handle = U_AllocateHandle(0, "h", 10);
    std::memcpy(*handle, "0123456789", 10);
    Ptr pointer = U_AllocatePtr(0, "p", 8);
    Ptr old = pointer;
    elvast::SetHeapAllocationFailureForTesting(true);
    EXPECT_EQ(U_ResizeHandle(0x170070, 100, "grown handle", &handle), 4);
    // On failure the caller's pointer variable is neither cleared nor moved, so it can still be
    // used and freed.
    EXPECT_EQ(U_ResizePtr(0x170071, 100, "grown pointer", &pointer), 4);
    elvast::SetHeapAllocationFailureForTesting(false);
    EXPECT_EQ(pointer, old);
    EXPECT_EQ(std::string(*handle, 10), "0123456789");
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(
        Reports()[0].text.rfind("Frame test: not enough memory to create grown handle.\n(1K requested, ", 0),
        0u);
    // The text of error 4 ends with a full stop of its own; the joining format adds one.
    EXPECT_EQ(Reports()[1].text, "Frame test: resizing block -- Out of memory..");
    U_FreeHandle(handle);
    U_FreePtr(pointer);
}

TEST_F(FrameTest, DetachingAResourceCopiesItIntoTheLibraryHeap) {
    // The length of 6 is given explicitly, since the text starts with a zero byte and would
    // otherwise be taken as empty.
    frametest::Fakes().resources[{0x4C537472, 1234}] = std::string("\0\1abc\0", 6);
    Handle resource = frametest::FakeServices().getResource(0x4C537472, 1234);
    Handle slot = resource;
    EXPECT_EQ(U_DetachResource(resource, "strings", &slot), 0);
    ASSERT_NE(slot, resource);
    EXPECT_EQ(U_CheckHandleFromHeap(slot), 0);
    EXPECT_EQ(std::string(*slot, 6), std::string("\0\1abc\0", 6));
    ASSERT_EQ(frametest::Fakes().detached.size(), 1u);
    U_FreeHandle(slot);
    Handle none = nullptr;
    // With a null slot on entry the call still succeeds, but hands back no copy.
    EXPECT_EQ(U_DetachResource(resource, "strings", &none), 0);
    EXPECT_EQ(none, nullptr);
}

// The emulation's heap outlives the library's births and deaths; the usage stays right throughout.
TEST_F(FrameTest, BirthsAndDeathsBesideAnotherHeapKeepTheUsage) {
    Ptr emulationBlock = MEM_NewPtr(frametest::Fakes().heap, 4096);
    U_Death();
    born_ = false;
    // This is the usage with the library dead and the emulation's 4096-byte block still counted.
    // Every round of birth and death must come back to exactly this figure.
    const uint64_t between = MEM_GetMemUsage();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(U_Birth("Frame test", 0), 0);
        Ptr block = U_AllocatePtr(0, "block", 100);
        ASSERT_NE(block, nullptr);
        U_FreePtr(block);
        ASSERT_EQ(U_Death(), 0);
        EXPECT_EQ(MEM_GetMemUsage(), between) << round;
    }
    ASSERT_EQ(U_Birth("Frame test", 0), 0);
    born_ = true;
    // A usage that had wrapped below zero would read as an enormous number and get even this small
    // request refused.
    Ptr admitted = U_AllocatePtr(0, "admitted", 100);
    EXPECT_NE(admitted, nullptr);
    U_FreePtr(admitted);
    MEM_DisposePtr(frametest::Fakes().heap, emulationBlock);
}

TEST_F(FrameTest, MemoryStatistics) {
    uint64_t used = 0;
    // The first argument picks the figure: 1 is the usage, 2 the room below the soft limit, 5 the
    // room below the hard limit. An unknown one such as 9 writes 0.
    U_GetMemoryStat(1, &used);
    EXPECT_EQ(used, MEM_GetMemUsage());
    uint64_t soft = 0;
    uint64_t hard = 0;
    U_GetMemoryStat(2, &soft);
    U_GetMemoryStat(5, &hard);
    EXPECT_EQ(soft, 60 * kMiB - used);
    EXPECT_EQ(hard, 300 * kMiB - used);
    uint64_t limit = 0;
    U_GetNonVMProcessLimit(&limit);
    EXPECT_GT(limit, 0u);
    EXPECT_LE(limit, 300 * kMiB);
    uint64_t other = 7;
    U_GetMemoryStat(9, &other);
    EXPECT_EQ(other, 0u);
    Boolean reached = 0;
    EXPECT_EQ(U_CheckRAMPurgeLimit(&reached), 0);
    EXPECT_TRUE(reached);
}

} // namespace
