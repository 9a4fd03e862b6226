// The burn progress window: a modal dialog (resource 201) that shows the copy being made, the current
// task and the whole export, and takes the user's cancel request; the worker thread drives it while
// the host's thread runs its loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "outside/win32-ui/Windows.h"

namespace korvel {

class CProgressWindow {
public:
    // The cancel request is the given flag (the export session's, which the encoder also reads).
    explicit CProgressWindow(std::atomic<bool>& cancelRequest) : cancel_(cancelRequest) {}
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    // Copies n, current copy 1; clears a cancel request left from earlier. Also announces that the
    // window will be shown: until it is open (or has closed), the operations below wait for it.
    void SetCopyCount(int32_t n);
    // Shows "copy / copies" in 1062.
    void SetCurrentCopy(int32_t n);
    // Task bar from low to high (16 bits each), position 0, step 1; the name in 1064.
    void StartTask(const std::string& name, int32_t low, int32_t high);
    void SetTotalRange(int32_t low, int32_t high);
    void AdvanceTotal(int32_t n);
    // To the position when it is not -1, else by the step.
    void AdvanceTask(int32_t step, int32_t position);
    // The cancel request; with ask and a request pending, the user confirms it first (No clears it).
    bool AskCancel(bool ask);
    // Shows the title (1064) and message (1068), the button reads "关闭"; the window then stays until
    // the user presses it.
    void Finish(const std::string& title, const std::string& message);

    // On the host's thread: shows the dialog modally over owner and answers how it ended (1 closed by
    // the export, 2 by the user after Finish, -1 when it could not be shown).
    intptr_t Run(win32::Hwnd owner);
    // Ends the running window with result (any thread).
    void Close(intptr_t result);

    win32::Hwnd Window() const { return window_.load(); }
    bool Finished() const { return finished_.load(); }
    int32_t Span() const { return span_; }

    static intptr_t DialogProc(win32::Hwnd dialog, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam);

private:
    // Waits while the window is announced but not open yet; answers its handle (0 when closed).
    win32::Hwnd Ready();
    void Send(int32_t id, uint32_t message, win32::WParam wParam, win32::LParam lParam);
    void Text(int32_t id, const std::string& text);

    std::atomic<win32::Hwnd> window_{0};
    int32_t copies_ = 1;
    int32_t current_ = 1;
    std::atomic<bool>& cancel_;
    std::atomic<bool> finished_{false};
    int32_t span_ = 0;
    std::mutex lock_;
    std::condition_variable opened_;
    bool pending_ = false; // announced by SetCopyCount, not yet open or closed
};

// Control identifiers of dialog 201.
inline constexpr int32_t kIdCopyCounter = 1062;
inline constexpr int32_t kIdTaskName = 1064;
inline constexpr int32_t kIdTotalBar = 1065;
inline constexpr int32_t kIdTaskBar = 1066;
inline constexpr int32_t kIdCopyCaption = 1067;
inline constexpr int32_t kIdErrorText = 1068;
inline constexpr int32_t kIdCancelButton = 2;

} // namespace korvel
