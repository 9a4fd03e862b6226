// The image formatter's progress sink: range, position and text reach the status object, and a cancel
// raised by the status object passes out.
#include "dvd/image/ImageFeedBack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/platform/io/Status.h"

namespace {

// A status object that records totals, progress and cancel checks, and can refuse to go on.
class FeedBackRecordingStatus final : public TesmarStatus {
public:
    void SetTotal(int64_t total) override {
        calls.push_back("total " + std::to_string(total));
        TesmarStatus::SetTotal(total);
    }
    void SetProgress(int64_t progress) override {
        calls.push_back("progress " + std::to_string(progress));
        TesmarStatus::SetProgress(progress);
    }
    void CheckCancel() override {
        calls.push_back("check");
        if (refuse) throw std::runtime_error("cancelled");
    }
    std::vector<std::string> calls;
    bool refuse = false;
};

TEST(ImageFeedBack, StepRangePositionAndRestartReachTheStatus) {
    FeedBackRecordingStatus status;
    imageFeedBack sink(&status);
    EXPECT_EQ(&sink.Status(), &status);
    sink.SetRange(10, 110);
    sink.SetPosition(35);
    sink.Restart();
    sink.SetText("Writing DVD data...");
    EXPECT_EQ(status.calls,
              (std::vector<std::string>{"total 100", "progress 25", "check", "total 100", "check", "check"}));
    std::string text;
    sink.GetText(text);
    EXPECT_EQ(text, "Writing DVD data...");
    EXPECT_EQ(status.GetMessageText(), "Writing DVD data...");
    EXPECT_EQ(status.GetTotal(), 100);
    EXPECT_EQ(status.GetProgress(), 0); // the restart cleared it

    // Ranges at the ends of the 32-bit values neither wrap nor overflow.
    sink.SetRange(INT32_MIN, INT32_MAX);
    EXPECT_EQ(status.GetTotal(), int64_t{INT32_MAX} - INT32_MIN);
}

TEST(ImageFeedBack, ACancelPassesOutOfPositionRestartAndText) {
    FeedBackRecordingStatus status;
    imageFeedBack sink(&status);
    status.refuse = true;
    sink.SetRange(0, 10); // no cancel check
    EXPECT_THROW(sink.SetPosition(5), std::runtime_error);
    EXPECT_THROW(sink.Restart(), std::runtime_error);
    EXPECT_THROW(sink.SetText("t"), std::runtime_error);
    EXPECT_EQ(status.GetProgress(), 0); // the restart happened before the check
    EXPECT_EQ(status.GetMessageText(), "t");
}

TEST(ImageFeedBack, WithoutAStatusItReportsToItsOwnAndTheRestDoNothing) {
    imageFeedBack sink;
    CFeedBackThreadBase& base = sink;
    base.FirstNotice();
    base.SecondNotice();
    base.ThirdNotice();
    base.FourthNotice();
    base.FifthNotice();
    base.SetOverallRange(0, 100);
    base.SetOverallPercent(50);
    base.Refresh(1);
    base.SetRange(0, 40);
    base.SetPosition(30);
    base.SetText("own");
    std::string text;
    base.GetText(text);
    EXPECT_EQ(text, "own");
    EXPECT_EQ(sink.Status().GetTotal(), 40);
    EXPECT_EQ(sink.Status().GetProgress(), 30);
}

} // namespace
