// Window and dialog objects: every window the importer makes routes its messages, through one
// shared window procedure, to the object that made it; dialogs run their templates through the
// skinned dialog functions and handle OK, Cancel, help requests and refused system commands.
#pragma once

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"

#include <cstdint>
#include <memory>

namespace panzoom {

class CFxHelpLink;

// The window base: the handle, the procedure it replaced and whether it deletes itself at the end.
class CFxWindow {
public:
    CFxWindow() = default;
    CFxWindow(const CFxWindow&) = delete;
    CFxWindow& operator=(const CFxWindow&) = delete;
    virtual ~CFxWindow();
    virtual win32::LResult WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                      win32::LParam lParam);
    // Restores the replaced procedure and clears the window's user-data word.
    void Detach();

    win32::Hwnd window = 0;
    win32::WndProc previousProc = nullptr;
    bool autoDelete = false;
};

// The procedure every window and dialog of the importer is given.
win32::LResult FxSharedWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam);

// The caller's settings record a dialog works on: its second field is the help link (or null).
struct FxDialogSettings {
    void* owner = nullptr;
    CFxHelpLink* helpLink = nullptr;
};

// A message sink of a dialog: slot 2 gets the settings and the message.
class IFxDialogHandler {
public:
    virtual ~IFxDialogHandler() = default;
    virtual void Reserved0() {}
    virtual win32::LResult OnDialogMessage(FxDialogSettings* settings, win32::Hwnd window, uint32_t message,
                                           win32::WParam wParam, win32::LParam lParam) = 0;
};

// Command identifiers that end or apply a dialog like its own buttons.
inline constexpr uint16_t kFxIdOk = 1;
inline constexpr uint16_t kFxIdCancel = 2;
inline constexpr uint16_t kFxIdFocus = 3000;
inline constexpr uint16_t kFxIdOkAlias = 3001;
inline constexpr uint16_t kFxIdCancelAlias = 3002;
inline constexpr uint16_t kFxIdApply = 3003;

class CFxDialog : public CFxWindow {
public:
    explicit CFxDialog(const char* templateName) : templateName(templateName) {}
    ~CFxDialog() override;

    win32::LResult WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) override;
    // -1 without a template, else the dialog's result.
    virtual intptr_t DoModal(win32::Hwnd parent);
    // The dialog's window, 0 without a template or when it cannot be made.
    virtual win32::Hwnd Create(win32::Hwnd parent, int16_t x, int16_t y);
    virtual void Destroy();
    virtual void GetSize(int16_t* width, int16_t* height);
    virtual win32::Hwnd GetWindow() { return dialogWindow; }
    virtual bool IsWindowValid();
    virtual bool IsVisible();
    virtual void Show(int32_t command);
    virtual win32::LResult OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam);
    virtual void GetTitle(char* buffer, uint32_t size);
    virtual bool OnInitDialog(win32::Hwnd window);
    virtual win32::LResult OnOk(win32::Hwnd window);
    virtual win32::LResult OnCancel(win32::Hwnd window);
    virtual win32::LResult OnApply(win32::Hwnd window);

    void AttachSettings(FxDialogSettings* next);
    void SetTitleText(const char* text);
    void SetTitleFromResource(uint32_t id);

    const char* templateName;
    int16_t position[2] = {0, 0};
    win32::Hwnd dialogWindow = 0;
    bool modal = false;
    FxDialogSettings* settings = nullptr;
    IFxDialogHandler* handler = nullptr;
    std::unique_ptr<char[]> title;

protected:
    // The handler's answer, or 0 without one.
    win32::LResult Route(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam);

private:
    // The template in the form the dialog functions take; false when it is missing.
    bool Template(win32::ParsedDialogTemplate& parsed);
};

} // namespace panzoom
