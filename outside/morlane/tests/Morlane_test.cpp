// Tests of the operating-system utility stand-in: the ordinal table, re-entrant mutexes, semaphore
// maxima, auto-reset events, timed waits on every kind, refused handles and the thread start gate.
#include "outside/morlane/Morlane.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "outside/win32/Modules.h"

namespace {

using namespace morlane;

TEST(Morlane, EveryOrdinalResolvesToItsCall) {
    ASSERT_TRUE(Install());
    win32::HMODULE module = win32::LoadLibraryA("MORLANE.dll");
    ASSERT_NE(module, nullptr);
    const struct {
        uint16_t ordinal;
        const char* name;
        void* address;
    } rows[] = {
        {22, "SysCreateMutex", reinterpret_cast<void*>(&SysCreateMutex)},
        {21, "SysLockMutex", reinterpret_cast<void*>(&SysLockMutex)},
        {23, "SysUnlockMutex", reinterpret_cast<void*>(&SysUnlockMutex)},
        {35, "SysTryLockMutex", reinterpret_cast<void*>(&SysTryLockMutex)},
        {34, "SysCompareGuid", reinterpret_cast<void*>(&SysCompareGuid)},
        {24, "SysIncrementCount", reinterpret_cast<void*>(&SysIncrementCount)},
        {25, "SysDecrementCount", reinterpret_cast<void*>(&SysDecrementCount)},
        {32, "SysWaitForEitherObject", reinterpret_cast<void*>(&SysWaitForEitherObject)},
        {20, "SysDestroyMutex", reinterpret_cast<void*>(&SysDestroyMutex)},
        {15, "SysCreateSemaphore", reinterpret_cast<void*>(&SysCreateSemaphore)},
        {16, "SysReleaseSemaphore", reinterpret_cast<void*>(&SysReleaseSemaphore)},
        {17, "SysDestroySemaphore", reinterpret_cast<void*>(&SysDestroySemaphore)},
        {18, "SysWaitForObject", reinterpret_cast<void*>(&SysWaitForObject)},
        {4, "SysGetCurrentThreadId", reinterpret_cast<void*>(&SysGetCurrentThreadId)},
        {26, "SysCreateEvent", reinterpret_cast<void*>(&SysCreateEvent)},
        {29, "SysSetEvent", reinterpret_cast<void*>(&SysSetEvent)},
        {30, "SysDestroyEvent", reinterpret_cast<void*>(&SysDestroyEvent)},
        {28, "SysResetEvent", reinterpret_cast<void*>(&SysResetEvent)},
        {31, "SysSetThreadPriority", reinterpret_cast<void*>(&SysSetThreadPriority)},
        {6, "SysSleep", reinterpret_cast<void*>(&SysSleep)},
        {101, "SysStartThread", reinterpret_cast<void*>(&SysStartThread)},
        {5, "SysRunThread", reinterpret_cast<void*>(&SysRunThread)},
        {9, "SysCloseThread", reinterpret_cast<void*>(&SysCloseThread)},
        {62, "MLCreateSwapSet", reinterpret_cast<void*>(&MLCreateSwapSet)},
        {63, "MLDestroySwapSet", reinterpret_cast<void*>(&MLDestroySwapSet)},
        {53, "MLOpenSwapFile", reinterpret_cast<void*>(&MLOpenSwapFile)},
        {54, "MLWriteFile", reinterpret_cast<void*>(&MLWriteFile)},
        {55, "MLReadFile", reinterpret_cast<void*>(&MLReadFile)},
        {56, "MLCloseFile", reinterpret_cast<void*>(&MLCloseFile)},
        {52, "MLDeleteSwapFile", reinterpret_cast<void*>(&MLDeleteSwapFile)},
        {57, "MLGetSwapPrefix", reinterpret_cast<void*>(&MLGetSwapPrefix)},
        {58, "MLGetSwapPrefixText", reinterpret_cast<void*>(&MLGetSwapPrefixText)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal)), row.address)
            << row.name;
        EXPECT_EQ(win32::GetProcAddress(module, row.name), row.address) << row.name;
    }
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(19)), nullptr);
    win32::FreeLibrary(module);
    Uninstall();
}

TEST(Morlane, IdentifiersAreOrderedByTheirBytes) {
    const uint8_t low[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t high[16] = {0x01};
    const uint8_t lastDiffers[16] = {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_LT(SysCompareGuid(low, high), 0);
    EXPECT_GT(SysCompareGuid(high, low), 0);
    EXPECT_EQ(SysCompareGuid(high, high), 0);
    EXPECT_LT(SysCompareGuid(high, lastDiffers), 0) << "the sixteenth byte counts";
}

TEST(Morlane, MutexIsReentrantForItsOwner) {
    const SysHandle mutex = SysCreateMutex();
    ASSERT_NE(mutex, 0u);
    ASSERT_EQ(SysLockMutex(mutex), 1);
    ASSERT_EQ(SysLockMutex(mutex), 1) << "the owner locks again at once";
    auto otherTries = [mutex] {
        int32_t answer = 0;
        std::thread other([&] {
            answer = SysWaitForObject(mutex, 0);
            if (answer == kSysWaitSignalled) SysUnlockMutex(mutex);
        });
        other.join();
        return answer;
    };
    int32_t notOwner = -2;
    std::thread([&] { notOwner = SysUnlockMutex(mutex); }).join();
    EXPECT_EQ(notOwner, 0) << "only the owner unlocks";
    EXPECT_EQ(otherTries(), kSysWaitTimedOut);
    ASSERT_EQ(SysUnlockMutex(mutex), 1);
    EXPECT_EQ(otherTries(), kSysWaitTimedOut) << "one level still held";
    ASSERT_EQ(SysUnlockMutex(mutex), 1);
    EXPECT_EQ(otherTries(), kSysWaitSignalled);
    EXPECT_EQ(SysUnlockMutex(mutex), 0);
    EXPECT_EQ(SysDestroyMutex(mutex), 1);
    EXPECT_EQ(SysLockMutex(mutex), 0) << "a closed handle is refused";
}

TEST(Morlane, SemaphoreKeepsToItsMaximum) {
    EXPECT_EQ(SysCreateSemaphore(2, 1, nullptr), 0u);
    EXPECT_EQ(SysCreateSemaphore(0, 0, nullptr), 0u);
    const SysHandle semaphore = SysCreateSemaphore(1, 1, nullptr);
    ASSERT_NE(semaphore, 0u);
    EXPECT_EQ(SysReleaseSemaphore(semaphore, 1, nullptr), 0) << "already at its maximum";
    EXPECT_EQ(SysWaitForObject(semaphore, 0), kSysWaitSignalled);
    EXPECT_EQ(SysWaitForObject(semaphore, 10), kSysWaitTimedOut);
    int32_t previous = -1;
    EXPECT_EQ(SysReleaseSemaphore(semaphore, 1, &previous), 1);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(SysReleaseSemaphore(semaphore, 1, nullptr), 0);
    EXPECT_EQ(SysWaitForObject(semaphore, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_EQ(SysDestroySemaphore(semaphore), 1);
    EXPECT_EQ(SysDestroySemaphore(semaphore), 0);
}

TEST(Morlane, EventLetsOneWaitThroughAndClears) {
    const SysHandle event = SysCreateEvent(0, 0, nullptr);
    ASSERT_NE(event, 0u);
    EXPECT_EQ(SysWaitForObject(event, 0), kSysWaitTimedOut) << "created unsignalled";
    EXPECT_NE(SysSetEvent(event), 0);
    EXPECT_EQ(SysWaitForObject(event, 0), kSysWaitSignalled);
    EXPECT_EQ(SysWaitForObject(event, 10), kSysWaitTimedOut) << "auto-reset";
    // A waiter without limit wakes when another thread sets the event.
    std::atomic<int32_t> answer{-2};
    std::thread waiter([&] { answer = SysWaitForObject(event, kSysNoTimeLimit); });
    EXPECT_NE(SysSetEvent(event), 0);
    waiter.join();
    EXPECT_EQ(answer.load(), kSysWaitSignalled);
    EXPECT_EQ(SysDestroyEvent(event), 1);
    EXPECT_EQ(SysSetEvent(event), 0);
}

TEST(Morlane, ManualEventStaysSetUntilReset) {
    const SysHandle event = SysCreateEvent(1, 0, nullptr);
    ASSERT_NE(event, 0u);
    EXPECT_NE(SysSetEvent(event), 0);
    EXPECT_EQ(SysWaitForObject(event, 0), kSysWaitSignalled);
    EXPECT_EQ(SysWaitForObject(event, 0), kSysWaitSignalled) << "manual-reset";
    EXPECT_NE(SysResetEvent(event), 0);
    EXPECT_EQ(SysWaitForObject(event, 0), kSysWaitTimedOut);
    EXPECT_EQ(SysDestroyEvent(event), 1);
    EXPECT_EQ(SysResetEvent(event), 0) << "a closed handle";
}

uint32_t WaitForGo(void* argument) {
    auto* go = static_cast<SysHandle*>(argument);
    return SysWaitForObject(*go, kSysNoTimeLimit) == kSysWaitSignalled ? 7 : 1;
}

uint32_t Mark(void* argument) {
    static_cast<std::atomic<uint32_t>*>(argument)->store(SysGetCurrentThreadId());
    return 0;
}

TEST(Morlane, ThreadRunsOnlyAfterRunAndIsWaitedOn) {
    std::atomic<uint32_t> ran{0};
    const SysHandle thread = SysStartThread(&Mark, &ran, 0, 2, nullptr, 0);
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(SysWaitForObject(thread, 20), kSysWaitTimedOut) << "nothing runs before SysRunThread";
    EXPECT_EQ(ran.load(), 0u);
    EXPECT_EQ(SysRunThread(thread), 1);
    EXPECT_EQ(SysWaitForObject(thread, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_NE(ran.load(), 0u);
    EXPECT_NE(ran.load(), SysGetCurrentThreadId()) << "the thread has its own identifier";
    EXPECT_EQ(SysGetCurrentThreadId(), SysGetCurrentThreadId());
    EXPECT_EQ(SysCloseThread(thread), 1);
    EXPECT_EQ(SysCloseThread(thread), 0);

    // A thread blocked on an event: the timed wait answers the time-out, then the end.
    SysHandle go = SysCreateEvent(0, 0, nullptr);
    const SysHandle blocked = SysStartThread(&WaitForGo, &go, 0, 2, nullptr, 0);
    ASSERT_NE(blocked, 0u);
    SysRunThread(blocked);
    EXPECT_EQ(SysWaitForObject(blocked, 20), kSysWaitTimedOut);
    SysSetEvent(go);
    EXPECT_EQ(SysWaitForObject(blocked, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_EQ(SysCloseThread(blocked), 1);
    SysDestroyEvent(go);

    // Closed without running: the function never runs.
    std::atomic<uint32_t> never{0};
    const SysHandle unrun = SysStartThread(&Mark, &never, 0, 2, nullptr, 0);
    EXPECT_EQ(SysCloseThread(unrun), 1);
    EXPECT_EQ(never.load(), 0u);
    EXPECT_EQ(SysStartThread(nullptr, nullptr, 0, 2, nullptr, 0), 0u);
}

TEST(Morlane, WaitOnNothingFails) {
    const SysHandle semaphore = SysCreateSemaphore(0, 1, nullptr);
    SysDestroySemaphore(semaphore);
    for (SysHandle handle : {SysHandle{0}, semaphore, SysHandle{0xDEADBEEF}, ~SysHandle{0}})
        EXPECT_EQ(SysWaitForObject(handle, 0), kSysWaitFailed) << handle;
    // A handle of the wrong kind does nothing.
    const SysHandle event = SysCreateEvent(0, 0, nullptr);
    EXPECT_EQ(SysLockMutex(event), 0);
    EXPECT_EQ(SysReleaseSemaphore(event, 1, nullptr), 0);
    EXPECT_EQ(SysDestroyMutex(event), 0);
    EXPECT_EQ(SysRunThread(event), 0);
    EXPECT_EQ(SysDestroyEvent(event), 1);
}

TEST(Morlane, TryLockNeverWaits) {
    const SysHandle mutex = SysCreateMutex();
    ASSERT_EQ(SysTryLockMutex(mutex), 1);
    EXPECT_EQ(SysTryLockMutex(mutex), 1) << "the owner, one level deeper";
    int32_t other = -1;
    std::thread([&] { other = SysTryLockMutex(mutex); }).join();
    EXPECT_EQ(other, 0) << "held by another thread: refused at once";
    EXPECT_EQ(SysUnlockMutex(mutex), 1);
    EXPECT_EQ(SysUnlockMutex(mutex), 1);
    std::thread([&] {
        other = SysTryLockMutex(mutex);
        SysUnlockMutex(mutex);
    }).join();
    EXPECT_EQ(other, 1);
    SysDestroyMutex(mutex);
    EXPECT_EQ(SysTryLockMutex(mutex), 0);
    EXPECT_EQ(SysTryLockMutex(0), 0);
}

TEST(Morlane, MutexCreationFailsOnRequest) {
    SetMutexCreationFailureForTesting(true);
    EXPECT_EQ(SysCreateMutex(), 0u);
    SetMutexCreationFailureForTesting(false);
    const SysHandle mutex = SysCreateMutex();
    EXPECT_NE(mutex, 0u);
    SysDestroyMutex(mutex);
}

TEST(Morlane, CountsStepAtomicallyAndAnswerTheNewValue) {
    const struct {
        int32_t before;
        int32_t (*step)(int32_t*);
        int32_t after;
    } rows[] = {
        {0, &SysIncrementCount, 1},
        {1, &SysDecrementCount, 0},
        {0, &SysDecrementCount, -1},
        {INT32_MAX, &SysIncrementCount, INT32_MIN},
        {INT32_MIN, &SysDecrementCount, INT32_MAX},
    };
    for (const auto& row : rows) {
        int32_t count = row.before;
        EXPECT_EQ(row.step(&count), row.after) << row.before;
        EXPECT_EQ(count, row.after);
    }
    EXPECT_EQ(SysIncrementCount(nullptr), 0);
    EXPECT_EQ(SysDecrementCount(nullptr), 0);

    int32_t shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                SysIncrementCount(&shared);
                SysIncrementCount(&shared);
                SysDecrementCount(&shared);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared, 40000);
}

TEST(Morlane, EitherWaitTellsWhichObjectEndedIt) {
    const SysHandle stop = SysCreateEvent(1, 0, nullptr);
    const SysHandle work = SysCreateSemaphore(0, 10, nullptr);
    uint8_t firstEnded = 7;
    EXPECT_EQ(SysWaitForEitherObject(stop, work, &firstEnded, 0), kSysWaitTimedOut);
    SysReleaseSemaphore(work, 1, nullptr);
    EXPECT_EQ(SysWaitForEitherObject(stop, work, &firstEnded, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_EQ(firstEnded, 0) << "the second ended it";
    EXPECT_EQ(SysWaitForObject(work, 0), kSysWaitTimedOut) << "and its count was taken";
    SysReleaseSemaphore(work, 1, nullptr);
    SysSetEvent(stop);
    EXPECT_EQ(SysWaitForEitherObject(stop, work, &firstEnded, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_NE(firstEnded, 0) << "both signalled: the first wins";
    EXPECT_EQ(SysWaitForObject(work, 0), kSysWaitSignalled) << "the second keeps its count";
    EXPECT_EQ(SysWaitForEitherObject(stop, work, nullptr, 0), kSysWaitSignalled) << "manual reset: still set";

    // A blocked waiter wakes when another thread signals; a mutex and a thread's end take part too.
    const SysHandle mutex = SysCreateMutex();
    SysLockMutex(mutex);
    std::atomic<int32_t> answer{-2};
    uint8_t otherFirst = 7;
    const SysHandle never = SysCreateEvent(0, 0, nullptr);
    std::thread waiter([&] {
        answer = SysWaitForEitherObject(never, mutex, &otherFirst, kSysNoTimeLimit);
        if (answer == kSysWaitSignalled) SysUnlockMutex(mutex);
    });
    SysUnlockMutex(mutex);
    waiter.join();
    EXPECT_EQ(answer.load(), kSysWaitSignalled);
    EXPECT_EQ(otherFirst, 0);
    std::atomic<uint32_t> ran{0};
    const SysHandle thread = SysStartThread(&Mark, &ran, 0, 0, nullptr, 0);
    EXPECT_EQ(SysWaitForEitherObject(never, thread, &firstEnded, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_EQ(firstEnded, 0);

    // Nothing to wait on: refused, the flag untouched.
    const SysHandle closed = SysCreateEvent(0, 0, nullptr);
    SysDestroyEvent(closed);
    firstEnded = 7;
    for (const auto& pair :
         {std::pair{closed, work}, std::pair{work, SysHandle{0}}, std::pair{stop, ~SysHandle{0}}})
        EXPECT_EQ(SysWaitForEitherObject(pair.first, pair.second, &firstEnded, 0), kSysWaitFailed);
    EXPECT_EQ(firstEnded, 7);
    SysCloseThread(thread);
    SysDestroyMutex(mutex);
    SysDestroyEvent(never);
    SysDestroyEvent(stop);
    SysDestroySemaphore(work);
}

struct NameProbe {
    char name[32] = {};
};

uint32_t ReadName(void* argument) {
    pthread_getname_np(pthread_self(), static_cast<NameProbe*>(argument)->name, sizeof NameProbe::name);
    return 0;
}

// How many threads of this process the kernel shows under the name.
int ThreadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

// The same count once every thread of the name has gone: a thread joined a moment ago may still be
// listed while the kernel ends it, so the count is taken again (for up to about five seconds) while any
// is listed.
int ThreadsNamedOnceGone(const std::string& name) {
    int count = ThreadsNamed(name);
    for (int attempt = 0; count > 0 && attempt < 5000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadsNamed(name);
    }
    return count;
}

TEST(Morlane, ThreadPriorityIsStoredPerThread) {
    SysHandle go = SysCreateEvent(1, 0, nullptr);
    const SysHandle thread = SysStartThread(&WaitForGo, &go, 0, 0, "prio", 0);
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(SysGetThreadPriority(thread), 0);
    EXPECT_NE(SysSetThreadPriority(thread, -1), 0);
    EXPECT_EQ(SysGetThreadPriority(thread), -1);
    EXPECT_EQ(SysSetThreadPriority(go, -1), 0) << "an event is no thread";
    SysSetEvent(go);
    EXPECT_EQ(SysWaitForObject(thread, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_EQ(SysCloseThread(thread), 1);
    EXPECT_EQ(ThreadsNamedOnceGone("prio"), 0) << "an ended thread is joined when its handle closes";
    SysDestroyEvent(go);
}

TEST(Morlane, ModeZeroStartsAtOnceUnderItsName) {
    const struct {
        const char* name;
        int32_t nameBytes;
        const char* seen;
    } rows[] = {
        {"VexilTaskQ", 0, "VexilTaskQ"},
        {"AVeryLongWorkerName", 0, "AVeryLongWorker"},
        {"VexilRender-and-more", 11, "VexilRender"},
    };
    for (const auto& row : rows) {
        NameProbe probe;
        const SysHandle thread = SysStartThread(&ReadName, &probe, 0, 0, row.name, row.nameBytes);
        ASSERT_NE(thread, 0u);
        EXPECT_EQ(SysWaitForObject(thread, kSysNoTimeLimit), kSysWaitSignalled) << "ran without SysRunThread";
        EXPECT_EQ(SysRunThread(thread), 0) << "it was not waiting to";
        EXPECT_STREQ(probe.name, row.seen);
        SysCloseThread(thread);
    }
    // Mode 2 keeps waiting for SysRunThread, with its name already given.
    NameProbe probe;
    const SysHandle gated = SysStartThread(&ReadName, &probe, 0, 2, "Gated", 0);
    EXPECT_EQ(SysWaitForObject(gated, 0), kSysWaitTimedOut);
    EXPECT_EQ(SysRunThread(gated), 1);
    EXPECT_EQ(SysWaitForObject(gated, kSysNoTimeLimit), kSysWaitSignalled);
    EXPECT_STREQ(probe.name, "Gated");
    SysCloseThread(gated);
}

} // namespace

namespace {

// A swap set made below a test folder of its own, destroyed (with the folder) at the end.
class SwapSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/corvane-morlane-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        SetSwapFolderForTesting(root_.c_str());
        ASSERT_NE(MLCreateSwapSet(&set_, "CG Cache"), 0);
        ASSERT_NE(set_, 0u);
    }
    void TearDown() override {
        SetSwapFaultsForTesting(false, -1);
        if (set_ != 0) MLDestroySwapSet(set_);
        SetSwapFolderForTesting(nullptr);
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    std::string root_;
    SysHandle set_ = 0;
};

TEST_F(SwapSetTest, FilesRoundTripAsItemsAndGoWithTheSet) {
    const std::string folder = SwapSetFolderForTesting(set_);
    ASSERT_EQ(folder.rfind(root_ + "/", 0), 0u) << folder;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a private folder";

    const SysHandle out = MLOpenSwapFile(set_, "P1_Character_0", "wb");
    ASSERT_NE(out, 0u);
    const int32_t length = 12;
    const char record[12] = "eleven+zero";
    EXPECT_EQ(MLWriteFile(&length, 4, 1, out), 1u);
    EXPECT_EQ(MLWriteFile(record, 12, 1, out), 1u);
    EXPECT_EQ(MLCloseFile(out), 1);
    EXPECT_EQ(MLCloseFile(out), 0) << "closed once";
    ASSERT_EQ(::stat((folder + "/P1_Character_0").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 16);
    EXPECT_EQ(MLOpenSwapFile(set_, "P1_Character_0", "wb"), 0u) << "a name is made once";

    const SysHandle in = MLOpenSwapFile(set_, "P1_Character_0", "rb");
    ASSERT_NE(in, 0u);
    int32_t readLength = 0;
    char readBack[12] = {};
    EXPECT_EQ(MLReadFile(&readLength, 4, 1, in), 1u);
    EXPECT_EQ(readLength, 12);
    EXPECT_EQ(MLReadFile(readBack, 12, 1, in), 1u);
    EXPECT_EQ(std::memcmp(readBack, record, 12), 0);
    EXPECT_EQ(MLReadFile(readBack, 4, 1, in), 0u) << "at the end no whole item is left";
    EXPECT_EQ(MLCloseFile(in), 1);

    EXPECT_NE(MLOpenSwapFile(set_, "second", "wb"), 0u);
    ASSERT_EQ(MLDestroySwapSet(set_), 1);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the set's files go with it";
    EXPECT_EQ(MLDestroySwapSet(set_), 0);
    set_ = 0;
}

TEST_F(SwapSetTest, SetsLeftOpenGoWhenTheirOwnProcessExits) {
    const std::string parents = SwapSetFolderForTesting(set_);
    // A child that makes a set and exits without destroying it: its exit removes that set's folder,
    // and not the parent's, which the child inherited.
    EXPECT_EXIT(
        {
            SysHandle child = 0;
            if (MLCreateSwapSet(&child, "CG Cache") == 0 || SwapSetFolderForTesting(child) == parents)
                _exit(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        left.push_back(entry.path().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], parents);
}

TEST_F(SwapSetTest, RefusesNamesOutsideTheSetModesAndLinks) {
    const std::string folder = SwapSetFolderForTesting(set_);
    for (const char* name : {"", ".", "..", "../escape", "a/b", "/etc/passwd"})
        EXPECT_EQ(MLOpenSwapFile(set_, name, "wb"), 0u) << name;
    EXPECT_EQ(MLOpenSwapFile(set_, "x", "r+"), 0u);
    EXPECT_EQ(MLOpenSwapFile(set_, "missing", "rb"), 0u);
    EXPECT_EQ(MLOpenSwapFile(0, "x", "wb"), 0u);
    ASSERT_EQ(::symlink((root_ + "/outside").c_str(), (folder + "/link").c_str()), 0);
    EXPECT_EQ(MLOpenSwapFile(set_, "link", "wb"), 0u) << "never written through a link";
    EXPECT_EQ(MLOpenSwapFile(set_, "link", "rb"), 0u);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/outside"));
    EXPECT_EQ(MLDeleteSwapFile(set_, "missing"), 0);
    EXPECT_EQ(MLDeleteSwapFile(set_, "../corvane"), 0);
    EXPECT_EQ(MLDeleteSwapFile(set_, "link"), 1) << "the link itself goes";
}

TEST_F(SwapSetTest, FaultSwitchFailsOpensAndShortensWrites) {
    SetSwapFaultsForTesting(true, -1);
    EXPECT_EQ(MLOpenSwapFile(set_, "a", "wb"), 0u);
    SetSwapFaultsForTesting(false, 6);
    const SysHandle out = MLOpenSwapFile(set_, "a", "wb");
    ASSERT_NE(out, 0u);
    const int32_t length = 8;
    const char record[8] = "1234567";
    EXPECT_EQ(MLWriteFile(&length, 4, 1, out), 1u);
    EXPECT_EQ(MLWriteFile(record, 8, 1, out), 0u) << "2 bytes of 8: no whole item";
    EXPECT_EQ(MLCloseFile(out), 1);
    SetSwapFaultsForTesting(false, -1);
    EXPECT_EQ(std::filesystem::file_size(SwapSetFolderForTesting(set_) + "/a"), 6u);
    EXPECT_EQ(MLDeleteSwapFile(set_, "a"), 1);
}

TEST(MorlaneSwapPrefix, TextFitsAndIsFixedForTheProcess) {
    char first[65] = {}, second[65] = {};
    EXPECT_EQ(MLGetSwapPrefix(), MLGetSwapPrefix());
    ASSERT_NE(MLGetSwapPrefixText(MLGetSwapPrefix(), first), 0);
    ASSERT_NE(MLGetSwapPrefixText(MLGetSwapPrefix(), second), 0);
    EXPECT_STREQ(first, second);
    EXPECT_GT(std::strlen(first), 0u);
    EXPECT_LE(std::strlen(first), 64u);
    EXPECT_EQ(std::strchr(first, '/'), nullptr);
}

} // namespace
