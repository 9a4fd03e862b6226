// The render queue and its worker, driven with recording entries.
#include "title/layout/RenderQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "title/framework/DeferredTasks.h"
#include "title/framework/InternalError.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace {

using layout_tests::DrainDeferredTasks;
using layout_tests::Latch;
using layout_tests::PassLog;
using layout_tests::RecordingEntry;

// The waiting entries as plain pointers (their holds given up at once).
std::vector<QueuedRender*> Waiting() {
    std::vector<QueuedRender*> entries;
    for (const RenderQueue::EntryHold& hold : RenderQueue::WaitingEntries()) entries.push_back(hold.Get());
    return entries;
}

class RenderQueueTest : public ::testing::Test {
protected:
    // One worker for the whole program; it ends with the process. The deferred-task worker is made
    // first, as the environment's start-up makes it: a thread the render worker started would carry
    // its name until it names itself.
    static void SetUpTestSuite() {
        Lumaret::Implementation::GetDeferredTaskManager();
        RenderQueue::StartWorker();
    }
    void TearDown() override {
        RenderQueue::Flush();
        DrainDeferredTasks();
    }

    // An entry whose passes wait on the gate, queued first: the worker stays in its pass while a test
    // queues the rest in a known order.
    void HoldWorker(RecordingEntry& gate, Latch& started, Latch& release) {
        gate.duringPass = [&] {
            started.Open();
            release.Wait();
        };
        gate.RenderAll();
        started.Wait();
    }
};

TEST_F(RenderQueueTest, WorkerRunsUnderItsNameOneStepBelowNormalAndStartsOnce) {
    EXPECT_EQ(layout_tests::ThreadsNamed("VexilRender"), 1);
    EXPECT_EQ(morlane::SysGetThreadPriority(RenderQueue::WorkerHandle()), -1);
    RenderQueue::StartWorker();
    EXPECT_EQ(layout_tests::ThreadsNamed("VexilRender"), 1);
    EXPECT_TRUE(RenderQueue::WorkerRunning());
}

TEST_F(RenderQueueTest, EntriesRunInArrivalOrderOncePerQueuing) {
    PassLog log;
    RecordingEntry gate(&log, 0), a(&log, 1), b(&log, 2), c(&log, 3);
    Latch started, release;
    HoldWorker(gate, started, release);
    const Lumaret::Box box{1, 2, 3, 4};
    const Lumaret::ChangedObject changed{7, 2};
    a.AddRects(&box, &box + 1);
    b.RenderAll();
    a.RenderAll(); // already queued: folded into the one pass
    c.AddChanges(&changed, &changed + 1);
    c.MarkLayoutReplaced();
    release.Open();
    RenderQueue::Flush();
    EXPECT_EQ(log.Ids(), (std::vector<int>{0, 1, 2, 3}));
    a.RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(log.Ids(), (std::vector<int>{0, 1, 2, 3, 1})) << "queued twice, processed twice";
    RenderQueue::Flush(); // an empty queue: the one flush command alone
    EXPECT_EQ(log.Ids().size(), 5u);
}

TEST_F(RenderQueueTest, CancelOfAnIdleEntryReturnsAtOnceAndOfABusyOneAfterItsPass) {
    PassLog log;
    RecordingEntry idle(&log, 1);
    RenderQueue::Cancel(&idle); // never queued: its idle event is set
    RenderQueue::Cancel(nullptr);

    RecordingEntry busy(&log, 2);
    Latch started, release, cancelInside;
    std::atomic<bool> passEnded{false};
    busy.duringPass = [&] {
        started.Open();
        release.Wait();
        passEnded.store(true);
    };
    busy.onClearQueued = [&] { cancelInside.Open(); };
    busy.RenderAll();
    started.Wait();
    std::atomic<bool> endedWhenCancelReturned{false};
    std::thread canceller([&] {
        RenderQueue::Cancel(&busy);
        endedWhenCancelReturned.store(passEnded.load());
    });
    cancelInside.Wait(); // the cancel has removed the entry and now waits for the pass
    release.Open();
    canceller.join();
    EXPECT_TRUE(endedWhenCancelReturned.load());
}

// The renderer's cancel: the entries still waiting are taken out, the one in its pass ends it, and the
// call returns once the queue is flushed.
TEST_F(RenderQueueTest, CancelRendersDropsTheWaitingEntriesAndWaitsForThePassUnderWay) {
    PassLog log;
    RecordingEntry gate(&log, 0), a(&log, 1), b(&log, 2);
    Latch started, release;
    HoldWorker(gate, started, release);
    a.RenderAll();
    b.RenderAll();
    ASSERT_EQ(Waiting(), (std::vector<QueuedRender*>{&a, &b}));
    Lumaret::Implementation::LayoutRecRenderer renderer;
    std::atomic<bool> returned{false};
    std::thread canceller([&] {
        renderer.CancelRenders();
        returned = true;
    });
    while (!Waiting().empty()) std::this_thread::yield();
    EXPECT_FALSE(returned.load()); // the gate's pass still runs
    release.Open();
    canceller.join();
    EXPECT_EQ(log.Ids(), (std::vector<int>{0}));
    a.RenderAll(); // a cancelled entry is queued again by its next request
    renderer.WaitForRenders();
    EXPECT_EQ(log.Ids(), (std::vector<int>{0, 1}));
}

// The renderer's cancel walks a copy of the waiting entries. One of them disposed of and destroyed on
// the deferred-task worker while the walk is under way (here: while it cancels the entry before it)
// stays alive until the walk has cancelled it, and goes on that worker afterwards.
TEST_F(RenderQueueTest, EntryDisposedDuringTheCancelWalkLivesUntilTheWalkLetsGo) {
    PassLog log;
    RecordingEntry gate(&log, 0), first(&log, 1);
    auto* const second = new RecordingEntry(&log, 2);
    std::string destroyedOn;
    std::atomic<bool> destroyed{false};
    second->destroyedOn = &destroyedOn;
    second->destroyed = &destroyed;
    Latch started, release;
    HoldWorker(gate, started, release);
    first.RenderAll();
    second->RenderAll();
    bool destroyedWhileHeld = true, disposed = false;
    first.onClearQueued = [&] {
        if (std::exchange(disposed, true)) return;
        RenderQueue::Dispose(second);
        DrainDeferredTasks(); // the destruction task has run
        destroyedWhileHeld = destroyed.load();
    };
    std::thread canceller([&] { Lumaret::Implementation::LayoutRecRenderer().CancelRenders(); });
    while (!Waiting().empty()) std::this_thread::yield();
    release.Open();
    canceller.join();
    EXPECT_FALSE(destroyedWhileHeld);
    DrainDeferredTasks();
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(destroyedOn, "VexilTaskQ");
    EXPECT_EQ(log.Ids(), std::vector<int>{0});
}

TEST_F(RenderQueueTest, StaleCommandRunsTheNextEntryEarlyEachStillOncePerQueuing) {
    PassLog log;
    RecordingEntry gate(&log, 0), a(&log, 1), b(&log, 2);
    Latch started, release;
    HoldWorker(gate, started, release);
    a.RenderAll();
    b.RenderAll();
    RenderQueue::Cancel(&a); // its command 0 stays: it takes b
    a.RenderAll();           // queued again, behind b
    release.Open();
    RenderQueue::Flush();
    EXPECT_EQ(log.Ids(), (std::vector<int>{0, 2, 1}));
}

TEST_F(RenderQueueTest, DisposeDestroysOnTheDeferredTaskWorkerAfterThePass) {
    PassLog log;
    auto* entry = new RecordingEntry(&log, 1);
    std::string destroyedOn;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedDuringPass{false};
    entry->destroyedOn = &destroyedOn;
    entry->destroyed = &destroyed;
    Latch started, release;
    entry->duringPass = [&] {
        started.Open();
        release.Wait();
        destroyedDuringPass.store(destroyed.load());
    };
    entry->RenderAll();
    started.Wait();
    std::thread disposer([&] { RenderQueue::Dispose(entry); });
    release.Open();
    disposer.join();
    DrainDeferredTasks();
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(destroyedDuringPass.load());
    EXPECT_EQ(destroyedOn, "VexilTaskQ");
}

// A pass that ends after the cancel enqueues its entry again; a disposed entry is refused, so nothing
// freed is left in the queue (a use after free under the sanitizers otherwise).
TEST_F(RenderQueueTest, DisposedEntryIsNeverQueuedAgainByItsLastPass) {
    for (int round = 0; round < 1000; ++round) {
        auto* entry = new RecordingEntry(nullptr, round);
        entry->requeueAfterPass.store(true);
        entry->RenderAll();
        RenderQueue::Dispose(entry);
    }
    RenderQueue::Flush();
    DrainDeferredTasks();
}

TEST_F(RenderQueueTest, FlushOnTheWorkerReturnsWithoutWaitingForItself) {
    PassLog log;
    RecordingEntry entry(&log, 1);
    const uint32_t errors = Lumaret::Implementation::InternalErrorCount();
    entry.duringPass = [&] {
        RenderQueue::Flush();
        RenderQueue::Cancel(&entry);
    };
    entry.RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(log.Ids(), std::vector<int>{1});
    EXPECT_EQ(Lumaret::Implementation::InternalErrorCount(), errors + 1);
}

} // namespace
