// Clocks of the Windows kernel stand-in over the POSIX monotonic clock.
#include "outside/win32/Clock.h"

#include <atomic>
#include <ctime>

namespace win32 {

namespace {

// Each clock reading starts from one nanosecond value: the POSIX monotonic clock, or its frozen
// copy, plus a shared offset. Callers get it scaled to milliseconds or as raw counts. The test
// setters and elapsed waits change only shared atomics, so a shift or freeze reaches all the
// clocks together.
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

std::atomic<bool> g_performanceCounterPresent{true};
std::atomic<int64_t> g_offsetNanoseconds{0};
// While frozen, the clocks read the monotonic clock as it stood when they froze.
std::atomic<bool> g_frozen{false};
std::atomic<int64_t> g_frozenNanoseconds{0};
std::atomic<bool> g_waitsElapse{false};

int64_t SystemMonotonicNanoseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t MonotonicNanoseconds() noexcept {
    // Acquire pairs with the release store in SetClockFrozenForTesting: a thread that sees the
    // flag set also sees the frozen instant stored before it.
    const int64_t now = g_frozen.load(std::memory_order_acquire)
                            ? g_frozenNanoseconds.load(std::memory_order_relaxed)
                            : SystemMonotonicNanoseconds();
    // The offset is added to a frozen reading too, so elapsed waits still move stopped clocks.
    return now + g_offsetNanoseconds.load(std::memory_order_relaxed);
}

// The monotonic clock when the process started (static initialisation time).
const int64_t g_processStartNanoseconds = SystemMonotonicNanoseconds();

} // namespace

uint64_t GetTickCount64() noexcept {
    return static_cast<uint64_t>(MonotonicNanoseconds() / 1'000'000);
}

uint32_t timeGetTime() noexcept {
    // The cast keeps the low 32 bits: 4294967297 ms reads as 1. Unsigned differences survive the
    // wrap, as 5 - 4294967290 gives 11.
    return static_cast<uint32_t>(GetTickCount64());
}

bool QueryPerformanceCounter(int64_t* count) noexcept {
    if (!g_performanceCounterPresent.load(std::memory_order_relaxed)) {
        *count = 0;
        return false;
    }
    *count = MonotonicNanoseconds();
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) noexcept {
    if (!g_performanceCounterPresent.load(std::memory_order_relaxed)) {
        *frequency = 0;
        return false;
    }
    *frequency = kNanosecondsPerSecond;
    return true;
}

int64_t ProcessClockMilliseconds() noexcept {
    return (MonotonicNanoseconds() - g_processStartNanoseconds) / 1'000'000;
}

void SetPerformanceCounterPresentForTesting(bool present) noexcept {
    g_performanceCounterPresent.store(present, std::memory_order_relaxed);
}

void SetClockOffsetForTesting(int64_t milliseconds) noexcept {
    // Replaces the whole offset, including what elapsed waits have added to it.
    g_offsetNanoseconds.store(milliseconds * 1'000'000, std::memory_order_relaxed);
}

void SetClockFrozenForTesting(bool frozen) noexcept {
    // Freezing twice keeps the first instant instead of taking a later one.
    if (frozen == g_frozen.load(std::memory_order_acquire)) return;
    if (frozen) g_frozenNanoseconds.store(SystemMonotonicNanoseconds(), std::memory_order_relaxed);
    g_frozen.store(frozen, std::memory_order_release);
}

void SetTimedWaitsElapseForTesting(bool elapse) noexcept {
    g_waitsElapse.store(elapse, std::memory_order_release);
}

bool ElapseTimedWait(uint32_t timeoutMs) noexcept {
    if (timeoutMs == 0xFFFFFFFFu || !g_waitsElapse.load(std::memory_order_acquire)) return false;
    // Widened before multiplying, since 5000 ms is already 5'000'000'000 ns, beyond 32 bits.
    g_offsetNanoseconds.fetch_add(int64_t(timeoutMs) * 1'000'000, std::memory_order_relaxed);
    return true;
}

} // namespace win32
