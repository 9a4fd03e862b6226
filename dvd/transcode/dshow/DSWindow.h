// The preview window that hosts a graph's video: the graph's video window becomes a child of it,
// fills its client area, and the graph's events are posted to it.
#pragma once

#include <cstdint>

#include "dvd/preview/decoders/AVWindow.h"
#include "outside/dshow/Graph.h"

class DSWindow : public AVWindow {
public:
    // The message that carries the graph's event notifications (WM_USER + 99).
    static constexpr uint32_t kGraphEventMessage = win32::kWmUser + 99;
    // The style given to the graph's video window: a clipped child.
    static constexpr int32_t kVideoStyle =
        int32_t(win32::kWsChild | win32::kWsClipSiblings | win32::kWsClipChildren);

    // Makes the window (see AVWindow) and, when it has a handle, attaches the graph's video to it.
    // A null graph throws KV_X 'KVer' 1; failed platform calls of the attachment raise COM errors.
    DSWindow(dshow::IGraphBuilder* graph, win32::HInstance instance, win32::Hwnd parent, int32_t top,
             int32_t left, int32_t width, int32_t height, bool show);
    ~DSWindow() override;

    // The window itself is visible, or else the graph's video window is (its automatic showing is
    // switched off on the way).
    bool IsVisible() const override;
    // Shows or hides the window and the graph's video window; failures raise.
    void Show(bool show) override;
    // Moves the window and makes the video fill it again; failures raise.
    void Move(int32_t top, int32_t left, int32_t width, int32_t height) override;

    // The graph's own video window: whether it is visible (false without one), and showing or
    // hiding it (raising when there is none); both switch its automatic showing off.
    static bool GraphVideoVisible(dshow::IGraphBuilder* graph);
    static void SetGraphVideoVisible(dshow::IGraphBuilder* graph, bool visible);

private:
    void AttachVideo();

    dshow::Ref<dshow::IGraphBuilder> graph_;
};
