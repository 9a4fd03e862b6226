// Internal errors of the framework: counted and sent to the debug log, never raised as a breakpoint.
#include "title/framework/InternalError.h"

#include <atomic>
#include <cstdio>

#include "outside/win32/DebuggerOutput.h"

namespace Lumaret::Implementation {

namespace {
std::atomic<uint32_t> g_internalErrors{0};
} // namespace

void ReportInternalError(const char* what) {
    g_internalErrors.fetch_add(1, std::memory_order_relaxed);
    char text[256];
    std::snprintf(text, sizeof text, "Lumaret internal error: %s\n", what ? what : "");
    win32::OutputDebugStringA(text);
}

uint32_t InternalErrorCount() {
    return g_internalErrors.load(std::memory_order_relaxed);
}

} // namespace Lumaret::Implementation
