// Result codes of the file-system access layer with their texts, Windows error translation, type names.
#pragma once

#include <cstdint>

// Result codes: 0 success; -16000 to -16073 the layer's own failures; a positive value is a
// Windows error code passed through unchanged (and a failing COM result its own negative value).
inline constexpr int32_t kFsNoError = 0;
inline constexpr int32_t kFsAccessDenied = -16000;
// No volume structure where the medium should hold one (no descriptor, or one that cannot be used).
inline constexpr int32_t kFsBadHomeBlock = -16001;
inline constexpr int32_t kFsNoFreeBlocks = -16006;
// A directory whose records do not fit their block or their own lengths.
inline constexpr int32_t kFsDirectoryGarbled = -16012;
inline constexpr int32_t kFsFileLocked = -16016;
inline constexpr int32_t kFsFileNotFound = -16019;
inline constexpr int32_t kFsNameTooLong = -16021;
inline constexpr int32_t kFsNameExists = -16027;
// Also the answer of every operation through an empty client handle.
inline constexpr int32_t kFsOutOfMemory = -16033;
inline constexpr int32_t kFsNotADirectory = -16039;
inline constexpr int32_t kFsDirectoryNotEmpty = -16040;
inline constexpr int32_t kFsNotInitialized = -16041;
inline constexpr int32_t kFsVolumeLocked = -16048;
inline constexpr int32_t kFsVolumeNotFound = -16049;
// A reference count that went below 0, or was not 0 when its object was destroyed. No text.
inline constexpr int32_t kFsBadReferenceCount = -16052;
// A read of the medium that failed or came back short.
inline constexpr int32_t kFsDiskReadError = -16053;
inline constexpr int32_t kFsFileInUse = -16056;
inline constexpr int32_t kFsNotAFile = -16062;
inline constexpr int32_t kFsNotImplemented = -16063;
inline constexpr int32_t kFsVolumeNotMounted = -16066;
inline constexpr int32_t kFsBadAddress = -16067;
inline constexpr int32_t kFsParameterError = -16071;
inline constexpr int32_t kFsNoDiskInDrive = -16073;
// A network path given to a local server. No text.
inline constexpr int32_t kFsNetworkPath = -16074;

// The fixed English text of a result code; "Unknown error" for every code without one, including
// every positive code. Never null, never allocates.
const char* FsErrorName(int32_t code) noexcept;

// Volume types. 19, the type of the local volumes on Windows 95/98, has no name of its own.
inline constexpr int32_t kVolumeTypeLocal = 1;
inline constexpr int32_t kVolumeTypeDvdHfsFile = 6;
inline constexpr int32_t kVolumeTypeUdf = 10;
inline constexpr int32_t kVolumeTypeNtfs = 14;
inline constexpr int32_t kVolumeTypeJoliet = 15;
inline constexpr int32_t kVolumeTypeWin98 = 19;

// "VT_..." name of a volume type; "VT_MOFS_UNKNOWN" for any type without one. Never null.
const char* VolumeTypeName(int32_t volumeType) noexcept;

// Server types. 0 asks for the platform's local server; 10, the Windows 95/98 local server, has
// no name of its own.
inline constexpr int32_t kServerTypePlatformLocal = 0;
inline constexpr int32_t kServerTypeNtLocal = 4;
inline constexpr int32_t kServerTypeWin98Local = 10;

// "ST_..." name of a server type; "ST_SERVER_UNKNOWN" for any type without one. Never null.
const char* ServerTypeName(int32_t serverType) noexcept;

// A Windows error code translated into a result code. `quiet` is true for the rows that are
// stored without a report and without the "Last_to_MOFS_Error" line whatever the caller asked.
struct FsOSErrorMapping {
    int32_t code;
    bool quiet;
};

// Translation of a Windows error code (a thread's last error). Codes without a row come back
// unchanged (as a signed value) and not quiet.
FsOSErrorMapping MapWindowsError(uint32_t windowsError) noexcept;
