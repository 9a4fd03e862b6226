// Time conversions of the Windows stand-in: file times to local time and to and from calendar fields.
#include "outside/win32/files/FileTimes.h"

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Metadata.h"

#include <time.h>

namespace win32 {
namespace {

// One unit is 100 nanoseconds, so a second has 10,000,000 units and a day 864,000,000,000.
constexpr uint64_t kUnitsPerSecond = 10'000'000;
constexpr uint64_t kUnitsPerDay = kUnitsPerSecond * 86'400;
// File times from this value on are outside the calendar (they are negative as signed numbers).
constexpr uint64_t kFirstInvalid = 0x8000000000000000u;

bool IsLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must lie in 1 to 12, as it indexes the table directly. SystemTimeToFileTime therefore
// tests the month before the day in its chain of conditions.
int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date (proleptic Gregorian).
int64_t DaysFrom1601(int64_t year, int month, int day) {
    // 1601 opens a 400-year cycle, so the plain quotients count the leap days of the years gone
    // by. For 2000-03-01, y is 399: 145,635 + 99 - 3 + 0 gives 145,731 days, and January and
    // February add 31 + 29 to make 145,791.
    const int64_t y = year - 1601;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day - 1;
}

bool Fail() {
    SetLastError(kErrorInvalidParameter);
    return false;
}

} // namespace

bool FileTimeToLocalFileTime(const FileTime* utc, FileTime* local) {
    if (utc == nullptr || local == nullptr) return Fail();
    const uint64_t value = detail::FileTimeValue(*utc);
    if (value >= kFirstInvalid) return Fail();
    // The quotient is made signed before the epoch is taken off, so times before 1970 become
    // negative seconds. The lost fraction does no harm, because the offset is later added to the
    // full value.
    const time_t seconds =
        static_cast<time_t>(static_cast<int64_t>(value / kUnitsPerSecond) -
                            detail::kUnixEpochInFileTime / static_cast<int64_t>(kUnitsPerSecond));
    struct tm fields = {};
    if (localtime_r(&seconds, &fields) == nullptr) return Fail();
    const int64_t shifted = static_cast<int64_t>(value) + static_cast<int64_t>(fields.tm_gmtoff) * 10'000'000;
    // A time shortly after the start of 1601 falls below zero in a zone west of UTC: value 0 at
    // five hours west gives -180,000,000,000.
    if (shifted < 0) return Fail();
    *local = detail::MakeFileTime(static_cast<uint64_t>(shifted));
    return true;
}

bool FileTimeToSystemTime(const FileTime* fileTime, SystemTime* systemTime) {
    if (fileTime == nullptr || systemTime == nullptr) return Fail();
    const uint64_t value = detail::FileTimeValue(*fileTime);
    if (value >= kFirstInvalid) return Fail();
    int64_t days = static_cast<int64_t>(value / kUnitsPerDay);
    const uint64_t inDay = value % kUnitsPerDay;
    SystemTime out;
    // Sunday is 0, so day 0 gives 1. This has to be read before the reductions below shrink days.
    out.dayOfWeek = static_cast<uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    int64_t year = 1601;
    // Whole 400-year cycles first, then single years.
    year += days / 146'097 * 400;
    // 400 years hold 400 * 365 + 97 days. Taking them off first limits the year loop to fewer than
    // 400 rounds.
    days %= 146'097;
    while (days >= (IsLeap(year) ? 366 : 365)) days -= IsLeap(year++) ? 366 : 365;
    // days is now the zero-based day of the year. In a leap year 59 loses 31 for January, and the
    // remaining 28 is below 29, so the date is 29 February.
    int month = 1;
    while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
    out.year = static_cast<uint16_t>(year);
    out.month = static_cast<uint16_t>(month);
    out.day = static_cast<uint16_t>(days + 1);
    const uint64_t seconds = inDay / kUnitsPerSecond;
    out.hour = static_cast<uint16_t>(seconds / 3600);
    out.minute = static_cast<uint16_t>(seconds / 60 % 60);
    out.second = static_cast<uint16_t>(seconds % 60);
    // Anything finer than a millisecond is cut off, not rounded.
    out.milliseconds = static_cast<uint16_t>(inDay % kUnitsPerSecond / 10'000);
    *systemTime = out;
    return true;
}

bool SystemTimeToFileTime(const SystemTime* systemTime, FileTime* fileTime) {
    if (systemTime == nullptr || fileTime == nullptr) return Fail();
    const SystemTime& t = *systemTime;
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        t.milliseconds > 999) {
        return Fail();
    }
    const uint64_t days = static_cast<uint64_t>(DaysFrom1601(t.year, t.month, t.day));
    const uint64_t seconds = static_cast<uint64_t>(t.hour) * 3600 + t.minute * 60u + t.second;
    *fileTime =
        detail::MakeFileTime(days * kUnitsPerDay + seconds * kUnitsPerSecond + t.milliseconds * 10'000u);
    return true;
}

} // namespace win32
