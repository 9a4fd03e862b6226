// Tests of reference counting: the count, the release watch, the order in which an object dies (destroy
// codes while its locks work, locking disabled for the destructors), the scoped locks' hold and
// give-back, and AddRef/Release storms whose last release lands on any thread.
#include "title/framework/ReferenceCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace {

using namespace framework_testing;
using Lumaret::Implementation::HasDestroyCode;
using Lumaret::Implementation::InternalReferenceCount;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

TEST(ReferenceCount, CountsFromOneAndTheLastReleaseDestroys) {
    static std::atomic<int> destroyed{0};
    struct Tracked : MutexObject {
        ~Tracked() override { ++destroyed; }
    };
    destroyed = 0;
    Lumaret::ReferenceCount* object = new Tracked;
    EXPECT_EQ(object->GetReferenceCount(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->GetReferenceCount(), 2);
    EXPECT_TRUE(object->Release());
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_FALSE(object->Release());
    EXPECT_EQ(destroyed.load(), 1);
}

struct WatchLog {
    int calls = 0;
    InternalReferenceCount* object = nullptr;
};

void CountWatch(void* argument, InternalReferenceCount* object) {
    auto* log = static_cast<WatchLog*>(argument);
    ++log->calls;
    log->object = object;
}

TEST(ReferenceCount, TheWatchFiresEachTimeAReleaseComesBackToTheWatchedCount) {
    auto* object = new MutexObject;
    object->AddRef();
    object->AddRef(); // 3
    WatchLog log;
    object->SetReleaseWatch(&CountWatch, &log);
    EXPECT_EQ(object->AddRef(), 4);
    EXPECT_EQ(log.calls, 0) << "AddRef never fires it";
    EXPECT_TRUE(object->Release()); // 3
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.object, static_cast<InternalReferenceCount*>(object));
    object->AddRef(); // 4
    EXPECT_EQ(log.calls, 1);
    object->Release(); // 3
    EXPECT_EQ(log.calls, 2) << "the watch stays set";
    object->Release(); // 2
    EXPECT_EQ(log.calls, 2);
    object->SetReleaseWatch(nullptr, &log); // off, watching 2
    object->AddRef();
    object->Release(); // 2 again
    EXPECT_EQ(log.calls, 2);
    object->Release();
    EXPECT_FALSE(object->Release());
}

// An object whose three parts add destroy codes A, B, C, and which records what its end sees.
struct EndLog {
    std::vector<std::string> steps;
    bool locksWorkedInDestroyCodes = true;
    LockToken readInDestructor = 99;
    LockToken writeInDestructor = 99;
    LockToken tryInDestructor = 99;
    bool scopedInDestructor = true;
    int32_t countInDestructor = 99;
};

class DyingBase : public MutexObject {
public:
    explicit DyingBase(EndLog& log) : log_(log) {}
    void PrepareDisableLocking() override {
        log_.steps.push_back("prepare");
        MutexObject::PrepareDisableLocking();
    }
    void DisableLocking() override {
        log_.steps.push_back("disable");
        MutexObject::DisableLocking();
    }

protected:
    // A destroy code's step: it may still lock its own object.
    void Destroying(const char* name) {
        log_.steps.push_back(name);
        WriteLock lock(this);
        if (!lock.IsLocked()) log_.locksWorkedInDestroyCodes = false;
    }
    EndLog& log_;
};

// One part that adds a destroy code; its code reports the part's name to the object.
template <char kName> struct Part : HasDestroyCode {
    void DestroyCode() override { Destroyed(kName); }
    virtual void Destroyed(char name) = 0;
};

class Dying : public DyingBase, public Part<'A'>, public Part<'B'>, public Part<'C'> {
public:
    explicit Dying(EndLog& log) : DyingBase(log) {}
    ~Dying() override {
        log_.steps.push_back("destructor");
        log_.readInDestructor = ReadSide(*this).Lock();
        log_.writeInDestructor = WriteSide(*this).Lock();
        log_.tryInDestructor = ReadSide(*this).TryLock();
        ReadLock scoped(this);
        log_.scopedInDestructor = scoped.IsLocked();
        log_.countInDestructor = GetReferenceCount();
    }

private:
    // Serves all three parts.
    void Destroyed(char name) override { Destroying(std::string(1, name).c_str()); }
};

TEST(ReferenceCount, AnObjectDiesInItsFixedOrder) {
    EndLog log;
    Lumaret::ReferenceCount* object = new Dying(log);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_FALSE(object->Release());
    const std::vector<std::string> expected{"prepare", "C", "B", "A", "disable", "destructor"};
    EXPECT_EQ(log.steps, expected) << "destroy codes last registered first, each once";
    EXPECT_TRUE(log.locksWorkedInDestroyCodes);
    EXPECT_EQ(log.readInDestructor, 0u);
    EXPECT_EQ(log.writeInDestructor, 0u);
    EXPECT_EQ(log.tryInDestructor, 0u);
    EXPECT_FALSE(log.scopedInDestructor);
    EXPECT_EQ(log.countInDestructor, 0) << "the count's read lock is refused";
}

// Locks that count what the scoped locks ask of them.
class CountingLocks : public Lumaret::ThreadSafety,
                      private Lumaret::Implementation::LockSides::Read,
                      private Lumaret::Implementation::LockSides::Write {
public:
    LockToken grant = 5;
    int readLocks = 0, readUnlocks = 0, writeLocks = 0, writeUnlocks = 0;
    LockToken lastToken = 0;

protected:
    LockToken LockRead() override {
        ++readLocks;
        return grant;
    }
    LockToken TryLockRead() override { return grant; }
    bool UnlockRead(LockToken token) override {
        ++readUnlocks;
        lastToken = token;
        return true;
    }
    LockToken LockWrite() override {
        ++writeLocks;
        return grant + 1;
    }
    LockToken TryLockWrite() override { return grant + 1; }
    bool UnlockWrite(LockToken token) override {
        ++writeUnlocks;
        lastToken = token;
        return true;
    }
};

TEST(ScopedLocks, HoldUntilReleasedAndGiveBackOnce) {
    CountingLocks locks;
    {
        ReadLock read(&locks);
        EXPECT_TRUE(read.IsLocked());
        EXPECT_EQ(locks.readLocks, 1);
        read.Release();
        EXPECT_FALSE(read.IsLocked());
        EXPECT_EQ(locks.readUnlocks, 1);
        EXPECT_EQ(locks.lastToken, 5u) << "the token handed out goes back";
        read.Release();
    }
    EXPECT_EQ(locks.readUnlocks, 1) << "Release, then the destructor: one unlock";
    {
        WriteLock write(&locks);
        EXPECT_TRUE(write.IsLocked());
    }
    EXPECT_EQ(locks.writeLocks, 1);
    EXPECT_EQ(locks.writeUnlocks, 1);
    EXPECT_EQ(locks.lastToken, 6u);
    EXPECT_EQ(locks.readLocks, 1) << "the write lock takes the write side only";

    locks.grant = 0; // refused read locks, write token 1
    {
        ReadLock refused(&locks);
        EXPECT_FALSE(refused.IsLocked());
    }
    EXPECT_EQ(locks.readUnlocks, 1) << "nothing to give back";
}

TEST(ScopedLocks, ANullTargetHoldsNothing) {
    ReadLock read(nullptr);
    WriteLock write(nullptr);
    EXPECT_FALSE(read.IsLocked());
    EXPECT_FALSE(write.IsLocked());
    read.Release();
    write.Release();
}

// References taken and dropped on eight threads; the last release lands wherever it does, and the
// object's destroy code and destructor run once per object.
TEST(ReferenceCount, StormsDestroyEachObjectOnceOnWhicheverThreadIsLast) {
    static std::atomic<int> destroyCodes{0};
    static std::atomic<int> destructors{0};
    struct Stormed : MutexObject, HasDestroyCode {
        void DestroyCode() override { ++destroyCodes; }
        ~Stormed() override { ++destructors; }
    };
    destroyCodes = 0;
    destructors = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    Watchdog watchdog("reference storm");
    for (int round = 0; round < kRounds; ++round) {
        auto* object = new Stormed;
        for (int t = 0; t < kThreads; ++t) object->AddRef(); // one reference per thread
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([object, seed = round * kThreads + t] {
                std::mt19937 random{uint32_t(seed)};
                const int pairs = int(random() % 20);
                for (int i = 0; i < pairs; ++i) {
                    object->AddRef();
                    object->Release();
                }
                object->Release();
            });
        }
        object->Release(); // the creator's reference, while the threads run
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(destroyCodes.load(), kRounds);
    EXPECT_EQ(destructors.load(), kRounds);
}

} // namespace
