// Window handles of the user-interface stand-in: there are no windows, so every query answers none.
#pragma once

#include <cstdint>

namespace win32 {

// A window handle, 32 bits as on the platform; 0 is no window.
using Hwnd = uint32_t;

// The window the user works in; always 0 here (headless).
Hwnd GetForegroundWindow() noexcept;
// The first child of `parent` in the window order, or for 0 the window at the top of the
// system's order; always 0 here (headless).
Hwnd GetTopWindow(Hwnd parent) noexcept;

} // namespace win32
