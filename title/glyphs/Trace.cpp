// The trace file's switch, lock and appends.
#include "title/glyphs/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "outside/win32/CRuntime.h"

namespace glyphs {

namespace {

std::atomic<bool> g_tracing{false};

// A function-local static is ready by its first use, so StartTrace can lock it from a load-time
// constructor, whatever the order of static initialisation.
std::mutex& TraceLock() {
    static std::mutex lock;
    return lock;
}

// Appends the text, under the lock.
void Append(const char* text) {
    std::lock_guard guard(TraceLock());
    if (std::FILE* file = win32::OpenFileA(kTraceFile, "a+")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

} // namespace

void StartTrace() {
    // Opening with "r" never creates the file, so a missing file leaves the trace off.
    std::FILE* probe = win32::OpenFileA(kTraceFile, "r");
    if (probe == nullptr) return;
    std::fclose(probe);
    if (std::FILE* emptied = win32::OpenFileA(kTraceFile, "w+")) std::fclose(emptied);
    g_tracing = true;
    Append("********** Start ***\n");
}

void EndTrace() {
    if (!g_tracing) return;
    Append("********** End ***\n");
    Append("OK\n");
    g_tracing = false;
}

bool Tracing() {
    return g_tracing;
}

void Trace(const char* format, ...) {
    if (!g_tracing) return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // Cuts the text to 1023 characters and a terminating null; the caller's format supplies the
    // line break.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Append(line);
}

} // namespace glyphs
