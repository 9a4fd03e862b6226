// A client of the global library's bubble-help server (its FxHelp export): opened for the lifetime
// of a dialog, asked to show the help of a control, closed after.
#pragma once

#include "outside/win32-ui/Windows.h"

#include <cstdint>

namespace panzoom {

class CFxHelpLink {
public:
    // Every call: (command, session, request) → 32-bit answer.
    using Server = intptr_t (*)(int32_t command, intptr_t session, intptr_t request);

    // The server of g_app's global library (null when it has none); not open.
    void Bind();
    // Opens a session for the client name: false without a server or when the server refuses.
    bool Open(const char* name, int32_t a, int32_t b);
    // Asks for the help of a control at (x, y) of the window; the answer is not used.
    void Request(win32::Hwnd window, int32_t x, int32_t y, uint16_t controlId);
    // Ends an open session.
    void Close();

    Server server = nullptr;
    intptr_t session = 0;
};

} // namespace panzoom
