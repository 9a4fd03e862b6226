// Tests of the engine locks: spin-lock guards, recursive mutexes, one-count semaphores and critical sections.
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs body on `threads` threads at once and joins them.
template <typename Body> void OnThreads(int threads, Body body) {
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) running.emplace_back(body);
    for (auto& thread : running) thread.join();
}

// --- spin locks ---

TEST(LocksTest, SpinGuardHoldsItsWordForItsScope) {
    int32_t word = 0;
    {
        WinSpinLock guard(&word);
        EXPECT_EQ(word, 1);
    }
    EXPECT_EQ(word, 0);
}

TEST(LocksTest, SpinGuardIsReleasedWhenTheScopeThrows) {
    int32_t word = 0;
    try {
        WinSpinLock guard(&word);
        throw std::runtime_error("leave by exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(word, 0);
}

TEST(LocksTest, AnEmptySpinGuardTouchesNoWord) {
    int32_t word = 1; // held by someone else
    { WinSpinLock guard; }
    EXPECT_EQ(word, 1);
    { WinSpinLock guard(nullptr); }
}

TEST(LocksTest, SpinLockAndReleaseDoNotRecordTheWord) {
    int32_t word = 0;
    {
        WinSpinLock guard;
        EXPECT_EQ(guard.Lock(&word), 0);
        EXPECT_EQ(word, 1);
    }
    EXPECT_EQ(word, 1); // the guard never held it
    WinSpinLock other;
    EXPECT_EQ(other.Release(&word), 1);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(other.Release(&word), 0);
}

TEST(LocksTest, SpinUnlockReleasesOnceAndForgets) {
    int32_t word = 0;
    {
        WinSpinLock guard(&word);
        guard.Unlock();
        EXPECT_EQ(word, 0);
        word = 1; // taken by someone else meanwhile
    }
    EXPECT_EQ(word, 1); // the destructor released nothing
}

TEST(LocksTest, BaseSpinLockTakesAndReleasesNothing) {
    int32_t word = 0;
    BaseSpinLock base;
    EXPECT_EQ(base.Lock(&word), 0);
    EXPECT_EQ(word, 0);
    word = 1;
    EXPECT_EQ(base.Release(&word), 0);
    EXPECT_EQ(word, 1);
    base.Unlock();
}

TEST(LocksTest, ASecondSpinGuardWaitsForTheFirst) {
    int32_t word = 0;
    std::atomic<bool> taken{false};
    std::atomic<bool> inside{false};
    auto first = std::make_unique<WinSpinLock>(&word);
    std::thread second([&] {
        taken = true;
        WinSpinLock guard(&word);
        inside = true;
    });
    while (!taken.load()) Yield();
    EXPECT_FALSE(inside.load());
    first.reset();
    second.join();
    EXPECT_TRUE(inside.load());
    EXPECT_EQ(word, 0);
}

int32_t g_stressWord = 0; // a process-wide lock word: zero is a ready lock

TEST(LocksTest, SpinGuardExcludesUnderContention) {
    int64_t counter = 0; // guarded by g_stressWord only
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            WinSpinLock guard(&g_stressWord);
            ++counter;
        }
    });
    EXPECT_EQ(counter, kThreads * kRounds);
    EXPECT_EQ(g_stressWord, 0);
}

// --- mutexes ---

TEST(LocksTest, MutexIsRecursiveAndOwnerChecked) {
    TesmarMutex mutex;
    EXPECT_EQ(mutex.Unlock(), 0); // nobody owns it
    EXPECT_EQ(mutex.Lock(), 0);   // acquired
    EXPECT_EQ(mutex.Lock(), 0);   // again, by the owner
    std::thread other([&] { EXPECT_EQ(mutex.Unlock(), 0); });
    other.join();
    EXPECT_NE(mutex.Unlock(), 0);
    EXPECT_NE(mutex.Unlock(), 0);
    EXPECT_EQ(mutex.Unlock(), 0); // one Unlock more than Lock
}

TEST(LocksTest, MutexExcludesUnderContention) {
    TesmarMutex mutex;
    BaseMutex& base = mutex;
    int64_t counter = 0; // guarded by the mutex only
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            base.Lock();
            ++counter;
            base.Unlock();
        }
    });
    EXPECT_EQ(counter, kThreads * kRounds);
}

// --- semaphores ---

TEST(LocksTest, SemaphoreWithCountOneIsTakenAtOnce) {
    TesmarSemaphore semaphore(1);
    EXPECT_EQ(semaphore.Wait(), 1);
}

TEST(LocksTest, SemaphoreNeverCountsAboveOne) {
    TesmarSemaphore semaphore(0);
    EXPECT_NE(semaphore.Signal(), 0);
    EXPECT_EQ(semaphore.Signal(), 0); // already 1: fails, changes nothing
    EXPECT_EQ(semaphore.Wait(), 1);   // consumes the one signal
    EXPECT_NE(semaphore.Signal(), 0); // so the count was back at 0
    EXPECT_EQ(semaphore.Wait(), 1);
}

TEST(LocksTest, SemaphoreWithCountZeroBlocksUntilASignal) {
    TesmarSemaphore semaphore(0);
    std::atomic<bool> signalled{false};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        EXPECT_EQ(semaphore.Wait(), 1);
        EXPECT_TRUE(signalled.load()); // woken only by the signal below
    });
    while (!waiting.load()) Yield();
    signalled = true;
    EXPECT_NE(semaphore.Signal(), 0);
    waiter.join();
}

TEST(LocksTest, SemaphoreRefusesCountsOutsideZeroToOne) {
    for (int32_t count : {-1, 2}) {
        SCOPED_TRACE(count);
        try {
            TesmarSemaphore semaphore(count);
            FAIL() << "created";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainKV);
            EXPECT_EQ(error.GetError(), 1);
        }
    }
}

TEST(LocksTest, SemaphoreWakeUpsBetweenThreads) {
    // A producer signals a consumer many times; signals coalesce, but none is lost after a wait.
    TesmarSemaphore wake(1);
    std::atomic<int> produced{0};
    std::atomic<bool> finished{false};
    constexpr int kItems = 500;
    std::thread consumer([&] {
        int seen = 0;
        while (seen < kItems) {
            wake.Wait();
            seen = produced.load();
        }
        finished = true;
    });
    for (int i = 0; i < kItems; ++i) {
        produced.fetch_add(1);
        wake.Signal();
    }
    consumer.join();
    EXPECT_TRUE(finished.load());
}

// --- critical sections ---

TEST(LocksTest, AutoCriticalSectionOverNullDoesNothing) {
    TesmarAutoCriticalSection guard(nullptr);
}

TEST(LocksTest, CriticalSectionIsRecursiveThroughGuards) {
    TesmarCriticalSection section;
    TesmarAutoCriticalSection outer(&section);
    TesmarAutoCriticalSection inner(&section);
}

TEST(LocksTest, CriticalSectionExcludesUnderContention) {
    TesmarCriticalSection section;
    int64_t counter = 0; // guarded by the section only
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    OnThreads(kThreads, [&] {
        for (int i = 0; i < kRounds; ++i) {
            TesmarAutoCriticalSection guard(&section);
            TesmarAutoCriticalSection nested(&section);
            ++counter;
        }
    });
    EXPECT_EQ(counter, kThreads * kRounds);
}

} // namespace
