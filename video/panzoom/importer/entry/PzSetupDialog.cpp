// The settings dialog's controls: the check box writes the flag, "Edit Original..." opens the
// project file with the shell.
#include "video/panzoom/importer/entry/PzSetupDialog.h"

#include "outside/win32/Resources.h"
#include "outside/win32/shell/ShellExecute.h"
#include "video/panzoom/importer/app/FxApp.h"

#include <cstdio>
#include <cstring>

namespace panzoom {

// The dialog edits a flag owned by its caller: OnInitDialog shows the flag in the check box, and
// OnMessage writes each click straight back through the pointer, so the cell must outlive the
// dialog. The project's path is copied, cut to the size of the field, with null taken as empty,
// and is used only to open the project from the edit button.
CPzSetupDialog::CPzSetupDialog(int32_t* flagCell, win32::Hwnd ownerWindow, const char* projectPath)
    : CFxDialog(win32::MakeIntResourceA(kPzSetupTemplate)), flag(flagCell), owner(ownerWindow) {
    std::snprintf(path, sizeof path, "%s", projectPath != nullptr ? projectPath : "");
}

bool CPzSetupDialog::OnInitDialog(win32::Hwnd target) {
    CFxDialog::OnInitDialog(target);
    win32::SendDlgItemMessageA(target, kPzIdAlphaOnly, win32::kBmSetCheck,
                               *flag != 0 ? win32::kBstChecked : win32::kBstUnchecked, 0);
    return true;
}

win32::LResult CPzSetupDialog::OnMessage(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                                         win32::LParam lParam) {
    if (message == win32::kWmCommand) {
        // The low word of wParam carries the control's identifier; the high word, the notification
        // code, is ignored.
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        if (id == kPzIdAlphaOnly) {
            *flag = win32::SendDlgItemMessageA(target, kPzIdAlphaOnly, win32::kBmGetCheck, 0, 0) ==
                            win32::kBstChecked
                        ? 1
                        : 0;
            return 1;
        }
        if (id == kPzIdEditOriginal) {
            // ShellExecuteA reports success with a value above 32, so 32 or less shows the error.
            // A path shorter than two characters is not launched and gives no message.
            if (std::strlen(path) > 1 &&
                win32::ShellExecuteA(owner, "open", path, nullptr, nullptr, win32::kSwShowNormal) <= 32) {
                g_app->ShowError(target, kErrorCannotLaunch);
            }
            return 1;
        }
    }
    return CFxDialog::OnMessage(target, message, wParam, lParam);
}

} // namespace panzoom
