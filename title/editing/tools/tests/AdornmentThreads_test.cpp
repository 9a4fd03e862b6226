// The adornment manager across threads: a host timer firing while the owner detaches the host and
// destroys the manager and the display never paints after the detach returned, and paints on a timer
// thread beside edits on another thread and preference tasks on the deferred-task worker stay clean.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/AdornmentTimer.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/FakeHost.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/WritableStructures.h"

namespace {

using Lumaret::Implementation::ActualAdornmentManager;
using Lumaret::Implementation::AdornmentDrawingManager;
using tools_tests::FakeHost;
using tools_tests::FlushTasks;
using tools_tests::MemoryOverlay;
using tools_tests::RecordingAdornment;
using tools_tests::TestDisplayLock;

// Counts paints that finish once the host was detached.
class PaintWatch final : public Lumaret::Implementation::SubAdornmentManager {
public:
    // Called at the end of a paint, on whichever thread painted, hence the atomics.
    void DrawFinished() override {
        if (detached.load()) late.fetch_add(1);
    }
    std::atomic<bool> detached{false};
    std::atomic<int> late{0};
};

class AdornmentThreadsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tools_tests::StartEnvironment(); }
};

TEST_F(AdornmentThreadsTest, NoPaintAfterTheHostIsDetachedWhileItsTimerFires) {
    auto* const overlay = new MemoryOverlay(64, 32);
    int late = 0, leftAlive = 0;
    // Where the callback meets the detach differs from round to round; many rounds let it fall
    // before, during and after.
    for (int round = 0; round < 1000; ++round) {
        auto* const host = new FakeHost;
        host->SetImage(overlay);
        host->SetVisibleLayoutRect({0, 0, 64, 32});
        std::atomic<bool> displayGone{false};
        auto* const display = new TestDisplayLock;
        // The flag lives outside the display, so it can still be read once the display is gone.
        display->destroyed = &displayGone;
        auto* const manager = new ActualAdornmentManager(display);
        PaintWatch watch;
        RecordingAdornment adornment({{4, 4, 8, 8}}, 0xFF00FF00u);
        manager->AddSubManager(&watch);
        manager->AddAdornment(&adornment, 1);
        manager->SetHost(host);
        // Arming happens in a deferred task, so the timer can be looked up only after the flush.
        FlushTasks(); // the first paint's timer is armed
        const Lumaret::HostToken token = tools_tests::LiveOneShotTimer(*host);
        ASSERT_NE(token, 0);
        // A copy, since detaching may take the timer out of the host's table while the thread
        // still needs its callback and context.
        const FakeHost::Timer armed = host->Timers()[token];
        std::thread timerThread([&] {
            // As a host whose timer is on its way: the callback comes whatever the owner does.
            armed.callback(host, token, armed.context);
        });
        manager->SetHost(nullptr);
        // Set only after SetHost has returned: a paint that finishes earlier is allowed. A later
        // one counts as late, so SetHost has to wait for a running paint or stop it.
        watch.detached.store(true);
        manager->RemoveAdornment(adornment.GetHandle());
        manager->RemoveSubManager(1);
        delete static_cast<AdornmentDrawingManager*>(manager);
        // Gives up the test's reference while the callback may still be running. The display must
        // then live until the last holder lets go, which displayGone shows.
        display->Release();
        // Join and flush come before the flags are read, as both the callback and a deferred task
        // may be the last user. The host is released after them because the callback is handed its
        // pointer.
        timerThread.join();
        FlushTasks();
        late += watch.late.load();
        leftAlive += displayGone.load() ? 0 : 1;
        host->Release();
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(leftAlive, 0) << "every display ends once the last pending paint let go";
    overlay->Release();
}

TEST_F(AdornmentThreadsTest, PaintsOnATimerThreadBesideEditsAndPreferenceTasks) {
    auto* const overlay = new MemoryOverlay(64, 32);
    auto* const host = new FakeHost;
    host->SetImage(overlay);
    host->SetVisibleLayoutRect({0, 0, 64, 32});
    auto* const display = new TestDisplayLock;
    auto* const manager = new ActualAdornmentManager(display);
    const char* const path[] = {"baseline"};
    tools_tests::FilledPreferenceAdornment steady(std::begin(path), std::end(path), {2, 2, 20, 4});
    RecordingAdornment edited({{10, 10, 30, 6}}, 0x80FF0000u);
    manager->AddAdornment(&steady, 2);
    manager->AddAdornment(&edited, 1);
    // The filled adornment reports an area only while it is visible, so without this it might
    // never be painted.
    steady.Show();
    manager->SetHost(host);
    FlushTasks();

    std::atomic<bool> stop{false};
    std::thread timerThread([&] {
        for (int i = 0; i < 100; ++i) {
            // The token is 0 when no paint is scheduled at the moment; the tick and the direct
            // draw below still give the pass some work.
            const Lumaret::HostToken token = tools_tests::LiveOneShotTimer(*host);
            if (token != 0) host->FireTimer(token); // the scheduled paint
            manager->ToggleBlink();                 // the blink tick
            manager->Draw();
        }
        // The timer thread's 100 passes set the length of the test; the other two loops run until
        // they see this flag.
        stop.store(true);
    });
    std::thread editThread([&] {
        while (!stop.load()) {
            // Holds the manager's lock over both calls, so that the mark and the invalid rectangle
            // are made as one edit.
            Lumaret::Implementation::WriteLock lock(manager);
            edited.MarkDirty();
            manager->Invalidate({1, 1, 3, 3});
        }
    });
    Lumaret::Structure* const colour = tools_tests::PreferenceStructure({"baseline", "colour"});
    ASSERT_NE(colour, nullptr);
    for (int i = 0; !stop.load(); ++i) {
        // Alternates between 1.0 and 0.5, so that each write in the loop differs from the one
        // before. The flush lets the worker handle it while the other threads paint and edit.
        EXPECT_EQ(colour->SetReal("red", (i % 2) != 0 ? 0.5 : 1.0), 0);
        FlushTasks();
    }
    timerThread.join();
    editThread.join();
    // Leaves red at 1.0 whichever value the loop ended on, since the preferences are shared by the
    // whole process.
    EXPECT_EQ(colour->SetReal("red", 1.0), 0);
    colour->Release();
    FlushTasks();
    // A flush covers only tasks queued before it; the second one also waits for those queued while
    // the first was running.
    FlushTasks();
    // Both adornments are locals, so they are taken out while the manager and they themselves
    // still exist.
    manager->RemoveAdornment(steady.GetHandle());
    manager->RemoveAdornment(edited.GetHandle());
    delete static_cast<AdornmentDrawingManager*>(manager);
    FlushTasks();
    display->Release();
    host->Release();
    overlay->Release();
}

} // namespace
