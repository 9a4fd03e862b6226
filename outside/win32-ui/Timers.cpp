// The timers of all threads under one lock, each with the time of its next delivery.
#include "outside/win32-ui/Timers.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "outside/win32/Clock.h"

namespace win32 {

namespace {

using Steady = std::chrono::steady_clock;

// The thread is the one that called SetTimer, and only a TakeDueTimer call for that thread
// delivers the timer.
struct Timer {
    Hwnd window = 0;
    uintptr_t id = 0;
    uint32_t periodMs = 0;
    std::thread::id thread;
    Steady::time_point due;
};

struct TimerTable {
    std::mutex lock;
    std::vector<Timer> timers;
};

TimerTable& Timers() {
    static TimerTable table;
    return table;
}

} // namespace

uintptr_t SetTimer(Hwnd window, uintptr_t id, uint32_t periodMs, void*) {
    if (window == 0) return 0;
    // Periods below 10 ms are raised to 10, so 0 does not make a timer that is due at every look.
    const uint32_t period = std::max<uint32_t>(periodMs, 10);
    TimerTable& t = Timers();
    std::lock_guard<std::mutex> hold(t.lock);
    // Removing the old entry first keeps one timer per window and id; setting it again restarts
    // the wait.
    std::erase_if(t.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    t.timers.push_back(Timer{window, id, period, std::this_thread::get_id(),
                             Steady::now() + std::chrono::milliseconds(period)});
    return id;
}

bool KillTimer(Hwnd window, uintptr_t id) {
    TimerTable& t = Timers();
    std::lock_guard<std::mutex> hold(t.lock);
    return std::erase_if(t.timers,
                         [&](const Timer& timer) { return timer.window == window && timer.id == id; }) != 0;
}

// Hands out at most one message per call. The lock is held while `alive` runs and is not
// recursive, so `alive` must not call the functions here.
bool TakeDueTimer(std::thread::id thread, Hwnd window, const std::function<bool(Hwnd)>& alive, Msg* message) {
    TimerTable& t = Timers();
    std::lock_guard<std::mutex> hold(t.lock);
    std::erase_if(t.timers,
                  [&](const Timer& timer) { return timer.thread == thread && !alive(timer.window); });
    const Steady::time_point now = Steady::now();
    for (Timer& timer : t.timers) {
        // Window 0 accepts every window of the thread. The first due timer in list order wins, not
        // the one longest overdue.
        if (timer.thread != thread || (window != 0 && timer.window != window) || timer.due > now) continue;
        // Counted from now, so missed periods merge into one message: with a period of 100, due at
        // 1000 and taken at 1350, the next is due at 1450.
        timer.due = now + std::chrono::milliseconds(timer.periodMs);
        *message = Msg{timer.window, kWmTimer, WParam(timer.id), 0, timeGetTime(), Point{}};
        return true;
    }
    return false;
}

// Periods are reported as stored, after the 10 ms minimum.
std::vector<TimerRecord> ActiveTimers() {
    TimerTable& t = Timers();
    std::lock_guard<std::mutex> hold(t.lock);
    std::vector<TimerRecord> records;
    for (const Timer& timer : t.timers) records.push_back({timer.window, timer.id, timer.periodMs});
    return records;
}

} // namespace win32
