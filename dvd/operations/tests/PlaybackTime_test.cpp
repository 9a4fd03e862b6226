// Tests of the playback time: the split of 27 MHz ticks into hours, minutes, seconds and frames and
// its BCD form.
#include <gtest/gtest.h>

#include <cstdint>

#include "dvd/operations/compilation/PlaybackTime.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

TEST(PlaybackTimeTest, TicksSplitIntoFieldsAndPackAsBCD) {
    const struct {
        const char* what;
        uint64_t ticks;
        int32_t videoType;
        PlaybackTime time;
        uint32_t bcd;
    } rows[] = {
        {"one second at 25", 27000000, 1, {0, 0, 1, 0}, 0x00000140},
        {"one frame at 30", 900900, 2, {0, 0, 0, 1}, 0x000000C1},
        {"108,000 frames at 30", 108000ull * 900900, 2, {1, 0, 0, 0}, 0x010000C0},
        {"a partial frame is dropped", 900899, 2, {0, 0, 0, 0}, 0x000000C0},
        {"zero at 25", 0, 1, {0, 0, 0, 0}, 0x00000040},
        // 12:34:56 and 24 frames at 25: ((12 * 60 + 34) * 60 + 56) * 25 + 24 frames.
        {"every digit at 25",
         (((12ull * 60 + 34) * 60 + 56) * 25 + 24) * 1080000,
         1,
         {12, 34, 56, 24},
         0x12345664},
        // 99:59:59 and 29 frames at 30, the largest time that fits.
        {"largest at 30",
         (((99ull * 60 + 59) * 60 + 59) * 30 + 29) * 900900,
         2,
         {99, 59, 59, 29},
         0x995959E9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlaybackTime time;
        CalcPlaybackTime(row.ticks, row.videoType, time);
        EXPECT_EQ(time.hours, row.time.hours);
        EXPECT_EQ(time.minutes, row.time.minutes);
        EXPECT_EQ(time.seconds, row.time.seconds);
        EXPECT_EQ(time.frames, row.time.frames);
        EXPECT_EQ(EncodePlaybackTimeBCD(row.ticks, row.videoType), row.bcd);
    }
}

// A time of 100 hours or more has no two-digit BCD hours: refused, at either rate, also where its
// whole frames pass 32 bits (which the split cuts to a small time) and where the ticks are a negative
// time taken as unsigned; the largest time that fits is in the table above.
TEST(PlaybackTimeTest, TimesOfAHundredHoursOrMoreAreRefused) {
    const struct {
        const char* what;
        uint64_t ticks;
        int32_t videoType;
    } rows[] = {
        {"100 hours at 30", 100ull * 3600 * 30 * 900900, 2},
        {"100 hours at 25", 100ull * 3600 * 25 * 1080000, 1},
        {"2^32 and 5 frames at 30", ((1ull << 32) + 5) * 900900, 2},
        {"a negative time", uint64_t(-int64_t(900900)), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            (void)EncodePlaybackTimeBCD(row.ticks, row.videoType);
            ADD_FAILURE() << "no error";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), -1);
        }
        EXPECT_THROW(CheckPlaybackTimeFits(row.ticks, row.videoType), KV_X);
    }
}

TEST(PlaybackTimeTest, UnknownVideoTypeIsAnEngineError) {
    for (int32_t videoType : {0, 3, -1}) {
        SCOPED_TRACE(videoType);
        PlaybackTime time;
        try {
            CalcPlaybackTime(27000000, videoType, time);
            FAIL() << "no error";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), -1);
            EXPECT_STREQ(error.what(), "Unknown video type in TimeStamp Calculation");
        }
        EXPECT_THROW(EncodePlaybackTimeBCD(27000000, videoType), KV_X);
    }
}

} // namespace
