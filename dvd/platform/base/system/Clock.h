// Clocks, sleeping, yielding and the operating-system family query of the engine; callable from any thread.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock. 64-bit: it does not wrap.
uint64_t GetMilliseconds();
// Replaces the clock GetMilliseconds reads (process-wide; null restores the real one), so that tests
// drive time budgets. Install it before the threads that read the clock start.
using MillisecondsFunction = uint64_t (*)();
void SetMillisecondsFunction(MillisecondsFunction clock);

// Microseconds of the high-resolution monotonic counter. When no such counter exists, the
// process clock in milliseconds scaled to microseconds (millisecond resolution, still increasing).
uint64_t GetMicroseconds();

// Blocks the calling thread for the given number of milliseconds, or calls the function that
// SetSleepFunction chose instead.
void SleepMs(uint32_t milliseconds);

// Replaces what SleepMs does (process-wide; null restores the real sleep), so that tests of waits
// of seconds run at once or count them. The function may be called from any thread that sleeps.
using SleepMsFunction = void (*)(uint32_t milliseconds);
void SetSleepFunction(SleepMsFunction sleep);

// Gives the rest of the time slice to another ready thread; nonzero when the processor was given up.
int Yield();

// True when the version query succeeds and reports the NT platform family.
bool IsWindowsNT();
