// The small window toolkit of the exporters' settings pages: window and dialog objects bound to their
// windows through the window's user data, a chain of message handlers per dialog, and two control
// handlers that keep a value of a settings record in step with a control (a trackbar with its edit
// box for a number, a check box for a bit flag). Used on the window's thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/win32-ui/Dialogs.h"

namespace zpi {

// A window object: its window, whether it deletes itself when the window is destroyed, and the
// procedure it hands unhandled messages to.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // CreateEx with the class, an empty title, the overlapped-window style and no menu.
    virtual bool Create(win32::HInstance instance, win32::Hwnd parent, const char* className);
    // A window of the class at the default place and size, with this object as creation parameter.
    virtual bool CreateEx(win32::HInstance instance, win32::Hwnd parent, const char* className,
                          const char* title, uint32_t style, win32::HMenu menu);
    virtual void Destroy();
    virtual void Show(int32_t command);
    // Binds the object to an existing window: its user data, and the toolkit's procedure in place of
    // the window's own, which is kept.
    virtual void Attach(win32::Hwnd window);
    // Puts the kept procedure back and forgets the window; false without a window or kept procedure.
    virtual bool Detach();
    virtual win32::Hwnd Handle() const;
    // The default hands the message to the kept procedure.
    virtual win32::LResult WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                      win32::LParam lParam);

    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }
    // The toolkit's window procedure (a class's procedure, or installed by Attach).
    static win32::LResult ToolkitWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                            win32::LParam lParam);

protected:
    win32::Hwnd window_ = 0;
    bool autoDelete_ = false;
    win32::WndProc saved_ = win32::DefWindowProcA;
};

class Dialog;

// One handler of a dialog's chain; what it does not handle goes to the next.
class MessageHandler {
public:
    MessageHandler() = default;
    virtual ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    virtual void ValueChanged(int32_t id);
    // Destroys the next handler's chain, then this handler when it deletes itself.
    virtual void DestroyChain();
    // The initialisation message to OnInitDialog, every other message to the next handler (0 without).
    virtual intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam);
    virtual intptr_t OnInitDialog(win32::Hwnd window, win32::LParam lParam) = 0;
    virtual void Load(const void* record);
    virtual void Store(void* record);

    // Links the handler at the end of the chain (not owned unless it deletes itself).
    void Append(MessageHandler* handler);
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

protected:
    intptr_t PassInit(win32::Hwnd window, win32::LParam lParam);

    win32::Hwnd owner_ = 0;
    MessageHandler* next_ = nullptr;
    bool autoDelete_ = false;
};

// A modal or modeless dialog whose procedure hands every message to its chain of handlers.
class Dialog : public Window {
public:
    Dialog();
    ~Dialog() override;

    virtual intptr_t DoModal(win32::HInstance instance, win32::Hwnd parent, const char* dialogTemplate);
    virtual intptr_t DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                win32::LParam lParam);
    // The dialog creation of the module (the host's, through its hook, or the standard modeless one).
    virtual win32::Hwnd CreateHook(win32::HInstance instance, const char* dialogTemplate, win32::Hwnd parent,
                                   win32::DlgProc procedure, win32::LParam parameter);
    // A modeless dialog from the template, inside parent; false when no window was made.
    bool CreateModeless(win32::HInstance instance, win32::Hwnd parent, const char* dialogTemplate);

    MessageHandler& Handlers() { return first_; }
    win32::HInstance Instance() const { return instance_; }
    bool Modal() const { return modal_; }
    // The toolkit's dialog procedure.
    static intptr_t ToolkitDialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                      win32::LParam lParam);

private:
    // The dialog's own handler: takes the window once, then passes the initialisation on.
    class DialogHandler final : public MessageHandler {
    public:
        explicit DialogHandler(Dialog& dialog) : dialog_(dialog) {}
        intptr_t OnInitDialog(win32::Hwnd window, win32::LParam lParam) override;

    private:
        Dialog& dialog_;
    };

    win32::HInstance instance_ = nullptr;
    bool modal_ = false;
    DialogHandler first_;
};

// A handler of one control of a dialog, with the place of its value in a settings record.
class ControlHandler : public MessageHandler {
public:
    virtual void Enable(bool enable);
    virtual intptr_t OnCommand(win32::Hwnd window, uint16_t code, win32::Hwnd control);
    virtual intptr_t OnNotify(win32::Hwnd window, const win32::NmHdr* header);
    intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                       win32::LParam lParam) override;
    intptr_t OnInitDialog(win32::Hwnd window, win32::LParam lParam) override;

    // The dialog, the control's id and the value's offset in the record; the control window is looked
    // up at once when the dialog has a window.
    void Bind(Dialog* dialog, int32_t id, size_t offset);
    win32::Hwnd Control() const { return control_; }

protected:
    int32_t id_ = 0;
    Dialog* dialog_ = nullptr;
    size_t offset_ = 0;
    win32::Hwnd control_ = 0;
};

// A trackbar with a companion edit box, keeping a double between minimum and maximum in steps.
class SliderControl : public ControlHandler {
public:
    virtual void SetValue(double value);
    virtual void OnScroll(win32::Hwnd window, uint16_t code);

    void SetRange(double minimum, double maximum, double step);
    void BindEdit(int32_t id, int32_t width, int32_t precision);
    void SetReverse(bool reverse) { reverse_ = reverse; }
    void SetNotifyAlways(bool always) { notifyAlways_ = always; }
    double Value() const { return value_; }

    void Load(const void* record) override;
    void Store(void* record) override;
    void Enable(bool enable) override;
    intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                       win32::LParam lParam) override;
    intptr_t OnInitDialog(win32::Hwnd window, win32::LParam lParam) override;

private:
    void ApplyRange();
    void ShowValue(double value);
    void Commit();

    double value_ = -1;
    double minimum_ = 0;
    double maximum_ = 0;
    double step_ = 1;
    bool reverse_ = false;
    bool notifyAlways_ = false;
    int32_t editId_ = 0;
    win32::Hwnd edit_ = 0;
    int32_t width_ = 0;
    int32_t precision_ = 0;
};

// A check box keeping the bits of mask in a byte of a settings record.
class CheckBoxControl : public ControlHandler {
public:
    virtual void SetValue(uint8_t value);

    void SetMask(uint8_t mask) { mask_ = mask; }
    uint8_t Value() const { return value_; }
    void Load(const void* record) override;
    void Store(void* record) override;
    intptr_t OnCommand(win32::Hwnd window, uint16_t code, win32::Hwnd control) override;

private:
    uint8_t value_ = 0;
    uint8_t mask_ = 0;
};

// The private message of the settings-page protocol (the user-message base plus 100). To the page,
// wparam 1 validates silently, 2 may ask the user, 3 may ask and stores the settings; the page answers
// 1 (valid) or 0 through the dialog's message-result slot. To the host window, wparam 0 and lparam
// the page: the page's settings changed so that the host should validate again.
inline constexpr uint32_t kZpiPageMessage = win32::kWmUser + 100;
inline constexpr int32_t kZpiValidateSilently = 1;
inline constexpr int32_t kZpiValidateAsking = 2;
inline constexpr int32_t kZpiValidateAndStore = 3;

// A settings page: a modeless dialog inside the host's window that deletes itself with its window,
// answers the protocol's message and opens its file dialog (the command of its "..." button) at once.
class SettingsPage : public Dialog {
public:
    explicit SettingsPage(int32_t browseId) : browseId_(browseId) { SetAutoDelete(true); }

    // Makes the page from the template inside parent; its window, or 0 (and the page deleted) when
    // none could be made.
    static win32::Hwnd Open(SettingsPage* page, win32::HInstance instance, win32::Hwnd parent,
                            const char* dialogTemplate);
    intptr_t DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                        win32::LParam lParam) override;

protected:
    // Validates at the level of the protocol's wparam (3: and stores); true when the settings are valid.
    virtual bool Validate(int32_t level) = 0;
    // Tells the host window to validate again.
    void NotifyParent();

private:
    int32_t browseId_;
};

} // namespace zpi
