// Tests of the synchronisation stand-in: mutex, one-count semaphore, critical section, interlocked exchange.
#include "outside/win32/LastError.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(SyncTest, MutexIsRecursiveForItsOwnerAndOwnerChecked) {
    auto mutex = win32::CreateMutex();
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(mutex->Release()); // nobody owns it
    EXPECT_EQ(win32::GetLastError(), win32::kErrorNotOwner);
    EXPECT_EQ(mutex->Wait(win32::kInfinite), win32::kWaitObject0);
    EXPECT_EQ(mutex->Wait(0), win32::kWaitObject0); // owner again, one level deeper

    std::thread other([&] {
        EXPECT_EQ(mutex->Wait(0), win32::kWaitTimeout);
        EXPECT_FALSE(mutex->Release());
        EXPECT_EQ(win32::GetLastError(), win32::kErrorNotOwner);
    });
    other.join();

    EXPECT_TRUE(mutex->Release());
    EXPECT_TRUE(mutex->Release());
    EXPECT_FALSE(mutex->Release()); // more releases than waits

    std::thread taker([&] {
        EXPECT_EQ(mutex->Wait(0), win32::kWaitObject0);
        EXPECT_TRUE(mutex->Release());
    });
    taker.join();
}

TEST(SyncTest, SemaphoreCreationChecksItsCounts) {
    struct Row {
        int32_t initial;
        int32_t maximum;
        bool created;
    };
    const Row rows[] = {{0, 1, true},   {1, 1, true},  {3, 5, true},
                        {-1, 1, false}, {2, 1, false}, {0, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.initial << "/" << row.maximum);
        win32::SetLastError(0);
        auto semaphore = win32::CreateSemaphore(row.initial, row.maximum);
        EXPECT_EQ(semaphore != nullptr, row.created);
        if (!row.created) {
            EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
        }
    }
}

TEST(SyncTest, SemaphoreNeverCountsAboveItsMaximum) {
    auto semaphore = win32::CreateSemaphore(0, 1);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(semaphore->Wait(0), win32::kWaitTimeout);
    int32_t previous = -1;
    EXPECT_TRUE(semaphore->Release(1, &previous));
    EXPECT_EQ(previous, 0);
    previous = -1;
    EXPECT_FALSE(semaphore->Release(1, &previous));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorTooManyPosts);
    EXPECT_EQ(previous, -1); // untouched on failure
    EXPECT_FALSE(semaphore->Release(0, nullptr));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_EQ(semaphore->Wait(0), win32::kWaitObject0);
    EXPECT_EQ(semaphore->Wait(0), win32::kWaitTimeout);
}

TEST(SyncTest, SemaphoreWakesAWaiter) {
    auto semaphore = win32::CreateSemaphore(0, 1);
    ASSERT_NE(semaphore, nullptr);
    std::atomic<bool> woken{false};
    std::thread waiter([&] {
        EXPECT_EQ(semaphore->Wait(win32::kInfinite), win32::kWaitObject0);
        woken = true;
    });
    EXPECT_TRUE(semaphore->Release(1, nullptr));
    waiter.join();
    EXPECT_TRUE(woken.load());
}

// The release notifies after letting its lock go: a waiter that owns the semaphore and destroys it
// as soon as its wait returns must not pull it from under that notification (the sanitizers watch).
TEST(SyncTest, AWaiterMayDestroyTheSemaphoreAsSoonAsItsWaitReturns) {
    for (int round = 0; round < 200; ++round) {
        auto owned = win32::CreateSemaphore(0, 2);
        ASSERT_NE(owned, nullptr);
        win32::Semaphore* semaphore = owned.get();
        std::thread waiter([owned = std::move(owned)]() mutable {
            EXPECT_EQ(owned->Wait(win32::kInfinite), win32::kWaitObject0);
            owned.reset();
        });
        EXPECT_TRUE(semaphore->Release(round % 2 == 0 ? 1 : 2, nullptr));
        waiter.join();
    }
}

TEST(SyncTest, CriticalSectionIsRecursiveAndExcludesOthers) {
    win32::CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    std::thread other([&] { EXPECT_FALSE(section.TryEnter()); });
    other.join();
    section.Leave();
    section.Leave();
    std::thread again([&] {
        EXPECT_TRUE(section.TryEnter());
        section.Leave();
    });
    again.join();
}

TEST(SyncTest, CriticalSectionKnowsItsHolder) {
    win32::CriticalSection section;
    EXPECT_FALSE(section.HeldByCallingThread());
    section.Enter();
    section.Enter();
    EXPECT_TRUE(section.HeldByCallingThread());
    std::thread other([&] { EXPECT_FALSE(section.HeldByCallingThread()); });
    other.join();
    section.Leave();
    EXPECT_TRUE(section.HeldByCallingThread()); // still entered once
    section.Leave();
    EXPECT_FALSE(section.HeldByCallingThread());
}

TEST(SyncTest, InterlockedExchangeAnswersTheOldValue) {
    int32_t word = 0;
    EXPECT_EQ(win32::InterlockedExchange(&word, 1), 0);
    EXPECT_EQ(win32::InterlockedExchange(&word, -5), 1);
    EXPECT_EQ(win32::InterlockedExchange(&word, 0), -5);
    EXPECT_EQ(word, 0);
}

TEST(SyncTest, MutexExcludesUnderContention) {
    auto mutex = win32::CreateMutex();
    ASSERT_NE(mutex, nullptr);
    int64_t counter = 0; // guarded by the mutex only
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ASSERT_EQ(mutex->Wait(win32::kInfinite), win32::kWaitObject0);
                ASSERT_EQ(mutex->Wait(win32::kInfinite), win32::kWaitObject0);
                ++counter;
                ASSERT_TRUE(mutex->Release());
                ASSERT_TRUE(mutex->Release());
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

} // namespace
