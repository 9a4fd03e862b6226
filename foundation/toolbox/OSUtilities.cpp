// Operating-system utilities of the Toolbox over the kernel stand-in's clock and the C runtime.
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/Frame.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Clock.h"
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

// A range of Win32 messages FlushEvents empties.
struct MessageRange {
    uint32_t first;
    uint32_t last; // both 0: every message
};

bool IsMouseMessage(uint32_t m) {
    return m >= 0x200 && m <= 0x209;
}

bool IsKeyboardMessage(uint32_t m) {
    return m >= 0x100 && m <= 0x108;
}

// Whether the message stops the flushing of its range: the mouse, keyboard and paint tests in that
// order, the last one whose bits the stop mask holds deciding.
bool MatchesStopMask(uint32_t m, uint16_t stop) {
    bool matches = false;
    if ((stop & 0x6) == 0x6)
        matches = IsMouseMessage(m);
    else if (stop & 0x2)
        matches = m == 0x201 || m == 0x204;
    else if (stop & 0x4)
        matches = m == 0x202 || m == 0x205;
    if ((stop & 0x38) == 0x38)
        matches = IsKeyboardMessage(m);
    else if (stop & 0x8)
        matches = m == 0x100 || m == 0x104 || m == 0x102 || m == 0x106;
    else if (stop & 0x10)
        matches = m == 0x101 || m == 0x105 || m == 0x102 || m == 0x106;
    if (stop & 0x40) matches = m == win32::kWmPaint || m == win32::kWmEraseBkgnd;
    return matches;
}

// Takes the next range out of the mask (clearing the bits it used); false when none is left.
bool NextRange(uint16_t& mask, bool& paintDone, MessageRange& range) {
    if (mask == 0xFFFF) {
        mask = 0;
        range = {0, 0};
    } else if ((mask & 0x6) == 0x6) {
        mask &= ~0x6;
        range = {0x200, 0x209};
    } else if (mask & 0x2) {
        mask &= ~0x2;
        range = {0x201, 0x201};
    } else if (mask & 0x4) {
        mask &= ~0x4;
        range = {0x202, 0x202};
    } else if ((mask & 0x18) == 0x18) {
        mask &= ~0x18;
        range = {0x100, 0x108};
    } else if (mask & 0x8) {
        mask &= ~0x8;
        range = {0x100, 0x100};
    } else if (mask & 0x10) {
        mask &= ~0x10;
        range = {0x101, 0x101};
    } else if ((mask & 0x40) && !paintDone) {
        paintDone = true;
        range = {win32::kWmPaint, win32::kWmPaint};
    } else if (mask & 0x40) {
        mask &= ~0x40;
        range = {win32::kWmNcPaint, win32::kWmNcPaint};
    } else {
        return false; // no bit with a range is left (other kinds have no Win32 messages)
    }
    return true;
}

void FlushRange(const MessageRange& range, uint16_t stopMask, bool everything) {
    win32::Msg message;
    while (win32::PeekMessageA(&message, 0, range.first, range.last, win32::kPmNoRemove)) {
        if (MatchesStopMask(message.message, stopMask)) return;
        const bool paint = message.message == win32::kWmPaint || message.message == win32::kWmNcPaint;
        win32::PeekMessageA(&message, 0, message.message, message.message, win32::kPmRemove);
        if (paint ||
            (everything && !IsMouseMessage(message.message) && !IsKeyboardMessage(message.message))) {
            win32::DispatchMessageA(&message);
            // A window that does not validate on WM_PAINT would be offered it again for ever.
            if (message.message == win32::kWmPaint && win32::GetUpdateRect(message.window, nullptr, false))
                return;
        }
    }
}

} // namespace

ELVAST_C void FlushEvents(uint16_t eventMask, uint16_t stopMask) {
    static const struct {
        uint16_t kind;
        uint16_t bit;
    } kEventBits[] = {{1, 0x2}, {2, 0x4}, {3, 0x8}, {4, 0x10}, {5, 0x20}, {7, 0x80}, {16, 0x800}};
    for (const auto& row : kEventBits)
        if (gTheEvent.what == row.kind && (eventMask & row.bit) != 0) gTheEvent.what = 0;
    const bool everything = eventMask == 0xFFFF;
    uint16_t mask = eventMask;
    bool paintDone = false;
    MessageRange range{};
    while (NextRange(mask, paintDone, range)) FlushRange(range, stopMask, everything);
}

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
    // 1 is Sunday: 1 January 1904 was a Friday, day 6 (days % 7 + 1 would call it a Sunday).
    date->dayOfWeek = static_cast<int16_t>((days + 5) % 7 + 1);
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

ELVAST_C OSErr SysEnvirons(int16_t version, SysEnvRec* record) {
    if (version < 0) return -5501;
    if (version > 2) return -5502;
    if (record == nullptr) return 0;
    record->environsVersion = version;
    record->machineType = 0;
    record->systemVersion = 0x0750;
    record->processor = 0;
    record->hasFPU = 1;
    record->hasColorQD = 1;
    record->keyBoardType = 0;
    record->sysVRefNum = 0;
    return 0;
}

ELVAST_C uint32_t TickCount() {
    return static_cast<uint32_t>(win32::GetTickCount64() * 6 / 100);
}

ELVAST_C void Delay(int32_t ticks, uint32_t* finalTicks) {
    const uint32_t target = TickCount() + static_cast<uint32_t>(ticks);
    if (finalTicks != nullptr) *finalTicks = target;
    // Differences, so that a count that wraps past 2^32 still ends the wait.
    while (ticks > 0 && static_cast<int32_t>(TickCount() - target) < 0) {
    }
}
