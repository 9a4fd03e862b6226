// The multimedia timer: a periodic timer that pulses an event from a timer thread of its own.
#pragma once

#include "outside/win32/files/Kernel.h"

#include <cstdint>
#include <vector>

namespace win32 {

struct TimeCaps {
    uint32_t periodMin;
    uint32_t periodMax;
};
inline constexpr uint32_t kTimerErrorNone = 0;
inline constexpr uint32_t kTimerErrorNoCanDo = 97;
inline constexpr uint32_t kTimeOneShot = 0x0000;
inline constexpr uint32_t kTimePeriodic = 0x0001;
inline constexpr uint32_t kTimeCallbackEventSet = 0x0010;
inline constexpr uint32_t kTimeCallbackEventPulse = 0x0020;
inline constexpr uint32_t kTimeKillSynchronous = 0x0100;

// The timer device's periods: 1 ms to 1,000,000 ms. kTimerErrorNoCanDo for a null or short record.
uint32_t timeGetDevCaps(TimeCaps* caps, uint32_t size);
// Starts a timer of `delay` ms that, with an event flag, sets or pulses the event `target` names
// each period (once without kTimePeriodic). Only the event forms are served: a function callback
// answers 0. Its identifier (never 0), or 0 when the delay is out of range. A pulse here lets a
// waiting thread through and, when none waits, stays until one does: a tick the waiter missed while
// busy comes once, not once per missed period.
uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, Handle target, uintptr_t user, uint32_t flags);
// Stops the timer; with kTimeKillSynchronous it has stopped ticking when this returns (always so
// here). kTimerErrorNoCanDo for an unknown identifier.
uint32_t timeKillEvent(uint32_t id);

// While set (process-wide; off by default), timers started from then on do not tick by themselves:
// TickMultimediaTimersForTesting ticks every live one once, on the calling thread.
void SetMultimediaTimersManualForTesting(bool manual);
void TickMultimediaTimersForTesting();
struct LiveTimer {
    uint32_t id, delay, resolution, flags;
};
std::vector<LiveTimer> LiveMultimediaTimersForTesting();

} // namespace win32
