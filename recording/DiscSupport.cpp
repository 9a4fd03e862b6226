// Helpers shared by the module's layout and image classes: date conversions.
#include "recording/DiscSupport.h"

#include "outside/win32/SystemTime.h"
#include "outside/win32/files/FileTimes.h"
#include "outside/win32/files/Files.h"

namespace recording::disc {

com::SYSTEMTIME AutomationTimeOf(const win32::SystemTime& calendar) {
    com::SYSTEMTIME time;
    time.wYear = calendar.year;
    time.wMonth = calendar.month;
    time.wDayOfWeek = calendar.dayOfWeek;
    time.wDay = calendar.day;
    time.wHour = calendar.hour;
    time.wMinute = calendar.minute;
    time.wSecond = calendar.second;
    time.wMilliseconds = calendar.milliseconds;
    return time;
}

win32::SystemTime CalendarTimeOf(const com::SYSTEMTIME& time) {
    win32::SystemTime calendar;
    calendar.year = time.wYear;
    calendar.month = time.wMonth;
    calendar.dayOfWeek = time.wDayOfWeek;
    calendar.day = time.wDay;
    calendar.hour = time.wHour;
    calendar.minute = time.wMinute;
    calendar.second = time.wSecond;
    calendar.milliseconds = time.wMilliseconds;
    return calendar;
}

com::DATE DateOfFileTime(uint64_t fileTime) {
    win32::FileTime split;
    split.lowDateTime = uint32_t(fileTime);
    split.highDateTime = uint32_t(fileTime >> 32);
    win32::SystemTime calendar;
    if (!win32::FileTimeToSystemTime(&split, &calendar)) return 0.0;
    const com::SYSTEMTIME time = AutomationTimeOf(calendar);
    com::DATE date = 0.0;
    return com::SystemTimeToVariantTime(&time, &date) != 0 ? date : 0.0;
}

bool FileTimeOfDate(com::DATE date, uint64_t& fileTime) {
    com::SYSTEMTIME time;
    if (com::VariantTimeToSystemTime(date, &time) == 0) return false;
    const win32::SystemTime calendar = CalendarTimeOf(time);
    win32::FileTime split;
    if (!win32::SystemTimeToFileTime(&calendar, &split)) return false;
    fileTime = uint64_t(split.highDateTime) << 32 | split.lowDateTime;
    return true;
}

} // namespace recording::disc
