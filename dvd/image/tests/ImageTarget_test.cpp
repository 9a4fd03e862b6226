// The output target interface: defaults, status forwarding, and the status thread's start, stop and
// handling of a cancel answered by the status callback.
#include "dvd/image/targets/ImageTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/system/CancelException.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

// A target with the pure slots filled and nothing else: what every target inherits.
class PlainTarget final : public ImageTarget {
public:
    explicit PlainTarget(TesmarStatus* status) : ImageTarget(Image::ImageSink(), status) {}
    void BeginImage(int64_t, int64_t, int32_t) override {}
    void Preroll(int32_t, uint32_t) override {}
    rt_stream* GetStream() override { return nullptr; }
    void EndImage() override {}
};

// A status object whose callback (Notify) is counted, noted by thread, and may answer with an exception.
class CallbackStatus final : public TesmarStatus {
public:
    enum class Answer { kGoOn, kUserCancel, kOtherKV, kOther };

    void Notify() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.insert(std::this_thread::get_id());
        }
        notifies.fetch_add(1);
        switch (answer.load()) {
        case Answer::kGoOn:
            return;
        case Answer::kUserCancel:
            throw KV_X(kDomainDVD, kErrUserCancel);
        case Answer::kOtherKV:
            throw KV_X(kDomainDVD, -27206);
        case Answer::kOther:
            throw std::runtime_error("callback failed");
        }
    }
    size_t ThreadCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

    std::atomic<int> notifies{0};
    std::atomic<Answer> answer{Answer::kGoOn};

private:
    std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

// Polls the condition every millisecond for up to 10 seconds.
bool WaitFor(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class StatusThreadTest : public ::testing::Test {
protected:
    void SetUp() override { SetStatusThreadPeriodForTesting(2); }
    void TearDown() override { SetStatusThreadPeriodForTesting(0); }
};

TEST(ImageTargetDefaults, UnsupportedOperationsAnswerFalseAndTheRestDoNothing) {
    PlainTarget target(nullptr);
    EXPECT_FALSE(target.EraseDisc());
    EXPECT_FALSE(target.FormatDisc());
    EXPECT_FALSE(target.ReleaseDevice());
    EXPECT_FALSE(target.ReservedQuery(1, 2, 3));
    target.UpdateTargetInfo();
    target.Finalize();
    target.Abort();
    target.SetExclusiveAccess(true);
    target.WaitWhileBusy(1000, true, 60);
}

TEST(ImageTargetDefaults, WithoutAStatusObjectStatusSlotsDoNothingAndNoThreadStarts) {
    PlainTarget target(nullptr);
    target.SetProgress(5);
    target.SetMessage(TesmarMessage(-1033, kDomainHighLevel, "Flushing internal buffers"));
    target.SetMessageText("Preroll");
    target.CheckCancel();
    target.SetStatus(780000);
    EXPECT_FALSE(target.HasStatusThread());
    target.StartStatusThread();
    EXPECT_FALSE(target.HasStatusThread());
    target.StopStatusThread();
    target.SetStatus(0);
    EXPECT_FALSE(target.HasStatusThread());
}

// A status object whose cancel check throws once the user has cancelled.
class CancellingStatus final : public TesmarStatus {
public:
    void CheckCancel() override {
        if (IsCancelled()) throw CancelException();
    }
};

TEST(ImageTargetDefaults, StatusSlotsReachTheStatusObject) {
    CancellingStatus status;
    PlainTarget target(&status);
    target.SetMessageText("Validating media");
    EXPECT_EQ(status.GetMessageText(), "Validating media");
    target.SetMessage(TesmarMessage(-1033, kDomainHighLevel, "Flushing internal buffers"));
    EXPECT_EQ(status.GetMessageText(), "Flushing internal buffers");
    status.SetTotal(100);
    target.SetProgress(40);
    EXPECT_EQ(status.GetProgress(), 40);
    target.CheckCancel();
    status.SetCancelled(true);
    EXPECT_THROW(target.CheckCancel(), CancelException);
}

TEST_F(StatusThreadTest, TwoNonZeroDurationsStartOneThreadAndZeroStopsIt) {
    CallbackStatus status;
    PlainTarget target(&status);
    target.SetStatus(780000);
    EXPECT_EQ(status.GetExpectedDuration(), 780000);
    ASSERT_TRUE(target.HasStatusThread());
    target.SetStatus(360000);
    EXPECT_EQ(status.GetExpectedDuration(), 360000);
    ASSERT_TRUE(WaitFor([&] { return status.notifies.load() >= 5; }));
    EXPECT_EQ(status.ThreadCount(), 1u); // every refresh came from the one thread

    target.SetStatus(0);
    EXPECT_FALSE(target.HasStatusThread());
    EXPECT_EQ(status.GetExpectedDuration(), 0);
    const int afterStop = status.notifies.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // ten periods
    EXPECT_EQ(status.notifies.load(), afterStop);
}

TEST_F(StatusThreadTest, ACancelShowsTheWaitingTextAndTheThreadGoesOn) {
    struct Case {
        int64_t expectedDuration;
        const char* text;
    };
    const Case cases[] = {
        {780000, "Critical Operation in Progress... Please wait for Cancel...."},
        {0, "Waiting for Cancel..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CallbackStatus status;
        status.answer = CallbackStatus::Answer::kUserCancel;
        PlainTarget target(&status);
        if (c.expectedDuration != 0) {
            target.SetStatus(c.expectedDuration);
        } else {
            target.StartStatusThread(); // a thread without an expected duration
        }
        // Showing the text notifies again; that cancel is swallowed, and the refreshes go on.
        ASSERT_TRUE(WaitFor([&] { return status.notifies.load() >= 6; }));
        EXPECT_TRUE(target.HasStatusThread());
        EXPECT_EQ(status.GetMessageText(), c.text);
    }
}

TEST_F(StatusThreadTest, AnyOtherFailureOfTheCallbackEndsTheThread) {
    for (const CallbackStatus::Answer answer :
         {CallbackStatus::Answer::kOtherKV, CallbackStatus::Answer::kOther}) {
        CallbackStatus status;
        status.answer = answer;
        PlainTarget target(&status);
        target.SetStatus(780000);
        ASSERT_TRUE(WaitFor([&] { return status.notifies.load() >= 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // ten periods
        EXPECT_EQ(status.notifies.load(), 1);
        EXPECT_EQ(status.GetMessageText(), "");
    }
}

TEST(StatusThreadLife, DestroyingTheTargetStopsItsSleepingThreadAtOnce) {
    // The real period: the thread sleeps 1000 ms between refreshes and must wake for the stop.
    SetStatusThreadPeriodForTesting(0);
    CallbackStatus status;
    auto target = std::make_unique<PlainTarget>(&status);
    target->SetStatus(780000);
    ASSERT_TRUE(target->HasStatusThread());
    debugcapture::Start();
    target.reset();
    // A thread that had not ended within 100 ms would have been reported.
    EXPECT_EQ(debugcapture::Take(), "");
}

} // namespace
