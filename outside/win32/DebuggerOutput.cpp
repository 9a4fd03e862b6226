// Debugger output of the Windows kernel stand-in.
#include "outside/win32/DebuggerOutput.h"

#include <memory>
#include <mutex>

namespace win32 {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DebugOutputSink>& Sink() {
    static std::shared_ptr<DebugOutputSink> sink;
    return sink;
}

} // namespace

void OutputDebugStringA(const char* text) {
    std::shared_ptr<DebugOutputSink> sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink && *sink) (*sink)(text != nullptr ? text : "");
}

void SetDebugOutputSink(DebugOutputSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = sink ? std::make_shared<DebugOutputSink>(std::move(sink)) : nullptr;
}

} // namespace win32
