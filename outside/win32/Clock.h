// Clock stand-ins: the millisecond tick count, the performance counter, the C runtime's process clock.
#pragma once

#include <cstdint>

namespace win32 {

// Milliseconds of the monotonic clock; 64-bit, does not wrap.
uint64_t GetTickCount64() noexcept;
// The multimedia timer: the same milliseconds kept to 32 bits, so it wraps after about 49.7 days
// (callers compare differences).
uint32_t timeGetTime() noexcept;

// The high-resolution monotonic counter, in counts of QueryPerformanceFrequency. False when the
// counter is missing (see SetPerformanceCounterPresentForTesting); *count is then 0.
bool QueryPerformanceCounter(int64_t* count) noexcept;
// Counts per second of QueryPerformanceCounter. False, with *frequency 0, when the counter is missing.
bool QueryPerformanceFrequency(int64_t* frequency) noexcept;

// The C runtime's processor clock: milliseconds of wall time since the process started (clock
// ticks are milliseconds here), 64-bit.
int64_t ProcessClockMilliseconds() noexcept;

// Makes the performance counter present or missing, process-wide, for tests of the fallback.
// Present by default.
void SetPerformanceCounterPresentForTesting(bool present) noexcept;
// Moves every clock above forward by the given milliseconds, process-wide, for tests of long
// up-times. 0 by default; setting a smaller offset moves the clocks back.
void SetClockOffsetForTesting(int64_t milliseconds) noexcept;
// Stops every clock above where it stands (only SetClockOffsetForTesting then moves them), or lets
// them run on from the real clock again (they jump by the time spent frozen). Process-wide, for tests
// that need exact milliseconds; running by default.
void SetClockFrozenForTesting(bool frozen) noexcept;
// While set, a wait with a time-out (an event's, a thread's, one over several objects) that finds
// nothing signalled does not sleep: it moves every clock above forward by its time-out and answers
// kWaitTimeout at once, as though the time had passed. Process-wide, for tests of code that polls;
// off by default.
void SetTimedWaitsElapseForTesting(bool elapse) noexcept;
// For the waits themselves: true when a time-out is to elapse at once (the clocks have then moved on
// by it); false for a real wait, and always for kInfinite.
bool ElapseTimedWait(uint32_t timeoutMs) noexcept;

} // namespace win32
