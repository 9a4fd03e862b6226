// The graph decoder's video window: a DSWindow made on the first request for a source with video,
// and the visibility of the video with or without it.
#include "dvd/transcode/dshow/DSWindow.h"
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/dshow/DirectShowGuard.h"

int32_t DirectShowDecoder::CreateVideoWindow(win32::Hwnd* handle, win32::Hwnd parent, int32_t top,
                                             int32_t left, int32_t width, int32_t height, bool show) {
    return dsguard::Guarded([&]() -> int32_t {
        if (HasVideo() != 0) return 0; // nothing to show: the handle is left as it was
        if (!window_) {
            window_ =
                std::make_unique<DSWindow>(graph_.Get(), instance_, parent, top, left, width, height, show);
        } else {
            window_->Move(top, left, width, height);
            window_->Show(show);
        }
        if (handle) *handle = window_->Window();
        return 0;
    });
}

// Without a window there is nothing to move; the request fails.
int32_t DirectShowDecoder::MoveVideoWindow(int32_t top, int32_t left, int32_t width, int32_t height) {
    return dsguard::Guarded([&]() -> int32_t {
        if (!window_) return -1;
        window_->Move(top, left, width, height);
        return 0;
    });
}

int32_t DirectShowDecoder::ShowVideoWindow(bool show) {
    return dsguard::Guarded([&]() -> int32_t {
        SetWindowVisible(show);
        return 0;
    });
}

// The graph decoder has no hidden window of its own.
int32_t DirectShowDecoder::CreateHiddenVideoWindow(win32::Hwnd*, win32::Hwnd) {
    return -99;
}

// Without a window the graph's own video window is asked; its automatic showing is switched off.
bool DirectShowDecoder::IsWindowVisible() {
    return window_ ? window_->IsVisible() : DSWindow::GraphVideoVisible(graph_.Get());
}

// Without a window the graph's own video window is shown or hidden; a graph without one raises.
void DirectShowDecoder::SetWindowVisible(bool visible) {
    if (window_)
        window_->Show(visible);
    else
        DSWindow::SetGraphVideoVisible(graph_.Get(), visible);
}
