// Text utilities of the Toolbox: length-prefixed strings and their conversions, numbers, comparison in
// the user locale, the Script Manager's double-byte queries, the international resources, dates and
// times in the user's forms, truncation with an ellipsis and the text replacement of parameter texts.
// Texts are bytes of the ANSI code page. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <string>

// In place: a NUL-terminated text becomes length-prefixed (its first 255 characters); returns it.
ELVAST_C char* c2pstr(char* text);
// In place: a length-prefixed text becomes NUL-terminated; returns it.
ELVAST_C char* p2cstr(uint8_t* text);
// Copies length + 1 bytes; a null source gives an empty destination; null destination: null.
ELVAST_C uint8_t* pstrcpy(uint8_t* destination, const uint8_t* source);
// The decimal text of the number, length-prefixed; returns its length.
ELVAST_C int16_t NumToString(int32_t number, uint8_t* text);
// The text read as a signed decimal number (leading blanks and a sign allowed, stopping at the first
// other character); stored in *number (may be null) and returned.
ELVAST_C int32_t StringToNum(const uint8_t* text, int32_t* number);
ELVAST_C void UpperString(uint8_t* text, Boolean diacriticalSensitive); // does nothing

// True when the user locale's comparison finds the texts equal; a false case flag ignores case, a
// false second flag ignores symbols.
ELVAST_C Boolean EqualString(const uint8_t* a, const uint8_t* b, Boolean caseSensitive,
                             Boolean diacriticalSensitive);
// -1, 0 or 1 by the user locale's order of the two length-prefixed texts.
ELVAST_C int16_t IUCompString(const uint8_t* a, const uint8_t* b);
// 0 when the lengths are equal and that many bytes are equal without regard to (ASCII) case; else 1.
ELVAST_C int16_t IUMagIDString(const void* a, const void* b, int16_t lengthA, int16_t lengthB);
// -1, 0 or 1 by the user locale's order ignoring width and kana type; the C runtime's collation when
// that comparison fails. Negative lengths count as 0. The table is not used.
ELVAST_C int16_t CompareText(const void* a, const void* b, int16_t lengthA, int16_t lengthB, Handle table);

// Walking from the first byte over whole characters: 0 when offset starts a single-byte character, -1
// when it starts a double-byte one, 1 when it is a double-byte character's second byte. A negative
// offset or null text: 0.
ELVAST_C int16_t CharByte(const void* text, int16_t offset);
ELVAST_C int16_t CharacterByteType(const void* text, int16_t offset);
// Selector 36: whether double-byte text is in use (the system metric); every other selector 0.
ELVAST_C int32_t GetScriptManagerVariable(int16_t selector);
ELVAST_C int32_t GetScriptVariable(int16_t script, int16_t selector); // 0
// Selector 0: a handle of the process's copy of the first 32 bytes of 'itl0' 128; 1: of the first 332
// bytes of 'itl1' 128. Each is copied on the first request (the resource is then released) and kept;
// a missing resource gives a handle whose master pointer is null. Other selectors: null.
ELVAST_C Handle GetIntlResource(int16_t selector);

// The date of the seconds (from 1904) in the user's short (form 0), long (1) or abbreviated (any other)
// form: the long form with weekday and month names shortened to three letters. Length-prefixed,
// empty when formatting fails. The handle is not used.
ELVAST_C void IUDatePString(uint32_t seconds, int8_t form, uint8_t* result, Handle intlHandle);
ELVAST_C void IUDateString(uint32_t seconds, int8_t form, uint8_t* result);
// The time of the seconds in the user's form, with seconds when wantSeconds is non-zero.
ELVAST_C void IUTimePString(uint32_t seconds, Boolean wantSeconds, uint8_t* result, Handle intlHandle);
ELVAST_C void IUTimeString(uint32_t seconds, Boolean wantSeconds, uint8_t* result);

// Shortens the text (at most its first 255 bytes count) with "..." to fit width in the current port:
// at the end (place 0) or in the middle (0x4000), never splitting a double-byte character. 0 when it
// already fits (nothing changes), 1 when truncated (text and *length rewritten; a NUL follows when
// it fits within the old length), -1 when it cannot be done (width 0 or less, narrower than the
// ellipsis, nothing left, another place); the text then stays unchanged.
ELVAST_C int16_t TruncText(int16_t width, char* text, int16_t* length, int16_t truncWhere);

namespace elvast::toolbox {

// The characters of a length-prefixed text ("" for null).
inline std::string PascalText(const uint8_t* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// Length-prefixed appends: as many of the bytes as fit within maxLength, the length byte grown by
// that many; a null string or bytes do nothing.
void AppendBytes(uint8_t* string, int32_t maxLength, const void* bytes, int32_t count);
void AppendString(uint8_t* string, int32_t maxLength, const uint8_t* source);
// destination = empty, then the source appended within 255; a null source leaves it empty.
void CopyString(uint8_t* destination, const uint8_t* source);

// Replaces the first occurrence of pattern (searched as a NUL-terminated text from start, or from the
// beginning for start 0 or less) in the handle's text with replacementLength bytes of replacement and
// returns the occurrence's offset + patternLength (where a loop resumes). -1 when start is not below
// the handle's size, pattern or replacement is null, patternLength is 0 or less, the pattern is not
// there, or the text before or after the change would not fit the 2,048-byte work buffer (then the
// handle is left as it was). A handle that did not end with a NUL keeps no NUL after the change.
int32_t ReplaceInHandle(Handle text, int32_t start, const char* pattern, int32_t patternLength,
                        const char* replacement, int32_t replacementLength);
// Replaces every occurrence by the loop above.
void ReplaceEveryInHandle(Handle text, const char* pattern, const char* replacement);

// Forgets the international copies, so that the next GetIntlResource reads the resources again; for
// tests.
void ResetIntlResourcesForTesting();

} // namespace elvast::toolbox
