// Cursor stand-in: remembers the current cursor handle and draws nothing.
#include "outside/win32/Cursor.h"

#include <atomic>

namespace win32 {

namespace {
const char g_waitCursor = 0;
std::atomic<HCursor> g_current{nullptr};
} // namespace

HCursor LoadWaitCursor() noexcept {
    return &g_waitCursor;
}

HCursor SetCursor(HCursor cursor) noexcept {
    return g_current.exchange(cursor);
}

} // namespace win32
