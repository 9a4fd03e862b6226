// Start and stop of the 2-D graphics stand-in: tokens of the open sessions.
#include "outside/gdiplus/Startup.h"

#include "outside/win32/Modules.h"

#include <iterator>
#include <mutex>
#include <set>

namespace gdiplus {
namespace {

std::mutex gSessionMutex;
// Never destroyed: a library still holding a session may shut it down from its own static
// destructors at exit, which can run after a function-local static made later would be gone.
std::set<uintptr_t>& Sessions() {
    static auto* sessions = new std::set<uintptr_t>();
    return *sessions;
}
uintptr_t gLastToken = 0;

} // namespace

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* /*output*/) {
    if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
    std::lock_guard<std::mutex> hold(gSessionMutex);
    *token = ++gLastToken;
    Sessions().insert(*token);
    return Ok;
}

void GdiplusShutdown(uintptr_t token) {
    std::lock_guard<std::mutex> hold(gSessionMutex);
    Sessions().erase(token);
}

int32_t GdiplusSessionCount() {
    std::lock_guard<std::mutex> hold(gSessionMutex);
    return int32_t(Sessions().size());
}

bool EnterGdiplusModule() {
    const win32::ModuleExport exports[] = {
        {0, "GdiplusStartup", reinterpret_cast<void*>(&GdiplusStartup)},
        {0, "GdiplusShutdown", reinterpret_cast<void*>(&GdiplusShutdown)},
    };
    return win32::RegisterModule("gdiplus.dll", exports, std::size(exports));
}

void LeaveGdiplusModule() {
    win32::UnregisterModule("gdiplus.dll");
}

} // namespace gdiplus
