// Operating-system version query of the Windows kernel stand-in.
#include "outside/win32/Version.h"

#include <atomic>
#include <thread>

namespace win32 {
namespace {
// Answers version and processor-count queries from process-wide settings that tests can change.
// GetVersionEx asks the forced version first, then the 95/98 switch, then the NT 4.0 switch, and
// otherwise reports 5.1. GetVersion packs whatever GetVersionEx filled in, so each switch reaches
// both queries.
std::atomic<bool> g_windows9x{false};
std::atomic<bool> g_windowsNT4{false};
std::atomic<uint32_t> g_processorCount{0};
// The version tests set: 0 none, 1 answer it, 2 fail. Set before the threads that read it start.
std::atomic<int> g_versionOverride{0};
OsVersionInfo g_overriddenVersion;
} // namespace

bool GetVersionEx(OsVersionInfo* info) noexcept {
    if (info == nullptr) return false;
    // The acquire load pairs with the release store in SetVersionForTesting: a thread that sees 1
    // here also sees the g_overriddenVersion written before it.
    if (const int forced = g_versionOverride.load(std::memory_order_acquire); forced != 0) {
        if (forced == 1) *info = g_overriddenVersion;
        return forced == 1;
    }
    if (g_windows9x.load(std::memory_order_relaxed)) {
        info->majorVersion = 4;
        info->minorVersion = 10;
        info->buildNumber = 2222;
        info->platformId = kVerPlatformWin32Windows;
        return true;
    }
    if (g_windowsNT4.load(std::memory_order_relaxed)) {
        info->majorVersion = 4;
        info->minorVersion = 0;
        info->buildNumber = 1381;
        info->platformId = kVerPlatformWin32NT;
        return true;
    }
    info->majorVersion = 5;
    info->minorVersion = 1;
    info->buildNumber = 2600;
    info->platformId = kVerPlatformWin32NT;
    return true;
}

uint32_t GetVersion() noexcept {
    OsVersionInfo info;
    // The result is ignored: on a forced failure info keeps its zeros, and the word becomes
    // 0x80000000.
    GetVersionEx(&info);
    // 5.1 build 2600 gives 0x0105, then 0x0A280105 with the build; 4.10 on the 95/98 family gives
    // 0x80000A04.
    const uint32_t word = (info.majorVersion & 0xFF) | (info.minorVersion & 0xFF) << 8;
    if (info.platformId == kVerPlatformWin32NT) return word | (info.buildNumber & 0x7FFF) << 16;
    return word | 0x80000000u;
}

void SetWindows9xForTesting(bool windows9x) noexcept {
    g_windows9x.store(windows9x, std::memory_order_relaxed);
}

void SetWindowsNT4ForTesting(bool nt4) noexcept {
    g_windowsNT4.store(nt4, std::memory_order_relaxed);
}

void SetVersionForTesting(const OsVersionInfo* info, bool fail) noexcept {
    if (info != nullptr) g_overriddenVersion = *info;
    // A true fail wins even when info is given.
    g_versionOverride.store(fail ? 2 : info != nullptr ? 1 : 0, std::memory_order_release);
}

uint32_t GetProcessorCount() noexcept {
    const uint32_t forced = g_processorCount.load(std::memory_order_relaxed);
    if (forced != 0) return forced;
    const unsigned machine = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return machine == 0 ? 1 : machine;
}

void SetProcessorCountForTesting(uint32_t count) noexcept {
    g_processorCount.store(count, std::memory_order_relaxed);
}

} // namespace win32
