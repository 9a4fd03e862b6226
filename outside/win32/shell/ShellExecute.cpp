// The recorded shell requests, under one lock.
#include "outside/win32/shell/ShellExecute.h"

#include <deque>
#include <mutex>

namespace win32 {

namespace {

// Keeps the log of requests and the queue of prepared answers behind one lock, so a request is
// logged and its answer taken in one step, and a reset empties both together. The log is handed
// out as a copy, which later requests do not change.
struct ShellRecord {
    std::mutex lock;
    std::vector<ShellExecuteCall> calls;
    std::deque<intptr_t> answers;
};

ShellRecord& Record() {
    static ShellRecord record;
    return record;
}

std::string OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

intptr_t ShellExecuteA(uint32_t owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int32_t show) {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    r.calls.push_back({owner, OrEmpty(verb), OrEmpty(file), OrEmpty(parameters), OrEmpty(directory), show});
    // Answers are used up in the order they were queued: after queueing 5 and 33, three requests
    // get 5, 33 and 42.
    if (r.answers.empty()) return 42;
    const intptr_t answer = r.answers.front();
    r.answers.pop_front();
    return answer;
}

void QueueShellExecuteAnswer(intptr_t answer) {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    r.answers.push_back(answer);
}

std::vector<ShellExecuteCall> ShellExecuteCalls() {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.calls;
}

void ResetShellExecuteCalls() {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    r.calls.clear();
    r.answers.clear();
}

} // namespace win32
