// The status bar control of the user-interface stand-in ("msctls_statusbar32"): a text and an icon
// per part (parts 0 to 255).
#pragma once

#include <cstdint>

#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr char kStatusBarClass[] = "msctls_statusbar32";
// Position and size of a status bar are the control's own: it lies along the parent's bottom.
inline constexpr int32_t kCwUseDefault = static_cast<int32_t>(0x80000000);

inline constexpr uint32_t kSbSetTextA = 0x0401;       // wParam: part (low byte) | drawing type; lParam: text
inline constexpr uint32_t kSbGetTextA = 0x0402;       // wParam: part, lParam: buffer; answers the length
inline constexpr uint32_t kSbGetTextLengthA = 0x0403; // wParam: part; answers the length (low word)
inline constexpr uint32_t kSbSetIcon = 0x040F;        // wParam: part, lParam: the icon (0: none)
inline constexpr uint32_t kSbGetIcon = 0x0414;        // wParam: part; answers the icon

// The procedure of the class (registered from the start). The control does not own its icons.
LResult StatusBarProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

} // namespace win32
