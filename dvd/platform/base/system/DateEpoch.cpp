// The engine's date epoch over the C run time's local-time conversion.
#include "dvd/platform/base/system/DateEpoch.h"

#include <limits>

static_assert(sizeof(std::time_t) == 8, "calendar times are 64-bit");

std::time_t LocalDateEpoch() {
    std::tm fields{};
    fields.tm_year = 2000 - 1900;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_hour = 0;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    // Unknown: the zone's rules decide. A flag of 0 would read the date as standard time and put
    // the epoch an hour off wherever 2000-01-01 falls in summer time.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::time_t DateEpoch() {
    static const std::time_t epoch = LocalDateEpoch();
    return epoch;
}

int64_t SecondsSinceDateEpoch(std::time_t calendarTime) {
    const double seconds = std::difftime(calendarTime, DateEpoch());
    // 2^63 is exact in a double; anything at or beyond either end saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (seconds >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (seconds < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(seconds);
}

std::time_t AddDateEpoch(int32_t seconds) {
    // The epoch lies near 946,684,800, so the 64-bit sum cannot overflow.
    return DateEpoch() + seconds;
}
