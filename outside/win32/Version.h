// Operating-system version query of the Windows kernel stand-in; it answers the NT platform family.
#pragma once

#include <cstdint>

namespace win32 {

// Platform families of OsVersionInfo::platformId.
inline constexpr uint32_t kVerPlatformWin32s = 0;
inline constexpr uint32_t kVerPlatformWin32Windows = 1;
inline constexpr uint32_t kVerPlatformWin32NT = 2;

struct OsVersionInfo {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
};

// Fills *info with the system's version: the NT family (5.1, build 2600) unless a switch below
// chose another system. False for a null pointer.
bool GetVersionEx(OsVersionInfo* info) noexcept;

// The same version as one word: major version in bits 0-7, minor in bits 8-15; on the NT family
// the build number in bits 16-30 and bit 31 clear; on the 95/98 family bit 31 set.
uint32_t GetVersion() noexcept;

// Makes GetVersionEx answer the Windows 95/98 family (4.10, build 2222) when true, the NT family
// when false (the default); process-wide, for tests of the code paths of the older family.
void SetWindows9xForTesting(bool windows9x) noexcept;

// Makes the NT family answer Windows NT 4.0 (4.0, build 1381) when true, 5.1 when false (the
// default); process-wide, for tests. The 95/98 switch above wins over it.
void SetWindowsNT4ForTesting(bool nt4) noexcept;

// Makes GetVersionEx answer *info (null: the switches above again), or fail when fail is true;
// process-wide, for tests of code that tells every version apart. Wins over both switches.
void SetVersionForTesting(const OsVersionInfo* info, bool fail = false) noexcept;

} // namespace win32

namespace win32 {

// The number of processors of the machine (the system information's processor count), at least 1,
// unless a test set another.
uint32_t GetProcessorCount() noexcept;
// Makes GetProcessorCount answer count (0: the machine's own again); process-wide, for tests.
void SetProcessorCountForTesting(uint32_t count) noexcept;

} // namespace win32
