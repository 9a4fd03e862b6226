// The bubble-help client over the server's own request records.
#include "video/panzoom/importer/app/FxHelpLink.h"

#include "outside/win32/Modules.h"
#include "video/panzoom/global/help/FxHelp.h"
#include "video/panzoom/importer/app/FxApp.h"

namespace panzoom {

void CFxHelpLink::Bind() {
    server = nullptr;
    if (g_app != nullptr && g_app->commonLibrary != nullptr) {
        server = reinterpret_cast<Server>(win32::GetProcAddress(g_app->commonLibrary, "FxHelp"));
    }
    session = 0;
}

bool CFxHelpLink::Open(const char* name, int32_t a, int32_t b) {
    if (server == nullptr) {
        return false;
    }
    // The server's creation record: version 2, the client's help file name, the integers a and b in
    // the places of its second file and its flags.
    morvith::FxHelpInit request{2, name, reinterpret_cast<const char*>(static_cast<intptr_t>(a)),
                                static_cast<uint32_t>(b)};
    session = server(morvith::FXHELP_CREATE, 0, reinterpret_cast<intptr_t>(&request));
    return session != 0;
}

void CFxHelpLink::Request(win32::Hwnd window, int32_t x, int32_t y, uint16_t controlId) {
    if (server == nullptr) {
        return;
    }
    morvith::FxHelpRequest request{window, x, y, controlId};
    server(morvith::FXHELP_SHOW, session, reinterpret_cast<intptr_t>(&request));
}

void CFxHelpLink::Close() {
    if (server != nullptr && session != 0) {
        server(morvith::FXHELP_DESTROY, session, 0);
    }
}

} // namespace panzoom
