// Clocks, sleeping, yielding and the operating-system family query of the engine; callable from any thread.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock. 64-bit: it does not wrap.
uint64_t GetMilliseconds();

// Microseconds of the high-resolution monotonic counter. When no such counter exists, the
// process clock in milliseconds scaled to microseconds (millisecond resolution, still increasing).
uint64_t GetMicroseconds();

// Blocks the calling thread for the given number of milliseconds.
void SleepMs(uint32_t milliseconds);

// Gives the rest of the time slice to another ready thread; nonzero when the processor was given up.
int Yield();

// True when the version query succeeds and reports the NT platform family.
bool IsWindowsNT();
