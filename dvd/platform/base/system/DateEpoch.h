// The engine's date epoch, 2000-01-01 00:00:00 local time, and conversions of calendar times to and from it.
#pragma once

#include <cstdint>
#include <ctime>

// Calendar times are the C run time's time_t: seconds since 1970-01-01 00:00:00 UTC, 64 bits here.

// The epoch as a calendar time, computed in the process's time zone on first use and kept for
// the rest of the process (later time-zone changes do not move it). Thread-safe.
std::time_t DateEpoch();

// The epoch computed now, in the current time zone (as set by TZ and tzset), without the cache.
// Midnight of 2000-01-01 is read with the summer-time flag left to the time-zone rules, so a zone
// whose January falls in summer time (southern hemisphere) gets its true offset. -1 when the
// C run time cannot represent the date.
std::time_t LocalDateEpoch();

// Seconds from the epoch to `calendarTime`, truncated toward zero; negative before the epoch.
// A difference beyond 64 bits saturates.
int64_t SecondsSinceDateEpoch(std::time_t calendarTime);

// The calendar time `seconds` after the epoch.
std::time_t AddDateEpoch(int32_t seconds);
