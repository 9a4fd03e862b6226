// The preview window that hosts a graph's video.
#include "dvd/transcode/dshow/DSWindow.h"

#include "dvd/transcode/dshow/DirectShowGuard.h"
#include "dvd/tree/diagnostics/KV_X.h"

using dshow::Ref;

namespace {

// Hosts the video of a DirectShow graph in a window of its own and keeps the two in step. The
// constructor attaches the video once the base class has made the window; later calls query the
// graph for its video interfaces each time and hold none of them. Showing and moving act on the
// host first and the graph second, so a raised error can leave the host already changed.
dshow::OaHwnd AsOa(win32::Hwnd window) {
    return dshow::OaHwnd(window);
}

int32_t OaBool(bool value) {
    return value ? dshow::kOaTrue : 0;
}

} // namespace

DSWindow::DSWindow(dshow::IGraphBuilder* graph, win32::HInstance instance, win32::Hwnd parent, int32_t top,
                   int32_t left, int32_t width, int32_t height, bool show)
    : AVWindow(instance, parent, top, left, width, height, show), graph_(graph) {
    if (!graph_) ThrowKVErr(1);
    if (window_ != 0) AttachVideo();
}

DSWindow::~DSWindow() = default;

// Makes the graph's video window a clipped child of this window that fills its client area, with
// its input and the graph's events sent here.
void DSWindow::AttachVideo() {
    Ref<dshow::IVideoWindow> video;
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIVideoWindow, video))) {
        video->put_Owner(AsOa(window_));
        video->put_WindowStyle(kVideoStyle);
        video->put_MessageDrain(AsOa(window_));
        video->put_BackgroundPalette(dshow::kOaTrue);
        // The video copies the host's present visibility, and with AutoShow off, running the graph
        // does not pop it up by itself.
        video->put_Visible(OaBool(win32::IsWindowVisible(window_)));
        video->put_AutoShow(0);
        win32::SetFocus(window_);
        win32::Rect client;
        // A client rectangle starts at 0,0, so right and bottom serve as width and height.
        win32::GetClientRect(window_, &client);
        dsguard::Check(video->SetWindowPosition(0, 0, client.right, client.bottom));
        Ref<dshow::IBasicVideo> basic;
        if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicVideo, basic)) &&
            com::Failed(basic->SetDestinationPosition(0, 0, client.right, client.bottom)))
            video->put_Owner(0); // the renderer refused the picture's place: leave it unattached
    }
    // Queried apart from the video, so a graph without a video window still sends its events here.
    Ref<dshow::IMediaEventEx> events;
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaEventEx, events)))
        events->SetNotifyWindow(AsOa(window_), int32_t(kGraphEventMessage), 0);
}

bool DSWindow::IsVisible() const {
    // A visible host answers at once, and the graph is then neither asked nor changed.
    if (window_ != 0 && win32::IsWindowVisible(window_)) return true;
    return GraphVideoVisible(graph_.Get());
}

void DSWindow::Show(bool show) {
    win32::ShowWindow(window_, show ? win32::kSwShow : win32::kSwHide);
    SetGraphVideoVisible(graph_.Get(), show);
}

bool DSWindow::GraphVideoVisible(dshow::IGraphBuilder* graph) {
    Ref<dshow::IVideoWindow> video;
    if (com::Failed(dshow::QueryRef(graph, dshow::kIidIVideoWindow, video))) return false;
    int32_t visible = 0;
    // The result is kept until after AutoShow is switched off, so a failed query still switches it
    // off and then answers false.
    const dshow::HRESULT result = video->get_Visible(&visible);
    video->put_AutoShow(0);
    return com::Succeeded(result) && visible == dshow::kOaTrue;
}

void DSWindow::SetGraphVideoVisible(dshow::IGraphBuilder* graph, bool visible) {
    Ref<dshow::IVideoWindow> video;
    // Unlike the query above, a missing video window raises here.
    dsguard::Check(dshow::QueryRef(graph, dshow::kIidIVideoWindow, video));
    dsguard::Check(video->put_Visible(OaBool(visible)));
    dsguard::Check(video->put_AutoShow(0));
}

void DSWindow::Move(int32_t top, int32_t left, int32_t width, int32_t height) {
    // MoveWindow takes left before top, the reverse of this method's order.
    win32::MoveWindow(window_, left, top, width, height, false);
    Ref<dshow::IVideoWindow> video;
    Ref<dshow::IBasicVideo> basic;
    // Both interfaces must be there before either rectangle is set; otherwise only the host moves.
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIVideoWindow, video)) &&
        com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicVideo, basic))) {
        dsguard::Check(video->SetWindowPosition(0, 0, width, height));
        dsguard::Check(basic->SetDestinationPosition(0, 0, width, height));
    }
}
