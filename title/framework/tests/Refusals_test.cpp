// Token 0 means the caller fails: every operation that needs a lock, called on an object whose locking
// was disabled and on one whose mutexes could not be made, gives its documented answer and changes no
// guarded field; the deferred task manager and the registry, made while mutexes cannot be made, drop
// tasks and close handles they cannot keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/tests/FrameworkTesting.h"

namespace {

using namespace framework_testing;
using Lumaret::Implementation::GetDeferredTaskManager;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::ThreadRegistry;
using Lumaret::Implementation::WriteLock;

using Object = TransactionObject<MutexThreadSafe>;

int g_callbacks = 0; // calls of the callbacks below, which no refused operation may make
bool CountingCheck(void*) {
    ++g_callbacks;
    return true;
}
void CountingObserver(void*) {
    ++g_callbacks;
}

struct Row {
    const char* operation;
    std::function<bool(Object&, MutexObject&)> answersAsDocumented;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"GetReferenceCount: 0", [](Object& o, MutexObject&) { return o.GetReferenceCount() == 0; }},
        {"mutex read Lock: 0", [](Object&, MutexObject& m) { return ReadSide(m).Lock() == 0; }},
        {"mutex read TryLock: 0", [](Object&, MutexObject& m) { return ReadSide(m).TryLock() == 0; }},
        {"mutex write Lock: 0", [](Object&, MutexObject& m) { return WriteSide(m).Lock() == 0; }},
        {"mutex write TryLock: 0", [](Object&, MutexObject& m) { return WriteSide(m).TryLock() == 0; }},
        {"mutex Unlock(2) without a lock: false",
         [](Object&, MutexObject& m) { return !WriteSide(m).Unlock(2); }},
        {"transaction read Lock: 0", [](Object& o, MutexObject&) { return ReadSide(o).Lock() == 0; }},
        {"transaction read TryLock: 0", [](Object& o, MutexObject&) { return ReadSide(o).TryLock() == 0; }},
        {"transaction write Lock: 0", [](Object& o, MutexObject&) { return WriteSide(o).Lock() == 0; }},
        {"transaction write TryLock: 0", [](Object& o, MutexObject&) { return WriteSide(o).TryLock() == 0; }},
        {"exclusive Lock: 0", [](Object& o, MutexObject&) { return ExclusiveSide(o).Lock() == 0; }},
        {"exclusive TryLock: 0", [](Object& o, MutexObject&) { return ExclusiveSide(o).TryLock() == 0; }},
        {"write Unlock(0): false", [](Object& o, MutexObject&) { return !WriteSide(o).Unlock(0); }},
        {"exclusive Unlock(2) without a bracket: false",
         [](Object& o, MutexObject&) { return !ExclusiveSide(o).Unlock(2); }},
        {"scoped ReadLock: not locked",
         [](Object& o, MutexObject&) {
             ReadLock lock(&o);
             return !lock.IsLocked();
         }},
        {"scoped WriteLock: not locked",
         [](Object& o, MutexObject&) {
             WriteLock lock(&o);
             return !lock.IsLocked();
         }},
        // The last identifier handed out (2 after two registrations, 0 when none was made).
        {"AddChangeCheck: the last identifier",
         [](Object& o, MutexObject&) {
             return o.AddChangeCheck(&CountingCheck, nullptr) == o.Inspect().lastIdentifier;
         }},
        {"AddCommitObserver: the last identifier",
         [](Object& o, MutexObject&) {
             return o.AddCommitObserver(&CountingObserver, nullptr) == o.Inspect().lastIdentifier;
         }},
        {"RemoveChangeCheck: nothing removed",
         [](Object& o, MutexObject&) {
             o.RemoveChangeCheck(1);
             return true;
         }},
        {"RemoveCommitObserver: nothing removed",
         [](Object& o, MutexObject&) {
             o.RemoveCommitObserver(2);
             return true;
         }},
    };
    return rows;
}

void ExpectUnchanged(const Object::State& before, const Object::State& after, const char* operation) {
    SCOPED_TRACE(operation);
    EXPECT_EQ(after.exclusiveDepth, before.exclusiveDepth);
    EXPECT_EQ(after.writeDepth, before.writeDepth);
    EXPECT_EQ(after.changed, before.changed);
    EXPECT_EQ(after.lastIdentifier, before.lastIdentifier);
    EXPECT_EQ(after.changeChecks, before.changeChecks);
    EXPECT_EQ(after.commitObservers, before.commitObservers);
}

void RunRows(Object& object, MutexObject& mutexObject) {
    for (const Row& row : Rows()) {
        const Object::State before = object.Inspect();
        g_callbacks = 0;
        EXPECT_TRUE(row.answersAsDocumented(object, mutexObject)) << row.operation;
        EXPECT_EQ(g_callbacks, 0) << row.operation;
        ExpectUnchanged(before, object.Inspect(), row.operation);
    }
}

TEST(Refusals, AfterDisableLockingEveryOperationGivesItsAnswer) {
    auto* object = new Object;
    auto* mutexObject = new MutexObject;
    // Registered while locks still work, so that the removals have something to leave alone.
    ASSERT_EQ(object->AddChangeCheck(&CountingCheck, nullptr), 1);
    ASSERT_EQ(object->AddCommitObserver(&CountingObserver, nullptr), 2);
    InternalSide(*object).DisableLocking();
    InternalSide(*mutexObject).DisableLocking();
    RunRows(*object, *mutexObject);
    EXPECT_EQ(object->Inspect().lastIdentifier, 2);
    EXPECT_EQ(object->Inspect().changeChecks, 1u);
    // Deleted as their owner would not: Release would disable their locking a second time.
    delete static_cast<Lumaret::ReferenceCount*>(object);
    delete static_cast<Lumaret::ReferenceCount*>(mutexObject);
}

TEST(Refusals, WithoutMutexesEveryOperationGivesItsAnswer) {
    morlane::SetMutexCreationFailureForTesting(true);
    auto* object = new Object;
    auto* mutexObject = new MutexObject;
    morlane::SetMutexCreationFailureForTesting(false);
    RunRows(*object, *mutexObject);
    EXPECT_EQ(object->Inspect().lastIdentifier, 0);
    EXPECT_FALSE(object->Release()) << "an object without locks still dies";
    EXPECT_FALSE(mutexObject->Release());
}

// The process-wide parts, made while mutexes cannot be made: the queue lock and the registry lock are
// refused for the process's life.
TEST(Refusals, WithoutMutexesTasksAreDroppedAndHandlesClosed) {
    InChild([] {
        morlane::SetMutexCreationFailureForTesting(true);
        Lumaret::DeferredTaskManager& manager = *GetDeferredTaskManager();
        morlane::SetMutexCreationFailureForTesting(false);
        // The worker's own handle could not be registered: it was closed, and the worker runs on
        // untracked until the shutdown event ends it.
        ThreadRegistry::StopAll();
        EXPECT_EQ(morlane::SysWaitForObject(ThreadRegistry::GetShutdownEvent(), 0),
                  morlane::kSysWaitSignalled)
            << "StopAll still sets the shutdown event";

        static int ran = 0;
        const auto task = [](void*) { ++ran; };
        const struct {
            const char* operation;
            std::function<bool()> answersAsDocumented;
        } rows[] = {
            {"Queue: the task is dropped, the semaphore untouched",
             [&] {
                 manager.Queue(task, nullptr);
                 manager.QueueTask(task, nullptr);
                 return morlane::SysWaitForObject(manager.GetSemaphore(), 0) == morlane::kSysWaitTimedOut;
             }},
            {"RunOne: nothing runs",
             [&] {
                 manager.RunOne();
                 return ran == 0;
             }},
            {"Register: the handle is closed",
             [] {
                 const morlane::SysHandle thread =
                     morlane::SysStartThread([](void*) -> uint32_t { return 0; }, nullptr, 0, 0, nullptr, 0);
                 morlane::SysWaitForObject(thread, morlane::kSysNoTimeLimit);
                 ThreadRegistry::Register(thread);
                 return thread != 0 && morlane::SysCloseThread(thread) == 0;
             }},
            {"StopAll: returns at once",
             [] {
                 ThreadRegistry::StopAll();
                 return true;
             }},
            {"wait events are still made and closed",
             [] {
                 const morlane::SysHandle event = ThreadRegistry::CreateWaitEvent();
                 ThreadRegistry::CloseWaitEvent(event);
                 return event != 0 && morlane::SysSetEvent(event) == 0;
             }},
        };
        for (const auto& row : rows) EXPECT_TRUE(row.answersAsDocumented()) << row.operation;
        EXPECT_EQ(ran, 0);
    });
}

} // namespace
