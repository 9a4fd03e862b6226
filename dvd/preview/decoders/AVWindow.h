// The small window in which a decoder shows its picture: a child of the caller's window (or a
// top-level window) of the engine's window class "AVWindow", painted by its owner's callback, never
// erased, passing mouse moves and the left button on to its parent.
#pragma once

#include <cstdint>
#include <map>

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

class AVWindow {
public:
    // Called on the window's thread with the paint's device context.
    using PaintCallback = void (*)(void* userData, gdi::HDC dc);

    // Registers the class on first use (once per process), then creates the window with its client
    // area at (left, top) of the parent's client area, width x height: a child when a parent is
    // given, shown when `visible`. A failed registration or creation throws KV_X 'KVer' 1. The owner
    // sets the paint callback afterwards.
    AVWindow(win32::HInstance instance, win32::Hwnd parent, int32_t top, int32_t left, int32_t width,
             int32_t height, bool visible);
    // Destroys the window when this object made it.
    virtual ~AVWindow();
    AVWindow(const AVWindow&) = delete;
    AVWindow& operator=(const AVWindow&) = delete;

    // A window exists and it and its parents are shown.
    virtual bool IsVisible() const;
    // Shows or hides the window; nothing without one.
    virtual void Show(bool show);
    // Moves and sizes the window without a repaint; nothing without one.
    virtual void Move(int32_t top, int32_t left, int32_t width, int32_t height);

    void SetPaintCallback(PaintCallback callback, void* userData) noexcept {
        paintCallback_ = callback;
        paintUserData_ = userData;
    }
    win32::Hwnd Window() const noexcept { return window_; }
    win32::Hwnd Parent() const noexcept { return parent_; }

    // The class procedure of every "AVWindow" window.
    static win32::LResult WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam);
    // The atom of the registered class; 0 before the first window.
    static uint16_t ClassAtom() noexcept { return classAtom_; }

protected:
    win32::Hwnd window_ = 0;
    bool ownsWindow_ = true;
    win32::Hwnd parent_ = 0;
    PaintCallback paintCallback_ = nullptr;
    void* paintUserData_ = nullptr;

private:
    // Process-wide, used on the engine's calling thread only (unguarded).
    static uint16_t classAtom_;
    static std::map<win32::Hwnd, AVWindow*> windows_;
};
