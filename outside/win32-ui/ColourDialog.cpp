// The scripted colour picker: answers and records under one lock.
#include "outside/win32-ui/ColourDialog.h"

#include <deque>
#include <mutex>
#include <optional>

namespace win32 {
namespace {

// Stands in for a modal picker with a queue of answers and a list of recorded calls, both guarded
// by one mutex. Tests queue choices or cancels, ChooseColorA uses up one per call in order, and
// the calls are read back afterwards.
struct ColourScript {
    std::mutex lock;
    std::deque<std::optional<uint32_t>> answers; // empty optional: a cancel
    std::vector<ColourDialogCall> calls;
};

ColourScript& Script() {
    static ColourScript script;
    return script;
}

} // namespace

bool ChooseColorA(ChooseColour* record) {
    if (!record || !record->customColours) return false;
    ColourScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    // Recording comes before the answer is looked up, so cancelled and unanswered calls are listed
    // too. Sixteen colours are read, so the array must be that long.
    script.calls.push_back(
        {*record, std::vector<uint32_t>(record->customColours, record->customColours + 16)});
    if (script.answers.empty()) return false;
    // Copied out because pop_front destroys the queued element. The caller's result changes only
    // for a real choice.
    const std::optional<uint32_t> answer = script.answers.front();
    script.answers.pop_front();
    if (!answer) return false;
    record->result = *answer;
    return true;
}

void QueueColourChoice(uint32_t colour) {
    ColourScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.emplace_back(colour);
}

void QueueColourCancel() {
    ColourScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.emplace_back(std::nullopt);
}

std::vector<ColourDialogCall> ColourDialogCalls() {
    ColourScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    return script.calls;
}

void ResetColourDialogs() {
    ColourScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.clear();
    script.calls.clear();
}

} // namespace win32
