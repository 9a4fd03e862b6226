// System time stand-in: the calendar time in UTC and in local time, with milliseconds.
#pragma once

#include <cstdint>

namespace win32 {

// Broken-down calendar time; dayOfWeek 0 is Sunday.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0; // 1 to 12
    uint16_t dayOfWeek = 0;
    uint16_t day = 0; // 1 to 31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// The current time in UTC. Any thread.
void GetSystemTime(SystemTime* time) noexcept;

// The current local time (the host's time zone). Any thread.
void GetLocalTime(SystemTime* time) noexcept;

// Makes GetSystemTime and GetLocalTime answer `time` from now on (tests of time-stamped output); null goes
// back to the real clock. Process-wide.
void SetSystemTimeForTesting(const SystemTime* time) noexcept;

} // namespace win32
