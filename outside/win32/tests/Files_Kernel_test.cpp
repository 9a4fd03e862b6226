// Tests of the Windows file stand-in's events and stoppable threads, and the version switch.
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>

namespace win32 {
namespace {

// The second argument of CreateEvent is the starting state: true here, so the first wait succeeds
// without a SetEvent. That wait uses up the signal, and the same call right after it times out.
TEST(FilesEvents, AutoResetLetsOneWaiterThrough) {
    const Handle event = CreateEvent(false, true);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
    // Set and then reset with no wait in between leaves no signal behind, so the next wait runs
    // out its 1 ms.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 1), kWaitTimeout);
    EXPECT_TRUE(CloseHandle(event));
    // The closed handle is used again on purpose: SetEvent returns false, and a wait reports
    // kWaitFailed, not a timeout.
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitFailed);
}

TEST(FilesEvents, ManualResetStaysSet) {
    const Handle event = CreateEvent(true, false);
    EXPECT_TRUE(SetEvent(event));
    // A wait does not clear a manual-reset event, so one SetEvent satisfies both waits.
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    CloseHandle(event);
}

// Shared by the test and its WaitLoop thread. The event is filled in before the thread starts and
// then only read; the other fields are atomic because the thread writes them while the test holds
// the same object.
struct Worker {
    Handle event = nullptr;
    std::atomic<int> wakeups{0};
    std::atomic<uint32_t> lastError{0};
    std::atomic<bool> sawStop{false};
};

// Waits for the event again and again, like a background I/O thread, until a wait fails.
uint32_t WaitLoop(void* argument) {
    auto* worker = static_cast<Worker*>(argument);
    for (;;) {
        if (WaitForSingleObject(worker->event, kInfinite) != kWaitObject0) {
            // The error is read first, before another call can replace the one left by the failed
            // wait.
            worker->lastError = GetLastError();
            worker->sawStop = IsThreadStopRequested();
            return 7;
        }
        ++worker->wakeups;
    }
}

TEST(FilesThreads, TerminateStopsAThreadWaitingOnAnEvent) {
    Worker worker;
    worker.event = CreateEvent(false, false);
    uint32_t id = 0;
    const Handle thread = BeginThreadEx(&WaitLoop, &worker, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(SetEvent(worker.event));
    // WaitLoop returns only when a wait fails, so the thread must still be running, whether or not
    // it has taken the signal yet.
    EXPECT_EQ(WaitForSingleObject(thread, 0), kWaitTimeout);
    // The stop makes the pending infinite wait fail with kErrorOperationAborted, so WaitLoop
    // leaves by its own return and fills in lastError and sawStop. The zero timeout on the next
    // wait checks that the thread has already ended when TerminateThread returns.
    EXPECT_TRUE(TerminateThread(thread, 99));
    EXPECT_EQ(WaitForSingleObject(thread, 0), kWaitObject0);
    EXPECT_EQ(worker.lastError.load(), kErrorOperationAborted);
    EXPECT_TRUE(worker.sawStop.load());
    // The single SetEvent may or may not be consumed before the stop, so the count is 0 or 1; a 2
    // would mean that the auto-reset event let a wait through twice.
    EXPECT_LE(worker.wakeups.load(), 1);
    EXPECT_TRUE(CloseHandle(thread));
    CloseHandle(worker.event);
    EXPECT_FALSE(IsThreadStopRequested()); // this thread is not one of them
}

uint32_t ReturnAtOnce(void* argument) {
    static_cast<std::atomic<bool>*>(argument)->store(true);
    return 3;
}

TEST(FilesThreads, AFinishedThreadCanBeWaitedForAndTerminated) {
    std::atomic<bool> ran{false};
    const Handle thread = BeginThreadEx(&ReturnAtOnce, &ran, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
    EXPECT_TRUE(ran.load());
    // Terminating a thread that has already returned still succeeds while its handle is open;
    // after CloseHandle the same call fails.
    EXPECT_TRUE(TerminateThread(thread, 0));
    CloseHandle(thread);
    EXPECT_FALSE(TerminateThread(thread, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(BeginThreadEx(nullptr, nullptr, nullptr), nullptr);
}

TEST(FilesVersion, TheOlderFamilyIsASwitch) {
    OsVersionInfo info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.platformId, kVerPlatformWin32NT);
    SetWindows9xForTesting(true);
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.platformId, kVerPlatformWin32Windows);
    EXPECT_EQ(info.majorVersion, 4u);
    // The setting outlasts the calls that read it, so it is put back for tests that run later in
    // this process.
    SetWindows9xForTesting(false);
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.platformId, kVerPlatformWin32NT);
}

} // namespace
} // namespace win32

namespace {

TEST(NamedEvents, OneEventPerNameWhileAHandleIsOpen) {
    const char* name = "CorvaneTest:Kernel:Named";
    EXPECT_EQ(win32::OpenEventA(win32::kEventAllAccess, false, name), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorFileNotFound);
    const win32::Handle made = win32::CreateEventA(nullptr, true, false, name);
    ASSERT_NE(made, nullptr);
    // A newly made event leaves 0 here, replacing the error of the failed open above; this is how
    // a caller tells it from an existing one.
    EXPECT_EQ(win32::GetLastError(), 0u);
    // Asks for an auto-reset event that starts set, the opposite of the first call on both counts,
    // so the waits below can show that these arguments are ignored for a name in use.
    const win32::Handle again = win32::CreateEventA(nullptr, false, true, name);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorAlreadyExists);
    const win32::Handle opened = win32::OpenEventA(win32::kEventAllAccess, false, name);
    ASSERT_NE(opened, nullptr);
    // One event behind the three handles, with the first one's kind and state.
    EXPECT_EQ(win32::WaitForSingleObject(opened, 0), win32::kWaitTimeout);
    ASSERT_TRUE(win32::SetEvent(made));
    EXPECT_EQ(win32::WaitForSingleObject(again, 0), win32::kWaitObject0);
    EXPECT_EQ(win32::WaitForSingleObject(opened, 0), win32::kWaitObject0); // manual reset
    for (const win32::Handle handle : {made, again, opened}) EXPECT_TRUE(win32::CloseHandle(handle));
    EXPECT_EQ(win32::OpenEventA(win32::kEventAllAccess, false, name), nullptr); // the name went with them
}

} // namespace
