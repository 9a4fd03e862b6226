// Tests of the waits over several kernel objects: which one ends the wait, what the wait
// takes of it, the first winning a tie, a blocked waiter woken from another thread, and counts taken
// exactly once by competing waiters; the handle form, and waits whose time-outs elapse at once.
#include "outside/win32/Waitable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32/Clock.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

namespace {

using win32::kWaitObject0;
using win32::kWaitTimeout;

// A limit that only a broken wait reaches: the waits below end long before it.
constexpr uint32_t kFailAfterMs = 20000;

uint32_t WaitForEvent(void* event) {
    return win32::WaitForSingleObject(static_cast<win32::Handle>(event), win32::kInfinite);
}

// One object of each kind, unsignalled, with the way to signal it and to tell whether the wait took
// its signal; its threads and handles end with it.
struct Candidate {
    Candidate() = default;
    Candidate(const Candidate&) = delete;
    Candidate& operator=(const Candidate&) = delete;
    ~Candidate() {
        if (cleanUp) cleanUp();
    }

    std::string name;
    std::function<win32::Waitable&()> object;
    std::function<void()> signal;
    std::function<bool()> signalTaken; // after a wait that ended on this object
    std::function<void()> cleanUp;
};

// The kinds MakeCandidate makes.
constexpr int kKinds = 6;

void Set(Candidate& candidate, std::string name, std::function<win32::Waitable&()> object,
         std::function<void()> signal, std::function<bool()> signalTaken, std::function<void()> cleanUp) {
    candidate.name = std::move(name);
    candidate.object = std::move(object);
    candidate.signal = std::move(signal);
    candidate.signalTaken = std::move(signalTaken);
    candidate.cleanUp = std::move(cleanUp);
}

// An object of the kind (0 to kKinds - 1), unsignalled.
std::unique_ptr<Candidate> MakeCandidate(int kind) {
    auto made = std::make_unique<Candidate>();
    Candidate& candidate = *made;
    if (kind == 0) {
        auto semaphore = std::shared_ptr<win32::Semaphore>(win32::CreateSemaphore(0, 5));
        Set(
            candidate, "semaphore", [semaphore]() -> win32::Waitable& { return *semaphore; },
            [semaphore] { semaphore->Release(1, nullptr); },
            [semaphore] { return semaphore->Wait(0) == kWaitTimeout; }, [] {});
    } else if (kind == 1) {
        // Held by a thread that gives it up on request; the wait then owns it.
        auto mutex = std::shared_ptr<win32::Mutex>(win32::CreateMutex());
        auto release = std::shared_ptr<win32::Handle>(new win32::Handle(win32::CreateEvent(false, false)));
        auto taken = std::make_shared<win32::Handle>(win32::CreateEvent(false, false));
        auto holder = std::make_shared<std::thread>([mutex, release, taken] {
            mutex->Wait(win32::kInfinite);
            win32::SetEvent(*taken);
            win32::WaitForSingleObject(*release, win32::kInfinite);
            mutex->Release();
        });
        win32::WaitForSingleObject(*taken, win32::kInfinite);
        Set(
            candidate, "mutex", [mutex]() -> win32::Waitable& { return *mutex; },
            [release] { win32::SetEvent(*release); },
            [mutex] {
                bool othersLockedOut = false;
                std::thread([&] { othersLockedOut = mutex->Wait(0) == kWaitTimeout; }).join();
                return othersLockedOut && mutex->Release();
            },
            [holder, release, taken] {
                win32::SetEvent(*release);
                holder->join();
                win32::CloseHandle(*release);
                win32::CloseHandle(*taken);
            });
    } else if (kind == 2 || kind == 3) {
        const bool manual = kind == 3;
        const win32::Handle event = win32::CreateEvent(manual, false);
        auto waitable = win32::WaitableOf(event);
        Set(
            candidate, manual ? "manual-reset event" : "auto-reset event",
            [waitable]() -> win32::Waitable& { return *waitable; }, [event] { win32::SetEvent(event); },
            [event, manual] {
                const bool stillSet = win32::WaitForSingleObject(event, 0) == kWaitObject0;
                return manual ? stillSet : !stillSet;
            },
            [event] { win32::CloseHandle(event); });
    } else if (kind == 4) {
        // A gated thread of the kernel stand-in: its end is the signal.
        auto thread = std::shared_ptr<win32::Thread>(
            win32::Thread::CreateSuspended([](void*) -> uint32_t { return 0; }, nullptr, 0));
        Set(
            candidate, "gated thread", [thread]() -> win32::Waitable& { return thread->EndSignal(); },
            [thread] {
                thread->Resume();
                thread->Wait(win32::kInfinite);
            },
            [] { return true; }, [] {});
    } else {
        // A thread of the C run time's start, ended by setting the event it waits on.
        const win32::Handle go = win32::CreateEvent(true, false);
        const win32::Handle thread = win32::BeginThreadEx(&WaitForEvent, go, nullptr);
        auto waitable = win32::WaitableOf(thread);
        Set(
            candidate, "run-time thread", [waitable]() -> win32::Waitable& { return *waitable; },
            [go, thread] {
                win32::SetEvent(go);
                win32::WaitForSingleObject(thread, win32::kInfinite);
            },
            [] { return true; },
            [go, thread] {
                win32::SetEvent(go);
                win32::WaitForSingleObject(thread, win32::kInfinite);
                win32::CloseHandle(thread);
                win32::CloseHandle(go);
            });
    }
    return made;
}

TEST(WaitableTest, EveryPairEndsOnTheSignalledObjectAndTakesItsSignal) {
    for (int i = 0; i < kKinds; ++i) {
        for (int j = 0; j < kKinds; ++j) {
            for (const bool signalFirst : {true, false}) {
                const auto firstMade = MakeCandidate(i);
                const auto secondMade = MakeCandidate(j);
                Candidate& first = *firstMade;
                Candidate& second = *secondMade;
                SCOPED_TRACE(first.name + " / " + second.name +
                             (signalFirst ? ", first set" : ", second set"));
                EXPECT_EQ(win32::WaitForEither(first.object(), second.object(), 0), kWaitTimeout);
                Candidate& signalled = signalFirst ? first : second;
                signalled.signal();
                EXPECT_EQ(win32::WaitForEither(first.object(), second.object(), kFailAfterMs),
                          kWaitObject0 + (signalFirst ? 0u : 1u));
                EXPECT_TRUE(signalled.signalTaken());
            }
        }
    }
}

TEST(WaitableTest, TheFirstWinsWhenBothAreSignalledAndTheSecondKeepsItsCount) {
    auto first = win32::CreateSemaphore(1, 1);
    auto second = win32::CreateSemaphore(1, 1);
    EXPECT_EQ(win32::WaitForEither(*first, *second, win32::kInfinite), kWaitObject0);
    EXPECT_EQ(second->Wait(0), kWaitObject0) << "the second's count stays";
    EXPECT_EQ(first->Wait(0), kWaitTimeout) << "the first's count was taken";
}

TEST(WaitableTest, AnAbandonedObjectEndsTheWaitAsAbandoned) {
    auto first = win32::CreateSemaphore(0, 1);
    auto second = win32::CreateSemaphore(0, 1);
    second->AbandonForTesting();
    EXPECT_EQ(win32::WaitForEither(*first, *second, kFailAfterMs), win32::kWaitAbandoned0 + 1);
}

TEST(WaitableTest, ABlockedWaiterWakesWhenAnotherThreadSignals) {
    const win32::Handle stop = win32::CreateEvent(true, false);
    auto stopObject = win32::WaitableOf(stop);
    auto work = win32::CreateSemaphore(0, 1);
    std::atomic<uint32_t> answer{0xFFFF};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        answer = win32::WaitForEither(*stopObject, *work, kFailAfterMs);
    });
    while (!waiting.load()) std::this_thread::yield();
    work->Release(1, nullptr);
    waiter.join();
    EXPECT_EQ(answer.load(), kWaitObject0 + 1);
    win32::CloseHandle(stop);
    EXPECT_EQ(win32::WaitForEither(*stopObject, *work, 0), kWaitTimeout)
        << "a closed handle's object lives on while held";
}

// Waiters on (stop, work) against producers: every count is taken once, and the stop event set after
// the last ends them all.
TEST(WaitableTest, CompetingWaitersTakeEachCountOnce) {
    constexpr int kWaiters = 6;
    constexpr int kCounts = 3000;
    auto work = win32::CreateSemaphore(0, kCounts);
    const win32::Handle stop = win32::CreateEvent(true, false);
    auto stopObject = win32::WaitableOf(stop);
    std::atomic<int> taken{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaiters; ++w) {
        waiters.emplace_back([&] {
            for (;;) {
                const uint32_t answer = win32::WaitForEither(*stopObject, *work, kFailAfterMs);
                if (answer == kWaitObject0) return;
                if (answer == kWaitObject0 + 1) {
                    // The last count's taker ends them all: the first object wins only once the
                    // counts are gone.
                    if (taken.fetch_add(1) + 1 == kCounts) win32::SetEvent(stop);
                } else {
                    failures.fetch_add(1);
                    return;
                }
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < kCounts / 3; ++i) work->Release(1, nullptr);
        });
    for (std::thread& producer : producers) producer.join();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(taken.load(), kCounts);
    EXPECT_EQ(work->Wait(0), kWaitTimeout);
    win32::CloseHandle(stop);
}

} // namespace

// The handle form over events and threads: the index of the signalled one (the lowest of several),
// its signal taken, and the arguments it refuses.
TEST(WaitableTest, WaitForMultipleObjectsAnswersTheIndexOfTheSignalledHandle) {
    const win32::Handle manual = win32::CreateEvent(true, false);
    const win32::Handle automatic = win32::CreateEvent(false, false);
    const win32::Handle thread = win32::BeginThreadEx(&WaitForEvent, manual, nullptr);
    const win32::Handle handles[] = {manual, automatic, thread};
    EXPECT_EQ(win32::WaitForMultipleObjects(3, handles, false, 0), kWaitTimeout);
    win32::SetEvent(automatic);
    EXPECT_EQ(win32::WaitForMultipleObjects(3, handles, false, kFailAfterMs), kWaitObject0 + 1);
    EXPECT_EQ(win32::WaitForMultipleObjects(3, handles, false, 0), kWaitTimeout) << "auto reset taken";
    win32::SetEvent(manual); // also ends the thread
    ASSERT_EQ(win32::WaitForSingleObject(thread, kFailAfterMs), kWaitObject0);
    EXPECT_EQ(win32::WaitForMultipleObjects(3, handles, false, 0), kWaitObject0) << "lowest index";
    const win32::Handle onlyThread[] = {thread};
    EXPECT_EQ(win32::WaitForMultipleObjects(1, onlyThread, false, 0), kWaitObject0);

    struct Refused {
        uint32_t count;
        const win32::Handle* handles;
        bool waitAll;
        uint32_t error;
    };
    const win32::Handle stale[] = {manual, reinterpret_cast<win32::Handle>(uintptr_t{0x7FFFFF})};
    const Refused rows[] = {{0, handles, false, win32::kErrorInvalidParameter},
                            {65, handles, false, win32::kErrorInvalidParameter},
                            {3, nullptr, false, win32::kErrorInvalidParameter},
                            {3, handles, true, win32::kErrorInvalidParameter},
                            {2, stale, false, win32::kErrorInvalidHandle}};
    for (const Refused& row : rows) {
        win32::SetLastError(0);
        EXPECT_EQ(win32::WaitForMultipleObjects(row.count, row.handles, row.waitAll, 0), win32::kWaitFailed)
            << row.count;
        EXPECT_EQ(win32::GetLastError(), row.error) << row.count;
    }
    win32::CloseHandle(thread);
    win32::CloseHandle(automatic);
    win32::CloseHandle(manual);
}

// With timed waits elapsing, a wait that finds nothing signalled answers at once and moves the clocks
// on by its time-out; one that finds its object signalled takes it and moves nothing.
TEST(WaitableTest, ElapsingTimedWaitsMoveTheClockInsteadOfSleeping) {
    const win32::Handle event = win32::CreateEvent(false, false);
    const win32::Handle other = win32::CreateEvent(false, false);
    const win32::Handle both[] = {event, other};
    win32::SetClockFrozenForTesting(true);
    win32::SetTimedWaitsElapseForTesting(true);
    const uint64_t before = win32::GetTickCount64();
    EXPECT_EQ(win32::WaitForSingleObject(event, 3600000), kWaitTimeout); // an hour, at once
    EXPECT_EQ(win32::WaitForMultipleObjects(2, both, false, 30), kWaitTimeout);
    EXPECT_EQ(win32::GetTickCount64() - before, 3600030u);
    win32::SetEvent(other);
    EXPECT_EQ(win32::WaitForMultipleObjects(2, both, false, 30), kWaitObject0 + 1);
    win32::SetEvent(event);
    EXPECT_EQ(win32::WaitForSingleObject(event, 30), kWaitObject0);
    EXPECT_EQ(win32::GetTickCount64() - before, 3600030u);
    win32::SetTimedWaitsElapseForTesting(false);
    win32::SetClockOffsetForTesting(0);
    win32::SetClockFrozenForTesting(false);
    win32::CloseHandle(other);
    win32::CloseHandle(event);
}
