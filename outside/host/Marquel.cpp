// The recording AppMain of the host library stand-in.
#include "outside/host/Marquel.h"

#include <mutex>

namespace host {

namespace {

std::mutex g_appMainMutex;
AppMainCall g_lastCall;
int32_t g_appMainResult = 0;

} // namespace

AppMainCall LastAppMainCall() {
    std::lock_guard guard(g_appMainMutex);
    return g_lastCall;
}

void SetAppMainResultForTesting(int32_t result) {
    std::lock_guard guard(g_appMainMutex);
    g_appMainResult = result;
    g_lastCall = AppMainCall{};
}

} // namespace host

extern "C" int32_t AppMain(void* instance, void* previousInstance, const char* commandLine,
                           int32_t showState) {
    std::lock_guard guard(host::g_appMainMutex);
    const int32_t calls = host::g_lastCall.calls + 1;
    host::g_lastCall = {instance, previousInstance, commandLine ? commandLine : "", showState, calls};
    return host::g_appMainResult;
}
