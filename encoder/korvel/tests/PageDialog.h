// A visible top window standing in for the export settings dialog, with the child controls a page
// test needs (class, extra style, id); destroyed by the test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <tuple>

#include "outside/win32-ui/Windows.h"

namespace korvel_test {

using PageControl = std::tuple<const char*, uint32_t, int32_t>;

inline win32::Hwnd MakePageDialog(std::initializer_list<PageControl> controls) {
    const win32::Hwnd dialog =
        win32::CreateWindowExA(0, "static", "", win32::kWsVisible, 0, 0, 500, 400, 0, 0, nullptr, nullptr);
    for (const auto& [className, style, id] : controls)
        win32::CreateWindowExA(0, className, "", win32::kWsChild | win32::kWsVisible | style, 0, 0, 50, 12,
                               dialog, win32::HMenu(uint32_t(id)), nullptr, nullptr);
    return dialog;
}

} // namespace korvel_test
