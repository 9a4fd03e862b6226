// Local calendar conversions: the same moments and offsets as mktime and its round, in steady
// zones and across changes of offset, and a change of TZ followed.
#include "dvd/files/LocalTime.h"
#include "dvd/image/udf/tests/UdfFieldsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using ZoneSetting = udftest::ScopedTimeZone;

std::tm Fields(int year, int month, int day, int hour, int minute, int second, int summer) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = summer;
    return fields;
}

// Zones given by rule (no zone file needed): none, summer time in the north and in the south, an
// offset of quarters of an hour with its summer time, and a zone far east of Greenwich.
constexpr const char* kZones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3",
                                  "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "<+14>-14"};

// Fields in the middle of seasons, in the hour a change skips, in the hour a change repeats, on
// either side of the changes, out of their ranges (carried over) and with summer-time hints.
const std::tm kFields[] = {Fields(2024, 1, 15, 12, 0, 0, -1),    Fields(2024, 7, 15, 12, 0, 0, -1),
                           Fields(2024, 3, 10, 2, 30, 0, -1),    Fields(2024, 11, 3, 1, 30, 0, -1),
                           Fields(2024, 11, 3, 1, 30, 0, 0),     Fields(2024, 11, 3, 1, 30, 0, 1),
                           Fields(2024, 3, 9, 2, 30, 0, -1),     Fields(2024, 3, 11, 2, 30, 0, -1),
                           Fields(2024, 4, 7, 2, 30, 0, -1),     Fields(2024, 10, 6, 2, 30, 0, -1),
                           Fields(2024, 9, 29, 3, 0, 0, -1),     Fields(2024, 13, 40, 25, 61, 61, -1),
                           Fields(2024, 1, 0, 0, 0, -1, -1),     Fields(2024, 1, 15, 12, 0, 0, 1),
                           Fields(2024, 7, 15, 12, 0, 0, 0),     Fields(1970, 1, 1, 0, 0, 0, -1),
                           Fields(1969, 12, 31, 23, 59, 59, -1), Fields(2038, 1, 19, 3, 14, 8, -1),
                           Fields(1901, 12, 13, 20, 45, 52, -1)};

TEST(LocalTime, MomentsOfLocalFieldsAreMktimes) {
    for (const char* zone : kZones) {
        ZoneSetting setting(zone);
        for (const std::tm& fields : kFields) {
            std::tm asked = fields;
            std::tm copy = fields;
            EXPECT_EQ(LocalTime::FromLocalFields(fields), std::mktime(&copy))
                << zone << " " << fields.tm_year + 1900 << "-" << fields.tm_mon + 1 << "-" << fields.tm_mday
                << " " << fields.tm_hour << ":" << fields.tm_min << ":" << fields.tm_sec << " dst "
                << fields.tm_isdst;
            EXPECT_EQ(asked.tm_hour, fields.tm_hour);
        }
    }
}

// A steady offset is the moment's own, and there is none within two days of a change.
TEST(LocalTime, SteadyOffsetsAreTheMomentsOwn) {
    ZoneSetting setting("EST5EDT,M3.2.0,M11.1.0");
    std::tm fields = Fields(2024, 1, 15, 12, 0, 0, -1);
    const std::time_t winter = std::mktime(&fields);
    fields = Fields(2024, 7, 15, 12, 0, 0, -1);
    const std::time_t summer = std::mktime(&fields);
    fields = Fields(2024, 3, 11, 12, 0, 0, -1);
    const std::time_t afterChange = std::mktime(&fields);
    std::tm local{};
    EXPECT_EQ(LocalTime::SteadyOffsetAt(winter, local), std::optional<long>(-5 * 3600));
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(LocalTime::SteadyOffsetAt(summer, local), std::optional<long>(-4 * 3600));
    EXPECT_EQ(LocalTime::SteadyOffsetAt(afterChange, local), std::nullopt);
}

// A TZ set after a first conversion is followed by the next one, as by mktime.
TEST(LocalTime, AChangedZoneSettingIsFollowed) {
    const std::tm fields = Fields(2024, 1, 15, 12, 0, 0, -1);
    std::time_t utc = 0;
    {
        ZoneSetting setting("UTC0");
        utc = LocalTime::FromLocalFields(fields);
    }
    ZoneSetting setting("<+14>-14");
    EXPECT_EQ(LocalTime::FromLocalFields(fields), utc - 14 * 3600);
    std::tm local{};
    EXPECT_EQ(LocalTime::SteadyOffsetAt(utc, local), std::optional<long>(14 * 3600));
}

} // namespace
