// Text routines over NUL-terminated strings of the system's multi-byte code page (searches never
// match inside a double-byte character, truncation never splits one), numbers in the user's form,
// ^-placeholder substitution, length-prefixed strings, byte swaps and fills.
#pragma once

#include "foundation/frame/Export.h"

// Class of the byte at offset: 0 single-byte character, -1 first byte of a double-byte one, 1 its last.
ELVAST_C int16_t U_CharByte(const char* text, int16_t offset);
ELVAST_C int16_t U_CharByteFromScript(const char* text, int16_t offset);
ELVAST_C int32_t U_CharNextByte(const char* text, int16_t offset, int16_t* next);
ELVAST_C int32_t U_TruncateString(int32_t maxLength, char* text);
ELVAST_C int32_t U_CopyString(const char* source, int32_t size, char* destination);
ELVAST_C int32_t U_ConcatString(const char* source, int32_t size, char* destination);
ELVAST_C int32_t U_StringToUpper(char* text);
ELVAST_C int32_t U_StringToLower(char* text);
ELVAST_C int32_t U_stricmp(const char* a, const char* b);
ELVAST_C int32_t U_strcmp(const char* a, const char* b);
ELVAST_C char* U_strstr(const char* text, const char* pattern);
ELVAST_C char* U_strchr(const char* text, int32_t character);
ELVAST_C char* U_strrstr(const char* text, const char* pattern);
ELVAST_C char* U_strrchr(const char* text, int32_t character);
ELVAST_C uint8_t* U_Pstrcpy(uint8_t* destination, const uint8_t* source);
// Null, changing nothing, when the result would pass 255 characters.
ELVAST_C uint8_t* U_Pstrcat(uint8_t* destination, const uint8_t* source);

ELVAST_C char U_DecimalChar();
ELVAST_C char U_ThousandsChar();
ELVAST_C int32_t U_InternationalizeNum(char* text);
ELVAST_C int32_t U_DeInternationalizeNum(char* text);
// Flags: 1 'n' program form, 2 ' ' pad with spaces, 4 'z' drop trailing zeros, 8 's' thousands
// separators, 16 '+' sign, 32 'p' space for non-negative. Writes at most 31 characters.
ELVAST_C int32_t U_FormatNum(double value, uint32_t flags, int32_t width, int32_t precision,
                             char* destination);
ELVAST_C int32_t U_ScanNum(const char* text, uint32_t flags, double* value);
// ^n a string, ^Ln a long, ^Fn[@format@] a double; arguments in placeholder order. size 0: no limit
// beyond the 1,024-byte work buffers.
ELVAST_C int32_t U_SubString(char* destination, int32_t size, const char* templateText, ...);

ELVAST_C uint32_t U_LongSwap(uint32_t x);
ELVAST_C uint16_t U_ShortSwap(uint16_t x);
ELVAST_C void U_FpLongSwap(double* x);
ELVAST_C void U_FpShortSwap(float* x);
ELVAST_C void Up_Memset8(uint8_t value, int32_t count, void* destination);
ELVAST_C void Up_Memset16(uint16_t value, int32_t count, void* destination);
ELVAST_C void Up_Memset32(uint32_t value, int32_t count, void* destination);
