// Tables of the file-system access layer: result-code texts, Windows error translation, type names.
#include "dvd/files/api/fsapi/FsErrors.h"

#include <cstddef>

namespace {

// Turns result codes, volume types and server types into fixed text, and Windows errors into
// result codes. The three text tables share one row shape and one search, FindText, which each
// name function calls with its own table and fallback. MapWindowsError runs its own loop because
// its rows carry a second result, the quiet flag. The tables are constexpr and no call writes
// shared state, so calls need no order and no locking.
struct CodeText {
    // Must be unique within its table, because the search stops at the first match.
    int32_t code;
    // Points to a string literal, so callers may keep the pointer for the life of the program and
    // must not free it.
    const char* text;
};

// One row per code with a text, in code order. Two pairs share a text (-16005/-16009,
// -16042/-16049); the spellings are the system's own.
constexpr CodeText kErrorTexts[] = {
    {0, "No error"},
    {-16000, "Access denied"},
    {-16001, "bad home block"},
    {-16002, "bad state block"},
    {-16003, "Block already in use"},
    {-16004, "Block already free"},
    {-16005, "Block out of bounds"},
    {-16006, "No free blocks"},
    {-16007, "BAT not initialized"},
    {-16008, "Block multiply allocated"},
    {-16009, "Block out of bounds"},
    {-16010, "Cache request out of bounds"},
    {-16011, "communication failure"},
    {-16012, "Directory garbled"},
    {-16013, "Directory locked"},
    {-16014, "Entity garbled"},
    {-16015, "Can't clone file to same volume"},
    {-16016, "File locked"},
    {-16017, "File nodes garbled"},
    {-16018, "Not a bigblock file"},
    {-16019, "File not found"},
    {-16020, "File too small"},
    {-16021, "File name to long"},
    {-16022, "Illegal argument"},
    {-16023, "Bad directory entry"},
    {-16024, "Bad directory entry number"},
    {-16025, "Bad sector size"},
    {-16026, "Operation in progress"},
    {-16027, "Name already exists"},
    {-16028, "Volume needs repair"},
    {-16030, "Can't delete root directory"},
    {-16031, "Out of file nodes"},
    {-16033, "Out of memory"},
    {-16034, "No name for file"},
    {-16035, "Out of pointer blocks"},
    {-16036, "Can't rename root directory"},
    {-16037, "No room on disk"},
    {-16038, "No SCSI unit"},
    {-16039, "Not a directory"},
    {-16040, "Can't delete nonempty directory"},
    {-16041, "not initialized"},
    {-16042, "Volume not found"},
    {-16043, "Not writable"},
    {-16044, "Physical size non-zero"},
    {-16045, "Pointer list garbled"},
    {-16046, "Retrieval too large"},
    {-16047, "Users logged in"},
    {-16048, "Volume locked"},
    {-16049, "Volume not found"},
    {-16051, "ID already exists"},
    {-16053, "Disk read error"},
    {-16054, "Disk write error"},
    {-16055, "Not in Cache"},
    {-16056, "File in use"},
    {-16057, "Unaligned unbuffered transfer"},
    {-16058, "No Session"},
    {-16059, "Client Cache Error"},
    {-16060, "Volume is Published"},
    {-16061, "No File Channel"},
    {-16062, "Not a file"},
    {-16063, "Not Implemented"},
    {-16064, "Server is Offline"},
    {-16065, "Volume is Offline"},
    {-16066, "Volume Not Mounted"},
    {-16067, "Bad Address"},
    {-16068, "The volume is too small for this filesystem"},
    {-16069, "No SCSI bus"},
    {-16070, "The volume is not in MOFS format"},
    {-16071, "Parameter Error"},
    {-16073, "The drive has no disk in it"},
};

struct WindowsRow {
    uint32_t windowsError;
    // May be 0, which turns the Windows error into success.
    int32_t code;
    bool quiet; // forced quiet; otherwise the caller's setting holds
};

// Several errors fold into one code, so the original cannot be recovered from the result: 2, 3,
// 123, 161 and 267 all become -16019. Error 38 becomes 0, so reaching the end of a file does not
// count as a failure.
constexpr WindowsRow kWindowsErrors[] = {
    {0, 0, false},        // ERROR_SUCCESS
    {2, -16019, true},    // ERROR_FILE_NOT_FOUND
    {3, -16019, true},    // ERROR_PATH_NOT_FOUND
    {5, -16000, false},   // ERROR_ACCESS_DENIED
    {8, -16033, false},   // ERROR_NOT_ENOUGH_MEMORY
    {14, -16033, false},  // ERROR_OUTOFMEMORY
    {19, -16048, false},  // ERROR_WRITE_PROTECT
    {21, -16073, false},  // ERROR_NOT_READY
    {33, -16016, false},  // ERROR_LOCK_VIOLATION
    {38, 0, false},       // ERROR_HANDLE_EOF
    {39, -16006, false},  // ERROR_HANDLE_DISK_FULL
    {80, -16027, false},  // ERROR_FILE_EXISTS
    {87, -16071, false},  // ERROR_INVALID_PARAMETER
    {112, -16006, false}, // ERROR_DISK_FULL
    {120, -16063, false}, // ERROR_CALL_NOT_IMPLEMENTED
    {123, -16019, true},  // ERROR_INVALID_NAME
    {145, -16040, false}, // ERROR_DIR_NOT_EMPTY
    {161, -16019, true},  // ERROR_BAD_PATHNAME
    {183, -16027, false}, // ERROR_ALREADY_EXISTS
    {267, -16019, true},  // ERROR_DIRECTORY
    {1006, -16049, true}, // ERROR_FILE_INVALID
};

// Type 5 has no row, nor has 19, so both get the fallback name.
constexpr CodeText kVolumeTypes[] = {
    {1, "VT_LOCAL"},
    {2, "VT_SEMI_LOCAL"},
    {3, "VT_REMOTE"},
    {4, "VT_HFS"},
    {6, "VT_DVD_HFS_FILE"},
    {7, "VT_LOCAL_UNMOUNTED"},
    {8, "VT_SEMI_LOCAL_UNMOUNTED"},
    {9, "VT_REMOTE_UNMOUNTED"},
    {10, "VT_UDF"},
    {11, "VT_HFS_MOFS"},
    {12, "VT_SHFS_MOFS"},
    {13, "VT_FTP"},
    {14, "VT_NTFS"},
    {15, "VT_JOLIET"},
    {16, "VT_UNIX"},
};

// Types 0, 3, 6 and 10 have no row and get the fallback name.
constexpr CodeText kServerTypes[] = {
    {1, "ST_MAC_LOCAL"}, {2, "ST_MAC_REMOTE"}, {4, "ST_NT_LOCAL"}, {5, "ST_NT_REMOTE"},
    {7, "ST_FTP"},       {8, "ST_IX_LOCAL"},   {9, "ST_FS_LOCAL"},
};

// N is deduced from the array reference, so a table can gain rows without a count to keep in step.
// A plain pointer argument would not compile.
template <std::size_t N>
const char* FindText(const CodeText (&table)[N], int32_t code, const char* fallback) noexcept {
    // A linear scan that does not depend on row order; the sorting of the tables only helps the
    // reader.
    for (const CodeText& row : table) {
        if (row.code == code) return row.text;
    }
    // Handed back unchanged, so a caller must pass a non-null fallback to keep the promise that
    // names are never null.
    return fallback;
}

} // namespace

// Positive codes are not translated here: 5 gives "Unknown error", while 5 passed through
// MapWindowsError first becomes -16000 and gives "Access denied".
const char* FsErrorName(int32_t code) noexcept {
    return FindText(kErrorTexts, code, "Unknown error");
}

const char* VolumeTypeName(int32_t volumeType) noexcept {
    return FindText(kVolumeTypes, volumeType, "VT_MOFS_UNKNOWN");
}

const char* ServerTypeName(int32_t serverType) noexcept {
    return FindText(kServerTypes, serverType, "ST_SERVER_UNKNOWN");
}

// Error 5 gives {-16000, false} and error 2 gives {-16019, true}. Error 32 has no row and gives
// {32, false}.
FsOSErrorMapping MapWindowsError(uint32_t windowsError) noexcept {
    for (const WindowsRow& row : kWindowsErrors) {
        if (row.windowsError == windowsError) return {row.code, row.quiet};
    }
    // Values from 0x80000000 up turn negative in the cast, for example 0x80070005 becomes
    // -2147024891, so a negative result is not necessarily one of the layer's own codes.
    return {static_cast<int32_t>(windowsError), false};
}
