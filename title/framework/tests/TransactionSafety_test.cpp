// Tests of transactions: the two-writes walk hook by hook, a lone write lock as its own bracket, shared
// identifiers, refused tokens, both lock policies, checks and observers that lock the object again,
// the change latches, the lock order under a watchdog, and writers in brackets against readers.
#include "title/framework/TransactionSafety.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/framework/ChangeToggle.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace {

using namespace framework_testing;
using Lumaret::Implementation::ChangeToggle;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

// A transaction object that logs its hooks, with checks and observers that log too.
template <class Policy> class Logged : public TransactionObject<Policy> {
public:
    using Base = TransactionSafety_base<Policy>;
    // Hooks, checks and observers share this one sequence, so a test can compare the order of a
    // whole cycle. It has no lock of its own; entries are added by the thread that locks or
    // unlocks the object.
    std::vector<std::string> log;

    // A check that answers the next of its answers (false once they run out).
    struct Check {
        Logged* owner;
        std::string name;
        // Answers are used up in order: with {true}, the first ask gives true and each later one
        // false.
        std::vector<bool> answers;
        size_t asked = 0;
    };
    // Registration takes a plain function and an untyped argument, so the state comes in through
    // the pointer. It must point to a Check that stays alive as long as it is registered.
    static bool AskCheck(void* argument) {
        auto* check = static_cast<Check*>(argument);
        // The bounds test comes first, so an exhausted list is never indexed.
        const bool answer = check->asked < check->answers.size() && check->answers[check->asked];
        ++check->asked;
        check->owner->log.push_back(check->name + (answer ? ":true" : ":false"));
        return answer;
    }
    struct Observer {
        Logged* owner;
        std::string name;
    };
    static void TellObserver(void* argument) {
        auto* observer = static_cast<Observer*>(argument);
        observer->owner->log.push_back(observer->name);
    }

protected:
    // This and the other hooks log before they call the base, so whatever the base sets off is
    // logged after the hook's own name. Leaving out a base call would break the cycle under test.
    void ResetChanges() override {
        log.push_back("reset");
        Base::ResetChanges();
    }
    void BeginTransaction() override {
        log.push_back("begin");
        Base::BeginTransaction();
    }
    bool EndTransaction() override {
        log.push_back("end");
        return Base::EndTransaction();
    }
    // This hook runs at the end of unchanged brackets too, so "commit" in the log does not mean
    // that observers were told. They follow only if a change was seen.
    void NotifyCommit() override {
        log.push_back("commit");
        Base::NotifyCommit();
    }
};

using Steps = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so each starts with a new object whose
// identifiers begin at 1.
template <class Policy> class Transactions : public ::testing::Test {
protected:
    using Object = Logged<Policy>;
    using Check = typename Object::Check;
    using Observer = typename Object::Observer;

    // Registers the two checks and two observers, then forgets what the registrations logged.
    void SetUpRegistrations(std::vector<bool> firstAnswers) {
        first = Check{object, "check1", {}, 0};
        second = Check{object, "check2", {}, 0};
        ASSERT_EQ(object->AddChangeCheck(&Object::AskCheck, &first), 1);
        ASSERT_EQ(object->AddChangeCheck(&Object::AskCheck, &second), 2);
        observerOne = Observer{object, "observer1"};
        observerTwo = Observer{object, "observer2"};
        ASSERT_EQ(object->AddCommitObserver(&Object::TellObserver, &observerOne), 3);
        ASSERT_EQ(object->AddCommitObserver(&Object::TellObserver, &observerTwo), 4);
        // The answers are filled in only after all four registrations, because a registration is
        // itself a write and asks the checks. Set earlier, a lone true would be used up before the
        // test began.
        first.answers = std::move(firstAnswers);
        first.asked = 0;
        second.asked = 0;
        object->log.clear();
    }
    Steps TakeLog() {
        Steps steps;
        // The swap leaves the object's log empty, so the next call returns only the steps logged
        // since this one.
        steps.swap(object->log);
        return steps;
    }
    // A write lock counts in both depths because it takes the bracket as well: a lone write shows
    // 1 and 1, a write inside an open bracket 2 and 1.
    void ExpectDepths(int32_t exclusive, int32_t write, bool changed, const char* note = "") {
        SCOPED_TRACE(note);
        const auto state = object->Inspect();
        EXPECT_EQ(state.exclusiveDepth, exclusive);
        EXPECT_EQ(state.writeDepth, write);
        EXPECT_EQ(state.changed, changed);
    }
    // TearDown runs before the fixture's members are destroyed, so the registered checks and
    // observers are still alive while the object is released.
    void TearDown() override { EXPECT_FALSE(object->Release()); }

    Object* object = new Object;
    Check first, second;
    Observer observerOne, observerTwo;
};

using Policies = ::testing::Types<MutexThreadSafe, NotThreadSafe>;
// Each typed test runs once per policy, so both must produce the same hook order and the same
// depths.
TYPED_TEST_SUITE(Transactions, Policies);

TYPED_TEST(Transactions, TwoWritesInOneBracketCommitOnceAtTheBracketsEnd) {
    auto& object = *this->object;
    this->SetUpRegistrations({true}); // the first check sees a change once
    // Opening the outermost bracket clears the recorded change; "begin" waits for the first write
    // lock.
    const LockToken bracket = ExclusiveSide(object).Lock();
    ASSERT_NE(bracket, 0u);
    EXPECT_EQ(this->TakeLog(), (Steps{"reset"}));
    this->ExpectDepths(1, 0, false);

    const LockToken write = WriteSide(object).Lock();
    ASSERT_NE(write, 0u);
    EXPECT_EQ(this->TakeLog(), (Steps{"begin"}));
    this->ExpectDepths(2, 1, false);
    EXPECT_TRUE(WriteSide(object).Unlock(write));
    EXPECT_EQ(this->TakeLog(), (Steps{"end", "check1:true", "check2:false"}))
        << "every check is asked after a true, and no observer yet";
    // The first check's true is recorded as soon as the write ends. Nothing commits yet because
    // the exclusive depth has only gone from 2 back to 1.
    this->ExpectDepths(1, 0, true);

    const LockToken again = WriteSide(object).Lock();
    EXPECT_EQ(this->TakeLog(), (Steps{"begin"})) << "no reset inside the bracket";
    EXPECT_TRUE(WriteSide(object).Unlock(again));
    // Both checks now answer false, yet the recorded change stays: a later false does not take
    // back an earlier true within the same bracket.
    EXPECT_EQ(this->TakeLog(), (Steps{"end", "check1:false", "check2:false"}));
    this->ExpectDepths(1, 0, true, "changed accumulates");

    // Closing the outermost bracket starts the commit. Its nested cycle logs neither "reset" nor a
    // second "commit", so the recorded change survives it and the observers are still told.
    EXPECT_TRUE(ExclusiveSide(object).Unlock(bracket));
    EXPECT_EQ(this->TakeLog(),
              (Steps{"commit", "begin", "end", "check1:false", "check2:false", "observer1", "observer2"}))
        << "the commit's nested write cycle asks the checks once more, then each observer once";
    this->ExpectDepths(0, 0, true, "changed stays until the next bracket");
}

TYPED_TEST(Transactions, ABracketWithoutAChangeTellsNoObserverAndTheNextStartsClean) {
    auto& object = *this->object;
    this->SetUpRegistrations({});
    const LockToken bracket = ExclusiveSide(object).Lock();
    const LockToken write = WriteSide(object).Lock();
    WriteSide(object).Unlock(write);
    ExclusiveSide(object).Unlock(bracket);
    // With no change, "commit" is the last step: the nested write cycle and the observers are both
    // left out.
    EXPECT_EQ(this->TakeLog(), (Steps{"reset", "begin", "end", "check1:false", "check2:false", "commit"}));
    this->ExpectDepths(0, 0, false);
}

TYPED_TEST(Transactions, ALoneWriteLockIsItsOwnBracket) {
    auto& object = *this->object;
    this->SetUpRegistrations({true});
    // With no bracket open, the write lock opens one itself, so "reset" comes before "begin". Its
    // unlock ends the write and then closes the bracket, which commits.
    const LockToken write = WriteSide(object).Lock();
    this->ExpectDepths(1, 1, false);
    EXPECT_TRUE(WriteSide(object).Unlock(write));
    EXPECT_EQ(this->TakeLog(),
              (Steps{"reset", "begin", "end", "check1:true", "check2:false", "commit", "begin", "end",
                     "check1:false", "check2:false", "observer1", "observer2"}));
    this->ExpectDepths(0, 0, true);

    // The next lone write starts with changed false again.
    const LockToken next = WriteSide(object).Lock();
    // The earlier write left the recorded change true. Had the reset not cleared it, this unlock
    // would go on to the nested cycle and the observers although both checks answer false.
    WriteSide(object).Unlock(next);
    EXPECT_EQ(this->TakeLog(), (Steps{"reset", "begin", "end", "check1:false", "check2:false", "commit"}));
}

TYPED_TEST(Transactions, IdentifiersAreSharedByChecksAndObservers) {
    auto& object = *this->object;
    using Object = typename TestFixture::Object;
    typename Object::Check quiet{&object, "quiet", {}, 0};
    typename Object::Observer watcher{&object, "watcher"};
    EXPECT_EQ(object.AddChangeCheck(&Object::AskCheck, &quiet), 1);
    EXPECT_EQ(object.AddCommitObserver(&Object::TellObserver, &watcher), 2);
    EXPECT_EQ(object.AddChangeCheck(nullptr, nullptr), 3) << "a null callback registers and is skipped";
    // Checks and observers draw from one counter but are removed separately. An identifier of the
    // other kind, or one never handed out such as 99, removes nothing.
    object.RemoveCommitObserver(1);
    object.RemoveChangeCheck(2);
    object.RemoveChangeCheck(99);
    auto state = object.Inspect();
    EXPECT_EQ(state.changeChecks, 2u) << "identifier 1 is a check, not an observer";
    EXPECT_EQ(state.commitObservers, 1u);
    object.RemoveChangeCheck(1);
    object.RemoveCommitObserver(2);
    state = object.Inspect();
    EXPECT_EQ(state.changeChecks, 1u);
    EXPECT_EQ(state.commitObservers, 0u);
    EXPECT_EQ(state.lastIdentifier, 3);
    // Identifiers 1 and 2 are free by now, yet the next is 4. An old identifier can therefore
    // never remove a newer registration.
    EXPECT_EQ(object.AddCommitObserver(&Object::TellObserver, &watcher), 4) << "identifiers never come back";
}

// A registration whose write lock is refused (locking disabled, as while the object is destroyed) adds
// nothing and answers the last identifier handed out: 0 before any, else the last.
TYPED_TEST(Transactions, ARefusedRegistrationAnswersTheLastIdentifier) {
    using Object = typename TestFixture::Object;
    for (const int registered : {0, 2}) {
        // Each round builds its own object, so the identifiers start at 1 again and the expected
        // answer equals the number registered.
        Object object;
        typename Object::Check quiet{&object, "quiet", {}, 0};
        for (int i = 0; i < registered; ++i)
            ASSERT_EQ(object.AddChangeCheck(&Object::AskCheck, &quiet), i + 1);
        // The locking is disabled only after the registrations that must succeed, since these need
        // the write lock. In the second round a refused call then answers 2, which still names the
        // second check.
        InternalSide(object).DisableLocking();
        EXPECT_EQ(object.AddChangeCheck(&Object::AskCheck, &quiet), registered);
        EXPECT_EQ(object.AddCommitObserver(&Object::TellObserver, nullptr), registered);
        const auto state = object.Inspect();
        EXPECT_EQ(state.changeChecks, size_t(registered));
        EXPECT_EQ(state.commitObservers, 0u);
        EXPECT_EQ(state.lastIdentifier, registered);
    }
}

TYPED_TEST(Transactions, TokensNotHandedOutAreRefusedAndChangeNothing) {
    auto& object = *this->object;
    this->SetUpRegistrations({});
    // A real write lock is held while the wrong tokens are tried, so an Unlock that wrongly
    // accepted one would show in the depths or in the log.
    const LockToken write = WriteSide(object).Lock();
    ASSERT_NE(write, 0u);
    this->TakeLog();
    // The list below includes 1 and 2, the values the two policies give for read locks. The write
    // side must refuse them even while this read lock is held.
    const LockToken readToken = ReadSide(object).Lock();
    for (const LockToken token : {0u, 1u, 2u, 0x57540000u, 0x57540200u, 0x12340202u, 0xFFFFFFFFu})
        EXPECT_FALSE(WriteSide(object).Unlock(token)) << std::hex << token;
    ReadSide(object).Unlock(readToken);
    EXPECT_TRUE(this->TakeLog().empty());
    this->ExpectDepths(1, 1, false);
    EXPECT_TRUE(WriteSide(object).Unlock(write));
    // The token was valid a moment ago; once its lock is given back, the same value is refused.
    EXPECT_FALSE(WriteSide(object).Unlock(write)) << "a write lock given back twice";
    // A bracket's token is 2 under both policies, so the value alone would pass. It is refused
    // because no bracket is open.
    EXPECT_FALSE(ExclusiveSide(object).Unlock(2)) << "no bracket open";
    EXPECT_FALSE(ExclusiveSide(object).Unlock(0));
    this->ExpectDepths(0, 0, false);
}

TEST(TransactionsPolicies, TokensOfEachPolicy) {
    TransactionSafety_base<MutexThreadSafe> mutexLocks;
    TransactionSafety_base<NotThreadSafe> plainLocks;
    auto* mutexed = &mutexLocks;
    auto* plain = &plainLocks;
    EXPECT_EQ(ReadSide(*mutexed).Lock(), 2u);
    EXPECT_EQ(ReadSide(*plain).Lock(), 1u);
    EXPECT_EQ(ExclusiveSide(*mutexed).Lock(), 2u);
    EXPECT_EQ(ExclusiveSide(*plain).Lock(), 2u);
    // This thread already holds a read lock and the bracket on each object. Neither stands in the
    // way of its own write lock, so TryLock succeeds.
    const LockToken mutexWrite = WriteSide(*mutexed).TryLock();
    const LockToken plainWrite = WriteSide(*plain).TryLock();
    EXPECT_NE(mutexWrite, 0u);
    EXPECT_NE(plainWrite, 0u);
    EXPECT_TRUE(WriteSide(*mutexed).Unlock(mutexWrite));
    EXPECT_TRUE(WriteSide(*plain).Unlock(plainWrite));
    // The locks go back in the reverse of the order in which they were taken: write, bracket,
    // read. The read tokens differ by policy, 2 with the mutex and 1 without.
    EXPECT_TRUE(ExclusiveSide(*mutexed).Unlock(2));
    EXPECT_TRUE(ExclusiveSide(*plain).Unlock(2));
    EXPECT_TRUE(ReadSide(*mutexed).Unlock(2));
    EXPECT_TRUE(ReadSide(*plain).Unlock(1));
    // Once locking is disabled, each way of locking the object answers 0, the refused token,
    // instead of blocking.
    InternalSide(*plain).DisableLocking();
    EXPECT_EQ(ReadSide(*plain).Lock(), 0u);
    EXPECT_EQ(WriteSide(*plain).Lock(), 0u);
    EXPECT_EQ(ExclusiveSide(*plain).Lock(), 0u);
    EXPECT_EQ(ExclusiveSide(*plain).TryLock(), 0u);
}

// Checks and observers run on the unlocking thread while it holds the locks, and may lock the object
// again: its locks are recursive and the nested locks neither begin nor commit.
TEST(TransactionsReentry, ChecksAndObserversMayLockTheObjectAgain) {
    struct Reentrant : Logged<MutexThreadSafe> {
        int observed = 0;
    };
    auto* object = new Reentrant;
    // The lambda captures nothing, so it converts to the plain function pointer that registration
    // takes; the object comes in as the argument.
    auto check = [](void* argument) {
        auto* self = static_cast<Reentrant*>(argument);
        WriteLock again(self);
        ReadLock read(self);
        // The check reports a change only if both nested locks were granted. A refused one would
        // give false, no observer would be told, and the count at the end would stay 0.
        return again.IsLocked() && read.IsLocked();
    };
    auto observer = [](void* argument) {
        auto* self = static_cast<Reentrant*>(argument);
        // Releasing this lock ends a write and asks the check again, which answers true. The
        // bracket is still open, so no second commit follows and the observer does not call itself
        // without end.
        WriteLock again(self);
        if (again.IsLocked()) ++self->observed;
    };
    {
        // If the locks were not recursive, the nested ones would hang inside this scope, the case
        // the watchdog is for.
        Watchdog watchdog("re-entrant checks");
        object->AddChangeCheck(check, object);
        object->AddCommitObserver(observer, object);
        // Clearing comes after both registrations, since each is a write that logs its own cycle.
        object->log.clear();
        object->observed = 0; // the registration's own commit told it once
        WriteLock write(object);
        write.Release();
    }
    EXPECT_EQ(object->log, (Steps{"reset", "begin", "end", "commit", "begin", "end", "begin", "end"}))
        << "the check's nested locks only count depth; the observer's write lock, taken after the write "
           "depth went back to 0, begins and ends a transaction inside the bracket without committing";
    EXPECT_EQ(object->observed, 1);
    EXPECT_FALSE(object->Release());
}

// A hold freezes a latch in its present state, set or clear, and each latch has its own hold
// count. Setting and clearing work again once that count is below 1.
TEST(ChangeToggle, LatchesKeepStillWhileHeldAndApart) {
    ChangeToggle toggle;
    EXPECT_FALSE(toggle.IsFirstSet());
    EXPECT_FALSE(toggle.IsSecondSet());
    toggle.SetFirst();
    EXPECT_TRUE(toggle.IsFirstSet());
    EXPECT_FALSE(toggle.IsSecondSet()) << "the second latch is apart";
    toggle.HoldFirst();
    toggle.ClearFirst();
    EXPECT_TRUE(toggle.IsFirstSet()) << "held: clearing does nothing";
    // This is the second hold, so it takes two releases to free the latch: the first goes from 2
    // to 1 and answers false, the second goes to 0 and answers true.
    toggle.HoldFirst();
    EXPECT_FALSE(toggle.ReleaseFirst()) << "from 2";
    EXPECT_TRUE(toggle.ReleaseFirst()) << "from 1";
    toggle.ClearFirst();
    EXPECT_FALSE(toggle.IsFirstSet());
    // The first latch is now held while clear, so SetFirst has no effect. This hold stays in place
    // while the second latch is tried.
    toggle.HoldFirst();
    toggle.SetFirst();
    EXPECT_FALSE(toggle.IsFirstSet()) << "held: setting does nothing";
    toggle.SetSecond();
    EXPECT_TRUE(toggle.IsSecondSet()) << "a held first latch leaves the second free";
    toggle.HoldSecond();
    toggle.ClearSecond();
    EXPECT_TRUE(toggle.IsSecondSet());
    EXPECT_TRUE(toggle.ReleaseSecond());
    toggle.ClearSecond();
    EXPECT_FALSE(toggle.IsSecondSet());
    EXPECT_TRUE(toggle.ReleaseFirst());
    EXPECT_TRUE(toggle.ReleaseFirst()) << "released past 0: still below 1";
    toggle.SetFirst();
    EXPECT_TRUE(toggle.IsFirstSet()) << "and not held";
}

// Writers take the bracket before the data lock, readers the data lock only: a reader goes through
// while a bracket is open, a writer does not, and a writer that waits for the bracket gets it once it
// closes, while a reader holds the data lock meanwhile.
TEST(TransactionsOrder, WritersTakeTheBracketFirstAndReadersOnlyTheData) {
    auto* object = new TransactionObject<MutexThreadSafe>;
    Watchdog watchdog("lock order");
    const LockToken bracket = ExclusiveSide(*object).Lock();
    ASSERT_NE(bracket, 0u);
    // Both start at the opposite of what is expected, a refused read and a granted write, so a
    // value the thread failed to store would fail the test.
    LockToken readerToken = 0;
    LockToken writerTry = 99;
    // The attempts need another thread, because the locks are recursive and this one holds the
    // bracket. They use TryLock, since a blocking write would wait for a bracket whose holder is
    // waiting in join.
    std::thread([&] {
        readerToken = ReadSide(*object).TryLock();
        writerTry = WriteSide(*object).TryLock();
        if (readerToken != 0) ReadSide(*object).Unlock(readerToken);
    }).join();
    EXPECT_NE(readerToken, 0u) << "a reader needs no bracket";
    EXPECT_EQ(writerTry, 0u) << "a writer waits for the whole bracket, though the data lock was free";

    // A reader holds the data lock; a writer blocks on the bracket; the bracket's holder then writes,
    // waiting for the reader, and closes; the writer follows.
    const morlane::SysHandle readerHolds = morlane::SysCreateEvent(0, 0, nullptr);
    // The reader keeps the data lock until this event is set, which happens only after the writer
    // thread has been started.
    const morlane::SysHandle readerMayGo = morlane::SysCreateEvent(0, 0, nullptr);
    std::thread reader([&] {
        ReadLock lock(object);
        morlane::SysSetEvent(readerHolds);
        morlane::SysWaitForObject(readerMayGo, morlane::kSysNoTimeLimit);
    });
    // Without this wait the steps below could run before the reader has the data lock, and the
    // write lock would have no reader to wait for.
    morlane::SysWaitForObject(readerHolds, morlane::kSysNoTimeLimit);
    std::atomic<bool> writerDone{false};
    // The writer cannot finish while the bracket is open, however early or late it gets to run, so
    // the check below does not depend on timing. The flag is atomic because this thread reads it
    // while the writer is running.
    std::thread writer([&] {
        WriteLock lock(object);
        writerDone = lock.IsLocked();
    });
    // The event must be set before the write lock is asked for. Otherwise this thread would wait
    // for the reader, and the reader for the event.
    morlane::SysSetEvent(readerMayGo);
    // This thread already owns the bracket, so it passes the waiting writer and waits at most for
    // the reader to leave.
    const LockToken mine = WriteSide(*object).Lock();
    EXPECT_NE(mine, 0u);
    EXPECT_FALSE(writerDone.load()) << "the other writer still waits for the bracket";
    WriteSide(*object).Unlock(mine);
    // The bracket has to close before the writer is joined, since the writer can only go on after
    // that.
    ExclusiveSide(*object).Unlock(bracket);
    reader.join();
    writer.join();
    EXPECT_TRUE(writerDone.load());
    morlane::SysDestroyEvent(readerHolds);
    morlane::SysDestroyEvent(readerMayGo);
    EXPECT_FALSE(object->Release());
}

// Writers on four threads run brackets of two writes against four readers; each bracket changes the
// plain payload once, so the check sees a change once per bracket and the observer is told once per
// bracket. ThreadSanitizer reports any access outside the locks.
TEST(TransactionsStress, WritersInBracketsAgainstReaders) {
    // These fields are plain on purpose: the object's locks alone guard them. The writers change
    // the first three under the write lock, and the callbacks change the counters on the thread
    // that unlocks.
    struct Shared : TransactionObject<MutexThreadSafe> {
        int64_t value = 0;
        int64_t mirror = 0;
        bool dirty = false;
        int64_t checksAsked = 0;
        int64_t commits = 0;
    };
    auto* object = new Shared;
    object->AddChangeCheck(
        [](void* argument) {
            auto* self = static_cast<Shared*>(argument);
            ++self->checksAsked;
            const bool dirty = self->dirty;
            // Taking the flag down makes one change count once: the first write's end sees true,
            // while the second write's end and the commit's own cycle see false.
            self->dirty = false;
            return dirty;
        },
        object);
    object->AddCommitObserver([](void* argument) { ++static_cast<Shared*>(argument)->commits; }, object);
    // The registrations are writes that can already ask the check, so the totals are compared as
    // differences from here.
    const int64_t asksBefore = object->checksAsked;
    const int64_t commitsBefore = object->commits;
    constexpr int kWriters = 4;
    constexpr int kReaders = 4;
    constexpr int kBrackets = 300;
    // Reader threads add to this while holding only a read lock, so it has to be atomic.
    std::atomic<int> torn{0};
    {
        Watchdog watchdog("writers against readers");
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back([&] {
                for (int i = 0; i < kBrackets; ++i) {
                    // The bracket keeps another writer from stepping in between the two writes.
                    // Without it a second writer could raise value first, and a reader would see a
                    // lag of 2.
                    const LockToken bracket = ExclusiveSide(*object).Lock();
                    {
                        // The inner scope gives the data lock back between the two writes while
                        // the bracket stays open, so a reader may get in and see value one ahead
                        // of mirror.
                        WriteLock first(object);
                        ++object->value;
                        object->dirty = true;
                    }
                    {
                        WriteLock second(object);
                        // This write does not set dirty, so its check answers false. The bracket
                        // still commits because the first write's change is remembered.
                        ++object->mirror;
                    }
                    ExclusiveSide(*object).Unlock(bracket);
                }
            });
        }
        for (int r = 0; r < kReaders; ++r) {
            threads.emplace_back([&] {
                for (int i = 0; i < kBrackets; ++i) {
                    // Both fields are read under one read lock. With separate locks whole brackets
                    // could pass between the two reads, and the lag could take other values.
                    ReadLock lock(object);
                    // Between a bracket's two writes the mirror lags by one.
                    const int64_t lag = object->value - object->mirror;
                    if (lag != 0 && lag != 1) ++torn;
                }
            });
        }
        // All threads must be joined before the vector goes, because destroying a std::thread that
        // is still joinable ends the program. It also makes the plain fields readable below
        // without a lock.
        for (std::thread& thread : threads) thread.join();
    }
    // Four writers with 300 brackets each make 1200, so value, mirror and commits each grow by
    // 1200 and the check is asked 3600 times.
    const int64_t brackets = int64_t(kWriters) * kBrackets;
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(object->value, brackets);
    EXPECT_EQ(object->mirror, brackets);
    EXPECT_EQ(object->commits - commitsBefore, brackets) << "one commit per bracket";
    EXPECT_EQ(object->checksAsked - asksBefore, 3 * brackets) << "two write ends and the commit's own";
    EXPECT_FALSE(object->Release());
}

} // namespace
