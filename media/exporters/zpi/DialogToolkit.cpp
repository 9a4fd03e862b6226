// The toolkit's window and dialog procedures, the handler chain, and the slider and check-box handlers.
#include "media/exporters/zpi/DialogToolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/exporters/zpi/ExporterModule.h"
#include "outside/win32-ui/StatusBar.h"

namespace zpi {

namespace {

constexpr uint32_t kOverlappedWindow = 0xCF0000;
constexpr int32_t kDefaultButton = 1;
// The edit box's text is read up to this many characters.
constexpr int32_t kEditCharacters = 19;

template <typename T> T* ObjectOf(win32::Hwnd window) {
    return reinterpret_cast<T*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
}

uint16_t Low(win32::WParam value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}
uint16_t High(win32::WParam value) {
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}

} // namespace

// ---- Window

Window::~Window() {
    // A window that outlives its object no longer reaches it.
    if (window_ != 0 && win32::IsWindow(window_) && ObjectOf<Window>(window_) == this)
        win32::SetWindowLongPtrA(window_, win32::kGwlUserData, 0);
}

bool Window::Create(win32::HInstance instance, win32::Hwnd parent, const char* className) {
    return CreateEx(instance, parent, className, "", kOverlappedWindow, 0);
}

bool Window::CreateEx(win32::HInstance instance, win32::Hwnd parent, const char* className, const char* title,
                      uint32_t style, win32::HMenu menu) {
    const win32::Hwnd made =
        win32::CreateWindowExA(0, className, title, style, win32::kCwUseDefault, win32::kCwUseDefault,
                               win32::kCwUseDefault, win32::kCwUseDefault, parent, menu, instance, this);
    return made != 0;
}

void Window::Destroy() {
    if (window_ != 0) win32::DestroyWindow(window_);
}

void Window::Show(int32_t command) {
    win32::ShowWindow(window_, command);
}

void Window::Attach(win32::Hwnd window) {
    window_ = window;
    win32::SetWindowLongPtrA(window, win32::kGwlUserData, reinterpret_cast<intptr_t>(this));
    saved_ = reinterpret_cast<win32::WndProc>(win32::SetWindowLongPtrA(
        window, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(&ToolkitWindowProc)));
}

bool Window::Detach() {
    if (window_ == 0 || saved_ == nullptr) return false;
    win32::SetWindowLongPtrA(window_, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(saved_));
    win32::SetWindowLongPtrA(window_, win32::kGwlUserData, 0);
    window_ = 0;
    return true;
}

win32::Hwnd Window::Handle() const {
    return window_;
}

win32::LResult Window::WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    return win32::CallWindowProcA(saved_ != nullptr ? saved_ : win32::DefWindowProcA, window, message, wParam,
                                  lParam);
}

win32::LResult Window::ToolkitWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                         win32::LParam lParam) {
    if (message == win32::kWmNcCreate && lParam != 0) {
        const auto* create = reinterpret_cast<const win32::CreateStructA*>(static_cast<intptr_t>(lParam));
        auto* object = static_cast<Window*>(create->createParams);
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, reinterpret_cast<intptr_t>(object));
        if (object != nullptr) object->window_ = window;
    }
    Window* object = ObjectOf<Window>(window);
    if (message == win32::kWmNcDestroy) {
        if (object != nullptr) {
            object->WindowProc(window, message, wParam, lParam);
            object->window_ = 0;
            if (object->autoDelete_) delete object;
        }
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
    return object != nullptr ? object->WindowProc(window, message, wParam, lParam)
                             : win32::DefWindowProcA(window, message, wParam, lParam);
}

// ---- MessageHandler

MessageHandler::~MessageHandler() = default;

void MessageHandler::ValueChanged(int32_t id) {
    if (next_ != nullptr) next_->ValueChanged(id);
}

void MessageHandler::DestroyChain() {
    if (next_ != nullptr) next_->DestroyChain();
    next_ = nullptr;
    if (autoDelete_) delete this;
}

intptr_t MessageHandler::OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                   win32::LParam lParam) {
    if (message == win32::kWmInitDialog) return OnInitDialog(window, lParam);
    return next_ != nullptr ? next_->OnMessage(window, message, wParam, lParam) : 0;
}

intptr_t MessageHandler::PassInit(win32::Hwnd window, win32::LParam lParam) {
    return next_ != nullptr ? next_->OnMessage(window, win32::kWmInitDialog, 0, lParam) : 1;
}

void MessageHandler::Load(const void* record) {
    if (next_ != nullptr) next_->Load(record);
}

void MessageHandler::Store(void* record) {
    if (next_ != nullptr) next_->Store(record);
}

void MessageHandler::Append(MessageHandler* handler) {
    MessageHandler* last = this;
    while (last->next_ != nullptr) last = last->next_;
    if (handler != this) last->next_ = handler;
}

// ---- Dialog

Dialog::Dialog() : first_(*this) {}

Dialog::~Dialog() = default;

intptr_t Dialog::DoModal(win32::HInstance instance, win32::Hwnd parent, const char* dialogTemplate) {
    instance_ = instance;
    modal_ = true;
    return win32::DialogBoxParamA(instance, dialogTemplate, parent, &ToolkitDialogProc,
                                  reinterpret_cast<win32::LParam>(this));
}

intptr_t Dialog::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                            win32::LParam lParam) {
    return first_.OnMessage(window, message, wParam, lParam);
}

win32::Hwnd Dialog::CreateHook(win32::HInstance instance, const char* dialogTemplate, win32::Hwnd parent,
                               win32::DlgProc procedure, win32::LParam parameter) {
    if (ZPIExporterModule* module = ZPIExporterModule::Current())
        return module->CreateDialogHook(instance, dialogTemplate, parent, procedure, parameter);
    return win32::CreateDialogParamA(instance, dialogTemplate, parent, procedure, parameter);
}

bool Dialog::CreateModeless(win32::HInstance instance, win32::Hwnd parent, const char* dialogTemplate) {
    instance_ = instance;
    modal_ = false;
    return CreateHook(instance, dialogTemplate, parent, &ToolkitDialogProc,
                      reinterpret_cast<win32::LParam>(this)) != 0;
}

intptr_t Dialog::ToolkitDialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                   win32::LParam lParam) {
    if (message == win32::kWmInitDialog)
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, static_cast<intptr_t>(lParam));
    auto* object = ObjectOf<Dialog>(window);
    if (message == win32::kWmNcDestroy) {
        if (object != nullptr) {
            object->DialogProc(window, message, wParam, lParam);
            object->window_ = 0;
            if (object->autoDelete_) delete object;
        }
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
        return 0;
    }
    return object != nullptr ? object->DialogProc(window, message, wParam, lParam) : 0;
}

intptr_t Dialog::DialogHandler::OnInitDialog(win32::Hwnd window, win32::LParam lParam) {
    if (dialog_.window_ == 0) dialog_.window_ = window;
    owner_ = window;
    return PassInit(window, lParam);
}

// ---- ControlHandler

void ControlHandler::Enable(bool enable) {
    win32::EnableWindow(control_, enable);
}

intptr_t ControlHandler::OnCommand(win32::Hwnd, uint16_t, win32::Hwnd) {
    return 0;
}

intptr_t ControlHandler::OnNotify(win32::Hwnd, const win32::NmHdr*) {
    return 0;
}

intptr_t ControlHandler::OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                   win32::LParam lParam) {
    if (message == win32::kWmCommand && Low(wParam) == static_cast<uint16_t>(id_)) {
        if (const intptr_t answer = OnCommand(window, High(wParam), static_cast<win32::Hwnd>(lParam)))
            return answer;
    } else if (message == win32::kWmNotify && lParam != 0) {
        const auto* header = reinterpret_cast<const win32::NmHdr*>(static_cast<intptr_t>(lParam));
        if (header->id == static_cast<uintptr_t>(id_))
            if (const intptr_t answer = OnNotify(window, header)) return answer;
    }
    return MessageHandler::OnMessage(window, message, wParam, lParam);
}

intptr_t ControlHandler::OnInitDialog(win32::Hwnd window, win32::LParam lParam) {
    owner_ = window;
    control_ = win32::GetDlgItem(window, id_);
    return PassInit(window, lParam);
}

void ControlHandler::Bind(Dialog* dialog, int32_t id, size_t offset) {
    dialog_ = dialog;
    id_ = id;
    offset_ = offset;
    if (dialog != nullptr && dialog->Handle() != 0) {
        owner_ = dialog->Handle();
        control_ = win32::GetDlgItem(owner_, id);
    }
}

// ---- SliderControl

void SliderControl::SetRange(double minimum, double maximum, double step) {
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    value_ = minimum - 1;
    reverse_ = false;
    notifyAlways_ = false;
    ApplyRange();
}

void SliderControl::ApplyRange() {
    if (control_ == 0 || !(step_ > 0)) return;
    win32::SendMessageA(control_, win32::kTbmSetRangeMin, 0, 0);
    win32::SendMessageA(control_, win32::kTbmSetRangeMax, 0,
                        static_cast<win32::LParam>(std::trunc((maximum_ - minimum_) / step_)));
}

void SliderControl::BindEdit(int32_t id, int32_t width, int32_t precision) {
    editId_ = id;
    width_ = width;
    precision_ = precision;
    if (owner_ != 0) edit_ = win32::GetDlgItem(owner_, id);
}

void SliderControl::ShowValue(double value) {
    if (edit_ == 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width_, precision_, value);
    win32::SetWindowTextA(edit_, text);
    win32::SendMessageA(edit_, win32::kEmSetSel, 0, -1);
}

void SliderControl::SetValue(double value) {
    if (value == value_) return;
    value = std::clamp(value, minimum_, maximum_);
    if (step_ > 0) value = minimum_ + step_ * std::trunc((value - minimum_) / step_ + 0.5);
    value_ = value;
    if (control_ != 0 && step_ > 0) {
        const double steps = reverse_ ? (maximum_ - value_) / step_ : (value_ - minimum_) / step_;
        win32::SendMessageA(control_, win32::kTbmSetPos, 1, static_cast<win32::LParam>(std::trunc(steps)));
    }
    ShowValue(value_);
}

void SliderControl::OnScroll(win32::Hwnd, uint16_t code) {
    const auto position =
        static_cast<double>(static_cast<int32_t>(win32::SendMessageA(control_, win32::kTbmGetPos, 0, 0)));
    value_ = reverse_ ? maximum_ - position * step_ : minimum_ + position * step_;
    ShowValue(value_);
    if (notifyAlways_ || code == win32::kTbEndTrack) {
        if (dialog_ != nullptr)
            dialog_->Handlers().ValueChanged(id_);
        else
            ValueChanged(id_);
    }
}

void SliderControl::Commit() {
    char text[kEditCharacters + 1] = {};
    win32::GetWindowTextA(edit_, text, sizeof text);
    const double typed = std::clamp(std::strtod(text, nullptr), minimum_, maximum_);
    ShowValue(typed);
    if (typed != value_) {
        SetValue(typed);
        if (dialog_ != nullptr)
            dialog_->Handlers().ValueChanged(id_);
        else
            ValueChanged(id_);
    }
}

intptr_t SliderControl::OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    if ((message == win32::kWmHScroll || message == win32::kWmVScroll) && control_ != 0 &&
        static_cast<win32::Hwnd>(lParam) == control_) {
        OnScroll(window, Low(wParam));
        return 1;
    }
    if (message == win32::kWmCommand && editId_ != 0 && Low(wParam) == static_cast<uint16_t>(editId_)) {
        switch (High(wParam)) {
        case win32::kEnSetFocus:
            win32::SendMessageA(edit_, win32::kEmSetSel, 0, -1);
            win32::SendMessageA(window, win32::kDmSetDefId, static_cast<win32::WParam>(editId_), 0);
            return 1;
        case win32::kEnKillFocus:
            win32::SendMessageA(window, win32::kDmSetDefId, kDefaultButton, 0);
            Commit();
            return 1;
        case 0:
            Commit();
            return 1;
        default:
            return 0;
        }
    }
    return ControlHandler::OnMessage(window, message, wParam, lParam);
}

intptr_t SliderControl::OnInitDialog(win32::Hwnd window, win32::LParam lParam) {
    owner_ = window;
    control_ = win32::GetDlgItem(window, id_);
    if (editId_ != 0) edit_ = win32::GetDlgItem(window, editId_);
    ApplyRange();
    return PassInit(window, lParam);
}

void SliderControl::Load(const void* record) {
    double stored = 0;
    std::memcpy(&stored, static_cast<const uint8_t*>(record) + offset_, sizeof stored);
    SetValue(stored);
    MessageHandler::Load(record);
}

void SliderControl::Store(void* record) {
    std::memcpy(static_cast<uint8_t*>(record) + offset_, &value_, sizeof value_);
    MessageHandler::Store(record);
}

void SliderControl::Enable(bool enable) {
    win32::EnableWindow(control_, enable);
    win32::EnableWindow(edit_, enable);
}

// ---- CheckBoxControl

void CheckBoxControl::SetValue(uint8_t value) {
    value_ = static_cast<uint8_t>(value & mask_);
    win32::SendMessageA(control_, win32::kBmSetCheck, value_ != 0 ? win32::kBstChecked : win32::kBstUnchecked,
                        0);
}

void CheckBoxControl::Load(const void* record) {
    SetValue(static_cast<const uint8_t*>(record)[offset_]);
    MessageHandler::Load(record);
}

void CheckBoxControl::Store(void* record) {
    uint8_t& byte = static_cast<uint8_t*>(record)[offset_];
    byte = static_cast<uint8_t>((byte & ~mask_) | value_);
    MessageHandler::Store(record);
}

intptr_t CheckBoxControl::OnCommand(win32::Hwnd, uint16_t, win32::Hwnd) {
    const bool checked = win32::SendMessageA(control_, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
    value_ = checked ? mask_ : 0;
    if (dialog_ != nullptr)
        dialog_->Handlers().ValueChanged(id_);
    else
        ValueChanged(id_);
    return 1;
}

// ---- SettingsPage

win32::Hwnd SettingsPage::Open(SettingsPage* page, win32::HInstance instance, win32::Hwnd parent,
                               const char* dialogTemplate) {
    if (page == nullptr) return 0;
    if (!page->CreateModeless(instance, parent, dialogTemplate) || page->Handle() == 0) {
        delete page;
        return 0;
    }
    return page->Handle();
}

intptr_t SettingsPage::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                  win32::LParam lParam) {
    if (message == kZpiPageMessage) {
        if (wParam < kZpiValidateSilently || wParam > kZpiValidateAndStore) return 0;
        const bool valid = Validate(static_cast<int32_t>(wParam));
        win32::SetWindowLongPtrA(window, win32::kDwlpMsgResult, valid ? 1 : 0);
        return 1;
    }
    const intptr_t answer = Dialog::DialogProc(window, message, wParam, lParam);
    if (message == win32::kWmInitDialog)
        win32::PostMessageA(window, win32::kWmCommand,
                            static_cast<win32::WParam>(static_cast<uint16_t>(browseId_)),
                            static_cast<win32::LParam>(win32::GetDlgItem(window, browseId_)));
    return answer;
}

void SettingsPage::NotifyParent() {
    const win32::Hwnd page = Handle();
    win32::SendMessageA(win32::GetParent(page), kZpiPageMessage, 0, static_cast<win32::LParam>(page));
}

} // namespace zpi
