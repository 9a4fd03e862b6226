// Windows code-page conversion stand-in: 16-bit text to and from code-page bytes over iconv.
#pragma once

#include <cstdint>

namespace win32 {

// Code page 0 names the ANSI code page.
inline constexpr uint32_t kCodePageAnsi = 0;

// The system's default language identifier (primary language in the low ten bits): 0x0409 (English,
// United States) unless a test chose another with SetSystemDefaultLangIDForTesting (0x0411 for
// Japanese).
uint16_t GetSystemDefaultLangID() noexcept;
void SetSystemDefaultLangIDForTesting(uint16_t language) noexcept;

// The ANSI code page: 1252 unless SetAnsiCodePage chose another.
uint32_t GetACP() noexcept;

// Makes a known code page the ANSI code page; false (and no change) for an unknown one.
// A process-wide setting, meant to be made before conversions start.
bool SetAnsiCodePage(uint32_t codePage) noexcept;

// True for the code pages this system converts: 1252 (Western), 932 (Japanese), 936 (Simplified
// Chinese), 949 (Korean), 950 (Traditional Chinese).
bool IsValidCodePage(uint32_t codePage) noexcept;

// True when the byte starts a two-byte character of the code page (0 or an unknown number: the ANSI
// code page): 0x81-0x9F and 0xE0-0xFC in 932, 0x81-0xFE in 936, 949 and 950; never in 1252.
bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte) noexcept;
// The same for the ANSI code page.
bool IsDBCSLeadByte(uint8_t byte) noexcept;

// Converts 16-bit text to code-page bytes. Code page 0 or an unknown number means the ANSI code
// page. `sourceUnits` -1 converts up to and including the terminating zero unit. With
// `destinationBytes` 0 nothing is written and the required size is returned; otherwise the
// result is written and its size returned, or 0 when it does not fit. Characters the code page
// lacks, and unpaired surrogates, become the bytes of `defaultChar` (NUL-terminated; null or empty:
// '?'). 0 also for a null or empty source.
int32_t WideCharToMultiByte(uint32_t codePage, const char16_t* source, int32_t sourceUnits, char* destination,
                            int32_t destinationBytes, const char* defaultChar = nullptr);

// Turns `length` units of text to upper case in place, unit by unit, by the rule the file calls use
// to match names without regard to case (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin letters; every other unit stays); returns `length`, 0 for a null text.
uint32_t CharUpperBuffW(char16_t* text, uint32_t length) noexcept;

// Converts code-page bytes to 16-bit text, with the same conventions (sizes in 16-bit units).
// Byte sequences that are not valid in the code page become '?'.
int32_t MultiByteToWideChar(uint32_t codePage, const char* source, int32_t sourceBytes, char16_t* destination,
                            int32_t destinationUnits);

} // namespace win32
