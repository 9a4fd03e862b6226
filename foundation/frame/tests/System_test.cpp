// Tests of the frame's system services: rectangle placement, semaphores with timeouts, abandoned waits
// and completion-routine wake-ups, the clock's modes, the processor count, modifier queries and the
// QuickTime start that is tried again after a failure.
#include "FrameTestSupport.h"

#include "foundation/frame/System.h"
#include "outside/quicktime/Startup.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using frametest::Fakes;
using frametest::FrameTest;
using frametest::Reports;

TEST_F(FrameTest, RectanglesAreCentredAndPlaced) {
    Rect rect{0, 0, 50, 100};
    const Rect within{0, 0, 480, 640};
    U_CenterRect(&rect, &within);
    // The spare height and width are halved: (480 - 50) / 2 = 215 and (640 - 100) / 2 = 270.
    EXPECT_EQ(rect.top, 215);
    EXPECT_EQ(rect.left, 270);
    EXPECT_EQ(rect.bottom, 265);
    EXPECT_EQ(rect.right, 370);
    rect = Rect{0, 0, 50, 100};
    U_PositionDlgRect(&rect, &within);
    // Dialogs sit at half the centred height, 215 / 2 = 107 rounded down, but are centred sideways
    // as before.
    EXPECT_EQ(rect.top, 107);
    EXPECT_EQ(rect.bottom, 157);
    EXPECT_EQ(rect.left, 270);
    // The screen less the menu bar (20) and 4 more: top 24.
    rect = Rect{10, 10, 60, 110};
    U_PlaceDlgRect(&rect);
    // Centred between 24 and 480, the top would be 24 + (456 - 50) / 2 = 227. Halving the distance
    // from 24 gives 125. The rectangle's old position plays no part, only its size.
    EXPECT_EQ(rect.top, 24 + (227 - 24) / 2);
    EXPECT_EQ(rect.bottom, rect.top + 50);
    rect = Rect{-5, -5, 95, 195};
    // The size is taken from the differences, 100 by 200, so negative corners do no harm: (480 -
    // 100) / 2 = 190.
    U_CenterRectOnScreen(&rect);
    EXPECT_EQ(rect.top, 190);
    EXPECT_EQ(rect.left, 220);
    Rect screen{};
    U_GetMainScreenRect(&screen);
    EXPECT_EQ(screen.right, 640);
    EXPECT_EQ(U_ColorDepth(), 32);
}

TEST_F(FrameTest, SemaphoresWaitAndRelease) {
    U_Semaphore semaphore = nullptr;
    ASSERT_EQ(U_NewSemaphore(0, 1, &semaphore), 0);
    // Preset to true so that the failed poll has to clear it. A timeout is no error: the call
    // returns 0 and only this flag tells that nothing was acquired.
    Boolean acquired = 1;
    EXPECT_EQ(U_WaitForSemaphore(&semaphore, 0, &acquired), 0);
    EXPECT_FALSE(acquired);
    EXPECT_EQ(U_UnacquireSemaphore(&semaphore), 0);
    // -1 waits without limit. It returns here because the release just before left a count of 1.
    EXPECT_EQ(U_WaitForSemaphore(&semaphore, -1, &acquired), 0);
    EXPECT_TRUE(acquired);
    // The first release brings the count back to its maximum of 1, so the second one must fail.
    EXPECT_EQ(U_UnacquireSemaphore(&semaphore), 0);
    EXPECT_EQ(U_UnacquireSemaphore(&semaphore), -298); // above the maximum: the converted error
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: unacquiring semaphore failed.");
    EXPECT_EQ(Reports()[0].code, 0x17002B);
    EXPECT_EQ(U_DisposeSemaphore(&semaphore), 0);
    EXPECT_EQ(semaphore, nullptr);

    Reports().clear();
    // A starting count above the maximum is refused and leaves no semaphore behind.
    EXPECT_EQ(U_NewSemaphore(2, 1, &semaphore), -50);
    EXPECT_EQ(semaphore, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: creating semaphore failed.");
}

TEST_F(FrameTest, AnAbandonedWaitFails) {
    U_Semaphore semaphore = nullptr;
    ASSERT_EQ(U_NewSemaphore(1, 1, &semaphore), 0);
    // The count of 1 would let the wait succeed at once; the failure therefore comes from the
    // abandonment alone. Unlike a timeout, it returns an error and files a report.
    static_cast<win32::Semaphore*>(semaphore)->AbandonForTesting();
    Boolean acquired = 1;
    EXPECT_EQ(U_WaitForSemaphore(&semaphore, 100, &acquired), -50);
    EXPECT_FALSE(acquired);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Frame test error: wait for semaphore failed.");
    EXPECT_EQ(Reports()[0].code, 0x17002C);
    U_DisposeSemaphore(&semaphore);
}

// Counts the completion routines that have run; the tests compare it after each wait.
std::atomic<int> g_routinesRun{0};

void CountRoutine(uintptr_t) {
    ++g_routinesRun;
}

TEST_F(FrameTest, CompletionRoutinesDoNotEndTheWait) {
    U_Semaphore semaphore = nullptr;
    ASSERT_EQ(U_NewSemaphore(0, 1, &semaphore), 0);
    g_routinesRun = 0;
    // Taken before the helper starts, since routines must be queued to the thread that waits, not
    // to the one that queues them.
    const std::thread::id waiter = std::this_thread::get_id();
    std::thread helper([&] {
        win32::Sleep(20);
        win32::QueueCompletionRoutine(waiter, CountRoutine, 0);
        win32::Sleep(20);
        win32::QueueCompletionRoutine(waiter, CountRoutine, 0);
        win32::Sleep(20);
        static_cast<win32::Semaphore*>(semaphore)->Release(1, nullptr);
    });
    Boolean acquired = 0;
    // The routines wake the waiter about 20 and 40 milliseconds in, before the release at about
    // 60. The wait has to resume after each of them, and the 5000 leaves ample time for that.
    EXPECT_EQ(U_WaitForSemaphore(&semaphore, 5000, &acquired), 0);
    // The helper uses this function's locals, so it is joined before they are checked or go out of
    // scope.
    helper.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(g_routinesRun.load(), 2);

    // Woken with no time left: the wait ends without the semaphore.
    win32::QueueCompletionRoutine(waiter, CountRoutine, 0);
    // The count is 0 again after the successful wait. The queued routine still runs during a wait
    // of no length, raising the counter to 3, but does not count as a release.
    EXPECT_EQ(U_WaitForSemaphore(&semaphore, 0, &acquired), 0);
    EXPECT_FALSE(acquired);
    EXPECT_EQ(g_routinesRun.load(), 3);
    U_DisposeSemaphore(&semaphore);
}

// True when every value is a whole number of milliseconds.
bool InMillisecondSteps(const std::vector<double>& values) {
    for (double value : values) {
        const double milliseconds = value * 1000.0;
        // The tolerance absorbs the rounding of the conversion from seconds; a counter reading
        // normally misses a whole millisecond by far more.
        if (std::fabs(milliseconds - std::round(milliseconds)) > 1e-6) return false;
    }
    return true;
}

std::vector<double> ClockSamples() {
    std::vector<double> values;
    for (int i = 0; i < 20; ++i) {
        double seconds = 0;
        U_SecondsSinceBoot(&seconds);
        values.push_back(seconds);
        // Spreads the samples over at least several milliseconds, so that a coarse clock also has
        // a chance to move on.
        win32::Sleep(1);
    }
    return values;
}

TEST_F(FrameTest, TheClockModeIsDecidedOnce) {
    Fakes().profile["UseAltPreviewTimingMode"] = 1;
    // The profile is consulted only when the mode is decided, so the reset must follow the change.
    elvast::ResetClockForTesting();
    const std::vector<double> ticks = ClockSamples();
    EXPECT_TRUE(InMillisecondSteps(ticks));
    // Tick counts may repeat between two samples, so equality is allowed here. The finer counter
    // below must rise each time.
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i], ticks[i - 1]);

    Fakes().profile.clear();
    elvast::ResetClockForTesting();
    const std::vector<double> counter = ClockSamples();
    EXPECT_FALSE(InMillisecondSteps(counter));
    for (size_t i = 1; i < counter.size(); ++i) EXPECT_GT(counter[i], counter[i - 1]);
    // The mode stays decided although the profile now asks for the tick count.
    Fakes().profile["UseAltPreviewTimingMode"] = 1;
    EXPECT_FALSE(InMillisecondSteps(ClockSamples()));

    // Without a performance counter the tick count is used even though the profile does not ask
    // for it.
    win32::SetPerformanceCounterPresentForTesting(false);
    Fakes().profile.clear();
    elvast::ResetClockForTesting();
    EXPECT_TRUE(InMillisecondSteps(ClockSamples()));
    win32::SetPerformanceCounterPresentForTesting(true);
    int64_t milliseconds = 0;
    EXPECT_EQ(U_MillisecondsSinceBoot(&milliseconds), 0);
    EXPECT_GT(milliseconds, 0);
    // The last decision was made with the counter missing; dropping it lets later tests decide
    // afresh.
    elvast::ResetClockForTesting();
}

TEST_F(FrameTest, TheClockCanBeReadFromAnyThread) {
    // Leaves the mode undecided, so the four threads may reach the first decision together. All 4
    // × 100 readings must be positive.
    elvast::ResetClockForTesting();
    std::vector<std::thread> readers;
    std::atomic<int> valid{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            double seconds = 0;
            for (int j = 0; j < 100; ++j) {
                U_SecondsSinceBoot(&seconds);
                if (seconds > 0) ++valid;
            }
        });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(valid.load(), 400);
}

TEST_F(FrameTest, ThreadCountModifiersAndBeeps) {
    int32_t count = 0;
    // On Windows 9x the count is 1. Otherwise the number of processors is reported.
    win32::SetWindows9xForTesting(true);
    U_GetNumThreads(&count);
    EXPECT_EQ(count, 1);
    win32::SetWindows9xForTesting(false);
    win32::SetProcessorCountForTesting(6);
    U_GetNumThreads(&count);
    EXPECT_EQ(count, 6);
    win32::SetProcessorCountForTesting(0);

    // A mask that asks for no key is always met.
    EXPECT_TRUE(U_ModKeyDown(0));
    EXPECT_FALSE(U_ModKeyDown(0x200));
    Fakes().modifiers = 0x10200;
    EXPECT_TRUE(U_ModKeyDown(0x200));
    // All bits of the mask must be down: 0x300 needs 0x100 as well, and only 0x200 is set.
    EXPECT_FALSE(U_ModKeyDown(0x300));
    EXPECT_FALSE(U_ModKeyDown(0x10000)); // only the low 16 bits count
    U_Beep();
    EXPECT_EQ(Fakes().beeps, 1);
    EXPECT_FALSE(U_Single_StillDown()); // no mouse service: not down
    EXPECT_FALSE(U_Loop_StillDown());
    EXPECT_FALSE(U_IsOSX());
}

TEST_F(FrameTest, QuickTimeStartIsTriedAgainAfterAFailure) {
    qt::ResetStartLogForTesting();
    // While the start fails, each query makes a new attempt. Success is remembered, so the fourth
    // query starts nothing.
    qt::SetStartFailsForTesting(true, false);
    EXPECT_FALSE(U_QTAvailable());
    EXPECT_FALSE(U_QTAvailable());
    qt::SetStartFailsForTesting(false, false);
    EXPECT_TRUE(U_QTAvailable());
    EXPECT_TRUE(U_QTAvailable());
    int starts = 0;
    // The comparison adds 1 for each start found in the log, which was emptied at the top of the
    // test.
    for (const std::string& call : qt::StartLogForTesting()) starts += call == "InitializeQTML";
    EXPECT_EQ(starts, 3); // two failures, one success, none after it
}

} // namespace
