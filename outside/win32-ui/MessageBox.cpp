// Message boxes and beeps of the user-interface stand-in.
#include "outside/win32-ui/MessageBox.h"

#include <deque>
#include <mutex>
#include <utility>

namespace win32 {
namespace {

// One shared state holds the scripted answers, the observer and the records of boxes and beeps,
// all behind a single lock. Showing a box first calls the observer, then records the box and takes
// an answer, falling back to a refusal when none is queued. Records are handed out as copies, so a
// caller can read them while other threads go on.
struct MessageBoxState {
    std::mutex lock;
    std::deque<int32_t> answers;
    std::vector<MessageBoxCall> calls;
    std::vector<uint32_t> beeps;
    MessageBoxObserver observer;
};

MessageBoxState& SharedMessageBoxState() {
    static MessageBoxState state;
    return state;
}

// Only the low four bits choose the button set, so icons and modality do not matter: 0x24
// (question icon, Yes/No) gives 4 and answers kIdNo.
int32_t DeclineAnswer(uint32_t style) {
    switch (style & 0xF) {
    case kMbOk:
        return kIdOk;
    case kMbAbortRetryIgnore:
        return kIdAbort;
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdCancel; // OK/Cancel, Yes/No/Cancel, Retry/Cancel and unknown sets
    }
}

} // namespace

int32_t MessageBoxA(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    return MessageBoxExA(owner, text, caption, style, 0);
}

int32_t MessageBoxExA(Hwnd owner, const char* text, const char* caption, uint32_t style, uint16_t language) {
    MessageBoxState& state = SharedMessageBoxState();
    const MessageBoxCall call{owner, text ? text : "", caption ? caption : "", style, language};
    MessageBoxObserver observer;
    {
        // The lock is not recursive, so an observer that queues an answer or shows another box
        // would deadlock if it were called under it.
        std::lock_guard<std::mutex> hold(state.lock);
        observer = state.observer;
    }
    // Outside the lock: the observer may act as the user would, while the box is up.
    if (observer) observer(call);
    // The answer is taken after the observer returns, so one it queues can serve this very box.
    // The box also enters the record only now, after any box the observer itself showed.
    std::lock_guard<std::mutex> hold(state.lock);
    state.calls.push_back(call);
    if (state.answers.empty()) return DeclineAnswer(style);
    const int32_t answer = state.answers.front();
    state.answers.pop_front();
    return answer;
}

bool MessageBeep(uint32_t kind) {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.beeps.push_back(kind);
    return true;
}

void QueueMessageBoxAnswer(int32_t answer) {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.push_back(answer);
}

std::vector<MessageBoxCall> MessageBoxCalls() {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.calls;
}

std::vector<uint32_t> MessageBeeps() {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.beeps;
}

void SetMessageBoxObserver(MessageBoxObserver observer) {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.observer = std::move(observer);
}

void ResetMessageBoxes() {
    MessageBoxState& state = SharedMessageBoxState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.observer = nullptr;
    state.answers.clear();
    state.calls.clear();
    state.beeps.clear();
}

} // namespace win32
