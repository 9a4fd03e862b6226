// QuickTime stand-in: the media layer's ports of windows (a QuickDraw port associated with a window
// handle), the current port, the update and erase calls of QuickDraw, and the translation of a window
// message into a QuickTime event. A window's port is a 24-bit buffer that follows the window's client
// size: movies drawing into it draw there, as no screen exists.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/win32-ui/Windows.h"

#include <cstdint>

namespace qt {

// A point in global (screen) coordinates, vertical first.
struct Point {
    int16_t v = 0;
    int16_t h = 0;
};

// Event kinds.
inline constexpr uint16_t nullEvent = 0;
inline constexpr uint16_t mouseDown = 1;
inline constexpr uint16_t mouseUp = 2;
inline constexpr uint16_t keyDown = 3;
inline constexpr uint16_t keyUp = 4;
inline constexpr uint16_t updateEvt = 6;

// An event: its kind, its message (update events: the port of the window to update; key events: the
// key code), when it happened (the message time) and where the pointer was.
struct EventRecord {
    uint16_t what = nullEvent;
    uintptr_t message = 0;
    uint32_t when = 0;
    Point where;
    uint16_t modifiers = 0;
};

// The port of the window, made on the first call and answered again by later ones (storage and flags
// are unused); null for a handle that is no window. Its pixels are '24BG', rows top first, black at
// first, sized to the window's client area whenever something draws into it.
GWorldPtr CreatePortAssociation(win32::Hwnd window, Ptr storage, int32_t flags);
// Frees the port (null and ports of no window are ignored); it stops being the current port.
void DestroyPortAssociation(GWorldPtr port);
// The window's port; null when it has none.
GWorldPtr GetNativeWindowPort(win32::Hwnd window);

// The calling thread's current port (null at first); the device is unused.
void SetGWorld(GWorldPtr port, void* device);
void GetGWorld(GWorldPtr* port, void** device);
// The port's rectangle: (0, 0, height, width) of its window's client area; all 0 for null.
void GetPortBounds(GWorldPtr port, Rect* bounds);
// An update of the port's window begins (the window counts as painted) and ends.
void BeginUpdate(GWorldPtr port);
void EndUpdate(GWorldPtr port);
// Fills the rectangle of the current port (clipped to it) with the background, white; nothing
// without a current port.
void EraseRect(const Rect* rect);

// The event of a window message: left and right button down (up) become mouseDown (mouseUp), key down
// (up) keyDown (keyUp) with wParam as the key, WM_PAINT an update event of the window's port; any
// other message a null event. `when` and `where` come from the message's time and pointer position.
// Non-zero when the event is not a null event; 0 (and nothing written) for null arguments.
int32_t WinEventToMacEvent(const win32::Msg* message, EventRecord* event);

} // namespace qt
