// Listener lists: the three notification forms in entry order without null holders, the notification
// of one owner, and removal that gives the holder back after the lock and the owner's and companion's
// references only once the deferred task queue has run.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ListenerLists.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace listener_lists_test {
namespace {

using framework_testing::MutexObject;
using Lumaret::Implementation::ListenerList;
using Lumaret::Implementation::RangeListenerHolder;
using Lumaret::Implementation::StateListenerHolder;
using Log = std::vector<std::string>;

class Range final : public RangeListenerHolder {
public:
    Range(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Changed(int32_t first, int32_t second) override {
        log_->push_back(name_ + " range " + std::to_string(first) + " " + std::to_string(second));
    }
    void EverythingChanged() override { log_->push_back(name_ + " all"); }

private:
    Log* log_;
    std::string name_;
};

class State final : public StateListenerHolder {
public:
    State(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Changed() override { log_->push_back(name_ + " state"); }

private:
    Log* log_;
    std::string name_;
};

TEST(ListenerLists, NotifyAllInEntryOrderSkippingNullHolders) {
    Log log;
    Range first(&log, "1"), second(&log, "2");
    MutexObject a, b, c;
    ListenerList<RangeListenerHolder> list;
    list.Add(&a, nullptr, &first);
    list.Add(&b, nullptr, nullptr);
    list.Add(&c, nullptr, &second);
    list.NotifyAll();
    list.NotifyAll(3, 4);
    EXPECT_EQ(log, (Log{"1 all", "2 all", "1 range 3 4", "2 range 3 4"}));

    Log states;
    State one(&states, "1"), two(&states, "2");
    ListenerList<StateListenerHolder> stateList;
    stateList.Add(&a, nullptr, &one);
    stateList.Add(&b, nullptr, nullptr);
    stateList.Add(&c, nullptr, &two);
    stateList.NotifyAll();
    EXPECT_EQ(states, (Log{"1 state", "2 state"}));
    EXPECT_EQ(a.GetReferenceCount(), 3) << "each list holds one reference";
}

TEST(ListenerLists, NotifyOneCallsTheOwnersHolder) {
    Log log;
    Range first(&log, "1"), third(&log, "3");
    MutexObject a, b, c, absent;
    ListenerList<RangeListenerHolder> list;
    list.Add(&a, nullptr, &first);
    list.Add(&b, nullptr, nullptr);
    list.Add(&c, nullptr, &third);
    list.NotifyOne(&c, 5, 5);
    list.NotifyOne(&c, 1, 2);
    list.NotifyOne(&b, 1, 2);
    list.NotifyOne(&absent, 1, 2);
    EXPECT_EQ(log, (Log{"3 all", "3 range 1 2"}));
}

int holderReleases = 0;
void CountRelease(RangeListenerHolder*) {
    ++holderReleases;
}

TEST(ListenerLists, RemovingAnAbsentOwnerChangesNothing) {
    MutexObject a, absent;
    Log log;
    Range holder(&log, "1");
    ListenerList<RangeListenerHolder> list(CountRelease);
    list.Add(&a, &absent, &holder);
    holderReleases = 0;
    list.Remove(&absent);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(holderReleases, 0);
    EXPECT_EQ(a.GetReferenceCount(), 2);
    EXPECT_EQ(absent.GetReferenceCount(), 2) << "a companion is not an owner";
}

ListenerList<RangeListenerHolder>* removing = nullptr;
bool unlockedAtRelease = false;

// Whether another thread can take the list's write lock while the holder is given back.
void CheckUnlocked(RangeListenerHolder*) {
    std::thread other([] {
        const Lumaret::LockToken token = static_cast<Lumaret::ThreadSafetyWrite*>(removing)->TryLock();
        unlockedAtRelease = token != 0;
        if (token != 0) static_cast<Lumaret::ThreadSafetyWrite*>(removing)->Unlock(token);
    });
    other.join();
}

// The queue's worker is held by a first task while the entry is removed, so the owner's and the
// companion's references can only come back once the test lets the queue run.
TEST(ListenerLists, RemoveGivesTheHolderBackAfterTheLockAndTheReferencesOnTheQueue) {
    framework_testing::InChild([] {
        framework_testing::Watchdog watchdog("listener removal");
        Lumaret::DeferredTaskManager* const tasks = Lumaret::Implementation::GetDeferredTaskManager();
        ASSERT_NE(tasks, nullptr);
        static std::promise<void> go;
        tasks->Queue([](void*) { go.get_future().wait(); }, nullptr);

        MutexObject owner, companion, other;
        Log log;
        Range holder(&log, "1"), kept(&log, "2");
        ListenerList<RangeListenerHolder> list(CheckUnlocked);
        removing = &list;
        list.Add(&owner, &companion, &holder);
        list.Add(&other, nullptr, &kept);
        list.Remove(&owner);
        EXPECT_TRUE(unlockedAtRelease) << "the holder goes back after the lock";
        EXPECT_EQ(list.Size(), 1u);
        EXPECT_EQ(owner.GetReferenceCount(), 2) << "not before the queue runs";
        EXPECT_EQ(companion.GetReferenceCount(), 2);
        list.NotifyAll();
        EXPECT_EQ(log, (Log{"2 all"}));

        go.set_value();
        static std::promise<void> drained;
        tasks->Queue([](void*) { drained.set_value(); }, nullptr);
        drained.get_future().wait();
        EXPECT_EQ(owner.GetReferenceCount(), 1);
        EXPECT_EQ(companion.GetReferenceCount(), 1);
    });
}

} // namespace
} // namespace listener_lists_test
