// Aggregated parts: the count a part shares with its owner, the release watch, the locks forwarded to
// the owner (or to the part's own non-locking fallback), and the order in which a part ends.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/InternalError.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace {

using framework_testing::MutexObject;
using framework_testing::ReadSide;
using framework_testing::WriteSide;
using Lumaret::Implementation::AggregateReferenceCount;
using Lumaret::Implementation::AggregateThreadSafe;
using Lumaret::Implementation::HasDestroyCode;
using Lumaret::Implementation::InternalErrorCount;

using AggregateSteps = std::vector<std::string>;

// A destroy code that notes its name and the token a read lock answers while it runs.
template <int N> class NotingCode : public HasDestroyCode {
protected:
    explicit NotingCode(AggregateSteps* steps) : steps_(steps) {}
    void DestroyCode() override {
        auto* locks = dynamic_cast<Lumaret::ThreadSafetyRead*>(this);
        const Lumaret::LockToken token = locks->Lock();
        steps_->push_back("code " + std::to_string(N) + " token " + std::to_string(token));
        locks->Unlock(token);
    }

private:
    AggregateSteps* steps_;
};

class AggregatePart : public AggregateReferenceCount,
                      public AggregateThreadSafe,
                      public NotingCode<1>,
                      public NotingCode<2> {
public:
    AggregatePart(MutexObject* owner, AggregateSteps* steps)
        : AggregateReferenceCount(owner, "ChildUniversalKeyAccessor"),
          AggregateThreadSafe(owner), NotingCode<1>(steps), NotingCode<2>(steps), steps_(steps) {}
    ~AggregatePart() override { steps_->push_back(Detached() ? "deleted detached" : "deleted attached"); }
    int32_t OwnCount() { return CurrentCount(); }

private:
    AggregateSteps* steps_;
};

Lumaret::ReferenceCount& PartCount(AggregatePart& part) {
    return static_cast<Lumaret::ReferenceCount&>(static_cast<AggregateReferenceCount&>(part));
}

// Owner at 5, part at 1: each further reference on the part is one on the owner too, and the part's
// last release ends the part alone.
TEST(Aggregates, PartMirrorsItsFurtherReferencesOntoItsOwner) {
    auto* owner = new MutexObject;
    for (int i = 0; i < 4; ++i) owner->AddRef();
    AggregateSteps steps;
    auto* part = new AggregatePart(owner, &steps);
    EXPECT_EQ(PartCount(*part).AddRef(), 6);
    EXPECT_EQ(part->OwnCount(), 2);
    EXPECT_EQ(owner->GetReferenceCount(), 6);
    EXPECT_EQ(PartCount(*part).GetReferenceCount(), 6) << "a part answers its owner's count";
    EXPECT_TRUE(PartCount(*part).Release());
    EXPECT_EQ(part->OwnCount(), 1);
    EXPECT_EQ(owner->GetReferenceCount(), 5);
    EXPECT_FALSE(PartCount(*part).Release());
    EXPECT_EQ(owner->GetReferenceCount(), 5);
    EXPECT_EQ(steps, (AggregateSteps{"code 2 token 1", "code 1 token 1", "deleted detached"}))
        << "bypass, destroy codes last first, detach, delete";
    while (owner->Release()) {
    }
}

TEST(Aggregates, PartWithoutOwnerCountsItselfAndAnswersZero) {
    AggregateSteps steps;
    auto* part = new AggregatePart(nullptr, &steps);
    EXPECT_EQ(PartCount(*part).AddRef(), 2);
    EXPECT_EQ(PartCount(*part).GetReferenceCount(), 0);
    EXPECT_TRUE(PartCount(*part).Release()) << "still referenced";
    EXPECT_FALSE(PartCount(*part).Release());
    EXPECT_EQ(steps.size(), 3u);
}

void CountWatchCall(void* argument, Lumaret::Implementation::InternalReferenceCount*) {
    ++*static_cast<int*>(argument);
}

TEST(Aggregates, ReleaseWatchFiresOnlyOnTheReleaseThatReachesItsValue) {
    auto* owner = new MutexObject;
    AggregateSteps steps;
    auto* part = new AggregatePart(owner, &steps);
    PartCount(*part).AddRef();
    PartCount(*part).AddRef(); // part at 3
    int calls = 0;
    static_cast<Lumaret::Implementation::InternalReferenceCount&>(*part).SetReleaseWatch(&CountWatchCall,
                                                                                         &calls);
    PartCount(*part).AddRef(); // 4: AddRef never fires
    EXPECT_EQ(calls, 0);
    PartCount(*part).Release(); // 3
    EXPECT_EQ(calls, 1);
    PartCount(*part).Release(); // 2
    PartCount(*part).Release(); // 1
    EXPECT_EQ(calls, 1);
    PartCount(*part).Release();
    owner->Release();
}

TEST(Aggregates, WithoutOwnerEveryLockIsGrantedByItsOwnNotThreadSafe) {
    AggregateThreadSafe locks(nullptr);
    EXPECT_EQ(ReadSide(locks).Lock(), 1u);
    EXPECT_EQ(ReadSide(locks).TryLock(), 1u);
    EXPECT_EQ(WriteSide(locks).Lock(), 2u);
    EXPECT_TRUE(WriteSide(locks).Unlock(2));
    EXPECT_FALSE(ReadSide(locks).Unlock(0)) << "token 0 stands for nothing held";
}

bool OwnerFreeForAnotherThread(MutexObject& owner) {
    bool free = false;
    std::thread other([&] {
        const Lumaret::LockToken token = WriteSide(owner).TryLock();
        free = token != 0;
        if (free) WriteSide(owner).Unlock(token);
    });
    other.join();
    return free;
}

TEST(Aggregates, LocksAreTheOwnersUntilTheBypassGrantsToken1WithoutLocking) {
    MutexObject owner;
    AggregateThreadSafe locks(&owner);
    const Lumaret::LockToken token = WriteSide(locks).Lock();
    EXPECT_EQ(token, MutexObject::kGranted);
    EXPECT_FALSE(OwnerFreeForAnotherThread(owner)) << "the part's lock is the owner's";
    EXPECT_TRUE(WriteSide(locks).Unlock(token));
    EXPECT_TRUE(OwnerFreeForAnotherThread(owner));

    static_cast<Lumaret::Implementation::ThreadSafetyInternal&>(locks).PrepareDisableLocking();
    EXPECT_EQ(ReadSide(locks).Lock(), 1u);
    EXPECT_EQ(WriteSide(locks).TryLock(), 1u);
    EXPECT_TRUE(OwnerFreeForAnotherThread(owner)) << "nothing is locked under the bypass";
    EXPECT_TRUE(ReadSide(locks).Unlock(1));
    EXPECT_TRUE(WriteSide(locks).Unlock(1));
}

TEST(Aggregates, LockAfterDetachAndASecondBypassAreReported) {
    MutexObject owner;
    AggregateThreadSafe locks(&owner);
    auto& internal = static_cast<Lumaret::Implementation::ThreadSafetyInternal&>(locks);
    const uint32_t before = InternalErrorCount();
    internal.DisableLocking(); // without the bypass: reported, still detaches
    EXPECT_EQ(InternalErrorCount(), before + 1);
    internal.PrepareDisableLocking();
    internal.PrepareDisableLocking();
    EXPECT_EQ(InternalErrorCount(), before + 2);
    EXPECT_EQ(ReadSide(locks).Lock(), 0u);
    EXPECT_FALSE(WriteSide(locks).Unlock(1));
    EXPECT_EQ(InternalErrorCount(), before + 4);
}

} // namespace

namespace {

using framework_testing::ExclusiveSide;
using framework_testing::TransactionObject;
using Lumaret::Implementation::AggregateTransactionSafety;

bool AnswerChanged(void* calls) {
    ++*static_cast<int*>(calls);
    return true;
}
void CountCommit(void* commits) {
    ++*static_cast<int*>(commits);
}

TEST(AggregateTransactions, WithoutOwnerItsOwnChecksRunAtTheEndOfItsWriteLocks) {
    AggregateTransactionSafety locks(nullptr);
    int checks = 0, commits = 0;
    EXPECT_EQ(locks.AddChangeCheck(&AnswerChanged, &checks), 1);
    EXPECT_EQ(locks.AddCommitObserver(&CountCommit, &commits), 2) << "identifiers are shared";
    checks = commits = 0; // the registrations were transactions of their own
    EXPECT_EQ(ReadSide(locks).Lock(), 1u);
    const Lumaret::LockToken token = WriteSide(locks).Lock();
    EXPECT_NE(token, 0u);
    EXPECT_TRUE(WriteSide(locks).Unlock(token));
    EXPECT_GE(checks, 1);
    EXPECT_EQ(commits, 1);
}

TEST(AggregateTransactions, WriteLockThroughThePartCommitsTheOwner) {
    TransactionObject<Lumaret::Implementation::MutexThreadSafe> owner;
    AggregateTransactionSafety locks(&owner);
    int checks = 0, commits = 0;
    EXPECT_GT(locks.AddChangeCheck(&AnswerChanged, &checks), 0);
    EXPECT_GT(owner.AddCommitObserver(&CountCommit, &commits), 0);
    commits = checks = 0;
    const Lumaret::LockToken exclusive = ExclusiveSide(locks).Lock();
    EXPECT_EQ(owner.Inspect().exclusiveDepth, 1) << "the part's exclusive lock is the owner's";
    const Lumaret::LockToken token = WriteSide(locks).Lock();
    EXPECT_TRUE(WriteSide(locks).Unlock(token));
    EXPECT_EQ(commits, 0) << "the commit waits for the outermost exclusive lock";
    EXPECT_TRUE(ExclusiveSide(locks).Unlock(exclusive));
    EXPECT_EQ(commits, 1);
    EXPECT_GE(checks, 1);

    static_cast<Lumaret::Implementation::ThreadSafetyInternal&>(locks).PrepareDisableLocking();
    EXPECT_EQ(ExclusiveSide(locks).Lock(), 1u);
    EXPECT_EQ(owner.Inspect().exclusiveDepth, 0) << "nothing of the owner is touched under the bypass";
    EXPECT_TRUE(ExclusiveSide(locks).Unlock(1));
    EXPECT_GT(locks.AddCommitObserver(&CountCommit, &commits), 0) << "registrations still reach the owner";
    EXPECT_EQ(owner.Inspect().commitObservers, 2u);
}

} // namespace
