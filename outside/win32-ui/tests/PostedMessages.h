// Test support: the messages posted to a window, taken off the thread's queue up to the first paint.
#pragma once

#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32test {

inline std::vector<win32::Msg> TakePosted(win32::Hwnd window) {
    std::vector<win32::Msg> posted;
    win32::Msg message;
    while (win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove) &&
           message.message != win32::kWmPaint)
        posted.push_back(message);
    return posted;
}

} // namespace win32test
