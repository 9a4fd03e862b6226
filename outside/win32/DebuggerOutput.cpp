// Debugger output of the Windows kernel stand-in.
#include "outside/win32/DebuggerOutput.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace win32 {
namespace {

// Debug text goes to one replaceable sink, kept behind a mutex. Breakpoints and the debugger query
// instead read /proc/self/status afresh on each call, so a tracer that attaches later is noticed.
// Mutex and sink are function-local statics, built at first use.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DebugOutputSink>& Sink() {
    static std::shared_ptr<DebugOutputSink> sink;
    return sink;
}

std::atomic<uint32_t> g_debugBreaks{0};

bool Traced() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // atoi skips the blank after the colon; a tracer id of 0 means untraced.
            traced = std::atoi(line + 10) != 0;
            break;
        }
    std::fclose(status);
    return traced;
}

} // namespace

void DebugBreak() {
    g_debugBreaks.fetch_add(1);
    // Raised only when traced, because an unhandled SIGTRAP ends the process.
    if (Traced()) std::raise(SIGTRAP);
}

uint32_t DebugBreakCount() {
    return g_debugBreaks.load();
}

bool IsDebuggerPresent() {
    return Traced();
}

void OutputDebugStringA(const char* text) {
    // The copy keeps a replaced sink alive during its call, which runs unlocked so the sink may
    // itself call SetDebugOutputSink.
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
