// User-locale settings of the Windows kernel stand-in: the texts the locale query answers, which
// tests set (by default those of an English (United States) user), with the day and month names and
// the collation of a glibc locale that tests choose; string comparison and date and time formatting
// in that locale.
#pragma once

#include <cstdint>

namespace win32 {

struct SystemTime;

inline constexpr uint32_t kLocaleUserDefault = 0x0400;
inline constexpr uint32_t kLocaleSystemDefault = 0x0800;
// Settings (LCTYPE values).
inline constexpr uint32_t kLocaleSDecimal = 0x0000000E;    // decimal separator, default "."
inline constexpr uint32_t kLocaleSThousand = 0x0000000F;   // thousands separator, default ","
inline constexpr uint32_t kLocaleSShortDate = 0x0000001F;  // short date picture, default "M/d/yyyy"
inline constexpr uint32_t kLocaleSLongDate = 0x00000020;   // long date picture, default "dddd, MMMM d, yyyy"
inline constexpr uint32_t kLocaleS1159 = 0x00000028;       // morning designator, default "AM"
inline constexpr uint32_t kLocaleS2359 = 0x00000029;       // afternoon designator, default "PM"
inline constexpr uint32_t kLocaleSTimeFormat = 0x00001003; // time picture, default "h:mm:ss tt"

// Copies the setting's text with its terminator into data (room for size bytes) and answers the
// bytes copied; size 0 answers the bytes needed and copies nothing. 0 with the last error
// kErrorInsufficientBuffer when it does not fit, kErrorInvalidParameter for an unknown locale or
// setting. Both locales answer the user's settings. Thread-safe.
int32_t GetLocaleInfoA(uint32_t locale, uint32_t type, char* data, int32_t size);

// Replaces the text of one of the settings above; null restores its default. Process-wide, for tests.
void SetUserLocaleInfoForTesting(uint32_t type, const char* text);
// The glibc locale ("de_DE.UTF-8", "ja_JP.UTF-8"...) whose day and month names and collation the
// user locale has; null or "C" (the default): English names and byte order. A locale that glibc
// cannot open makes the comparison and formatting calls fail with kErrorInvalidParameter.
// Process-wide, for tests.
void SetUserLocaleNamesForTesting(const char* glibcLocale);

// Comparison flags.
inline constexpr uint32_t kNormIgnoreCase = 0x00000001;
inline constexpr uint32_t kNormIgnoreNonSpace = 0x00000002;
inline constexpr uint32_t kNormIgnoreSymbols = 0x00000004;
inline constexpr uint32_t kNormIgnoreKanaType = 0x00010000;
inline constexpr uint32_t kNormIgnoreWidth = 0x00020000;
// Comparison results.
inline constexpr int32_t kCstrLessThan = 1;
inline constexpr int32_t kCstrEqual = 2;
inline constexpr int32_t kCstrGreaterThan = 3;
// Error of flags outside the ones above.
inline constexpr uint32_t kErrorInvalidFlags = 1004;

// Compares two texts of the ANSI code page (a count of -1: up to the terminator; with a count NUL
// characters are compared as part of the text) by the locale's collation after the foldings the
// flags ask for (case; symbols, that is punctuation and spaces,
// removed; full-width forms as their ASCII ones; katakana as hiragana; the non-spacing flag is
// accepted and changes nothing). kCstrLessThan, kCstrEqual or kCstrGreaterThan; 0 with the last
// error for a null text or unknown locale (kErrorInvalidParameter) or unknown flags
// (kErrorInvalidFlags). Thread-safe.
int32_t CompareStringA(uint32_t locale, uint32_t flags, const char* a, int32_t countA, const char* b,
                       int32_t countB);
// CompareStringA of two NUL-terminated texts in the user locale, as -1, 0 or 1 (0 also when the
// comparison fails).
int32_t lstrcmpA(const char* a, const char* b);

// Date and time formatting flags.
inline constexpr uint32_t kDateShortDate = 0x00000001;
inline constexpr uint32_t kDateLongDate = 0x00000002;
inline constexpr uint32_t kTimeNoSeconds = 0x00000002;

// Formats the date (null: today) by the picture (null: the locale's short or long date as the flags
// say): d, dd (day), ddd, dddd (short and full weekday name), M, MM (month), MMM, MMMM (short and full
// month name), y, yy, yyyy (year), text in single quotes ('' a quote) as it stands, every other
// character as it stands. Names come from the user locale's glibc locale in the ANSI code page.
// Answers the bytes written with the terminator (size 0: needed, nothing written); 0 with the last
// error for an unknown locale, a picture together with a date flag, or a month or day out of range
// (kErrorInvalidParameter) or a buffer too small (kErrorInsufficientBuffer).
int32_t GetDateFormatA(uint32_t locale, uint32_t flags, const SystemTime* date, const char* picture,
                       char* buffer, int32_t size);
// The same for times: h, hh (12-hour), H, HH (24-hour), m, mm, s, ss, t (first letter of the
// designator), tt (the designator). kTimeNoSeconds drops the seconds with the separator before them.
int32_t GetTimeFormatA(uint32_t locale, uint32_t flags, const SystemTime* time, const char* picture,
                       char* buffer, int32_t size);
// Calls back with each date picture of the locale for the flags (kDateShortDate or kDateLongDate;
// this stand-in has one of each) until the callback answers false. False with kErrorInvalidParameter
// for a null callback, an unknown locale or other flags.
using DateFormatEnumProcA = bool (*)(char* picture);
bool EnumDateFormatsA(DateFormatEnumProcA callback, uint32_t locale, uint32_t flags);

} // namespace win32
