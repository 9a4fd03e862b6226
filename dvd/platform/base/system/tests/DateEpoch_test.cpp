// Tests of the date epoch: its instant in time zones with and without summer time in January, and
// conversions of calendar times to and from it.
#include "dvd/platform/base/system/DateEpoch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

// 2000-01-01 00:00:00 UTC as a calendar time.
constexpr std::time_t kMidnightUtc = 946684800;

// Sets TZ for one test and restores the process's own setting afterwards.
class DateEpochTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) {
            savedZone_ = zone;
        }
    }
    void TearDown() override {
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void UseZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> savedZone_;
};

TEST_F(DateEpochTest, IsLocalMidnightWithTheZonesOwnSummerTime) {
    // Zones as POSIX rules, so no time-zone database is needed. Sydney and Auckland are in summer
    // time on 1 January: reading midnight as standard time would put the epoch an hour late.
    const struct {
        const char* zone;
        int32_t utcOffsetSeconds; // in force at the epoch
        int isSummerTime;
    } rows[] = {
        {"UTC0", 0, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 0},
        {"EST5EDT,M3.2.0,M11.1.0", -5 * 3600, 0},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 11 * 3600, 1},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", 13 * 3600, 1},
    };
    for (const auto& row : rows) {
        UseZone(row.zone);
        const std::time_t epoch = LocalDateEpoch();
        EXPECT_EQ(epoch, kMidnightUtc - row.utcOffsetSeconds) << row.zone;

        std::tm fields{};
        ASSERT_NE(localtime_r(&epoch, &fields), nullptr) << row.zone;
        EXPECT_EQ(fields.tm_year, 100) << row.zone;
        EXPECT_EQ(fields.tm_mon, 0) << row.zone;
        EXPECT_EQ(fields.tm_mday, 1) << row.zone;
        EXPECT_EQ(fields.tm_hour, 0) << row.zone;
        EXPECT_EQ(fields.tm_min, 0) << row.zone;
        EXPECT_EQ(fields.tm_sec, 0) << row.zone;
        EXPECT_EQ(fields.tm_isdst, row.isSummerTime) << row.zone;
    }
}

TEST_F(DateEpochTest, IsKeptOnceComputed) {
    const std::time_t first = DateEpoch();
    UseZone("AEST-10AEDT,M10.1.0,M4.1.0/3");
    EXPECT_EQ(DateEpoch(), first);
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DateEpoch(), first);
}

TEST_F(DateEpochTest, SecondsRoundTrip) {
    const int32_t rows[] = {0,
                            1,
                            -1,
                            86400,
                            -86400,
                            365 * 86400,
                            std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min()};
    for (const int32_t seconds : rows) {
        const std::time_t calendarTime = AddDateEpoch(seconds);
        EXPECT_EQ(calendarTime - DateEpoch(), seconds);
        EXPECT_EQ(SecondsSinceDateEpoch(calendarTime), seconds);
    }
}

TEST_F(DateEpochTest, SecondsSinceTheEpochSaturateAtTheLowestTime) {
    // The true difference lies below -2^63.
    EXPECT_EQ(SecondsSinceDateEpoch(std::numeric_limits<std::time_t>::min()),
              std::numeric_limits<int64_t>::min());
}

} // namespace
