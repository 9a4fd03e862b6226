// Operating-system utilities of the Toolbox over the kernel stand-in's clock and the C runtime.
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/SystemTime.h"

#include <cstdlib>

namespace {

constexpr int16_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int64_t year) {
    if (year % 400 == 0) return true;
    if (year % 100 == 0) return false;
    return year % 4 == 0;
}

int64_t DaysOfYear(int64_t year) {
    return IsLeapYear(year) ? 366 : 365;
}

int64_t DaysOfMonth(int64_t year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// Days from 1 January 1904 to the first day of the given month (1..12) of the given year.
int64_t DaysBefore(int64_t year, int month) {
    int64_t days = 0;
    for (int64_t y = 1904; y < year; ++y) days += DaysOfYear(y);
    for (int64_t y = year; y < 1904; ++y) days -= DaysOfYear(y);
    for (int m = 1; m < month; ++m) days += DaysOfMonth(year, m);
    return days;
}

uint32_t SecondsOf(int64_t days, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t seconds = (((days + day - 1) * 24 + hour) * 60 + minute) * 60 + second;
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds)); // modulo 2^32
}

} // namespace

ELVAST_C void GetDateTime(uint32_t* seconds) {
    if (seconds == nullptr) return;
    win32::SystemTime now;
    win32::GetLocalTime(&now);
    *seconds = SecondsOf(DaysBefore(now.year, now.month), now.day, now.hour, now.minute, now.second);
}

ELVAST_C void SecondsToDate(uint32_t seconds, DateTimeRec* date) {
    if (date == nullptr) return;
    int64_t days = seconds / 86400;
    date->hour = static_cast<int16_t>(seconds / 3600 % 24);
    date->minute = static_cast<int16_t>(seconds / 60 % 60);
    date->second = static_cast<int16_t>(seconds % 60);
    date->dayOfWeek = static_cast<int16_t>(days % 7 + 1);
    int64_t year = 1904;
    while (days >= DaysOfYear(year)) days -= DaysOfYear(year++);
    int month = 1;
    while (days >= DaysOfMonth(year, month)) days -= DaysOfMonth(year, month++);
    date->year = static_cast<int16_t>(year);
    date->month = static_cast<int16_t>(month);
    date->day = static_cast<int16_t>(days + 1);
}

ELVAST_C void DateToSeconds(const DateTimeRec* date, uint32_t* seconds) {
    if (date == nullptr || seconds == nullptr) return;
    // Months beyond 1..12 move into the neighbouring years, so that any record gives a count.
    int64_t year = date->year;
    int64_t month = date->month - 1;
    year += month >= 0 ? month / 12 : -((11 - month) / 12);
    month -= (month >= 0 ? month / 12 : -((11 - month) / 12)) * 12;
    *seconds = SecondsOf(DaysBefore(year, static_cast<int>(month) + 1), date->day, date->hour, date->minute,
                         date->second);
}

ELVAST_C void GetTime(DateTimeRec* date) {
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    SecondsToDate(seconds, date);
}

ELVAST_C int16_t Random() {
    const int first = std::rand() & 0x7FFF;
    const int second = std::rand() & 0x7FFF;
    return static_cast<int16_t>(second <= 0x3FFF ? first : -first);
}

ELVAST_C void SysBeep(int16_t) {
    win32::MessageBeep(0xFFFFFFFFu);
}

ELVAST_C void ExitToShell() {
    std::exit(0);
}

ELVAST_C void* NGetTrapAddress(uint16_t, int8_t) {
    return nullptr;
}

ELVAST_C void NSetTrapAddress(void*, uint16_t, int8_t) {}
