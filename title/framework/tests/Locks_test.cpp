// Tests of the two lock policies: the mutex locks' tokens, refusals and hand-back after locking is
// disabled, a repeated DisableLocking reported as an internal error, the non-locking policy's tokens,
// and scoped locks on eight threads guarding plain fields.
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/NotThreadSafe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32/DebuggerOutput.h"
#include "title/framework/InternalError.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace {

using namespace framework_testing;
using Lumaret::Implementation::InternalErrorCount;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

// What TryLock of the write side answers on another thread.
template <class Object> LockToken TryFromAnotherThread(Object& object) {
    LockToken token = 99;
    std::thread([&] {
        token = WriteSide(object).TryLock();
        if (token != 0) WriteSide(object).Unlock(token);
    }).join();
    return token;
}

TEST(MutexThreadSafe, ReadersAndWritersShareOneRecursiveMutex) {
    MutexThreadSafe locks;
    EXPECT_EQ(ReadSide(locks).Lock(), 2u);
    EXPECT_EQ(TryFromAnotherThread(locks), 0u) << "a reader excludes a writer, at once";
    EXPECT_EQ(WriteSide(locks).Lock(), 2u) << "the holder locks again at once";
    EXPECT_EQ(ReadSide(locks).TryLock(), 2u);
    EXPECT_TRUE(ReadSide(locks).Unlock(2));
    EXPECT_TRUE(WriteSide(locks).Unlock(2));
    EXPECT_EQ(TryFromAnotherThread(locks), 0u) << "one level still held";
    EXPECT_TRUE(ReadSide(locks).Unlock(2));
    EXPECT_EQ(TryFromAnotherThread(locks), 2u);
    EXPECT_FALSE(WriteSide(locks).Unlock(2)) << "nothing left to release";
}

TEST(MutexThreadSafe, UnlockRefusesEveryOtherToken) {
    MutexThreadSafe locks;
    ASSERT_EQ(WriteSide(locks).Lock(), 2u);
    for (const LockToken token : {0u, 1u, 3u, 0x57540202u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(WriteSide(locks).Unlock(token)) << token;
        EXPECT_FALSE(ReadSide(locks).Unlock(token)) << token;
    }
    EXPECT_EQ(TryFromAnotherThread(locks), 0u) << "still held";
    EXPECT_TRUE(WriteSide(locks).Unlock(2));
}

TEST(MutexThreadSafe, DisabledLockingRefusesLocksAndTakesBackEarlierOnes) {
    MutexThreadSafe locks;
    ASSERT_EQ(WriteSide(locks).Lock(), 2u);
    InternalSide(locks).DisableLocking();
    EXPECT_EQ(WriteSide(locks).Lock(), 0u);
    EXPECT_EQ(WriteSide(locks).TryLock(), 0u);
    EXPECT_EQ(ReadSide(locks).Lock(), 0u);
    EXPECT_EQ(ReadSide(locks).TryLock(), 0u);
    EXPECT_TRUE(WriteSide(locks).Unlock(2)) << "the lock taken before goes back";
    EXPECT_FALSE(WriteSide(locks).Unlock(2)) << "it was released";
}

TEST(MutexThreadSafe, ASecondDisableIsReportedAndTheObjectStaysDisabled) {
    std::vector<std::string> logged;
    win32::SetDebugOutputSink([&](const std::string& text) { logged.push_back(text); });
    MutexThreadSafe locks;
    InternalSide(locks).DisableLocking();
    const uint32_t before = InternalErrorCount();
    EXPECT_TRUE(logged.empty());
    InternalSide(locks).DisableLocking();
    win32::SetDebugOutputSink(nullptr);
    EXPECT_EQ(InternalErrorCount(), before + 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("DisableLocking"), std::string::npos) << logged[0];
    EXPECT_EQ(WriteSide(locks).Lock(), 0u);
}

TEST(NotThreadSafe, GrantsOneAndTwoUntilDisabledAndExcludesNobody) {
    NotThreadSafe locks;
    EXPECT_EQ(ReadSide(locks).Lock(), 1u);
    EXPECT_EQ(ReadSide(locks).TryLock(), 1u);
    EXPECT_EQ(WriteSide(locks).Lock(), 2u);
    EXPECT_EQ(WriteSide(locks).TryLock(), 2u);
    EXPECT_EQ(TryFromAnotherThread(locks), 2u) << "nothing is excluded";
    for (const LockToken token : {0u, 1u, 2u, 77u}) {
        EXPECT_TRUE(ReadSide(locks).Unlock(token));
        EXPECT_TRUE(WriteSide(locks).Unlock(token));
    }
    InternalSide(locks).DisableLocking();
    EXPECT_EQ(ReadSide(locks).Lock(), 0u);
    EXPECT_EQ(ReadSide(locks).TryLock(), 0u);
    EXPECT_EQ(WriteSide(locks).Lock(), 0u);
    EXPECT_EQ(WriteSide(locks).TryLock(), 0u);
    const uint32_t before = InternalErrorCount();
    InternalSide(locks).DisableLocking();
    EXPECT_EQ(InternalErrorCount(), before + 1);
    EXPECT_EQ(WriteSide(locks).Lock(), 0u);
}

// Eight threads take scoped read and write locks on one object whose payload is plain fields: any
// access outside the lock is a race that ThreadSanitizer reports, and a torn update shows as a pair
// that disagrees.
TEST(MutexThreadSafe, ScopedLocksOnEightThreadsGuardPlainFields) {
    struct Guarded : MutexObject {
        int64_t first = 0;
        int64_t second = 0;
    };
    auto* object = new Guarded;
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> torn{0};
    std::atomic<int> refused{0};
    {
        Watchdog watchdog("scoped locks on eight threads");
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round) {
                    if ((round + t) % 3 == 0) {
                        WriteLock lock(object);
                        if (!lock.IsLocked()) {
                            ++refused;
                            continue;
                        }
                        ++object->first;
                        WriteLock nested(object);
                        ++object->second;
                    } else {
                        ReadLock lock(object);
                        if (!lock.IsLocked()) {
                            ++refused;
                            continue;
                        }
                        if (object->first != object->second) ++torn;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(refused.load(), 0);
    int64_t writes = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round) writes += (round + t) % 3 == 0;
    EXPECT_EQ(object->first, writes);
    EXPECT_EQ(object->second, writes);
    EXPECT_FALSE(object->Release());
}

} // namespace
