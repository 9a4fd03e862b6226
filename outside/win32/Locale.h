// User-locale settings of the Windows kernel stand-in: the texts the locale query answers, which
// tests set; by default those of an English (United States) user.
#pragma once

#include <cstdint>

namespace win32 {

inline constexpr uint32_t kLocaleUserDefault = 0x0400;
inline constexpr uint32_t kLocaleSystemDefault = 0x0800;
// Settings (LCTYPE values).
inline constexpr uint32_t kLocaleSDecimal = 0x0000000E;  // decimal separator, default "."
inline constexpr uint32_t kLocaleSThousand = 0x0000000F; // thousands separator, default ","

// Copies the setting's text with its terminator into data (room for size bytes) and answers the
// bytes copied; size 0 answers the bytes needed and copies nothing. 0 with the last error
// kErrorInsufficientBuffer when it does not fit, kErrorInvalidParameter for an unknown locale or
// setting. Both locales answer the user's settings. Thread-safe.
int32_t GetLocaleInfoA(uint32_t locale, uint32_t type, char* data, int32_t size);

// Replaces the text of one setting (kLocaleSDecimal or kLocaleSThousand); null restores its
// default. Process-wide, for tests.
void SetUserLocaleInfoForTesting(uint32_t type, const char* text);

} // namespace win32
