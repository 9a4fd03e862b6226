// Cursor stand-in: remembers the current cursor handle and draws nothing.
#include "outside/win32/Cursor.h"

#include <atomic>

namespace win32 {

namespace {
const char g_waitCursor = 0;
std::atomic<HCursor> g_current{nullptr};
std::atomic<uint32_t> g_setCalls{0};
} // namespace

HCursor LoadWaitCursor() noexcept {
    return &g_waitCursor;
}

HCursor SetCursor(HCursor cursor) noexcept {
    ++g_setCalls;
    return g_current.exchange(cursor);
}

HCursor GetCursor() noexcept {
    return g_current.load();
}

uint32_t SetCursorCallsForTesting() noexcept {
    return g_setCalls.load();
}

} // namespace win32
