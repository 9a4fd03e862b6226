// The attachable aggregate: forwarding, the hand-over with threads waiting on the old target, the
// relays of the transaction notifications, and the lock tokens.
#include "title/editing/AttachableAggregate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace {

using namespace Lumaret::Implementation;
using layout_tests::Latch;
using Lumaret::LockToken;

// A layout's transaction safety that counts the threads holding its write lock and tells when a
// thread starts waiting for it.
class ProbeTarget final {
public:
    int32_t AddChangeCheck(Lumaret::ChangeCheck callback, void* user) {
        return Inner()->AddChangeCheck(callback, user);
    }
    void RemoveChangeCheck(int32_t id) { Inner()->RemoveChangeCheck(id); }
    int32_t AddCommitObserver(Lumaret::CommitObserver callback, void* user) {
        return Inner()->AddCommitObserver(callback, user);
    }
    void RemoveCommitObserver(int32_t id) { Inner()->RemoveCommitObserver(id); }

    // The write side, through which both the aggregate's write lock and the hand-over come.
    class WriteSide final : public Lumaret::ThreadSafetyWrite {
    public:
        explicit WriteSide(ProbeTarget* owner) : owner_(owner) {}
        LockToken Lock() override {
            if (owner_->announce.exchange(false)) owner_->waiting.Open();
            const LockToken token = static_cast<Lumaret::ThreadSafetyWrite*>(owner_->Inner())->Lock();
            if (token != 0) ++owner_->inside;
            return token;
        }
        LockToken TryLock() override {
            const LockToken token = static_cast<Lumaret::ThreadSafetyWrite*>(owner_->Inner())->TryLock();
            if (token != 0) ++owner_->inside;
            return token;
        }
        bool Unlock(LockToken token) override {
            --owner_->inside;
            return static_cast<Lumaret::ThreadSafetyWrite*>(owner_->Inner())->Unlock(token);
        }

    private:
        ProbeTarget* const owner_;
    };

    Lumaret::TransactionSafety* Inner() { return &inner_; }
    Lumaret::ThreadSafetyWrite* Write() { return &write_; }

    std::atomic<int> inside{0};        // write levels held, all threads together
    std::atomic<bool> announce{false}; // the next Lock opens `waiting`
    Latch waiting;

private:
    TransactionSafety_base<MutexThreadSafe> inner_;
    WriteSide write_{this};
};

LockToken WriteLockOf(AttachableAggregateTransactionSafety& aggregate) {
    return static_cast<Lumaret::ThreadSafetyWrite&>(aggregate).Lock();
}
bool WriteUnlockOf(AttachableAggregateTransactionSafety& aggregate, LockToken token) {
    return static_cast<Lumaret::ThreadSafetyWrite&>(aggregate).Unlock(token);
}

// Targets whose write lock is watched: the aggregate forwards through the probe itself.
class Watched final : public virtual Lumaret::TransactionSafety,
                      private LockSides::Read,
                      private LockSides::Write,
                      private LockSides::Exclusive {
public:
    int32_t AddChangeCheck(Lumaret::ChangeCheck callback, void* user) override {
        return probe.AddChangeCheck(callback, user);
    }
    void RemoveChangeCheck(int32_t id) override { probe.RemoveChangeCheck(id); }
    int32_t AddCommitObserver(Lumaret::CommitObserver callback, void* user) override {
        return probe.AddCommitObserver(callback, user);
    }
    void RemoveCommitObserver(int32_t id) override { probe.RemoveCommitObserver(id); }
    ProbeTarget probe;

private:
    LockToken LockRead() override { return static_cast<Lumaret::ThreadSafetyRead*>(probe.Inner())->Lock(); }
    LockToken TryLockRead() override {
        return static_cast<Lumaret::ThreadSafetyRead*>(probe.Inner())->TryLock();
    }
    bool UnlockRead(LockToken token) override {
        return static_cast<Lumaret::ThreadSafetyRead*>(probe.Inner())->Unlock(token);
    }
    LockToken LockWrite() override { return probe.Write()->Lock(); }
    LockToken TryLockWrite() override { return probe.Write()->TryLock(); }
    bool UnlockWrite(LockToken token) override { return probe.Write()->Unlock(token); }
    LockToken LockExclusive() override {
        return static_cast<Lumaret::ThreadSafetyExclusive*>(probe.Inner())->Lock();
    }
    LockToken TryLockExclusive() override {
        return static_cast<Lumaret::ThreadSafetyExclusive*>(probe.Inner())->TryLock();
    }
    bool UnlockExclusive(LockToken token) override {
        return static_cast<Lumaret::ThreadSafetyExclusive*>(probe.Inner())->Unlock(token);
    }
};

// A thread waiting in Lock on the old target when the hand-over releases it ends up holding the new
// target, and the hand-over returns only once no thread is inside the old one.
TEST(AttachableAggregate, AThreadWaitingOnTheOldTargetReturnsWithTheNew) {
    for (int round = 0; round < 200; ++round) {
        Watched a, b;
        AttachableAggregateTransactionSafety aggregate;
        ASSERT_TRUE(aggregate.Attach(&a));
        // This thread holds a, so the waiter blocks in a's Lock.
        const LockToken held = a.probe.Write()->Lock();
        ASSERT_NE(held, 0u);
        a.probe.announce.store(true);
        std::atomic<int> onB{-1};
        std::thread waiter([&] {
            const LockToken token = WriteLockOf(aggregate);
            onB.store(b.probe.inside.load() > 0 && aggregate.CurrentTarget() == &b ? 1 : 0);
            WriteUnlockOf(aggregate, token);
        });
        a.probe.waiting.Wait();
        struct Hand {
            Watched* a;
            LockToken held;
        } hand{&a, held};
        // The hand-over takes a again (the lock is re-entrant) and, before it lets a go, this thread
        // gives its own level back: the waiter gets a while the switch is on.
        std::atomic<int> insideAWhenDone{-1};
        const bool attached = aggregate.AttachWith(
            &b,
            [](void* user) {
                static_cast<Hand*>(user)->a->probe.Write()->Unlock(static_cast<Hand*>(user)->held);
            },
            nullptr, &hand);
        insideAWhenDone.store(a.probe.inside.load());
        waiter.join();
        EXPECT_TRUE(attached);
        EXPECT_EQ(insideAWhenDone.load(), 0) << "round " << round;
        EXPECT_EQ(onB.load(), 1) << "round " << round;
        if (HasFailure()) break;
    }
}

TEST(AttachableAggregate, DefaultLockSameTargetAndDisabledLocking) {
    Watched a;
    AttachableAggregateTransactionSafety aggregate;
    EXPECT_EQ(aggregate.CurrentTarget(), &aggregate.DefaultLock());
    ASSERT_TRUE(aggregate.Attach(&a));
    EXPECT_EQ(aggregate.CurrentTarget(), &a);

    int before = 0, after = 0;
    struct Counts {
        int* before;
        int* after;
    } counts{&before, &after};
    EXPECT_TRUE(aggregate.AttachWith(
        &a, [](void* user) { ++*static_cast<Counts*>(user)->before; },
        [](void* user) { ++*static_cast<Counts*>(user)->after; }, &counts));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    ASSERT_TRUE(aggregate.Attach(nullptr));
    EXPECT_EQ(aggregate.CurrentTarget(), &aggregate.DefaultLock());
    const LockToken token = WriteLockOf(aggregate);
    EXPECT_NE(token, 0u);
    EXPECT_EQ(a.probe.inside.load(), 0) << "the default lock, not the layout's";
    EXPECT_FALSE(WriteUnlockOf(aggregate, token + (1u << 12))) << "a stale generation";
    EXPECT_FALSE(static_cast<Lumaret::ThreadSafetyRead&>(aggregate).Unlock(token)) << "another side";
    EXPECT_FALSE(WriteUnlockOf(aggregate, 0x7FF)) << "a slot never handed out";
    EXPECT_TRUE(WriteUnlockOf(aggregate, token));
    EXPECT_FALSE(WriteUnlockOf(aggregate, token)) << "given back already";

    aggregate.DisableLocking();
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyRead&>(aggregate).Lock(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyRead&>(aggregate).TryLock(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyWrite&>(aggregate).Lock(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyWrite&>(aggregate).TryLock(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyExclusive&>(aggregate).Lock(), 0u);
    EXPECT_EQ(static_cast<Lumaret::ThreadSafetyExclusive&>(aggregate).TryLock(), 0u);
}

bool CountCheck(void* count) {
    ++*static_cast<int*>(count);
    return false;
}
void CountCommit(void* count) {
    ++*static_cast<int*>(count);
}

// A change check of the aggregate runs at the end of a transaction of whichever target it is attached
// to, and nowhere else.
TEST(AttachableAggregate, RelaysFollowTheTargetAndIdsShareOneSequence) {
    TransactionSafety_base<MutexThreadSafe> a, b;
    AttachableAggregateTransactionSafety aggregate;
    int checks = 0, commits = 0;
    EXPECT_EQ(aggregate.AddChangeCheck(&CountCheck, &checks), 1);
    EXPECT_EQ(aggregate.AddCommitObserver(&CountCommit, &commits), 2);
    aggregate.RemoveChangeCheck(77); // not registered: nothing changes
    const auto transaction = [](Lumaret::TransactionSafety& target) {
        WriteLock lock(&target);
        EXPECT_TRUE(lock.IsLocked());
    };
    ASSERT_TRUE(aggregate.Attach(&a));
    checks = 0;
    transaction(a);
    EXPECT_EQ(checks, 1);
    ASSERT_TRUE(aggregate.Attach(&b));
    checks = 0;
    transaction(a);
    EXPECT_EQ(checks, 0) << "relays left a";
    transaction(b);
    EXPECT_EQ(checks, 1) << "relays moved to b";
    aggregate.RemoveChangeCheck(1);
    checks = 0;
    transaction(b);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(a.Inspect().changeChecks, 0u);
    EXPECT_EQ(b.Inspect().changeChecks, 1u);
    aggregate.DisableLocking();
    EXPECT_EQ(b.Inspect().changeChecks, 0u) << "disabled: the relays leave";
    EXPECT_EQ(b.Inspect().commitObservers, 0u);
}

// Threads lock and unlock while the aggregate is handed back and forth: every lock they get is on the
// target that is current, and a finished hand-over leaves no one inside the old target.
TEST(AttachableAggregate, HandOversUnderSteadyLocking) {
    Watched a, b;
    AttachableAggregateTransactionSafety aggregate;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> lockers;
    for (int i = 0; i < 3; ++i)
        lockers.emplace_back([&] {
            while (!stop.load()) {
                const LockToken token = WriteLockOf(aggregate);
                if (token == 0) continue;
                Lumaret::TransactionSafety* const current = aggregate.CurrentTarget();
                if (current != &a && current != &b && current != &aggregate.DefaultLock()) ++wrong;
                WriteUnlockOf(aggregate, token);
            }
        });
    for (int round = 0; round < 200; ++round) {
        Watched& next = round % 2 == 0 ? a : b;
        Watched& old = round % 2 == 0 ? b : a;
        ASSERT_TRUE(aggregate.Attach(&next));
        if (round > 0) {
            EXPECT_EQ(old.probe.inside.load(), 0) << "round " << round;
        }
    }
    stop.store(true);
    for (std::thread& locker : lockers) locker.join();
    EXPECT_EQ(wrong.load(), 0);
    ASSERT_TRUE(aggregate.Attach(nullptr));
}

} // namespace
