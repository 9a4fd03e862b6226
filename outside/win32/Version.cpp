// Operating-system version query of the Windows kernel stand-in.
#include "outside/win32/Version.h"

#include <atomic>

namespace win32 {
namespace {
std::atomic<bool> g_windows9x{false};
} // namespace

bool GetVersionEx(OsVersionInfo* info) noexcept {
    if (info == nullptr) return false;
    if (g_windows9x.load(std::memory_order_relaxed)) {
        info->majorVersion = 4;
        info->minorVersion = 10;
        info->buildNumber = 2222;
        info->platformId = kVerPlatformWin32Windows;
        return true;
    }
    info->majorVersion = 5;
    info->minorVersion = 1;
    info->buildNumber = 2600;
    info->platformId = kVerPlatformWin32NT;
    return true;
}

void SetWindows9xForTesting(bool windows9x) noexcept {
    g_windows9x.store(windows9x, std::memory_order_relaxed);
}

} // namespace win32
