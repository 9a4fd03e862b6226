// Window timers of the user-interface stand-in: WM_TIMER comes to the window's thread through its
// message loop once a period has passed since the timer was set or last delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr uint32_t kWmTimer = 0x0113; // wParam: the timer's identifier

// Starts (or restarts) timer id of the window with a period in ms (at least 10); answers id, 0 for
// window 0 (timers without a window are not carried). Timers belong to the calling thread.
uintptr_t SetTimer(Hwnd window, uintptr_t id, uint32_t periodMs, void* callback);
// False when the window has no such timer.
bool KillTimer(Hwnd window, uintptr_t id);

// For the message loop: the WM_TIMER of a due timer of the thread (of `window` when not 0) whose
// window `alive` accepts; the timer then waits a whole period again. Timers of windows it refuses
// are dropped. False when none is due. Never calls back into the window tables' lock holder.
bool TakeDueTimer(std::thread::id thread, Hwnd window, const std::function<bool(Hwnd)>& alive, Msg* message);

// The timers set now, for tests.
struct TimerRecord {
    Hwnd window = 0;
    uintptr_t id = 0;
    uint32_t periodMs = 0;
};
std::vector<TimerRecord> ActiveTimers();

} // namespace win32
