// System time stand-in over the POSIX real-time clock.
#include "outside/win32/SystemTime.h"

#include <ctime>
#include <mutex>

namespace win32 {

namespace {
std::mutex g_fixedTimeMutex;
bool g_fixed = false;     // guarded by g_fixedTimeMutex
SystemTime g_fixedTime{}; // guarded by g_fixedTimeMutex

// The clock's time broken down in UTC or local time, or the fixed time of the tests.
void ReadClock(SystemTime* time, bool local) noexcept {
    if (time == nullptr) return;
    {
        std::lock_guard lock(g_fixedTimeMutex);
        if (g_fixed) {
            *time = g_fixedTime;
            return;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local)
        localtime_r(&now.tv_sec, &parts);
    else
        gmtime_r(&now.tv_sec, &parts);
    time->year = static_cast<uint16_t>(parts.tm_year + 1900);
    time->month = static_cast<uint16_t>(parts.tm_mon + 1);
    time->dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    time->day = static_cast<uint16_t>(parts.tm_mday);
    time->hour = static_cast<uint16_t>(parts.tm_hour);
    time->minute = static_cast<uint16_t>(parts.tm_min);
    time->second = static_cast<uint16_t>(parts.tm_sec);
    time->milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

} // namespace

void GetSystemTime(SystemTime* time) noexcept {
    ReadClock(time, false);
}

void GetLocalTime(SystemTime* time) noexcept {
    ReadClock(time, true);
}

void SetSystemTimeForTesting(const SystemTime* time) noexcept {
    std::lock_guard lock(g_fixedTimeMutex);
    g_fixed = time != nullptr;
    if (time != nullptr) g_fixedTime = *time;
}

} // namespace win32
