// Tests of the status object that reports to a tickler.
#include "dvd/session/streams/StatusTickler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/platform/base/system/CancelException.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Records what reaches the tickler; when told to, cancels on the first report and raises the
// user-cancel error the way the engine's progress callback does.
class StatusTicklerImpl final : public TickleImplBase {
public:
    explicit StatusTicklerImpl(bool cancelOnReport = false) : cancelOnReport_(cancelOnReport) {}
    void Refresh() override {}
    // The value is stored before the cancel, so the cancelling report is recorded as well. The
    // flag is set before the throw, since nothing after the throw would run.
    void Progress(double value) override {
        values.push_back(value);
        if (cancelOnReport_) {
            SetCancelled();
            throw KV_X(kDomainDVD, kErrUserCancel, "User cancel");
        }
    }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }

    std::vector<double> values;
    std::vector<std::string> texts;

private:
    bool cancelOnReport_;
};

TEST(TesmarStatusTickler, PassesTextAndFractionOfThePercentage) {
    StatusTicklerImpl impl;
    TesmarStatusTickler status{Tickler(&impl, 0.5, 0.5)};
    status.SetTotal(100);
    status.SetMessageText("Writing VMG");
    // 37 of 100 is handed on as a fraction, which the tickler then maps into its own sub-range.
    status.SetProgress(37);
    ASSERT_FALSE(impl.texts.empty());
    EXPECT_EQ(impl.texts.back(), "Writing VMG");
    ASSERT_FALSE(impl.values.empty());
    // The sub-range of the tickler maps 0.37 to 0.5 + 0.37 * 0.5.
    EXPECT_DOUBLE_EQ(impl.values.back(), 0.37 * 0.5 + 0.5);
    EXPECT_NO_THROW(status.CheckCancel());
}

TEST(TesmarStatusTickler, WholeRangeGetsThePercentageAsAFraction) {
    StatusTicklerImpl impl;
    TesmarStatusTickler status{Tickler(&impl)};
    // Text before total here, the other way round in the test above: either order gives the same
    // report.
    status.SetMessageText("Writing VMG");
    status.SetTotal(200);
    // 74 of 200 is 0.37, so the value is divided by the total and not by a fixed 100.
    status.SetProgress(74);
    EXPECT_DOUBLE_EQ(impl.values.back(), 0.37);
    EXPECT_EQ(impl.texts.back(), "Writing VMG");
}

// With deferral on, the KV_X raised by the callback does not leave Notify or SetProgress. It comes
// back as a CancelException at the next CheckCancel, and at each one after it, since the check
// does not reset the cancel.
TEST(TesmarStatusTickler, DeferredCancelLeavesNotifyQuietlyAndCheckCancelThrows) {
    StatusTicklerImpl impl(true);
    TesmarStatusTickler status{Tickler(&impl)};
    status.SetDeferredCancel(true);
    status.SetTotal(100);
    EXPECT_NO_THROW(status.Notify());
    EXPECT_NO_THROW(status.SetProgress(10));
    EXPECT_THROW(status.CheckCancel(), CancelException);
    try {
        status.CheckCancel();
    } catch (const CancelException& e) {
        // The deferred exception carries a null message, so whoever catches it must test the
        // pointer before using it.
        EXPECT_EQ(e.GetMessage(), nullptr);
    }
}

TEST(TesmarStatusTickler, WithoutDeferredCancelTheCallbacksErrorLeavesNotify) {
    StatusTicklerImpl impl(true);
    TesmarStatusTickler status{Tickler(&impl)};
    status.SetTotal(100);
    try {
        status.Notify();
        FAIL() << "no exception";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), kErrUserCancel);
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
    }
    // SetProgress reports through the same callback, so it lets the error out just as Notify does.
    EXPECT_THROW(status.SetProgress(5), KV_X);
    EXPECT_TRUE(impl.IsCancelled());
    // Without deferred cancel the cancel is the callback's to raise; the check never throws.
    EXPECT_NO_THROW(status.CheckCancel());
}

TEST(TesmarStatusTickler, DetachedTicklerReportsNothingAndNeverCancels) {
    TesmarStatusTickler status{Tickler()};
    // Deferral is switched on so that CheckCancel could throw; without a tickler behind it there
    // is no cancel to find.
    status.SetDeferredCancel(true);
    status.SetTotal(10);
    EXPECT_NO_THROW(status.SetProgress(3));
    EXPECT_NO_THROW(status.CheckCancel());
}

} // namespace
