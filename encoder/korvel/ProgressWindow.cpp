// The burn progress window over the dialogs of the user-interface stand-in. Its operations send
// messages to the dialog's controls from the worker's thread; the cancel request and the finished
// flag are atomics shared with the dialog's thread.
#include "encoder/korvel/ProgressWindow.h"

#include <cstdio>

#include "encoder/korvel/DiscBuilder.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/MessageBox.h"

namespace korvel {

namespace {

// Dialog 201, in dialog units; its fixed texts in code page 936: "烧录进程" (caption), "烧录光盘",
// "当前任务进程", "总进程" and "取消烧录(&C)".
const win32::DialogItem kProgressItems[] = {
    {"static", "\xC9\xD5\xC2\xBC\xB9\xE2\xC5\xCC", kIdCopyCaption, 0, 7, 7, 41, 12},
    {"edit", nullptr, kIdCopyCounter, win32::kEsReadOnly, 53, 7, 42, 12},
    {"button", "\xB5\xB1\xC7\xB0\xC8\xCE\xCE\xF1\xBD\xF8\xB3\xCC", -1, win32::kBsGroupBox, 7, 19, 277, 85},
    {"edit", nullptr, kIdTaskName, win32::kEsReadOnly, 17, 33, 78, 12},
    {win32::kProgressClass, nullptr, kIdTaskBar, 0, 16, 50, 258, 15},
    {"edit", nullptr, kIdErrorText, win32::kEsReadOnly | win32::kEsMultiline, 17, 70, 258, 26},
    {"button", "\xD7\xDC\xBD\xF8\xB3\xCC", -1, win32::kBsGroupBox, 7, 106, 277, 50},
    {win32::kProgressClass, nullptr, kIdTotalBar, 0, 17, 125, 258, 15},
    {"button", "\xC8\xA1\xCF\xFB\xC9\xD5\xC2\xBC(&C)", kIdCancelButton, 0, 98, 166, 94, 14},
};
const win32::DialogTemplate kProgressDialog{"\xC9\xD5\xC2\xBC\xBD\xF8\xB3\xCC",
                                            win32::kDsModalFrame,
                                            291,
                                            187,
                                            kProgressItems,
                                            sizeof kProgressItems / sizeof kProgressItems[0]};

win32::LParam Range16(int32_t low, int32_t high) {
    return win32::LParam(uint16_t(low)) | (win32::LParam(uint16_t(high)) << 16);
}

} // namespace

win32::Hwnd CProgressWindow::Ready() {
    std::unique_lock<std::mutex> hold(lock_);
    opened_.wait(hold, [&] { return !pending_; });
    return window_.load();
}

void CProgressWindow::Send(int32_t id, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (const win32::Hwnd window = Ready())
        (void)win32::SendDlgItemMessageA(window, id, message, wParam, lParam);
}

void CProgressWindow::Text(int32_t id, const std::string& text) {
    if (const win32::Hwnd window = Ready()) (void)win32::SetDlgItemTextA(window, id, text.c_str());
}

void CProgressWindow::SetCopyCount(int32_t n) {
    copies_ = n;
    current_ = 1;
    cancel_ = false;
    // Cleared here, before the worker starts, not when the window opens: a worker that finishes
    // before the host's thread shows the window must still let the press end it.
    finished_ = false;
    std::lock_guard<std::mutex> hold(lock_);
    if (window_.load() == 0) pending_ = true;
}

void CProgressWindow::SetCurrentCopy(int32_t n) {
    current_ = n;
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", current_, copies_);
    Text(kIdCopyCounter, text);
}

void CProgressWindow::StartTask(const std::string& name, int32_t low, int32_t high) {
    Send(kIdTaskBar, win32::kPbmSetRange, 0, Range16(low, high));
    Send(kIdTaskBar, win32::kPbmSetPos, 0, 0);
    Send(kIdTaskBar, win32::kPbmSetStep, 1, 0);
    Text(kIdTaskName, name);
    span_ = high - low;
}

void CProgressWindow::SetTotalRange(int32_t low, int32_t high) {
    Send(kIdTotalBar, win32::kPbmSetRange, 0, Range16(low, high));
    Send(kIdTotalBar, win32::kPbmSetStep, 1, 0);
    Send(kIdTotalBar, win32::kPbmSetPos, 0, 0);
}

void CProgressWindow::AdvanceTotal(int32_t n) {
    Send(kIdTotalBar, win32::kPbmDeltaPos, win32::WParam(int64_t(n)), 0);
}

void CProgressWindow::AdvanceTask(int32_t step, int32_t position) {
    if (position != -1)
        Send(kIdTaskBar, win32::kPbmSetPos, win32::WParam(int64_t(position)), 0);
    else
        Send(kIdTaskBar, win32::kPbmDeltaPos, win32::WParam(int64_t(step)), 0);
}

bool CProgressWindow::AskCancel(bool ask) {
    if (ask && cancel_.load()) {
        const std::string text = KorvelText(kTextCancelBurnQuestion);
        const std::string caption = KorvelText(kTextCancelBurnCaption);
        if (win32::MessageBoxA(window_.load(), text.c_str(), caption.c_str(),
                               win32::kMbIconExclamation | win32::kMbYesNo) == win32::kIdNo)
            cancel_ = false;
    }
    return cancel_.load();
}

void CProgressWindow::Finish(const std::string& title, const std::string& message) {
    // Finished before the button says "close": a press as soon as it does must end the window.
    finished_ = true;
    Text(kIdTaskName, title);
    Text(kIdErrorText, message);
    Text(kIdCancelButton, KorvelText(kTextClose));
}

intptr_t CProgressWindow::Run(win32::Hwnd owner) {
    const intptr_t result = win32::DialogBoxIndirectParamA(nullptr, &kProgressDialog, owner, &DialogProc,
                                                           win32::LParam(reinterpret_cast<intptr_t>(this)));
    std::lock_guard<std::mutex> hold(lock_);
    window_ = 0;
    pending_ = false; // a window that could not be shown releases the waiting worker too
    opened_.notify_all();
    return result;
}

void CProgressWindow::Close(intptr_t result) {
    if (const win32::Hwnd window = Ready()) (void)win32::EndDialog(window, result);
}

intptr_t CProgressWindow::DialogProc(win32::Hwnd dialog, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        auto* self = reinterpret_cast<CProgressWindow*>(lParam);
        win32::SetWindowLongPtrA(dialog, win32::kGwlUserData, lParam);
        std::lock_guard<std::mutex> hold(self->lock_);
        self->window_ = dialog;
        self->pending_ = false;
        self->opened_.notify_all();
        return 1;
    }
    auto* self = reinterpret_cast<CProgressWindow*>(win32::GetWindowLongPtrA(dialog, win32::kGwlUserData));
    if (self == nullptr || message != win32::kWmCommand) return 0;
    // Button 2 clicked; other notifications are ignored.
    if ((wParam & 0xFFFF) == uint32_t(kIdCancelButton) && ((wParam >> 16) & 0xFFFF) == win32::kBnClicked) {
        self->cancel_ = true;
        if (self->finished_.load()) win32::EndDialog(dialog, 2);
        return 1;
    }
    return 0;
}

} // namespace korvel
