// The frame's catalogue of 118 English texts with the client's override, the English texts of library
// and operating-system error numbers, the package version words and their checks.
#pragma once

#include "foundation/frame/Export.h"

// Answers the override's text for an index, or null to keep the built-in one.
typedef const char* (*U_StringCallback)(void* reference, int32_t index);

// The text of a catalogue index, asking the override first; "unknown string" above 117.
ELVAST_C const char* Up_EnglishString(int32_t index);
// Installs the override (null removes it); 0.
ELVAST_C int32_t U_SetStringCallback(U_StringCallback callback, void* reference);
ELVAST_C const char* U_GetErrEnglish(int32_t error);
ELVAST_C const char* U_GetSysEnglish(int32_t osError);
// Append the error's text to the pending message in Up_G_buffer.
ELVAST_C int32_t Up_CoSAEnglishError(int32_t error);
ELVAST_C int32_t Up_SysEnglishError(int32_t osError);

// Version words: the version clients compile against in the high half.
ELVAST_C int32_t U_PkgObjectVersion();
ELVAST_C int32_t STR_PkgObjectVersion();
// 0, or 7 after reporting the mismatch with code (severity 16).
ELVAST_C int32_t U_CheckVersions(int32_t code, int32_t clientVersion);
ELVAST_C int32_t STR_CheckVersions(int32_t code, int32_t clientVersion);
// Writes the text of a packed version word (room for 64 bytes); 0.
ELVAST_C int32_t U_AsciiVersion(uint32_t version, char* text);
