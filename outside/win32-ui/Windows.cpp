// Window handles of the user-interface stand-in.
#include "outside/win32-ui/Windows.h"

namespace win32 {

Hwnd GetForegroundWindow() noexcept {
    return 0;
}

Hwnd GetTopWindow(Hwnd) noexcept {
    return 0;
}

} // namespace win32
