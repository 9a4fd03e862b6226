// Tests of the status-and-progress object: percentages, times, reports, cancel rules and a reader thread.
#include "dvd/platform/io/Status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/system/CancelException.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Clock.h"

namespace {

// Counts Notify calls; throws the chosen exception from it when armed.
class CountingStatus : public TesmarStatus {
public:
    // A cancel can arrive in two forms: as a CancelException, or as a KV_X that carries the
    // user-cancel code.
    enum class Throw { kNothing, kCancel, kEngine };
    void Notify() override {
        // Counted before the throw, so a report that ends in an exception is counted too.
        ++notified;
        if (throwing == Throw::kCancel) throw CancelException();
        if (throwing == Throw::kEngine) throw KV_X(kDomainKV, kErrUserCancel);
    }
    int notified = 0;
    Throw throwing = Throw::kNothing;
};

// Pauses of CompleteTimedProgress are recorded and move the clocks instead of waiting.
std::vector<uint32_t> g_pauses;
// The sum of all pauses so far. The clock offset is set as a whole, not added to, so two pauses of
// 250 must set 250 and then 500.
int64_t g_clockShift = 0;
// The hook takes a plain function pointer, which can carry no state; that is why the record and
// the shift are globals.
void FakeSleep(uint32_t milliseconds) {
    g_pauses.push_back(milliseconds);
    g_clockShift += milliseconds;
    win32::SetClockOffsetForTesting(g_clockShift);
}

class Status : public ::testing::Test {
protected:
    // The globals outlive each test, so they are cleared here before the fake sleep is put in
    // place.
    void SetUp() override {
        g_pauses.clear();
        g_clockShift = 0;
        SetStatusSleepForTesting(&FakeSleep);
    }
    void TearDown() override {
        SetStatusSleepForTesting(nullptr);
        // Without this the shift left by one test's pauses would carry over into the clocks of the
        // next.
        win32::SetClockOffsetForTesting(0);
    }
};

TEST_F(Status, ANewObject) {
    TesmarStatus status;
    EXPECT_EQ(status.GetPercent(), 0);
    EXPECT_FALSE(status.IsCancelled());
    EXPECT_TRUE(status.IsEnabled());
    EXPECT_EQ(status.GetMessageText(), "");
    EXPECT_FALSE(status.IsDeferredCancel());
    EXPECT_EQ(status.GetTotal(), 0);
    EXPECT_EQ(status.GetStartTime(), 0);
}

TEST_F(Status, PercentOfTheTotalIsNotCapped) {
    const struct {
        int64_t total, progress, percent;
    } cases[] = {
        {200, 50, 25}, {200, 300, 150}, {3, 1, 33}, {0, 50, 0}, {int64_t{1} << 40, int64_t{1} << 39, 50},
    };
    for (const auto& c : cases) {
        CountingStatus status;
        // The total comes first because setting it puts the progress back to 0. It sends no report
        // itself: the single one counted below is from SetProgress.
        status.SetTotal(c.total);
        status.SetProgress(c.progress);
        EXPECT_EQ(status.GetPercent(), c.percent) << c.total << " " << c.progress;
        EXPECT_EQ(status.notified, 1);
    }
}

TEST_F(Status, PercentOfTheExpectedDurationIsCappedAt100) {
    TesmarStatus status;
    const int64_t now = static_cast<int64_t>(GetMilliseconds());
    // No total is set, so the percentage comes from elapsed time: 15000 of 10000 ms would be 150
    // and is capped at 100.
    status.SetExpectedDuration(10000);
    status.SetStartTime(now - 15000);
    EXPECT_EQ(status.GetPercent(), 100);
    status.SetStartTime(now - 2500);
    EXPECT_GE(status.GetPercent(), 25);
    // The clock runs on between the calls, so 25 is the floor and the upper bound leaves about
    // half a second of slack.
    EXPECT_LE(status.GetPercent(), 30);
}

TEST_F(Status, StartTimeZeroMeansNowForAllThreeTimes) {
    TesmarStatus status;
    // Readings on both sides bracket the moment that SetStartTime takes for itself, so no exact
    // time has to be guessed.
    const int64_t before = static_cast<int64_t>(GetMilliseconds());
    status.SetStartTime(0);
    const int64_t after = static_cast<int64_t>(GetMilliseconds());
    EXPECT_GE(status.GetStartTime(), before);
    EXPECT_LE(status.GetStartTime(), after);
    EXPECT_EQ(status.GetCheckpointTime(), status.GetStartTime());
    EXPECT_EQ(status.GetUpdateTime(), status.GetStartTime());
    status.SetStartTime(1234);
    EXPECT_EQ(status.GetStartTime(), 1234);
    EXPECT_EQ(status.GetCheckpointTime(), 1234);
    EXPECT_EQ(status.GetUpdateTime(), 1234);
}

TEST_F(Status, CheckpointRemembersUpdateTimeAndProgress) {
    TesmarStatus status;
    status.SetTotal(10);
    status.SetProgress(4);
    status.SetUpdateTime(777);
    status.Checkpoint();
    EXPECT_EQ(status.GetCheckpointTime(), 777);
    EXPECT_EQ(status.GetCheckpointProgress(), 4);
    // A new total starts a new count: both the progress and its checkpoint go back to 0.
    status.SetTotal(20);
    EXPECT_EQ(status.GetCheckpointProgress(), 0);
    EXPECT_EQ(status.GetProgress(), 0);
}

TEST_F(Status, TheSameTextIsReportedOnce) {
    CountingStatus status;
    status.SetMessageText("Writing VMG");
    status.SetMessageText("Writing VMG");
    EXPECT_EQ(status.notified, 1);
    EXPECT_EQ(status.GetMessageText(), "Writing VMG");
    status.SetMessageText("Writing VTS 1");
    EXPECT_EQ(status.notified, 2);
}

// Both forms of cancel leave the setter when cancelling is not deferred. Once it is deferred they
// are swallowed, and the new value must still be stored.
TEST_F(Status, ReportsPassCancelsOnUnlessDeferred) {
    for (const auto throwing : {CountingStatus::Throw::kCancel, CountingStatus::Throw::kEngine}) {
        CountingStatus status;
        status.throwing = throwing;
        if (throwing == CountingStatus::Throw::kCancel) {
            EXPECT_THROW(status.SetProgress(1), CancelException);
            EXPECT_THROW(status.SetMessageText("a"), CancelException);
        } else {
            EXPECT_THROW(status.SetProgress(1), KV_X);
            EXPECT_THROW(status.SetMessageText("a"), KV_X);
        }
        status.SetDeferredCancel(true);
        EXPECT_NO_THROW(status.SetProgress(2));
        // A text different from "a" is needed: a repeated text is not reported, so Notify would
        // not be reached and nothing would be tested.
        EXPECT_NO_THROW(status.SetMessageText("b"));
        EXPECT_EQ(status.GetProgress(), 2);
        EXPECT_EQ(status.GetMessageText(), "b");
    }
    // Other exceptions are never swallowed.
    struct Odd : TesmarStatus {
        void Notify() override { throw std::logic_error("odd"); }
    } odd;
    odd.SetDeferredCancel(true);
    EXPECT_THROW(odd.SetProgress(1), std::logic_error);
}

TEST_F(Status, CancelExceptionText) {
    const CancelException cancel;
    EXPECT_STREQ(cancel.what(), "Operation cancelled by user");
    EXPECT_EQ(cancel.GetMessage(), nullptr);
    static const char kWhy[] = "stopped";
    const CancelException copy = CancelException(kWhy);
    // Compares addresses, not characters: the exception carries the pointer it was given, so the
    // text must outlive it.
    EXPECT_EQ(copy.GetMessage(), kWhy);
}

TEST_F(Status, ResetClearsEverythingAndNotifiesOnce) {
    CountingStatus linked;
    // The second argument links a status that Reset passes on to. Unlike a parent, it gets no
    // reports from the setters, so its count is still 0 when Reset is called.
    TesmarStatus parentless(nullptr, &linked);
    parentless.SetTotal(10);
    parentless.SetProgress(5);
    parentless.SetMessageText("x");
    parentless.SetExpectedDuration(100);
    parentless.SetCancelled(true);
    parentless.SetDeferredCancel(true);
    parentless.SetEnabled(false);
    parentless.Reset();
    EXPECT_EQ(parentless.GetTotal(), 0);
    EXPECT_EQ(parentless.GetProgress(), 0);
    EXPECT_EQ(parentless.GetMessageText(), "");
    EXPECT_EQ(parentless.GetExpectedDuration(), 0);
    EXPECT_EQ(parentless.GetStartTime(), 0);
    EXPECT_FALSE(parentless.IsCancelled());
    EXPECT_FALSE(parentless.IsDeferredCancel());
    EXPECT_TRUE(parentless.IsEnabled());
    EXPECT_EQ(linked.notified, 1); // the linked status was reset too

    // The same reset on an object that counts its own reports: one in all, however many fields are
    // cleared.
    CountingStatus counted;
    counted.SetCancelled(true);
    counted.SetDeferredCancel(true);
    counted.Reset();
    EXPECT_EQ(counted.notified, 1);
    EXPECT_FALSE(counted.IsCancelled());
    EXPECT_FALSE(counted.IsDeferredCancel());
}

// Reports and cancel checks go from child to parent, while a cancel request is seen in both
// directions.
TEST_F(Status, AParentReceivesNotifyCheckCancelAndTheCancelRequest) {
    struct Parent : CountingStatus {
        void CheckCancel() override { ++checked; }
        int checked = 0;
    } parent;
    TesmarStatus child(&parent);
    child.SetProgress(1);
    child.CheckCancel();
    EXPECT_EQ(parent.notified, 1);
    EXPECT_EQ(parent.checked, 1);
    child.SetCancelled(true);
    EXPECT_TRUE(parent.IsCancelled());
    // Takes back the child's own request first, so that the one seen below has to come from the
    // parent.
    child.SetCancelled(false);
    parent.SetCancelled(true);
    EXPECT_TRUE(child.IsCancelled());
}

TEST_F(Status, CompleteTimedProgressWithoutDurationOnlyWaits) {
    CountingStatus status;
    status.CompleteTimedProgress();
    // With no duration set there is nothing to count down, and only the closing pause of one
    // second remains.
    EXPECT_EQ(g_pauses, std::vector<uint32_t>{1000});
    EXPECT_EQ(status.notified, 0);
}

TEST_F(Status, CompleteTimedProgressRunsTheDurationDown) {
    CountingStatus status;
    status.SetStartTime(0);
    // The step is a tenth of the time left, and each pass takes one step off the duration and
    // reports once.
    status.SetExpectedDuration(1000); // 1000 ms left: steps of 100, ten passes
    status.CompleteTimedProgress();
    EXPECT_EQ(status.notified, 10);
    // Ten pauses, one for each pass, and the closing one of 1000 ms. They only move the fake
    // clock, so the test itself does not wait.
    ASSERT_EQ(g_pauses.size(), 11u);
    EXPECT_EQ(g_pauses.front(), 250u);
    EXPECT_EQ(g_pauses.back(), 1000u);
    // The countdown ends at 1, not 0; with the time already elapsed this makes the percentage 100.
    EXPECT_EQ(status.GetExpectedDuration(), 1);
    EXPECT_EQ(status.GetPercent(), 100);
}

// Not paced (a drive that answered at once): the same countdown and reports, and no wait at all.
TEST_F(Status, CompleteTimedProgressUnpacedReportsWithoutWaiting) {
    CountingStatus status;
    status.SetStartTime(static_cast<int64_t>(GetMilliseconds()));
    status.SetExpectedDuration(1000);
    // With false the sleep hook is not called even for the closing second, so the clock offset
    // does not move either.
    status.CompleteTimedProgress(false);
    EXPECT_EQ(status.notified, 10);
    EXPECT_TRUE(g_pauses.empty());
    EXPECT_EQ(status.GetExpectedDuration(), 1);
}

TEST_F(Status, CompleteTimedProgressEndsWithLessThan10MsLeft) {
    CountingStatus status;
    const int64_t now = static_cast<int64_t>(GetMilliseconds());
    status.SetExpectedDuration(40);
    status.SetStartTime(now - 35); // about 5 ms left: a tenth is 0, the step is 1
    status.CompleteTimedProgress();
    // The passes follow the whole duration, not the 5 ms left: 40 taken down by 1 makes 40
    // reports. A step of 0 would never bring it down.
    EXPECT_EQ(status.notified, 40);
    EXPECT_EQ(g_pauses.back(), 1000u);
    EXPECT_EQ(status.GetExpectedDuration(), 1);

    // A passed duration only waits.
    CountingStatus passed;
    // The start lies 100 ms back against a duration of 10, so no time is left and the countdown is
    // skipped.
    passed.SetExpectedDuration(10);
    passed.SetStartTime(now - 100);
    g_pauses.clear();
    passed.CompleteTimedProgress();
    EXPECT_EQ(g_pauses, std::vector<uint32_t>{1000});
}

TEST_F(Status, AReaderThreadSeesWholeValuesWhileTheWorkerReports) {
    // The reader's own Notify reads message and percentage, as an image target's status thread does.
    struct Published : TesmarStatus {
        // Runs on both threads: the reader calls it directly, the worker through its setters. It
        // calls getters of the same object, so a setter must not hold a lock that they also take
        // while it reports.
        void Notify() override {
            const std::string text = GetMessageText();
            const int64_t percent = GetPercent();
            // An empty text is allowed, as the reader may look before the first message is set.
            if (!text.empty() && text.rfind("Step ", 0) != 0) bad = true;
            if (percent < 0 || percent > 100) bad = true;
        }
        std::atomic<bool> bad{false};
    } status;
    constexpr int64_t kHuge = int64_t{1} << 40;
    // Set before the reader starts, because it also resets the progress.
    status.SetTotal(kHuge);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            status.Notify();
            const int64_t progress = status.GetProgress();
            // Progress is always a multiple of 2^32 plus the same low word: a torn value breaks it.
            if (progress != 0 && (progress & 0xFFFFFFFF) != 0x12345) status.bad = true;
        }
    });
    for (int64_t i = 1; i <= 2000; ++i) {
        // The upper half cycles through 0 to 255 while the low word stays 0x12345: i = 1 gives
        // 0x100012345, and i = 256 wraps to 0x12345. The sum stays below the total, so the
        // percentage never passes 100.
        status.SetProgress((i << 32) % kHuge + 0x12345);
        status.SetMessageText("Step " + std::to_string(i));
    }
    // The flag ends the reader's loop, and the join must come before the status goes out of scope,
    // since the reader still uses it until then.
    done = true;
    reader.join();
    EXPECT_FALSE(status.bad.load());
}

} // namespace
