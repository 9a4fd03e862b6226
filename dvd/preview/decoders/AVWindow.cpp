// The decoders' preview window over the window stand-in.
#include "dvd/preview/decoders/AVWindow.h"

#include "dvd/tree/diagnostics/KV_X.h"

uint16_t AVWindow::classAtom_ = 0;
std::map<win32::Hwnd, AVWindow*> AVWindow::windows_;

AVWindow::AVWindow(win32::HInstance instance, win32::Hwnd parent, int32_t top, int32_t left, int32_t width,
                   int32_t height, bool visible)
    : parent_(parent) {
    if (classAtom_ == 0) {
        win32::WndClassA windowClass;
        windowClass.style = win32::kCsDblClks | win32::kCsHRedraw | win32::kCsVRedraw;
        windowClass.windowProc = &AVWindow::WindowProc;
        windowClass.instance = instance;
        windowClass.icon = win32::LoadIconA(instance, "AppIcon");
        windowClass.background = win32::GetStockObject(win32::kBlackBrush);
        windowClass.className = "AVWindow";
        classAtom_ = win32::RegisterClassA(&windowClass);
        if (classAtom_ == 0) throw KV_X(kDomainKV, 1);
    }
    uint32_t style = win32::kWsClipSiblings | win32::kWsClipChildren;
    if (parent != 0) style |= win32::kWsChild;
    if (visible) style |= win32::kWsVisible;
    win32::Rect rect{left, top, left + width, top + height};
    win32::AdjustWindowRectEx(&rect, style, false, win32::kWsExLeft);
    window_ =
        win32::CreateWindowExA(win32::kWsExLeft, "AVWindow", nullptr, style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent, 0, instance, this);
    if (window_ == 0) throw KV_X(kDomainKV, 1);
}

AVWindow::~AVWindow() {
    if (ownsWindow_ && window_ != 0) win32::DestroyWindow(window_);
}

bool AVWindow::IsVisible() const {
    return window_ != 0 && win32::IsWindowVisible(window_);
}

void AVWindow::Show(bool show) {
    if (window_ != 0) win32::ShowWindow(window_, show ? win32::kSwShow : win32::kSwHide);
}

void AVWindow::Move(int32_t top, int32_t left, int32_t width, int32_t height) {
    if (window_ != 0) win32::MoveWindow(window_, left, top, width, height, false);
}

win32::LResult AVWindow::WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                    win32::LParam lParam) {
    AVWindow*& object = windows_[window];
    switch (message) {
    case win32::kWmPaint:
        if (object != nullptr) {
            win32::PaintStruct paint;
            const gdi::HDC dc = win32::BeginPaint(window, &paint);
            if (object->paintCallback_ != nullptr) object->paintCallback_(object->paintUserData_, dc);
            win32::EndPaint(window, &paint);
            return 0;
        }
        break;
    case win32::kWmEraseBkgnd:
        return 1; // the paint covers the whole window
    case win32::kWmNcCreate:
        if (object == nullptr) {
            const auto* create = reinterpret_cast<const win32::CreateStructA*>(lParam);
            object = static_cast<AVWindow*>(create->createParams);
            // The object pointer is stored whole (64-bit) in the window's user data.
            win32::SetWindowLongPtrA(window, win32::kGwlUserData, reinterpret_cast<intptr_t>(object));
        }
        break;
    case win32::kWmNcDestroy:
        windows_.erase(window);
        break;
    case win32::kWmMouseMove:
    case win32::kWmLButtonDown:
    case win32::kWmLButtonUp:
        if (object != nullptr && object->parent_ != 0)
            win32::PostMessageA(object->parent_, message, wParam, lParam);
        break;
    default:
        break;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}
