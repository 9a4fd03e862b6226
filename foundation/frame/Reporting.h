// The library frame: birth and death of the library for its client, the globals record with the
// client's reporting settings, and error reporting (report codes, severities, the interaction mask,
// the log stream and report callback, the last error, deferred reporting, assertions).
//
// Results are library error numbers (0 success; see Errors below). A report code holds the package
// number in its high 16 bits and the reporting site in its low 16 bits; 0 is no code. Severities:
// 1 plain, 2 message, 4 warning, 8 error, 16 fatal (sets the died flag), 32 continuation line,
// 64 debug information. Everything here runs on the client's main thread.
#pragma once

#include "foundation/frame/Export.h"

#include <cstdio>

namespace elvast {
// Library error numbers.
inline constexpr int32_t kLockedHandle = 1;
inline constexpr int32_t kDamaged = 2;
inline constexpr int32_t kBadParameter = 3;
inline constexpr int32_t kOutOfMemory = 4;
inline constexpr int32_t kUnimplemented = 5;
inline constexpr int32_t kResourceMissing = 6;
inline constexpr int32_t kVersionMismatch = 7;
inline constexpr int32_t kNoGlobals = 0x1701;
inline constexpr int32_t kNoStringsForPackage = 0x1C01;
// The report mask after birth: every severity logged except 64; interaction off for 32 and 64.
inline constexpr uint32_t kDefaultInteractionMask = 0xFFBFFF9Fu;
} // namespace elvast

typedef int32_t (*U_ReportCallback)(void* reference, int32_t code, int16_t severity, const char* text);
typedef Boolean (*U_RandErrFilter)(int32_t a, int32_t b, void* reference);

// Caller-owned state of one deferred-reporting bracket.
struct U_DeferredState {
    uint32_t savedMask;
    int32_t savedCount;
    int32_t reserved;
};

// Text of the message being or last reported (at most 511 characters), and the operating-system or
// library error number appended to it (0: none). U_G_breaklevel is kept for clients only.
ELVAST_C char Up_G_buffer[512];
ELVAST_C int32_t Up_G_err_buf;
ELVAST_C int32_t U_G_breaklevel;

// Starts the library for the client name (kept to 30 characters); 4 when memory runs out. The second
// argument has no effect. May follow a U_Death.
ELVAST_C int32_t U_Birth(const char* name, int32_t reserved);
// Ends it: reports leaked tracked memory, frees the globals and the library heap.
ELVAST_C int32_t U_Death();
// Hands the globals to the caller and forgets them (the library then acts as before birth).
ELVAST_C int32_t U_GetGlobals(Handle* globals);
// Installs *globals as the current globals; the result of their check.
ELVAST_C int32_t U_SetGlobals(Handle* globals);
// Copies the client name (room for 31 bytes).
ELVAST_C int32_t U_GetName(char* name);
ELVAST_C int32_t U_SetFailAttitude(int32_t attitude, int32_t* old);
ELVAST_C int32_t U_GetFailAttitude(int32_t* attitude);
// The died flag; true (after two beeps) when the globals are missing or damaged.
ELVAST_C Boolean U_Die();
// A pair stored for clients; always 0.
ELVAST_C int32_t U_SetAllocCallback(void* callback, void* reference);
ELVAST_C int32_t U_GetAllocCallback(void** callback, void** reference);

// The log stream (the client opens and closes it) and the report callback.
ELVAST_C int32_t U_SetLoggingOutput(std::FILE* stream);
ELVAST_C int32_t U_GetLoggingOutput(std::FILE** stream);
ELVAST_C int32_t U_SetLoggingCallback(U_ReportCallback callback, void* reference);
ELVAST_C int32_t U_GetLoggingCallback(U_ReportCallback* callback, void** reference);
// The interaction mask: severity s is logged when bit (s << 16) is set; the low half is stored only.
ELVAST_C int32_t Up_GetInteract(uint32_t* mask);
ELVAST_C int32_t Up_SetInteract(uint32_t mask);
ELVAST_C int32_t U_GetHowManyErrors(int32_t* count);

// Checks the globals for the export of the site; 0, 2 (damaged) or 0x1701 (none), after an alert.
ELVAST_C int32_t Up_CheckGlobals(int32_t site, const char* message);
// The task-modal internal alert box.
ELVAST_C int32_t Up_ShowAlert(const char* text, int32_t code, int16_t severity);
// Writes "( package :: site )" into text (room for 32 bytes); empty for code 0.
ELVAST_C int32_t Up_CodeText(int32_t code, char* text);

// Reports the text in Up_G_buffer; 0 or the report callback's non-zero result. A report made while
// another is under way (from the callback) returns 0 and records nothing.
ELVAST_C int32_t Up_ReportError(int32_t code, int16_t severity);
ELVAST_C int32_t Up_ReportErrString(int32_t code, int16_t severity, const char* text);
// Nothing when osError is 0; otherwise reports text with the error's English text; returns osError.
ELVAST_C int32_t Up_ReportSyserrString(int32_t code, int16_t severity, int32_t osError, const char* text);
ELVAST_C int32_t Up_ReportCoSAErrString(int32_t code, int16_t severity, int32_t libError, const char* text);
// Each output may be null; text needs room for 512 bytes.
ELVAST_C int32_t U_GetLastError(char* text, int16_t* severity, int32_t* code, int32_t* error);
ELVAST_C int32_t U_DeferredReportingStart(uint32_t mask, U_DeferredState* state);
ELVAST_C int32_t U_DeferredReportingEnd(Boolean reissue, const char* fallbackText, U_DeferredState* state);
ELVAST_C int32_t Up_AssertFailed(const char* expression, const char* file, int32_t line);
// text null: the decimal number is shown instead.
ELVAST_C int32_t U_ReportFailedVerification(int32_t code, int32_t number, const char* context,
                                            const char* text);
// Hands at most 255 characters of text to the debugger output.
ELVAST_C int32_t Up_DebugCStr(const char* text);

// The random-error filter, offered to clients that simulate failures; the library never calls it.
ELVAST_C int32_t U_SetRandErrFilter(U_RandErrFilter filter, void* reference);
ELVAST_C Boolean U_RandErr(int32_t a, int32_t b);
// A filter that fails when a 15-bit random number is below the threshold passed as its reference.
ELVAST_C Boolean U_StandardRandErrFilter(int32_t a, int32_t b, void* threshold);
