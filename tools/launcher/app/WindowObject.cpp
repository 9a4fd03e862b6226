// The launcher's window class procedure.
#include "tools/launcher/app/WindowObject.h"

namespace launcher {

win32::LResult WindowObject::HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                           win32::LParam lParam) {
    return win32::CallWindowProcA(previousProcedure, hwnd, message, wParam, lParam);
}

win32::LResult QuiravelWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    if (message == win32::kWmNcCreate) {
        const auto* create = reinterpret_cast<const win32::CreateStructA*>(lParam);
        auto* object = create != nullptr ? static_cast<WindowObject*>(create->createParams) : nullptr;
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, reinterpret_cast<intptr_t>(object));
        if (object == nullptr) return win32::DefWindowProcA(window, message, wParam, lParam);
        object->window = window;
        return object->HandleMessage(window, message, wParam, lParam);
    }
    auto* object = reinterpret_cast<WindowObject*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
    if (message == win32::kWmNcDestroy) {
        if (object != nullptr) {
            object->HandleMessage(window, message, wParam, lParam);
            object->window = 0;
            if (object->ownedByWindow) delete object;
        }
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
    if (object == nullptr) return win32::DefWindowProcA(window, message, wParam, lParam);
    return object->HandleMessage(window, message, wParam, lParam);
}

} // namespace launcher
