// Message boxes and beeps of the user-interface stand-in: each box is recorded and answered from a
// queue that tests fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// Button sets (low four bits of the style).
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
// Icons.
inline constexpr uint32_t kMbIconStop = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconExclamation = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;
// Modality: the box disables every top-level window of the calling thread, not only its owner.
inline constexpr uint32_t kMbTaskModal = 0x2000;
// The box stays above every window of every program (recorded only here).
inline constexpr uint32_t kMbSystemModal = 0x1000;

// Answers of a box: the button the user pressed.
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdAbort = 3;
inline constexpr int32_t kIdRetry = 4;
inline constexpr int32_t kIdIgnore = 5;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

// Shows a modal box and waits for the answer. Here: records the call, then takes the oldest
// queued answer. With nothing queued the box is declined as a user closing it would: Cancel for a
// set with a Cancel button, No for Yes/No, Abort for Abort/Retry/Ignore, OK for OK alone. Null
// texts are recorded as empty. Thread-safe.
int32_t MessageBoxA(Hwnd owner, const char* text, const char* caption, uint32_t style);
// The same with the language of the box's buttons (0: the user's), which is recorded.
int32_t MessageBoxExA(Hwnd owner, const char* text, const char* caption, uint32_t style, uint16_t language);

// Plays the system sound of the kind (an icon value, or 0xFFFFFFFF for the simple beep); here
// it is only counted. Always succeeds.
bool MessageBeep(uint32_t kind);

// ---- Script and record, for tests.

struct MessageBoxCall {
    Hwnd owner = 0;
    std::string text;
    std::string caption;
    uint32_t style = 0;
    uint16_t language = 0; // MessageBoxExA's; 0 for MessageBoxA
};

// Queues the answer of the next box (any value, including ones no button gives).
void QueueMessageBoxAnswer(int32_t answer);
// Every box shown since the last reset, oldest first.
std::vector<MessageBoxCall> MessageBoxCalls();
// The kinds of every beep since the last reset, oldest first.
std::vector<uint32_t> MessageBeeps();
// Called with each box as it is shown, before it is answered, on the thread that shows it: a test
// does there what the user would do while the box is up (put a disc in, say). Empty: none.
using MessageBoxObserver = std::function<void(const MessageBoxCall&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);
// Empties the answer queue and both records, and removes the observer.
void ResetMessageBoxes();

} // namespace win32
