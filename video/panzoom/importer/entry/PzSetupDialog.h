// The clip's settings dialog: the "Antialias Alpha Only" check box and the button that opens the
// project in its editor.
#pragma once

#include "video/panzoom/importer/app/FxDialog.h"

#include <cstdint>

namespace panzoom {

inline constexpr uint16_t kPzSetupTemplate = 200;
inline constexpr int32_t kPzIdEditOriginal = 2008;
inline constexpr int32_t kPzIdAlphaOnly = 2011;
// "Could not launch Vantrel", shown at once.
inline constexpr uint32_t kErrorCannotLaunch = 516;

class CPzSetupDialog : public CFxDialog {
public:
    CPzSetupDialog(int32_t* flag, win32::Hwnd owner, const char* path);

    win32::LResult OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                             win32::LParam lParam) override;
    bool OnInitDialog(win32::Hwnd window) override;

    int32_t* flag;
    win32::Hwnd owner;
    char path[260] = {};
};

} // namespace panzoom
