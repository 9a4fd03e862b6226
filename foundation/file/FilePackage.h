// The FILE package's frame: its status codes, the message catalogue it reports with, the reporters
// that turn a code into a report, the translation of platform codes, the version check, the
// capability query, module start and end and the process-wide switches. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

struct STR_Table;

namespace elvast::file {

// Package number: every report carries the location 0x30000 + the reporting routine's number.
inline constexpr int32_t kPackageNumber = 3;
inline constexpr int32_t kLocationBase = 0x30000;
// The version word: major 32 in the high half, minor 6 in the low half.
inline constexpr int32_t kPackageVersion = 0x00200006;
inline constexpr int32_t kMajorVersion = kPackageVersion >> 16;
inline constexpr int32_t kCatalogueSize = 118;

// Status codes (0 success; negative values are platform codes passed through).
inline constexpr int32_t kDamaged = 2;
inline constexpr int32_t kInvalidParameter = 3;
inline constexpr int32_t kOutOfMemory = 4;
inline constexpr int32_t kUnimplemented = 5;
inline constexpr int32_t kVersionMismatch = 7;
inline constexpr int32_t kTableFull = 10;
inline constexpr int32_t kIsDirectory = 769;
inline constexpr int32_t kNotDirectory = 770;
inline constexpr int32_t kInvalidSpec = 771;
inline constexpr int32_t kNoTarget = 772;
inline constexpr int32_t kInvalidLocation = 773;
inline constexpr int32_t kNestedTooDeeply = 774;
inline constexpr int32_t kUnknownReferenceKind = 775;
inline constexpr int32_t kCannotOpenForInfo = 776;
inline constexpr int32_t kParentOfRoot = 777;
inline constexpr int32_t kIndexOutOfRange = 778;
inline constexpr int32_t kNothingChosen = 779;
inline constexpr int32_t kUnsupportedForm = 780;
inline constexpr int32_t kExternalResourceFile = 781;
inline constexpr int32_t kFileOpen = 782;
inline constexpr int32_t kFileClosed = 783;
inline constexpr int32_t kFileNotFound = 784;
inline constexpr int32_t kDiskFull = 785;
inline constexpr int32_t kEndOfFile = 786;
inline constexpr int32_t kFileLocked = 787;
inline constexpr int32_t kVolumeLocked = 788;
inline constexpr int32_t kDuplicateName = 789;
inline constexpr int32_t kAccessDenied = 790;
inline constexpr int32_t kFileExists = 792;
inline constexpr int32_t kCannotOverwrite = 793;
inline constexpr int32_t kCopyFailed = 795;
inline constexpr int32_t kCopyCancelled = 796;
inline constexpr int32_t kBufferingNeeded = 797;
inline constexpr int32_t kNotAsynchronous = 798;

// The package's string-table record, which the string service fills from the catalogue at start-up
// (the shared library hands in its exported record when it loads). Until one is handed in, or while
// it is empty, every message is "[?]".
void UseStringTable(STR_Table* table);
STR_Table* StringTable();
// The catalogue text of an index (STRp_Lookup): "[?]" outside the table.
const char* Text(int32_t index);

// Fills a catalogue template into out (size bytes, size > 0, always terminated, cut whole
// characters): "%s" and "%#s" take text (null: empty), "%ld" and "%d" take number, "%%" is a
// percent sign; any other directive is copied as it stands. Never reads more arguments than these.
void FillTemplate(const char* templateText, const char* text, long number, char* out, int32_t size);

// The package reporter: reports code at location 0x30000 + routine, with or without a name, as the
// status table says (0: nothing); returns code.
int32_t ReportError(int32_t routine, int32_t code, const char* name);
// Reports catalogue message `index` filled with text and number at the routine's location and
// severity; returns 0 or the reporting service's failure.
int32_t ReportMessage(int32_t routine, int16_t severity, int32_t index, const char* text = nullptr,
                      long number = 0);
// The status a platform code stands for in the package: the emulation's own codes (negative) as
// they are; a Win32 code it passed on unconverted (positive, which would read as one of the
// package's codes: 5 as "unimplemented") becomes the package's code for it (access refused 790,
// a bad argument 3, a bad name 771, a missing network path 784, an unsupported call 5; any other
// refusal 790).
int32_t StatusOfPlatform(int32_t code);
// The system-error reporter: message 93 with the action text (catalogue index) and the
// length-prefixed name, followed by the platform's English text for code; returns
// StatusOfPlatform(code) (0: nothing).
int32_t ReportSysError(int32_t routine, int32_t code, int32_t action, const uint8_t* name);
// Catalogue message `index` filled with text, then the platform's English text for code, reported
// at the routine's location with severity 8; returns StatusOfPlatform(code) (0: nothing).
int32_t ReportSysMessage(int32_t routine, int32_t code, int32_t index, const char* text);
// The translated reporter of the free-space queries: a code that translation leaves unchanged is
// reported with the platform's text; a translated one through the package reporter with the action
// text as the name. Returns the translated code (StatusOfPlatform of an unchanged one).
int32_t ReportTranslated(int32_t routine, int32_t code, int32_t action);

// Platform code -> FILE code (-54 790, -48 789, -46 788, -45 787, -43 784, -39 786, -34 785);
// every other value comes back unchanged.
int32_t TranslateError(int32_t code);

// The capability query: true exactly when bit 3 of the selector is set. Its first call probes the
// platform once (Gestalt for aliases, the file system and Standard File, and the QuickTime layer,
// which that starts); the answer never depends on the probe.
bool Gestalt(int32_t selector);
// Capabilities the package asks about.
inline constexpr int32_t kResolvesDesktopAliases = 2;
inline constexpr int32_t kMakesOwnAliases = 3;
inline constexpr int32_t kExchangesFileData = 8;
inline constexpr int32_t kGivesPlatformReferences = 9;

// 0 when the caller was built for major 32 and the package has its strings and the core package
// its major 57; otherwise 7 after the report (the mismatch text at the caller's location).
int32_t CheckVersions(int32_t location, int32_t expectedMajor);

// Clears the two words, then copies the two that procs points to (null: they stay clear); 0.
int32_t SetHostProcs(const uint32_t* procs);
// The stored host words (nothing in the package reads them).
const uint32_t* HostProcs();

// The completion routine of asynchronous writes: made by Birth, disposed of by Death (which does
// nothing when none was made); both 0.
int32_t Birth();
int32_t Death();
void* CompletionRoutine();

// One-byte switches from the low byte of the argument; start value 0 (off).
int32_t SetFileAsynch(int32_t on);
int32_t SetFileBuffering(int32_t on);
int32_t EnableNewNavigationDialogs(int32_t on);
bool FileAsynch();
bool FileBuffering();
bool NewNavigationDialogs();

// Tests only: the first-call probes run again.
void ResetFirstCallsForTesting();

} // namespace elvast::file
