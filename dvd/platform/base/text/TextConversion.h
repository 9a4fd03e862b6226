// Text services shared by the DVD engine: code-page and UTF-8 conversion of 16-bit text, ASCII
// case mapping and comparison, zero-terminated 16-bit buffers, field splitting and integer texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

// None of these functions throws on bad input: conversions report failure through their bool
// result or an empty text. Only memory exhaustion propagates (std::bad_alloc).
// 16-bit text is UTF-16 code units; surrogate pairs get no special treatment anywhere here.

// ---- Code pages. Code page 0, or a number that is not a known code page, means the ANSI code
// page (1252 unless the code-page setting changes it). Conversion stops at the first zero unit
// or byte. On failure the output is left untouched.

// Fails when the text holds a unit above 0xFF (the C-locale length count refuses those);
// characters the code page lacks become its default character '?'.
bool WideToMultiByteString(const std::u16string& in, std::string& out, uint32_t codePage);
bool MultiByteToWideString(const std::string& in, std::u16string& out, uint32_t codePage);

// ANSI code page; failure shows only as an empty result.
std::string WideToNarrow(const std::u16string& text);
std::u16string NarrowToWide(const std::string& text);

// True when every unit is below 256.
bool FitsInNarrow(const std::u16string& text);
// When the text fits in narrow, out = WideToNarrow(text) and true; otherwise false, out untouched.
bool TryWideToNarrow(const std::u16string& text, std::string& out);

// Each byte becomes the unit of the same value (0 to 255); same length.
std::u16string Latin1ToWide(const std::string& text);
// Copy with the two bytes of every unit exchanged (big-endian 16-bit names).
std::u16string SwapWideBytes(const std::u16string& text);

// ---- UTF-8 (RFC 2279 forms, up to six bytes).

// Each 16-bit unit is encoded on its own: a surrogate pair gives two three-byte sequences.
std::string WideToUtf8(const std::u16string& text);
// Decodes lead byte by lead byte; each value keeps its low 16 bits (no surrogate pairs are made).
// Continuation bytes are taken as they are. A byte that cannot lead a sequence (10xxxxxx, 0xFE,
// 0xFF) becomes the unit of its own value; a sequence cut by the end of the input decodes from
// the bytes present. Never reads past the end of the input.
std::u16string Utf8ToWide(const std::string& text);

// Appends the UTF-8 form of a value up to 0x7FFFFFFF (one to six bytes); values above that are
// written as six bytes of their low 31 bits.
void EncodeUtf8(uint32_t value, std::string& out);
// Number of bytes EncodeUtf8 writes for the value.
std::size_t Utf8EncodedLength(uint32_t value);
// Decodes one sequence starting at `pos` (which must be before `end`), moving `pos` past it;
// stops at `end` when the sequence is cut short.
uint32_t DecodeUtf8(const char*& pos, const char* end);

// ---- ASCII case. Only 'A'-'Z' and 'a'-'z' change; bytes at or above 0x80 are never folded.

std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);

// Byte-wise comparison through the ASCII case fold: at the first differing pair, the folded byte
// of the first text minus that of the second (bytes unsigned); otherwise 0 for equal lengths, 1
// when the first is longer, -1 when the second is. A null C text counts as empty.
int CompareNoCase(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const char* b);
int CompareNoCase(const char* a, const char* b);
bool EqualNoCase(const std::string& a, const std::string& b);
bool EqualNoCase(const std::string& a, const char* b);
bool EqualNoCase(const char* a, const char* b);

// ---- Zero-terminated 16-bit buffers.

// Units before the terminator; 0 for null.
std::size_t WideLength(const char16_t* text);
// Copies the units and the terminator; nothing when either pointer is null.
void WideCopy(char16_t* destination, const char16_t* source);
// Copies at most n units; when the source ends first the rest of the n units become zero, when it
// does not no terminator is written. Returns the destination; nothing when either is null.
char16_t* WideCopyN(char16_t* destination, const char16_t* source, std::size_t n);
// True when the texts agree in their first n units, or up to a terminator both have at the same
// place; false at the first differing unit or where only one ends. Null pointers compare unequal
// unless both are null.
bool WideEqualN(const char16_t* a, const char16_t* b, std::size_t n);
// The last occurrence of the unit; null when absent or when the text is null.
const char16_t* WideFindLast(const char16_t* text, char16_t unit);
char16_t* WideFindLast(char16_t* text, char16_t unit);

// ---- Other.

// The int read by formatted extraction (leading white space, optional sign, decimal digits);
// 0 when the text does not begin with a number; clamped to the int range on overflow.
int32_t ParseInt(const std::string& text);
std::string IntToString(int32_t value);

// Field n (from 1) of the text split at the separator. A separator inside double quotes or a
// bracket pair ( ) < > [ ] { } does not split; an unclosed group runs to the end of the text.
// Empty for field 0 or beyond the last field.
std::string ExtractField(const std::string& text, int32_t n, char separator);

// Writes a length byte (the text's length, at most 255) and that many bytes of the text, no
// terminator; the destination must hold 256 bytes. Returns the number of text bytes copied.
// A null text writes a zero length byte.
std::size_t ToLengthPrefixedString(uint8_t* destination, const char* text);

// Writes n TAB characters (none for n <= 0).
std::ostream& WriteIndent(std::ostream& out, int32_t n);
