// Status bar parts per window under one lock, kept until the window's last message.
#include "outside/win32-ui/StatusBar.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace win32 {

namespace {

constexpr int32_t kStatusBarHeight = 20;

struct Part {
    std::string text;
    HIcon icon = 0;
};

struct BarTable {
    std::mutex lock;
    // Keyed by window, then by part number. Any access through operator[], even a read, creates
    // the part with empty text and icon 0, so a part never set answers like an empty one.
    std::map<Hwnd, std::map<uint8_t, Part>> bars;
};

BarTable& Bars() {
    static BarTable table;
    return table;
}

} // namespace

LResult StatusBarProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    // Only the low byte picks the part, so the drawing type above it is dropped: 0x0102 addresses
    // part 2.
    const auto part = static_cast<uint8_t>(wParam & 0xFF);
    BarTable& t = Bars();
    switch (message) {
    case kSbSetTextA: {
        const char* text = reinterpret_cast<const char*>(lParam);
        std::lock_guard<std::mutex> hold(t.lock);
        // A null text is stored as an empty one, because a std::string cannot be built from a null
        // pointer.
        t.bars[window][part].text = text != nullptr ? text : "";
        return 1;
    }
    case kSbGetTextA:
    case kSbGetTextLengthA: {
        std::lock_guard<std::mutex> hold(t.lock);
        const std::string& text = t.bars[window][part].text;
        // The terminator is copied too, so the buffer must hold the length plus one: "Ready"
        // writes 6 bytes and answers 5.
        if (message == kSbGetTextA && lParam != 0)
            std::copy_n(text.c_str(), text.size() + 1, reinterpret_cast<char*>(lParam));
        return static_cast<LResult>(text.size() & 0xFFFF);
    }
    case kSbSetIcon: {
        std::lock_guard<std::mutex> hold(t.lock);
        t.bars[window][part].icon = static_cast<HIcon>(lParam);
        return 1;
    }
    case kSbGetIcon: {
        std::lock_guard<std::mutex> hold(t.lock);
        return static_cast<LResult>(t.bars[window][part].icon);
    }
    case kWmCreate: {
        // Along the bottom of the parent's client area, whatever place it was made with.
        Rect client;
        // In a client area 300 high the bar's top lands at 280.
        if (GetClientRect(GetParent(window), &client))
            MoveWindow(window, 0, client.bottom - kStatusBarHeight, client.right, kStatusBarHeight, false);
        break;
    }
    case kWmNcDestroy: {
        std::lock_guard<std::mutex> hold(t.lock);
        // Drops the stored icon handles without destroying the icons.
        t.bars.erase(window);
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace win32
