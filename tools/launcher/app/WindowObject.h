// The launcher's window objects: every window of the launcher (main window, page, triggers) belongs
// to the class "QuiravelWndClass", whose procedure hands each message to the object of the window.
#pragma once

#include "outside/win32-ui/Windows.h"

namespace launcher {

inline constexpr const char* kWindowClassName = "QuiravelWndClass";

class WindowObject {
public:
    WindowObject() = default;
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;
    virtual ~WindowObject() = default;
    // The base passes the message to the previous window procedure.
    virtual win32::LResult HandleMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                         win32::LParam lParam);

    bool ownedByWindow = false; // destroyed together with its window
    win32::Hwnd window = 0;
    win32::WndProc previousProcedure = &win32::DefWindowProcA;
};

// Routes messages: WM_NCCREATE keeps the creation parameter (the object) as the window's user data;
// WM_NCDESTROY reaches the object, which is then destroyed when its window owns it; every other
// message goes to the object, or to the default procedure when there is none.
win32::LResult QuiravelWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam);

} // namespace launcher
