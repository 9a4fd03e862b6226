// Operating-system utilities of the Toolbox: flushing events, dates in seconds since 1 January 1904 (local
// time), the random generator, the beep, the process exit and the trap-table calls. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <cstddef>

// A date: seven 16-bit fields; dayOfWeek 1 (Sunday) to 7 (Saturday).
struct DateTimeRec {
    int16_t year;
    int16_t month; // 1 to 12
    int16_t day;   // 1 to 31
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;
};
static_assert(sizeof(DateTimeRec) == 14, "seven packed 16-bit fields");

// Discards pending events of the kinds in the event mask (bit 1 << kind): the pending Toolbox event
// (gTheEvent) and the thread's queued Win32 messages of the matching ranges, until a message matching
// the stop mask comes. Paint messages are dispatched, not dropped; with the mask 0xFFFF, messages
// other than mouse and keyboard ones are dispatched too.
ELVAST_C void FlushEvents(uint16_t eventMask, uint16_t stopMask);

ELVAST_C void GetDateTime(uint32_t* seconds);
// Any 32-bit count gives a date (up to 6 February 2040, 06:28:15).
ELVAST_C void SecondsToDate(uint32_t seconds, DateTimeRec* date);
// The day of the week is ignored; fields out of range are counted as they stand (month 13 is the
// next January, day 0 the day before the 1st); years before 1904 or beyond 32 bits wrap modulo 2^32.
ELVAST_C void DateToSeconds(const DateTimeRec* date, uint32_t* seconds);
ELVAST_C void GetTime(DateTimeRec* date);
// -32767..32767: a draw of the runtime's generator, negated when a second draw is above 0x3FFF.
ELVAST_C int16_t Random();
// The default beep (the duration is not used).
ELVAST_C void SysBeep(int16_t duration);
// Ends the process with exit status 0.
ELVAST_C void ExitToShell() __attribute__((noreturn));
// The system environment record of SysEnvirons.
struct SysEnvRec {
    int16_t environsVersion;
    int16_t machineType;
    int16_t systemVersion;
    int16_t processor;
    uint8_t hasFPU;
    uint8_t hasColorQD;
    int16_t keyBoardType;
    int16_t atDrvrVersNum; // left as the caller had it
    int16_t sysVRefNum;    // the system directory's id: 0 until the File Manager gives one
};
static_assert(sizeof(SysEnvRec) == 16 && offsetof(SysEnvRec, keyBoardType) == 10, "packed 16-bit fields");

// Fills the record for versions 0 to 2: the version, machine 0, system 0x0750, processor 0, a
// floating-point unit and colour QuickDraw present, keyboard 0. -5501 for a negative version,
// -5502 above 2, the record then untouched.
ELVAST_C OSErr SysEnvirons(int16_t version, SysEnvRec* record);
// Ticks (sixtieths of a second) of the system clock: milliseconds x 6 / 100, counted in 64 bits and
// kept to 32.
ELVAST_C uint32_t TickCount();
// Waits, polling TickCount without yielding, until it reaches now + ticks; *finalTicks (may be null)
// gets that final count. 0 or a negative count returns at once.
ELVAST_C void Delay(int32_t ticks, uint32_t* finalTicks);
ELVAST_C void* NGetTrapAddress(uint16_t trap, int8_t kind); // always null
ELVAST_C void NSetTrapAddress(void* address, uint16_t trap, int8_t kind);
