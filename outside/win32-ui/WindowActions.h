// Window actions of a headless desktop: the mouse capture, leave tracking, animated showing and
// hiding, and bringing a window to the foreground. The last three are recorded for tests.
#pragma once

#include "outside/win32-ui/Windows.h"

#include <cstdint>
#include <vector>

namespace win32 {

// The calling thread's capture: SetCapture answers the window that had it; ReleaseCapture ends it.
Hwnd SetCapture(Hwnd window);
bool ReleaseCapture();
Hwnd GetCapture();

// TrackMouseEvent: with kTmeLeave, WM_MOUSELEAVE is to come when the pointer leaves the window (here a
// test sends it). True for a window, unless failures are switched on.
inline constexpr uint32_t kTmeLeave = 0x00000002;
inline constexpr uint32_t kWmMouseLeave = 0x02A3;
struct TrackMouseEventInfo {
    uint32_t size = sizeof(TrackMouseEventInfo);
    uint32_t flags = 0;
    Hwnd window = 0;
    uint32_t hoverTime = 0;
};
bool TrackMouseEvent(TrackMouseEventInfo* info);
void SetTrackMouseEventFailureForTesting(bool fail);

// AnimateWindow shows the window (hides it with kAwHide) at once; the animation is only recorded.
inline constexpr uint32_t kAwHide = 0x00010000;
inline constexpr uint32_t kAwCenter = 0x00000010;
// Slide directions (recorded with the rest of the flags).
inline constexpr uint32_t kAwHorPositive = 0x00000001;
inline constexpr uint32_t kAwHorNegative = 0x00000002;
inline constexpr uint32_t kAwVerPositive = 0x00000004;
inline constexpr uint32_t kAwVerNegative = 0x00000008;
inline constexpr uint32_t kAwSlide = 0x00040000;
bool AnimateWindow(Hwnd window, uint32_t milliseconds, uint32_t flags);

// Recorded only: the stand-in has no foreground window (GetForegroundWindow answers 0).
bool SetForegroundWindow(Hwnd window);

struct WindowActionCall {
    enum Kind { kTrack, kAnimate, kForeground } kind;
    Hwnd window = 0;
    uint32_t flags = 0;
    uint32_t milliseconds = 0;
};
std::vector<WindowActionCall> WindowActionCalls();
void ResetWindowActionsForTesting();

} // namespace win32
