// The capture per thread, and the recorded window actions.
#include "outside/win32-ui/WindowActions.h"

#include <atomic>
#include <mutex>

namespace win32 {
namespace {

// Kept per thread and not cleared when the window is destroyed, so readers go through GetCapture,
// which tests the handle again.
thread_local Hwnd tCapture = 0;
std::atomic<bool> gTrackFails{false};
std::mutex gCallsMutex;
std::vector<WindowActionCall> gCalls;

void Record(const WindowActionCall& call) {
    std::lock_guard lock(gCallsMutex);
    gCalls.push_back(call);
}

} // namespace

// A handle that is no window ends the capture instead of taking it. The answer is the stored
// handle as it stands, without GetCapture's check.
Hwnd SetCapture(Hwnd window) {
    const Hwnd before = tCapture;
    tCapture = IsWindow(window) ? window : 0;
    return before;
}

bool ReleaseCapture() {
    tCapture = 0;
    return true;
}

Hwnd GetCapture() {
    return tCapture != 0 && IsWindow(tCapture) ? tCapture : 0;
}

bool TrackMouseEvent(TrackMouseEventInfo* info) {
    if (info == nullptr || !IsWindow(info->window) || gTrackFails.load()) return false;
    Record({WindowActionCall::kTrack, info->window, info->flags, 0});
    return true;
}

void SetTrackMouseEventFailureForTesting(bool fail) {
    gTrackFails.store(fail);
}

bool AnimateWindow(Hwnd window, uint32_t milliseconds, uint32_t flags) {
    if (!IsWindow(window)) return false;
    Record({WindowActionCall::kAnimate, window, flags, milliseconds});
    ShowWindow(window, (flags & kAwHide) != 0 ? kSwHide : kSwShow);
    return true;
}

// The call is recorded even for 0; the answer tests only that the handle is not 0.
bool SetForegroundWindow(Hwnd window) {
    Record({WindowActionCall::kForeground, window, 0, 0});
    return window != 0;
}

bool RedrawWindow(Hwnd window, const Rect* rect, gdi::HRGN, uint32_t flags) {
    if (!IsWindow(window)) return false;
    // Invalidating comes first, so that the WM_PAINT which UpdateWindow may send covers the
    // rectangle just marked; if marking fails, nothing is painted.
    if ((flags & kRdwInvalidate) != 0 && !InvalidateRect(window, rect, (flags & kRdwErase) != 0))
        return false;
    if ((flags & kRdwUpdateNow) != 0) UpdateWindow(window);
    return true;
}

std::vector<WindowActionCall> WindowActionCalls() {
    std::lock_guard lock(gCallsMutex);
    return gCalls;
}

void ResetWindowActionsForTesting() {
    std::lock_guard lock(gCallsMutex);
    gCalls.clear();
    gTrackFails.store(false);
    tCapture = 0;
}

} // namespace win32
