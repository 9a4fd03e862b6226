// Time conversions of the Windows stand-in: file times (UTC and local) and their calendar split.
#pragma once

#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Files.h"

#include <cstdint>

namespace win32 {

// The UTC time as local time of the host's time zone, with the zone's offset at that instant.
// False with kErrorInvalidParameter for a null argument or a time outside the calendar.
bool FileTimeToLocalFileTime(const FileTime* utc, FileTime* local);
// Splits a file time; false with kErrorInvalidParameter from 0x8000000000000000 on (the year 30828).
bool FileTimeToSystemTime(const FileTime* fileTime, SystemTime* systemTime);
// Joins the fields (dayOfWeek not read); false with kErrorInvalidParameter for a field out of
// range (years 1601 to 30827, months 1 to 12, days of that month, hours, minutes, seconds,
// milliseconds below 1000).
bool SystemTimeToFileTime(const SystemTime* systemTime, FileTime* fileTime);

} // namespace win32
