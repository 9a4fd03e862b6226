// The redraw scheduler: requests coalesce into one armed timer and one run, a detached task arms and
// runs nothing and is freed once its last pending call is done, a timer firing inside its own start
// runs the work once, and a refused timer does not block later requests.
#include "title/editing/tools/AdornmentTimer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/FakeHost.h"

namespace {

using Lumaret::Implementation::SafelyDeferredTask;
using tools_tests::FakeHost;
using tools_tests::FlushTasks;
using tools_tests::WorkerGate;

// A task that counts its runs and notes its end.
class CountingTask final : public SafelyDeferredTask {
public:
    CountingTask(Lumaret::HostTimers* timers, std::atomic<int>* runs, std::atomic<bool>* freed)
        : SafelyDeferredTask(timers, 10), runs_(runs), freed_(freed) {}
    ~CountingTask() override { freed_->store(true); }
    void Run() override { runs_->fetch_add(1); }

private:
    std::atomic<int>* runs_;
    std::atomic<bool>* freed_;
};

class AdornmentTimerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tools_tests::StartEnvironment(); }

    FakeHost* host = new FakeHost;
    std::atomic<int> runs{0};
    std::atomic<bool> freed{false};

    ~AdornmentTimerTest() override { host->Release(); }
};

TEST_F(AdornmentTimerTest, TenRequestsBeforeTheWorkerRunsArmOneTimerAndRunOnce) {
    auto* task = new CountingTask(host, &runs, &freed);
    {
        WorkerGate gate;
        for (int i = 0; i < 10; ++i) task->Schedule();
        EXPECT_EQ(host->OneShotStarts(), 0u);
    }
    EXPECT_EQ(host->OneShotStarts(), 1u);
    const Lumaret::HostToken token = tools_tests::LiveOneShotTimer(*host);
    ASSERT_NE(token, 0);
    EXPECT_EQ(task->ArmedToken(), token);
    EXPECT_EQ(host->Timers()[token].interval, 10);
    EXPECT_TRUE(host->FireTimer(token));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(task->IsQueued());
    // Idle again: the next request arms a new timer.
    task->Schedule();
    FlushTasks();
    EXPECT_EQ(host->OneShotStarts(), 2u);
    EXPECT_TRUE(host->FireTimer(tools_tests::LiveOneShotTimer(*host)));
    EXPECT_EQ(runs.load(), 2);
    task->Detach();
    EXPECT_TRUE(freed.load());
}

TEST_F(AdornmentTimerTest, DetachWhileQueuedArmsNothingAndFreesAfterTheQueuedCall) {
    auto* task = new CountingTask(host, &runs, &freed);
    {
        WorkerGate gate;
        task->Schedule();
        task->Detach();
        EXPECT_FALSE(freed.load()) << "the queued call still holds the task";
    }
    EXPECT_TRUE(freed.load());
    EXPECT_EQ(host->OneShotStarts(), 0u);
    EXPECT_EQ(runs.load(), 0);
}

TEST_F(AdornmentTimerTest, DetachWhileArmedCancelsAndALateFiringDoesNothing) {
    auto* task = new CountingTask(host, &runs, &freed);
    task->Schedule();
    FlushTasks();
    const Lumaret::HostToken token = tools_tests::LiveOneShotTimer(*host);
    ASSERT_NE(token, 0);
    const FakeHost::Timer armed = host->Timers()[token];
    task->Detach();
    EXPECT_EQ(host->CancelledOneShots(), std::vector<Lumaret::HostToken>{token});
    EXPECT_TRUE(freed.load()) << "nothing pending holds the task any more";
    // A host whose timer was already on its way calls back after the cancel: nothing happens (and
    // nothing of the freed task is touched).
    armed.callback(host, token, armed.context);
    EXPECT_EQ(runs.load(), 0);
}

TEST_F(AdornmentTimerTest, TimerFiringInsideItsStartRunsOnceAndItsTokenIsNotStored) {
    auto* task = new CountingTask(host, &runs, &freed);
    host->FireInsideStart(true);
    task->Schedule();
    FlushTasks();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(task->ArmedToken(), 0);
    EXPECT_FALSE(task->IsQueued());
    task->Schedule();
    FlushTasks();
    EXPECT_EQ(runs.load(), 2);
    task->Detach();
    EXPECT_TRUE(host->CancelledOneShots().empty());
    EXPECT_TRUE(freed.load());
}

TEST_F(AdornmentTimerTest, RefusedTimerLetsTheNextRequestTryAgain) {
    auto* task = new CountingTask(host, &runs, &freed);
    host->RefuseOneShotTimers(true);
    task->Schedule();
    FlushTasks();
    EXPECT_FALSE(task->IsQueued());
    EXPECT_EQ(runs.load(), 0);
    host->RefuseOneShotTimers(false);
    task->Schedule();
    FlushTasks();
    ASSERT_NE(tools_tests::LiveOneShotTimer(*host), 0);
    EXPECT_TRUE(host->FireTimer(tools_tests::LiveOneShotTimer(*host)));
    EXPECT_EQ(runs.load(), 1);
    task->Detach();
    EXPECT_TRUE(freed.load());
}

TEST_F(AdornmentTimerTest, WithoutTimerInterfaceNothingArmsAndTheReferenceComesBack) {
    auto* task = new CountingTask(nullptr, &runs, &freed);
    task->Schedule();
    FlushTasks();
    EXPECT_EQ(runs.load(), 0);
    task->Detach();
    EXPECT_TRUE(freed.load());
}

} // namespace
