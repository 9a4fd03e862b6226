// Clocks, sleeping, yielding and the operating-system family query of the engine over the kernel stand-in.
#include "dvd/platform/base/system/Clock.h"

#include "outside/win32/Clock.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Version.h"

#include <atomic>

namespace {
MillisecondsFunction g_millisecondsClock = nullptr;
} // namespace

void SetMillisecondsFunction(MillisecondsFunction clock) {
    g_millisecondsClock = clock;
}

uint64_t GetMilliseconds() {
    if (g_millisecondsClock != nullptr) return g_millisecondsClock();
    return win32::GetTickCount64();
}

uint64_t GetMicroseconds() {
    int64_t frequency = 0;
    int64_t count = 0;
    if (win32::QueryPerformanceFrequency(&frequency) && frequency > 0 &&
        win32::QueryPerformanceCounter(&count) && count >= 0) {
        // Whole seconds and the remainder apart: count * 1,000,000 would overflow 64 bits after a
        // few hours of a nanosecond counter.
        const uint64_t counts = static_cast<uint64_t>(count);
        const uint64_t perSecond = static_cast<uint64_t>(frequency);
        return counts / perSecond * 1'000'000 + counts % perSecond * 1'000'000 / perSecond;
    }
    const int64_t milliseconds = win32::ProcessClockMilliseconds();
    return milliseconds > 0 ? static_cast<uint64_t>(milliseconds) * 1'000'000 / 1'000 : 0;
}

namespace {
std::atomic<SleepMsFunction> g_sleepFunction{nullptr};
} // namespace

void SleepMs(uint32_t milliseconds) {
    if (const SleepMsFunction sleep = g_sleepFunction.load(std::memory_order_acquire)) {
        sleep(milliseconds);
        return;
    }
    win32::Sleep(milliseconds);
}

void SetSleepFunction(SleepMsFunction sleep) {
    g_sleepFunction.store(sleep, std::memory_order_release);
}

int Yield() {
    return win32::SwitchToThread() ? 1 : 0;
}

bool IsWindowsNT() {
    win32::OsVersionInfo info;
    return win32::GetVersionEx(&info) && info.platformId == win32::kVerPlatformWin32NT;
}
