// Tests of the OS thread stand-in: suspended start, resume counts, timed waits, cancelled start, priorities.
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <pthread.h>

namespace {

// Drives win32::Thread through its life: created gated, resumed or cancelled, waited for, joined
// and asked for its exit code. The start routines get a Probe as their argument and record in it
// what happened on the new thread, which the test reads from its own thread. A probe is declared
// before its thread handle, so it is destroyed after it and stays valid while the routine may run.
// Tests of refusals clear the last error first, so that the code they read comes from the refused
// call. Priorities of the process and of the test's own thread are set back at the end.
struct Probe {
    // Atomic because a test polls it while the routine is still running.
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    // Not atomic: it may be read only after the thread was joined.
    std::thread::id ranOn;
};

uint32_t CountRun(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    probe->ranOn = std::this_thread::get_id();
    probe->runs.fetch_add(1);
    // A value other than zero, so that ExitCode can be told from a default of 0.
    return 7;
}

// Counts itself first and then spins, so a test that sees runs at 1 knows that the routine is
// running and stays so until release is set.
uint32_t RunUntilReleased(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    probe->runs.fetch_add(1);
    while (!probe->release.load()) std::this_thread::yield();
    return 0;
}

uint32_t Throw(void*) {
    throw 1;
}

TEST(ThreadsTest, StartsOnlyAfterTheSuspendCountReachesZero) {
    Probe probe;
    auto thread = win32::Thread::CreateSuspended(&CountRun, &probe, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Suspend(), 1u); // count 1 -> 2
    EXPECT_EQ(thread->Resume(), 2u);  // 2 -> 1, still gated
    // A wait of 0 only asks for the state: the gated thread has not ended, so it times out.
    EXPECT_EQ(thread->Wait(0), win32::kWaitTimeout);
    EXPECT_EQ(probe.runs.load(), 0);
    EXPECT_EQ(thread->Resume(), 1u); // 1 -> 0, starts
    EXPECT_EQ(thread->Wait(win32::kInfinite), win32::kWaitObject0);
    thread->Join();
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_NE(probe.ranOn, std::this_thread::get_id());
    EXPECT_EQ(thread->ExitCode(), 7u);
    EXPECT_EQ(thread->Resume(), 0u); // an ended thread has count 0
}

TEST(ThreadsTest, ARunningThreadCannotBeSuspended) {
    Probe probe;
    auto thread = win32::Thread::CreateSuspended(&RunUntilReleased, &probe, 0);
    ASSERT_NE(thread, nullptr);
    thread->Resume();
    while (probe.runs.load() == 0) std::this_thread::yield();
    win32::SetLastError(0);
    EXPECT_EQ(thread->Suspend(), win32::kSuspendCountFailed);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorNotSupported);
    // The refused Suspend and the time-out together show the thread still at work.
    EXPECT_EQ(thread->Wait(1), win32::kWaitTimeout);
    EXPECT_FALSE(thread->CancelStart());
    // Must come before the join, which would otherwise wait forever for the spinning routine.
    probe.release = true;
    thread->Join();
}

TEST(ThreadsTest, CancelledStartNeverRunsTheRoutine) {
    Probe probe;
    auto thread = win32::Thread::CreateSuspended(&CountRun, &probe, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->CancelStart());
    // An infinite wait returns here only because cancelling counts as the thread's end.
    EXPECT_EQ(thread->Wait(win32::kInfinite), win32::kWaitObject0);
    EXPECT_EQ(thread->Resume(), 0u);
    thread->Join();
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(ThreadsTest, ClosingANeverResumedHandleReleasesTheThread) {
    Probe probe;
    // Destroying the handle of a gated thread must return, not hang, and must not let the routine
    // run.
    win32::Thread::CreateSuspended(&CountRun, &probe, 0).reset();
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(ThreadsTest, AnExceptionEndsTheThreadWithTheExceptionCode) {
    auto thread = win32::Thread::CreateSuspended(&Throw, nullptr, 0);
    ASSERT_NE(thread, nullptr);
    thread->Resume();
    thread->Join();
    EXPECT_EQ(thread->ExitCode(), win32::kExitCodeException);
}

TEST(ThreadsTest, TakesAStackSizeAndGivesDistinctIds) {
    Probe smallProbe;
    Probe largeProbe;
    auto small = win32::Thread::CreateSuspended(&CountRun, &smallProbe, 1); // raised to the minimum
    auto large = win32::Thread::CreateSuspended(&CountRun, &largeProbe, 1u << 20);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Compared while both threads are still gated, so neither id can have been freed and given out
    // again.
    EXPECT_NE(small->Id(), large->Id());
    small->Resume();
    large->Resume();
    small->Join();
    large->Join();
    EXPECT_EQ(smallProbe.runs.load(), 1);
    EXPECT_EQ(largeProbe.runs.load(), 1);
}

TEST(ThreadsTest, RefusesANullStartRoutine) {
    win32::SetLastError(0);
    EXPECT_EQ(win32::Thread::CreateSuspended(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

TEST(ThreadsTest, PriorityIsStoredAndAnsweredBack) {
    Probe probe;
    auto thread = win32::Thread::CreateSuspended(&CountRun, &probe, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetPriority(), win32::kThreadPriorityNormal);
    EXPECT_TRUE(thread->SetPriority(win32::kThreadPriorityTimeCritical));
    // The thread is never resumed: its priority can be set and read while it is gated.
    EXPECT_EQ(thread->GetPriority(), win32::kThreadPriorityTimeCritical);
}

TEST(ThreadsTest, IsCurrentOnlyOnTheThreadItself) {
    std::atomic<bool> current{false};
    struct Context {
        win32::Thread* thread;
        std::atomic<bool>* current;
    };
    // The handle does not exist yet, so its pointer is filled in after creation. The gate makes
    // that possible: the routine reads it only after Resume.
    Context context{nullptr, &current};
    auto thread = win32::Thread::CreateSuspended(
        [](void* argument) -> uint32_t {
            auto* c = static_cast<Context*>(argument);
            c->current->store(c->thread->IsCurrent());
            return 0;
        },
        &context, 0);
    ASSERT_NE(thread, nullptr);
    context.thread = thread.get();
    EXPECT_FALSE(thread->IsCurrent());
    thread->Resume();
    thread->Join();
    EXPECT_TRUE(current.load());
}

TEST(ThreadsTest, LastErrorIsPerThread) {
    win32::SetLastError(42);
    std::thread other([] {
        // A new thread starts with 0, not with the 42 of the thread that made it.
        EXPECT_EQ(win32::GetLastError(), 0u);
        win32::SetLastError(7);
    });
    other.join();
    EXPECT_EQ(win32::GetLastError(), 42u);
}

// The calling thread's priority: a stand-in thread's is its handle's; any other thread keeps its own.
uint32_t RaiseOwnPriority(void*) {
    // The result becomes the thread's exit code, 0 when the priority was taken.
    return win32::SetCurrentThreadPriority(win32::kThreadPriorityHighest) ? 0 : 1;
}

TEST(ThreadsTest, TheCallingThreadsPriorityIsItsHandlesOrItsOwn) {
    auto thread = win32::Thread::CreateSuspended(RaiseOwnPriority, nullptr, 0);
    ASSERT_NE(thread, nullptr);
    thread->Resume();
    thread->Join();
    EXPECT_EQ(thread->GetPriority(), win32::kThreadPriorityHighest);
    EXPECT_EQ(win32::GetCurrentThreadPriority(), win32::kThreadPriorityNormal);
    EXPECT_TRUE(win32::SetCurrentThreadPriority(win32::kThreadPriorityLowest));
    // A start value that is no expected answer, so a lambda that wrote nothing would fail the
    // test.
    int32_t other = 99;
    std::thread([&] { other = win32::GetCurrentThreadPriority(); }).join();
    EXPECT_EQ(other, win32::kThreadPriorityNormal);
    EXPECT_EQ(win32::GetCurrentThreadPriority(), win32::kThreadPriorityLowest);
    // The test's thread goes on to run other tests, so its priority is put back.
    EXPECT_TRUE(win32::SetCurrentThreadPriority(win32::kThreadPriorityNormal));
}

TEST(ThreadsTest, TheNameReachesTheKernelCutTo15Bytes) {
    // Hides the outer Probe inside this test; the buffer has room for more than the 15 bytes
    // expected.
    struct Probe {
        char name[32] = {};
    } probe;
    auto thread = win32::Thread::CreateSuspended(
        [](void* argument) -> uint32_t {
            pthread_getname_np(pthread_self(), static_cast<Probe*>(argument)->name, 32);
            return 0;
        },
        &probe, 0);
    ASSERT_NE(thread, nullptr);
    // Set while the thread is gated, so the routine finds the name already in place when it asks
    // the kernel.
    EXPECT_TRUE(thread->SetName("AVeryLongThreadNameIndeed"));
    EXPECT_FALSE(thread->SetName(nullptr));
    thread->Resume();
    thread->Wait(win32::kInfinite);
    // The 25 letters are cut after "AVeryLongThread"; the refused null has not changed the name.
    EXPECT_STREQ(probe.name, "AVeryLongThread") << "the kernel keeps 15 bytes";
}

TEST(ProcessPriorityTest, TheClassIsRecordedAndAnUnknownOneRefused) {
    EXPECT_EQ(win32::GetPriorityClass(), win32::kNormalPriorityClass);
    EXPECT_TRUE(win32::SetPriorityClass(win32::kHighPriorityClass));
    EXPECT_EQ(win32::GetPriorityClass(), win32::kHighPriorityClass);
    win32::SetLastError(0);
    // A refused class must leave the recorded one alone, as the check two lines below shows.
    EXPECT_FALSE(win32::SetPriorityClass(0x12345u));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_EQ(win32::GetPriorityClass(), win32::kHighPriorityClass);
    // The class belongs to the whole process, so later tests would see it if it stayed high.
    EXPECT_TRUE(win32::SetPriorityClass(win32::kNormalPriorityClass));
    EXPECT_EQ(win32::GetPriorityClass(), win32::kNormalPriorityClass);
}

} // namespace
