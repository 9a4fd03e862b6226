// Tests of progress ticklers: sub-range mapping, splits, counting, detached ticklers and cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/operations/streams/Tickler.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Records every value and text it is given; throws a user cancel from Progress when asked to.
class RecordingImpl : public TickleImplBase {
public:
    void Refresh() override { ++refreshes; }
    // The throw comes before the push, so a report that fails leaves no value behind. The
    // exception test counts on this when it finds a single value at the end.
    void Progress(double value) override {
        if (throwOnProgress) ThrowDVDErrMsg(kErrUserCancel, "stopped by the user");
        values.push_back(value);
    }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
    void Cancel() { SetCancelled(); }

    std::vector<double> values;
    std::vector<std::string> texts;
    int refreshes = 0;
    bool throwOnProgress = false;
};

// A piece reports offset + fraction * scale to the shared impl. Quarter 2 has offset 0.5 and scale
// 0.25, so fraction 0.5 comes out as 0.5 + 0.125 = 0.625. Fractions outside 0 to 1 go through the
// same sum without clamping.
TEST(TicklerTest, PiecesMapTheirFractionsIntoTheirSubRanges) {
    RecordingImpl impl;
    const Tickler full(&impl);
    const std::vector<Tickler> quarters = SplitTickler(full, 4);
    // The weights are shares of their sum, 4, so quarter 2 with scale 0.25 splits into scales
    // 0.0625 and 0.1875. The second piece starts where the first ends, at 0.5 + 0.0625 = 0.5625.
    const std::vector<Tickler> third = SplitTicklerByWeights(quarters[2], {1.0, 3.0});
    const struct {
        const char* what;
        Tickler tickler;
        double offset;
        double scale;
        double fraction;
        double reported;
    } rows[] = {
        {"full range", full, 0.0, 1.0, 0.3, 0.3},
        {"explicit piece", Tickler(&impl, 0.25, 0.5), 0.25, 0.5, 0.5, 0.5},
        {"quarter 0", quarters[0], 0.0, 0.25, 1.0, 0.25},
        {"quarter 1", quarters[1], 0.25, 0.25, 0.0, 0.25},
        {"quarter 2", quarters[2], 0.5, 0.25, 0.5, 0.625},
        {"quarter 3", quarters[3], 0.75, 0.25, 1.0, 1.0},
        {"third quarter, weight 1", third[0], 0.5, 0.0625, 1.0, 0.5625},
        {"third quarter, weight 3", third[1], 0.5625, 0.1875, 1.0, 0.75},
        {"not clamped above", full, 0.0, 1.0, 1.5, 1.5},
        {"not clamped below", quarters[1], 0.25, 0.25, -1.0, 0.0},
        {"evenly named split", SplitTicklerEvenly(full, 2)[1], 0.5, 0.5, 0.5, 0.75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(row.tickler.GetOffset(), row.offset);
        EXPECT_DOUBLE_EQ(row.tickler.GetScale(), row.scale);
        EXPECT_EQ(row.tickler.GetImpl(), &impl);
        // All rows report into one impl, so values left from the row before would break the size
        // check below.
        impl.values.clear();
        row.tickler.Tickle(row.fraction);
        ASSERT_EQ(impl.values.size(), 1u);
        EXPECT_DOUBLE_EQ(impl.values[0], row.reported);
    }
    ASSERT_EQ(quarters.size(), 4u);
    ASSERT_EQ(third.size(), 2u);
    // No pieces or no weights gives an empty vector rather than a division by zero or an error.
    EXPECT_TRUE(SplitTickler(full, 0).empty());
    EXPECT_TRUE(SplitTicklerByWeights(full, {}).empty());
}

// A step reports when the count is a multiple of the interval and has not passed the total. With
// total 10 and interval 3 the reports come at 3, 6 and 9. Step 10 is no multiple and step 12 is
// past the total, so 1.0 is not reported there. With total 0 the first step is already past it, so
// no fraction is computed.
TEST(TicklerTest, CountingTicklerReportsEveryIntervalUpToTheTotal) {
    const struct {
        const char* what;
        int32_t total;
        int32_t interval;
        int steps;
        std::vector<double> reported;
    } rows[] = {
        {"total 10, interval 3", 10, 3, 12, {0.3, 0.6, 0.9}},
        {"every step", 4, 1, 6, {0.25, 0.5, 0.75, 1.0}},
        // An interval of 0 (or below) counts as every step instead of dividing by zero.
        {"interval 0", 2, 0, 3, {0.5, 1.0}},
        {"interval -5", 2, -5, 3, {0.5, 1.0}},
        {"total 0", 0, 1, 3, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingImpl impl;
        CountingTickler counter(Tickler(&impl), row.total, row.interval);
        EXPECT_GE(counter.GetInterval(), 1);
        for (int i = 0; i < row.steps; ++i) counter.Step();
        // Steps past the total are still counted, although they report nothing.
        EXPECT_EQ(counter.GetCount(), row.steps);
        ASSERT_EQ(impl.values.size(), row.reported.size());
        for (size_t i = 0; i < row.reported.size(); ++i) EXPECT_DOUBLE_EQ(impl.values[i], row.reported[i]);
    }
}

// The second half has offset 0.5 and scale 0.5. Its last quarter by weight starts at 0.5 + 0.375 =
// 0.875 with scale 0.125, so the first of two steps adds 0.0625 and the second reaches 1.0.
TEST(TicklerTest, CountingTicklerOnAPieceReportsThroughEveryLevel) {
    RecordingImpl impl;
    const std::vector<Tickler> halves = SplitTickler(Tickler(&impl), 2);
    const std::vector<Tickler> inner = SplitTicklerByWeights(halves[1], {3.0, 1.0});
    CountingTickler counter(inner[1], 2, 1);
    counter.Step();
    counter.Step();
    ASSERT_EQ(impl.values.size(), 2u);
    EXPECT_DOUBLE_EQ(impl.values[0], 0.875 + 0.0625);
    EXPECT_DOUBLE_EQ(impl.values[1], 1.0);
}

// Without an impl a tickler has offset 1 and scale 0, and its calls are accepted without effect.
// Code that reports progress can therefore run without a null check of its own.
TEST(TicklerTest, DetachedTicklerDoesNothingAndSplitsIntoDetachedPieces) {
    const Tickler detached;
    EXPECT_EQ(detached.GetImpl(), nullptr);
    EXPECT_DOUBLE_EQ(detached.GetOffset(), 1.0);
    EXPECT_DOUBLE_EQ(detached.GetScale(), 0.0);
    detached.Tickle(0.5);
    detached.SetStatusText("Parsing");
    EXPECT_FALSE(detached.IsCancelled());
    std::vector<Tickler> pieces = SplitTickler(detached, 3);
    for (const Tickler& piece : SplitTicklerByWeights(detached, {1.0, 2.0})) pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), 5u);
    for (const Tickler& piece : pieces) {
        EXPECT_EQ(piece.GetImpl(), nullptr);
        EXPECT_FALSE(piece.IsCancelled());
        piece.Tickle(1.0);
    }
    // With total 1 and interval 1 this step is due a report, so it takes the reporting path with
    // no impl behind it.
    CountingTickler counter(detached, 1, 1);
    counter.Step();
    EXPECT_EQ(counter.GetImpl(), nullptr);
}

// The cancel flag belongs to the impl. Pieces made before the cancel see it as well, and so does a
// counter built on one of them.
TEST(TicklerTest, StatusTextAndCancelReachThroughEveryPiece) {
    RecordingImpl impl;
    const std::vector<Tickler> pieces = SplitTickler(Tickler(&impl), 2);
    pieces[1].SetStatusText("Building Menus...");
    EXPECT_EQ(impl.texts, std::vector<std::string>{"Building Menus..."});
    EXPECT_FALSE(pieces[0].IsCancelled());
    impl.Cancel();
    EXPECT_TRUE(pieces[0].IsCancelled());
    EXPECT_TRUE(CountingTickler(pieces[1], 5, 1).IsCancelled());
}

TEST(TicklerTest, ExceptionFromProgressPropagatesUnchangedThroughStepAndPieces) {
    RecordingImpl impl;
    impl.throwOnProgress = true;
    // The first half has offset 0 and scale 0.5. With total 4 and interval 2 the reports fall on
    // counts 2 and 4.
    CountingTickler counter(SplitTickler(Tickler(&impl), 2)[0], 4, 2);
    counter.Step(); // count 1: no report, no throw
    try {
        counter.Step();
        FAIL() << "the cancel did not reach the worker";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), kErrUserCancel);
        EXPECT_STREQ(error.what(), "stopped by the user");
    }
    // The step that reported stays counted; the next report carries on from it.
    EXPECT_EQ(counter.GetCount(), 2);
    impl.throwOnProgress = false;
    // Count 3 is off the interval and stays silent. Count 4 reports 4/4 of the half, which is 0.5.
    counter.Step();
    counter.Step();
    ASSERT_EQ(impl.values.size(), 1u);
    EXPECT_DOUBLE_EQ(impl.values[0], 0.5);
}

// Counts units and raises its cancel flag once a limit is reached.
class UnitImpl : public OpenTicklerImplBase {
public:
    explicit UnitImpl(int64_t limit) : limit_(limit) {}
    // The unit is recorded before the limit is checked, so the one that raises the flag is also in
    // the list.
    void Progress(int64_t units) override {
        seen.push_back(units);
        if (units >= limit_) SetCancelled();
    }
    std::vector<int64_t> seen;

private:
    int64_t limit_;
};

TEST(TicklerTest, OpenTicklerHandsUnitsOnAndStopsTheLoopOnCancel) {
    UnitImpl impl(3);
    const OpenTickler tickler(&impl);
    int64_t frame = 0;
    // The flag is read right after each report. Unit 3 raises it and the loop breaks before the
    // increment, which leaves frame at 3 after four reports.
    for (; frame < 10; ++frame) {
        tickler.Tickle(frame);
        if (tickler.IsCancelled()) break;
    }
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(impl.seen, (std::vector<int64_t>{0, 1, 2, 3}));
    const OpenTickler empty;
    empty.Tickle(5);
    EXPECT_FALSE(empty.IsCancelled());
}

} // namespace
