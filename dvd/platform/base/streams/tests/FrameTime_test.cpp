// Tests of the frame time base of equal-frame streams and of the report date texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "dvd/platform/base/streams/FrameTimeBase.h"
#include "dvd/platform/base/streams/ReportDate.h"

namespace {

// A frame stream with the parameters a parser would set from a header.
class Frames : public frame_time_stream {
public:
    // No underlying stream is given: the tests call only the conversions and GetStartTime, which
    // work from the four values set here, and nothing is read.
    Frames(int64_t base, int32_t bytes, double start, double duration) : frame_time_stream(nullptr) {
        baseOffset_ = base;
        frameBytes_ = bytes;
        startTime_ = start;
        frameDuration_ = duration;
    }
};

// One conversion: the time and rounding passed in, then the frame and the time expected back. The
// snapped time is the start time plus frame times duration, so frame 2 gives 10.0 + 2 * 0.032 =
// 10.064.
struct TimeCase {
    double time;
    int32_t rounding;
    int32_t frame;
    double snapped;
};

class FrameTimeToFrameTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FrameTimeToFrameTest, RoundsAndSnapsTheTime) {
    // 10.05 lies 0.05 / 0.032 = 1.5625 frames after the start, so nearest and up both give frame 2
    // and only down gives frame 1.
    Frames f(0, 1, 10.0, 0.032);
    // Starts at -1, which no case expects, so a frame that was never written cannot pass as frame
    // 0.
    int32_t frame = -1;
    double time = GetParam().time;
    f.TimeToFrame(&frame, &time, GetParam().rounding);
    EXPECT_EQ(frame, GetParam().frame);
    EXPECT_DOUBLE_EQ(time, GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P(Rounding, FrameTimeToFrameTest,
                         ::testing::Values(TimeCase{10.05, kFrameRoundNearest, 2, 10.064},
                                           TimeCase{10.05, kFrameRoundUp, 2, 10.064},
                                           TimeCase{10.05, kFrameRoundDown, 1, 10.032},
                                           TimeCase{10.0, kFrameRoundNearest, 0, 10.0},
                                           // Before frame 0: frame 0 at the start time.
                                           TimeCase{9.0, kFrameRoundNearest, 0, 10.0},
                                           TimeCase{-1e300, kFrameRoundDown, 0, 10.0}));

TEST(FrameTimeTest, AnUnknownRoundingKeepsTheCallersFrame) {
    Frames f(0, 1, 10.0, 0.5);
    int32_t frame = 7;
    double time = 99.0;
    // With a rounding that is not one of the known modes the incoming time is ignored: 99.0 is
    // replaced by the time of the caller's frame, 10.0 + 7 * 0.5 = 13.5.
    f.TimeToFrame(&frame, &time, 5);
    EXPECT_EQ(frame, 7);
    EXPECT_DOUBLE_EQ(time, 13.5);
    // The kept frame is still held at 0 or above, so -4 becomes frame 0 at the start time.
    frame = -4;
    f.TimeToFrame(&frame, &time, 5);
    EXPECT_EQ(frame, 0);
    EXPECT_DOUBLE_EQ(time, 10.0);
}

TEST(FrameTimeTest, OffsetsMapToFramesAndSnap) {
    Frames f(1000, 1536, 0.0, 0.032);
    int32_t frame = 0;
    // 800 bytes into frame 3 is past half of 1536 (768), so nearest goes up to frame 4.
    int64_t offset = 1000 + 3 * 1536 + 800;
    f.OffsetToFrame(&frame, &offset, kFrameRoundNearest);
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(offset, 1000 + 4 * 1536);
    // Set again because the call before snapped the offset in place.
    offset = 1000 + 3 * 1536 + 800;
    f.OffsetToFrame(&frame, &offset, kFrameRoundDown);
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(offset, 1000 + 3 * 1536);
    // Below the base offset: frame 0 at the base offset.
    offset = 10;
    // Even rounding up cannot give a frame below 0 here, and the offset is raised from 10 to the
    // base.
    f.OffsetToFrame(&frame, &offset, kFrameRoundUp);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(offset, 1000);
}

TEST(FrameTimeTest, TimeAndOffsetConvertThroughTheFrame) {
    Frames f(64, 4, 2.0, 0.25);
    int64_t offset = 0;
    // 0.6 / 0.25 = 2.4 frames, rounded down to 2. The time is also an output and comes back as
    // that of frame 2.
    double time = 2.6;
    f.TimeToOffset(&offset, &time, kFrameRoundDown);
    EXPECT_EQ(offset, 64 + 2 * 4);
    EXPECT_DOUBLE_EQ(time, 2.5);
    // 41 bytes past the base are 10.25 frames of 4 bytes, so rounding up gives frame 11 at offset
    // 108.
    offset = 64 + 10 * 4 + 1;
    f.OffsetToTime(&time, &offset, kFrameRoundUp);
    EXPECT_DOUBLE_EQ(time, 2.0 + 11 * 0.25);
    EXPECT_EQ(offset, 64 + 11 * 4);
    EXPECT_DOUBLE_EQ(f.GetStartTime(), 2.0);
    const int32_t frame = 3;
    f.FrameToTime(&time, &frame);
    EXPECT_DOUBLE_EQ(time, 2.75);
    f.FrameToOffset(&offset, &frame);
    EXPECT_EQ(offset, 76);
}

// A bad header may leave the frame size or duration at 0: frame 0 instead of a division by 0.
TEST(FrameTimeTest, ZeroFrameSizeOrDurationGiveFrameZero) {
    // The time 3.0 lies after the start at 1.0, so frame 0 comes from the zero duration and not
    // from the limit for early times.
    Frames noDuration(0, 100, 1.0, 0.0);
    int32_t frame = 5;
    double time = 3.0;
    noDuration.TimeToFrame(&frame, &time, kFrameRoundNearest);
    EXPECT_EQ(frame, 0);
    EXPECT_DOUBLE_EQ(time, 1.0);

    Frames noBytes(50, 0, 0.0, 1.0);
    int64_t offset = 5000;
    noBytes.OffsetToFrame(&frame, &offset, kFrameRoundNearest);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(offset, 50);
}

TEST(FrameTimeTest, FramesBeyondTheThirtyTwoBitRangeAreCut) {
    // 1e9 / 1e-9 is about 1e18 frames, far more than an int32_t holds. The result must stop at the
    // maximum instead of wrapping.
    Frames f(0, 1, 0.0, 1e-9);
    int32_t frame = 0;
    double time = 1e9;
    f.TimeToFrame(&frame, &time, kFrameRoundNearest);
    EXPECT_EQ(frame, std::numeric_limits<int32_t>::max());
    // From the smallest to the largest offset is 2^64 - 1 bytes, which does not fit int64_t
    // either, so a plain signed subtraction of the base would overflow.
    Frames g(std::numeric_limits<int64_t>::min(), 1, 0.0, 1.0);
    int64_t offset = std::numeric_limits<int64_t>::max();
    g.OffsetToFrame(&frame, &offset, kFrameRoundDown);
    EXPECT_EQ(frame, std::numeric_limits<int32_t>::max());
}

// ---------------------------------------------------------------------------------------------
// Report dates

std::tm MarchFifth2003(int hour, int minute) {
    // The braces zero the fields not set below. Weekday and day of the year are filled in by hand
    // because no mktime call derives them: 31 + 28 + 5 - 1 = 63, counted from 0.
    std::tm t{};
    t.tm_year = 2003 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 3; // a Wednesday
    t.tm_yday = 63;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Runs each test in the "C" time locale, since the expected texts hold English day and month
// names.
class ReportDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* current = std::setlocale(LC_TIME, nullptr);
        // Copied into a string because a later setlocale call may overwrite the text the pointer
        // refers to.
        saved_ = current ? current : "C";
        std::setlocale(LC_TIME, "C");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { std::setlocale(LC_TIME, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(ReportDateTest, DateText) {
    const std::tm t = MarchFifth2003(14, 7);
    char buffer[kReportDateBufferBytes];
    const size_t n = FormatReportDate(&t, buffer);
    EXPECT_STREQ(buffer, "Wednesday, March 05 2003");
    // The length leaves out the terminating null.
    EXPECT_EQ(n, 24u);
}

TEST_F(ReportDateTest, DateAndTimeText) {
    const std::tm t = MarchFifth2003(14, 7);
    char buffer[kReportDateBufferBytes];
    EXPECT_GT(FormatReportDateTime(&t, buffer), 0u);
    // 14:07 appears on the 12-hour clock, with a leading zero.
    EXPECT_STREQ(buffer, "Wednesday, March 05 2003, 02:07 PM");
}

TEST_F(ReportDateTest, NullArgumentsWriteNothing) {
    const std::tm t = MarchFifth2003(0, 0);
    // The marker shows that the buffer stays untouched. Four bytes are enough only because both
    // calls must return before writing any text.
    char buffer[4] = {'x', 0, 0, 0};
    EXPECT_EQ(FormatReportDate(nullptr, buffer), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(FormatReportDateTime(&t, nullptr), 0u);
}

} // namespace
