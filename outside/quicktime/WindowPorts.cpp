// QuickTime stand-in: ports of windows kept by window handle under one lock, the current port per
// thread, and the message-to-event translation.
#include "outside/quicktime/WindowPorts.h"

#include "outside/quicktime/GWorldRecord.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace qt {

namespace {

// Held around lookups, insertions and erasures in gPorts. It isn't recursive, so code holding it
// must not call another function here that takes it, such as GetNativeWindowPort.
std::mutex gPortsLock;
// Owns the records. Each sits behind its own pointer, so its address stays the same while other
// windows come and go, until DestroyPortAssociation erases it.
std::map<win32::Hwnd, std::unique_ptr<GWorldRecord>> gPorts;

thread_local GWorldPtr tCurrentPort = nullptr;

} // namespace

void FitWindowPort(GWorldRecord& world) {
    if (world.window == 0) return;
    win32::Rect client;
    // A failed query counts as an empty client area, which shrinks the port to 0 by 0.
    if (!win32::GetClientRect(world.window, &client)) client = win32::Rect{};
    // QuickDraw coordinates are 16-bit.
    const int32_t width = std::clamp(client.right - client.left, 0, int32_t(INT16_MAX));
    const int32_t height = std::clamp(client.bottom - client.top, 0, int32_t(INT16_MAX));
    // An unchanged size leaves the drawn pixels alone; any change discards them and starts from
    // black.
    if (width == world.width && height == world.height) return;
    world.width = width;
    world.height = height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a width
    // of 4 takes exactly 12.
    world.rowBytes = (width * 3 + 3) & ~3;
    world.pixels.assign(size_t(world.rowBytes) * size_t(height), 0);
}

GWorldPtr CreatePortAssociation(win32::Hwnd window, Ptr, int32_t) {
    if (!win32::IsWindow(window)) return nullptr;
    std::lock_guard<std::mutex> hold(gPortsLock);
    // Indexing inserts an empty slot for a new window, and the reference lets the code below fill
    // it in place.
    std::unique_ptr<GWorldRecord>& port = gPorts[window];
    if (port == nullptr) {
        port = std::make_unique<GWorldRecord>();
        // Must agree with the 3 bytes per pixel that FitWindowPort assumes for the row size.
        port->bytesPerPixel = 3;
        port->window = window;
        FitWindowPort(*port);
    }
    return port.get();
}

void DestroyPortAssociation(GWorldPtr port) {
    if (port == nullptr) return;
    std::lock_guard<std::mutex> hold(gPortsLock);
    const auto found = gPorts.find(port->window);
    if (found == gPorts.end() || found->second.get() != port) return;
    // Compared before the erase, which frees the record.
    if (tCurrentPort == port) tCurrentPort = nullptr;
    gPorts.erase(found);
}

GWorldPtr GetNativeWindowPort(win32::Hwnd window) {
    std::lock_guard<std::mutex> hold(gPortsLock);
    const auto found = gPorts.find(window);
    return found == gPorts.end() ? nullptr : found->second.get();
}

void SetGWorld(GWorldPtr port, void*) {
    tCurrentPort = port;
}

void GetGWorld(GWorldPtr* port, void** device) {
    if (port != nullptr) *port = tCurrentPort;
    if (device != nullptr) *device = nullptr;
}

void GetPortBounds(GWorldPtr port, Rect* bounds) {
    if (bounds == nullptr) return;
    *bounds = Rect{};
    if (port == nullptr) return;
    FitWindowPort(*port);
    bounds->bottom = int16_t(port->height);
    bounds->right = int16_t(port->width);
}

void BeginUpdate(GWorldPtr port) {
    if (port != nullptr && port->window != 0) win32::ValidateRect(port->window, nullptr);
}

void EndUpdate(GWorldPtr) {}

void EraseRect(const Rect* rect) {
    GWorldPtr port = tCurrentPort;
    if (port == nullptr || rect == nullptr) return;
    FitWindowPort(*port);
    const int32_t left = std::clamp<int32_t>(rect->left, 0, port->width);
    // The lower limit is the clamped left side, so an inverted rectangle becomes empty: left 50
    // and right 20 in a port 100 wide give 50 and 50, and no bytes are filled.
    const int32_t right = std::clamp<int32_t>(rect->right, left, port->width);
    const int32_t top = std::clamp<int32_t>(rect->top, 0, port->height);
    const int32_t bottom = std::clamp<int32_t>(rect->bottom, top, port->height);
    // Fetched after FitWindowPort, which may have replaced the pixel storage.
    uint8_t* base = port->Base();
    if (base == nullptr) return;
    for (int32_t y = top; y < bottom; ++y)
        std::memset(base + size_t(y) * size_t(port->rowBytes) + size_t(left) * size_t(port->bytesPerPixel),
                    0xFF, size_t(right - left) * size_t(port->bytesPerPixel));
}

int32_t WinEventToMacEvent(const win32::Msg* message, EventRecord* event) {
    if (message == nullptr || event == nullptr) return 0;
    *event = EventRecord{};
    event->when = message->time;
    event->where.h = int16_t(message->pt.x);
    event->where.v = int16_t(message->pt.y);
    switch (message->message) {
    // Both buttons give the same event, and modifiers stays 0, so the receiver can't tell them
    // apart.
    case win32::kWmLButtonDown:
    case win32::kWmRButtonDown:
        event->what = mouseDown;
        break;
    case win32::kWmLButtonUp:
    case win32::kWmRButtonUp:
        event->what = mouseUp;
        break;
    case win32::kWmKeyDown:
        event->what = keyDown;
        event->message = uintptr_t(message->wParam);
        break;
    case win32::kWmKeyUp:
        event->what = keyUp;
        event->message = uintptr_t(message->wParam);
        break;
    case win32::kWmPaint:
        event->what = updateEvt;
        // A window without a port gives message 0 but still counts as an update event.
        event->message = reinterpret_cast<uintptr_t>(GetNativeWindowPort(message->window));
        break;
    default:
        break;
    }
    return event->what != nullEvent ? 1 : 0;
}

} // namespace qt
