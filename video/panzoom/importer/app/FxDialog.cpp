// Window and dialog objects over the shared window procedure and the skinned dialog functions.
#include "video/panzoom/importer/app/FxDialog.h"

#include "video/panzoom/global/skin/ZuiSkin.h"
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxHelpLink.h"

#include <cstring>

namespace panzoom {

namespace {

// Connects window handles with C++ objects and gives dialogs their common behaviour. The object
// pointer travels as the creation parameter, is stored in the window's user-data word by the first
// message that carries it, and is looked up there for later messages. FxSharedWindowProc then
// calls the virtual WindowProc, which a dialog passes to OnMessage; that handles the standard
// commands and hands the rest to the attached handler. DoModal and Create share this path, and the
// modal flag decides how OK and Cancel close the window.
CFxWindow* ObjectOf(win32::Hwnd window) {
    return reinterpret_cast<CFxWindow*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
}

// Takes the object for the window: stored in its user-data word, its window set.
CFxWindow* Bind(win32::Hwnd window, win32::LParam object) {
    // The value must be the address of a CFxWindow. The dialogs pass a CFxDialog pointer, which
    // works because CFxWindow is its only base and lies at the same address.
    auto* target = reinterpret_cast<CFxWindow*>(object);
    win32::SetWindowLongPtrA(window, win32::kGwlUserData, object);
    if (target != nullptr) {
        target->window = window;
    }
    return target;
}

} // namespace

win32::LResult FxSharedWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    CFxWindow* object = nullptr;
    // A plain window brings its object in the creation parameters, a dialog in the lParam of its
    // init message. Messages that arrive earlier find no object and get the default handling.
    if (message == win32::kWmNcCreate) {
        const auto* create = reinterpret_cast<const win32::CreateStructA*>(lParam);
        object = Bind(window, create != nullptr ? reinterpret_cast<win32::LParam>(create->createParams) : 0);
    } else if (message == win32::kWmNcDestroy) {
        object = ObjectOf(window);
        // The word is cleared before the last message is delivered, so nothing sent from here on
        // can reach an object about to be deleted. An object with autoDelete must therefore come
        // from new and must not be used after its window is gone.
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
        if (object != nullptr && object->autoDelete) {
            const win32::LResult result = object->WindowProc(window, message, wParam, lParam);
            delete object;
            return result;
        }
    } else if (message == win32::kWmInitDialog) {
        object = Bind(window, lParam);
    } else {
        object = ObjectOf(window);
    }
    if (object == nullptr) {
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
    return object->WindowProc(window, message, wParam, lParam);
}

CFxWindow::~CFxWindow() {
    Detach();
}

win32::LResult CFxWindow::WindowProc(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam) {
    if (previousProc != nullptr) {
        return win32::CallWindowProcA(previousProc, target, message, wParam, lParam);
    }
    return win32::DefWindowProcA(target, message, wParam, lParam);
}

void CFxWindow::Detach() {
    // The handle can outlive its window, so it is checked before use. The old procedure goes back
    // first and the object pointer is removed after it; clearing previousProc makes a second call
    // harmless.
    if (window != 0 && win32::IsWindow(window)) {
        if (previousProc != nullptr) {
            win32::SetWindowLongPtrA(window, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(previousProc));
        }
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
    }
    previousProc = nullptr;
}

CFxDialog::~CFxDialog() {
    // Done here and not left to the base destructor, so that messages stop arriving before title
    // and the other dialog members are destroyed. The base destructor then repeats it without
    // effect. The window itself is not destroyed.
    Detach();
}

win32::LResult CFxDialog::WindowProc(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam) {
    // previousProc plays no part for dialogs; every message goes to the virtual OnMessage.
    return OnMessage(target, message, wParam, lParam);
}

bool CFxDialog::Template(win32::ParsedDialogTemplate& parsed) {
    uint32_t size = 0;
    // True also proves that g_app is set, which DoModal and Create rely on when they use it
    // afterwards.
    const void* bytes = g_app != nullptr ? g_app->FindDialogTemplate(templateName, &size) : nullptr;
    return bytes != nullptr && win32::ParseDialogTemplate(bytes, size, parsed);
}

intptr_t CFxDialog::DoModal(win32::Hwnd parent) {
    win32::ParsedDialogTemplate parsed;
    if (!Template(parsed)) {
        return -1;
    }
    // Set before the call, because the dialog runs inside it and OnOk and OnCancel read the flag
    // to choose between EndDialog and DestroyWindow. Those two give a result of 1 for OK and 0 for
    // Cancel.
    modal = true;
    return ZUIDialogBoxIndirectParamEx(g_app->resourceModule, &parsed.dialog, parent, FxSharedWindowProc,
                                       reinterpret_cast<win32::LParam>(this),
                                       reinterpret_cast<const ZCStyle*>(&g_app->dialogStyle));
}

win32::Hwnd CFxDialog::Create(win32::Hwnd parent, int16_t x, int16_t y) {
    // Stored before the window is made, since OnInitDialog reads the position during creation. The
    // pair (0, 0) means that the template's own position stays.
    position[0] = x;
    position[1] = y;
    modal = false;
    win32::ParsedDialogTemplate parsed;
    dialogWindow =
        Template(parsed)
            ? ZUICreateDialogIndirectParamEx(g_app->resourceModule, &parsed.dialog, parent,
                                             FxSharedWindowProc, reinterpret_cast<win32::LParam>(this),
                                             reinterpret_cast<const ZCStyle*>(&g_app->dialogStyle))
            : 0;
    return dialogWindow;
}

void CFxDialog::Destroy() {
    if (dialogWindow != 0 && win32::IsWindow(dialogWindow)) {
        // Destroying the window sends the destroy message, on which OnMessage already zeroes
        // dialogWindow. The assignment below also covers a handle whose window was gone before.
        win32::DestroyWindow(dialogWindow);
    }
    dialogWindow = 0;
}

void CFxDialog::GetSize(int16_t* width, int16_t* height) {
    int16_t w = 0;
    int16_t h = 0;
    win32::Rect rect;
    win32::ParsedDialogTemplate parsed;
    if (dialogWindow != 0 && win32::GetWindowRect(dialogWindow, &rect)) {
        w = static_cast<int16_t>(rect.right - rect.left);
        h = static_cast<int16_t>(rect.bottom - rect.top);
    } else if (Template(parsed)) {
        // Without a window the size is worked out from the template: the low word of the base
        // units is the width of 4 horizontal units, the high word the height of 8 vertical ones.
        // With 8 and 16, a template of 200 by 100 gives 200 * 8 / 4 = 400 and 100 * 16 / 8 = 200
        // pixels. Without a template either, both results are 0.
        const int32_t units = win32::GetDialogBaseUnits();
        w = static_cast<int16_t>(parsed.dialog.cx * (units & 0xFFFF) / 4);
        h = static_cast<int16_t>(parsed.dialog.cy * (units >> 16) / 8);
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}

bool CFxDialog::IsWindowValid() {
    return dialogWindow != 0 && win32::IsWindow(dialogWindow);
}

bool CFxDialog::IsVisible() {
    return IsWindowValid() && win32::IsWindowVisible(dialogWindow);
}

void CFxDialog::Show(int32_t command) {
    win32::ShowWindow(dialogWindow, command);
}

win32::LResult CFxDialog::Route(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                                win32::LParam lParam) {
    return handler != nullptr ? handler->OnDialogMessage(settings, target, message, wParam, lParam) : 0;
}

win32::LResult CFxDialog::OnMessage(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                                    win32::LParam lParam) {
    switch (message) {
    case win32::kWmInitDialog:
        // Create has not returned yet, so the handle is recorded here for code that needs it
        // during initialization; for a modal dialog this is the only place that sets it.
        if (dialogWindow == 0) {
            dialogWindow = target;
        }
        // A refusal by OnInitDialog keeps the message from the handler. Without a handler the
        // answer is 1, which lets the system set the initial focus.
        if (!OnInitDialog(target)) {
            return 0;
        }
        return handler != nullptr ? Route(target, message, wParam, lParam) : 1;
    case win32::kWmDestroy:
        // Zeroed before routing, so the handler already sees IsWindowValid return false.
        dialogWindow = 0;
        return Route(target, message, wParam, lParam);
    case win32::kWmEnable:
        return 0;
    case win32::kWmHelp: {
        const auto* help = reinterpret_cast<const win32::HelpInfo*>(lParam);
        if (settings != nullptr && settings->helpLink != nullptr && help != nullptr && help->controlId != 0) {
            settings->helpLink->Request(target, help->mousePos.x, help->mousePos.y,
                                        static_cast<uint16_t>(help->controlId));
        }
        return 1;
    }
    case win32::kWmCommand:
        // The low word is the control's identifier; the notification code in the high word is not
        // looked at for the identifiers handled here.
        switch (static_cast<uint16_t>(wParam & 0xFFFF)) {
        case kFxIdOk:
        case kFxIdOkAlias:
            return OnOk(target);
        case kFxIdCancel:
        case kFxIdCancelAlias:
            return OnCancel(target);
        case kFxIdApply:
            return OnApply(target);
        case kFxIdFocus:
            // This identifier is the default button set in OnInitDialog, so it arrives when Enter
            // is pressed. The handler gets the focused window in place of lParam and can tell
            // where Enter was pressed.
            return Route(target, message, wParam, static_cast<win32::LParam>(win32::GetFocus()));
        default:
            return Route(target, message, wParam, lParam);
        }
    case win32::kWmSysCommand: {
        // The system uses the low four bits of a system command for itself, so they are masked off
        // before comparing: 0xF142 counts as 0xF140.
        const uint32_t command = static_cast<uint32_t>(wParam & 0xFFF0);
        if (command == win32::kScScreenSave || command == win32::kScMonitorPower) {
            return 1;
        }
        return Route(target, message, wParam, lParam);
    }
    default:
        return Route(target, message, wParam, lParam);
    }
}

void CFxDialog::GetTitle(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    const char* text = title != nullptr ? title.get() : "";
    // Cuts the title to leave room for the zero: "Settings" with a size of 8 becomes "Setting".
    const size_t length = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

bool CFxDialog::OnInitDialog(win32::Hwnd target) {
    if (settings != nullptr && settings->helpLink != nullptr) {
        const intptr_t style = win32::GetWindowLongPtrA(target, win32::kGwlExStyle);
        win32::SetWindowLongPtrA(target, win32::kGwlExStyle, style | win32::kWsExContextHelp);
    }
    if (position[0] != 0 || position[1] != 0) {
        win32::SetWindowPos(target, 0, position[0], position[1], 0, 0,
                            win32::kSwpNoSize | win32::kSwpNoZOrder);
    }
    if (title != nullptr) {
        win32::SetWindowTextA(target, title.get());
    }
    // This message is DM_SETDEFID. It makes kFxIdFocus the default identifier, so Enter goes to
    // the handler and does not press OK.
    win32::SendMessageA(target, win32::kWmUser + 1, kFxIdFocus, 0);
    return true;
}

win32::LResult CFxDialog::OnOk(win32::Hwnd target) {
    // A modal loop ends only through EndDialog, whose value DoModal returns; a modeless dialog has
    // no such loop and is destroyed directly.
    if (modal) {
        win32::EndDialog(target, 1);
    } else {
        win32::DestroyWindow(target);
    }
    return 1;
}

win32::LResult CFxDialog::OnCancel(win32::Hwnd target) {
    if (modal) {
        win32::EndDialog(target, 0);
    } else {
        win32::DestroyWindow(target);
    }
    return 1;
}

win32::LResult CFxDialog::OnApply(win32::Hwnd) {
    return 1;
}

void CFxDialog::AttachSettings(FxDialogSettings* next) {
    // Also drops the handler and the title, so both must be set after this call. The record is not
    // owned and has to outlive its use by the dialog.
    settings = next;
    handler = nullptr;
    title.reset();
}

void CFxDialog::SetTitleText(const char* text) {
    if (text == nullptr) {
        title.reset();
        return;
    }
    const size_t length = std::strlen(text);
    // The dialog keeps its own copy. An open window does not change, because the text is applied
    // in OnInitDialog.
    title = std::make_unique<char[]>(length + 1);
    std::memcpy(title.get(), text, length + 1);
}

void CFxDialog::SetTitleFromResource(uint32_t id) {
    // Holds 79 characters and the zero. A missing or empty text leaves the present title alone.
    char text[80] = {};
    if (g_app != nullptr && g_app->LoadText(id, text, sizeof text) > 0 && text[0] != '\0') {
        SetTitleText(text);
    }
}

} // namespace panzoom
