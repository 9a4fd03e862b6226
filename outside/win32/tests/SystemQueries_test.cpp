// Tests of the kernel stand-in's alertable semaphore waits with queued completion routines, the
// processor count, the user-locale separators and the debugger output sink.
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Locale.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the win32 layer through its public calls, with test hooks forcing states that are hard to
// reach, such as an abandoned semaphore or a chosen processor count. In the completion tests a
// routine adds its argument to the shared g_completions, so the total tells which routines ran;
// each of those tests zeroes it first. The processor count, the locale entry and the debug sink
// outlive a single call, so the tests that change them put them back before they end.
std::atomic<int> g_completions{0};

// Adding the argument instead of 1 makes each routine recognizable: 5 and then 1 must give 5, then
// 6.
void CountCompletion(uintptr_t data) {
    g_completions += static_cast<int>(data);
}

TEST(AlertableWaitTest, QueuedRoutinesRunOnTheWaitingThread) {
    auto semaphore = win32::CreateSemaphore(0, 1);
    g_completions = 0;
    // Queued before the wait: it runs at once and the wait answers so without taking a count.
    ASSERT_TRUE(win32::QueueCompletionRoutine(std::this_thread::get_id(), CountCompletion, 5));
    EXPECT_EQ(semaphore->WaitAlertable(win32::kInfinite), win32::kWaitIoCompletion);
    EXPECT_EQ(g_completions.load(), 5);
    // The queue is empty again and the count is still 0, so neither reason to end the wait is
    // left.
    EXPECT_EQ(semaphore->WaitAlertable(0), win32::kWaitTimeout);
    // A plain wait runs none.
    ASSERT_TRUE(win32::QueueCompletionRoutine(std::this_thread::get_id(), CountCompletion, 1));
    EXPECT_EQ(semaphore->Wait(0), win32::kWaitTimeout);
    EXPECT_EQ(g_completions.load(), 5);
    EXPECT_EQ(semaphore->WaitAlertable(0), win32::kWaitIoCompletion);
    EXPECT_EQ(g_completions.load(), 6);
    EXPECT_FALSE(win32::QueueCompletionRoutine(std::this_thread::get_id(), nullptr, 0));
}

TEST(AlertableWaitTest, ARoutineQueuedDuringTheWaitWakesIt) {
    auto semaphore = win32::CreateSemaphore(0, 1);
    g_completions = 0;
    std::atomic<bool> waiting{false};
    // A plain variable is enough: it is written before the atomic flag is set and read only after
    // the flag was seen.
    std::thread::id waiter;
    uint32_t result = 0;
    std::thread thread([&] {
        waiter = std::this_thread::get_id();
        waiting = true;
        result = semaphore->WaitAlertable(win32::kInfinite);
    });
    while (!waiting) std::this_thread::yield();
    // The flag goes up just before the wait starts, so the pause gives the thread time to block in
    // it.
    win32::Sleep(20);
    ASSERT_TRUE(win32::QueueCompletionRoutine(waiter, CountCompletion, 3));
    // The join also makes the plain variable result readable here.
    thread.join();
    EXPECT_EQ(result, win32::kWaitIoCompletion);
    EXPECT_EQ(g_completions.load(), 3);
    // The wake took no count: after one release the next wait must find exactly that one.
    EXPECT_TRUE(semaphore->Release(1, nullptr));
    EXPECT_EQ(semaphore->WaitAlertable(0), win32::kWaitObject0);
}

TEST(AlertableWaitTest, AnAbandonedSemaphoreAnswersSo) {
    auto semaphore = win32::CreateSemaphore(1, 1);
    semaphore->AbandonForTesting();
    EXPECT_EQ(semaphore->Wait(0), win32::kWaitAbandoned0);
    EXPECT_EQ(semaphore->WaitAlertable(win32::kInfinite), win32::kWaitAbandoned0);
}

TEST(SystemQueriesTest, ProcessorCountCanBeSetForTests) {
    EXPECT_GE(win32::GetProcessorCount(), 1u);
    win32::SetProcessorCountForTesting(6);
    EXPECT_EQ(win32::GetProcessorCount(), 6u);
    // Zero drops the override, and the answer is the hardware's count again, at least 1.
    win32::SetProcessorCountForTesting(0);
    EXPECT_EQ(win32::GetProcessorCount(),
              std::thread::hardware_concurrency() == 0 ? 1u : std::thread::hardware_concurrency());
}

TEST(SystemQueriesTest, LocaleSeparators) {
    char text[8];
    // The answer counts the terminator: "." and the zero byte make 2.
    EXPECT_EQ(win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSDecimal, text, sizeof text), 2);
    EXPECT_STREQ(text, ".");
    EXPECT_EQ(win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSThousand, nullptr, 0), 2);
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSThousand, "\xC2\xA0"); // two bytes, as UTF-8 gives it
    // Two bytes and the terminator need 3, so room for 2 is refused.
    EXPECT_EQ(win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSThousand, text, 2), 0);
    EXPECT_EQ(win32::GetLastError(), 122u);
    EXPECT_EQ(win32::GetLocaleInfoA(win32::kLocaleUserDefault, win32::kLocaleSThousand, text, sizeof text),
              3);
    // Null removes the override, so the comma is back for the next query and for later tests.
    win32::SetUserLocaleInfoForTesting(win32::kLocaleSThousand, nullptr);
    EXPECT_EQ(win32::GetLocaleInfoA(win32::kLocaleSystemDefault, win32::kLocaleSThousand, text, sizeof text),
              2);
    EXPECT_STREQ(text, ",");
    EXPECT_EQ(win32::GetLocaleInfoA(0x1234, win32::kLocaleSDecimal, text, sizeof text), 0);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
}

TEST(SystemQueriesTest, DebuggerOutputReachesTheSink) {
    std::vector<std::string> received;
    win32::OutputDebugStringA("dropped");
    win32::SetDebugOutputSink([&](const std::string& text) { received.push_back(text); });
    win32::OutputDebugStringA("first");
    win32::OutputDebugStringA(nullptr);
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    win32::SetDebugOutputSink(nullptr);
    win32::OutputDebugStringA("after");
    // The null string arrives as an empty one; the texts sent without a sink are missing.
    EXPECT_EQ(received, (std::vector<std::string>{"first", ""}));
}

} // namespace
